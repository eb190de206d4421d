#pragma once
// A file's text searched in its UTF-8 bytes: where a byte offset lies in the decoded text (its
// offset there, its line and its column, every line break one "\n" as the reader makes it:
// LF, CR LF or a lone CR), and the piece of its line a result shows, decoded alone. The bytes
// are UTF-8 without a byte-order mark: strictly valid, so that each sequence is one character,
// or, with escapes, any bytes, where each byte that begins no valid sequence is a character of
// its own (the decoder's escape of it). No sequence holds a line break, so a line decoded alone
// is that line of the whole text.

#include "Quillmere/Components/FindReplComponent/Finder/FindText/FindText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace QM::Find
{

class CUtf8Text
{
public:
    explicit CUtf8Text(std::string_view text, bool bEscapes = false) : m_text(text), m_bEscapes(bEscapes) {}

    struct SPlace
    {
        int nOffset = 0; // in the decoded text
        int nLine = 1;   // from 1
        int nColumn = 1; // from 1
    };
    // The place of the character that starts at nByte. Asked in ascending order: each call
    // reads only the bytes after the one before.
    SPlace PlaceOf(std::size_t nByte);
    // What a result shows of the line of the place asked for last, its match at nByte.
    std::wstring ShownLine(std::size_t nByte) { return ShownLine(nByte, m_nColumn); }
    // The same around the character at nColumn (from 0) of that line, which starts at nByte.
    std::wstring ShownLine(std::size_t nByte, int nColumn);
    // Where the line of the place asked for last starts.
    std::size_t LineStart() const { return m_nLineByte; }

    // The text with each line break "\n" alone as the reader makes them (from LF, CR LF and a
    // lone CR): the text itself when it holds no CR, else its copy in buffer.
    static std::string_view WithLineFeeds(std::string_view text, std::string& buffer);

private:
    // Reads the bytes up to nByte into the counts.
    void Advance(std::size_t nByte);
    // The same a character at a time, as the decoder takes them, for bytes with escapes.
    void AdvanceWithEscapes(std::size_t nByte);

    std::string_view m_text;
    bool m_bEscapes = false;
    std::size_t m_nByte = 0;      // read up to here
    std::size_t m_nChars = 0;     // characters of the decoded text before m_nByte
    std::size_t m_nBreaks = 0;    // line breaks before m_nByte
    std::size_t m_nLineByte = 0;  // where the line of m_nByte starts
    std::size_t m_nLineChar = 0;  // and its offset in the decoded text
    int m_nColumn = 0;            // the last place's column, from 0
    // The line whose length was counted last: its start, end and characters.
    std::size_t m_nKnownLine = std::string_view::npos;
    std::size_t m_nKnownEnd = 0;
    std::size_t m_nKnownChars = 0;
    // With escapes: that line decoded.
    std::wstring m_sKnownLine;
};

} // namespace QM::Find
