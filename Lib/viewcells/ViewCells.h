#pragma once
// What an edit view shows: view cells, view lines and the iterators over them,
// with the mapping between view positions and document positions.
//
// A view line is built from document text by the folding manager's line
// builder and kept in step with the document by the view buffer; the types
// here only read those lines. A view line carries document zones: each zone
// says how a run of its view columns maps onto document positions. Word wrap
// turns one document line into several view lines, a collapsed block becomes
// one placeholder cell, a right-to-left run is laid out in reverse, and a
// phantom line stands for no document text at all.

#include "Lib/buffer/DocText.h"
#include "Lib/buffer/Failure.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/Line.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/viewcells/InlineList.h"
#include "Win/PointerTriples.h"
#include "Win/Types.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace QM::Editor
{

class CBuiltViewCells;
class CViewLines;
class ICharSizeInfo;
struct SDocRange;

namespace ViewFailure
{
// The place that view-iterator failures name (see Lib/buffer/Failure.h).
inline constexpr const char* kViewIteratorSource = "lib/buffer/ViewIteratorNew";
} // namespace ViewFailure

// One cell of a view line.
struct SViewCharData
{
    // In the view buffer's pixel space. Left and right are set when the line
    // is built; top and bottom are written on every read through a view
    // iterator, so lines can move up or down without rewriting their cells.
    Win::RECT rc;
    wchar_t ch = 0;
    // -1 for left-to-right text; for a cell of a right-to-left run (laid out
    // in reverse) the document column of its character.
    int nRtlDocX = -1;
    // Kept by the line builder's link operations (document column, document
    // line, linked flag); only copied here.
    int nAttr1 = 0;
    int nAttr2 = 0;
    bool bAttr = false;
};

} // namespace QM::Editor

namespace QM::Base
{

template <> struct STextCellTraits<QM::Editor::SViewCharData>
{
    static QM::Editor::SViewCharData FromChar(wchar_t ch)
    {
        QM::Editor::SViewCharData cell;
        cell.ch = ch;
        return cell;
    }
    // A line feed with no rectangle, no document column and no attributes.
    static QM::Editor::SViewCharData EolRecord() { return FromChar(L'\n'); }
    static QM::Editor::SViewCharData LineBreakRecord() { return FromChar(L'\n'); }
};

} // namespace QM::Base

namespace QM::Editor
{

// Kinds of document zone.
inline constexpr std::uint8_t kZoneLinear = 0;
inline constexpr std::uint8_t kZoneReversed = 1;
inline constexpr std::uint8_t kZoneCollapsed = 2;
// The zone at a line's end; it maps like a linear one.
inline constexpr std::uint8_t kZoneLineEnd = 3;

// A run of a view line's columns and the document positions it shows. The
// zone covers the positions from docStart up to but not including docEnd.
// Linear: view column nViewX + k shows document column docStart.x + k.
// Reversed: it shows docEnd.x - k - 1. Collapsed: every column of the zone
// (its one placeholder cell) stands for docStart.
struct SDocZone
{
    int nViewX = 0;
    QM::Base::CTextPoint docStart;
    QM::Base::CTextPoint docEnd;
    std::uint8_t nKind = kZoneLinear;

