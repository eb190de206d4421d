#pragma once
// The controls a generic preferences page makes for its variables, also used
// by custom pages: each is an ordinary dialog control of the windowing layer
// combined with CPFControl, which ties it to one preference variable. A control
// shows the variable's current or edited copy, writes what the user does into
// the edited copy, and follows the variable's change signal.
//
// Controls send their notifications to their parent window as every dialog
// control does; the parent hands them back with ReflectToPageControl (CPFHost
// does it for a page's host window), so each control reacts to its own clicks,
// edits and selection changes.
//
// User-interface thread only.

#include "Interface/Base/Exception.h"
#include "Win/Gui/Dialog.h"

#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <string>
#include <vector>

namespace Win
{
class CFont;
}

namespace QM::SDK
{

class IPreferenceVariable;
struct SPrefColor;

// A number typed for an integer variable lies outside the variable's limits. The text is
// the message for the user; nothing was stored.
class CPrefValueError : public QM::Base::CWorkError
{
public:
    CPrefValueError(const std::wstring& sText, int nLine, const std::string& sFile)
        : QM::Base::CWorkError(sText, nLine, sFile), m_sForUser(sText)
    {
    }
    // The message as the user reads it: no "internal exception" about it.
    std::wstring GetText() const override { return m_sForUser; }

private:
    std::wstring m_sForUser;
};

// The message for sText typed as the value of an integer variable when it lies outside the
// variable's limits (or outside the int range); empty when it may be stored. Text that is not
// a number counts as 0, as the edits have always read it.
std::wstring CheckNumberText(IPreferenceVariable* pVariable, const std::wstring& sText);

class CPFControl : public boost::signals2::trackable
{
public:
    explicit CPFControl(IPreferenceVariable* pVariable) : m_pVariable(pVariable) {}
    CPFControl(const CPFControl&) = delete;
    CPFControl& operator=(const CPFControl&) = delete;
    virtual ~CPFControl() { m_nValid = 100; }

    // Control value -> the variable's current copy.
    virtual void ApplyToCurrent() {}
    // The variable's current copy -> control.
    virtual void ShowCurrent() {}
    // The variable's edited copy -> control.
    virtual void ShowEdited() {}
    // Invalidates, erases and paints the window now.
    virtual void Redraw();
    virtual void Destroy();
    // Control value -> the variable's edited copy. Raises CPrefValueError, storing nothing,
    // for a number outside the variable's limits.
    virtual void StoreEdit() {}
    virtual void Release() { delete this; }

    virtual Win::CWnd* GetWnd() = 0;
    // A notification the control sent to its parent (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE...).
    virtual void OnReflectedCommand(Win::UINT nCode) {}

    IPreferenceVariable* GetVariable() const { return m_pVariable; }
    bool IsValid() const { return m_nValid == 10; }

protected:
    int m_nValid = 10;
    IPreferenceVariable* m_pVariable;
};

// Hands a WM_COMMAND notification back to the page control that sent it; false when the
// sender is not a page control.
bool ReflectToPageControl(Win::WPARAM wParam, Win::LPARAM lParam);

// A window whose page controls hear their own notifications: the host of a page.
class CPFHost : public Win::CWnd
{
protected:
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override
    {
        return ReflectToPageControl(wParam, lParam) || Win::CWnd::OnCommand(wParam, lParam);
    }
};

// The shared font of the page controls (not owned; null: the layer's default font).
void SetPageControlResources(Win::CFont* pFont);
void FreePageControlResources();
Win::CFont* GetPageControlFont();

class CPFCheckBox : public Win::CButton, public CPFControl
{
public:
    explicit CPFCheckBox(IPreferenceVariable* pVariable);
    void ApplyToCurrent() override;
    void ShowCurrent() override;
    void ShowEdited() override;
    void StoreEdit() override;
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override;

private:
    void Show(bool bEdited);
    void OnVariableChanged(IPreferenceVariable*);
};

class CEditSpin;

class CPFEdit : public Win::CEdit, public CPFControl
{
public:
    explicit CPFEdit(IPreferenceVariable* pVariable);
    void ApplyToCurrent() override;
    void ShowCurrent() override;
    void ShowEdited() override;
    void StoreEdit() override;
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override;

    bool IsNumber() const { return m_bNumber; }
    void SetSpin(CEditSpin* pSpin) { m_pSpin = pSpin; }

protected:
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;

private:
    void Show(bool bEdited);
    void Store(bool bEdit);
    void OnVariableChanged(IPreferenceVariable*);

