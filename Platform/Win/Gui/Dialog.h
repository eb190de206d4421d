#pragma once
// Modal dialogs and the simple controls they are built from. A CDialog is a
// window backed by a Qt dialog; a subclass adds its controls in OnInitDialog,
// hears from them through WM_COMMAND notifications as a Windows dialog does,
// and ends with EndDialog. DoModal asks the dialog responder (Responder.h)
// before running the modal loop, handing it the live dialog so a test can
// fill the fields and press the buttons.

#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class QEventLoop;

namespace Win
{

struct SDialogRequest;
struct SDialogAnswer;

// Control identifiers and window styles of dialog controls
constexpr UINT IDC_STATIC = 0xFFFF;
constexpr DWORD WS_GROUP = 0x00020000; // starts a group of radio buttons

// Buttons
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;     // the program sets the check
constexpr DWORD BS_AUTOCHECKBOX = 0x3; // a click toggles the check
constexpr DWORD BS_RADIOBUTTON = 0x4;  // the program sets the check
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr UINT BN_CLICKED = 0;

// Static text. '&' marks a mnemonic and is not shown, unless SS_NOPREFIX.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_CENTERIMAGE = 0x200; // centred vertically

// Edit controls
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40; // accepted; the edits always scroll
constexpr DWORD ES_AUTOHSCROLL = 0x80; // accepted; the edits always scroll
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN =
    0x1000; // multi-line: Enter makes a new line instead of pressing the default button
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;

// List boxes
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_MULTIPLESEL = 0x8;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
constexpr int LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

// Combo boxes
constexpr DWORD CBS_SIMPLE = 0x1; // shown as an editable drop-down
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
// The owner draws every item (DrawItem) at one fixed height, in the list and in the closed box.
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr int CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;

// Tab controls
constexpr UINT TCN_SELCHANGE = 0xFDD9; // (UINT)-551, as the 16 bits of a notification code

// What the controls have in common: their text, and notifications to the parent as
// WM_COMMAND with MAKEWPARAM(id, code) and the control's handle in lParam.
//
// CWnd::GetWindowText/SetWindowText speak of a window's title; called on the control's own
// type (or with WM_SETTEXT/WM_GETTEXT) these give the control's text: the button caption, the
// label, the edit's contents, the combo box's edit or selected item.
class CDialogControl : public CWnd
{
public:
    // The generic creation, with the control's style and text as the controls' own Create take them.
    bool Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                const std::wstring& sText = {}, DWORD dwExStyle = 0) override;

    std::wstring GetWindowText() const;
    void SetWindowText(const std::wstring& sText);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Keeps the control's own style and text for CreateWidget, which runs inside CWnd::Create.
    bool CreateControl(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle, const std::wstring& sText);
    virtual std::wstring GetControlText() const = 0;
    virtual void SetControlText(const std::wstring& sText) = 0;

    // Sends the notification to the parent, unless the change came from the program itself
    // (inside a CQuiet scope) where Windows sends none.
    void Notify(UINT nCode);
    DWORD GetControlStyle() const { return m_dwControlStyle; }
    const std::wstring& GetInitialText() const { return m_sInitialText; }

    class CQuiet
    {
    public:
        explicit CQuiet(CDialogControl* pCtrl) : m_pCtrl(pCtrl) { ++m_pCtrl->m_nQuiet; }
        ~CQuiet() { --m_pCtrl->m_nQuiet; }
        CQuiet(const CQuiet&) = delete;
        CQuiet& operator=(const CQuiet&) = delete;

    private:
        CDialogControl* m_pCtrl;
    };

private:
    DWORD m_dwControlStyle = 0;
    std::wstring m_sInitialText;
    int m_nQuiet = 0;
};

// Push button, check box, radio button or group box, by the BS_* type in the style. A click
// (by the user or ClickButton) sends BN_CLICKED. Radio buttons form a group from one with
// WS_GROUP up to the next control with WS_GROUP; checking one unchecks the others.
class CButton : public CDialogControl
{
public:
    using CDialogControl::Create;
    bool Create(const std::wstring& sText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    int GetCheck() const; // BST_*
    void SetCheck(int nCheck);
    DWORD GetButtonType() const { return GetControlStyle() & BS_TYPEMASK; }
    bool IsRadio() const;
    // Presses the button as a click of the user does: nothing when it is disabled or hidden.
    bool Click();

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    std::wstring GetControlText() const override;
    void SetControlText(const std::wstring& sText) override;
};

class CStatic : public CDialogControl
{
public:
    using CDialogControl::Create;
    bool Create(const std::wstring& sText, DWORD dwStyle, const RECT& rect, CWnd* pParent,
                UINT nID = IDC_STATIC);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    std::wstring GetControlText() const override { return m_sText; }
    void SetControlText(const std::wstring& sText) override;

private:
    std::wstring m_sText;
};

// Single-line or (ES_MULTILINE) multi-line edit. As on Windows, a multi-line edit's text
// breaks lines with "\r\n", and character positions count code points with a line break
// as two. Every change of the text, by the user or the program, sends EN_UPDATE and EN_CHANGE.
class CEdit : public CDialogControl
{
public:
    using CDialogControl::Create;
    // sText: the text the edit starts with (not reported as a change).
    bool Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID, const std::wstring& sText = {});