    bool Covers(const QM::Base::CTextPoint& pt) const { return docStart <= pt && pt < docEnd; }
};

// A collapsed block shown in a view line: its placeholder column and the
// block's document range. Renumbered together with the zones.
struct SFoldRecord
{
    int nViewX = 0;
    int nReserved = 0;
    QM::Base::CTextPoint start;
    QM::Base::CTextPoint end;
};

// A view line's zones: two (its text and its line end) on almost every line, kept inside the line.
using CDocZones = CInlineList<SDocZone, 2>;
// A view line's collapsed blocks: none on almost every line, which then costs no heap block.
using CFoldRecords = CInlineList<SFoldRecord, 0>;

// The zones and collapsed blocks of a view line that holds them itself.
struct SViewLineZones
{
    CDocZones zones;
    CFoldRecords folds;
};

// The moves of view lines that a view buffer has noted but not yet written into its lines. An
// edit that adds or takes away line breaks moves every view line after it by as many document
// lines: written into each line of a large document at once, that cost an Enter tens of
// milliseconds. The buffer notes the move here instead, and each line takes the moves it has not
// taken yet when it is next read, in their order.
class CViewLineMoves
{
public:
    // Every line whose document line is at or after nFromLine (where the line stands after the
    // moves noted before) moves by nDelta document lines.
    void Add(int nFromLine, int nDelta) { m_aMoves.push_back(SMove{nFromLine, nDelta}); }
    // The count of moves noted so far, those forgotten included.
    std::uint32_t Count() const { return m_nForgotten + static_cast<std::uint32_t>(m_aMoves.size()); }
    // How far the moves from the nSeen-th on take a line that stands on nLine.
    int DeltaSince(std::uint32_t nSeen, int nLine) const;
    // DeltaSince for many lines at once: lines that have taken the same first nSeen moves and
    // stand on aLines, in the order of the document as a view's lines do. The moves keep that
    // order (a move takes every line at or after its line), so each reaches a tail of the lines,
    // found by halving: a view buffer's lines took the moves of a large file one by one, each
    // line walking every move, some 70 ms for 300,000 lines. False, with aDeltas unset, when the
    // lines or the places the moves give them are out of order: the caller takes them one by one.
    bool DeltasSince(std::uint32_t nSeen, const std::vector<int>& aLines, std::vector<int>& aDeltas) const;
    // The moves waiting; past some count, the buffer has every line take them and forgets them.
    std::size_t Waiting() const { return m_aMoves.size(); }
    // Every line that follows these moves has taken them.
    void Forget()
    {
        m_nForgotten = Count();
        m_aMoves.clear();
    }

private:
    struct SMove
    {
        int nFromLine;
        int nDelta;
    };
    std::vector<SMove> m_aMoves;
    std::uint32_t m_nForgotten = 0;
};

// What a view line holds only while it needs it, in one heap block beside the line: its cells
// (built, or its own), its zones and collapsed blocks when it keeps some, and the built-cells list
// that names it. A line of a large file laid out on demand holds none, and costs its view no
// vector, no zones and no list pointer of its own.
struct SViewLineHeld
{
    std::vector<SViewCharData> cells;
    SViewLineZones zones;
    // The list of built lines that names the line (see CViewLine::m_pHeld), null otherwise.
    CBuiltViewCells* pBuiltIn = nullptr;
};

// A view line built by a line builder holds its cells. A line whose cells are
// the plain layout of its document text (cell k shows document column
// m_docStart.x + k, placed left to right from 0 by the character sizes, no
// other values) can instead be laid out on demand: it keeps only its length
// and the right edge of its text, and builds the cells when they are read
// (Cells, or any read through an iterator). Built cells are kept for a
// bounded number of lines, the most recently built, so a view of a large
// document holds cells only for the lines it shows, measures or hit-tests;
// every other part of the line (document start, flags) is always there.
//
// The zones of a plain line (a linear zone over its text, when it has any, then its line-end
// zone, no collapsed block) follow from its document start and its length: such a line keeps
// none (SetPlainZones), which takes a large file's view some 64 bytes a line, and makes them when
// they are read. A line that made them this way is kept on the same bounded list as built cells,
// and gives them up when it leaves the list while they are still its plain ones, so references to
// them follow the cells' rule. Changing what they follow from (the document start, the length)
// makes them the line's own first.
//
// The document lines, the character sizes and the moves a line follows are shared by every line
// of a view: the line names the three together by one number of the process's pointer-triple
// table (Win/PointerTriples.h) instead of three pointers and a document iterator.
class CViewLine
{
public:
    // The view buffer and its iterators keep these lines in a store of their own.
    using TLineStore = CViewLines;

    CViewLine(const CTextIterator& docStart, ICharSizeInfo* pCharSize);
    // A copy of a line laid out on demand is one too, without built cells.
    CViewLine(const CViewLine& line);
    CViewLine& operator=(const CViewLine&) = delete;
    ~CViewLine();

    // The count of cells, built or not.
    int GetLength() const
    {
        if (m_bOnDemand)
            return m_nOnDemandLength;
        return m_pHeld ? static_cast<int>(m_pHeld->cells.size()) : 0;
    }
    // The cells, built first when the line is laid out on demand. A reference
    // stays good until many other lines have been built after this one.
    std::vector<SViewCharData>& Cells();
    const std::vector<SViewCharData>& Cells() const;
    // Where the text of the line ends: the right edge of its last cell, 0
    // when it has none; read without building cells.
    int GetTextRight() const;

