#include "Synx/Components/Cf/FormatPreview.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Cf/FormatAreas.h"
#include "Win/Gui/DC.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::SDK::SPrefColor;

namespace
{

constexpr Win::COLORREF kWhite = 0xFFFFFF;

} // namespace

SPrefColor FormatPreviewDefaultColor()
{
    SPrefColor color;
    color.m_dwFlags = QM::SDK::PrefColorBackTransparent;
    color.m_crBack = kWhite;
    color.m_crFore = 0;
    return color;
}

// --- CFormatPreviewParser ---------------------------------------------------------------------

CFormatPreviewParser::~CFormatPreviewParser()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveLiveConsumer(this);
}

void CFormatPreviewParser::InitComponent(ISynxDocument* pDocument)
{
    // The reader is not needed: the preview reads the text of the ranges itself.
    std::shared_ptr<IReader> pReader;
    m_pParser = JoinLiveConsumers(pDocument, this, pReader);
}

bool CFormatPreviewParser::OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>)
{
    m_aRegions.clear();
    return true;
}

bool CFormatPreviewParser::OnRegion(const SStateRegion& region)
{
    SRegion entry;
    entry.x1 = region.m_ptStart.x;
    entry.y1 = region.m_ptStart.y;
    entry.x2 = region.m_ptEnd.x;
    entry.y2 = region.m_ptEnd.y;
    entry.m_color = region.m_pRegion ? region.m_pRegion->GetColor() : FormatPreviewDefaultColor();
    m_aRegions.push_back(entry);
    return false;
}

// --- The segments ----------------------------------------------------------------------------

void AppendFormatPreviewSegments(IReader& reader, const std::vector<CFormatPreviewParser::SRegion>& aRegions,
                                 std::vector<SFormatPreviewSegment>& aSegments)
{
    const auto append = [&](const CTextPoint& from, const CTextPoint& to, const SPrefColor& color)
    {
        if (!(from < to))
            return;
        std::wstring sPart = reader.GetTextRange(from.x, from.y, to.x, to.y);
        if (sPart.empty())
            return;
        if (!aSegments.empty() && aSegments.back().m_color == color)
            aSegments.back().m_sText += sPart;
        else
            aSegments.push_back({color, std::move(sPart)});
    };
    CTextPoint previous;
    for (const CFormatPreviewParser::SRegion& region : aRegions)
    {
        const CTextPoint start(region.x1, region.y1);
        const CTextPoint end(region.x2, region.y2);
        append(previous, start, FormatPreviewDefaultColor());
        append(start, end, region.m_color);
        if (previous < end)
            previous = end;
    }
    // The text after the last region is shown too: a lexer may leave the end of a text (a final
    // line break, text it does not know) outside every region.
    append(previous, reader.GetEndPos(), FormatPreviewDefaultColor());
}

// --- CFormatPreview ---------------------------------------------------------------------------

CFormatPreview::CFormatPreview(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    m_font.CreatePointFont(110, L"Courier New");
    try
    {
        if (auto pParser = std::dynamic_pointer_cast<IParserComponent>(pApp->GetComponent(L"IParserComponent")))
            m_pManager = pParser->GetSynxDocManager();
    }
    catch (const QM::Base::CException&)
    {
        // Without the parser component the preview stays empty.
    }
}

CFormatPreview::~CFormatPreview() = default;

std::wstring CFormatPreview::GetShownText() const
{
    std::wstring s;
    for (const SFormatPreviewSegment& segment : m_aSegments)
        s += segment.m_sText;
    return s;
}

void CFormatPreview::SetText(const std::wstring& sText, int nLanguage, int nTabSize)
{
    {
        Win::CClientDC dc(this);
        Win::CFont* pOldFont = dc.SelectObject(&m_font);
        const Win::SIZE size = dc.GetTextExtent(L"Z");
        dc.SelectObject(pOldFont);
        m_nCharWidth = size.cx;
        m_nCharHeight = size.cy;
    }
    m_nTabSize = nTabSize;

    m_aSegments.clear();
    BuildSegments(sText, nLanguage);

    int nColumn = 0;
    int nWidest = 0;
    int nBreaks = 0;
    for (const wchar_t ch : sText)
    {
        if (ch == L'\n')
        {
            ++nBreaks;
            nColumn = 1;
            continue;
        }
        nColumn += ch == L'\t' ? nTabSize : 1;
        nWidest = std::max(nWidest, nColumn);
    }
    nWidest = std::max(nWidest, nColumn);
    m_nContentWidth = (nWidest + 4) * m_nCharWidth;
    m_nContentHeight = (nBreaks + 2) * m_nCharHeight;

    const Win::RECT rc = GetClientRect();
    m_nVertPos = std::clamp(m_nVertPos, 0, std::max(0, m_nContentHeight - int(rc.bottom - rc.top) + m_nCharHeight));
    m_nHorzPos = std::clamp(m_nHorzPos, 0, std::max(0, m_nContentWidth - int(rc.right - rc.left) + m_nCharWidth));
    UpdateScrollBars();

    Invalidate(true);
    UpdateWindow();
}

