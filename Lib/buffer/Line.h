#pragma once
// A line of editor text: one cell per character, never a line break. Lines are
// separate heap objects referenced from the buffer's line vector, so inserting
// or removing lines moves pointers, not cells.

#include "Interface/Base/IBase.h"
#include "Lib/buffer/BlockPool.h"
#include "Lib/buffer/CellPool.h"
#include "Lib/buffer/CellVector.h"
#include "Lib/buffer/Failure.h"
#include "Lib/buffer/LineBreak.h"
#include "Lib/buffer/NarrowCells.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Base
{

// What a kind of cell looks like when it is made from a character, when it
// stands for a line end under an iterator, and when it stands for the break
// before column 0. Each cell type of the editor specialises it with
//   static TChar FromChar(wchar_t ch);   // a new cell for ch
//   static TChar EolRecord();            // an iterator's own line-end record
//   static TChar LineBreakRecord();      // what GetPrevChar gives at column 0
template <class TChar> struct STextCellTraits;

// The container of a line's cells: a CCellVector, unless the kind of cell names one of its own
// (TCellStore: the document's, which keeps a line's cells in two bytes each while they fit).
template <class TChar> struct SCellStore
{
    using type = CCellVector<TChar>;
};
template <class TChar>
    requires requires { typename TChar::TCellStore; }
struct SCellStore<TChar>
{
    using type = typename TChar::TCellStore;
};

template <class TChar> class CLine
{
public:
    CLine() = default;

    // One new cell per character; the text must not hold a line feed.
    explicit CLine(std::wstring_view tsLine)
    {
        QM_BUFFER_REQUIRE(tsLine.find(L'\n') == std::wstring_view::npos, "tsLine.find(_T('\\n')) == npos", 22,
                          BufferFailure::kLineSource);
        if constexpr (requires { m_Chars.InsertText(0, tsLine); })
        {
            // In one block of exactly their size, in the form the characters need.
            m_Chars.InsertText(0, tsLine);
        }
        else
        {
            m_Chars.reserve(tsLine.size());
            for (wchar_t ch : tsLine)
                m_Chars.push_back(STextCellTraits<TChar>::FromChar(ch));
        }
    }

    CLine(const CLine&) = default;
    CLine& operator=(const CLine&) = default;
    // Not virtual: a buffer deletes its lines as the line type it holds, and a table pointer in
    // every line cost a large file's view and document 8 bytes a line each.
    ~CLine() = default;

    int GetLength() const { return static_cast<int>(m_Chars.size()); }

    // The cells. The iterators read lines through this and GetLength, so a
    // kind of line that builds its cells only when they are read (the view
    // line) can hide both.
    using TCells = typename SCellStore<TChar>::type;
    TCells& Cells() { return m_Chars; }
    const TCells& Cells() const { return m_Chars; }

    // From the cells' pool (CellPool.h): a large file's lines have no malloc header each. A
    // 16-byte vector (CellVector.h, NarrowCells.h), not std::vector's 24, whose padding a derived
    // line's members may take (NarrowCells.h leaves two bytes). No liveness word: the buffer owns
    // its lines and deletes each once, and four bytes more would make a document line 24 bytes.
    [[no_unique_address]] TCells m_Chars;
};

// Where a snapshot of a document's text stands with one of its lines (Editor/DocTextSnapshot.h).
// Read and written through std::atomic_ref alone, by the buffer's thread and the snapshot's
// reader; a copy of a line is in no snapshot.
struct SSnapshotMark
{
    SSnapshotMark() = default;
    SSnapshotMark(const SSnapshotMark&) noexcept {}
    SSnapshotMark& operator=(const SSnapshotMark&) noexcept { return *this; }

    std::uint8_t nState = 0;
};

// A document line: its cells and the break that ends it.
// Its text is read from the cells (GetText, AppendText): a copy of it beside them would cost
// every character of a document four bytes more and had to be kept in step with every edit.
template <class TChar> class CDocLine : public CLine<TChar>
{
public:
    CDocLine() = default;
    explicit CDocLine(std::wstring_view tsLine, ELineBreak eBreak = ELineBreak::Default)
        : CLine<TChar>(tsLine), m_eLineBreak(eBreak)
    {
    }

    // The break that ends the line in its file (see ELineBreak); the document buffer keeps it
    // through edits. It and the mark after it lie in the two bytes the cells leave after their
    // room: the line is the cells' 16 bytes.
    ELineBreak m_eLineBreak = ELineBreak::Default;
    SSnapshotMark m_snapshot;

    // The characters of the cells from nFirst up to nEnd (the line's end when beyond it),
    // appended to sText.
    void AppendText(std::wstring& sText, size_t nFirst = 0, size_t nEnd = std::wstring::npos) const
    {
        const size_t nLast = nEnd < this->m_Chars.size() ? nEnd : this->m_Chars.size();
        if (nFirst >= nLast)
            return;
        const size_t nAt = sText.size();
        sText.resize(nAt + (nLast - nFirst));
        if constexpr (requires { this->m_Chars.ForEachWord(0, 0, [](std::uint32_t) {}); })
        {
            // Read in the cells' own form, without a test of it for every cell.
            wchar_t* p = sText.data() + nAt;
            this->m_Chars.ForEachWord(nFirst, nLast, [&](std::uint32_t nWord)
                                      { *p++ = SPackedCellTraits<TChar>::FromWord(nWord).ch; });
        }
        else
            for (size_t i = nFirst; i < nLast; ++i)
                sText[nAt + (i - nFirst)] = this->m_Chars[i].ch;
    }
    std::wstring GetText() const
    {
        std::wstring sText;
        AppendText(sText);
        return sText;
    }

    // A large file has a line for every one of its lines, hundreds of thousands: they come from
    // pools of blocks of their size, not from malloc, whose block for one is 48 bytes.
    static void* operator new(std::size_t nSize) { return TakePooled<CDocLine>(nSize); }
    static void operator delete(void* p, std::size_t nSize) noexcept { GivePooled<CDocLine>(p, nSize); }

    // What the changed-lines margin compares a line's text with (LineHashes.h, kept beside the
    // lines): 32-bit FNV-1a over the characters' four bytes, equal texts giving equal hashes,
    // different ones the same hash once in 2^32.
    static constexpr std::uint32_t TextHash(std::wstring_view sText)
    {
        std::uint32_t nHash = kHashStart;
        for (const wchar_t ch : sText)
            nHash = HashStep(nHash, ch);
        return nHash;
    }
    // TextHash of the line's text, read from the cells.
    std::uint32_t TextHash() const
    {
        std::uint32_t nHash = kHashStart;
        for (const TChar& cell : this->m_Chars)
            nHash = HashStep(nHash, cell.ch);
        return nHash;
    }

private:
    static constexpr std::uint32_t kHashStart = 2166136261u;
    static constexpr std::uint32_t HashStep(std::uint32_t nHash, wchar_t ch)
    {
        for (int nByte = 0; nByte < 4; ++nByte)
        {
            nHash ^= (static_cast<std::uint32_t>(ch) >> (8 * nByte)) & 0xFF;
            nHash *= 16777619u;
        }
        return nHash;
    }
};

} // namespace QM::Base
