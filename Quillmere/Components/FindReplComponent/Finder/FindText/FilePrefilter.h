#pragma once
// Whether the bytes of a file can hold a match at all, asked before the file is decoded. Most
// files of a find in files hold none, and looking for the pattern's bytes costs a fraction of
// decoding the file into wide characters and searching those. The answer "no match" is given
// only where it is certain: for a plain pattern of ASCII characters in a file of valid UTF-8
// (which every ASCII file is), where an ASCII character of the text is that one byte and no
// other byte sequence gives it, and for one with match case beyond ASCII in a file of strictly
// valid UTF-8. Any other file or pattern is decoded and searched as before.
//
// The same holds for the matches themselves: in a file of strictly valid UTF-8 (no overlong
// form, no surrogate, nothing cut off), which decodes to one character per sequence, the
// pattern's occurrences in the bytes are its occurrences in the text, and a whole word's
// neighbours are delimiters in the bytes exactly when they are in the text (every delimiter is
// ASCII). Such a file is searched in its bytes and only the lines of its results are decoded.
// An expression is searched in the bytes of such a file too, by PCRE2 over UTF-8, which finds
// the matches it finds in the decoded text once the line breaks are line feeds alone.

#include <string>
#include <string_view>
#include <vector>

namespace QM::Encoding
{
class IEncoding;
}

namespace QM::Find
{

class CFilePrefilter
{
public:
    // Answers "may match" for every file until given a pattern.
    CFilePrefilter() = default;
    // A pattern with other than ASCII characters gives a filter that lets every file through,
    // but with match case the files of strictly valid UTF-8 that lack it. An expression lets
    // through the files that hold a literal text all its matches hold (every file when there
    // is none), and has every file of strictly valid UTF-8 searched in its bytes.
    CFilePrefilter(std::wstring_view sPattern, bool bMatchCase, bool bExpression, bool bWholeWords = false);

    bool IsActive() const { return m_bActive; }
    // False only when the file these bytes are decoded from certainly holds no match. With the
    // encodings service, also for a file not in UTF-8 when every encoding its detection may
    // choose reads each ASCII character from that one byte alone.
    bool MayMatch(std::string_view bytes, QM::Encoding::IEncoding* pService = nullptr) const;
    // The same once the code page the file is read in is known (the service's code page).
    bool MayMatchIn(std::string_view bytes, int nCodePage) const;
    // Whether the file's matches can be found in these bytes (the whole file's) with FindIn
    // (an expression's with its byte form):
    // strictly valid UTF-8, with or without its byte-order mark, that the reader decodes as
    // UTF-8, and, without match case, none of the other characters that lower-case to one of
    // the pattern's.
    bool CanSearchBytes(std::string_view bytes) const;
    // Whether a plain pattern's matches can be found with FindIn in the bytes of a file the
    // reader decodes as UTF-8 whatever they are, bytes that are no UTF-8 read as escapes: a
    // valid sequence is read from its lead byte on wherever it stands, so the pattern's bytes
    // are read as the pattern, and only they are. Not for an expression, nor, without match
    // case, for a file holding one of the other characters that lower-case to the pattern's.
    bool CanSearchEscapedBytes(std::string_view bytes) const;
    // The bytes of a file's text: without the UTF-8 byte-order mark.
    static std::string_view TextBytes(std::string_view bytes);
    // The first occurrence at or after nFrom in a text's bytes (whole words with that flag), as
    // the matcher finds it in the decoded text; npos for none.
    std::size_t FindIn(std::string_view text, std::size_t nFrom) const;
    // How many bytes an occurrence FindIn finds takes.
    std::size_t PatternBytes() const { return m_sBytes.size(); }

private:
    // What both kinds of byte search ask of the file beyond its encoding.
    bool CanSearchInBytes(std::string_view bytes) const;
    bool Contains(std::string_view bytes) const { return Find(bytes, 0) != std::string_view::npos; }
    // The next occurrence of the pattern's bytes, ASCII letters folded without match case.
    std::size_t Find(std::string_view bytes, std::size_t nFrom) const;
    // Whether the pattern's bytes stand at p (as Find compares them).
    bool EqualAt(const unsigned char* p) const;

    bool m_bActive = false;
    bool m_bMatchCase = true;
    bool m_bWholeWords = false;
    bool m_bExpression = false;
    // The pattern's bytes (lower-cased without match case); of an expression, a literal text
    // every match holds (none when empty).
    std::string m_sBytes;
    // The pattern is of ASCII characters (or an expression's literal text, which is).
    bool m_bAscii = true;
    // Without match case: the UTF-8 forms of the characters outside ASCII that lower-case to
    // one of the pattern's (the Kelvin sign to "k"); a file holding one of them is searched.
    std::vector<std::string> m_aOtherForms;
};

} // namespace QM::Find
