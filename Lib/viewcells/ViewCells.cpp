// View iterators: reading cells with their vertical place, hit-testing pixel
// points, and mapping view positions to and from document positions through
// the document zones of the view lines; the selection record built on them.

#include "Lib/viewcells/ViewCells.h"

#include "Lib/buffer/BlockPool.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/CharSizeInfo.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <memory>
#include <mutex>
#include <utility>

namespace QM::Editor
{

using QM::Base::CTextPoint;
namespace BufferFailure = QM::Base::BufferFailure;
using ViewFailure::kViewIteratorSource;

namespace
{

// The size of one character cell on a line; every built line has the view's
// character sizes, so a line without them is a broken line.
Win::SIZE CellSizeOf(const CViewLine& line)
{
    ICharSizeInfo* pCharSize = line.CharSize();
    QM_BUFFER_REQUIRE(pCharSize != nullptr, "line.m_pCharSize != nullptr", __LINE__, kViewIteratorSource);
    return pCharSize->GetDefaultCharSize();
}

// The zone that shows view column nViewX of a line: the one starting last
// at or before it, the later of two starting at the same column. A line
// with no such zone reads as linear from its own document start.
SDocZone ZoneAt(const CViewLine& line, int nViewX)
{
    const SDocZone* pZone = nullptr;
    for (const SDocZone& zone : line.Zones())
        if (zone.nViewX <= nViewX && (!pZone || zone.nViewX >= pZone->nViewX))
            pZone = &zone;
    if (pZone)
        return *pZone;
    SDocZone zone;
    zone.docStart = line.DocStartPos();
    zone.docEnd = zone.docStart;
    return zone;
}

// One document character further, except at the document's end.
void StepPast(CTextIterator& it)
{
    const CTextPoint& pos = it.GetPos();
    if (pos.y >= it.GetLinesCount() - 1 && pos.x >= it.GetLastLineLength())
        return;
    ++it;
}

bool IsRightToLeft(const SViewCharData& cell)
{
    return cell.nRtlDocX != -1;
}

// The plain zones of a line of nLength cells from start: a linear zone over its text, when it
// has any, then its line-end zone.
void MakePlainZonesOf(const CTextPoint& start, int nLength, CDocZones& zones)
{
    const CTextPoint end(start.x + nLength, start.y);
    zones.clear();
    zones.reserve(2);
    if (nLength > 0)
        zones.push_back(SDocZone{0, start, end, kZoneLinear});
    zones.push_back(SDocZone{nLength, end, CTextPoint(end.x + 1, end.y), kZoneLineEnd});
}

// What MakePlainZonesOf then FindZoneIn give, without making the zones: a hit test on a long
// wrapped line asks this of many of its view lines.
bool FindPlainZone(const CTextPoint& start, int nLength, const CTextPoint& pt, SDocZone& zone)
{
    if (pt.y != start.y || pt.x < start.x || pt.x > start.x + nLength)
        return false;
    const CTextPoint end(start.x + nLength, start.y);
    zone = pt.x < end.x ? SDocZone{0, start, end, kZoneLinear}
                        : SDocZone{nLength, end, CTextPoint(end.x + 1, end.y), kZoneLineEnd};
    return true;
}

// The first of zones that covers pt, into zone; false for none.
bool FindZoneIn(const CDocZones& zones, const CTextPoint& pt, SDocZone& zone)
{
    for (const SDocZone& candidate : zones)
        if (candidate.Covers(pt))
        {
            zone = candidate;
            return true;
        }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Lines laid out on demand

// The lines laid out on demand whose cells are built, in the order they were
// built, over every view: when a line beyond the count is built, the one
// built longest ago gives its cells back. The count is far above what one
// paint or one hit test reads, so a reference taken to a line's cells stays
// good for the operation that took it. Every library that compiles this file
// has its own list (component modules bind their own data), so a line names
// the list that holds it.
class CBuiltViewCells
{
public:
    static CBuiltViewCells& Get()
    {
        // Never destroyed: lines may outlive static destruction.
        static auto* pBuilt = new CBuiltViewCells;
        return *pBuilt;
    }

    void Add(CViewLine* pLine)
    {
        CViewLine* pOldest = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            pOldest = m_aLines[m_nNext];
            m_aLines[m_nNext] = pLine;
            m_nNext = (m_nNext + 1) % kCapacity;
        }
        if (pOldest)
            pOldest->DropCells();
    }

    void Remove(const CViewLine* pLine)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find(m_aLines.begin(), m_aLines.end(), pLine);
        if (it != m_aLines.end())
            *it = nullptr;
    }

private:
    static constexpr size_t kCapacity = 1024;

