#pragma once
// The three comment commands of the "&Edit" menu: "&Comment Lines" (Alt+C), "&Uncomment Lines"
// (Alt+U) and "Comment &Lines by the Line" (Alt+X). They work on the selection of the active
// edit view, or on the caret's line when nothing is selected, with the handler of the language
// in which the selection starts. Nothing is shown for any outcome: without an active edit view,
// or when a step fails, a command does nothing more.

#include "Interface/SDK/ICommand.h"
#include "Lib/buffer/TextRange.h"

#include <vector>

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

// Each handler whose language is at the range's begin comments the range (at most one is).
void CommentRange(QM::SDK::IApplication* pApplication, QM::Editor::IViewEdit* pView, const QM::Base::CTextRange& range,
                  bool bByLine);
void UncommentRange(QM::SDK::IApplication* pApplication, QM::Editor::IViewEdit* pView,
                    const QM::Base::CTextRange& range);

// What the three share: the application, the icon of the host's text-edit list and the default
// hot key (Alt with a letter).
class CCommentCommandBase : public QM::SDK::CEmptyCmd
{
public:
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aHotKeys; }
    std::wstring GetCategory() override { return L"Edit"; }

protected:
    // nIcon -1: no icon. The icon is the command's and goes with it.
    CCommentCommandBase(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, int nIcon, char chKey);
    ~CCommentCommandBase() override;
    CCommentCommandBase(const CCommentCommandBase&) = delete;
    CCommentCommandBase& operator=(const CCommentCommandBase&) = delete;

    QM::SDK::IApplication* m_pApplication;
    std::vector<QM::SDK::SHotKey> m_aHotKeys;
};

class CCommentLinesCommand : public CCommentCommandBase
{
public:
    explicit CCommentLinesCommand(QM::SDK::IApplication* pApplication);
    std::wstring GetCommandName() override { return L"CCommentLinesCommand"; }
    void Execute(int nArg) override;
};

class CUnCommentLinesCommand : public CCommentCommandBase
{
public:
    explicit CUnCommentLinesCommand(QM::SDK::IApplication* pApplication);
    std::wstring GetCommandName() override { return L"CUnCommentLinesCommand"; }
    // Only where the view lets the selection be edited.
    void Execute(int nArg) override;
};

class CByLineCommentLinesCommand : public CCommentCommandBase
{
public:
    explicit CByLineCommentLinesCommand(QM::SDK::IApplication* pApplication);
    std::wstring GetCommandName() override { return L"CByLineCommentLinesCommand"; }
    void Execute(int nArg) override;
};

} // namespace QM::SyntaxParser
