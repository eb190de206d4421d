#include "Editor/Components/View/ViewScreenItem.h"

#include "Editor/Render/CNVDrawer.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Logger/Logger.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwchar>

namespace QM::Editor
{

namespace
{

constexpr const char* kItemSource = "Components\\View\\ViewScreenItem";
constexpr Win::COLORREF kSeparatorColor = Win::RGB(0, 127, 127);

} // namespace

// ---------------------------------------------------------------------------
// CLineNumberDrawer

CLineNumberDrawer::CLineNumberDrawer() = default;
CLineNumberDrawer::~CLineNumberDrawer() = default;

void CLineNumberDrawer::Init(IViewEdit* pView)
{
    m_pView = pView;
    Measure();
}

void CLineNumberDrawer::MakeObjects()
{
    Win::LOGFONTW editorFont;
    m_pView->GetSettings()->GetFont(editorFont);
    Win::LOGFONTW lf;
    lf.lfHeight = editorFont.lfHeight;
    lf.lfCharSet = Win::DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, L"Courier New", Win::LF_FACESIZE - 1);
    m_pFont = std::make_unique<Win::CFont>();
    m_pFont->CreateFontIndirect(&lf);
    Win::LOGBRUSH brush;
    brush.lbStyle = Win::BS_SOLID;
    brush.lbColor = kSeparatorColor;
    m_pPen = std::make_unique<Win::CPen>();
    m_pPen->CreatePen(Win::PS_DOT | Win::PS_GEOMETRIC, 1, &brush);
}

void CLineNumberDrawer::Measure()
{
    MakeObjects();
    Win::CDC* pDC = m_pView->GetWnd()->GetDC();
    if (!pDC)
        return;
    Win::CFont* pOld = pDC->SelectObject(m_pFont.get());
    m_nDigitWidth = pDC->GetTextExtent(L"0").cx;
    pDC->SelectObject(pOld);
}

int CLineNumberDrawer::Digits()
{
    int nCount = m_pView->GetDocBuffer()->GetLinesCount();
    int nDigits = 1;
    while (nCount >= 10)
    {
        nCount /= 10;
        ++nDigits;
    }
    return nDigits;
}

std::wstring CLineNumberDrawer::Label(int nViewLine, int nDigits)
{
    try
    {
        IViewBuffer* pBuffer = m_pView->GetViewBuffer();
        CViewLineIterator line = pBuffer->LineBegin() + nViewLine;
        if (line->m_bPhantom)
            return {};
        if (nViewLine >= 1 && (pBuffer->LineBegin() + (nViewLine - 1))->m_bWrapped)
            return {};
        CViewTextIterator it = pBuffer->Begin();
        it.SetPos(0, nViewLine);
        std::wstring sNumber = std::to_wstring(it.GetDocPos().GetPos().y + 1);
        if (static_cast<int>(sNumber.size()) < nDigits)
            sNumber.insert(0, static_cast<size_t>(nDigits) - sNumber.size(), L' ');
        return sNumber;
    }
    catch (...)
    {
        return {};
    }
}

void CLineNumberDrawer::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CLineNumberDrawer::Draw");
    MakeObjects();
    m_nDigits = Digits();
    ISettings* pSettings = m_pView->GetSettings();
    QM::SDK::SPrefColor color;
    pSettings->GetLineNumbersColor(color);
    const Win::COLORREF crBack =
        (color.m_dwFlags & QM::SDK::PrefColorBackTransparent) ? pSettings->GetBackgroundColor() : color.m_crBack;
    pDC->FillSolidRect(&rc, crBack);

    Win::RECT rcClient;
    m_pView->GetWnd()->GetClientRect(&rcClient);
    IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    const int nHeight = std::max(1, static_cast<int>(m_pView->GetCharSizeInfo()->GetDefaultCharSize().cy));
    IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
    const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
    // The first row starts where its line shows, which may be above the top
    // when the offset is not a whole number of lines.
    const int nTop = rc.top + static_cast<int>(pVisible->TextToClient(0, nFirst * nHeight).y);

    Win::CFont* pOldFont = pDC->SelectObject(m_pFont.get());
    const Win::COLORREF crOldText = pDC->SetTextColor(
        (color.m_dwFlags & QM::SDK::PrefColorForeTransparent) ? pSettings->GetDefaultTextColor() : color.m_crFore);
    const Win::COLORREF crOldBack = pDC->SetBkColor(crBack);
    const int nCount = pBuffer->GetLinesCount();
    for (int nLine = nFirst, y = nTop; y < rcClient.bottom && nLine < nCount; ++nLine, y += nHeight)
    {
        const std::wstring sLabel = Label(nLine, m_nDigits);
        if (!sLabel.empty())
            pDC->TextOut(rc.left, y, sLabel);
    }
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBack);
    pDC->SelectObject(pOldFont);

    // The separator runs from the top to the bottom row, dotted from the top: each of its pixels
    // is the same at any height of the margin. A window that gets shorter (a scroll bar shows
    // below the text) paints nothing again, and what it showed of its last row must still be right.
    Win::CPen* pOldPen = pDC->SelectObject(m_pPen.get());
    pDC->MoveTo(rc.right - 1, rc.top);
    pDC->LineTo(rc.right - 1, rc.bottom);
    pDC->SelectObject(pOldPen);
}

// ---------------------------------------------------------------------------
// CLineNumbersMargin