    std::mutex m_mutex;
    std::array<CViewLine*, kCapacity> m_aLines{};
    size_t m_nNext = 0;
};

SViewCharData PlainViewCell(const SDocCharData& docCell, int x, ICharSizeInfo* pCharSize)
{
    SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(docCell.ch);
    cell.rc.left = x;
    cell.rc.right = x + (pCharSize ? pCharSize->GetCharSizeAt(docCell, x).cx : 0);
    return cell;
}

namespace
{

// The zones of a piece of a plain line are its plain ones (a linear zone over its text, then the
// line-end zone where the text stops), kept by none; its end attributes are those of column nCol.
void ClosePlainLine(CViewLine& line, int nCol, int nLine)
{
    line.SetPlainZones();
    line.m_eolAttr1 = nCol;
    line.SetEolAttr2(nLine);
}

} // namespace

void FillPlainLine(const CTextIterator& lineBegin, ICharSizeInfo* pCharSize, int nWrapWidth,
                   std::vector<CViewLine*>& aLines)
{
    CTextIterator it = lineBegin;
    const int nLine = it.GetPos().y;
    const auto& chars = it.m_buffer[nLine]->m_Chars;
    const int nLength = static_cast<int>(chars.size());

    auto pLine = std::make_unique<CViewLine>(it, pCharSize);
    int x = 0;
    int nZoneStart = 0;
    for (int nCol = 0; nCol < nLength; ++nCol)
    {
        int nWidth = pCharSize->GetCharSizeAt(chars[nCol], x).cx;
        if (nWrapWidth > 0 && nCol > nZoneStart && x + 2 * nWidth > nWrapWidth)
        {
            pLine->SetLaidOutOnDemand(nCol - nZoneStart, x);
            pLine->m_bWrapped = true;
            ClosePlainLine(*pLine, nCol, nLine);
            aLines.push_back(pLine.release());
            it.SetPos(nCol, nLine);
            pLine = std::make_unique<CViewLine>(it, pCharSize);
            pLine->m_bFirstViewLine = false;
            nZoneStart = nCol;
            // Measured again where it now stands (a tab's width depends on it).
            x = 0;
            nWidth = pCharSize->GetCharSizeAt(chars[nCol], x).cx;
        }
        x += nWidth;
    }
    if (nLength > nZoneStart)
        pLine->SetLaidOutOnDemand(nLength - nZoneStart, x);
    ClosePlainLine(*pLine, nLength, nLine);
    aLines.push_back(pLine.release());
}

void* CViewLine::operator new(std::size_t nSize)
{
    return QM::Base::TakePooled<CViewLine>(nSize);
}

void CViewLine::operator delete(void* p, std::size_t nSize) noexcept
{
    QM::Base::GivePooled<CViewLine>(p, nSize);
}

CViewLine::CViewLine(const CTextIterator& docStart, ICharSizeInfo* pCharSize)
    : m_docPos(docStart.GetPos()), m_nShared(Win::PointerTripleIndexOf({&docStart.m_buffer, pCharSize, nullptr}))
{
}

CViewLine::CViewLine(const CViewLine& line)
    : m_bPhantom((line.TakeMoves(), line.m_bPhantom)), m_bWrapped(line.m_bWrapped),
      m_bFirstViewLine(line.m_bFirstViewLine), m_bEolAttr(line.m_bEolAttr), m_bOnDemand(line.m_bOnDemand),
      m_bPlainZones(line.m_bPlainZones), m_eolAttr1(line.m_eolAttr1), m_eolAttr2(line.m_eolAttr2),
      m_docPos(line.m_docPos), m_nShared(line.m_nShared), m_nMovesSeen(line.m_nMovesSeen),
      m_nOnDemandLength(line.m_nOnDemandLength), m_nOnDemandRight(line.m_nOnDemandRight)
{
    if (!line.m_pHeld)
        return;
    // Built cells belong to the built list through their line: the copy builds its own when
    // read; the list names only the line it holds.
    SViewLineHeld& held = Held();
    if (!m_bOnDemand)
        held.cells = line.m_pHeld->cells;
    held.zones = line.m_pHeld->zones;
    TrimHeld();
}

CViewLine::CViewLine(const CTextPoint& docPos, std::uint32_t nShared, std::uint32_t nMovesSeen, bool bOnDemand,
                     int nLength, int nRight, bool bWrapped, bool bFirstViewLine)
    : m_bWrapped(bWrapped), m_bFirstViewLine(bFirstViewLine), m_bOnDemand(bOnDemand), m_bPlainZones(true),
      m_eolAttr1(docPos.x + (bOnDemand ? nLength : 0)), m_eolAttr2(docPos.y), m_docPos(docPos), m_nShared(nShared),
      m_nMovesSeen(nMovesSeen), m_nOnDemandLength(nLength), m_nOnDemandRight(nRight)
{
}

bool CViewLine::IsPlainRecord() const
{
    return m_nValid == QM::Base::kValidAlive && !m_bPhantom && !m_bEolAttr && !m_bCellsBuilt && m_bPlainZones &&
           !m_pHeld && m_eolAttr1 == m_docPos.x + PlainLength() && m_eolAttr2 == m_docPos.y;
}

// ---------------------------------------------------------------------------
// CViewLines

CViewLine* CViewLines::Make(SSlot& slot) const
{
    auto* pLine = new CViewLine(slot.DocPos(), SharedOf(slot), MovesSeenOf(slot), slot.Has(SSlot::kOnDemand),
                                slot.Length(), slot.Right(), slot.Has(SSlot::kWrapped),
                                slot.Has(SSlot::kFirstViewLine));
    slot = SSlot::Of(pLine);
    if (++m_nMade == m_nMany && m_fnMany)
        m_fnMany();
    return pLine;
}

const CViewLineMoves* CViewLines::MovesOf(const SSlot& slot) const
{
    const std::uint32_t nShared = SharedOf(slot);
    return nShared == 0 ? nullptr : static_cast<const CViewLineMoves*>(Win::PointerTripleAt(nShared).p2);
}

std::uint32_t CViewLines::MovesSeenOf(const SSlot& slot) const
{
    // A record keeps the low bits of the count; the count itself is the latest one with them.
    const CViewLineMoves* pMoves = MovesOf(slot);
    if (!pMoves)
        return slot.MovesLow();
    const std::uint32_t nCount = pMoves->Count();
    return nCount - ((nCount - slot.MovesLow()) & static_cast<std::uint32_t>(SSlot::kMovesMask));
}

bool CViewLines::SharedSlotOf(std::uint32_t nShared, std::size_t& nSlot)
{
    for (nSlot = 0; nSlot < m_aShared.size(); ++nSlot)
        if (m_aShared[nSlot] == nShared)
            return true;
    if (m_aShared.size() == SSlot::kSharedSlots)
        return false;
    m_aShared.push_back(nShared);
    return true;
}

bool CViewLines::TryRecord(SSlot& slot)
{
    CViewLine* pLine = slot.Line();
    if (!pLine || pLine->m_nValid != QM::Base::kValidAlive)
        return false;
    // Cells built for a read are built again by the next one; the empty block a read of an empty
    // line's cells makes (it has no cells to build) goes too.
    pLine->ReleaseCells();
    pLine->TrimHeld();
    // Where the line stands now decides whether a record can name it.
    pLine->TakeMoves();
    if (!pLine->IsPlainRecord())
        return false;
    const auto fits = [](int n, std::uint32_t nMax) { return n >= 0 && static_cast<std::uint32_t>(n) <= nMax; };
    if (!SSlot::Fits(pLine->m_docPos) || !fits(pLine->m_nOnDemandLength, SSlot::kLengthMax) ||
        !fits(pLine->m_nOnDemandRight, SSlot::kRightMax))
        return false;
    const CViewLineMoves* pMoves = pLine->FollowedMoves();
    if (pMoves ? pMoves->Count() - pLine->m_nMovesSeen > SSlot::kMovesMask : pLine->m_nMovesSeen > SSlot::kMovesMask)
        return false;
    std::size_t nShared = 0;
    if (!SharedSlotOf(pLine->m_nShared, nShared))
        return false;
    SSlot record;
    record.nLow = SSlot::kRecord | (pLine->m_bWrapped ? SSlot::kWrapped : 0u) |
                  (pLine->m_bFirstViewLine ? SSlot::kFirstViewLine : 0u) | (pLine->m_bOnDemand ? SSlot::kOnDemand : 0u);
    record.SetSharedSlot(nShared);
    record.SetDocPos(pLine->m_docPos);
    record.SetSizes(pLine->m_nOnDemandLength, pLine->m_nOnDemandRight);
    record.SetMoves(pLine->m_nMovesSeen);
    delete pLine;
    slot = record;
    return true;
}

void CViewLines::TakeRecordMoves(SSlot& slot) const
{
    const CViewLineMoves* pMoves = MovesOf(slot);
    if (!pMoves)
        return;
    const std::uint32_t nSeen = MovesSeenOf(slot);
    if (nSeen == pMoves->Count())
        return;
    MoveRecord(slot, pMoves->DeltaSince(nSeen, slot.DocPos().y), pMoves->Count());
}

void CViewLines::MoveRecord(SSlot& slot, int nDelta, std::uint32_t nSeen) const
{
    CTextPoint pos = slot.DocPos();
    pos.y += nDelta;
    if (!SSlot::Fits(pos))
    {
        // The line as an object, made where the record stood, moves as the record would have.
        CViewLine* pLine = Make(slot);
        if (pLine->FollowedMoves())
            pLine->TakeMovesAs(nDelta);
        else
            pLine->MoveBy(nDelta);
        return;
    }
    slot.SetMoves(nSeen);
    slot.SetDocPos(pos);
}

void CViewLines::DeleteLines(std::size_t nFirst, std::size_t nEnd)
{
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const SSlot& slot = Slot(i);
        if (slot.IsObject() && slot.Line() && slot.Line()->m_nValid == QM::Base::kValidAlive)
            delete slot.Line();
    }
    const bool bAll = nFirst == 0 && nEnd == size();
    EraseSlots(nFirst, nEnd);
    if (bAll)
    {
        m_nMade = 0;
        m_aShared.clear();
    }
}

