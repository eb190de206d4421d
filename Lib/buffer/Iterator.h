#pragma once
// Text iterators (a column and a line) and line iterators (a line index) over a
// buffer's lines (a vector of them, or the store their kind names).
//
// An iterator holds no pointer into a line: every access looks the line up
// again by index, so it stays usable while lines are inserted or removed
// elsewhere; holders move their positions through the document buffer's
// change contexts.
//
// Iterator arithmetic counts every cell as one character and every line end as
// one character, whatever line break the text had on disk. A text iterator at
// column x equal to its line's length stands on that line's end.
//
// A buffer kind that needs more of its iterators (the view) derives from these
// templates and names itself as TDerived, so the arithmetic returns its own
// type; it may give operator* a meaning of its own, since the arithmetic never
// reads cells (only the document's word moves do). Its cells' line-end and
// line-break records come from STextCellTraits (Line.h).

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Lib/buffer/CharTypes.h"
#include "Lib/buffer/Failure.h"
#include "Lib/buffer/Line.h"
#include "Lib/buffer/TextPoint.h"
#include "Logger/Logger.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace QM::Base
{

// The container a buffer keeps its lines in: a vector of owned pointers, unless the kind of line
// names a store of its own (TLineStore: the view's, which may keep some lines without an object).
template <class TLine> struct SLineStore
{
    using type = std::vector<TLine*>;
};
template <class TLine>
    requires requires { typename TLine::TLineStore; }
struct SLineStore<TLine>
{
    using type = typename TLine::TLineStore;
};

// The length of line nLine of a buffer's lines, asked of the store when it answers that without
// the line object (the view's, which keeps most lines as records).
template <class TBuffer> int LineLengthIn(const TBuffer& buffer, std::size_t nLine)
{
    if constexpr (requires { buffer.LengthAt(nLine); })
        return buffer.LengthAt(nLine);
    else
        return buffer[nLine]->GetLength();
}

template <class TChar, class TLine, class TDerived = void> class CTextIterator
{
public:
    using TBuffer = typename SLineStore<TLine>::type;
    using TSelf = std::conditional_t<std::is_void_v<TDerived>, CTextIterator, TDerived>;

    // At (0, 0) when bAtBegin, else at the end of the last line.
    CTextIterator(TBuffer& buffer, bool bAtBegin)
        : m_EOL(STextCellTraits<TChar>::EolRecord()), m_buffer(buffer)
    {
        if (!bAtBegin)
            m_pos = CTextPoint(GetLastLineLength(), GetLinesCount() - 1);
    }

    // At column 0 of line nLine, or at its line end.
    CTextIterator(TBuffer& buffer, int nLine, bool bAtLineStart)
        : m_EOL(STextCellTraits<TChar>::EolRecord()), m_buffer(buffer)
    {
        QM_BUFFER_REQUIRE(nLine < GetLinesCount(), "nLine < GetLinesCount()", 99,
                          BufferFailure::kIteratorSource);
        m_pos = CTextPoint(bAtLineStart ? 0 : GetLineLength(nLine), nLine);
    }

    // Same buffer and position; the line-end record is a fresh one.
    CTextIterator(const CTextIterator& it)
        : m_EOL(STextCellTraits<TChar>::EolRecord()), m_buffer(it.m_buffer), m_pos(it.m_pos)
    {
    }

    // Copies the position only; both iterators must walk the same buffer.
    CTextIterator& operator=(const CTextIterator& it)
    {
        QM_BUFFER_REQUIRE(&m_buffer == &(it.m_buffer), "&m_buffer == &(it.m_buffer)", 436,
                          BufferFailure::kIteratorSource);
        m_pos = it.m_pos;
        return *this;
    }

    ~CTextIterator() { m_nValid = kValidDestroyed; }

    // Cells a line keeps packed (NarrowCells.h) are read as values: there is no cell to refer to.
    static constexpr bool kCellsByValue = requires {
        typename TLine::TCells;
        requires TLine::TCells::kReadsByValue;
    };
    using TCellRef = std::conditional_t<kCellsByValue, TChar, TChar&>;
    using TConstCellRef = std::conditional_t<kCellsByValue, TChar, const TChar&>;

    // The cell under the iterator; at the line end the iterator's own line-end
    // record, so writing into it changes nothing in the buffer.
    TCellRef operator*()
    {
        const int nLength = GetCurLineLength();
        if (m_pos.x == nLength)
            return m_EOL;
        if (m_pos.x < 0 || m_pos.x > nLength)
            BufferFailure::RaiseSubscript();
        return m_buffer[m_pos.y]->Cells()[m_pos.x];
    }
    TConstCellRef operator*() const { return *const_cast<CTextIterator&>(*this); }

    // A copy of the cell before the iterator; before column 0 the line break.
    TChar GetPrevChar() const
    {
        QM_BUFFER_REQUIRE(m_pos != CTextPoint(), "m_pos != CTextPoint()", 30, BufferFailure::kIteratorSource);
        QM_BUFFER_REQUIRE(0 <= m_pos.y && m_pos.y < (int)m_buffer.size(),
                          "0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 33,
                          BufferFailure::kIteratorSource);
        if (m_pos.x == 0)
            return STextCellTraits<TChar>::LineBreakRecord();
        const TLine& line = *m_buffer[m_pos.y];
        if (m_pos.x < 0 || m_pos.x > line.GetLength())
            BufferFailure::RaiseSubscript();
        return line.Cells()[m_pos.x - 1];
    }

    int GetCurLineLength() const
    {
        QM_BUFFER_REQUIRE(0 <= m_pos.y && m_pos.y < (int)m_buffer.size(),
                          "0 <= m_pos.y && m_pos.y < (int)m_buffer.size()", 39,
                          BufferFailure::kIteratorSource);
        return LineLengthIn(m_buffer, static_cast<std::size_t>(m_pos.y));
    }

    int GetLastLineLength() const
    {
        QM_BUFFER_REQUIRE(!m_buffer.empty(), "!m_buffer.empty()", 45, BufferFailure::kIteratorSource);
        return LineLengthIn(m_buffer, m_buffer.size() - 1);
    }

    int GetLineLength(int nLine) const
    {
        QM_BUFFER_REQUIRE(0 <= nLine && nLine < (int)m_buffer.size(),
                          "0 <= nLine && nLine < (int)m_buffer.size()", 51, BufferFailure::kIteratorSource);
        return LineLengthIn(m_buffer, static_cast<std::size_t>(nLine));
    }

    int GetLinesCount() const { return static_cast<int>(m_buffer.size()); }

    // 0 <= y < line count and 0 <= x <= length of line y.
    bool ValidPos(int x, int nLine) const
    {
        return 0 <= nLine && nLine < GetLinesCount() && 0 <= x && x <= GetLineLength(nLine);
    }

    // Only the line is tested; a column beyond the line end is accepted here
    // and fails when the cell is read.
    void SetPos(const CTextPoint& pt)
    {
        QM_BUFFER_REQUIRE(pt.y < GetLinesCount(), "pt.y < GetLinesCount()", 289,
                          BufferFailure::kIteratorSource);
        m_pos = pt;
    }
    void SetPos(int x, int y) { SetPos(CTextPoint(x, y)); }
    const CTextPoint& GetPos() const { return m_pos; }

    void MoveUp(int nCount)
    {
        QM_BUFFER_REQUIRE(ValidPos(m_pos.x, m_pos.y - nCount), "ValidPos(m_pos.x, m_pos.y - nCount)", 118,
                          BufferFailure::kIteratorSource);
        m_pos.y -= nCount;
    }

    void MoveDown(int nCount)
    {
        QM_BUFFER_REQUIRE(ValidPos(m_pos.x, m_pos.y + nCount), "ValidPos(m_pos.x, m_pos.y + nCount)", 127,
                          BufferFailure::kIteratorSource);
        m_pos.y += nCount;
    }

    // One character forward: a line end steps onto the next line's column 0.
    TSelf& operator++()
    {
        if (m_pos.x < GetCurLineLength())
            ++m_pos.x;
        else if (m_pos.y < GetLinesCount() - 1)
            m_pos = CTextPoint(0, m_pos.y + 1);
        else
            BufferFailure::RaiseWide(L"Can't increment Doc Iterator!!!", 317, BufferFailure::kIteratorSource);
        return Self();
    }
    TSelf operator++(int)
    {
        TSelf old(Self());
        ++*this;
        return old;
    }

    // One character back: column 0 steps onto the previous line's end.
    TSelf& operator--()
    {
        if (m_pos.x > 0)
            --m_pos.x;
        else if (m_pos.y > 0)
            m_pos = CTextPoint(GetLineLength(m_pos.y - 1), m_pos.y - 1);
        else
            BufferFailure::RaiseWide(L"Can't decrement Doc Iterator!!!", 333, BufferFailure::kIteratorSource);
        return Self();
    }
    TSelf operator--(int)
    {
        TSelf old(Self());
        --*this;
        return old;
    }

    // nShift characters further. A failure past the first check is written to
    // the special log with the start and the shift still to go, and raised
    // again as a plain CException carrying the same message, file and line.
    TSelf operator+(int nShift) const
    {
        QM_BUFFER_REQUIRE(nShift >= 0, "nShift >= 0", 355, BufferFailure::kIteratorSource);
        TSelf ret(Self());
        int nLeft = nShift;
        try
        {
            const int nLength = ret.GetCurLineLength();
            if (nShift <= nLength - ret.m_pos.x)
            {
                QM_BUFFER_REQUIRE(ret.ValidPos(ret.m_pos.x + nShift, ret.m_pos.y),
                                  "ret.ValidPos(ret.m_pos.x + nShift, ret.m_pos.y)", 368,
                                  BufferFailure::kIteratorSource);
                ret.m_pos.x += nShift;
                return ret;
            }
            QM_BUFFER_REQUIRE(ret.ValidPos(0, ret.m_pos.y + 1), "ret.ValidPos(0, ret.m_pos.y + 1)", 372,
                              BufferFailure::kIteratorSource);
            nLeft = nShift - (nLength - ret.m_pos.x) - 1;
            ret.m_pos = CTextPoint(0, ret.m_pos.y + 1);
            for (int nCur = ret.GetCurLineLength(); nCur < nLeft; nCur = ret.GetCurLineLength())
            {
                QM_BUFFER_REQUIRE(ret.ValidPos(0, ret.m_pos.y + 1), "ret.ValidPos(0, ret.m_pos.y + 1)", 377,
                                  BufferFailure::kIteratorSource);
                nLeft -= nCur + 1;
                ret.m_pos = CTextPoint(0, ret.m_pos.y + 1);
            }
            ret.m_pos.x = nLeft;
        }
        catch (const CException& e)
        {
            QM::Log::CSpecialMessageWriter(L"error TTextIterator 0 - it: -" + std::to_wstring(m_pos.x) +
                                           L";" + std::to_wstring(m_pos.y) + L"; - " +
                                           std::to_wstring(nLeft) + L";" + e.GetMessage());
            throw CException(e);
        }
        return ret;
    }

    // nShift characters back.
    TSelf operator-(int nShift) const
    {
        QM_BUFFER_REQUIRE(nShift >= 0, "nShift >= 0", 411, BufferFailure::kIteratorSource);
        TSelf ret(Self());
        if (nShift <= ret.m_pos.x)
        {
            QM_BUFFER_REQUIRE(ret.m_pos.x - nShift >= 0 && ret.m_pos.y < GetLinesCount(),
                              "ret.m_pos.x - nShift >= 0 && ret.m_pos.y < GetLinesCount()", 416,
                              BufferFailure::kIteratorSource);
            ret.m_pos.x -= nShift;
            return ret;
        }
        QM_BUFFER_REQUIRE(
            ret.m_pos.y > 0 && ret.ValidPos(ret.GetLineLength(ret.m_pos.y - 1), ret.m_pos.y - 1),
            "ret.m_pos.y > 0 && ret.ValidPos(ret.GetLineLength(ret.m_pos.y - 1), ret.m_pos.y - 1)", 420,
            BufferFailure::kIteratorSource);
        int nLeft = nShift - ret.m_pos.x - 1;
        ret.m_pos = CTextPoint(ret.GetLineLength(ret.m_pos.y - 1), ret.m_pos.y - 1);
        while (ret.GetCurLineLength() < nLeft)
        {
            QM_BUFFER_REQUIRE(ret.m_pos.y > 0, "ret.m_pos.y > 0", 425, BufferFailure::kIteratorSource);
            nLeft -= ret.GetCurLineLength() + 1;
            ret.m_pos = CTextPoint(ret.GetLineLength(ret.m_pos.y - 1), ret.m_pos.y - 1);
        }
        ret.m_pos.x = ret.GetCurLineLength() - nLeft;
        return ret;
    }

    // Moves this iterator n characters: back for n < 1, forward otherwise.
    TSelf& operator+=(int n)
    {
        if (n < 1)
            *this = *this - (-n);
        else
            *this = *this + n;
        return Self();
    }

    // Characters from it to this iterator, negative when this one is before it.
    int Distance(const CTextIterator& it) const
    {
        if (m_pos.y == it.m_pos.y)
            return m_pos.x - it.m_pos.x;
        if (m_pos.y < it.m_pos.y)
            return -it.Distance(*this);
        QM_BUFFER_REQUIRE(0 <= it.m_pos.y && it.m_pos.y < (int)m_buffer.size(),
                          "0 <= it.m_pos.y && it.m_pos.y < (int)m_buffer.size()", 447,
                          BufferFailure::kIteratorSource);
        int nDistance = GetLineLength(it.m_pos.y) - it.m_pos.x + 1;
        for (int nLine = it.m_pos.y + 1; nLine < m_pos.y; ++nLine)
            nDistance += GetLineLength(nLine) + 1;
        return nDistance + m_pos.x;
    }

    // Positions only; the buffer is not compared.
    bool operator<(const CTextIterator& it) const { return m_pos < it.m_pos; }
    bool operator>(const CTextIterator& it) const { return it.m_pos < m_pos; }
    bool operator<=(const CTextIterator& it) const { return !(it.m_pos < m_pos); }
    bool operator>=(const CTextIterator& it) const { return !(m_pos < it.m_pos); }
    bool operator==(const CTextIterator& it) const { return m_pos == it.m_pos; }
    bool operator!=(const CTextIterator& it) const { return !(m_pos == it.m_pos); }

    // Forward to the end of the word, or of the run of delimiters or spaces,
    // that the character before the iterator belongs to; never past the line end.
    void MoveToWordEnd()
    {
        // At column 0 there is no character before the iterator to take the class of.
        if (m_pos.x == 0 || !ClampForWordMove())
            return;
        const CCharTypes<CCommonCharTypesService> types;
        const ICharType* pType = types.GetCharType(CellAt(m_pos.x - 1).ch);
        const int nLength = GetCurLineLength();
        while (m_pos.x < nLength && pType->Includes(CellAt(m_pos.x).ch))
            ++m_pos.x;
    }

    // Back to the start of the word, or run, that the character under the
    // iterator belongs to; never before column 0.
    void MoveToWordStart()
    {
        if (!ClampForWordMove())
            return;
        const CCharTypes<CCommonCharTypesService> types;
        const ICharType* pType = types.GetCharType(CellAt(m_pos.x).ch);
        while (m_pos.x > 0 && pType->Includes(CellAt(m_pos.x - 1).ch))
            --m_pos.x;
    }

    int m_nValid = kValidAlive;
    TChar m_EOL;
    TBuffer& m_buffer;
    CTextPoint m_pos;

protected:
    TSelf& Self() { return static_cast<TSelf&>(*this); }
    const TSelf& Self() const { return static_cast<const TSelf&>(*this); }

private:
    // Brings the iterator onto the last line and within its line; false when a
    // word move has nothing to do there (column 0 or the line end).
    bool ClampForWordMove()
    {
        if (m_pos.y > GetLinesCount() - 1)
            m_pos.y = GetLinesCount() - 1;
        const int nLength = GetCurLineLength();
        if (m_pos.x > nLength)
            m_pos.x = nLength;
        return m_pos.x > 0 && m_pos.x < nLength;
    }

    TConstCellRef CellAt(int x) const { return m_buffer[m_pos.y]->Cells()[x]; }
};

template <class TChar, class TLine, class TTextIterator, class TDerived = void> class CLineIterator
{
public:
    using TBuffer = typename SLineStore<TLine>::type;
    using TSelf = std::conditional_t<std::is_void_v<TDerived>, CLineIterator, TDerived>;

    // nLine may equal the line count (the end position).
    CLineIterator(TBuffer& buffer, int nLine) : m_buffer(buffer), m_pos(nLine)
    {
        QM_BUFFER_REQUIRE(nLine <= (int)m_buffer.size(), "nLine <= (int)m_buffer.size()", 534,
                          BufferFailure::kIteratorSource);
    }

    CLineIterator(const CLineIterator& it) : m_buffer(it.m_buffer), m_pos(it.m_pos) {}

    // Copies the index only; both iterators must walk the same buffer.
    CLineIterator& operator=(const CLineIterator& it)
    {
        QM_BUFFER_REQUIRE(&m_buffer == &(it.m_buffer), "&m_buffer == &(it.m_buffer)", __LINE__,
                          BufferFailure::kIteratorSource);
        m_pos = it.m_pos;
        return *this;
    }

    ~CLineIterator() { m_nValid = kValidDestroyed; }

    TLine& operator*() const
    {
        QM_BUFFER_REQUIRE(0 <= m_pos && m_pos < (int)m_buffer.size(),
                          "0 <= m_pos && m_pos < (int)m_buffer.size()", 623, BufferFailure::kIteratorSource);
        return *m_buffer[m_pos];
    }
    TLine* operator->() const { return &**this; }

    // Forward up to the line count, never beyond it.
    TSelf& operator++()
    {
        if (m_pos >= (int)m_buffer.size())
            BufferFailure::RaiseWide(L"Can't increment Doc Iterator!!!", 562, BufferFailure::kIteratorSource);
        ++m_pos;
        return Self();
    }

    TSelf& operator--()
    {
        if (m_pos <= 0)
            BufferFailure::RaiseWide(L"Can't decrement Doc Iterator!!!", 572, BufferFailure::kIteratorSource);
        --m_pos;
        return Self();
    }

    TSelf operator+(int n) const { return TSelf(m_buffer, m_pos + n); }

    // A text iterator at column 0 of this line.
    TTextIterator GetLineBegin() const { return TTextIterator(m_buffer, m_pos, true); }

    int GetPos() const { return m_pos; }

    bool operator==(const CLineIterator& it) const { return m_pos == it.m_pos; }
    bool operator!=(const CLineIterator& it) const { return m_pos != it.m_pos; }
    bool operator<(const CLineIterator& it) const { return m_pos < it.m_pos; }

    int m_nValid = kValidAlive;
    TBuffer& m_buffer;
    int m_pos;

protected:
    TSelf& Self() { return static_cast<TSelf&>(*this); }
    const TSelf& Self() const { return static_cast<const TSelf&>(*this); }
};

} // namespace QM::Base
