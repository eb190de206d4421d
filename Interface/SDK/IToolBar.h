#pragma once
// Toolbars as components see them: the main toolbar (IMainFrame::GetMainToolBar, filled from
// sigFillToolBar), toolbars a component creates through the main frame, and the toolbars of
// docking bars and child frames. A button stands for a command registered in the command
// storage: it shows the command's translated caption and image, takes its state from the
// command's UpdateUI and runs its Execute when clicked. Edit boxes, combo boxes and static
// texts come with handler objects (Interface/IBCG/IBCGControls.h); drop-down buttons are
// filled like menus.
//
// Positions are button indexes; -1 appends. Rectangles are in the toolbar's client
// coordinates. The main toolbar and the main frame's toolbars accept new buttons only while the
// frame fires its fill signals (CErrorChangeGUI otherwise). User-interface thread only.

#include "Interface/Base/Exception.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::IBCG
{
class IBCGControlHandler;
class IBCGComboBoxHL;
class IBCGEditBoxHL;
class IBCGStaticHL;
} // namespace QM::IBCG

namespace QM::SDK
{

class ICommand;
class IMenuItem;

class IToolBar
{
public:
    // After every size change of the toolbar's window.
    boost::signals2::signal<void(IToolBar*)> sigToolBarResized;

    // A button for the command (registered in the command storage, which owns it). With
    // bShowText the caption shows beside the image. A rectangle with a width and a height
    // places the button by hand.
    virtual void AddButton(ICommand* pCmd, int nPosition, Win::RECT rect, Win::BOOL bShowText) = 0;
    virtual void SetButtonStyle(int nIndex, Win::UINT nStyle) = 0;
    // dwStyle: the combo box style (CBS_DROPDOWN, CBS_DROPDOWNLIST); the width is the
    // rectangle's. The caller releases the handler.
    virtual IBCG::IBCGComboBoxHL* AddComboBox(Win::UINT nID, Win::RECT rect, int nPosition, int nImage,
                                              Win::DWORD dwStyle, int nDropDownHeight) = 0;
    // The width is the rectangle's, 150 when it is 0. The caller releases the handler.
    virtual IBCG::IBCGEditBoxHL* AddEditBox(Win::UINT nID, Win::RECT rect, int nPosition, int nImage,
                                            Win::DWORD dwStyle) = 0;
    // The text shows as it is (translate it first). A handler only when asked for; the caller
    // releases it.
    virtual IBCG::IBCGStaticHL* AddStatic(Win::UINT nID, Win::RECT rect, std::wstring sText, int nPosition,
                                          bool bWantHandler) = 0;
    // A drop-down button for the command, filled like a menu; the toolbar owns it.
    virtual IMenuItem* AddMenuButton(ICommand* pCmd, int nPosition) = 0;
    // Resource toolbars only: the buttons of the module's toolbar resource, each non-separator
    // button taking the identifier and caption of the next pair. pszModule names the module
    // whose resources hold it (null: whichever has it). Other toolbars do nothing.
    virtual void LoadButtons(Win::UINT nResourceId,
                             const std::vector<std::pair<Win::UINT, std::wstring>>& buttons,
                             const wchar_t* pszModule) = 0;
    // Keeps its slot; always CNotImplementedYetError.
    virtual void ReservedOperation() = 0;
    // The separator's index.
    virtual int InsertSeparator(int nPosition) = 0;
    // The first drop-down button whose text is the caption translated; null when none.
    virtual IMenuItem* FindMenuButton(std::wstring sCaption) = 0;
    // Places a button by hand (-1: the last one); the layout keeps its size from then on.
    virtual void SetButtonRect(Win::RECT rect, int nIndex) = 0;
    // The button's rectangle; *pRect is left alone for an index out of range.
    virtual void GetButtonRect(Win::RECT* pRect, int nIndex) = 0;
    virtual void AdjustLayout() = 0;
    virtual void Show(Win::BOOL bShow) = 0;
    virtual std::wstring GetName() = 0;
    // Repaints at once.
    virtual void Redraw() = 0;
    // Sizes the toolbar to the rectangle's width at (0, 0) and its natural height; the
    // rectangle's top becomes 0 and its bottom that height.
    virtual void FitToWidth(Win::RECT* pRect) = 0;
    // Buttons of every kind, separators and controls included.
    virtual int GetButtonCount() = 0;
    // The button's text as shown (translated); empty for an index out of range.
    virtual std::wstring GetButtonText(int nIndex) = 0;
    // The index of the button that holds the control of the handler; -1 when none.
    virtual int FindControlButton(QM::IBCG::IBCGControlHandler* pHandler) = 0;
    // Gives the button the icon as its image (the toolbar keeps a copy).
    virtual void SetButtonImage(int nIndex, Win::HICON hIcon) = 0;

protected:
    virtual ~IToolBar() = default;
};

// A toolbar that must be created first was used before it was.
class CNotInitializeError : public QM::Base::CException
{
public:
    CNotInitializeError(const std::wstring& sName, int nLine, const std::string& sFile)
    {
        Init(L"Component " + sName + L" not initialize", nLine, sFile);
    }
    CNotInitializeError(const CNotInitializeError&) = default;
};

} // namespace QM::SDK