    bool IsMultiLine() const { return (GetControlStyle() & ES_MULTILINE) != 0; }
    void SetReadOnly(bool bReadOnly = true);
    bool IsReadOnly() const;
    // The longest text the user may type (0: no limit); single-line edits only.
    void SetLimitText(UINT nMax);
    // Selects [nStart, nEnd); (0, -1) selects everything, nStart -1 removes the selection.
    void SetSel(int nStart, int nEnd);
    void GetSel(int& nStart, int& nEnd) const;
    void ReplaceSel(const std::wstring& sText);
    void Copy();
    void Cut();
    void Paste();
    void Clear(); // deletes the selection
    void Undo();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    std::wstring GetControlText() const override;
    void SetControlText(const std::wstring& sText) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
};

// Item indexes count from 0; LB_ERR where there is no such item.
class CListBox : public CDialogControl
{
public:
    using CDialogControl::Create;
    bool Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    int AddString(const std::wstring& sText); // sorted in place with LBS_SORT; returns the index
    int InsertString(int nIndex, const std::wstring& sText); // -1: at the end
    int DeleteString(int nIndex);                            // returns the count left
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nIndex); // -1 clears; no LBN_SELCHANGE, as on Windows
    std::wstring GetText(int nIndex) const;
    // Case-insensitive; searches after nStartAfter (-1: from the top) and wraps around.
    int FindString(int nStartAfter, const std::wstring& sPrefix) const;
    int FindStringExact(int nStartAfter, const std::wstring& sText) const;
    bool SetItemData(int nIndex, UINT_PTR nData);
    UINT_PTR GetItemData(int nIndex) const;
    // Multiple-selection list boxes
    int GetSel(int nIndex) const;                // > 0 when selected
    int SetSel(int nIndex, bool bSelect = true); // -1: every item
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    std::wstring GetControlText() const override;
    void SetControlText(const std::wstring&) override {}

    // Every item gets a check box the user can tick (CCheckListBox).
    bool m_bCheckBoxes = false;
};

// A list box with a check box on every item, unchecked when added.
class CCheckListBox : public CListBox
{
public:
    CCheckListBox() { m_bCheckBoxes = true; }

    // 1 when the item is checked, 0 when not; LB_ERR where there is no such item.
    int GetCheck(int nIndex) const;
    void SetCheck(int nIndex, int nCheck);
};

// One owner-drawn item to paint.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
struct DRAWITEMSTRUCT
{
    UINT itemID;     // the item's index; UINT(-1) for an empty closed box
    UINT itemState;  // ODS_* flags
    CDC* pDC;        // draws into the control
    RECT rcItem;     // the item's rectangle in pDC
    UINT_PTR itemData;
};

// Drop-down list (CBS_DROPDOWNLIST) or editable (CBS_DROPDOWN, CBS_SIMPLE) combo box.
// The selection sends CBN_SELCHANGE and CBN_SELENDOK when the user makes it.
class CComboBox : public CDialogControl
{
public:
    using CDialogControl::Create;
    bool Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    // With CBS_OWNERDRAWFIXED: draws one item, in the dropped-down list or (itemState holds
    // ODS_COMBOBOXEDIT) in the closed box. The owner paints the whole item rectangle.
    virtual void DrawItem(DRAWITEMSTRUCT* pDrawItem) {}
    // The height of every item of an owner-drawn list, in pixels.
    virtual int GetOwnerItemHeight() const;

