#pragma once
// One bar of a frame as the frame's list of bars sees it, whatever kind it is: the menu bar,
// a toolbar or a docking bar. The list shows and hides its bars, asks whether they are shown
// and what they are called, without knowing their kinds.

#include "Win/Types.h"

#include <memory>
#include <string>

namespace Kit
{

class CMenuBar;
class CToolBar;
class CDockingBar;

class IFrameBar
{
public:
    virtual ~IFrameBar() = default;
    // The bar's window text (its caption).
    virtual std::wstring GetBarCaption() const = 0;
    virtual void ShowBar(bool bShow, bool bActivate) = 0;
    virtual bool IsBarVisible() const = 0;
    virtual bool IsAutoHide() const { return false; }
    // The docking bar behind the entry; null for other kinds.
    virtual CDockingBar* GetDockingBar() const { return nullptr; }
};

// The entries do not own the bars.
std::unique_ptr<IFrameBar> MakeFrameBar(CMenuBar* pMenuBar, const std::wstring& sCaption);
std::unique_ptr<IFrameBar> MakeFrameBar(CToolBar* pToolBar);
std::unique_ptr<IFrameBar> MakeFrameBar(CDockingBar* pBar);

} // namespace Kit