namespace
{

// Slots a gap that has run out takes more than asked for: the next lines laid out there (a
// thousand Enters) move nothing after them.
constexpr std::size_t kGapRoom = 1024;
// A gap larger than this (lines deleted by the thousand) is closed, its slots given up.
constexpr std::size_t kGapKept = 4 * kGapRoom;
// The slots grow by this share of those they have when the gap runs out.
constexpr std::size_t kGrowthShare = 8;

} // namespace

void CViewLines::MoveGap(std::size_t nAt)
{
    if (m_nGap > 0 && nAt != m_nGapAt)
    {
        SSlot* pSlots = m_aSlots.data();
        if (nAt < m_nGapAt)
            std::memmove(pSlots + nAt + m_nGap, pSlots + nAt, (m_nGapAt - nAt) * sizeof(SSlot));
        else
            std::memmove(pSlots + m_nGapAt, pSlots + m_nGapAt + m_nGap, (nAt - m_nGapAt) * sizeof(SSlot));
    }
    m_nGapAt = nAt;
}

void CViewLines::InsertSlots(std::size_t nAt, const SSlot* pSlots, std::size_t nCount)
{
    if (nCount == 0)
        return;
    MoveGap(nAt);
    if (m_nGap < nCount)
    {
        const std::size_t nMore = nCount - m_nGap + kGapRoom;
        // Grown by an eighth, not doubled as the vector would: a large file's stand-ins laid out
        // as wrapped lines take it from one line a document line to nearly two, and a doubling
        // left a 10 MB file's view some 90,000 slots it never used.
        if (m_aSlots.size() + nMore > m_aSlots.capacity())
            m_aSlots.reserve(m_aSlots.size() + std::max(nMore, m_aSlots.size() / kGrowthShare));
        m_aSlots.insert(m_aSlots.begin() + static_cast<std::ptrdiff_t>(m_nGapAt + m_nGap), nMore, SSlot{});
        m_nGap += nMore;
    }
    std::copy(pSlots, pSlots + nCount, m_aSlots.begin() + static_cast<std::ptrdiff_t>(m_nGapAt));
    m_nGapAt += nCount;
    m_nGap -= nCount;
}

void CViewLines::EraseSlots(std::size_t nFirst, std::size_t nEnd)
{
    if (nFirst >= nEnd)
        return;
    MoveGap(nFirst);
    m_nGap += nEnd - nFirst;
    if (m_nGap > kGapKept)
    {
        const auto itGap = m_aSlots.begin() + static_cast<std::ptrdiff_t>(m_nGapAt);
        m_aSlots.erase(itGap, itGap + static_cast<std::ptrdiff_t>(m_nGap));
        m_nGap = 0;
    }
}

void CViewLines::Trim()
{
    if (m_nGap > kGapRoom)
    {
        const auto itGap = m_aSlots.begin() + static_cast<std::ptrdiff_t>(m_nGapAt);
        m_aSlots.erase(itGap, itGap + static_cast<std::ptrdiff_t>(m_nGap - kGapRoom));
        m_nGap = kGapRoom;
    }
    if (m_aSlots.capacity() > m_aSlots.size())
        std::vector<SSlot>(m_aSlots.begin(), m_aSlots.end()).swap(m_aSlots);
}

std::vector<CViewLine*> CViewLines::ReleaseAll()
{
    std::vector<CViewLine*> aLines;
    for (std::size_t i = 0; i < size(); ++i)
        if (const SSlot& slot = Slot(i); slot.IsObject())
            aLines.push_back(slot.Line());
    std::vector<SSlot>().swap(m_aSlots);
    m_aShared.clear();
    m_nGapAt = 0;
    m_nGap = 0;
    m_nMade = 0;
    return aLines;
}

int CViewLines::RightAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    if (slot.IsObject())
        return slot.Line()->GetTextRight();
    return slot.Has(SSlot::kOnDemand) ? slot.Right() : 0;
}

int CViewLines::LengthAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    if (slot.IsObject())
        return slot.Line()->GetLength();
    return slot.Has(SSlot::kOnDemand) ? slot.Length() : 0;
}

CTextPoint CViewLines::DocStartAt(std::size_t nLine) const
{
    SSlot& slot = Slot(nLine);
    if (slot.IsObject())
        return slot.Line()->DocStartPos();
    TakeRecordMoves(slot);
    // Moved past the lines a record names, it is an object now.
    return slot.IsObject() ? slot.Line()->DocStartPos() : slot.DocPos();
}

ICharSizeInfo* CViewLines::CharSizeAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    if (slot.IsObject())
        return slot.Line()->CharSize();
    return static_cast<ICharSizeInfo*>(const_cast<void*>(Win::PointerTripleAt(SharedOf(slot)).p1));
}