    // Lays the line out on demand from now on: nLength cells whose text ends
    // at nRight. Any cells it holds are dropped.
    void SetLaidOutOnDemand(int nLength, int nRight);
    // Lays the line out on demand when its cells are exactly the plain layout
    // of its document text; false (and nothing changed) otherwise.
    bool TryLayOutOnDemand();
    bool IsLaidOutOnDemand() const { return m_bOnDemand; }
    // Whether the cells are there now (always, for a line not laid out on demand).
    bool HasCells() const { return !m_bOnDemand || m_bCellsBuilt; }
    // Whether the list of built cells, shared by every view, names the line: such a line is
    // destroyed on the thread that keeps the list, never handed to the reaper.
    bool IsNamedElsewhere() const { return m_pHeld && m_pHeld->pBuiltIn != nullptr; }
    // Whether the line holds a block of cells or zones beside it now.
    bool HoldsBlock() const { return m_pHeld != nullptr; }
    // Drops the built cells of a line laid out on demand; the next read
    // builds them again. Nothing happens to other lines.
    void ReleaseCells();
    // After someone may have written into the built cells of a line laid out
    // on demand (a line builder appending to the previous line): when they
    // are no longer its plain layout, the line keeps them as its own.
    void KeepCellsIfChanged();

    // The document position at which the line starts. For a phantom line,
    // the position it is anchored to.
    CTextIterator DocStart() const;
    // Where DocStart stands, without making an iterator.
    QM::Base::CTextPoint DocStartPos() const
    {
        TakeMoves();
        return m_docPos;
    }
    void SetDocStart(const CTextIterator& docStart);
    // The view's character sizes; not owned.
    ICharSizeInfo* CharSize() const { return static_cast<ICharSizeInfo*>(const_cast<void*>(Shared().p1)); }
    // The document zones, in view order, and the collapsed blocks the line shows. A reference to
    // the plain zones of a line that keeps none stays good until many other lines have been built
    // or read after it (as for Cells).
    CDocZones& Zones()
    {
        TakeMoves();
        return OwnZones().zones;
    }
    const CDocZones& Zones() const;
    CFoldRecords& Folds()
    {
        TakeMoves();
        return OwnZones().folds;
    }
    const CFoldRecords& Folds() const;
    // The zones become the plain ones of the line's length from its document start, kept by none;
    // no collapsed block. The line must be laid out on demand, or have no cells.
    void SetPlainZones();
    // Whether the line keeps no zones of its own now (its plain ones are made when read).
    bool HasPlainZonesOnly() const { return m_bPlainZones; }
    // The zone that covers pt, into zone; false for none. A line that keeps no zones of its own
    // is asked without making and keeping them, as a search over the view lines of one long
    // wrapped document line would for each of them.
    bool FindZone(const QM::Base::CTextPoint& pt, SDocZone& zone) const;
    // The document line of the line-end record's position (see m_eolAttr1).
    int GetEolAttr2() const
    {
        TakeMoves();
        return m_eolAttr2;
    }
    void SetEolAttr2(int nLine)
    {
        TakeMoves();
        m_eolAttr2 = nLine;
    }
    // From now on the line follows the moves of pMoves (null: none), as one that has taken
    // every move noted so far.
    void FollowMoves(const CViewLineMoves* pMoves);
    // Moves the line's document positions by nDelta lines: the document line is the same, only
    // its number changed (a phantom line keeps its column, the end of the line it is anchored
    // to). Built cells are given back.
    void MoveBy(int nDelta);
    // The moves the line follows (null: none), how many of them it has taken, and its document
    // line as it stood then: what a pass over many lines needs to work out their moves at once.
    const CViewLineMoves* FollowedMoves() const
    {
        return m_nShared == 0 ? nullptr : static_cast<const CViewLineMoves*>(Shared().p2);
    }
    std::uint32_t MovesTaken() const { return m_nMovesSeen; }
    int DocLineAsTaken() const { return m_docPos.y; }
    // Takes the moves it follows as such a pass worked them out: nDelta document lines.
    void TakeMovesAs(int nDelta);
    // Takes the moves noted since the line last did: its document positions move with them.
    void TakeMoves() const
    {
        if (m_nShared == 0)
            return;
        const auto* pMoves = static_cast<const CViewLineMoves*>(Shared().p2);
        if (pMoves && m_nMovesSeen != pMoves->Count())
            const_cast<CViewLine*>(this)->TakeWaitingMoves(*pMoves);
    }

    // The members are in the order that packs them closest: a large file has a view line for
    // every line it shows wrapped, hundreds of thousands of them.

    int m_nValid = QM::Base::kValidAlive;
    // The line has no document line of its own.
    bool m_bPhantom : 1 = false;
    // The same document line continues on the next view line.
    bool m_bWrapped : 1 = false;
    // Cleared on the lines a document line wraps into.
    bool m_bFirstViewLine : 1 = true;
    // What the line-end record of the line takes: the document position where
    // the line ends and its linked flag.
    bool m_bEolAttr : 1 = false;

private:
    // In the same byte as the flags above.
    bool m_bOnDemand : 1 = false;
    // The cells of a line laid out on demand are built.
    bool m_bCellsBuilt : 1 = false;
    // The line's zones are its plain ones (see SetPlainZones), kept by none.
    bool m_bPlainZones : 1 = false;

public:
    int m_eolAttr1 = 0;

