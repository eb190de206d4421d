#include "Lib/testing/FakeTextView.h"

#include <memory>
#include <stdexcept>

namespace QM::Editor::Test
{

using QM::Base::CTextPoint;

namespace
{

[[noreturn]] void RefuseEdit()
{
    throw std::logic_error("the test document is read-only");
}

} // namespace

std::wstring CFakeTextDocument::GetText(const SDocRange& range, const std::wstring& sLineBreak)
{
    return CDocTextBuffer::GetText(range.begin, range.end, sLineBreak);
}

std::wstring CFakeTextDocument::GetText(const CTextIterator& from, const CTextIterator& to,
                                        const std::wstring& sLineBreak)
{
    return CDocTextBuffer::GetText(from, to, sLineBreak);
}

std::wstring CFakeTextDocument::GetText(const std::wstring& sLineBreak)
{
    return CDocTextBuffer::GetText(sLineBreak);
}

void CFakeTextDocument::DeleteText(SDocRange&)
{
    RefuseEdit();
}

void CFakeTextDocument::DeleteText(CTextIterator&, CTextIterator&)
{
    RefuseEdit();
}

void CFakeTextDocument::Reserved(const CTextIterator&, const CTextIterator&, const std::wstring&)
{
    RefuseEdit();
}

CTextIterator CFakeTextDocument::InsertText(const CTextIterator&, const std::wstring&)
{
    RefuseEdit();
}

CFakeViewBuffer::CFakeViewBuffer(CDocTextBuffer& text, IDocBuffer& doc, ICharSizeInfo* pCharSize)
    : m_text(text), m_doc(doc), m_pCharSize(pCharSize)
{
    Rebuild();
    m_inserted =
        doc.sigAfterTextInsert.connect([this](const CTextIterator&, const CTextIterator&) { Rebuild(); });
    m_deleted = doc.sigAfterTextDelete.connect([this](const CTextIterator&, int) { Rebuild(); });
    m_reset = doc.sigTextReset.connect([this] { Rebuild(); });
}

CFakeViewBuffer::~CFakeViewBuffer() = default;

void CFakeViewBuffer::Rebuild()
{
    for (CViewLine* pLine : m_Text)
        delete pLine;
    m_Text.clear();
    const int nWidth = m_pCharSize->GetDefaultCharSize().cx;
    for (int y = 0; y < m_text.GetLinesCount(); ++y)
    {
        CTextIterator start(m_text.Begin());
        start.m_pos = CTextPoint(0, y);
        auto pLine = std::make_unique<CViewLine>(start, m_pCharSize);
        const auto& cells = m_text.m_Text[y]->m_Chars;
        const int nLength = static_cast<int>(cells.size());
        for (int x = 0; x < nLength; ++x)
        {
            SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(cells[x].ch);
            cell.rc.left = x * nWidth;
            cell.rc.right = x * nWidth + nWidth;
            pLine->Cells().push_back(cell);
        }
        if (nLength > 0)
            pLine->Zones().push_back(SDocZone{0, CTextPoint(0, y), CTextPoint(nLength, y), kZoneLinear});
        pLine->Zones().push_back(
            SDocZone{nLength, CTextPoint(nLength, y), CTextPoint(nLength + 1, y), kZoneLineEnd});
        m_Text.push_back(pLine.release());
    }
}

CViewTextIterator CFakeViewBuffer::At(int x, int y)
{
    CViewTextIterator it(CViewTextBuffer::Begin());
    it.m_pos = CTextPoint(x, y);
    return it;
}

CFakeViewEdit::CFakeViewEdit(CDocTextBuffer& text, IDocBuffer& doc, IUndoRedo* pUndo)
    : m_doc(doc), m_pUndo(pUndo), m_viewBuffer(text, doc, &m_charSize),
      m_sel(m_viewBuffer.At(0, 0), m_viewBuffer.At(0, 0), false)
{
}

void CFakeViewEdit::SetSel(const SViewRange& range, bool bNotify)
{
    m_sel = range;
    if (m_sel.begin == m_sel.end)
        m_sel.m_bBlock = false;
    if (bNotify)
    {
        ++m_nNotifiedSelections;
        sigSelectionChanged();
    }
}

SViewRange CFakeViewEdit::Range(int x1, int y1, int x2, int y2, bool bBlock)
{
    return SViewRange(m_viewBuffer.At(x1, y1), m_viewBuffer.At(x2, y2), bBlock);
}

void CFakeViewEdit::Select(int x1, int y1, int x2, int y2, bool bBlock)
{
    m_sel = Range(x1, y1, x2, y2, bBlock);
}

std::string PosOf(const CTextIterator& it)
{
    return "(" + std::to_string(it.m_pos.x) + "," + std::to_string(it.m_pos.y) + ")";
}

std::string PosOf(const CViewTextIterator& it)
{
    return "(" + std::to_string(it.m_pos.x) + "," + std::to_string(it.m_pos.y) + ")";
}

} // namespace QM::Editor::Test
