#pragma once
// A tool tip that shows HTML: a top-most pop-up owned by a window, placed at a screen point,
// sized to its text (never wider than a maximum width, where the text wraps), never activated.
// It renders the rich-text subset of the toolkit (<br>, <b>, <font>, tables, the usual
// entities). A painter set by the owner may change the measured size and paint over the text.

#include "Win/Gui/Wnd.h"

#include <string>

namespace Win
{
class CDC;
}

namespace Kit
{

// Custom painting inside a tool tip.
class IToolTipPainter
{
public:
    // The size measured for the text (client area); the painter may replace it.
    virtual void AdjustSize(Win::SIZE& size) = 0;
    // After the text has been painted.
    virtual void Draw(Win::CDC* pDC, const Win::RECT& rcClient) = 0;

protected:
    ~IToolTipPainter() = default;
};

class CPPToolTip : public Win::CWnd
{
public:
    CPPToolTip();
    ~CPPToolTip() override;

    using Win::CWnd::Create;
    // Created hidden, owned by pParent. The balloon flag is accepted for the callers' sake; the
    // tip is drawn as a plain box.
    virtual bool Create(Win::CWnd* pParent, bool bBalloon = true);
    // The kit's own handling of a relayed message: none.
    virtual bool RelayEvent(Win::MSG* pMsg) { return false; }

    // Shows at once at the screen point (moved back onto the screen when it would stick out).
    // With nAboveY (a screen row above the point: the top of the line the point lies below), a
    // tip with no room below the point goes above nAboveY instead, so that it never covers what
    // lies between; one that fits neither way takes the side with more room.
    static constexpr int kNoLine = -0x7fffffff;
    void ShowToolTip(Win::POINT ptScreen, const std::wstring& sHtml, int nAboveY = kNoLine);
    void HideToolTip();
    // Null for none; not owned.
    void SetPainter(IToolTipPainter* pPainter) { m_pPainter = pPainter; }
    IToolTipPainter* GetPainter() const { return m_pPainter; }
    // On: carriage returns are dropped, a line feed breaks the line and a tab advances to the
    // next tab stop.
    void SetEscapeSequences(bool bOn) { m_bEscapeSequences = bOn; }
    // Cap of the text's width in pixels; 0: none.
    void SetMaxWidth(int nWidth) { m_nMaxWidth = nWidth; }
    int GetMaxWidth() const { return m_nMaxWidth; }
    // The HTML last shown, as the renderer got it.
    const std::wstring& GetHtml() const { return m_sHtml; }
    // The client size the text needs (before the painter's adjustment).
    Win::SIZE MeasureHtml(const std::wstring& sHtml) const;

    // Margin around the text, pixels.
    static constexpr int kMargin = 4;

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }

private:
    std::wstring Prepared(const std::wstring& sHtml) const;

    std::wstring m_sHtml;
    IToolTipPainter* m_pPainter = nullptr;
    bool m_bEscapeSequences = false;
    int m_nMaxWidth = 0;
};

} // namespace Kit