    // Lines come from pools of blocks of their size, not from malloc, whose smallest block that
    // holds one is 64 bytes: a large file's hundreds of thousands of lines take 48 bytes each.
    static void* operator new(std::size_t nSize);
    static void operator delete(void* p, std::size_t nSize) noexcept;

private:
    friend class CBuiltViewCells;
    friend class CViewLines;

    // A plain line from its store's record: laid out on demand (or empty), plain zones, its end
    // attributes those of its text's end.
    CViewLine(const QM::Base::CTextPoint& docPos, std::uint32_t nShared, std::uint32_t nMovesSeen, bool bOnDemand,
              int nLength, int nRight, bool bWrapped, bool bFirstViewLine);
    // Whether the line is plain as its store's record keeps one (after ReleaseCells).
    bool IsPlainRecord() const;

    const Win::SPointerTriple& Shared() const { return Win::PointerTripleAt(m_nShared); }
    // The document's lines, as the document iterators read them.
    std::vector<CDocLine*>& DocLines() const
    {
        return *static_cast<std::vector<CDocLine*>*>(const_cast<void*>(Shared().p0));
    }
    void TakeWaitingMoves(const CViewLineMoves& moves);
    // The held block, made first.
    SViewLineHeld& Held();
    // Frees the held block once it holds nothing.
    void TrimHeld();
    // The zones and collapsed blocks as the line's own, made first (the plain ones, when the line
    // keeps none; the line then goes on the built list, to give them up again).
    SViewLineZones& OwnZones();
    // Where the line's zones are when it keeps some, else its plain ones are made first.
    const SViewLineZones* ReadZones() const;
    // Gives up the line's own zones when they are the plain ones of its length.
    void DropPlainZones();
    // The plain zones of the line as it stands, into zones.
    void MakePlainZones(CDocZones& zones) const;
    // The line's length as its plain zones read it: a line not laid out on demand has plain zones
    // only while it has no cells, and cells written into it later leave its zones as they were.
    int PlainLength() const { return m_bOnDemand ? m_nOnDemandLength : 0; }
    // Puts the line on this library's built list, unless a list names it already.
    void PutOnBuiltList();

    void BuildCells();
    // Frees the cells; the caller has taken the line off the built list.
    void DropCells();
    // Whether the held cells are the plain layout of the document text from
    // the document start; *pnRight takes where their text ends.
    bool IsPlainLayout(int* pnRight) const;

    int m_eolAttr2 = 0;
    QM::Base::CTextPoint m_docPos;
    // The number of the (document lines, character sizes, moves) triple the line reads.
    std::uint32_t m_nShared = 0;
    std::uint32_t m_nMovesSeen = 0;
    int m_nOnDemandLength = 0;
    int m_nOnDemandRight = 0;
    // The cells, the zones the line keeps and the list that names it; null while it holds none.
    // The list holds the line while its cells are built or its plain zones made. Each library
    // compiled with this code keeps a list of its own, and a line may be built by one library's
    // code and dropped or destroyed by another's: it is always taken off the list that holds it.
    std::unique_ptr<SViewLineHeld> m_pHeld;
};
static_assert(sizeof(CViewLine) == 48, "a view line is one 48-byte block of its pool");

// The view lines of a view buffer, in view order, owned. Every read of a line goes through here:
// a view of a large file has a line for every wrapped line it shows, and what only needs a line's
// right edge, length, document start, character sizes or kind (the widest line's search, the
// layout's slices, the recolour check, the halving from a document position, the iterators'
// arithmetic) asks for that alone (RightAt, LengthAt, DocStartAt...), so that it never needs the
// line object itself.
//
// A plain line (laid out on demand or empty, its zones its plain ones, no cells built, no
// collapsed block, not a phantom, its end attributes those of its text's end) is kept as a
// 12-byte record instead of a 48-byte line object and the pointer to it: a 10 MB file's view
// lines are nearly all plain. Asked for the line itself (operator[], an iterator's cell, a line
// iterator), the store makes the object from the record and keeps it in its place; a pointer or
// reference to it stays good until the store's owner turns the lines back into records
// (TurnBack), which it does only where nobody holds one: after it has filled lines, and from the
// event loop once many objects were made.
class CViewLines
{
public:
    // Walks the lines by index; what it reads is the line pointer, as the store hands it out.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CViewLine*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CViewLine*;

