#pragma once
// Completion inside a `<jdoc:include ... />` statement of a template document: the attribute
// names, the statement types, the module styles or the project's template positions, by where
// the caret stands (CVellumJDocElementsGetter). It reads the statements the document's last
// complete pass stored and parses nothing itself; a statement at the document's very first
// character counts as none. No character opens the list by itself.

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IDocument;
}
namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace Vellum
{

class CVellumJDocElementsGetter;
class CVellumJDocKeeper;

class CVellumJDocACHandler final : public QM::SyntaxParser::IACHandler
{
public:
    CVellumJDocACHandler(QM::SyntaxParser::ISynxDocument* pDocument, std::shared_ptr<CVellumJDocKeeper> pKeeper,
                         const CVellumJDocElementsGetter* pGetter, Win::HICON hImage);

    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 10; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y, QM::SyntaxParser::TACItem) override
    {
        CollectItems(aOut, x, y);
    }
    std::wstring GetName() override { return L"CVellumJDocACHandler"; }

    const SJDocStatement& GetCurrentStatement() const { return m_current; }

private:
    std::shared_ptr<CVellumJDocKeeper> m_pKeeper;
    const CVellumJDocElementsGetter* m_pGetter;
    SJDocStatement m_current;
    QM::SyntaxParser::ISynxDocument* m_pDocument;
    Win::HICON m_hImage;
};

class CJDocACItem final : public QM::Editor::IACItem
{
public:
    CJDocACItem(Win::HICON hImage, std::wstring sText, QM::SDK::IDocument* pDocument);

    Win::HICON GetImage() override { return m_hImage; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"JDoc"; }
    std::wstring GetTypeText2() override { return L"Base"; }
    // Replaces the word at the caret of the document's active view (widened over everything but
    // the editor's delimiters and the character 1) by the text, as one undo step; the caret goes
    // after it. Without a view, or where the text cannot be changed, the text stays as it was.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    // The same image, and the other's key text equal to this one's text: two entries whose text
    // differs only in letter case are not the same.
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

private:
    Win::HICON m_hImage;
    std::wstring m_sText;
    std::wstring m_sKey;
    QM::SDK::IDocument* m_pDocument;
};

} // namespace Vellum
