#pragma once
// Snippets in the completion list of every parser document: where the position fits (outside
// comments, after a word character, a space, a tab or ";", or at the document's start) the
// handler offers one entry per snippet of the language there; choosing one inserts it.
// Its priority is the lowest: snippets are listed only where no other handler is in context.
//
// User-interface thread only.

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Snipster/Components/SMTemplatesKeeper.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Snipster
{

class CSMPlaceholderManager;

class CSMACItem : public QM::Editor::IACItem
{
public:
    CSMACItem(CSMPlaceholderManager* pManager, const SSnippet& snippet, Win::HICON hIcon);

    Win::HICON GetImage() override { return m_hIcon; }
    std::wstring GetText() override { return m_snippet.name; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"Snippet"; }
    std::wstring GetTypeText2() override { return L"Snippet"; }
    void Apply() override;
    std::wstring GetDescription() override { return m_snippet.text; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

    const SSnippet& GetSnippet() const { return m_snippet; }

private:
    CSMPlaceholderManager* m_pManager;
    SSnippet m_snippet;
    Win::HICON m_hIcon;
    std::wstring m_sKey;
};

class CSMACHandler : public QM::SyntaxParser::IACHandler
{
public:
    CSMACHandler(QM::SDK::IApplication* pApp, CSMTemplatesKeeper* pStore, CSMPlaceholderManager* pManager,
                 Win::HICON hIcon);

    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override
    {
        CollectItems(aOut, x, y);
    }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CSMACHandler"; }

    // The snippets the last IsInContext found.
    const TSnippets& GetCandidates() const { return m_candidates; }

private:
    QM::SDK::IApplication* m_pApp;
    CSMTemplatesKeeper* m_pStore;
    CSMPlaceholderManager* m_pManager;
    TSnippets m_candidates;
    Win::HICON m_hIcon;
};

} // namespace QM::Snipster
