#pragma once
// Readers over their own copy of a text, kept as lines; every line but the last
// ends with its LF, and no CR is ever stored. The lines are views into one
// block holding the whole text, reused from text to text. The forward reader serves text
// snapshots (the re-parse worker, documents made for a plain text, file-type
// detection); the backward reader walks from the end towards the start, for
// the completion back parsers.

#include "Interface/SyntaxParser/IReader.h"

#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

// The lines of a reader and what both directions read from them alike.
class CLinesReader : public IReader
{
public:
    CLinesReader() = default;
    // The lines are views into the reader's own text: a copy takes the text and views it anew.
    CLinesReader(const CLinesReader& other);
    CLinesReader& operator=(const CLinesReader& other);

    wchar_t GetChar() override;
    QM::Base::CTextPoint GetPos() override { return QM::Base::CTextPoint(m_nX, m_nY); }
    void Release() override { delete this; }

    // Valid until the text changes.
    const std::vector<std::wstring_view>& GetLines() const { return m_string; }

protected:
    // Drops the lines and splits the text into new ones.
    void SplitText(const std::wstring& sText);
    // As SplitText, taking the text's memory where it can; sText is then empty.
    void TakeText(std::wstring& sText);
    // Appends a line to the text as it is.
    void AppendToText(std::wstring_view sLine);
    // Drops the text and its lines.
    void ClearText();
    // The text from (x1, y1) up to (x2, y2); the callers have checked the range.
    std::wstring CopyRange(int x1, int y1, int x2, int y2) const;
    // The same where it stands, uncopied: valid until the text changes.
    std::wstring_view RangeView(int x1, int y1, int x2, int y2) const;
    // Gives the text away, uncopied; the reader is left without lines.
    std::wstring MoveTextOut();
    int LineLength(int y) const { return static_cast<int>(m_string[y].size()); }
    int LastLine() const { return static_cast<int>(m_string.size()) - 1; }

    // The lines, each a view into m_sText.
    std::vector<std::wstring_view> m_string;
    int m_nX = 0;
    int m_nY = 0;

private:
    // Splits m_sText, which holds nLF LFs, into lines.
    void SplitLines(std::size_t nLF);
    // Points the lines, views into a text at pFrom, at the same text at pTo.
    void Rebase(const wchar_t* pFrom, const wchar_t* pTo);

    // The whole text without its CRs; its memory is kept for the next text.
    std::wstring m_sText;
};

class CSimpleReader : public CLinesReader
{
public:
    // One empty line, at (0, 0).
    CSimpleReader();

    // (-1, 0): before the first character.
    void Reset() override;
    bool MoveNext() override;
    bool MovePrev() override;
    void SetPos(int x, int y) override;
    std::wstring GetText() override;
    // An end before the start: SyntaxParser::CCriticalError; an end line past the
    // last line: Base::CCriticalError "nEnd.y < (int)m_string.size()".
    std::wstring GetTextRange(int x1, int y1, int x2, int y2) override;
    void SetText(const std::wstring& sText) override;
    // The same for a text the caller gives away: its memory becomes the
    // reader's, uncopied, where it holds no CR; sText is left empty.
    void SetText(std::wstring&& sText);
    std::wstring GetFirstLine() override;
    // (length of the last line, index of the last line); (0, 0) with no lines.
    QM::Base::CTextPoint GetEndPos() override;

    // GetTextRange's text where it stands, uncopied (valid until the text changes); the same
    // checks and errors.
    std::wstring_view ViewRange(int x1, int y1, int x2, int y2) const;
    // The whole text, given away uncopied: the reader then holds one empty line, at (0, 0).
    std::wstring TakeWholeText();

    // Resets and drops every line (the reader then holds none).
    void Clear();
    // Appends a line as it is; the caller ends every line but the last with its LF.
    void AppendLine(const std::wstring& sLine);
};

class CBackSimpleReader : public CLinesReader
{
public:
    // No lines: SetText comes first.
    CBackSimpleReader() = default;

    // Just after the last character.
    void Reset() override;
    // Towards the start of the text; false at (0, 0).
    bool MoveNext() override;
    // Towards the end; false on the last line's last character.
    bool MovePrev() override;
    void SetPos(int, int) override {}
    std::wstring GetText() override;
    // An end before the start, or past the last line's length:
    // SyntaxParser::CCriticalError.
    std::wstring GetTextRange(int x1, int y1, int x2, int y2) override;
    void SetText(const std::wstring& sText) override;
    // Line 0 as stored.
    std::wstring GetFirstLine() override;
    QM::Base::CTextPoint GetEndPos() override { return QM::Base::CTextPoint(0, 0); }
};

// Lower-cases a line for file-type detection.
std::wstring LowerLine(std::wstring sLine);

} // namespace QM::SyntaxParser
