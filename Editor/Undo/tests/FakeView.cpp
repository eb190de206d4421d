#include "FakeView.h"
#include "Lib/testing/TempUserData.h"

#include "Editor/Undo/URRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace QM::Editor::Test
{

using QM::Base::CTextPoint;

namespace
{

// Logs go to a throw-away data folder, never the developer's.
using QM::Testing::CTempUserData;
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new CTempUserData);

} // namespace

CFakeViewBuffer::CFakeViewBuffer(CDocBufferNew& doc, ICharSizeInfo* pCharSize)
    : m_doc(doc), m_pCharSize(pCharSize)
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
    for (int y = 0; y < m_doc.GetLinesCount(); ++y)
    {
        CTextIterator start(m_doc.Begin());
        start.m_pos = CTextPoint(0, y);
        auto pLine = std::make_unique<CViewLine>(start, m_pCharSize);
        const auto& cells = m_doc.m_Text[y]->m_Chars;
        const int nLength = static_cast<int>(cells.size());
        for (int x = 0; x < nLength; ++x)
        {
            SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(cells[x].ch);
            cell.rc.left = x * nWidth;
            cell.rc.right = x * nWidth + nWidth;
            pLine->m_Chars.push_back(cell);
        }
        if (nLength > 0)
            pLine->m_zones.push_back(SDocZone{0, CTextPoint(0, y), CTextPoint(nLength, y), kZoneLinear});
        pLine->m_zones.push_back(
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

CFakeViewEdit::CFakeViewEdit(CDocBufferNew& doc, IUndoRedo& undo)
    : m_doc(doc), m_undo(undo), m_viewBuffer(doc, &m_charSize),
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

void RunCommand(CFakeViewEdit& view, const std::function<void(IURBase& group, SViewRange& sel)>& fn)
{
    auto* pGroup = new CURBase;
    pGroup->Begin(&view, 0);
    SViewRange sel = view.GetSel();
    fn(*pGroup, sel);
    view.SetSel(sel, true);
    pGroup->End(true);
}

void Type(CFakeViewEdit& view, const std::wstring& sText)
{
    RunCommand(view,
               [&](IURBase& group, SViewRange& sel)
               {
                   if (sel.begin != sel.end)
                       group.Add(new CURDelete(&view, sel));
                   group.Add(new CURInsert(&view, sel, sText));
                   // The caret follows the typed text.
                   sel.begin = sel.end;
               });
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
