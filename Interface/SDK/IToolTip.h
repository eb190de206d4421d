#pragma once
// The set of tool-tip windows the tool-tip manager shows through: one window per type (block,
// keyboard, mouse), of which only one is ever visible.

#include "Win/Types.h"

#include <string>

namespace Win
{
class CWnd;
struct MSG;
} // namespace Win

namespace QM::SDK
{

class ICustomToolTipDrawer;

class IToolTip
{
public:
    // x, y in screen coordinates; sText is HTML; types other than 0, 1, 2 show nothing.
    virtual void Show(int x, int y, const std::wstring& sText, int nType) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() = 0;
    // True when the message was consumed.
    virtual bool RelayEvent(Win::MSG* pMsg) = 0;
    virtual void Release() = 0;
    virtual Win::CWnd* GetWindow() = 0;
    virtual int GetType() = 0;
    // Handed to the window at the next Show; not owned.
    virtual void SetDrawer(ICustomToolTipDrawer* pDrawer) = 0;
    virtual ~IToolTip() = default;
    virtual void Create(Win::CWnd* pParent) = 0;
};

} // namespace QM::SDK
