#include "Editor/Render/CNVDrawer.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ICompareFilesManager.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Win/Gui/DC.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwctype>
#include <optional>

namespace QM::Editor
{

using QM::SDK::SPrefColor;

namespace
{

constexpr wchar_t kZeroWidthJoiner = 0x200D;

bool IsRightToLeft(wchar_t ch)
{
    return (ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0x0600 && ch <= 0x06FF) ||
           (ch >= 0x0750 && ch <= 0x077F) || (ch >= 0x08A0 && ch <= 0x08FF) ||
           (ch >= 0xFB1D && ch <= 0xFB4F) || (ch >= 0xFB50 && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF);
}

bool IsArabicScript(wchar_t ch)
{
    return (ch >= 0x0600 && ch <= 0x06FF) || (ch >= 0x0750 && ch <= 0x077F) ||
           (ch >= 0x08A0 && ch <= 0x08FF) || (ch >= 0xFB50 && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF);
}

// Tabs, spaces and the fold placeholder are drawn one by one, never in a run.
bool IsSingleCell(wchar_t ch)
{
    return ch == L'\t' || ch == L' ' || ch == kFoldPlaceholder;
}

bool IsLineEnd(wchar_t ch)
{
    return ch == L'\n' || ch == L'\r';
}

// Asks a handler list; the first handler that answers wins.
template <class TValue, class TAsk>
bool AskFirst(const std::vector<CCNVHandler*>& aList, const CViewTextIterator& pos, TValue& value, TAsk ask)
{
    for (CCNVHandler* pHandler : aList)
        if ((pHandler->*ask)(pos, value))
            return true;
    return false;
}

QM::SDK::IPreferenceVariable* Variable(QM::SDK::IApplication* pApp, const wchar_t* pszName)
{
    if (!pApp)
        return nullptr;
    QM::SDK::IASManager* pManager = pApp->GetASManager();
    return pManager ? pManager->GetVariable(pszName) : nullptr;
}

} // namespace

bool IsMarkerDelimiter(wchar_t ch)
{
    switch (ch)
    {
    case L'+':
    case L'-':
    case L'*':
    case L'/':
    case L'~':
    case L'`':
    case L'!':
    case L'@':
    case L'#':
    case L'$':
    case L'%':
    case L'^':
    case L'&':
    case L'(':
    case L')':
    case L'=':
    case L'|':
    case L'\\':
    case L'[':
    case L']':
    case L'{':
    case L'}':
    case L':':
    case L';':
    case L'"':
    case L'\'':
    case L'<':
    case L',':
    case L'>':
    case L'.':
    case L'?':
    case L' ':
    case L'\t':
    case L'\n':
    case L'\r':
    case kFoldPlaceholder:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Set-up

CCNVDrawer::CCNVDrawer()
{
    m_painter.SetState(&m_state);
}

CCNVDrawer::~CCNVDrawer()
{
    for (CCNVHandler* pHandler : m_aAll)
        delete pHandler;
}

void CCNVDrawer::Bind(IViewEdit* pView)
{
    m_pViewEdit = pView;
    m_pApplication = pView->GetApplication();
    m_codeAreas.SetApplication(m_pApplication);
    if (ISettings* pSettings = pView->GetSettings())
    {
        m_fontChanged = pSettings->sigFontChanged.connect(boost::bind(&CCNVDrawer::RebuildFonts, this));
        m_fontChangedAfter =
            pSettings->sigFontChangedAfter.connect(boost::bind(&CCNVDrawer::RebuildFonts, this));
    }
    m_bFontsDirty = true;
}

void CCNVDrawer::Attach(IViewEdit* pView)
{
    Bind(pView);

    // The compared-files handler asks the editor component's comparison
    // manager; without the component there is simply nothing to compare.
    ICompareFilesManager* pCompare = nullptr;
    try
    {
        if (m_pApplication)
            if (auto pEditor = std::dynamic_pointer_cast<IEditor>(m_pApplication->GetComponent(L"IEditor")))
                pCompare = pEditor->GetCompareFilesManager();
    }
    catch (const QM::Base::CException&)
    {
    }

    auto* pActiveLine = new CActiveLineCVNHandler;
    auto* pSelection = new CSelectionCVNHandler;
    auto* pCtrlClick = new CCtrlClickSelectionCVNHandler;
    auto* pPairs = new CPairHighlightCVNHandler;
    auto* pRegionsFont = new CRegionsFontCVNHandler;
    auto* pFindMarkers = new CFindMarkerHandler;
    auto* pLinks = new CLinkDrawer;
    auto* pReadOnly = new CReadOnlyCNVHandler;
    auto* pCssInheritance = new CCSSInheritanceCNVHandler;
    auto* pErrors = new CErrorUnderlineCNVHandler;
    auto* pCompared = new CCompareFilesCNVHandler(pCompare);
    m_aAll = {pActiveLine, pSelection, pCtrlClick,      pPairs,  pRegionsFont, pFindMarkers,
              pLinks,      pReadOnly,  pCssInheritance, pErrors, pCompared};
    for (CCNVHandler* pHandler : m_aAll)
        pHandler->SetState(&m_state);

    // Order is precedence: the first handler of a list that answers wins.
    m_aTextColor = {pCtrlClick, pSelection, pPairs, pReadOnly};
    m_aBkColor = {pSelection, pFindMarkers, pPairs, pActiveLine, pReadOnly, pCompared};
    m_aFont = {pCtrlClick, pPairs, pCssInheritance, pRegionsFont};
    m_aRows = m_aAll;
}

void CCNVDrawer::AttachWithHandlers(IViewEdit* pView, const std::vector<CCNVHandler*>& aRows,
                                    const std::vector<CCNVHandler*>& aBackgrounds)
{
    Bind(pView);
    m_aRows = aRows;
    m_aBkColor = aBackgrounds;
    for (CCNVHandler* pHandler : aRows)
        pHandler->SetState(&m_state);
    for (CCNVHandler* pHandler : aBackgrounds)
        pHandler->SetState(&m_state);
    // Every character then takes the font its colouring asks for.
    auto* pRegionsFont = new CRegionsFontCVNHandler;
    pRegionsFont->SetState(&m_state);
    m_aAll = {pRegionsFont};
    m_aFont = {pRegionsFont};
}

void CCNVDrawer::RebuildFonts()
{
    ISettings* pSettings = m_pViewEdit ? m_pViewEdit->GetSettings() : nullptr;
    if (!pSettings)
        return;
    Win::LOGFONTW lfStyled;
    pSettings->GetFont(lfStyled);
    Win::LOGFONTW lfBase;
    pSettings->GetPlainFont(lfBase);

    m_widths.clear();
    SDrawFonts& fonts = m_state.m_fonts;
    fonts.styled.CreateFontIndirect(&lfStyled);
    fonts.base.CreateFontIndirect(&lfBase);
    Win::LOGFONTW lfLink = lfBase;
    lfLink.lfUnderline = 1;
    fonts.link.CreateFontIndirect(&lfLink);
    for (int nIndex = 1; nIndex <= 15; ++nIndex)
    {
        Win::LOGFONTW lf = lfBase;
        lf.lfWeight = (nIndex & kStyleBold) ? Win::FW_BOLD : lfBase.lfWeight;
        lf.lfItalic = (nIndex & kStyleItalic) ? 1 : 0;
        lf.lfUnderline = (nIndex & kStyleUnderline) ? 1 : 0;
        lf.lfStrikeOut = (nIndex & kStyleStrikeOut) ? 1 : 0;
        fonts.aStyles[static_cast<std::size_t>(nIndex - 1)].CreateFontIndirect(&lf);
    }
}

// ---------------------------------------------------------------------------
// A paint

void CCNVDrawer::Draw(Win::CDC* pDC)
{
    if (!m_pViewEdit)
        return;
    if (m_bFontsDirty)
    {
        RebuildFonts();
        m_bFontsDirty = false;
    }
    Prepare();
    pDC->FillSolidRect(&m_state.m_rcClip, m_state.m_crBackground);
    m_codeAreas.Paint(pDC, m_state);
    DrawLines(pDC);
    const Win::RECT rcLeft{0, m_state.m_rcClip.top, m_state.m_rcClip.left, m_state.m_rcClip.bottom};
    if (rcLeft.right > rcLeft.left)
        pDC->FillSolidRect(&rcLeft, m_state.m_crBackground);
    Cleanup();
}

void CCNVDrawer::Prepare()
{
    SDrawState& st = m_state;
    IViewEdit* pView = m_pViewEdit;
    ISettings* pSettings = pView->GetSettings();
    ITextProcessor* pProcessor = pView->GetTextProcessor();

    st.m_pViewEdit = pView;
    st.m_pViewBuffer = pView->GetViewBuffer();
    st.m_rcClip = pView->GetViewScreen()->GetTextScreen()->GetRect();
    pSettings->GetWhitespaceColor(st.m_crWhitespace);
    st.m_crBackground = pSettings->GetBackgroundColor();
    pSettings->GetActiveLineColor(st.m_crActiveLine);

    SViewRange sel = pProcessor->GetSelection()->GetSel();
    st.m_pCaretSelection = std::make_unique<SViewRange>(sel);
    st.m_pSelection = std::make_unique<SViewRange>(sel);
    st.m_pSelection->Normalize();
    st.m_bActiveLine = pSettings->GetHighlightActiveLine();
    st.m_bHasSelection = st.m_pSelection->begin != st.m_pSelection->end;
    st.m_pCtrlSelection = pProcessor->GetLinkSelection();
    st.m_ptOrigin = pProcessor->GetVisible()->TextToClient(0, 0);
    st.m_bShowTabsSpaces = pSettings->GetShowTabsAndSpaces();
    st.m_bShowLineBreaks = pSettings->GetShowLineBreaks();
    st.m_bShowIndentGuides = pSettings->GetShowIndentGuides();
    st.m_nTabSize = pSettings->GetTabSize();
    st.m_crDifferentLine = pSettings->GetDifferentLineColor();
    st.m_crFakeLine = pSettings->GetFakeLineColor();
    m_crDefaultText = pSettings->GetDefaultTextColor();

    if (auto* pVar = Variable(m_pApplication, L"Editor:Find highlight color"))
        st.m_crFindHighlight = pVar->GetColor().m_crBack;
    const int nFindFlags = [this]
    {
        auto* pVar = Variable(m_pApplication, L"Find:Flags");
        return pVar ? pVar->GetInt() : 0;
    }();
    st.m_bMatchCase = (nFindFlags & 1) != 0;
    st.m_bWholeWord = (nFindFlags & 2) != 0;
    if (auto* pVar = Variable(m_pApplication, L"Editor:Readonly text color"))
        st.m_crReadOnly = pVar->GetColor();
    else
        st.m_crReadOnly = SPrefColor{kTransparentBack, 0xFFFFFF, 0x808080};

    PrepareMarkerText();

    Win::LOGBRUSH brush;
    brush.lbStyle = Win::BS_SOLID;
    brush.lbColor = 0x7F7F7F;
    st.m_penMark.CreatePen(Win::PS_GEOMETRIC | Win::PS_SOLID, 1, &brush);
    st.m_penGuide.CreatePen(Win::PS_GEOMETRIC | Win::PS_DOT, 1, &brush);
    brush.lbColor = 0x0000FF;
    st.m_penPairGuide.CreatePen(Win::PS_GEOMETRIC | Win::PS_DOT, 1, &brush);
    st.m_szChar = pView->GetCharSizeInfo()->GetDefaultCharSize();
    st.m_nDotRadius = st.m_szChar.cx / 4;

    st.m_ptAskedView = QM::Base::CTextPoint(-1, -1);
    for (CCNVHandler* pHandler : m_aAll)
        pHandler->Prepare();
    if (m_aRows != m_aAll)
        for (CCNVHandler* pHandler : m_aRows)
            pHandler->Prepare();

    PreparePairGuide();
}

void CCNVDrawer::PrepareMarkerText()
{
    SDrawState& st = m_state;
    st.m_sMarkerText.clear();
    try
    {
        ISettings* pSettings = m_pViewEdit->GetSettings();
        if (pSettings->GetSmartHighlighting())
        {
            const SDocRange range = st.m_pSelection->GetDocRange();
            if (range.begin.GetPos() != QM::Base::CTextPoint(0, 0))
            {
                const wchar_t chBefore = range.begin.GetPrevChar().ch;
                const wchar_t chAtEnd = (*range.end).ch;
                if (IsMarkerDelimiter(chBefore) && IsMarkerDelimiter(chAtEnd))
                {
                    std::wstring sText = m_pViewEdit->GetDocBuffer()->GetText(range, L"\n");
                    for (wchar_t& ch : sText)
                        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
                    st.m_sMarkerText = sText;
                    st.m_bWholeWord = true;
                    st.m_bMatchCase = false;
                }
            }
        }
        if (st.m_sMarkerText.empty())
            if (auto* pVar = Variable(m_pApplication, L"Find:MarkerText"))
                if (pVar->GetType() == QM::SDK::QM_PV_STRING)
                    st.m_sMarkerText = pVar->GetString();
    }
    catch (const QM::Base::CException&)
    {
        // The paint goes on with the marker text as it stands.
    }
}

void CCNVDrawer::PreparePairGuide()
{
    SDrawState& st = m_state;
    st.m_itPairBegin.reset();
    st.m_itPairEnd.reset();
    st.m_nPairGuideX = -10;
    try
    {
        IPairHighlight* pPairs = m_pViewEdit->GetPairHighlight();
        if (!pPairs)
            return;
        const IPairHighlight::TRanges& aRanges = pPairs->GetPairs();
        if (aRanges.size() < 2)
            return;
        st.m_itPairBegin.emplace(aRanges.front().begin);
        st.m_itPairEnd.emplace(aRanges.back().begin);
        st.m_nPairGuideX = std::min((**st.m_itPairBegin).rc.left, (**st.m_itPairEnd).rc.left);
    }
    catch (const QM::Base::CException&)
    {
        st.m_itPairBegin.reset();
        st.m_itPairEnd.reset();
        st.m_nPairGuideX = -10;
    }
}

void CCNVDrawer::Cleanup()
{
    m_state.m_pSelection.reset();
    m_state.m_pCaretSelection.reset();
    m_state.m_penMark.DeleteObject();
    m_state.m_penGuide.DeleteObject();
    m_state.m_penPairGuide.DeleteObject();
}

void CCNVDrawer::DrawLines(Win::CDC* pDC)
{
    m_painter.SetDC(pDC);
    IVisible* pVisible = m_pViewEdit->GetTextProcessor()->GetVisible();
    CViewLineIterator line = pVisible->GetFirstVisibleLine();
    const CViewLineIterator last = pVisible->GetLastVisibleLine();
    const int nLines = static_cast<int>(line.m_buffer.size());
    // Lines whose rows lie outside the part of the window being painted are left out.
    Win::RECT rcClip{};
    const bool bClip = pDC->GetClipBox(&rcClip) != Win::NULLREGION && !rcClip.IsEmpty();
    const int nHeight = std::max(1, static_cast<int>(m_state.m_szChar.cy));
    for (; line.GetPos() <= last.GetPos() && line.GetPos() < nLines; ++line)
    {
        const int nTop = m_state.m_ptOrigin.y + line.GetPos() * nHeight;
        if (bClip && (nTop + nHeight <= rcClip.top || nTop >= rcClip.bottom))
            continue;
        DrawLine(pDC, line);
    }
}

void CCNVDrawer::DrawLine(Win::CDC* pDC, CViewLineIterator& line)
{
    SDrawState& st = m_state;
    CCNVCharPainter::ComputeGuides(st, line);

    const CViewTextIterator itFirst = line.GetLineBegin();
    const SViewCharData& first = *itFirst;
    Win::RECT rcLine{st.m_rcClip.left, first.rc.top, st.m_rcClip.right, first.rc.top + st.m_szChar.cy};
    if (line->GetLength() > 0)
    {
        CViewTextIterator itLast(itFirst);
        itLast.m_pos.x = line->GetLength() - 1;
        rcLine.bottom = (*itLast).rc.bottom;
    }
    rcLine.top += st.m_ptOrigin.y;
    rcLine.bottom += st.m_ptOrigin.y;

    for (CCNVHandler* pHandler : m_aRows)
        pHandler->DrawBackground(pDC, line, &rcLine);

    std::vector<SPiece> aPieces;
    CutIntoPieces(line, aPieces);
    DrawLineBackgrounds(pDC, line, aPieces);
    DrawLineText(pDC, line, aPieces);

    for (CCNVHandler* pHandler : m_aRows)
        pHandler->DrawOverlay(pDC, line);
}

// ---------------------------------------------------------------------------
// Styles

CCNVDrawer::SCellLook CCNVDrawer::DocAttributes(const CViewTextIterator& pos)
{
    // Mapped once for the drawer and every handler asked about this character.
    if (pos.GetPos() != m_state.m_ptAskedView)
    {
        const CTextIterator docPos = pos.GetDocPos();
        m_state.m_ptAskedDoc = docPos.GetPos();
        m_state.m_askedChar = *docPos;
        m_state.m_ptAskedView = pos.GetPos();
    }
    // The cell's look read once for its flags and both colours.
    const Win::SCellLook look = m_state.m_askedChar.Look();
    const CCellColors colors{look.nColors};
    const Win::COLORREF crText = colors.Text();
    return SCellLook{look.nFlags, colors.Back(), crText == kDefaultTextColor ? DefaultTextColor() : crText};
}

SCharStyle CCNVDrawer::ResolveCharStyle(const CViewTextIterator& pos)
{
    const SDrawState& st = m_state;
    const SCellLook data = DocAttributes(pos);
    SCharStyle style;
    style.nFlags = data.nFlags;
    style.crBack = data.crBack;
    style.crText = data.crText;
    if (style.nFlags & 2)
        style.crBack = st.m_crBackground;
    if (style.nFlags & 1)
        style.crText = st.m_crBackground;
    if (style.crBack == style.crText)
    {
        style.crText = DefaultTextColor();
        style.crBack = st.m_crBackground;
    }
    if (IsLineEnd((*pos).ch) && !st.m_bShowLineBreaks)
        style.crBack = style.crText = st.m_crBackground;

    AskFirst(m_aTextColor, pos, style.crText, &CCNVHandler::GetTextColor);
    if (AskFirst(m_aBkColor, pos, style.crBack, &CCNVHandler::GetBkColor))
        style.nFlags &= ~2;
    AskFirst(m_aFont, pos, style.pFont, &CCNVHandler::GetFont);
    return style;
}

// ---------------------------------------------------------------------------
// Runs

void CCNVDrawer::CutIntoPieces(CViewLineIterator& line, std::vector<SPiece>& aPieces)
{
    CViewTextIterator it = line.GetLineBegin();
    const std::vector<SViewCharData>& aCells = line->Cells();
    const int nLength = line->GetLength();
    SPiece run;
    bool bOpen = false;
    const auto closeRun = [&]
    {
        if (!bOpen)
            return;
        if (run.bRtl)
            std::reverse(run.sText.begin(), run.sText.end());
        aPieces.push_back(std::move(run));
        run = SPiece();
        bOpen = false;
    };
    for (int x = 0; x < nLength; ++x)
    {
        const wchar_t ch = aCells[static_cast<std::size_t>(x)].ch;
        it.m_pos.x = x;
        if (IsSingleCell(ch))
        {
            closeRun();
            SPiece single;
            single.nFirst = x;
            single.nEnd = x + 1;
            single.bSingle = true;
            aPieces.push_back(std::move(single));
            continue;
        }
        const SCharStyle style = ResolveCharStyle(it);
        const bool bRtl = IsRightToLeft(ch);
        if (bOpen && (!(run.style == style) || run.bRtl != bRtl))
            closeRun();
        if (!bOpen)
        {
            run.nFirst = x;
            run.style = style;
            run.bRtl = bRtl;
            bOpen = true;
        }
        run.nEnd = x + 1;
        run.sText += ch;
    }
    closeRun();
}

std::size_t CCNVDrawer::SWidthKeyHash::operator()(const SWidthKeyView& key) const
{
    return std::hash<std::wstring_view>()(key.sText) ^ std::hash<const void*>()(key.pFont);
}

int CCNVDrawer::MeasureText(Win::CDC* pDC, Win::CFont* pFont, const std::wstring& sText)
{
    // Bounded, so that scrolling through a long file does not grow it forever.
    constexpr std::size_t kMaxWidths = 50000;
    Win::CFont* pUsed = pFont ? pFont : &m_state.m_fonts.base;
    const auto it = m_widths.find(SWidthKeyView{pUsed->GetSafeHandle(), sText});
    if (it != m_widths.end())
        return it->second;
    Win::CFont* pOld = pDC->SelectObject(pUsed);
    const int nWidth = pDC->GetTextExtent(sText).cx;
    pDC->SelectObject(pOld);
    if (m_widths.size() >= kMaxWidths)
        m_widths.clear();
    m_widths.emplace(SWidthKey{pUsed->GetSafeHandle(), sText}, nWidth);
    return nWidth;
}

int CCNVDrawer::MeasureShapedChar(Win::CDC* pDC, wchar_t ch, int nKind)
{
    std::wstring sText(1, ch);
    if (IsArabicScript(ch))
        switch (nKind)
        {
        case 0:
            sText = {kZeroWidthJoiner, ch, kZeroWidthJoiner};
            break;
        case 1:
            sText = {kZeroWidthJoiner, ch};
            break;
        case 2:
            sText = {ch, kZeroWidthJoiner};
            break;
        default:
            break;
        }
    return pDC->GetTextExtent(sText).cx;
}

void CCNVDrawer::Fill(Win::CDC* pDC, const Win::RECT& rc, Win::COLORREF cr)
{
    // Neighbouring fills of one colour on a line become one: the same pixels
    // for fewer calls.
    if (m_bFillPending && m_crFill == cr && m_rcFill.right == rc.left && m_rcFill.top == rc.top &&
        m_rcFill.bottom == rc.bottom)
    {
        m_rcFill.right = rc.right;
        return;
    }
    FlushFill(pDC);
    m_rcFill = rc;
    m_crFill = cr;
    m_bFillPending = true;
}

void CCNVDrawer::FlushFill(Win::CDC* pDC)
{
    if (m_bFillPending)
        pDC->FillSolidRect(&m_rcFill, m_crFill);
    m_bFillPending = false;
}

void CCNVDrawer::DrawLineBackgrounds(Win::CDC* pDC, CViewLineIterator& line, std::vector<SPiece>& aPieces)
{
    const SDrawState& st = m_state;
    CViewTextIterator it = line.GetLineBegin();
    int x = (*it).rc.left;
    for (SPiece& piece : aPieces)
    {
        it.m_pos.x = piece.nFirst;
        if (piece.bSingle)
        {
            x = FillCellBackground(pDC, it, x);
            continue;
        }
        const SViewCharData& cell = *it;
        piece.nWidth = MeasureText(pDC, piece.style.pFont, piece.sText);
        const Win::RECT rc =
            Offset(Win::RECT{x, cell.rc.top, x + piece.nWidth, cell.rc.bottom}, st.m_ptOrigin);
        if (Intersects(rc, st.m_rcClip) && !(piece.style.nFlags & 2))
            Fill(pDC, rc, piece.style.crBack == piece.style.crText ? st.m_crBackground : piece.style.crBack);
        x += piece.nWidth;
    }
    it.m_pos.x = line->GetLength();
    FillCellBackground(pDC, it, x);
    FlushFill(pDC);
}

int CCNVDrawer::FillCellBackground(Win::CDC* pDC, const CViewTextIterator& pos, int x)
{
    const SDrawState& st = m_state;
    const SViewCharData& cell = *pos;
    const SCellLook data = DocAttributes(pos);
    Win::COLORREF crText = data.crText;
    Win::COLORREF crBack = data.crBack;
    bool bTransparent = (data.nFlags & 2) != 0;
    if ((cell.ch == L'\t' || cell.ch == L' ') && !(st.m_crWhitespace.m_dwFlags & kTransparentBack))
    {
        crBack = st.m_crWhitespace.m_crBack;
        bTransparent = false;
    }
    if (AskFirst(m_aBkColor, pos, crBack, &CCNVHandler::GetBkColor))
        bTransparent = false;

    const int nWidth = IsLineEnd(cell.ch) ? st.m_szChar.cx : cell.rc.right - cell.rc.left;
    if (!bTransparent)
    {
        const Win::RECT rc = Offset(Win::RECT{x, cell.rc.top, x + nWidth, cell.rc.bottom}, st.m_ptOrigin);
        AskFirst(m_aTextColor, pos, crText, &CCNVHandler::GetTextColor);
        if (PtInRect(st.m_rcClip, rc.left, rc.top))
            Fill(pDC, rc, crBack == crText ? st.m_crBackground : crBack);
    }
    return x + nWidth;
}

void CCNVDrawer::DrawLineText(Win::CDC* pDC, CViewLineIterator& line, std::vector<SPiece>& aPieces)
{
    CViewLine& viewLine = *line;
    CViewTextIterator it = line.GetLineBegin();
    int x = (*it).rc.left;
    for (const SPiece& piece : aPieces)
    {
        if (!piece.bSingle)
        {
            x = DrawRun(pDC, line, piece, x);
            continue;
        }
        // A single cell follows the runs before it, so that a run drawn wider
        // than laid out does not leave the next blank under its last letters.
        SViewCharData& stored = viewLine.Cells()[static_cast<std::size_t>(piece.nFirst)];
        const int nWidth = stored.rc.right - stored.rc.left;
        stored.rc.left = x;
        stored.rc.right = x + nWidth;
        it.m_pos.x = piece.nFirst;
        DrawChar(it, (*it).rc);
        x += nWidth;
    }
    it.m_pos.x = viewLine.GetLength();
    Win::RECT rc = (*it).rc;
    rc.left = x;
    rc.right = x + m_state.m_szChar.cx;
    DrawChar(it, rc);
}

void CCNVDrawer::DrawChar(const CViewTextIterator& pos, const Win::RECT& rect)
{
    const SDrawState& st = m_state;
    if (m_painter.DrawsNothing(pos))
        return;
    const SViewCharData& cell = *pos;
    const SCellLook data = DocAttributes(pos);
    Win::COLORREF crText = data.crText;
    Win::COLORREF crBack = data.crBack;
    if (data.nFlags & 2)
        crBack = st.m_crBackground;
    if (data.nFlags & 1)
        crText = st.m_crBackground;
    if (crBack == crText)
    {
        crText = DefaultTextColor();
        crBack = st.m_crBackground;
    }
    if (IsLineEnd(cell.ch))
    {
        crBack = st.m_crBackground;
        if (!st.m_bShowLineBreaks)
            crText = st.m_crBackground;
        else if (crText == DefaultTextColor())
            crText = 0xC0C0C0;
    }
    AskFirst(m_aTextColor, pos, crText, &CCNVHandler::GetTextColor);
    AskFirst(m_aBkColor, pos, crBack, &CCNVHandler::GetBkColor);
    Win::CFont* pFont = nullptr;
    AskFirst(m_aFont, pos, pFont, &CCNVHandler::GetFont);
    if (crBack == crText)
        crBack = st.m_crBackground;
    m_painter.DrawCell(pos, crText, crBack, pFont ? pFont : &m_state.m_fonts.base, rect);
}

int CCNVDrawer::DrawRun(Win::CDC* pDC, CViewLineIterator& line, const SPiece& piece, int x)
{
    const SDrawState& st = m_state;
    if (piece.sText.empty())
        return x;
    CViewLine& viewLine = *line;
    CViewTextIterator it = line.GetLineBegin();
    it.m_pos.x = piece.nFirst;
    const SViewCharData first = *it;
    it.m_pos.x = piece.nEnd - 1;
    const SViewCharData last = *it;
    Win::RECT rcRun{first.rc.left, first.rc.top, last.rc.right, first.rc.bottom};

    if (x != rcRun.left)
    {
        const int dx = x - rcRun.left;
        rcRun.left += dx;
        rcRun.right += dx;
        for (int i = piece.nFirst; i < piece.nEnd; ++i)
        {
            SViewCharData& cell = viewLine.Cells()[static_cast<std::size_t>(i)];
            cell.rc.left += dx;
            cell.rc.right += dx;
        }
    }

    const Win::RECT rcClient = Offset(rcRun, st.m_ptOrigin);
    if (!Intersects(rcClient, st.m_rcClip))
        return rcRun.right;

    Win::CFont* pOldFont = pDC->SelectObject(piece.style.pFont ? piece.style.pFont : &m_state.m_fonts.base);
    const int nOldMode = pDC->SetBkMode(Win::TRANSPARENT);
    const Win::COLORREF crOldText = pDC->SetTextColor(piece.style.crText);

    // Measured in pass 1, in the same font.
    const int nMeasured = piece.nWidth;
    if (!piece.bRtl)
        pDC->TextOut(rcClient.left, rcClient.top, piece.sText);

    if (std::abs(nMeasured - (rcRun.right - rcRun.left)) > kRelayoutTolerance)
        Relayout(pDC, viewLine, piece, rcRun.left, nMeasured);
    if (piece.bRtl)
        DrawReversedGlyphs(pDC, viewLine, piece, rcClient.top);

    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    return rcRun.left + nMeasured;
}

void CCNVDrawer::Relayout(Win::CDC* pDC, CViewLine& line, const SPiece& piece, int nLeft, int nMeasured)
{
    const int nCount = piece.nEnd - piece.nFirst;
    std::vector<int> aWidths(static_cast<std::size_t>(nCount));
    int nSum = 0;
    for (int k = 0; k < nCount; ++k)
    {
        const wchar_t ch = line.Cells()[static_cast<std::size_t>(piece.nFirst + k)].ch;
        const int nKind = nCount == 1 ? 4 : (k == 0 ? 1 : (k == nCount - 1 ? 2 : 0));
        aWidths[static_cast<std::size_t>(k)] = MeasureShapedChar(pDC, ch, nKind);
        nSum += aWidths[static_cast<std::size_t>(k)];
    }

    std::vector<Win::RECT> aRects(static_cast<std::size_t>(nCount));
    if (nSum == nMeasured)
    {
        int x = nLeft;
        for (int k = 0; k < nCount; ++k)
        {
            aRects[static_cast<std::size_t>(k)].left = x;
            x += aWidths[static_cast<std::size_t>(k)];
            aRects[static_cast<std::size_t>(k)].right = x;
        }
    }
    else
    {
        // Spread the drawn width evenly over the cells.
        double dx = nLeft;
        const double dStep = static_cast<double>(nMeasured) / nCount;
        for (int k = 0; k < nCount; ++k)
        {
            aRects[static_cast<std::size_t>(k)].left = static_cast<int>(dx);
            dx += dStep;
            aRects[static_cast<std::size_t>(k)].right = static_cast<int>(dx);
        }
    }
    aRects.back().right = nLeft + nMeasured;

    const int nLength = line.GetLength();
    for (int k = 0; k < nCount && piece.nFirst + k < nLength; ++k)
    {
        SViewCharData& cell = line.Cells()[static_cast<std::size_t>(piece.nFirst + k)];
        cell.rc.left = aRects[static_cast<std::size_t>(k)].left;
        cell.rc.right = aRects[static_cast<std::size_t>(k)].right;
    }
}

void CCNVDrawer::DrawReversedGlyphs(Win::CDC* pDC, CViewLine& line, const SPiece& piece, int nTop)
{
    // The cells stand in display order: each glyph goes onto its own cell, in
    // the form it takes joined to its neighbours in reading order.
    const int nCount = piece.nEnd - piece.nFirst;
    for (int k = 0; k < nCount; ++k)
    {
        const SViewCharData& cell = line.Cells()[static_cast<std::size_t>(piece.nFirst + k)];
        std::wstring sGlyph(1, cell.ch);
        if (IsArabicScript(cell.ch) && nCount > 1)
        {
            if (k == 0)
                sGlyph = {kZeroWidthJoiner, cell.ch};
            else if (k == nCount - 1)
                sGlyph = {cell.ch, kZeroWidthJoiner};
            else
                sGlyph = {kZeroWidthJoiner, cell.ch, kZeroWidthJoiner};
        }
        pDC->TextOut(cell.rc.left + m_state.m_ptOrigin.x, nTop, sGlyph);
    }
}

// ---------------------------------------------------------------------------
// Code areas

void CCodeAreaPainter::Paint(Win::CDC* pDC, const SDrawState& state)
{
    try
    {
        if (!m_pApplication || !state.m_pViewEdit)
            return;
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            m_pApplication->GetComponent(L"IParserComponent"));
        if (!pParser || !pParser->GetSynxDocManager())
            return;
        auto pDocument = pParser->GetSynxDocManager()->GetDocument(state.m_pViewEdit->GetDocument());
        if (!pDocument || !pDocument->GetStructuresKeeper())
            return;
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
        IDocBuffer* pDoc = state.m_pViewEdit->GetDocBuffer();
        IVisible* pVisible = state.m_pViewEdit->GetTextProcessor()->GetVisible();
        const Win::RECT& rcClip = state.m_rcClip;
        const int nHeight = state.m_szChar.cy;

        // The client point of a document position: the top-left of its cell.
        const auto clientOf = [&](const QM::Base::CTextPoint& pt)
        {
            CTextIterator itDoc = pDoc->Begin();
            itDoc.SetPos(pt);
            CViewTextIterator itView = state.m_pViewBuffer->Begin();
            itView.SetDocPos(itDoc);
            const SViewCharData& cell = *itView;
            return pVisible->TextToClient(cell.rc.left, cell.rc.top);
        };

        // Placing a range lays out the lines it starts and ends on, and a long file has
        // thousands of ranges above or below the screen: only those that reach into the lines
        // shown are placed. The first shown line's document start bounds them above, the
        // start of the line below the last shown one below (folded text included).
        const CViewLineIterator first = pVisible->GetFirstVisibleLine();
        const CViewLineIterator last = pVisible->GetLastVisibleLine();
        const int nViewLines = static_cast<int>(first.m_buffer.size());
        std::optional<QM::Base::CTextPoint> ptTop;
        std::optional<QM::Base::CTextPoint> ptBelow;
        if (first.GetPos() >= 0 && first.GetPos() < nViewLines)
            ptTop = first->DocStartPos();
        if (last.GetPos() >= 0 && last.GetPos() + 1 < nViewLines)
            ptBelow = CViewLineIterator(first.m_buffer, last.GetPos() + 1)->DocStartPos();

        for (const std::wstring& sLanguage : pKeeper->GetLanguages())
        {
            const std::unique_ptr<QM::SyntaxParser::ICodeArea> pArea = pKeeper->GetCodeArea(sLanguage);
            if (!pArea)
                continue;
            const QM::SyntaxParser::SAreaStyle style = pArea->GetAreaStyle();
            if (style.nFlags & kTransparentBack)
                continue;
            for (const QM::SyntaxParser::SAreaRange& range : pArea->GetRanges())
            {
                if (range.start == range.end || (ptTop && range.end < *ptTop))
                    continue;
                if (ptBelow && !(range.start < *ptBelow))
                    break;
                const Win::POINT ptBegin = clientOf(range.start);
                const Win::POINT ptEnd = clientOf(range.end);
                if (ptBegin.y >= rcClip.bottom)
                    break;
                if (ptEnd.y + nHeight <= rcClip.top)
                    continue;
                if (ptBegin.y == ptEnd.y)
                {
                    const Win::RECT rc{ptBegin.x, ptBegin.y, ptEnd.x, ptBegin.y + nHeight};
                    pDC->FillSolidRect(&rc, style.crBack);
                    continue;
                }
                const Win::RECT rcFirst{std::max(ptBegin.x, rcClip.left), ptBegin.y, rcClip.right,
                                        ptBegin.y + nHeight};
                const Win::RECT rcMiddle{rcClip.left, ptBegin.y + nHeight, rcClip.right, ptEnd.y};
                const Win::RECT rcLast{rcClip.left, ptEnd.y, ptEnd.x, ptEnd.y + nHeight};
                pDC->FillSolidRect(&rcFirst, style.crBack);
                if (rcMiddle.bottom > rcMiddle.top)
                    pDC->FillSolidRect(&rcMiddle, style.crBack);
                pDC->FillSolidRect(&rcLast, style.crBack);
            }
        }
    }
    catch (const std::exception&)
    {
        // A parser that cannot answer leaves the areas out of this paint.
    }
}

} // namespace QM::Editor
