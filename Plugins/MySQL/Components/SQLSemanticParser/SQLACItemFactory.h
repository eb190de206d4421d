#pragma once
// The entries SQL completion puts into the editor's list. A word after which more words may
// follow (a statement head, FROM, SET) is a parent entry: applied, it writes its word and a space
// and its type text "CSQLParentACItem" lets the SQL handlers open the list again. Every other
// candidate is a plain entry of the parser library's factory. The factory keeps the three
// pictures of "IDB_SQLAC" (a word, a table, a field) for candidates without one of their own.

#include "Interface/Editor/IACItem.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class IACItemFactory;
}

namespace DbDesk
{

class CSQLACItemFactory
{
public:
    // The bitmap resource "IDB_SQLAC": three 16 x 16 pictures on white.
    static constexpr Win::UINT kBitmap = 11047;

    CSQLACItemFactory() = default;
    ~CSQLACItemFactory();
    CSQLACItemFactory(const CSQLACItemFactory&) = delete;
    CSQLACItemFactory& operator=(const CSQLACItemFactory&) = delete;

    // Takes the parser library's entry factory (CCriticalError when "IParserComponent" is missing)
    // and the three pictures. Again after a restart of the host: the pictures are kept.
    void Init(QM::SDK::IApplication* pApplication);

    // hIcon null: the picture of that index (0 word, 1 table, 2 field).
    std::shared_ptr<QM::Editor::IACItem> CreateParentItem(const std::wstring& sText, int nIcon, Win::HICON hIcon);
    std::shared_ptr<QM::Editor::IACItem> CreateItem(const std::wstring& sText, int nIcon, Win::HICON hIcon);
    // The entry of a candidate: a parent entry when it opens the list again, else a plain one,
    // with its own picture or its kind's.
    std::shared_ptr<QM::Editor::IACItem> CreateCandidateItem(const SSQLACItemData& candidate);

    Win::HICON GetIcon(int nIcon) const;

private:
    Win::HICON Choose(int nIcon, Win::HICON hIcon) const { return hIcon ? hIcon : GetIcon(nIcon); }

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::SyntaxParser::IACItemFactory* m_pItems = nullptr;
    std::vector<Win::HICON> m_aIcons;
    Win::CImageList m_images;
};

class CSQLParentACItem : public QM::Editor::IACItem
{
public:
    CSQLParentACItem(QM::SDK::IApplication* pApplication, std::wstring sText, Win::HICON hIcon);
    ~CSQLParentACItem() override { m_nValid = 100; }

    Win::HICON GetImage() override { return m_hIcon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"CSQLParentACItem"; }
    std::wstring GetTypeText2() override { return m_sText; }
    // In the active edit view, the word around the caret becomes the text and a space, one step
    // of undo, the caret after the space; nothing without an active edit view.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    // Never: the same word may stand for two keywords' heads, each opening its own list.
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem>) override { return false; }
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

    int m_nValid = 10;

private:
    std::wstring m_sText;
    std::wstring m_sKey;
    QM::SDK::IApplication* m_pApplication;
    Win::HICON m_hIcon;
};

} // namespace DbDesk
