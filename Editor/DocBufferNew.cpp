#include "Editor/DocBufferNew.h"

#include "Editor/ChangeContext.h"
#include "Editor/DocTextSnapshot.h"
#include "Editor/LoggedStep.h"
#include "Logger/Logger.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::Editor
{

using QM::Base::CException;
using QM::Base::CTextPoint;
namespace Failure = QM::Base::BufferFailure;

namespace
{

constexpr const char* kDocBufferSource = "Components/Module/DocBufferNew";

// Runs one labelled step of a deletion.
template <class TStep> void RunDeleteStep(int nLabel, TStep&& fnStep)
{
    RunLoggedStep(L"error text delete ", nLabel, std::forward<TStep>(fnStep));
}

// A position the buffer can work at: on this buffer's lines, inside a line or at its end.
void RequireEditPosition(const CTextIterator& it, const std::vector<CDocLine*>& lines)
{
    QM_BUFFER_REQUIRE(&it.m_buffer == &lines, "&it.m_buffer == &m_Text", __LINE__, kDocBufferSource);
    QM_BUFFER_REQUIRE(it.ValidPos(it.m_pos.x, it.m_pos.y), "it.ValidPos(it.m_pos.x, it.m_pos.y)", __LINE__,
                      kDocBufferSource);
}

} // namespace

CDocBufferNew::CDocBufferNew(const std::wstring& sText) : CDocTextBuffer(sText)
{
    RecountLineBreaks();
}

CDocBufferNew::CDocBufferNew(CDocLines&& lines) : CDocTextBuffer(std::move(lines)) {}

CDocBufferNew::~CDocBufferNew()
{
    // The lines an unread snapshot may still read go to it; the others go as ever.
    if (LiveSnapshot())
    {
        try
        {
            ReserveForDeleted(m_Text.size());
            for (CDocLine*& pLine : m_Text)
                HandOverDeleted(pLine);
        }
        catch (const std::exception&)
        {
            // No room to hand them over: they are left to the process rather than freed under the
            // reader.
            for (CDocLine*& pLine : m_Text)
                pLine = nullptr;
        }
    }
    m_nValid = QM::Base::kValidDestroyed;
    IDocBuffer::m_nValid = QM::Base::kValidDestroyed;
}

CTextIterator CDocBufferNew::Begin()
{
    return CDocTextBuffer::Begin();
}

CTextIterator CDocBufferNew::End()
{
    return CDocTextBuffer::End();
}

CLineIterator CDocBufferNew::LineBegin()
{
    return CDocTextBuffer::LineBegin();
}

CLineIterator CDocBufferNew::LineEnd()
{
    return CDocTextBuffer::LineEnd();
}

std::wstring CDocBufferNew::GetText(const SDocRange& range, const std::wstring& sLineBreak)
{
    return GetText(range.begin, range.end, sLineBreak);
}

std::wstring CDocBufferNew::GetText(const CTextIterator& from, const CTextIterator& to,
                                    const std::wstring& sLineBreak)
{
    if (!(from < to) || &from.m_buffer != &m_Text || &to.m_buffer != &m_Text ||
        !from.ValidPos(from.m_pos.x, from.m_pos.y) || !to.ValidPos(to.m_pos.x, to.m_pos.y))
        return CDocTextBuffer::GetText(from, to, sLineBreak);
    // Line by line, each run of cells at once, not cell by cell through an iterator.
    std::wstring sResult;
    for (int nLine = from.m_pos.y; nLine <= to.m_pos.y; ++nLine)
    {
        const size_t nFirst = nLine == from.m_pos.y ? from.m_pos.x : 0;
        const size_t nEnd = nLine == to.m_pos.y ? to.m_pos.x : std::wstring::npos;
        m_Text[nLine]->AppendText(sResult, nFirst, nEnd);
        if (nLine < to.m_pos.y)
            sResult += sLineBreak;
    }
    return sResult;
}

template <class TBreakOf> std::wstring CDocBufferNew::JoinLines(TBreakOf&& fnBreakAfter) const
{
    // Sized first and filled in place: the text of a large document is one block written once.
    size_t nSize = 0;
    for (size_t nLine = 0; nLine < m_Text.size(); ++nLine)
        nSize += m_Text[nLine]->m_Chars.size() + (nLine + 1 < m_Text.size() ? fnBreakAfter(m_Text[nLine]).size() : 0);
    std::wstring sResult = PresizedText(nSize);
    wchar_t* p = sResult.data();
    for (size_t nLine = 0; nLine < m_Text.size(); ++nLine)
    {
        const auto& cells = m_Text[nLine]->m_Chars;
        cells.ForEachWord(0, cells.size(), [&](std::uint32_t nWord) { *p++ = CellWord::SChar::Get(nWord); });
        if (nLine + 1 < m_Text.size())
        {
            const std::wstring_view sBreak = fnBreakAfter(m_Text[nLine]);
            p = std::copy(sBreak.begin(), sBreak.end(), p);
        }
    }
    return sResult;
}

std::wstring CDocBufferNew::GetText(const std::wstring& sLineBreak)
{
    return JoinLines([&](const CDocLine*) { return std::wstring_view(sLineBreak); });
}

std::shared_ptr<ITextSnapshot> CDocBufferNew::TakeSnapshot(const std::wstring& sLineBreak)
{
    // A line carries the mark of one snapshot at a time.
    if (LiveSnapshot())
        return IDocBuffer::TakeSnapshot(sLineBreak);
    auto pLines = std::make_shared<CDocSnapshotLines>(m_Text, sLineBreak);
    m_pSnapshot = pLines;
    return std::make_shared<CDocTextSnapshot>(std::move(pLines));
}

std::size_t CDocBufferNew::SnapshotBytes()
{
    return m_pSnapshot ? m_pSnapshot->HeldBytes() : 0;
}

CDocSnapshotLines* CDocBufferNew::LiveSnapshot()
{
    if (m_pSnapshot && m_pSnapshot->IsDone())
        m_pSnapshot.reset();
    return m_pSnapshot.get();
}

void CDocBufferNew::KeepForSnapshot(CDocLine& line)
{
    if (CDocSnapshotLines* pSnapshot = LiveSnapshot())
        pSnapshot->KeepBeforeChange(line);
}

void CDocBufferNew::ReserveForDeleted(std::size_t nLines)
{
    if (CDocSnapshotLines* pSnapshot = LiveSnapshot())
        pSnapshot->ReserveDeleted(nLines);
}

void CDocBufferNew::HandOverDeleted(CDocLine*& pLine) noexcept
{
    if (m_pSnapshot && m_pSnapshot->TakeDeleted(pLine))
        pLine = nullptr;
}

int CDocBufferNew::GetLinesCount()
{
    return CDocTextBuffer::GetLinesCount();
}

std::wstring CDocBufferNew::GetFileText(const std::wstring& sDefault)
{
    return JoinLines([&](const CDocLine* pLine) { return QM::Base::LineBreakText(pLine->m_eLineBreak, sDefault); });
}

std::vector<QM::Base::ELineBreak> CDocBufferNew::GetLineBreaks(int nFirst, int nCount)
{
    QM_BUFFER_REQUIRE(0 <= nFirst && 0 <= nCount && nFirst + nCount <= GetLinesCount(),
                      "0 <= nFirst && 0 <= nCount && nFirst + nCount <= GetLinesCount()", __LINE__,
                      kDocBufferSource);
    std::vector<QM::Base::ELineBreak> aBreaks;
    aBreaks.reserve(static_cast<size_t>(nCount));
    for (int i = nFirst; i < nFirst + nCount; ++i)
        aBreaks.push_back(m_Text[i]->m_eLineBreak);
    return aBreaks;
}

void CDocBufferNew::SetLineBreaks(int nFirst, const std::vector<QM::Base::ELineBreak>& aBreaks)
{
    const int nCount = static_cast<int>(aBreaks.size());
    QM_BUFFER_REQUIRE(0 <= nFirst && nFirst + nCount <= GetLinesCount(),
                      "0 <= nFirst && nFirst + nCount <= GetLinesCount()", __LINE__, kDocBufferSource);
    for (int i = 0; i < nCount; ++i)
    {
        CDocLine& line = *m_Text[nFirst + i];
        CountBreak(line.m_eLineBreak, -1);
        line.m_eLineBreak = aBreaks[i];
        CountBreak(line.m_eLineBreak, 1);
    }
}

std::array<int, QM::Base::kLineBreakKinds> CDocBufferNew::CountLineBreaks()
{
    if (!m_bBreaksCounted)
        RecountLineBreaks();
    std::array<int, QM::Base::kLineBreakKinds> anCounts = m_anLineBreaks;
    // Nothing follows the last line: whatever it keeps is not written.
    --anCounts[static_cast<size_t>(m_Text.back()->m_eLineBreak)];
    return anCounts;
}

void CDocBufferNew::RecountLineBreaks()
{
    m_anLineBreaks.fill(0);
    m_bBreaksCounted = true;
    for (const CDocLine* pLine : m_Text)
        CountBreak(pLine->m_eLineBreak, 1);
}

void CDocBufferNew::TakeLineBreakCounts(const std::array<int, QM::Base::kLineBreakKinds>& anCounts)
{
    if (m_bBreaksCounted || m_bChangedUncounted)
        return;
    m_anLineBreaks = anCounts;
    m_bBreaksCounted = true;
}

void CDocBufferNew::Reserved(const CTextIterator&, const CTextIterator&, const std::wstring&)
{
    throw QM::Base::CNotImplementedYetError(191, kDocBufferSource);
}

CTextIterator CDocBufferNew::InsertText(const CTextIterator& pos, const std::wstring& sText)
{
    return RunChange([&] { return Insert(pos, sText); });
}

CTextIterator CDocBufferNew::Insert(const CTextIterator& pos, const std::wstring& sText)
{
    // A position off the text would move cells that do not exist; refuse it
    // before anyone is told of a change.
    RequireEditPosition(pos, m_Text);

    // Our own copy: a listener may move the caller's iterator while we work.
    const CTextIterator at(pos);
    const CTextPoint pt = at.m_pos;

    sigBeforeTextChange();
    sigBeforeTextInsert(at, static_cast<int>(sText.size()));
    // A listener may have edited the text meanwhile; the position must still lie on it.
    RequireEditPosition(at, m_Text);

    CDocLine& line = *m_Text[pt.y];
    KeepForSnapshot(line);
    CTextIterator end(at);
    if (sText.empty())
    {
        // Nothing changes.
    }
    else if (sText.find_first_of(L"\r\n") == std::wstring::npos)
    {
        m_lineHashes.BeforeChange(line);
        // No break: new cells go into the line itself.
        line.m_Chars.InsertText(static_cast<size_t>(pt.x), sText);
        end.m_pos.x = pt.x + static_cast<int>(sText.size());
    }
    else
    {
        std::vector<std::wstring_view> pieces;
        QM::Base::ForEachLineOfText(sText, [&](size_t nFirst, size_t nCount, QM::Base::ELineBreak)
                                    { pieces.push_back(std::wstring_view(sText).substr(nFirst, nCount)); });

        // Everything that can fail to allocate is made before the text is touched.
        // Every line made of the one broken here ends as it did, whatever breaks the text had.
        std::vector<std::unique_ptr<CDocLine>> newLines;
        newLines.reserve(pieces.size() - 1);
        for (size_t i = 1; i < pieces.size(); ++i)
            newLines.push_back(std::make_unique<CDocLine>(pieces[i], line.m_eLineBreak));
        const CDocLine first(pieces[0]);
        CDocLine& last = *newLines.back();
        const size_t nTail = line.m_Chars.size() - pt.x;
        // In the form the cells they take need: a narrow line widened later could fail after
        // the cut.
        last.m_Chars.ReserveFor(last.m_Chars.size() + nTail, line.m_Chars.begin() + pt.x, line.m_Chars.end());
        line.m_Chars.ReserveFor(pt.x + first.m_Chars.size(), first.m_Chars.begin(), first.m_Chars.end());
        m_Text.reserve(m_Text.size() + newLines.size());
        std::vector<CDocLine*> raw;
        raw.reserve(newLines.size());
        for (auto& pLine : newLines)
            raw.push_back(pLine.get());
        m_lineHashes.BeforeChange(line);
        m_lineHashes.Made(raw);

        // The rest of the line moves behind the last inserted line; the first
        // inserted piece takes its place.
        last.m_Chars.insert(last.m_Chars.end(), line.m_Chars.begin() + pt.x, line.m_Chars.end());
        line.m_Chars.erase(line.m_Chars.begin() + pt.x, line.m_Chars.end());
        line.m_Chars.insert(line.m_Chars.end(), first.m_Chars.begin(), first.m_Chars.end());
        m_Text.insert(m_Text.begin() + pt.y + 1, raw.begin(), raw.end());
        for (auto& pLine : newLines)
            (void)pLine.release();
        CountBreak(line.m_eLineBreak, static_cast<int>(raw.size()));
        ShiftRecoloured(pt.y, static_cast<int>(raw.size()));
        end.m_pos = CTextPoint(static_cast<int>(pieces.back().size()), pt.y + static_cast<int>(raw.size()));
    }

    sigAfterTextInsert(at, end);
    CInsertContext context(pt, sText);
    sigAfterTextChange(&context);
    return end;
}

void CDocBufferNew::DeleteText(SDocRange& range)
{
    DeleteText(range.begin, range.end);
}

void CDocBufferNew::DeleteText(CTextIterator& from, CTextIterator& to)
{
    if (!(from < to))
        return;
    RunChange([&] { Delete(from, to); });
}

void CDocBufferNew::Delete(CTextIterator& from, CTextIterator& to)
{
    QM::Log::CSpecialFuncStackWriter scope("QM::Editor::CDocBufferNew::DeleteText");
    if (!(from < to))
        return;
    try
    {
        // The range is checked before anyone is told of a deletion that could
        // not happen.
        RequireEditPosition(from, m_Text);
        QM_BUFFER_REQUIRE(to < End() || to == End(), "EndIt < End() || EndIt == End()", 51, kDocBufferSource);
        RequireEditPosition(to, m_Text);
        const CTextPoint start = from.m_pos;
        const CTextPoint stop = to.m_pos;

        RunDeleteStep(1, [&] { sigBeforeTextChange(); });
        RunDeleteStep(2, [&] { sigBeforeTextDelete(from, to); });

        int nCount = 0;
        RunDeleteStep(3, [&] { nCount = RemoveSpan(start, stop); });

        RunDeleteStep(4, [&] { sigAfterTextDelete(from, nCount); });
        CDeleteContext context(start, stop);
        RunDeleteStep(5, [&] { sigAfterTextChange(&context); });
        RunDeleteStep(6, [&] { to = from; });
        RunDeleteStep(7, [&] { sigTextDeleted(from, nCount); });
    }
    catch (const CException& e)
    {
        QM::Log::CSpecialMessageWriter(L"error text delete 0 - sel: -" + std::to_wstring(from.m_pos.x) +
                                       L";" + std::to_wstring(from.m_pos.y) + L"; - " +
                                       std::to_wstring(to.m_pos.x) + L";" + std::to_wstring(to.m_pos.y) +
                                       L"; - " + e.GetMessage());
        throw CException(e);
    }
}

int CDocBufferNew::RemoveSpan(const CTextPoint& start, const CTextPoint& stop)
{
    // A listener may have edited the text since the range was checked; it must still lie on it.
    CTextIterator itStart(Begin()), itStop(Begin());
    itStart.m_pos = start;
    itStop.m_pos = stop;
    RequireEditPosition(itStart, m_Text);
    RequireEditPosition(itStop, m_Text);
    const int nCount = itStop.Distance(itStart);

    CDocLine& line = *m_Text[start.y];
    KeepForSnapshot(line);
    m_lineHashes.BeforeChange(line);
    if (start.y == stop.y)
    {
        line.m_Chars.erase(line.m_Chars.begin() + start.x, line.m_Chars.begin() + stop.x);
        return nCount;
    }
    ReserveForDeleted(static_cast<std::size_t>(stop.y - start.y));
    // The rest of the end line joins the start line; the lines after the start go.
    const auto& tail = m_Text[stop.y]->m_Chars;
    line.m_Chars.ReserveFor(start.x + (tail.size() - stop.x), tail.begin() + stop.x, tail.end());
    line.m_Chars.erase(line.m_Chars.begin() + start.x, line.m_Chars.end());
    line.m_Chars.insert(line.m_Chars.end(), tail.begin() + stop.x, tail.end());
    // The joined line ends as the later one did; the breaks between go.
    for (int y = start.y; y < stop.y; ++y)
        CountBreak(m_Text[y]->m_eLineBreak, -1);
    line.m_eLineBreak = m_Text[stop.y]->m_eLineBreak;
    for (int y = start.y + 1; y <= stop.y; ++y)
    {
        m_lineHashes.Forget(m_Text[y]);
        HandOverDeleted(m_Text[y]);
    }
    DeleteLines(start.y + 1, stop.y + 1);
    ShiftRecoloured(start.y, start.y - stop.y);
    return nCount;
}

void CDocBufferNew::SetText(const std::wstring& sText)
{
    // The new lines are made first, so the buffer is never left without one.
    std::vector<CDocLine*> lines = QM::Base::SplitTextIntoLines<CDocLine>(sText);
    ReserveForDeleted(m_Text.size());
    std::swap(m_Text, lines);
    m_lineHashes.TakeAllAsOpened();
    for (CDocLine* pLine : lines)
    {
        HandOverDeleted(pLine);
        delete pLine;
    }
    RecountLineBreaks();
    // None of the cells written before is left: the views lay the new text out whole.
    m_nRecolouredFirst = INT_MAX;
    m_nRecolouredLast = -1;
    RunChange([&] { sigTextReset(); });
}

template <class TWrite>
void CDocBufferNew::ForEachCellOfSpan(int x1, int y1, int x2, int y2, TWrite&& fnWrite)
{
    CTextIterator it(Begin()), itEnd(Begin());
    it.SetPos(x1, y1);
    itEnd.SetPos(x2, y2);
    if (it == itEnd)
        return;
    // The first cell must exist: a start off its line fails here, as the walk
    // itself would before writing anything.
    (void)*it;
    // A walk that starts after its end, or aims at a column off its line,
    // would run to the end of the buffer colouring everything and then fail.
    // Fail the same way, but before a single cell is written.
    if (itEnd < it || !itEnd.ValidPos(x2, y2))
        Failure::RaiseWide(L"Can't increment Doc Iterator!!!", 317, Failure::kIteratorSource);

    // Both ends are on the text: the cells the walk would visit, line by line.
    // Line ends are skipped, as writing into the iterator's own line-end record
    // changes nothing.
    for (int y = y1; y <= y2; ++y)
    {
        KeepForSnapshot(*m_Text[y]);
        auto& chars = m_Text[y]->m_Chars;
        const size_t nFirst = y == y1 ? static_cast<size_t>(x1) : 0;
        const size_t nEnd = y == y2 ? static_cast<size_t>(x2) : chars.size();
        bool bChanged = false;
        for (size_t i = nFirst; i < nEnd; ++i)
        {
            SDocCharData cell = chars[i];
            if (fnWrite(cell))
            {
                chars.Set(i, cell);
                bChanged = true;
            }
        }
        if (bChanged)
            NoteRecoloured(y);
    }
}

void CDocBufferNew::ShiftRecoloured(int y, int nCount)
{
    if (m_nRecolouredLast < m_nRecolouredFirst || nCount == 0)
        return;
    const auto shift = [&](int n)
    {
        if (n <= y)
            return n;
        // Lines removed: those joined into y are y now, the ones after move up.
        if (nCount < 0)
            return n <= y - nCount ? y : n + nCount;
        return n + nCount;
    };
    m_nRecolouredFirst = shift(m_nRecolouredFirst);
    // A split line's cells after the break went to its last new line: a range that holds the
    // split line reaches that one too.
    m_nRecolouredLast = nCount > 0 && m_nRecolouredLast == y ? y + nCount : shift(m_nRecolouredLast);
}

bool CDocBufferNew::TakeRecolouredLines(int* pnFirst, int* pnEnd)
{
    const bool bAny = m_nRecolouredFirst <= m_nRecolouredLast;
    *pnFirst = bAny ? m_nRecolouredFirst : 0;
    *pnEnd = bAny ? m_nRecolouredLast + 1 : 0;
    m_nRecolouredFirst = INT_MAX;
    m_nRecolouredLast = -1;
    return bAny;
}

namespace
{

// The looks that changes of looks gave lately on this thread: a colouring run writes every region
// it parsed again, two spans a region, mostly with the looks the cells already have. Look numbers
// are never taken back, so what is kept never goes stale.
class CLookChanges
{
public:
    // The number of the look that nChange (a change's own 21-bit key) makes of look nOld, when
    // it was kept.
    bool Find(std::uint32_t nOld, std::uint32_t nChange, std::uint32_t* pnNew) const
    {
        const SEntry& entry = m_aEntries[Slot(nOld, nChange)];
        if (!entry.bHeld || entry.nKey != Key(nOld, nChange))
            return false;
        *pnNew = entry.nNew;
        return true;
    }
    void Keep(std::uint32_t nOld, std::uint32_t nChange, std::uint32_t nNew)
    {
        m_aEntries[Slot(nOld, nChange)] = SEntry{Key(nOld, nChange), static_cast<std::uint16_t>(nNew), true};
    }

private:
    struct SEntry
    {
        std::uint32_t nKey = 0;
        std::uint16_t nNew = 0;
        bool bHeld = false;
    };
    static std::uint32_t Key(std::uint32_t nOld, std::uint32_t nChange) { return (nOld << 21) | nChange; }
    static std::size_t Slot(std::uint32_t nOld, std::uint32_t nChange)
    {
        return (Key(nOld, nChange) * 2654435761u) >> (32 - kSlotBits);
    }
    static constexpr int kSlotBits = 8;
    std::array<SEntry, std::size_t(1) << kSlotBits> m_aEntries{};
};

CLookChanges& LookChangesOfThisThread()
{
    thread_local CLookChanges changes;
    return changes;
}

// Writes cells' looks changed by fnChange (a change to a Win::SCellLook whose own key, in 21
// bits, is nChange), asking for the new look once for each run of cells that had the same look,
// not once per cell, and the table of looks only for a change not made lately.
template <class TChange> class CLookWriter
{
public:
    CLookWriter(std::uint32_t nChange, TChange fnChange) : m_nChange(nChange), m_fnChange(std::move(fnChange)) {}

    // True when the cell's look changed.
    bool operator()(SDocCharData& cell)
    {
        const std::uint32_t nOld = cell.nLook;
        if (nOld != m_nLastOld)
        {
            m_nLastOld = nOld;
            CLookChanges& changes = LookChangesOfThisThread();
            if (!changes.Find(nOld, m_nChange, &m_nLastNew))
            {
                Win::SCellLook look = CellLookOf(nOld);
                m_fnChange(look);
                m_nLastNew = CellLookNumber(look);
                changes.Keep(nOld, m_nChange, m_nLastNew);
            }
        }
        cell.nLook = m_nLastNew;
        return m_nLastNew != nOld;
    }

private:
    const std::uint32_t m_nChange;
    TChange m_fnChange;
    std::uint32_t m_nLastOld = UINT32_MAX;
    std::uint32_t m_nLastNew = 0;
};

} // namespace

void CDocBufferNew::SetFontColor(int x1, int y1, int x2, int y2, int nFlags, Win::COLORREF crBack,
                                 Win::COLORREF crText)
{
    // The palette is asked once for the span, not once per cell.
    const CCellColors colors = CCellColors::Of(crBack, crText);
    // A cell keeps the two flag bits the painter reads; any other bit would make every span
    // read as changed.
    const auto nCellFlags = static_cast<std::uint8_t>(static_cast<std::uint32_t>(nFlags) & 3u);
    // Equal look numbers, equal looks: a span painted again reads unchanged without asking the
    // palette.
    ForEachCellOfSpan(x1, y1, x2, y2,
                      CLookWriter(
                          // Colours and flags: bit 20 set, the flags above the palette number.
                          (1u << 20) | (std::uint32_t(nCellFlags) << 16) | colors.m_nIndex,
                          [&](Win::SCellLook& look)
                          {
                              look.nFlags = nCellFlags;
                              look.nColors = colors.m_nIndex;
                          }));
}

void CDocBufferNew::SetCharTag(int x1, int y1, int x2, int y2, int nStyleTag)
{
    const auto nTag = static_cast<std::int8_t>(CellStyleTag(nStyleTag));
    // A tag: bit 20 clear, the tag's byte.
    ForEachCellOfSpan(x1, y1, x2, y2, CLookWriter(std::uint32_t(std::uint8_t(nTag)),
                                                  [&](Win::SCellLook& look) { look.nTag = nTag; }));
}

} // namespace QM::Editor
