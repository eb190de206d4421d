#pragma once
// The markup commands of the HTML toolbar: each writes a fixed piece of HTML at the caret of the
// active edit view, or wraps, replaces or unwraps the selected text with it, as one undo step,
// and leaves read-only text alone. Every one is in category "HTML" and enabled while a document
// is open; none does anything without an active edit view.

#include "Interface/SDK/ICommand.h"
#include "Lib/buffer/TextRange.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IViewEdit;
}

namespace QM::SyntaxParser
{

class CCommentText;
class IParserComponent;

// Where the toolbar's commands raise when a view they were given is dead.
extern const char* const kHtmlToolbarSource;

// The entry of a drop-down button that its face applies: the last one chosen from its list, at
// first the list's first entry.
struct SHtmlChoice
{
    QM::SDK::ICommand* pChosen = nullptr;
};

// What the toolbar's commands share: the application, the category and the enabling rule.
class CHTCommandBase : public QM::SDK::CEmptyCmd
{
public:
    CHTCommandBase(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon);

    std::wstring GetCategory() override { return L"HTML"; }
    // Enabled while the document manager holds an open document.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    // The command is an entry of the drop-down button whose face applies pChoice; the first entry
    // of a list is its choice until another one is chosen.
    void SetChoice(const std::shared_ptr<SHtmlChoice>& pChoice);

protected:
    // The active edit view, or null when there is none (its lookup raising included).
    QM::Editor::IViewEdit* ActiveView() const;
    // The path of the active document; empty for one that has none (untitled).
    std::wstring ActiveDocumentPath() const;
    // An entry of a drop-down list runs: the button's face applies it from now on.
    void MarkChosen();

    QM::SDK::IApplication* m_pApplication;
    std::shared_ptr<SHtmlChoice> m_pChoice;
};

// The face of a drop-down button (Bold, Italic, Heading, ...): applies the entry its list last
// ran, as a plain button applies its own markup.
class CHeadHTCommand : public CHTCommandBase
{
public:
    CHeadHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon,
                   std::shared_ptr<SHtmlChoice> pChoice);

    void Execute(int nArg) override;
    // Enabled as every entry is, and named by the entry it applies (its button's tool tip).
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CHeadHTCommand"; }
};

// Writes the opening and the closing markup around the caret or the selection.
class CSimpleHTCommand : public CHTCommandBase
{
public:
    CSimpleHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, const std::wstring& sOpen,
                     const std::wstring& sClose, Win::HICON hIcon);

    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CSimpleHTCommand"; }

    // Both markups at the caret, the caret after the opening one.
    virtual void InsertAtCaret(QM::Editor::IViewEdit* pView);
    // The selection between the markups, the caret at the start of what was written.
    virtual void WrapSelection(QM::Editor::IViewEdit* pView);

    const std::wstring& GetOpening() const { return m_sOpen; }
    const std::wstring& GetClosing() const { return m_sClose; }

protected:
    std::wstring m_sOpen;
    std::wstring m_sClose;
};

// A tag that toggles: off where the caret stands in such an element or the selection holds or
// is held by the tags, else on as a simple command.
class CStateHTCommand : public CSimpleHTCommand
{
public:
    using CSimpleHTCommand::CSimpleHTCommand;

    void InsertAtCaret(QM::Editor::IViewEdit* pView) override;
    void WrapSelection(QM::Editor::IViewEdit* pView) override;

    // The tag's name: the opening markup without "<" and ">".
    std::wstring TagName() const;
};

// A text that replaces the selection and stays selected, so that running it again replaces it
// again.
class COverwritableHTCommand : public CSimpleHTCommand
{
public:
    COverwritableHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption,
                           const std::wstring& sText, Win::HICON hIcon);

    std::wstring GetCommandName() override { return L"COverwritableHTCommand"; }
    void WrapSelection(QM::Editor::IViewEdit* pView) override;
};

// An image tag for a file chosen in the file dialog, its path relative to the document.
class CImageHTCommand : public CSimpleHTCommand
{
public:
    CImageHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon);

    void InsertAtCaret(QM::Editor::IViewEdit* pView) override;
    void WrapSelection(QM::Editor::IViewEdit* pView) override;

    // Shows the file dialog; true with the path kept (relative, "/" between components) when a
    // file was chosen.
    bool BrowseImage();
    const std::wstring& GetPath() const { return m_sPath; }

    // The path as a page at sDocument refers to it: relative to its folder, comparing whole
    // leading components; unchanged for a document without a path or when it is the document.
    static std::wstring MakeRelativePath(const std::wstring& sDocument, const std::wstring& sPath);

private:
    // The tag with the path percent-encoded where it would end the attribute or change the
    // address.
    std::wstring ImageTag() const;

    std::wstring m_sPath;
};

// A list with one item per selected line, or an empty one with the caret in its item.
class CListHTCommand : public CHTCommandBase
{
public:
    CListHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, const std::wstring& sListTag,
                   const std::wstring& sItemTag, Win::HICON hIcon);

    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CListHTCommand"; }

    // The caret's column counted with tabs of four, written as tabs and then blanks.
    static std::wstring GetIndent(const CCommentText& text, const QM::Base::CTextPoint& pt);
    void WrapLines(QM::Editor::IViewEdit* pView);

protected:
    virtual void InsertEmpty(QM::Editor::IViewEdit* pView);

    std::wstring m_sListOpen;
    std::wstring m_sListClose;
    std::wstring m_sItemOpen;
    std::wstring m_sItemClose;
};

// A select element: empty with the caret in its name attribute, or an option per selected line.
class CSelectHTCommand : public CListHTCommand
{
public:
    CSelectHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon);

    std::wstring GetCommandName() override { return L"CSelectHTCommand"; }

protected:
    void InsertEmpty(QM::Editor::IViewEdit* pView) override;
};

// Shared edits of the toolbar's commands, each one undo step ending with the selection given.
namespace HtmlEdit
{
// The range goes and the text comes at its start; then the selection is set.
void Replace(QM::Editor::IViewEdit* pView, const QM::Base::CTextRange& range, const std::wstring& sText,
             const QM::Base::CTextRange& selAfter);
// Whether the view lets the range be edited.
bool CanEdit(QM::Editor::IViewEdit* pView, const QM::Base::CTextRange& range);
// The view's selection, begin first.
QM::Base::CTextRange Selection(QM::Editor::IViewEdit* pView);
} // namespace HtmlEdit

} // namespace QM::SyntaxParser