        const_iterator() = default;
        const_iterator(const CViewLines* pLines, difference_type nIndex) : m_pLines(pLines), m_nIndex(nIndex) {}
        CViewLine* operator*() const { return (*m_pLines)[static_cast<std::size_t>(m_nIndex)]; }
        CViewLine* operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++()
        {
            ++m_nIndex;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_nIndex;
            return old;
        }
        const_iterator& operator--()
        {
            --m_nIndex;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --m_nIndex;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_nIndex += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_nIndex -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.m_nIndex - b.m_nIndex;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_nIndex == b.m_nIndex; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_nIndex <=> b.m_nIndex; }
        difference_type Index() const { return m_nIndex; }

    private:
        const CViewLines* m_pLines = nullptr;
        difference_type m_nIndex = 0;
    };
    using iterator = const_iterator;

    CViewLines() = default;
    CViewLines(const CViewLines&) = delete;
    CViewLines& operator=(const CViewLines&) = delete;

    std::size_t size() const { return m_aSlots.size() - m_nGap; }
    bool empty() const { return size() == 0; }
    // The line, made from its record first when it is kept as one.
    CViewLine* operator[](std::size_t nLine) const
    {
        SSlot& slot = Slot(nLine);
        return slot.IsObject() ? slot.Line() : Make(slot);
    }
    // Raises std::out_of_range past the last line.
    CViewLine* at(std::size_t nLine) const
    {
        if (nLine >= size())
            throw std::out_of_range("view line index");
        return (*this)[nLine];
    }
    CViewLine* front() const { return (*this)[0]; }
    CViewLine* back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, static_cast<std::ptrdiff_t>(size())); }

    // The store owns the lines put in from now on; they stay objects until turned back.
    template <class TIt> void insert(const_iterator pos, TIt first, TIt last)
    {
        std::vector<SSlot> aNew;
        aNew.reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            aNew.push_back(SSlot::Of(*first));
        InsertSlots(static_cast<std::size_t>(pos.Index()), aNew.data(), aNew.size());
    }
    void insert(const_iterator pos, CViewLine* pLine)
    {
        const SSlot slot = SSlot::Of(pLine);
        InsertSlots(static_cast<std::size_t>(pos.Index()), &slot, 1);
    }
    void push_back(CViewLine* pLine) { insert(end(), pLine); }
    // Forgets the lines, which the caller has deleted or keeps (it must have asked for each).
    void erase(const_iterator first, const_iterator last)
    {
        EraseSlots(static_cast<std::size_t>(first.Index()), static_cast<std::size_t>(last.Index()));
    }
    void clear()
    {
        m_aSlots.clear();
        m_nGapAt = 0;
        m_nGap = 0;
        m_aShared.clear();
    }
    void reserve(std::size_t nLines) { m_aSlots.reserve(nLines + m_nGap); }
    // Gives up the slots held beyond the lines and the gap's usual room, once the lines are laid
    // out: growth left up to an eighth of them unused.
    void Trim();
    // The slots held, used or not.
    std::size_t capacity() const { return m_aSlots.capacity(); }
    // Deletes lines nFirst to nEnd - 1: the objects among them, and the records.
    void DeleteLines(std::size_t nFirst, std::size_t nEnd);
    // Every line object, which the caller owns from now on; the records go, the store is left
    // empty.
    std::vector<CViewLine*> ReleaseAll();

    // What a line's own reads give, asked of the store without making the line.
    int RightAt(std::size_t nLine) const;
    int LengthAt(std::size_t nLine) const;
    QM::Base::CTextPoint DocStartAt(std::size_t nLine) const;
    ICharSizeInfo* CharSizeAt(std::size_t nLine) const;
    bool IsPhantomAt(std::size_t nLine) const
    {
        const SSlot& slot = Slot(nLine);
        return slot.IsObject() && slot.Line()->m_bPhantom;
    }
    bool IsWrappedAt(std::size_t nLine) const;
    bool IsFirstViewLineAt(std::size_t nLine) const;
    bool IsLaidOutOnDemandAt(std::size_t nLine) const;
    bool HasFoldsAt(std::size_t nLine) const;
    // The zone of the line that covers pt, into zone, as the line's FindZone finds it; false for
    // none.
    bool FindZoneAt(std::size_t nLine, const QM::Base::CTextPoint& pt, SDocZone& zone) const;

    // The moves a line follows, as CViewLine's FollowedMoves, MovesTaken, DocLineAsTaken,
    // TakeMovesAs, TakeMoves, FollowMoves and MoveBy give and do them.
    const CViewLineMoves* FollowedMovesAt(std::size_t nLine) const;
    std::uint32_t MovesTakenAt(std::size_t nLine) const;
    int DocLineAsTakenAt(std::size_t nLine) const;
    void TakeMovesAsAt(std::size_t nLine, int nDelta);
    void TakeMovesAt(std::size_t nLine);
    void FollowMovesAt(std::size_t nLine, const CViewLineMoves* pMoves);
    void MoveByAt(std::size_t nLine, int nDelta);

    // The plain line objects among lines nFirst to nEnd - 1 become records again: nobody may hold
    // a pointer or reference to any of them. Returns how many did.
    std::size_t TurnBack(std::size_t nFirst, std::size_t nEnd);
    std::size_t TurnBack() { return TurnBack(0, size()); }
    // Line objects made from records since the last TurnBack of every line.
    std::size_t ObjectsMade() const { return m_nMade; }
    // fnMany is called once when the nMany-th object since the last TurnBack of every line is
    // made: the owner then turns the lines back where it safely can.
    void CallWhenManyMade(std::size_t nMany, std::function<void()> fnMany)
    {
        m_nMany = nMany;
        m_fnMany = std::move(fnMany);
    }
    // The lines held as objects now (a walk over every line).
    std::size_t CountObjects() const;