    bool IsEditable() const { return (GetControlStyle() & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST; }
    int AddString(const std::wstring& sText); // sorted in place with CBS_SORT; returns the index
    int InsertString(int nIndex, const std::wstring& sText); // -1: at the end
    int DeleteString(int nIndex);                            // returns the count left
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nIndex); // -1 clears; no notification, as on Windows
    std::wstring GetLBText(int nIndex) const;
    // Case-insensitive; searches after nStartAfter (-1: from the top) and wraps around.
    int FindString(int nStartAfter, const std::wstring& sPrefix) const;
    int FindStringExact(int nStartAfter, const std::wstring& sText) const;
    // Selects the first item starting with sPrefix (case-insensitive); its index or CB_ERR.
    int SelectString(int nStartAfter, const std::wstring& sPrefix);
    bool SetItemData(int nIndex, UINT_PTR nData);
    UINT_PTR GetItemData(int nIndex) const;
    void ShowDropDown(bool bShow = true);
    void LimitText(int nMax); // editable combo boxes; 0: no limit
    // The edit field of an editable box, by character positions: its selection (the caret is
    // at its end; (0, -1) selects all, nStart -1 selects nothing), and typing over it (the
    // program's change: no CBN_EDITCHANGE). The caret is kept in view. Without an edit field
    // the selection is (0, 0) and nothing changes.
    void GetEditSel(int& nStart, int& nEnd) const;
    void SetEditSel(int nStart, int nEnd);
    void ReplaceEditSel(const std::wstring& sText);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    // Editable: the edit's text; drop-down list: the selected item's, and setting it selects
    // the item with exactly that text.
    std::wstring GetControlText() const override;
    void SetControlText(const std::wstring& sText) override;
};

// A modal dialog. Construct it with its caption and client size in pixels; override
// OnInitDialog to create the controls (with the Add* helpers or control members' Create).
// DoModal creates the window, runs OnInitDialog, then either lets the dialog responder answer
// (with the live, hidden dialog in the request) or runs the modal loop; the window is
// destroyed before DoModal returns, so read the controls in OnOK. Enter presses the default
// button (IDOK when there is none), Escape and the close button send IDCANCEL.
// A row of tabs. A selection the user makes sends TCN_SELCHANGE; SetCurSel sends none, as
// on Windows.
class CTabCtrl : public CDialogControl
{
public:
    using CDialogControl::Create;
    bool Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    // The index of the new tab; -1 when it could not be added.
    int InsertItem(int nIndex, const std::wstring& sText);
    int GetItemCount() const;
    std::wstring GetItemText(int nIndex) const;
    int GetCurSel() const;
    // The previous selection; -1 when nIndex is out of range (nothing changes then).
    int SetCurSel(int nIndex);
    bool DeleteAllItems();

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    std::wstring GetControlText() const override;
    void SetControlText(const std::wstring&) override {}
};

class CDialog : public CWnd
{
public:
    CDialog(const std::wstring& sCaption, int cx, int cy, CWnd* pParent = nullptr);
    ~CDialog() override;

    // The modeless form: makes the window hidden and runs OnInitDialog; from then on
    // ShowWindow shows it and EndDialog (its buttons, Escape, the close button) only hides it.
    // The window lives until DestroyWindow or the dialog object goes. With WS_CHILD in dwStyle
    // the dialog is a page inside pParent (shown at once when WS_VISIBLE is there too);
    // otherwise a window of its own owned by pParent (the main window when null). False when
    // the window could not be made or is already there.
    bool CreateModeless(CWnd* pParent, DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU);
    bool IsModeless() const { return m_bModeless; }

    // The code given to EndDialog (IDCANCEL when the window went away otherwise); -1 when the
    // window could not be created or the dialog is already running.
    virtual int DoModal();
    // Shows the dialog without a loop of its own, for a caller that goes on working and pumps
    // the messages (CApp::PumpMessages) while it shows, as a progress window with a Cancel
    // button does. Its buttons end it as under DoModal (IsEnded, then the window hides); the
    // window goes with the dialog. With bBlockOthers the program's other windows take no input
    // meanwhile (they still paint), as under a modal dialog. The responder is not asked: the
    // dialog asks nothing. False when the window could not be created or is already there.
    bool ShowModeless(bool bBlockOthers);
    // Ends the dialog with nResult once the current message has been handled.
    void EndDialog(int nResult);
    bool IsEnded() const { return m_bEnded; }
    const std::wstring& GetCaption() const { return m_sCaption; }

    // As a user's click on the button with that identifier: BN_CLICKED when it is enabled and
    // shown. IDOK and IDCANCEL work without a button too, as Enter and Escape do.
    bool ClickButton(UINT nID);