bool CViewLines::IsWrappedAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    return slot.IsObject() ? slot.Line()->m_bWrapped : slot.Has(SSlot::kWrapped);
}

bool CViewLines::IsFirstViewLineAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    return slot.IsObject() ? slot.Line()->m_bFirstViewLine : slot.Has(SSlot::kFirstViewLine);
}

bool CViewLines::IsLaidOutOnDemandAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    return slot.IsObject() ? slot.Line()->IsLaidOutOnDemand() : slot.Has(SSlot::kOnDemand);
}

bool CViewLines::HasFoldsAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    // Read as a const line: the other overload is the writers' and makes a plain line's zones its
    // own, which keeps the line an object and on the built list.
    return slot.IsObject() && !std::as_const(*slot.Line()).Folds().empty();
}

bool CViewLines::FindZoneAt(std::size_t nLine, const CTextPoint& pt, SDocZone& zone) const
{
    SSlot& slot = Slot(nLine);
    if (slot.IsObject())
        return slot.Line()->FindZone(pt, zone);
    // A record is a plain line: its zones follow from where it starts and its length. Moved past
    // the lines a record names, it is an object now.
    TakeRecordMoves(slot);
    if (slot.IsObject())
        return slot.Line()->FindZone(pt, zone);
    return FindPlainZone(slot.DocPos(), slot.Has(SSlot::kOnDemand) ? slot.Length() : 0, pt, zone);
}

const CViewLineMoves* CViewLines::FollowedMovesAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    return slot.IsObject() ? slot.Line()->FollowedMoves() : MovesOf(slot);
}

std::uint32_t CViewLines::MovesTakenAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    return slot.IsObject() ? slot.Line()->MovesTaken() : MovesSeenOf(slot);
}

int CViewLines::DocLineAsTakenAt(std::size_t nLine) const
{
    const SSlot& slot = Slot(nLine);
    return slot.IsObject() ? slot.Line()->DocLineAsTaken() : slot.DocPos().y;
}

void CViewLines::TakeMovesAsAt(std::size_t nLine, int nDelta)
{
    SSlot& slot = Slot(nLine);
    if (slot.IsObject())
    {
        slot.Line()->TakeMovesAs(nDelta);
        return;
    }
    const CViewLineMoves* pMoves = MovesOf(slot);
    MoveRecord(slot, nDelta, pMoves ? pMoves->Count() : MovesSeenOf(slot));
}

void CViewLines::TakeMovesAt(std::size_t nLine)
{
    SSlot& slot = Slot(nLine);
    if (slot.IsObject())
        slot.Line()->TakeMoves();
    else
        TakeRecordMoves(slot);
}

void CViewLines::FollowMovesAt(std::size_t nLine, const CViewLineMoves* pMoves)
{
    SSlot& slot = Slot(nLine);
    if (slot.IsObject())
    {
        slot.Line()->FollowMoves(pMoves);
        return;
    }
    const Win::SPointerTriple& shared = Win::PointerTripleAt(SharedOf(slot));
    if (shared.p2 != pMoves)
    {
        std::size_t nSlot = 0;
        if (!SharedSlotOf(Win::PointerTripleIndexOf({shared.p0, shared.p1, pMoves}), nSlot))
        {
            // The store's table is full: the line follows them as an object.
            (*this)[nLine]->FollowMoves(pMoves);
            return;
        }
        slot.SetSharedSlot(nSlot);
    }
    slot.SetMoves(pMoves ? pMoves->Count() : 0);
}

void CViewLines::MoveByAt(std::size_t nLine, int nDelta)
{
    SSlot& slot = Slot(nLine);
    if (slot.IsObject())
    {
        slot.Line()->MoveBy(nDelta);
        return;
    }
    TakeRecordMoves(slot);
    if (slot.IsObject())
    {
        slot.Line()->MoveBy(nDelta);
        return;
    }
    MoveRecord(slot, nDelta, MovesSeenOf(slot));
}

std::size_t CViewLines::TurnBack(std::size_t nFirst, std::size_t nEnd)
{
    std::size_t nTurned = 0;
    for (std::size_t i = nFirst; i < nEnd; ++i)
        if (SSlot& slot = Slot(i); slot.IsObject() && TryRecord(slot))
            ++nTurned;
    if (nFirst == 0 && nEnd == size())
        m_nMade = 0;
    return nTurned;
}

std::size_t CViewLines::CountObjects() const
{
    std::size_t nObjects = 0;
    for (std::size_t i = 0; i < size(); ++i)
        nObjects += Slot(i).IsObject() ? 1 : 0;
    return nObjects;
}

int CViewLineMoves::DeltaSince(std::uint32_t nSeen, int nLine) const
{
    const int nStart = nLine;
    for (std::size_t i = nSeen - m_nForgotten; i < m_aMoves.size(); ++i)
        if (nLine >= m_aMoves[i].nFromLine)
            nLine += m_aMoves[i].nDelta;
    return nLine - nStart;
}

bool CViewLineMoves::DeltasSince(std::uint32_t nSeen, const std::vector<int>& aLines, std::vector<int>& aDeltas) const
{
    if (nSeen < m_nForgotten || nSeen > Count() || !std::is_sorted(aLines.begin(), aLines.end()))
        return false;
    const std::size_t nLines = aLines.size();
    // Move k reaches the lines from aReach[k].nFrom on: those standing at or after its line once
    // the moves before it have taken them.
    struct SReach
    {
        std::size_t nFrom;
        int nDelta;
    };
    std::vector<SReach> aReach;
    aReach.reserve(m_aMoves.size() - (nSeen - m_nForgotten));
    const auto PlaceBefore = [&](std::size_t i)
    {
        int nLine = aLines[i];
        for (const SReach& reach : aReach)
            if (i >= reach.nFrom)
                nLine += reach.nDelta;
        return nLine;
    };
    for (std::size_t k = nSeen - m_nForgotten; k < m_aMoves.size(); ++k)
    {
        std::size_t nLow = 0, nHigh = nLines;
        while (nLow < nHigh)
        {
            const std::size_t nMid = nLow + (nHigh - nLow) / 2;
            if (PlaceBefore(nMid) >= m_aMoves[k].nFromLine)
                nHigh = nMid;
            else
                nLow = nMid + 1;
        }
        aReach.push_back(SReach{nLow, m_aMoves[k].nDelta});
    }
    std::vector<int> aSteps(nLines + 1, 0);
    for (const SReach& reach : aReach)
        aSteps[reach.nFrom] += reach.nDelta;
    std::vector<int> aFound(nLines);
    int nDelta = 0;
    for (std::size_t i = 0; i < nLines; ++i)
    {
        nDelta += aSteps[i];
        aFound[i] = nDelta;
        if (i > 0 && aLines[i] + aFound[i] < aLines[i - 1] + aFound[i - 1])
            return false;
    }
    aDeltas = std::move(aFound);
    return true;
}

