#pragma once
// The seven search commands of the "&Search" menu, the main toolbar and their hot keys: the
// four that open the find window through its runner ("&Find", "&Replace", "Find &in Files...",
// "Repl&ace in Files..."), find next and previous, which first take the selected text as the
// text to find, and go to line. Each takes its picture from the host's main icon list once,
// when it is made; the command storage keeps it for the whole run.
//
// User-interface thread only.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CFinder;
class CFRDlgRunner;

class CBaseSearchCommand : public QM::SDK::CEmptyCmd
{
public:
    // CAccessViolation for an application that is not alive.
    CBaseSearchCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, int nIcon,
                       std::vector<QM::SDK::SHotKey> aHotKeys);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aHotKeys; }
    std::wstring GetCategory() override { return L"Find/Replace"; }

protected:
    // Enables the command while a document is open, disables it otherwise.
    void EnableWithDocuments(Win::CCmdUI* pCmdUI);

    QM::SDK::IApplication* m_pApplication;
    std::vector<QM::SDK::SHotKey> m_aHotKeys;
};

class CBaseDlgSearchCommand : public CBaseSearchCommand
{
public:
    // CAccessViolation for an application or a runner that is not alive.
    CBaseDlgSearchCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner, const std::wstring& sCaption,
                          int nIcon, std::vector<QM::SDK::SHotKey> aHotKeys);

protected:
    CFRDlgRunner* m_pRunner;
};

class CBaseIterFindCommand : public CBaseSearchCommand
{
public:
    // CAccessViolation for an application or a finder that is not alive.
    CBaseIterFindCommand(QM::SDK::IApplication* pApplication, CFinder* pFinder, const std::wstring& sCaption,
                         int nIcon, std::vector<QM::SDK::SHotKey> aHotKeys);

    // The active view's selection, when it holds any text, becomes the newest find text, with
    // regular expressions off and the current document as the scope; true then. Without an
    // active edit view, or with an empty selection, nothing changes and the answer is false.
    bool TakeSelectionAsFindText();
    void UpdateUI(Win::CCmdUI* pCmdUI) override { EnableWithDocuments(pCmdUI); }

protected:
    CFinder* m_pFinder;
};

// Ctrl+F: the window on its Find tab over a document scope.
class CFindCommand : public CBaseDlgSearchCommand
{
public:
    CFindCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner);
    std::wstring GetCommandName() override { return L"CFindCommand"; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override { EnableWithDocuments(pCmdUI); }
};

// Ctrl+H: the window on its Replace tab over a document scope.
class CReplaceCommand : public CBaseDlgSearchCommand
{
public:
    CReplaceCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner);
    std::wstring GetCommandName() override { return L"CReplaceCommand"; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override { EnableWithDocuments(pCmdUI); }
};

// Ctrl+Shift+F: the window on its Find tab over a scope of files; enabled always.
class CFindAllCommand : public CBaseDlgSearchCommand
{
public:
    CFindAllCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner);
    std::wstring GetCommandName() override { return L"CFindAllCommand"; }
    void Execute(int) override;
};

// Ctrl+Shift+H: the window on its Replace tab over a scope of files; enabled always.
class CReplaceAllCommand : public CBaseDlgSearchCommand
{
public:
    CReplaceAllCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner);
    std::wstring GetCommandName() override { return L"CReplaceAllCommand"; }
    void Execute(int) override;
};

// F3.
class CFindNextCommand : public CBaseIterFindCommand
{
public:
    CFindNextCommand(QM::SDK::IApplication* pApplication, CFinder* pFinder);
    std::wstring GetCommandName() override { return L"CFindNextCommand"; }
    void Execute(int) override;
};

// Shift+F3.
class CFindPreviousCommand : public CBaseIterFindCommand
{
public:
    CFindPreviousCommand(QM::SDK::IApplication* pApplication, CFinder* pFinder);
    std::wstring GetCommandName() override { return L"CFindPreviousCommand"; }
    void Execute(int) override;
};

// Ctrl+G: asks for a line of the active text view and puts the caret at its start, centred.
class CGoToLineCommand : public QM::SDK::CEmptyCmd
{
public:
    // CAccessViolation for an application that is not alive.
    explicit CGoToLineCommand(QM::SDK::IApplication* pApplication);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CGoToLineCommand"; }
    void Execute(int) override;

    // The caret to the start of line nLine (from 0) of the active text view, scrolled into
    // the middle; false, and nothing moved, without a text view or outside its lines.
    static bool GoToLine(QM::SDK::IApplication* pApplication, int nLine);

private:
    QM::SDK::IApplication* m_pApplication;
};

} // namespace QM::Find
