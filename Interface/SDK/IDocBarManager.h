#pragma once
// Docking bars as components see them. A component hands its window (IBarWnd) to the bar
// manager's CreateBar and gets a docking bar (IBar) on a side of the main frame: side 0 left
// (and any unknown value), 1 bottom, 2 right, 3 top. Every bar gets a show command 1100 + its
// place in the frame's bar list and an entry under "&View" > "&Windows". The shared "Output"
// bar (IOutputBar) takes lines from any thread. User-interface thread only, except
// IOutputBar::AddLine and AddLineWithTime.

#include "Interface/Base/IBase.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{

class IBarWnd;
class IToolBar;

class IBar : public QM::Base::IBase
{
public:
    // A context menu was asked for in the bar, at this screen point.
    boost::signals2::signal<void(Win::POINT)> sigContextMenu;

    // Release (IBase) does nothing: bars live as long as the bar manager.
    // The bar's own toolbar, made on the first call (the side's style); null when it cannot be
    // made. Later calls return the same toolbar whatever the side.
    virtual IToolBar* GetToolBar(int nSide) = 0;
    // Shows and focuses the bar.
    virtual void Show() = 0;
    virtual void SetBarFlag(int nValue) = 0;

protected:
    ~IBar() override = default;
};

class IDocBarManager : public QM::Base::IBase
{
public:
    // Keeps its place among the members; the manager never fires it.
    boost::signals2::signal<void()> sigReserved;

    // A docking bar for the window; nReserved is not used. CCriticalError "nID <= ID_BAR_LAST"
    // once 101 bars are listed; std::out_of_range for a side outside 0-3 (after the bar has
    // been made and docked at the left).
    virtual IBar* CreateBar(const std::wstring& sCaption, IBarWnd* pWindow, int nSide, int nReserved) = 0;
    // Shows and focuses the bar; with nForce 0 a bar that is hidden (and not auto-hidden) stays
    // hidden and the result is 0.
    virtual int ShowBar(IBar* pBar, int nForce) = 0;
    virtual void AddToolBar(IToolBar* pToolBar) = 0;
    virtual int ShowPropertiesBar() = 0;
    // The arrangement of every bar, under "FullScreenState\"; the result is the number of bars.
    virtual int SaveBarsState() = 0;
    virtual int LoadBarsState() = 0;

protected:
    ~IDocBarManager() override = default;
};

class IOutputBar
{
public:
    // The text, "    TIME - " and the local time of day as hh:mm:ss.
    virtual void AddLineWithTime(const std::wstring& sText, int nKind) = 0;
    // Queues the line in the output window; any thread.
    virtual void AddLine(const std::wstring& sText, int nKind) = 0;
    // Queues the lines in the output window in one go, in their order; any thread. Lines moved
    // in reach the window without a copy.
    virtual void AddLines(std::vector<std::wstring> aLines, int nKind) = 0;
    virtual IBar* GetBar() = 0;
    virtual ~IOutputBar() = default;
};

} // namespace QM::SDK