private:
    // A line: its object, or the record of a plain line, in three 32-bit words. An object's
    // address fills the first two (it is even: the low bit tells the kinds apart). A record's first
    // word has its low bit set, then the kind bits, the place of the line's shared triple in the
    // store's own short table, the low 10 bits of the count of moves it has taken (a record lags
    // its moves by 257 at most: the view buffer has every line take them once 256 wait) and the
    // low 16 bits of its document column; the second its document line in 24 bits and the
    // column's high 8 (a wrapped line of 100,000 characters has view lines past column 65,535);
    // the third its length and its right edge. A line whose values do not fit stays an object,
    // and a record that a move takes past the lines it can name becomes one: a 12-byte record
    // rather than 16 takes a 10 MB file's view, some 500,000 wrapped lines, 2 MB less.
    struct SSlot
    {
        std::uint32_t nLow = 0;
        std::uint32_t nHigh = 0;
        std::uint32_t nSizes = 0;

        static constexpr std::uint32_t kRecord = 1u;
        static constexpr std::uint32_t kWrapped = 1u << 1;
        static constexpr std::uint32_t kFirstViewLine = 1u << 2;
        static constexpr std::uint32_t kOnDemand = 1u << 3;
        static constexpr int kSharedShift = 4;
        static constexpr std::uint32_t kSharedSlots = 4;
        static constexpr int kMovesShift = 6;
        static constexpr std::uint32_t kMovesMask = 0x3FFu;
        static constexpr int kColumnShift = 16;
        static constexpr int kLineBits = 24;
        // The largest document column, line, length and right edge a record keeps.
        static constexpr std::uint32_t kColumnMax = (1u << 24) - 1;
        static constexpr std::uint32_t kLineMax = (1u << kLineBits) - 1;
        static constexpr std::uint32_t kLengthMax = (1u << 14) - 1;
        static constexpr int kRightShift = 14;
        static constexpr std::uint32_t kRightMax = (1u << 18) - 1;

        static SSlot Of(CViewLine* p)
        {
            const auto nAddress = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
            SSlot slot;
            slot.nLow = static_cast<std::uint32_t>(nAddress);
            slot.nHigh = static_cast<std::uint32_t>(nAddress >> 32);
            return slot;
        }
        bool IsObject() const { return (nLow & kRecord) == 0; }
        CViewLine* Line() const
        {
            return reinterpret_cast<CViewLine*>(
                static_cast<std::uintptr_t>((static_cast<std::uint64_t>(nHigh) << 32) | nLow));
        }
        bool Has(std::uint32_t nKind) const { return (nLow & nKind) != 0; }
        std::size_t SharedSlot() const { return (nLow >> kSharedShift) & (kSharedSlots - 1); }
        void SetSharedSlot(std::size_t nSlot)
        {
            nLow = (nLow & ~((kSharedSlots - 1) << kSharedShift)) | (static_cast<std::uint32_t>(nSlot) << kSharedShift);
        }
        QM::Base::CTextPoint DocPos() const
        {
            return QM::Base::CTextPoint(static_cast<int>((nLow >> kColumnShift) | ((nHigh >> kLineBits) << 16)),
                                        static_cast<int>(nHigh & kLineMax));
        }
        static bool Fits(const QM::Base::CTextPoint& pt)
        {
            return pt.x >= 0 && pt.y >= 0 && static_cast<std::uint32_t>(pt.x) <= kColumnMax &&
                   static_cast<std::uint32_t>(pt.y) <= kLineMax;
        }
        // The position must fit (Fits).
        void SetDocPos(const QM::Base::CTextPoint& pt)
        {
            const auto nColumn = static_cast<std::uint32_t>(pt.x);
            nLow = (nLow & ((1u << kColumnShift) - 1)) | (nColumn << kColumnShift);
            nHigh = static_cast<std::uint32_t>(pt.y) | ((nColumn >> 16) << kLineBits);
        }
        int Length() const { return static_cast<int>(nSizes & kLengthMax); }
        int Right() const { return static_cast<int>(nSizes >> kRightShift); }
        void SetSizes(int nLength, int nRight)
        {
            nSizes = static_cast<std::uint32_t>(nLength) | (static_cast<std::uint32_t>(nRight) << kRightShift);
        }
        std::uint32_t MovesLow() const { return (nLow >> kMovesShift) & kMovesMask; }
        void SetMoves(std::uint32_t nSeen)
        {
            nLow = (nLow & ~(kMovesMask << kMovesShift)) | ((nSeen & kMovesMask) << kMovesShift);
        }
    };
    static_assert(sizeof(SSlot) == 12, "a plain view line is a 12-byte record");

    // The slot of line nLine: the lines after the gap lie beyond it.
    SSlot& Slot(std::size_t nLine) const { return m_aSlots[nLine < m_nGapAt ? nLine : nLine + m_nGap]; }
    // The gap to where line nAt begins.
    void MoveGap(std::size_t nAt);
    void InsertSlots(std::size_t nAt, const SSlot* pSlots, std::size_t nCount);
    void EraseSlots(std::size_t nFirst, std::size_t nEnd);

    // The record's line as an object, kept in its slot.
    CViewLine* Make(SSlot& slot) const;
    // A record of the line, when it is plain and its values fit one; it is then deleted. False
    // (the line kept) otherwise.
    bool TryRecord(SSlot& slot);
    // The record takes the moves its line follows, as the line would.
    void TakeRecordMoves(SSlot& slot) const;
    // The record stands nDelta document lines further, having taken the moves to nSeen; one moved
    // past the lines a record names becomes an object.
    void MoveRecord(SSlot& slot, int nDelta, std::uint32_t nSeen) const;
    // A record's shared triple number, the moves it follows and the count of them it has taken.
    std::uint32_t SharedOf(const SSlot& slot) const { return m_aShared[slot.SharedSlot()]; }
    const CViewLineMoves* MovesOf(const SSlot& slot) const;
    std::uint32_t MovesSeenOf(const SSlot& slot) const;
    // The place of a shared triple number in the store's table, added when missing; false when
    // the table is full (the line then stays an object).
    bool SharedSlotOf(std::uint32_t nShared, std::size_t& nSlot);

    // Written by reads that make objects or take moves: a line's reads are const. The slots keep
    // a gap of unused ones where lines were last inserted or deleted: the lines typed there take
    // it or give to it, and the slots after it are moved only when an edit elsewhere moves the
    // gap there (by the lines in between), not at every edit (a large file's tail, megabytes).
    mutable std::vector<SSlot> m_aSlots;
    std::size_t m_nGapAt = 0;
    std::size_t m_nGap = 0;
    mutable std::size_t m_nMade = 0;
    // The shared triple numbers records name by their place here: a view's lines share one or
    // two, and a record keeps two bits for it instead of the number.
    std::vector<std::uint32_t> m_aShared;
    std::size_t m_nMany = 0;
    std::function<void()> m_fnMany;
};

