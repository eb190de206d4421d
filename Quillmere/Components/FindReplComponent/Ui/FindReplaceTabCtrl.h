#pragma once
// The "Find and Replace" window: a modeless window of the main frame with the two tabs "Find"
// and "Replace" over one page (CFindReplaceDlg). The object is made with the main frame; its
// window, the largest single part of the frame's making, when it is first shown, and then it
// is only shown and hidden (Close, Esc, the system close, Find All) until the program ends.
//
// User-interface thread only.

#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceDlg.h"
#include "Win/Gui/Dialog.h"

#include <memory>
#include <string>

namespace Kit
{
class CTabWnd;
}

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CFinder;

class CFindReplaceTabCtrl : public Win::CDialog
{
public:
    // CAccessViolation for a finder that is not alive.
    explicit CFindReplaceTabCtrl(CFinder* pFinder);
    ~CFindReplaceTabCtrl() override;

    // Takes the owner (the main frame window) and the application the window is made with
    // when it is first shown. CAccessViolation for a dead application.
    using Win::CDialog::Create;
    void Create(Win::CWnd* pParent, QM::SDK::IApplication* pApplication);

    // Makes the window the first time, hidden, centred over its owner; false when it could not
    // be made (nothing is shown then).
    bool EnsureWindow();
    // Activates "Find" (bFindTab) or "Replace", shows the window with the request loaded into
    // the page, and puts sText into the find box (an empty text leaves the box as it is).
    void Show(const std::wstring& sText, bool bFindTab);
    // Hides the window; nothing is stored.
    void Hide();
    // The page's Close: flags and scope stored, marker text cleared, hidden. Nothing before the
    // window exists: its controls hold nothing to store.
    void Close();
    bool IsShown() const;
    // Nothing before the window exists: each showing sets Find All from the scope.
    void EnableFindAll(bool bEnable);

    // 0 Find, 1 Replace; -1 before the window exists.
    int GetActiveTab() const;
    void SetActiveTab(int nTab);

    CFindReplaceDlg& GetPage() { return m_page; }
    Kit::CTabWnd* GetTabWnd() const { return m_pTabWnd.get(); }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

    int m_nValid = 10;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnClose() override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
    Win::CWnd* m_pOwner = nullptr;
    std::unique_ptr<Kit::CTabWnd> m_pTabWnd;
    CFindReplaceDlg m_page;
    Win::CStatic* m_pPlaceholder = nullptr;
};

} // namespace QM::Find
