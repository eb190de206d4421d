#include "Editor/Render/tests/RenderFakes.h"

#include "Editor/Print/PrintJob.h"
#include "Interface/Base/Exception.h"
#include "Win/Gui/DC.h"

#include <algorithm>

namespace QM::Editor::RenderTest
{

bool IsRtlChar(wchar_t ch)
{
    return (ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0x0600 && ch <= 0x06FF);
}

Win::SIZE CFakeCharSize::GetCharSize(wchar_t ch, int x)
{
    if (ch == L'\t')
    {
        const int nStop = m_nWidth * m_nTabSize;
        return Win::SIZE{nStop > 0 ? nStop - x % nStop : 0, m_nHeight};
    }
    const auto it = m_widths.find(ch);
    return Win::SIZE{it == m_widths.end() ? m_nWidth : it->second, m_nHeight};
}

CFakeSettings::CFakeSettings()
{
    m_crWhitespace.m_dwFlags = 2;
}

// ---------------------------------------------------------------------------
// Preferences

void CFakeVariable::SetColor(const SPrefColor& value, bool, bool)
{
    m_color = value;
    m_type = QM::SDK::QM_PV_COLOR;
}

void CFakeVariable::SetInt(int nValue, bool, bool)
{
    m_nValue = nValue;
    m_type = QM::SDK::QM_PV_INT;
}

void CFakeVariable::SetString(const std::wstring& sValue, bool, bool)
{
    m_sValue = sValue;
    m_type = QM::SDK::QM_PV_STRING;
}

CFakeVariable& CFakeASManager::Var(const std::wstring& sName)
{
    auto& pVar = m_vars[sName];
    if (!pVar)
        pVar = std::make_unique<CFakeVariable>(sName);
    return *pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::GetVariable(const std::wstring& sName)
{
    const auto it = m_vars.find(sName);
    return it == m_vars.end() ? nullptr : it->second.get();
}

namespace
{
[[noreturn]] void NotHere()
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}
} // namespace

QM::SDK::IPreferenceVariable* CFakeASManager::CreateVariable(const std::wstring&)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddColorVariable(const std::wstring&, const std::wstring&,
                                                               const SPrefColor&, int)
{
    NotHere();
}
QM::SDK::IHelpSettings* CFakeASManager::CreateHelpSettings(const std::wstring&, int, const std::wstring&)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddCheckBoxVariable(const std::wstring&,
                                                                  QM::SDK::IPreferenceTab*, int,
                                                                  const std::wstring&, const Win::RECT&)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddTextVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                              const std::wstring&, const std::wstring&,
                                                              const Win::RECT&, bool)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddNumberVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                                int, const std::wstring&, const Win::RECT&)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddColorComboVariable(const std::wstring&,
                                                                    QM::SDK::IPreferenceTab*, Win::COLORREF,
                                                                    const std::wstring&, const Win::RECT&)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddFileVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                              const std::wstring&, const std::wstring&,
                                                              const Win::RECT&, const std::wstring*,
                                                              const std::wstring*)
{
    NotHere();
}
QM::SDK::IPreferenceVariable* CFakeASManager::AddComboVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                               const std::vector<std::wstring>&,
                                                               const std::wstring&, const Win::RECT&, int)
{
    NotHere();
}
QM::SDK::IPreferencesPropertyList* CFakeASManager::CreatePropertyList(QM::SDK::IPreferenceTab*,
                                                                        const Win::RECT&)
{
    NotHere();
}

// ---------------------------------------------------------------------------
// Components

int CFakeEditor::GetLineState(QM::SDK::IDocument*, const CViewLineIterator& line)
{
    const auto it = m_states.find(line->DocStartPos().y);
    return it == m_states.end() ? 0 : it->second;
}