    bool m_bNumber;
    CEditSpin* m_pSpin = nullptr;
};

// The up-down arrows beside a number edit. Each step puts (the number in the edit) minus
// the step's delta, never below 0 nor above the variable's maximum, into the edit and stores
// it: the up arrow adds one, the down arrow takes one away.
class CEditSpin : public Win::CWnd, public CPFControl
{
public:
    explicit CEditSpin(CPFEdit* pBuddy) : CPFControl(nullptr), m_pBuddy(pBuddy) {}
    Win::CWnd* GetWnd() override { return this; }
    CPFEdit* GetBuddy() const { return m_pBuddy; }
    void Step(int nDelta);

protected:
    void OnPaint() override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;

private:
    CPFEdit* m_pBuddy;
};

// "..." beside an edit: a folder picker starting at the edited text.
class CEditBrowseBtn : public Win::CButton, public CPFControl
{
public:
    CEditBrowseBtn(IPreferenceVariable* pVariable, CPFEdit* pBuddy) : CPFControl(pVariable), m_pBuddy(pBuddy) {}
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override;

protected:
    CPFEdit* m_pBuddy;
};

// "..." beside an edit: a file picker with the variable's default extension and filter.
class CEditFileBrowseBtn : public CEditBrowseBtn
{
public:
    using CEditBrowseBtn::CEditBrowseBtn;
    void OnReflectedCommand(Win::UINT nCode) override;
};

class CPFCombo : public Win::CComboBox, public CPFControl
{
public:
    explicit CPFCombo(IPreferenceVariable* pVariable, bool bConnect = true);
    void ApplyToCurrent() override;
    void ShowCurrent() override;
    void ShowEdited() override;
    void StoreEdit() override;
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override;

protected:
    void Show(bool bEdited);
    // The text to store: the selected item right after a selection change, else the window text.
    std::wstring ValueText(bool bSelection) const;
    void OnVariableChanged(IPreferenceVariable*);
};

// The font families of the screen, sorted, no name twice; gathered once per run.
class CPFFontCombo : public CPFCombo
{
public:
    explicit CPFFontCombo(IPreferenceVariable* pVariable);
    // Adds the names; called once the window exists.
    void FillFonts();
    void OnReflectedCommand(Win::UINT nCode) override;
    static const std::vector<std::wstring>& GetFontNames();

private:
    void OnVariableEdited(IPreferenceVariable*);
};

class CPFColorCombo : public Win::CComboBox, public CPFControl
{
public:
    enum : int
    {
        kDefault = 0,
        kTransparent = 17,
        kCustom = 18,
        kChoose = 19
    };
    // Channels.
    static constexpr int kBackground = 0;
    static constexpr int kForeground = 1;
    // Inside the list, this value stands for a transparent channel.
    static constexpr Win::COLORREF kTransparentValue = 1;

    explicit CPFColorCombo(IPreferenceVariable* pVariable, int nChannel = kForeground);

    boost::signals2::signal<void()> m_sigSelChanged;

    // Adds the twenty entries; called once the window exists.
    void FillColors();
    void ApplyToCurrent() override;
    void ShowCurrent() override {}
    void ShowEdited() override;
    void StoreEdit() override;
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override;

    void SetVariable(IPreferenceVariable* pVariable, int nChannel);
    int GetChannel() const { return m_nChannel; }
    Win::COLORREF GetCustomColor() const { return m_crCustom; }

    Win::COLORREF IndexToColor(int nIndex) const;
    // A colour that is neither named nor the default becomes the custom colour.
    int ColorToIndex(Win::COLORREF crColor);
    // The entry's text as the list shows it ("Default (0x0000ff)", "Custom (0x123456)").
    std::wstring GetEntryText(int nIndex) const;
    // Each entry with a swatch of its colour ("..." has none) before its text.
    void DrawItem(Win::DRAWITEMSTRUCT* pDrawItem) override;

private:
    Win::COLORREF DefaultInChannel() const;
    void Store(bool bEdit);
    void RefreshVariableTexts();

    int m_nChannel;
    Win::COLORREF m_crCustom = 0;
    std::map<int, Win::COLORREF> m_mapColors;
};

class CPFStatic : public Win::CStatic, public CPFControl
{
public:
    CPFStatic() : CPFControl(nullptr) {}
    Win::CWnd* GetWnd() override { return this; }
};

class CPFFrameBtn : public Win::CButton, public CPFControl
{
public:
    CPFFrameBtn() : CPFControl(nullptr) {}
    Win::CWnd* GetWnd() override { return this; }
};

// A push button, radio button or check box of a custom page that fires its signal when clicked.
class CClickButton : public Win::CButton, public CPFControl
{
public:
    CClickButton() : CPFControl(nullptr) {}
    boost::signals2::signal<void()> m_sigClicked;
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override
    {
        if (nCode == Win::BN_CLICKED)
            m_sigClicked();
    }
};

// A list box or drop-down list of a custom page that fires its signal when the user changes the
// selection (the control reflects kCode to itself).
template <class TCtrl, Win::UINT kCode>
class TSelChangeControl : public TCtrl, public CPFControl
{
public:
    TSelChangeControl() : CPFControl(nullptr) {}
    boost::signals2::signal<void()> m_sigChanged;
    Win::CWnd* GetWnd() override { return this; }
    void OnReflectedCommand(Win::UINT nCode) override
    {
        if (nCode == kCode)
            m_sigChanged();
    }
};

using CSignalListBox = TSelChangeControl<Win::CListBox, Win::LBN_SELCHANGE>;
using CSignalComboBox = TSelChangeControl<Win::CComboBox, Win::CBN_SELCHANGE>;

// A combo box's rectangle on Windows reaches down to the bottom of its open list; here the
// closed box is as high as one line.
Win::RECT ComboRect(Win::RECT rc);

// Destroys the windows of the controls a page made and frees them, last first (one already
// gone is skipped), and empties the list.
void DestroyPageControls(std::vector<CPFControl*>& aControls);

// Creates the controls of one variable as its view info's kind says, with its tab index as
// the control identifier, and appends them to aControls. A kind outside 0-5 makes nothing.
void CreatePrefControl(Win::CWnd* pParent, IPreferenceVariable* pVariable, std::vector<CPFControl*>& aControls);
// A group frame with the caption translated.
CPFFrameBtn* CreateGroupFrame(Win::CWnd* pParent, const Win::RECT& rc, const std::wstring& sCaption,
                              std::vector<CPFControl*>& aControls);
// A free text; autoWidth non-zero makes it 5 pixels wide per character.
CPFStatic* CreatePrefLabel(Win::CWnd* pParent, const Win::RECT& rc, const std::wstring& sText, int nAutoWidth,
                           std::vector<CPFControl*>& aControls);

} // namespace QM::SDK
