#include "Quillmere/ColorSchemes/ColorPreview.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Gui/DC.h"

#include <boost/bind/bind.hpp>

#include <cmath>

namespace QM::SDK
{

namespace
{

const char* const kSourceFile = "Components\\QMPreferences\\ColorSchemes\\ColorPreview";
constexpr int kMargin = 10;
constexpr Win::COLORREF kWhite = Win::RGB(255, 255, 255);
constexpr const wchar_t* kSampleLine = L"Some Text";

bool Contains(const Win::RECT& rc, Win::POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

SPrefColor EditedColor(IPreferenceVariable* pVariable)
{
    return pVariable ? pVariable->GetColor(true, false) : SPrefColor{};
}

} // namespace

CColorPreview::CColorPreview(IASManager* pManager) : m_pManager(pManager)
{
    Win::LOGBRUSH brush;
    brush.lbColor = Win::RGB(0, 127, 127);
    m_pen.CreatePen(Win::PS_GEOMETRIC | Win::PS_DOT, 1, &brush);
}

CColorPreview::~CColorPreview()
{
    m_aConnections.clear();
    DestroyWindow();
}

bool CColorPreview::CreatePreview(Win::CWnd* pParent, const Win::RECT& rc)
{
    if (!Create(pParent, kControlId, rc, Win::WS_CHILD | Win::WS_VISIBLE))
        return false;
    if (!m_font.IsNull())
        SendMessage(Win::WM_SETFONT, Win::WPARAM(m_font.GetSafeHandle()), 0);
    return true;
}

void CColorPreview::FindFontVariables()
{
    if (m_pFontName && m_pFontSize)
        return;
    m_pFontName = m_pManager->GetVariable(L"editor_fontname");
    if (!m_pFontName)
        throw QM::Base::CWorkError(std::string("m_pFontName"), 23, kSourceFile);
    m_pFontSize = m_pManager->GetVariable(L"editor_fontsize");
    if (!m_pFontSize)
        throw QM::Base::CWorkError(std::string("m_pFontSize"), 26, kSourceFile);
    for (IPreferenceVariable* pVariable : {m_pFontName, m_pFontSize})
        m_aConnections.emplace_back(
            pVariable->m_sigEditChanged.connect([this](IPreferenceVariable*) { BuildFont(); }));
}

void CColorPreview::BuildFont()
{
    FindFontVariables();
    Win::LOGFONTW lf;
    Win::SetFaceName(lf, m_pFontName->GetString(true, false));
    // Always ten points: the preview shows colours and styles, not the editor's size.
    Win::CDC screen;
    lf.lfHeight = -std::lround(10.0 * screen.GetDeviceCaps(Win::LOGPIXELSY) / 72.0);
    lf.lfWeight = (m_nStyle & 1) ? Win::FW_BOLD : Win::FW_NORMAL;
    lf.lfItalic = (m_nStyle & 2) ? 1 : 0;
    lf.lfUnderline = (m_nStyle & 4) ? 1 : 0;
    Win::CFont font;
    font.CreateFontIndirect(&lf);
    m_font = font;
    if (IsWindow())
        SendMessage(Win::WM_SETFONT, Win::WPARAM(m_font.GetSafeHandle()), 1);
}

void CColorPreview::SetSample(const std::vector<SColorSample>& aSamples, const std::wstring& sGroup)
{
    m_aSamples = aSamples;
    m_sGroup = sGroup;
    BuildFont();
    SGroupEntry entry{sGroup, {}};
    for (const SColorSample& sample : aSamples)
    {
        IPreferenceVariable* pStyle =
            sample.m_pVariable ? m_pManager->GetVariable(sample.m_pVariable->GetName() + L"_fnt") : nullptr;
        for (wchar_t ch : sample.m_sText)
            entry.m_aChars.push_back(SPreviewChar{sample.m_pVariable, pStyle, ch, {}});
    }
    m_aEntries.push_back(std::move(entry));
}

void CColorPreview::SetGroup(const std::wstring& sGroup)
{
    m_sGroup = sGroup;
    Redraw();
}

void CColorPreview::Redraw()
{
    if (!IsWindow())
        return;
    Invalidate(true);
    UpdateWindow();
}

CColorPreview::SGroupEntry* CColorPreview::CurrentEntry()
{
    for (auto it = m_aEntries.rbegin(); it != m_aEntries.rend(); ++it)
        if (it->m_sGroup == m_sGroup)
            return &*it;
    return nullptr;
}

const std::vector<SPreviewChar>* CColorPreview::GetCharacters() const
{
    SGroupEntry* pEntry = const_cast<CColorPreview*>(this)->CurrentEntry();
    return pEntry ? &pEntry->m_aChars : nullptr;
}

Win::COLORREF CColorPreview::GroupBackground() const
{
    if (IPreferenceVariable* pArea = m_pManager->GetVariable(m_sGroup + L":Area"))
    {
        const SPrefColor color = EditedColor(pArea);
        if (!(color.m_dwFlags & PrefColorBackTransparent))
            return color.m_crBack;
    }
    if (IPreferenceVariable* pBackground = m_pManager->GetVariable(L"Editor:Background"))
        return EditedColor(pBackground).m_crBack;
    return kWhite;
}

void CColorPreview::OnPaint()
{
    Win::CPaintDC dc(this);
    Paint(dc);
}

void CColorPreview::Paint(Win::CDC& dc)
{
    const Win::RECT rc = GetClientRect();
    if (m_font.IsNull())
    {
        try
        {
            BuildFont();
        }
        catch (const QM::Base::CWorkError&)
        {
            // Without the editor's font variables the context's own font draws the picture.
        }
    }
    Win::CFont* pOldFont = m_font.IsNull() ? nullptr : dc.SelectObject(&m_font);
    const Win::COLORREF crGroup = GroupBackground();
    dc.FillSolidRect(&rc, crGroup);
    if (m_sGroup == L"Editor")
    {
        PaintEditor(dc, rc);
        if (pOldFont)
            dc.SelectObject(pOldFont);
        return;
    }
    SGroupEntry* pEntry = CurrentEntry();
    if (!pEntry)
    {
        if (pOldFont)
            dc.SelectObject(pOldFont);
        return;
    }
    dc.SetBkMode(Win::OPAQUE);
    const int nLineHeight = dc.GetTextExtent(L"a").cy;
    int x = kMargin;
    int y = kMargin;
    for (SPreviewChar& ch : pEntry->m_aChars)
    {
        // A region without a style of its own is drawn in whatever style is in force.
        const int nStyle = ch.m_pStyle ? ch.m_pStyle->GetInt(true, false) : m_nStyle;
        if (nStyle != m_nStyle)
        {
            m_nStyle = nStyle;
            BuildFont();
            dc.SelectObject(&m_font);
        }
        const SPrefColor color = EditedColor(ch.m_pVariable);
        dc.SetTextColor((color.m_dwFlags & PrefColorForeTransparent) ? crGroup : color.m_crFore);
        dc.SetBkColor((color.m_dwFlags & PrefColorBackTransparent) ? crGroup : color.m_crBack);
        const Win::SIZE size = dc.GetTextExtent(std::wstring_view(&ch.m_ch, 1));
        ch.m_rc = Win::RECT{x, y, x + size.cx, y + size.cy};
        if (ch.m_ch == L'\n')
        {
            x = kMargin;
            y += nLineHeight;
            continue;
        }
        dc.DrawText(std::wstring_view(&ch.m_ch, 1), &ch.m_rc, Win::DT_NOPREFIX | Win::DT_SINGLELINE);
        x += size.cx;
    }
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

void CColorPreview::PaintEditor(Win::CDC& dc, const Win::RECT& rc)
{
    IPreferenceVariable* pBackground = m_pManager->GetVariable(L"Editor:Background");
    IPreferenceVariable* pNumbers = m_pManager->GetVariable(L"Editor:Line numbers");
    IPreferenceVariable* pText = m_pManager->GetVariable(L"Editor:Default font color");
    IPreferenceVariable* pActive = m_pManager->GetVariable(L"Editor:Active Line");
    // A part whose colour variable is missing is left out; the rest still shows.
    if (!pBackground)
        return;
    const Win::COLORREF crBack = EditedColor(pBackground).m_crBack;
    dc.FillSolidRect(&rc, crBack);
    dc.SetBkMode(Win::OPAQUE);

    int y = kMargin;
    if (pNumbers)
    {
        const SPrefColor numbers = EditedColor(pNumbers);
        dc.SetTextColor(numbers.m_crFore);
        dc.SetBkColor((numbers.m_dwFlags & PrefColorBackTransparent) ? crBack : numbers.m_crBack);
        for (int n = 1; n <= 5; ++n)
        {
            const std::wstring sNumber = std::to_wstring(n);
            const Win::SIZE size = dc.GetTextExtent(sNumber);
            Win::RECT rcNumber{kMargin, y, kMargin + size.cx, y + size.cy};
            dc.DrawText(sNumber, &rcNumber, Win::DT_LEFT | Win::DT_NOPREFIX | Win::DT_SINGLELINE);
            y += size.cy;
        }
        m_rcLineNumbers = Win::RECT{kMargin, kMargin, 25, y};
    }

    Win::CPen* pOldPen = dc.SelectObject(&m_pen);
    dc.MoveTo(20, kMargin);
    dc.LineTo(20, (rc.bottom - rc.top) - kMargin);
    dc.SelectObject(pOldPen);

    const int h = dc.GetTextExtent(L"5").cy;
    const auto line = [&](int yLine) { dc.TextOut(26, yLine, kSampleLine); };
    dc.SetTextColor(pText ? EditedColor(pText).m_crFore : 0);
    dc.SetBkColor(crBack);
    line(kMargin);
    line(kMargin + h);
    const int y3 = kMargin + 2 * h;
    if (pActive)
    {
        const Win::COLORREF crActive = EditedColor(pActive).m_crBack;
        dc.SetBkColor(crActive);
        dc.FillSolidRect(26, y3, rc.right - rc.left, h, crActive);
        m_rcActiveLine = Win::RECT{26, y3, rc.right - rc.left, y3 + h};
    }
    line(y3);
    dc.SetBkColor(crBack);
    line(y3 + h);
    line(y3 + 2 * h);
}

void CColorPreview::Pick(Win::POINT pt)
{
    if (m_sGroup == L"Editor")
    {
        const wchar_t* szName = Contains(m_rcActiveLine, pt)    ? L"Editor:Active Line"
                                : Contains(m_rcLineNumbers, pt) ? L"Editor:Line numbers"
                                                                : L"Editor:Background";
        if (IPreferenceVariable* pVariable = m_pManager->GetVariable(szName))
            m_sigPick(pVariable);
        return;
    }
    if (SGroupEntry* pEntry = CurrentEntry())
    {
        // Copied first: a handler may give the preview a new sample.
        const std::vector<SPreviewChar> aChars = pEntry->m_aChars;
        for (const SPreviewChar& ch : aChars)
            if (Contains(ch.m_rc, pt) && ch.m_pVariable)
                m_sigPick(ch.m_pVariable);
    }
}

void CColorPreview::OnLButtonDown(Win::UINT nFlags, Win::POINT point)
{
    Pick(point);
    Win::CWnd::OnLButtonDown(nFlags, point);
}

bool CColorPreview::OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message)
{
    Win::SetCursor(Win::LoadStandardCursor(Win::EStdCursor::Hand));
    Win::CWnd::OnSetCursor(pWnd, nHitTest, message);
    return true;
}

} // namespace QM::SDK