void CViewLine::TakeMovesAs(int nDelta)
{
    if (const CViewLineMoves* pMoves = FollowedMoves())
        m_nMovesSeen = pMoves->Count();
    MoveBy(nDelta);
}

CTextIterator CViewLine::DocStart() const
{
    TakeMoves();
    CTextIterator it(DocLines(), true);
    it.m_pos = m_docPos;
    return it;
}

void CViewLine::SetDocStart(const CTextIterator& docStart)
{
    TakeMoves();
    // The zones stay where they were.
    if (HasPlainZonesOnly())
        OwnZones();
    m_docPos = docStart.GetPos();
    const Win::SPointerTriple& shared = Shared();
    if (shared.p0 != &docStart.m_buffer)
        m_nShared = Win::PointerTripleIndexOf({&docStart.m_buffer, shared.p1, shared.p2});
}

void CViewLine::FollowMoves(const CViewLineMoves* pMoves)
{
    const Win::SPointerTriple& shared = Shared();
    if (shared.p2 != pMoves)
        m_nShared = Win::PointerTripleIndexOf({shared.p0, shared.p1, pMoves});
    m_nMovesSeen = pMoves ? pMoves->Count() : 0;
}

void CViewLine::TakeWaitingMoves(const CViewLineMoves& moves)
{
    const int nDelta = moves.DeltaSince(m_nMovesSeen, m_docPos.y);
    m_nMovesSeen = moves.Count();
    MoveBy(nDelta);
}

void CViewLine::MoveBy(int nDelta)
{
    TakeMoves();
    if (nDelta == 0)
        return;
    m_docPos.y += nDelta;
    // Plain zones kept by none move with the document start.
    if (m_pHeld)
    {
        for (SDocZone& zone : m_pHeld->zones.zones)
        {
            zone.docStart.y += nDelta;
            zone.docEnd.y += nDelta;
        }
        for (SFoldRecord& fold : m_pHeld->zones.folds)
        {
            fold.start.y += nDelta;
            fold.end.y += nDelta;
        }
    }
    m_eolAttr2 += nDelta;
    // Cells built while an edit was under way read the line's old place.
    ReleaseCells();
}

CViewLine::~CViewLine()
{
    if (IsNamedElsewhere())
        m_pHeld->pBuiltIn->Remove(this);
    m_nValid = QM::Base::kValidDestroyed;
}

SViewLineHeld& CViewLine::Held()
{
    if (!m_pHeld)
        m_pHeld = std::make_unique<SViewLineHeld>();
    return *m_pHeld;
}

void CViewLine::TrimHeld()
{
    if (m_pHeld && !m_pHeld->pBuiltIn && m_pHeld->cells.capacity() == 0 && m_pHeld->zones.zones.empty() &&
        m_pHeld->zones.folds.empty())
        m_pHeld.reset();
}

void CViewLine::PutOnBuiltList()
{
    SViewLineHeld& held = Held();
    if (held.pBuiltIn)
        return;
    held.pBuiltIn = &CBuiltViewCells::Get();
    held.pBuiltIn->Add(this);
}

std::vector<SViewCharData>& CViewLine::Cells()
{
    TakeMoves();
    if (m_bOnDemand && !m_bCellsBuilt)
        BuildCells();
    return Held().cells;
}

const std::vector<SViewCharData>& CViewLine::Cells() const
{
    TakeMoves();
    // A line of its own with no cells (an empty line) reads as such without a block made for it.
    if (!m_bOnDemand && !m_pHeld)
    {
        static const std::vector<SViewCharData> kNone;
        return kNone;
    }
    return const_cast<CViewLine&>(*this).Cells();
}

int CViewLine::GetTextRight() const
{
    if (!HasCells())
        return m_nOnDemandRight;
    return !m_pHeld || m_pHeld->cells.empty() ? 0 : m_pHeld->cells.back().rc.right;
}

void CViewLine::SetLaidOutOnDemand(int nLength, int nRight)
{
    ReleaseCells();
    // The zones keep the length they had (after the release, which gives up zones that are
    // still the plain ones).
    if (m_bPlainZones)
        OwnZones();
    if (m_pHeld)
        m_pHeld->cells = std::vector<SViewCharData>();
    m_bOnDemand = true;
    m_nOnDemandLength = nLength;
    m_nOnDemandRight = nRight;
    TrimHeld();
}

bool CViewLine::TryLayOutOnDemand()
{
    if (m_bOnDemand)
        return true;
    int nRight = 0;
    if (!m_pHeld || m_pHeld->cells.empty() || m_bPhantom || !IsPlainLayout(&nRight))
        return false;
    SetLaidOutOnDemand(static_cast<int>(m_pHeld->cells.size()), nRight);
    DropPlainZones();
    return true;
}

void CViewLine::ReleaseCells()
{
    if (!IsNamedElsewhere())
        return;
    m_pHeld->pBuiltIn->Remove(this);
    DropCells();
}

void CViewLine::KeepCellsIfChanged()
{
    if (!m_bOnDemand || !m_bCellsBuilt)
        return;
    int nRight = 0;
    if (static_cast<int>(m_pHeld->cells.size()) == m_nOnDemandLength && IsPlainLayout(&nRight))
        return;
    // No longer laid out on demand, the line keeps the zones of the length it had.
    if (m_bPlainZones)
        OwnZones();
    if (m_pHeld->pBuiltIn)
        m_pHeld->pBuiltIn->Remove(this);
    m_pHeld->pBuiltIn = nullptr;
    m_bOnDemand = false;
    m_bCellsBuilt = false;
}

void CViewLine::DropCells()
{
    // The list names the line for its built cells or for the plain zones it made; the cells of a
    // line not laid out on demand are its text.
    if (!m_pHeld)
        return;
    if (m_bOnDemand)
    {
        m_pHeld->cells = std::vector<SViewCharData>();
        m_bCellsBuilt = false;
    }
    m_pHeld->pBuiltIn = nullptr;
    DropPlainZones();
    TrimHeld();
}