void CFormatPreview::BuildSegments(const std::wstring& sText, int nLanguage)
{
    static const wchar_t* const kNames[] = {L"PHP", L"HTML", L"XML", L"CSS", L"JS"};
    if (!m_pManager || nLanguage < 0 || nLanguage > 4)
        return;
    std::shared_ptr<ISynxDocument> pDocument;
    try
    {
        auto pText = std::make_shared<CSimpleReader>();
        pText->SetText(sText);
        // Colouring reads the lexer's regions only: the document needs no semantic parser.
        pDocument = m_pManager->CreateFormatDocument(pText, kNames[nLanguage]);
        if (!pDocument)
            return;
        auto pParser = std::make_shared<CFormatPreviewParser>();
        pParser->InitComponent(pDocument.get());
        pDocument->AddComponent(pParser);
        pDocument->Parse(true);
        auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
        if (!pReader)
            throw QM::Base::CWorkError(L"The preview document has no reader", __LINE__, __FILE__);

        AppendFormatPreviewSegments(*pReader, pParser->GetRegions(), m_aSegments);
    }
    catch (const std::exception&)
    {
        // What was coloured before the failure stays.
    }
    if (pDocument)
    {
        try
        {
            pDocument->Close();
        }
        catch (const std::exception&)
        {
        }
    }
}

void CFormatPreview::UpdateScrollBars()
{
    const Win::RECT rc = GetClientRect();
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_RANGE | Win::SIF_PAGE | Win::SIF_POS | Win::SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = m_nContentHeight;
    info.nPage = Win::UINT(std::max<int>(0, rc.bottom - rc.top));
    info.nPos = m_nVertPos;
    SetScrollInfo(Win::SB_VERT, info, true);
    info.nMax = m_nContentWidth;
    info.nPage = Win::UINT(std::max<int>(0, rc.right - rc.left));
    info.nPos = m_nHorzPos;
    SetScrollInfo(Win::SB_HORZ, info, true);
}

int CFormatPreview::ScrollTo(int nBar, Win::UINT nSBCode, int nStep) const
{
    Win::SCROLLINFO info;
    if (!GetScrollInfo(nBar, &info, Win::SIF_ALL))
        return nBar == Win::SB_VERT ? m_nVertPos : m_nHorzPos;
    const int nPage = int(info.nPage);
    int nPos = info.nPos;
    switch (nSBCode)
    {
    case Win::SB_LINEUP:
        nPos -= nStep;
        break;
    case Win::SB_LINEDOWN:
        nPos += nStep;
        break;
    case Win::SB_PAGEUP:
        nPos += nStep - nPage;
        break;
    case Win::SB_PAGEDOWN:
        nPos += nPage - nStep;
        break;
    case Win::SB_TOP:
        nPos = 0;
        break;
    case Win::SB_BOTTOM:
        nPos = info.nMax + nStep - nPage;
        break;
    case Win::SB_THUMBPOSITION:
    case Win::SB_THUMBTRACK:
        nPos = info.nTrackPos;
        break;
    default:
        return nBar == Win::SB_VERT ? m_nVertPos : m_nHorzPos;
    }
    // One step beyond the last full page, so that the last line never sits at the very edge.
    return std::max(0, std::min(nPos, info.nMax - nPage + nStep));
}

void CFormatPreview::OnVScroll(Win::UINT nSBCode, Win::UINT, Win::CWnd*)
{
    m_nVertPos = ScrollTo(Win::SB_VERT, nSBCode, m_nCharHeight);
    SetScrollPos(Win::SB_VERT, m_nVertPos, true);
    Invalidate(true);
    UpdateWindow();
}

void CFormatPreview::OnHScroll(Win::UINT nSBCode, Win::UINT, Win::CWnd*)
{
    m_nHorzPos = ScrollTo(Win::SB_HORZ, nSBCode, m_nCharWidth);
    SetScrollPos(Win::SB_HORZ, m_nHorzPos, true);
    Invalidate(true);
    UpdateWindow();
}

void CFormatPreview::OnPaint()
{
    Win::CPaintDC dc(this);
    Paint(dc);
}

void CFormatPreview::Paint(Win::CDC& dc)
{
    const Win::RECT rcClient = GetClientRect();
    dc.FillSolidRect(&rcClient, kWhite);
    Win::CFont* pOldFont = dc.SelectObject(&m_font);
    const int nLeft = rcClient.left - m_nHorzPos;
    const int nLineHeight = dc.GetTextExtent(L"A").cy;
    const int nSpaceWidth = dc.GetTextExtent(L" ").cx;
    int x = nLeft;
    int y = rcClient.top - m_nVertPos;
    for (const SFormatPreviewSegment& segment : m_aSegments)
    {
        dc.SetTextColor(segment.m_color.m_crFore);
        dc.SetBkColor(kWhite);
        dc.SetBkMode((segment.m_color.m_dwFlags & QM::SDK::PrefColorBackTransparent) ? Win::TRANSPARENT
                                                                                       : Win::OPAQUE);
        for (const wchar_t ch : segment.m_sText)
        {
            const int nMiddle = y + nLineHeight / 2;
            switch (ch)
            {
            case L'\t':
                for (const int nX : {x, x + 2})
                {
                    const Win::POINT aChevron[] = {{nX, nMiddle - 2}, {nX + 2, nMiddle}, {nX, nMiddle + 2}};
                    dc.Polyline(aChevron, 3);
                }
                x += m_nTabSize * nSpaceWidth;
                break;
            case L' ':
            {
                const int nCentreX = x + nSpaceWidth / 2;
                dc.Ellipse(nCentreX - 2, nMiddle - 2, nCentreX + 2, nMiddle + 2);
                x += nSpaceWidth;
                break;
            }
            case L'\n':
                x = nLeft;
                y += nLineHeight;
                break;
            case L'\r':
                x += dc.GetTextExtent(std::wstring_view(&ch, 1)).cx;
                break;
            default:
            {
                const std::wstring_view sChar(&ch, 1);
                dc.ExtTextOut(x, y, Win::ETO_CLIPPED, &rcClient, sChar);
                x += dc.GetTextExtent(sChar).cx;
                break;
            }
            }
        }
    }
    dc.SelectObject(pOldFont);
}

} // namespace QM::SyntaxParser
