#pragma once
// One view's incremental search bar: the toolbar "Incremental Search" at the bottom of the
// view's window with the label "Find:", the search box, the counter ("3/7": the third match of
// seven), the next and previous buttons and Close at the right end. Typing searches the view,
// Enter searches on, Shift+Enter back, Esc hides the bar; the box turns red while what was
// typed is not in the document.
//
// The toolbar is the child frame's; the bar holds the handlers of its box and counter. The
// bar goes with its view, which may be after the frame and its toolbar are gone: the manager
// tells it when the frame goes, and it then no longer touches either.
//
// User-interface thread only.

#include "Win/Types.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace QM::IBCG
{
class IBCGEditBoxHL;
class IBCGStaticHL;
} // namespace QM::IBCG
namespace QM::SDK
{
class IChildFrame;
class IStandartView;
class IToolBar;
} // namespace QM::SDK

namespace QM::Find
{

class CIncrementalSearchManager;

class CISBar
{
public:
    // The toolbar items' control identifiers.
    static constexpr Win::UINT kLabelId = 29999;
    static constexpr Win::UINT kEditId = 29998;
    static constexpr Win::UINT kCounterId = 29997;
    // The Close button's place on the toolbar: the items lie in the order they show (label,
    // box, counter, next, previous, Close), since the toolbar lays its items out in turn.
    static constexpr int kCloseButton = 5;

    CISBar(CIncrementalSearchManager* pManager, QM::SDK::IStandartView* pView);
    CISBar(const CISBar&) = delete;
    CISBar& operator=(const CISBar&) = delete;
    virtual ~CISBar();

    // The box's keys and text changes.
    virtual void OnEditMessage(Win::UINT nMessage, Win::LPARAM lParam, Win::WPARAM wParam);
    // Hides the bar when its box has the keyboard; shows it otherwise, with the view's
    // selection, when there is one, written into the box.
    virtual void Toggle();
    // Hides the bar and clears the marker text.
    virtual void Hide();
    // Fills the toolbar the view's frame made for the bar, and hides it.
    virtual void Create(QM::SDK::IToolBar* pToolBar);
    // The frame is going, and its toolbar with it: the bar touches neither from now on.
    void ForgetFrame();

    void SetCounter(int nIndex, int nTotal);
    // Whether the toolbar shows.
    bool IsShown() const;

    QM::SDK::IToolBar* GetToolBar() const { return m_pToolBar; }
    QM::SDK::IChildFrame* GetFrame() const { return m_pFrame; }
    QM::IBCG::IBCGEditBoxHL* GetEditBox() const { return m_pEdit; }
    const std::wstring& GetCounterText() const { return m_sCounter; }
    // Whether the box is red.
    bool IsAlerted() const { return m_bAlert; }

private:
    void PlaceClose();
    // The frame lays its toolbars and the view out again.
    void RecalcLayout();
    void SetMarkerText(const std::wstring& sText);
    // The active edit view's window repaints (its marks follow the marker text).
    void InvalidateActiveView();

    CIncrementalSearchManager* m_pManager;
    QM::SDK::IStandartView* m_pView;
    QM::SDK::IChildFrame* m_pFrame = nullptr;
    QM::SDK::IToolBar* m_pToolBar = nullptr;
    QM::IBCG::IBCGEditBoxHL* m_pEdit = nullptr;
    QM::IBCG::IBCGStaticHL* m_pCounter = nullptr;
    std::wstring m_sCounter;
    int m_nLastResult = 1;
    bool m_bAlert = false;
    // Set while the bar writes the box itself: that change is not typing.
    bool m_bSuppress = false;
    boost::signals2::scoped_connection m_editConnection;
    boost::signals2::scoped_connection m_resizeConnection;
};

} // namespace QM::Find