void CViewLine::SetPlainZones()
{
    if (m_pHeld)
    {
        m_pHeld->zones = SViewLineZones();
        TrimHeld();
    }
    m_bPlainZones = true;
}

void CViewLine::MakePlainZones(CDocZones& zones) const
{
    MakePlainZonesOf(m_docPos, PlainLength(), zones);
}

SViewLineZones& CViewLine::OwnZones()
{
    if (m_bPlainZones)
    {
        MakePlainZones(Held().zones.zones);
        m_bPlainZones = false;
        // On the list, so that the zones go again once the line has not been read for a while.
        PutOnBuiltList();
    }
    return Held().zones;
}

const SViewLineZones* CViewLine::ReadZones() const
{
    if (m_bPlainZones)
        return &const_cast<CViewLine*>(this)->OwnZones();
    return m_pHeld ? &m_pHeld->zones : nullptr;
}

const CDocZones& CViewLine::Zones() const
{
    TakeMoves();
    static const CDocZones kNone;
    const SViewLineZones* pZones = ReadZones();
    return pZones ? pZones->zones : kNone;
}

bool CViewLine::FindZone(const CTextPoint& pt, SDocZone& zone) const
{
    TakeMoves();
    if (m_bPlainZones)
        return FindPlainZone(m_docPos, PlainLength(), pt, zone);
    return m_pHeld && FindZoneIn(m_pHeld->zones.zones, pt, zone);
}

const CFoldRecords& CViewLine::Folds() const
{
    TakeMoves();
    // Plain zones come without collapsed blocks.
    static const CFoldRecords kNone;
    return m_pHeld ? m_pHeld->zones.folds : kNone;
}

void CViewLine::DropPlainZones()
{
    if (!m_pHeld || m_bPhantom || !m_pHeld->zones.folds.empty() || (!m_bOnDemand && !m_pHeld->cells.empty()))
        return;
    CDocZones plain;
    MakePlainZones(plain);
    const CDocZones& zones = m_pHeld->zones.zones;
    if (zones.size() != plain.size())
        return;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].nViewX != plain[i].nViewX || zones[i].docStart != plain[i].docStart ||
            zones[i].docEnd != plain[i].docEnd || zones[i].nKind != plain[i].nKind)
            return;
    SetPlainZones();
}

bool CViewLine::IsPlainLayout(int* pnRight) const
{
    const CTextPoint start = DocStartPos();
    const auto& docLines = DocLines();
    ICharSizeInfo* pCharSize = CharSize();
    if (start.y < 0 || start.y >= static_cast<int>(docLines.size()) || !pCharSize || !m_pHeld)
        return false;
    const CDocLine& docLine = *docLines[start.y];
    const std::vector<SViewCharData>& cells = m_pHeld->cells;
    const int nLength = static_cast<int>(cells.size());
    if (start.x < 0 || start.x + nLength > docLine.GetLength())
        return false;
    int x = 0;
    for (int k = 0; k < nLength; ++k)
    {
        const SViewCharData& cell = cells[k];
        const SViewCharData plain = PlainViewCell(docLine.m_Chars[start.x + k], x, pCharSize);
        if (cell.ch != plain.ch || cell.rc.left != plain.rc.left || cell.rc.right != plain.rc.right ||
            cell.nRtlDocX != plain.nRtlDocX || cell.nAttr1 != plain.nAttr1 || cell.nAttr2 != plain.nAttr2 ||
            cell.bAttr != plain.bAttr)
            return false;
        x = plain.rc.right;
    }
    *pnRight = x;
    return true;
}

void CViewLine::BuildCells()
{
    const CTextPoint start = DocStartPos();
    const auto& docLines = DocLines();
    ICharSizeInfo* pCharSize = CharSize();
    const CDocLine* pDocLine =
        start.y >= 0 && start.y < static_cast<int>(docLines.size()) ? docLines[start.y] : nullptr;
    std::vector<SViewCharData>& cells = Held().cells;
    cells.reserve(m_nOnDemandLength);
    int x = 0;
    for (int k = 0; k < m_nOnDemandLength; ++k)
    {
        const int nColumn = start.x + k;
        // Read in the middle of an edit, before the view buffer has laid the
        // line out again, the text may be shorter: blanks stand in until then.
        const SDocCharData docCell = pDocLine && nColumn >= 0 && nColumn < pDocLine->GetLength()
                                         ? pDocLine->m_Chars[nColumn]
                                         : QM::Base::STextCellTraits<SDocCharData>::FromChar(L' ');
        cells.push_back(PlainViewCell(docCell, x, pCharSize));
        x = cells.back().rc.right;
    }
    m_bCellsBuilt = true;
    PutOnBuiltList();
}

// ---------------------------------------------------------------------------
// CViewTextIterator

SViewCharData& CViewTextIterator::operator*()
{
    const int nLength = GetCurLineLength();
    if (m_pos.x < 0)
        BufferFailure::RaiseSubscript();
    CViewLine& line = *m_buffer[m_pos.y];
    const Win::SIZE size = CellSizeOf(line);
    const int nTop = m_pos.y * size.cy;
    const int nBottom = nTop + size.cy;
    if (m_pos.x < nLength)
    {
        SViewCharData& cell = line.Cells()[m_pos.x];
        cell.rc.top = nTop;
        cell.rc.bottom = nBottom;
        return cell;
    }
    // The record is rebuilt on every read: a caller may have written into it.
    const int nRight = line.GetTextRight();
    m_EOL = QM::Base::STextCellTraits<SViewCharData>::EolRecord();
    m_EOL.rc = Win::RECT{nRight, nTop, nRight, nBottom};
    m_EOL.nAttr1 = line.m_eolAttr1;
    m_EOL.nAttr2 = line.GetEolAttr2();
    m_EOL.bAttr = line.m_bEolAttr;
    if (m_pos.x > nLength)
    {
        const int nLeft = nRight + size.cx * (m_pos.x - nLength);
        m_EOL.rc.left = nLeft;
        m_EOL.rc.right = nLeft + size.cx;
    }
    return m_EOL;
}

const SViewCharData& CViewTextIterator::operator*() const
{
    return *const_cast<CViewTextIterator&>(*this);
}

