#pragma once
// Where the next occurrence of a pattern lies in one text: plain text (with or without case,
// whole words or not) or a regular expression (PCRE2 over our 32-bit wide characters, or over
// the UTF-8 bytes of a file), down from a position or up from it. The pattern is prepared once
// (lower-cased, or compiled) and then searched against many texts and positions; the text is
// never copied.

#include "Interface/Base/Exception.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/WordDelimiters.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Find
{

// One match, [nStart, nEnd).
struct SSearchResult
{
    int nStart = 0;
    int nEnd = 0;
    std::wstring sPattern;
    std::wstring sExtra;
};

// At most one match from the matcher; an empty match counts as none.
class CSearchResults : public std::vector<SSearchResult>
{
public:
    virtual ~CSearchResults() = default;
    virtual void Add(const SSearchResult& result) { push_back(result); }
    virtual void Add(int nStart, int nEnd, const std::wstring& sPattern)
    {
        push_back(SSearchResult{nStart, nEnd, sPattern, {}});
    }
    bool IsEmpty() const;
};

// An expression that cannot be compiled, or whose search gave up (its match limit): PCRE2's
// reason and the position in the expression (or, for a search, in the text) it concerns.
class CExpressionError : public QM::Base::CWorkError
{
public:
    CExpressionError(std::wstring sReason, int nPosition);
    const std::wstring& GetReason() const { return m_sReason; }
    int GetPosition() const { return m_nPosition; }
    // The translated sentence shown to the user.
    std::wstring GetText() const override;

private:
    std::wstring m_sReason;
    int m_nPosition;
};

// The occurrence [nStart, nEnd) is a whole word: the characters around it are delimiters (or
// the text ends there).
bool IsWholeWord(std::wstring_view text, int nStart, int nEnd);

// A compiled regular expression with its own match data: one per thread that searches.
class CExpression
{
public:
    // CExpressionError when the expression does not compile.
    explicit CExpression(std::wstring_view sExpression);
    ~CExpression();
    CExpression(const CExpression&) = delete;
    CExpression& operator=(const CExpression&) = delete;

    // The first non-empty match that starts at or after nFrom, the whole text being the
    // subject (so anchors and look-behind see what lies before nFrom). False when there is
    // none; CExpressionError when the search gives up.
    bool Match(std::wstring_view text, int nFrom, int& nStart, int& nEnd);
    // The match that starts last among those that end at or before nLimit.
    bool MatchBefore(std::wstring_view text, int nLimit, int& nStart, int& nEnd);
    // [nFrom, nTo) of the text with every match inside it replaced by the format (boost's
    // default format syntax); characters no match covers stay as they are.
    std::wstring ReplaceIn(std::wstring_view text, int nFrom, int nTo, std::wstring_view format);

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_p;
};

// The same expression searched in the bytes of a text of strictly valid UTF-8 whose line breaks
// are "\n" alone, with its own match data: the matches CExpression finds in the decoded text,
// at the byte offsets of their characters. Compiled (to machine code where it can be) once.
class CByteExpression
{
public:
    // Null when the expression does not compile, or cannot be searched in bytes as in the
    // decoded text (\C reads one code unit: a byte here, a character there).
    static std::unique_ptr<CByteExpression> Make(std::wstring_view sExpression);
    ~CByteExpression();
    CByteExpression(const CByteExpression&) = delete;
    CByteExpression& operator=(const CByteExpression&) = delete;

    // The first non-empty match that starts at or after nFrom (the first byte of a character,
    // or the end), the whole text being the subject. False when there is none;
    // CExpressionError when the search gives up.
    bool Match(std::string_view text, std::size_t nFrom, std::size_t& nStart, std::size_t& nEnd);

private:
    CByteExpression();
    struct SImpl;
    std::unique_ptr<SImpl> m_p;
};

// A pattern with the flags it is searched with, prepared for any number of searches.
class CMatcher
{
public:
    // CExpressionError for an expression that does not compile.
    CMatcher(std::wstring sPattern, int nFlags);
    ~CMatcher();
    CMatcher(const CMatcher&) = delete;
    CMatcher& operator=(const CMatcher&) = delete;

    const std::wstring& GetPattern() const { return m_sPattern; }
    int GetFlags() const { return m_nFlags; }
    // The expression (null for plain text).
    CExpression* GetExpression() const { return m_pExpression.get(); }
    // The expression for texts searched in their bytes, compiled when first asked for (by the
    // one thread that searches with this matcher); null for plain text and for an expression
    // that cannot be searched in bytes.
    CByteExpression* GetByteExpression();

    // At most one match of the pattern in the text from nPosition: down, the first that starts
    // at or after it; up (flag 4), the last that ends at or before it (one further for a
    // pattern longer than one character). In the text's own positions.
    CSearchResults Find(std::wstring_view text, int nPosition) const;

    // Plain text of a pattern that is not empty, the whole-words flag left aside: where the
    // first occurrence that starts at or after nFrom starts, and where the last that starts at
    // or before nLastStart starts; -1 when there is none. Nothing is allocated, so a caller
    // may walk every occurrence of a large text.
    int FindPlainDown(std::wstring_view text, int nFrom) const;
    int FindPlainUp(std::wstring_view text, int nLastStart) const;

private:
    bool EqualAt(std::wstring_view text, size_t nAt) const;

    std::wstring m_sPattern;
    int m_nFlags;
    // Plain text without match case: the pattern lower-cased.
    std::wstring m_sLower;
    std::unique_ptr<CExpression> m_pExpression;
    std::unique_ptr<CByteExpression> m_pByteExpression;
    bool m_bByteExpressionMade = false;
};

// One search with a pattern prepared for it alone.
CSearchResults FindInText(const std::wstring& sPattern, std::wstring_view text, int nPosition, int nFlags);

} // namespace QM::Find
