#pragma once
// The incremental search of the edit views: "Incremental Find" (Ctrl+I) shows a small bar,
// "Incremental Search", at the bottom of the active view's window, and what is typed into it
// is found and selected in the view as it is typed, with a counter of the matches. Each view
// gets its own bar the first time it is asked for (the bars of the documents a session opens
// cost nothing until then); a bar hides when its view is left and goes with its view. The
// find window closes the active view's bar when it opens, so that the two never search at
// once.
//
// User-interface thread only.

#include "Quillmere/Components/FindReplComponent/IncrementalSearch/DocTextCache.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Controls
{
class IIconList;
}
namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IMainFrame;
class IMenu;
class IStandartView;
class IView;
} // namespace QM::SDK

namespace QM::Find
{

class CFinder;
class CISBar;

class CIncrementalSearchManager : public boost::signals2::trackable
{
public:
    // The buttons' pictures: bitmap 207 (next, previous, close), 16 x 16, RGB(192, 192, 192)
    // transparent.
    static constexpr unsigned kBarIcons = 207;

    CIncrementalSearchManager();
    CIncrementalSearchManager(const CIncrementalSearchManager&) = delete;
    CIncrementalSearchManager& operator=(const CIncrementalSearchManager&) = delete;
    virtual ~CIncrementalSearchManager();

    // Appends "Incremental Find" to the menu's "&Search" submenu.
    virtual void FillMenu(QM::SDK::IMenu* pMenu);
    virtual void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    // Follows the view: its leaving hides its bar, its end ends the bar.
    virtual void OnViewCreated(QM::SDK::IView* pView);
    virtual void OnViewDeactivated(QM::SDK::IView* pView);
    virtual void OnFrameDestroyed(QM::SDK::IChildFrame* pFrame);
    // Keeps both and hears the frame's and the views' signals from then on. CAccessViolation
    // when either is not alive.
    virtual void Init(QM::SDK::IApplication* pApplication, CFinder* pFinder);
    // Shows the active view's bar, or hides it when its box has the keyboard; nothing without
    // an active text view.
    virtual void ToggleBar();
    // Sets the marker text and searches the active view forward from its selection's start,
    // selecting the match; false when nothing was found (also without an active text view).
    virtual bool OnSearchTextChanged(const std::wstring& sText);
    // Searches on from the selection's end (forward) or back from its start, round the
    // document's end; false when nothing was found.
    virtual bool SearchAgain(bool bForward);

    // Hides the active view's bar, when it has one.
    void CloseActiveBar();
    void OnViewDestroyed(QM::SDK::IView* pView);

    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    CFinder* GetFinder() const { return m_pFinder; }
    // Null for a picture the program lacks.
    Win::HICON GetIcon(int nIndex) const;
    // The bar of the view; null while it has none.
    CISBar* GetBar(QM::SDK::IView* pView) const;
    // The text Enter and the buttons search for (folded as the search compares it); a bar
    // that shows sets it to what its box holds, so that they search what the box shows.
    void SetSearchText(const std::wstring& sText);
    const std::wstring& GetSearchText() const { return m_sSearchText; }

private:
    // The active view when it is a host text view, else null.
    QM::SDK::IStandartView* ActiveStandartView() const;
    // The view's bar, made first when it has none; null for a view the manager does not follow.
    CISBar* BarOf(QM::SDK::IStandartView* pView);
    // Hides the bar (when there is one) and lays its frame out again.
    void HideBar(CISBar* pBar);
    bool MatchCase() const;
    // Searches the remembered view from the position; selects and counts what it finds.
    bool Search(int nFrom, bool bForward);
    // Sets the counter of the active view's bar.
    void ShowCount(int nIndex, int nTotal);
    // Reads the view's text right after its bar shows, before the first key is typed: reading
    // a large document costs more than a search of it.
    void ReadTextSoon(QM::SDK::IStandartView* pView);

    std::map<QM::SDK::IView*, std::unique_ptr<CISBar>> m_bars;
    // The views whose bars were made in each frame: a frame that goes tells only its own bars
    // (closing every document at once must not walk every view's bar for each frame).
    std::map<QM::SDK::IChildFrame*, std::vector<QM::SDK::IView*>> m_barViewsOf;
    // The views' leaving, per frame; let go of when the frame goes.
    std::map<QM::SDK::IChildFrame*, std::vector<boost::signals2::connection>> m_frameConnections;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CFinder* m_pFinder = nullptr;
    QM::SDK::IStandartView* m_pLastView = nullptr;
    std::wstring m_sSearchText;
    Controls::IIconList* m_pIcons = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    // The searched document's text between keystrokes.
    CDocTextCache m_textCache;
    // What a call queued for later finds gone once the manager is.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

} // namespace QM::Find