// The cell that the plain layout makes of a document cell at x: its
// character, from x as wide as the character sizes say, nothing else set.
SViewCharData PlainViewCell(const SDocCharData& docCell, int x, ICharSizeInfo* pCharSize);

// Lays out a document line whose text is all shown left to right (nothing
// hidden, no right-to-left run) as view lines laid out on demand, measured
// but without cells: one line, or with nWrapWidth > 0 as many as the wrap
// width needs. A new view line starts before a character when the line has
// cells and x + 2 * (the character's width) exceeds the wrap width. Each
// line ends with its line-end zone and end attributes. The new lines are
// appended to aLines; the caller owns them.
void FillPlainLine(const CTextIterator& lineBegin, ICharSizeInfo* pCharSize, int nWrapWidth,
                   std::vector<CViewLine*>& aLines);

class CViewTextIterator : public QM::Base::CTextIterator<SViewCharData, CViewLine, CViewTextIterator>
{
    using TBase = QM::Base::CTextIterator<SViewCharData, CViewLine, CViewTextIterator>;

public:
    using TBuffer = TBase::TBuffer;
    // The document iterator; inside this class the bare name would be the
    // base template's own.
    using TDocIterator = QM::Editor::CTextIterator;

    CViewTextIterator(TBuffer& buffer, bool bAtBegin) : TBase(buffer, bAtBegin) {}
    CViewTextIterator(TBuffer& buffer, int nLine, bool bAtLineStart) : TBase(buffer, nLine, bAtLineStart) {}
    CViewTextIterator(const CViewTextIterator& it) : TBase(it) {}
    CViewTextIterator& operator=(const CViewTextIterator& it)
    {
        TBase::operator=(it);
        return *this;
    }

