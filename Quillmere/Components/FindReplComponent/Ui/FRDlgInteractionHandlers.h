#pragma once
// The small objects that decide which controls of the find page are shown and enabled: the
// replace mode that follows the tab, the controls that belong to the chosen scope, the document
// scopes that need open documents, the project scope that needs an open project, and the move
// of the find window away from a new selection, so that it never hides a found match.
//
// User-interface thread only.

#include "Win/Types.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
class IView;
} // namespace QM::SDK

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::Find
{

class CFindReplaceDlg;
class CFindReplaceTabCtrl;

// Alive while the word is 10; 100 once the page has gone.
constexpr int kHandlerAlive = 10;
constexpr int kHandlerDead = 100;

class CFRDlgReplaceModeHandler
{
public:
    explicit CFRDlgReplaceModeHandler(CFindReplaceDlg* pPage) : m_pPage(pPage) {}
    ~CFRDlgReplaceModeHandler() { m_nValid = kHandlerDead; }
    // Shows (replace mode) or hides the replace-only controls; nothing when the page is
    // already in that mode.
    void SetReplaceMode(bool bReplace);

    int m_nValid = kHandlerAlive;

private:
    CFindReplaceDlg* m_pPage;
};

class CFRDlgScopeHandler
{
public:
    explicit CFRDlgScopeHandler(CFindReplaceDlg* pPage) : m_pPage(pPage) {}
    ~CFRDlgScopeHandler() { m_nValid = kHandlerDead; }
    // Enables what belongs to the scope radio nRadioId; any other id changes nothing.
    void ApplyScopeRadio(Win::UINT nRadioId);

    int m_nValid = kHandlerAlive;

private:
    CFindReplaceDlg* m_pPage;
};

class CFRDlgOpenCloseDocHandler : public boost::signals2::trackable
{
public:
    explicit CFRDlgOpenCloseDocHandler(CFindReplaceDlg* pPage) : m_pPage(pPage) {}
    ~CFRDlgOpenCloseDocHandler() { m_nValid = kHandlerDead; }
    // CAccessViolation for a dead application or scope handler.
    void Init(QM::SDK::IApplication* pApplication, CFRDlgScopeHandler* pScopeHandler);
    // The page is loaded: the document scopes follow what is open now.
    void CheckDocuments();
    // Off: a checked document scope gives way to Custom, and the three document radios go grey.
    void SetDocumentChoices(bool bEnabled);

    void OnDocumentOpened(QM::SDK::IDocument* pDocument, int nIsNew);
    void OnAfterOpen();
    void OnDocumentClosing();

    int m_nValid = kHandlerAlive;

private:
    CFindReplaceDlg* m_pPage;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CFRDlgScopeHandler* m_pScopeHandler = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

class CFRDlgOpenCloseProjectHandler : public boost::signals2::trackable
{
public:
    explicit CFRDlgOpenCloseProjectHandler(CFindReplaceDlg* pPage) : m_pPage(pPage) {}
    ~CFRDlgOpenCloseProjectHandler() { m_nValid = kHandlerDead; }
    // Follows the projectory of "IPMComponent"; without that component there is no project.
    // CAccessViolation for a dead application or scope handler.
    void Init(QM::SDK::IApplication* pApplication, CFRDlgScopeHandler* pScopeHandler);
    void CheckProject();
    // Off: Custom is checked instead of whatever was, and "Current pro&ject" goes grey.
    void SetProjectChoice(bool bEnabled);

    void OnProjectOpened();
    void OnProjectClosed(QM::Projectory::IProjectory* pProjectory);

    int m_nValid = kHandlerAlive;

private:
    QM::Projectory::IProjectory* GetProjectory() const;

    CFindReplaceDlg* m_pPage;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CFRDlgScopeHandler* m_pScopeHandler = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

class CFRDlgSelectionChangeHandler : public boost::signals2::trackable
{
public:
    explicit CFRDlgSelectionChangeHandler(CFindReplaceTabCtrl* pWindow) : m_pWindow(pWindow) {}
    ~CFRDlgSelectionChangeHandler() { m_nValid = kHandlerDead; }
    // CAccessViolation for a dead application.
    void Init(QM::SDK::IApplication* pApplication);

    void OnViewCreated(QM::SDK::IView* pView);
    // Moves the find window off the active view's selection when it covers it.
    void OnSelectionChanged();

    // Where the window W goes so that it does not cover S, inside P (all in screen
    // coordinates, 10 pixels apart): right, else up, else left, else down; W itself when they
    // do not meet.
    static Win::RECT MoveOffSelection(const Win::RECT& rcWindow, const Win::RECT& rcSelection,
                                      const Win::RECT& rcParent);

    int m_nValid = kHandlerAlive;

private:
    CFindReplaceTabCtrl* m_pWindow;
    QM::SDK::IApplication* m_pApplication = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Find
