#pragma once
// A line of editor text: one cell per character, never a line break. Lines are
// separate heap objects referenced from the buffer's line vector, so inserting
// or removing lines moves pointers, not cells.

#include "Interface/Base/IBase.h"
#include "Lib/buffer/Failure.h"
#include "Lib/buffer/LineBreak.h"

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

template <class TChar> class CLine
{
public:
    CLine() = default;

    // One new cell per character; the text must not hold a line feed.
    explicit CLine(std::wstring_view tsLine)
    {
        QM_BUFFER_REQUIRE(tsLine.find(L'\n') == std::wstring_view::npos, "tsLine.find(_T('\\n')) == npos", 22,
                          BufferFailure::kLineSource);
        m_Chars.reserve(tsLine.size());
        for (wchar_t ch : tsLine)
            m_Chars.push_back(STextCellTraits<TChar>::FromChar(ch));
    }

    CLine(const CLine&) = default;
    CLine& operator=(const CLine&) = default;
    virtual ~CLine() { m_nValid = kValidDestroyed; }

    int GetLength() const { return static_cast<int>(m_Chars.size()); }

    // The cells. The iterators read lines through this and GetLength, so a
    // kind of line that builds its cells only when they are read (the view
    // line) can hide both.
    std::vector<TChar>& Cells() { return m_Chars; }
    const std::vector<TChar>& Cells() const { return m_Chars; }

    std::vector<TChar> m_Chars;
    int m_nValid = kValidAlive;
};

// A document line also keeps its characters as text, refreshed by the
// document buffer after every change that touches the line, so readers need
// not walk the cells.
template <class TChar> class CDocLine : public CLine<TChar>
{
public:
    CDocLine() = default;
    explicit CDocLine(std::wstring_view tsLine, ELineBreak eBreak = ELineBreak::Default)
        : CLine<TChar>(tsLine), m_eLineBreak(eBreak), m_sText(tsLine)
    {
    }

    // The break that ends the line in its file (see ELineBreak); the document buffer keeps it
    // through edits. First, so that it takes a byte of the base's tail padding.
    ELineBreak m_eLineBreak = ELineBreak::Default;

    void RefreshText()
    {
        m_sText.resize(this->m_Chars.size());
        for (size_t i = 0; i < this->m_Chars.size(); ++i)
            m_sText[i] = this->m_Chars[i].ch;
    }

    std::wstring m_sText;

    // Kept for the changed-lines margin, which fills them: the hash (TextHash)
    // of the line's text when the margin was attached and at the last save. A
    // hash, not a copy of the text: two copies would add 8 bytes to every
    // character of a file. The text model neither reads nor writes them. Only
    // document lines have them: a view line would carry them unused.
    std::uint64_t m_nTextAtOpen = TextHash({});
    std::uint64_t m_nTextAtSave = TextHash({});

    // FNV-1a over the characters: equal texts give equal hashes, different ones
    // the same hash once in 2^64.
    static constexpr std::uint64_t TextHash(std::wstring_view sText)
    {
        std::uint64_t nHash = 14695981039346656037ull;
        for (const wchar_t ch : sText)
            for (int nByte = 0; nByte < 4; ++nByte)
            {
                nHash ^= (static_cast<std::uint32_t>(ch) >> (8 * nByte)) & 0xFF;
                nHash *= 1099511628211ull;
            }
        return nHash;
    }
};

} // namespace QM::Base