    // The cell under the iterator, placed vertically on its view line. At the
    // line end: the iterator's own line-end record (zero width at the line's
    // right edge, with the line's end attributes). Beyond it: the same record
    // as the virtual cell of that column, one "a" wide per column. The line
    // must exist.
    SViewCharData& operator*();
    const SViewCharData& operator*() const;

    // Onto the position under the pixel point (px, py). bNearest: onto the
    // cell boundary nearest to px; otherwise onto the cell under it. bVirtual:
    // a point past the line's end gives virtual columns, whole cells only.
    void SetPosByPoint(int px, int py, bool bVirtual, bool bNearest);

    // Onto the view position that shows the document position docPos. Raises
    // "DocZones Error!!!" when no view line covers it.
    void SetDocPos(const TDocIterator& docPos);

    // The document position shown at this view position; a column beyond the
    // line end counts as the line end, and a phantom line gives its anchor.
    TDocIterator GetDocPos() const;
};

class CViewLineIterator
    : public QM::Base::CLineIterator<SViewCharData, CViewLine, CViewTextIterator, CViewLineIterator>
{
    using TBase = QM::Base::CLineIterator<SViewCharData, CViewLine, CViewTextIterator, CViewLineIterator>;

public:
    using TBuffer = TBase::TBuffer;

    // nLine may equal the line count (the end position).
    CViewLineIterator(TBuffer& buffer, int nLine);
    CViewLineIterator(const CViewLineIterator& it) : TBase(it) {}
    CViewLineIterator& operator=(const CViewLineIterator& it)
    {
        TBase::operator=(it);
        return *this;
    }

    const CViewLine& operator*() const;
    CViewLine& operator*();
    const CViewLine* operator->() const { return &**this; }
    CViewLine* operator->() { return &**this; }
};

// The view instance of the buffer template; the view buffer derives from it.
using CViewTextBuffer = QM::Base::CBuffer<SViewCharData, CViewLine, CViewTextIterator, CViewLineIterator>;

// A selection: two view positions over one view buffer, the caret at end.
struct SViewRange
{
    using TBlock = std::pair<CViewTextIterator, CViewTextIterator>;

    SViewRange(const CViewTextIterator& itBegin, const CViewTextIterator& itEnd, bool bBlock);
    // Copies begin, end and the block flag; the copy starts with no block
    // parts and a clear reversed flag.
    SViewRange(const SViewRange& range);
    // The view positions of a document range over viewBuffer (anything whose
    // Begin() gives a view text iterator: the view buffer or its interface);
    // not a block.
    template <class TViewBuffer>
    SViewRange(TViewBuffer& viewBuffer, const SDocRange& docRange)
        : begin(viewBuffer.Begin()), end(viewBuffer.Begin()), m_bBlock(false)
    {
        MoveOnto(docRange);
    }
    // As the copy: begin, end and the block flag; no block parts, not reversed.
    SViewRange& operator=(const SViewRange& range);
    ~SViewRange() { m_nValid = QM::Base::kValidDestroyed; }

    // Puts begin before end, setting m_bReversed when it swaps them.
    void Normalize();
    // The document positions of begin and end, in their order.
    SDocRange GetDocRange() const;
    // The document range an edit of this selection acts on: where an end
    // stands on a right-to-left cell, the characters shown in the selected
    // cells rather than the ends' own positions. Its ends may come in either
    // order.
    SDocRange GetEditRange() const;
    // The rectangle of a block selection; bExtraLine adds one line height
    // below. A selection whose ends share a left edge spans the whole width.
    Win::RECT GetSelectionRect(bool bExtraLine) const;
    // Appends the per-line parts of the selection to m_blocks and returns it:
    // one pair per view line of a block (its right ends may lie in virtual
    // space), otherwise one pair (whole lines for a block without width).
    const std::vector<TBlock>& GetBlockRanges();

    int m_nValid = QM::Base::kValidAlive;
    std::vector<TBlock> m_blocks;
    bool m_bReversed = false;
    CViewTextIterator begin;
    CViewTextIterator end;
    bool m_bBlock = false;

private:
    void MoveOnto(const SDocRange& docRange);
};

} // namespace QM::Editor
