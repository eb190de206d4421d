#pragma once
// What the four commands that open the find window ask of it: choose the scope the command
// means (a document scope, or one over files), take the text at the caret as the text to find
// when the "Find text at cursor" option is on, and show the window on the right tab.
//
// User-interface thread only.

#include "Interface/Base/IBase.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CFinder;
class CFindReplaceTabCtrl;

class CFRDlgRunner
{
public:
    // CAccessViolation when one of the three is not alive.
    CFRDlgRunner(QM::SDK::IApplication* pApplication, CFindReplaceTabCtrl* pDialog, CFinder* pFinder);
    ~CFRDlgRunner() { m_nValid = QM::Base::kValidDestroyed; }
    CFRDlgRunner(const CFRDlgRunner&) = delete;
    CFRDlgRunner& operator=(const CFRDlgRunner&) = delete;

    // The Find tab over a document scope; the active view's incremental search bar closes.
    void RunFind();
    // The Replace tab over a document scope.
    void RunReplace();
    // The Find tab over a scope of files.
    void RunFindInFiles();
    // The Replace tab over a scope of files.
    void RunReplaceInFiles();

    // Stores the scope in the request. Over files: the current project when one is open, else
    // the open documents when there are any, else custom folders. Over documents, with one
    // open: the selected text when the active view's selection spans lines, else the current
    // document; with none open: the current project, else custom folders.
    void ChooseScope(bool bInFiles);
    // The selected text of the active view with "\n" line breaks. An empty selection on a
    // character that is no space, tab or line end first grows to the word around the caret,
    // which becomes the view's selection. Empty with the option off or without an edit view.
    std::wstring GetTextAtCursor();

    int m_nValid = QM::Base::kValidAlive;

private:
    void Show(bool bInFiles, bool bFindTab);

    QM::SDK::IApplication* m_pApplication;
    CFindReplaceTabCtrl* m_pDialog;
    CFinder* m_pFinder;
};

} // namespace QM::Find