CLineNumbersMargin::~CLineNumbersMargin()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CLineNumbersMargin::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kItemSource);
    m_pView = pView;
    m_drawer.Init(pView);
    ISettings* pSettings = pView->GetSettings();
    pSettings->sigLineNumbersChanged.connect(boost::bind(&CLineNumbersMargin::Relayout, this));
    pSettings->sigFontChangedAfter.connect(boost::bind(&CLineNumbersMargin::OnFontChanged, this));
    // The digit count follows the line count, but the margin's width moves the
    // text area and so the wrap width: it is laid out once the change is over.
    pView->GetDocBuffer()->sigChangeComplete.connect(boost::bind(&CLineNumbersMargin::OnTextChanged, this));
}

void CLineNumbersMargin::OnTextChanged()
{
    // Laying the screen out repaints the whole window: a keystroke that keeps the count of
    // digits repaints only its own lines.
    if (m_pScreen && GetWidth() != m_nLaidOutWidth)
        Relayout();
}

void CLineNumbersMargin::Relayout()
{
    if (!m_pScreen)
        return;
    try
    {
        m_pScreen->RecalcLayout();
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CSpecialMessageWriter(L"error LineNumbersMargin - " + e.GetMessage());
        throw QM::Base::CException(e);
    }
}

void CLineNumbersMargin::OnFontChanged()
{
    m_drawer.Measure();
    Relayout();
}

int CLineNumbersMargin::GetWidth()
{
    if (!m_pView->GetSettings()->GetShowLineNumbers())
        return 0;
    return m_drawer.Digits() * m_drawer.GetDigitWidth() + 3;
}

void CLineNumbersMargin::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    if (m_pView->GetSettings()->GetShowLineNumbers())
        m_drawer.Draw(pDC, rc);
}

int CLineNumbersMargin::LineAt(int x, int y)
{
    IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
    const Win::POINT pt = pVisible->ClientToText(x + 100, y);
    CViewTextIterator it = m_pView->GetViewBuffer()->Begin();
    it.SetPosByPoint(pt.x, pt.y, false, false);
    return it.GetPos().y;
}

namespace
{

// From (0, nFrom) to the end of view line nTo, or to the start of the next
// view line, which takes the line break.
SViewRange WholeLines(IViewBuffer* pBuffer, int nFrom, int nTo, bool bReversed)
{
    CViewTextIterator begin = pBuffer->Begin();
    CViewTextIterator end = begin;
    const int nCount = pBuffer->GetLinesCount();
    nFrom = std::clamp(nFrom, 0, nCount - 1);
    nTo = std::clamp(nTo, 0, nCount - 1);
    if (bReversed)
    {
        begin.SetPos(begin.GetLineLength(nFrom), nFrom);
        end.SetPos(0, nTo);
    }
    else
    {
        begin.SetPos(0, nFrom);
        if (nTo + 1 < nCount)
            end.SetPos(0, nTo + 1);
        else
            end.SetPos(end.GetLineLength(nTo), nTo);
    }
    return SViewRange(begin, end, false);
}

} // namespace

int CLineNumbersMargin::OnLButtonDown(int x, int y, int)
{
    IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    m_nAnchorLine = LineAt(x, y);
    m_pView->GetTextProcessor()->GetSelection()->SetSel(WholeLines(pBuffer, m_nAnchorLine, m_nAnchorLine, false),
                                                        true);
    return 1;
}

int CLineNumbersMargin::OnMouseMove(int x, int y, int)
{
    if (m_nAnchorLine < 0)
        return 0;
    IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    // The document may have shrunk since the button went down.
    m_nAnchorLine = std::min(m_nAnchorLine, pBuffer->GetLinesCount() - 1);
    const int nHovered = LineAt(x, y);
    ISelection* pSelection = m_pView->GetTextProcessor()->GetSelection();
    if (nHovered < m_nAnchorLine)
        pSelection->SetSel(WholeLines(pBuffer, m_nAnchorLine, nHovered, true), true);
    else
    {
        SViewRange sel = WholeLines(pBuffer, m_nAnchorLine, nHovered, false);
        // Dragging ends at the end of the hovered line, not past its break.
        sel.end.SetPos(sel.end.GetLineLength(nHovered), nHovered);
        pSelection->SetSel(sel, true);
    }
    return 1;
}

int CLineNumbersMargin::OnLButtonUp(int, int, int)
{
    m_nAnchorLine = -1;
    return 1;
}

// ---------------------------------------------------------------------------
// CTextScreen

CTextScreen::CTextScreen() = default;

CTextScreen::~CTextScreen()
{
    m_pDrawer.reset();
    m_nValidItem = QM::Base::kValidDestroyed;
    ITextScreenArea::m_nValid = QM::Base::kValidDestroyed;
}

void CTextScreen::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kItemSource);
    m_pDrawer = std::make_unique<CCNVDrawer>();
    m_pDrawer->Attach(pView);
}

void CTextScreen::SetRect(const Win::RECT& rc)
{
    m_rc = rc;
    sigTextRectChanged();
}

void CTextScreen::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CTextScreen::Draw");
    // A rectangle that changed since the last layout is laid out now and
    // painted in this same paint: a paint that drew nothing would leave the
    // area to whatever the window's bitmap held.
    if (!(rc == m_rc) && m_pScreen)
        m_pScreen->UpdateTextRect();
    m_pDrawer->Draw(pDC);
}

int CTextScreen::OnLButtonDown(int x, int y, int nMods)
{
    sigTextLButtonDown(x, y, nMods);
    return 1;
}

void CTextScreen::OnContextMenu(int x, int y)
{
    sigTextContextMenu(x, y, 0);
}

int CTextScreen::OnLButtonUp(int x, int y, int nMods)
{
    sigTextLButtonUp(x, y, nMods);
    return 1;
}

int CTextScreen::OnMouseMove(int x, int y, int nMods)
{
    sigTextMouseMove(x, y, nMods);
    return 1;
}

} // namespace QM::Editor