    // Controls by identifier
    template <class T> T* GetControl(UINT nID) const { return dynamic_cast<T*>(GetDlgItem(nID)); }
    bool SetDlgItemText(UINT nID, const std::wstring& sText);
    std::wstring GetDlgItemText(UINT nID) const;
    bool SetDlgItemInt(UINT nID, int nValue);
    // The number in the control's text (spaces around it allowed); 0 with *pbTranslated false
    // when it is not a number in range.
    int GetDlgItemInt(UINT nID, bool* pbTranslated = nullptr, bool bSigned = true) const;
    bool CheckDlgButton(UINT nID, int nCheck);
    int IsDlgButtonChecked(UINT nID) const;
    // Checks nCheckID and unchecks the other radio buttons with identifiers in [nFirst, nLast].
    void CheckRadioButton(UINT nFirstID, UINT nLastID, UINT nCheckID);
    // The checked radio button with an identifier in [nFirst, nLast]; 0 when none.
    UINT GetCheckedRadioButton(UINT nFirstID, UINT nLastID) const;

    // Controls owned by the dialog, live until its window is destroyed. Each adds WS_CHILD,
    // WS_VISIBLE and WS_TABSTOP (not for statics) to the style; null when creation failed.
    CButton* AddButton(UINT nID, const std::wstring& sText, const RECT& rect, DWORD dwStyle = BS_PUSHBUTTON);
    CStatic* AddStatic(const std::wstring& sText, const RECT& rect, DWORD dwStyle = SS_LEFT,
                       UINT nID = IDC_STATIC);
    CEdit* AddEdit(UINT nID, const RECT& rect, DWORD dwStyle = ES_AUTOHSCROLL,
                   const std::wstring& sText = {});
    CListBox* AddListBox(UINT nID, const RECT& rect, DWORD dwStyle = LBS_NOTIFY);
    CComboBox* AddComboBox(UINT nID, const RECT& rect, DWORD dwStyle = CBS_DROPDOWNLIST);
    CTabCtrl* AddTabCtrl(UINT nID, const RECT& rect, DWORD dwStyle = 0);

protected:
    // Creates the controls. The focus goes to the first control that takes it unless the
    // dialog put it elsewhere; the result (true, as on Windows) is kept for that form's sake.
    virtual bool OnInitDialog() { return true; }
    // IDOK (the OK button, Enter): ends with IDOK. Override to check the input first.
    virtual void OnOK() { EndDialog(IDOK); }
    // IDCANCEL (the Cancel button, Escape, the close button): ends with IDCANCEL.
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // The request DoModal puts to the dialog responder, filled as a plain dialog's (kind Dialog,
    // the caption, this dialog); a dialog that stands for one of the system's pickers names its
    // own kind and what the picker starts from.
    virtual void FillRequest(SDialogRequest& request) {}
    // The responder's answer ends the dialog without its own buttons having ended it: the
    // answer's values (a picker's colour, say) become the dialog's result.
    virtual void TakeAnswer(const SDialogAnswer& answer) {}
    // Keeps a control the dialog created itself (a window class of its own) until its window
    // is destroyed, as the Add* helpers keep theirs; null, and the control gone, when it has no
    // window.
    CWnd* KeepControl(std::unique_ptr<CWnd> pCtrl);

    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    QWidget* CreateWidget(QWidget* pParent) override;
    // Centres the window over its owner's window (or the screen when the owner is hidden), or
    // over the screen for a dialog that asked for it (SetCentredOnScreen).
    void CentreOverOwner();
    // Before the window is made: its style (WS_POPUP | WS_CAPTION | WS_SYSMENU by default; a
    // caption without WS_SYSMENU has no close box) and whether it shows in the screen's middle
    // whatever its owner.
    void SetDialogStyle(DWORD dwStyle) { m_dwDialogStyle = dwStyle; }
    void SetCentredOnScreen(bool bOnScreen) { m_bCentredOnScreen = bOnScreen; }

private:
    template <class T> T* Keep(std::unique_ptr<T> pCtrl, bool bCreated);
    void RunModalLoop();
    void ReleaseWindow();
    bool CreateOverOwner();
    friend class CDialogWidget;

    std::wstring m_sCaption;
    int m_cx;
    int m_cy;
    CWnd* m_pParentWnd;
    int m_nResult = IDCANCEL;
    bool m_bEnded = false;
    bool m_bRunning = false;
    bool m_bModeless = false;
    bool m_bChildForm = false;
    bool m_bCentredOnScreen = false;
    DWORD m_dwDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    QEventLoop* m_pLoop = nullptr;
    std::vector<std::unique_ptr<CWnd>> m_aOwnedControls;
};

} // namespace Win