void CFakeParser::GetErrorRanges(const std::wstring&, int x1, int y1, int x2, int y2,
                                 std::vector<QM::SyntaxParser::SErrorRange>& aErrors)
{
    const CTextPoint from(x1, y1);
    const CTextPoint to(x2, y2);
    for (const auto& error : m_errors)
        if (CTextPoint(error.x1, error.y1) <= to && from <= CTextPoint(error.x2, error.y2))
            aErrors.push_back(error);
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> CFakeParser::GetDocument(QM::SDK::IDocument* pDocument)
{
    if (!pDocument || pDocument != m_pDocument)
        return nullptr;
    // Not owned: the component outlives every paint.
    return std::shared_ptr<QM::SyntaxParser::ISynxDocument>(std::shared_ptr<void>(), this);
}

namespace
{

class CArea : public QM::SyntaxParser::ICodeArea
{
public:
    explicit CArea(const CFakeParser::SArea& area) : m_area(area) {}
    bool IsInArea(int x, int y) override
    {
        const CTextPoint pt(x, y);
        return std::any_of(m_area.aRanges.begin(), m_area.aRanges.end(),
                           [&](const auto& range) { return range.start <= pt && pt <= range.end; });
    }
    std::vector<QM::SyntaxParser::SAreaRange> GetRanges() override { return m_area.aRanges; }
    std::wstring GetWordChars() override { return std::wstring(); }
    QM::SyntaxParser::SAreaStyle GetAreaStyle() override { return m_area.style; }

private:
    CFakeParser::SArea m_area;
};

} // namespace

std::unique_ptr<QM::SyntaxParser::ICodeArea> CFakeParser::GetCodeArea(const std::wstring& sLanguage)
{
    const auto it = m_areas.find(sLanguage);
    return std::make_unique<CArea>(it == m_areas.end() ? SArea() : it->second);
}

std::vector<std::wstring> CFakeParser::GetLanguages()
{
    std::vector<std::wstring> aNames;
    for (const auto& [sName, area] : m_areas)
        aNames.push_back(sName);
    return aNames;
}

bool CFakeFillerManager::IsCharStruck(const IDocBuffer* pDocument, const CTextPoint& position)
{
    return pDocument && pDocument == m_pBuffer && m_overridden.count({position.x, position.y}) > 0;
}

// ---------------------------------------------------------------------------
// View lines

void CFakeViewBuffer::Build(CDocBufferNew& doc, ICharSizeInfo* pCharSize, int nWrapColumns)
{
    for (CViewLine* pLine : m_Text)
        delete pLine;
    m_Text.clear();
    const int nLines = doc.GetLinesCount();
    for (int y = 0; y < nLines; ++y)
    {
        const std::wstring sText = doc.m_Text[static_cast<std::size_t>(y)]->GetText();
        const int nLength = static_cast<int>(sText.size());
        int x = 0;
        bool bFirst = true;
        do
        {
            CTextIterator itStart = doc.Begin();
            itStart.SetPos(x, y);
            auto* pLine = new CViewLine(itStart, pCharSize);
            pLine->m_bFirstViewLine = bFirst;
            m_Text.push_back(pLine);
            int nPixel = 0;
            const auto append = [&](wchar_t ch, int nRtlDocX)
            {
                SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(ch);
                const int nWidth = pCharSize->GetCharSize(ch, nPixel).cx;
                cell.rc = Win::RECT{nPixel, 0, nPixel + nWidth, 0};
                cell.nRtlDocX = nRtlDocX;
                pLine->Cells().push_back(cell);
                nPixel += nWidth;
            };
            while (x < nLength && (nWrapColumns <= 0 || pLine->GetLength() < nWrapColumns))
            {
                const int nViewX = pLine->GetLength();
                if (IsRtlChar(sText[static_cast<std::size_t>(x)]))
                {
                    // The run, without trailing blanks, laid out from its end.
                    int nEnd = x + 1;
                    while (nEnd < nLength && (IsRtlChar(sText[static_cast<std::size_t>(nEnd)]) ||
                                              sText[static_cast<std::size_t>(nEnd)] == L' '))
                        ++nEnd;
                    while (sText[static_cast<std::size_t>(nEnd - 1)] == L' ')
                        --nEnd;
                    pLine->Zones().push_back(
                        SDocZone{nViewX, CTextPoint(x, y), CTextPoint(nEnd, y), kZoneReversed});
                    for (int k = nEnd - 1; k >= x; --k)
                        append(sText[static_cast<std::size_t>(k)], k);
                    x = nEnd;
                    continue;
                }
                if (!pLine->Zones().empty() && pLine->Zones().back().nKind == kZoneLinear &&
                    pLine->Zones().back().docEnd == CTextPoint(x, y))
                    ++pLine->Zones().back().docEnd.x;
                else
                    pLine->Zones().push_back(
                        SDocZone{nViewX, CTextPoint(x, y), CTextPoint(x + 1, y), kZoneLinear});
                append(sText[static_cast<std::size_t>(x)], -1);
                ++x;
            }
            pLine->Zones().push_back(
                SDocZone{pLine->GetLength(), CTextPoint(x, y), CTextPoint(x + 1, y), kZoneLineEnd});
            pLine->m_bWrapped = x < nLength;
            bFirst = false;
        } while (x < nLength);
    }
}

// ---------------------------------------------------------------------------
// The view

CRenderView::CRenderView(const std::wstring& sText, const SViewOptions& options)
    : m_options(options), m_doc(sText),
      m_selection(SViewRange(m_viewBuffer.Begin(), m_viewBuffer.Begin(), false)),
      m_linkSelection(SViewRange(m_viewBuffer.Begin(), m_viewBuffer.Begin(), false))
{
    Win::SetFaceName(m_settings.m_lfPlain, options.sFace);
    m_settings.m_lfPlain.lfHeight = -options.nFontHeight;
    // Glyphs in exact colours, so that tests can read them.
    m_settings.m_lfPlain.lfQuality = Win::NONANTIALIASED_QUALITY;
    m_settings.m_lfStyled = m_settings.m_lfPlain;
    m_settings.m_lfStyled.lfWeight = Win::FW_NORMAL;
    m_settings.m_lfStyled.lfItalic = options.bStyledItalic ? 1 : 0;

    // Cells as wide and high as the plain font's "a".
    Win::CFont font;
    font.CreateFontIndirect(&m_settings.m_lfPlain);
    Win::CDC dc;
    dc.SelectObject(&font);
    const Win::SIZE size = dc.GetTextExtent(L"a");
    m_charSize.m_nWidth = size.cx;
    m_charSize.m_nHeight = size.cy;
    Relayout();
}

CRenderView::~CRenderView() = default;

void CRenderView::Relayout()
{
    m_charSize.m_nTabSize = m_settings.m_nTabSize;
    m_viewBuffer.Build(m_doc, &m_charSize, m_options.nWrapColumns);
}

void CRenderView::AddComponents()
{
    m_pEditor = std::make_shared<CFakeEditor>();
    m_pParser = std::make_shared<CFakeParser>();
    m_pParser->m_pDocument = &m_document;
    m_pBrowser = std::make_shared<CFakeBrowser>();
    m_pBrowser->m_manager.m_pBuffer = &m_doc;
    m_app.AddComponent(m_pEditor);
    m_app.AddComponent(m_pParser);
    m_app.AddComponent(m_pBrowser);
}

CViewTextIterator CRenderView::ViewAt(int x, int nLine)
{
    CViewTextIterator it = m_viewBuffer.Begin();
    it.SetPos(x, nLine);
    return it;
}

void CRenderView::Print(Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly,
                        int nWholeDocument, const std::wstring& sDocName)
{
    PrintViewEdit(this, pPrinterDC, nFirstLine, nLastLine, nSelectionOnly, nWholeDocument, sDocName);
}

void CRenderView::Select(int x1, int y1, int x2, int y2)
{
    m_selection.m_range = SViewRange(ViewAt(x1, y1), ViewAt(x2, y2), false);
}

Win::POINT CRenderView::TextToClient(int x, int y)
{
    return Win::POINT{x - m_offset.x + m_options.rcText.left, y - m_offset.y};
}

CViewLineIterator CRenderView::GetFirstVisibleLine()
{
    return CViewLineIterator(m_viewBuffer.m_Text, m_offset.y / m_charSize.m_nHeight);
}

CViewLineIterator CRenderView::GetLastVisibleLine()
{
    const int nLine = (m_options.rcText.bottom - m_options.rcText.top + m_offset.y) / m_charSize.m_nHeight;
    return CViewLineIterator(m_viewBuffer.m_Text, std::min(nLine, m_viewBuffer.GetLinesCount() - 1));
}

std::vector<SReadOnlyRange> CRenderView::GetRanges()
{
    std::vector<SReadOnlyRange> aRanges;
    for (const auto& [start, end] : m_readOnly)
        aRanges.push_back(SReadOnlyRange{start.x, start.y, end.x, end.y});
    return aRanges;
}

int CRenderView::CanEdit(const SViewRange& range)
{
    if (m_readOnly.empty())
        return 1;
    CTextPoint from = range.begin.GetDocPos().GetPos();
    CTextPoint to = range.begin == range.end ? from : range.end.GetDocPos().GetPos();
    if (to < from)
        std::swap(from, to);
    for (const auto& [start, end] : m_readOnly)
        if (from <= end && start <= to)
            return 0;
    return 1;
}

bool CRenderView::IsInPair(const CViewTextIterator& pos)
{
    return std::any_of(m_pairs.begin(), m_pairs.end(),
                       [&](const SViewRange& range)
                       { return range.begin.GetPos() <= pos.GetPos() && pos.GetPos() < range.end.GetPos(); });
}

Win::RECT CRenderView::GetLinkRect(int)
{
    const Win::RECT& rc = m_options.rcText;
    return Win::RECT{rc.right - 12 * m_charSize.m_nWidth, rc.top, rc.right, rc.bottom};
}

} // namespace QM::Editor::RenderTest