void CViewTextIterator::SetPosByPoint(int px, int py, bool bVirtual, bool bNearest)
{
    QM_BUFFER_REQUIRE(0 <= m_pos.y && m_pos.y < (int)m_buffer.size(),
                      "0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 330, kViewIteratorSource);
    px = std::max(px, 0);
    py = std::max(py, 0);

    // All view lines are one "a" high; a font without height puts every
    // point on the first line rather than dividing by zero.
    const int nHeight = CellSizeOf(*m_buffer.front()).cy;
    int nLine = nHeight > 0 ? py / nHeight : 0;
    if (nLine >= GetLinesCount())
        nLine = GetLinesCount() - 1;

    const CViewLine& line = *m_buffer[nLine];
    const auto& cells = line.Cells();
    // Cells lie left to right in view order, right-to-left runs included,
    // so both tests split the line into one run that passes and one that fails.
    const auto itFirst =
        bNearest ? std::partition_point(cells.begin(), cells.end(),
                                        [px](const SViewCharData& cell)
                                        { return (cell.rc.left + cell.rc.right) / 2 < px; })
                 : std::partition_point(cells.begin(), cells.end(),
                                        [px](const SViewCharData& cell) { return cell.rc.right < px; });
    int nColumn = static_cast<int>(itFirst - cells.begin());

    if (bVirtual && nColumn == line.GetLength())
    {
        const int nRight = line.GetTextRight();
        const int nWidth = CellSizeOf(line).cx;
        if (nRight < px && nWidth > 0)
            nColumn += (px - nRight) / nWidth;
    }
    m_pos = CTextPoint(nColumn, nLine);
}

void CViewTextIterator::SetDocPos(const TDocIterator& docPos)
{
    const CTextPoint pt = docPos.GetPos();
    const int nCount = GetLinesCount();
    const auto startLine = [this](int nLine) { return m_buffer.DocStartAt(nLine).y; };

    int nWinner = -1;
    SDocZone winner;
    if (nCount > 0)
    {
        // The view lines are in document order: find the last one starting
        // on or before the position's line.
        int nLow = 0;
        int nHigh = nCount;
        while (nLow < nHigh)
        {
            const int nMid = nLow + (nHigh - nLow) / 2;
            if (startLine(nMid) < pt.y)
                nLow = nMid + 1;
            else
                nHigh = nMid;
        }
        int nLine = nLow == nCount ? nCount - 1 : nLow;
        if (nLine > 0 && startLine(nLine) > pt.y)
            --nLine;
        const int nDocLine = startLine(nLine);

        // Back to the first view line of that document line. A line that
        // wraps inside a collapsed block's tail continues on a view line
        // that starts on a later document line, so wrapped lines are walked
        // over too.
        while (nLine > 0 && (startLine(nLine - 1) == nDocLine || m_buffer.IsWrappedAt(nLine - 1)))
            --nLine;

        // A long document line wraps into thousands of view lines: the search starts at the last
        // of them that begins before the position, when its text is laid out from its start in
        // document order (a linear zone at its first column). The view lines before it then
        // show only what lies before its start (right-to-left runs and collapsed blocks end
        // before the layout goes on in order), so none of them holds the position. Else (a
        // right-to-left run or a placeholder at its start, a phantom) from the first one.
        int nLow2 = nLine + 1;
        int nHigh2 = nCount;
        while (nLow2 < nHigh2)
        {
            const int nMid = nLow2 + (nHigh2 - nLow2) / 2;
            if (m_buffer.DocStartAt(nMid) < pt)
                nLow2 = nMid + 1;
            else
                nHigh2 = nMid;
        }
        if (const int nBefore = nLow2 - 1; nBefore > nLine)
        {
            const CTextPoint start = m_buffer.DocStartAt(nBefore);
            SDocZone first;
            if (start.y == nDocLine && start < pt && m_buffer.FindZoneAt(static_cast<std::size_t>(nBefore), start, first) &&
                first.nKind == kZoneLinear && first.nViewX == 0 && first.docStart == start)
                nLine = nBefore;
        }
        // Asked of the store: making each view line an object to ask it would keep them all as
        // objects.
        for (; nLine < nCount && startLine(nLine) <= nDocLine && nWinner < 0; ++nLine)
            if (m_buffer.FindZoneAt(static_cast<std::size_t>(nLine), pt, winner))
                nWinner = nLine;
    }
    if (nWinner < 0)
        BufferFailure::RaiseWide(L"DocZones Error!!!", 282, kViewIteratorSource);

    // Worked out on a copy, so a failing move leaves this iterator where it was.
    CViewTextIterator it(*this);
    it.m_pos = CTextPoint(0, nWinner);
    it = winner.nViewX >= 0 ? it + winner.nViewX : it - (-winner.nViewX);
    switch (winner.nKind)
    {
    case kZoneLinear:
    case kZoneLineEnd:
        it = it + (pt.x - winner.docStart.x);
        break;
    case kZoneReversed:
        it += winner.docEnd.x - pt.x - 1;
        break;
    case kZoneCollapsed:
        break;
    default:
        BufferFailure::RaiseWide(L"DocZone Type error!!!", 299, kViewIteratorSource);
    }

    // The wrap point is both the end of one view line and the start of the
    // next; the caret belongs at the start of the continuation.
    if (m_buffer.IsWrappedAt(nWinner) && it.m_pos.y == nWinner && it.m_pos.x == it.GetCurLineLength() &&
        nWinner < nCount - 1)
        ++it;
    m_pos = it.m_pos;
}

CViewTextIterator::TDocIterator CViewTextIterator::GetDocPos() const
{
    QM_BUFFER_REQUIRE(0 <= m_pos.y && m_pos.y < (int)m_buffer.size(),
                      "0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 143, kViewIteratorSource);
    const CViewLine& line = *m_buffer[m_pos.y];
    TDocIterator result(line.DocStart());
    if (line.m_bPhantom)
        return result;

    const int nViewX = std::clamp(m_pos.x, 0, line.GetLength());
    const SDocZone zone = ZoneAt(line, nViewX);
    const int k = nViewX - zone.nViewX;
    int nDocX = 0;
    switch (zone.nKind)
    {
    case kZoneLinear:
    case kZoneLineEnd:
        nDocX = zone.docStart.x + k;
        break;
    case kZoneReversed:
        nDocX = zone.docEnd.x - k - 1;
        break;
    case kZoneCollapsed:
        nDocX = zone.docStart.x;
        break;
    default:
        BufferFailure::RaiseWide(L"DocZone Type error!!!", 168, kViewIteratorSource);
    }
    result.SetPos(CTextPoint(nDocX, zone.docStart.y));
    return result;
}

// ---------------------------------------------------------------------------
// CViewLineIterator

namespace
{

int CheckedLineIndex(const CViewLineIterator::TBuffer& buffer, int nLine)
{
    QM_BUFFER_REQUIRE(nLine <= (int)buffer.size(), "nLine <= (int)m_buffer.size()", 388, kViewIteratorSource);
    return nLine;
}

} // namespace

CViewLineIterator::CViewLineIterator(TBuffer& buffer, int nLine)
    : TBase(buffer, CheckedLineIndex(buffer, nLine))
{
}

const CViewLine& CViewLineIterator::operator*() const
{
    QM_BUFFER_REQUIRE(0 <= m_pos && m_pos < (int)m_buffer.size(),
                      "0 <= m_pos && m_pos < (int)m_buffer.size()", 410, kViewIteratorSource);
    return *m_buffer[m_pos];
}

CViewLine& CViewLineIterator::operator*()
{
    QM_BUFFER_REQUIRE(0 <= m_pos && m_pos < (int)m_buffer.size(),
                      "0 <= m_pos && m_pos < (int)m_buffer.size()", 421, kViewIteratorSource);
    return *m_buffer[m_pos];
}

// ---------------------------------------------------------------------------
// SViewRange

SViewRange::SViewRange(const CViewTextIterator& itBegin, const CViewTextIterator& itEnd, bool bBlock)
    : begin(itBegin), end(itEnd), m_bBlock(bBlock)
{
    // Every operation below steps one end with the other's buffer in mind.
    QM_BUFFER_REQUIRE(&itBegin.m_buffer == &itEnd.m_buffer, "&itBegin.m_buffer == &itEnd.m_buffer", __LINE__,
                      kViewIteratorSource);
}

SViewRange::SViewRange(const SViewRange& range) : begin(range.begin), end(range.end), m_bBlock(range.m_bBlock)
{
}

SViewRange& SViewRange::operator=(const SViewRange& range)
{
    if (this == &range)
        return *this;
    // Both iterators refuse another buffer before anything has changed.
    CViewTextIterator itBegin(begin);
    itBegin = range.begin;
    end = range.end;
    begin = itBegin;
    m_bBlock = range.m_bBlock;
    m_blocks.clear();
    m_bReversed = false;
    return *this;
}

void SViewRange::MoveOnto(const SDocRange& docRange)
{
    begin.SetDocPos(docRange.begin);
    end.SetDocPos(docRange.end);
}

void SViewRange::Normalize()
{
    if (!(end < begin))
        return;
    const CViewTextIterator itOldBegin(begin);
    begin = end;
    end = itOldBegin;
    m_bReversed = true;
}

SDocRange SViewRange::GetDocRange() const
{
    return SDocRange(begin.GetDocPos(), end.GetDocPos());
}

SDocRange SViewRange::GetEditRange() const
{
    SViewRange range(*this);
    range.Normalize();
    CViewTextIterator& itB = range.begin;
    CViewTextIterator& itE = range.end;
    const bool bBeginRtl = IsRightToLeft(*itB);
    const bool bEndRtl = IsRightToLeft(*itE);

    if (!bBeginRtl && !bEndRtl)
        return SDocRange(itB.GetDocPos(), itE.GetDocPos());

    if (bBeginRtl && bEndRtl)
    {
        // The selected cells show the run's characters from B's down to the
        // one after E's.
        CTextIterator docFrom = itE.GetDocPos();
        CTextIterator docTo = itB.GetDocPos();
        StepPast(docFrom);
        StepPast(docTo);
        return SDocRange(docFrom, docTo);
    }

    // One end inside a reversed run: take the selected part of the run on the
    // side of B, back to where the run (or the ordinary text) stops.
    CViewTextIterator itM(itE);
    while (itB < itM && IsRightToLeft(*itM) == bEndRtl)
        --itM;
    if (bBeginRtl)
    {
        CTextIterator docTo = itB.GetDocPos();
        StepPast(docTo);
        return SDocRange(itM.GetDocPos(), docTo);
    }
    CTextIterator docTo = itM.GetDocPos();
    StepPast(docTo);
    return SDocRange(itB.GetDocPos(), docTo);
}

Win::RECT SViewRange::GetSelectionRect(bool bExtraLine) const
{
    CViewTextIterator itBegin(begin);
    CViewTextIterator itEnd(end);
    const SViewCharData cellBegin = *itBegin;
    const SViewCharData cellEnd = *itEnd;
    const bool bBeginLeft = itBegin.m_pos.x <= itEnd.m_pos.x;
    const SViewCharData& cellLeft = bBeginLeft ? cellBegin : cellEnd;
    const SViewCharData& cellRight = bBeginLeft ? cellEnd : cellBegin;

    Win::RECT rc{cellLeft.rc.left, cellBegin.rc.top, cellRight.rc.left, cellEnd.rc.bottom};
    if (bExtraLine)
        rc.bottom += cellBegin.rc.bottom - cellBegin.rc.top;
    if (rc.left == rc.right)
    {
        rc.left = 0;
        rc.right = INT_MAX;
    }
    return rc;
}

const std::vector<SViewRange::TBlock>& SViewRange::GetBlockRanges()
{
    SViewRange range(*this);
    range.Normalize();
    const Win::RECT rc = range.GetSelectionRect(false);
    const bool bFullWidth = rc.left == 0 && rc.right == INT_MAX;

    if (range.m_bBlock && range.begin.m_pos.x != range.end.m_pos.x && !bFullWidth)
    {
        int nRow = rc.top;
        while (nRow < rc.bottom)
        {
            CViewTextIterator itLeft(range.begin);
            itLeft.SetPosByPoint(rc.left, nRow, true, true);
            const Win::RECT cellLeft = (*itLeft).rc;

            CViewTextIterator itRight(itLeft);
            const int nLength = itRight.GetCurLineLength();
            int nPrevLeft = INT_MIN;
            for (;;)
            {
                const int nLeft = (*itRight).rc.left;
                if (nLeft >= rc.right)
                    break;
                // Virtual cells of a font without width never reach the edge.
                if (itRight.m_pos.x > nLength && nLeft <= nPrevLeft)
                    break;
                nPrevLeft = nLeft;
                ++itRight.m_pos.x;
            }
            m_blocks.emplace_back(itLeft, itRight);

            const int nHeight = cellLeft.bottom - cellLeft.top;
            if (nHeight <= 0)
                break;
            nRow += nHeight;
        }
        return m_blocks;
    }

    if (range.m_bBlock)
    {
        range.begin.m_pos.x = 0;
        range.end.m_pos.x = range.end.GetCurLineLength();
        range.m_bBlock = false;
    }
    m_blocks.emplace_back(range.begin, range.end);
    return m_blocks;
}

} // namespace QM::Editor
