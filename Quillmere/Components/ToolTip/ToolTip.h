#pragma once
// The host's tool-tip windows: an HTML tip of the kit with the host's way of preparing text,
// of showing (never wider than the main frame) and of deciding which relayed messages hide it.
// Block tips show plain text as HTML; keyboard tips stay until Escape; mouse tips go with the
// next mouse move, key or click.

#include "Kit/PPToolTip.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class ICustomToolTipDrawer;
}

class CToolTip : public Kit::CPPToolTip
{
public:
    CToolTip();
    ~CToolTip() override;

    using Kit::CPPToolTip::Create;
    bool Create(Win::CWnd* pParent, bool bBalloon = true) override;
    // The focus in the parent's window (or in this tip): the window's own filter decides;
    // elsewhere the tip hides and nothing is consumed.
    bool RelayEvent(Win::MSG* pMsg) override;

    // Plain text to HTML, in place.
    virtual void PrepareText(std::wstring& sText);
    // Whether a relayed message hides the window; true when the message was consumed.
    virtual bool FilterMessage(Win::MSG* pMsg) = 0;
    virtual Win::CWnd* GetWindow() { return this; }
    // Screen coordinates; an empty text hides. With nLineTop (Kit::CPPToolTip::ShowToolTip),
    // a tip with no room below the point goes above that row instead.
    virtual void ShowAt(int x, int y, const std::wstring& sText, int nLineTop = kNoLine);
    virtual bool IsShown();

    // The drawer that paints inside the next tips; null for none. Not owned.
    void SetDrawer(QM::SDK::ICustomToolTipDrawer* pDrawer);

protected:
    // A mouse move that only reports where the cursor was when the tip appeared (the toolkit
    // sends one when a window shows under the cursor) must not take the tip away again.
    bool IsMoveSinceShow(const Win::MSG* pMsg) const;

    Win::CWnd* m_pParent = nullptr;

private:
    class CDrawerAdapter;
    std::unique_ptr<CDrawerAdapter> m_pAdapter;
    Win::POINT m_ptCursorAtShow{-1, -1};
};

class CACToolTip : public CToolTip
{
};

// Caret help and completion descriptions: hidden only by Escape, which it consumes.
class CACKeyboardToolTip : public CACToolTip
{
public:
    bool FilterMessage(Win::MSG* pMsg) override;
};

// Hover tips: hidden by moves, wheel, keys and clicks; consumes nothing.
class CACMouseToolTip : public CACToolTip
{
public:
    bool FilterMessage(Win::MSG* pMsg) override;
};

// A collapsed block's text; hides as a mouse tip does.
class CCollapseBlockToolTip : public CToolTip
{
public:
    void PrepareText(std::wstring& sText) override;
    bool FilterMessage(Win::MSG* pMsg) override;
};
