#pragma once
// A small scanner for the per-document format handlers, which work on plain text without the
// lexer: it finds the stretches their regular expressions must not touch.
//
// Script text (PHP, JavaScript, CSS): quoted strings with backslash escapes, heredoc and nowdoc
// strings, template literals and comments. Markup (XML, HTML): comments, CDATA sections,
// processing instructions, the quoted values inside tags, and in HTML the content of the pre,
// textarea, script and style elements. The scanner also tells where the real tags are.

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

enum class EScanMode
{
    Php,        // PHP islands in HTML: only the text inside "<?php"/"<?=" ... "?>" is code
    PhpCode,    // PHP code from the first character
    JavaScript, // also CSS: "#" is no comment there
    Xml,
    Html,
};

// A character offset range [m_nFrom, m_nTo).
struct SSpan
{
    std::size_t m_nFrom = 0;
    std::size_t m_nTo = 0;
};

struct SScan
{
    // The protected stretches, in order, not overlapping.
    std::vector<SSpan> m_aProtected;
    // Markup only: the real tags (from "<" to just after ">"), comments, CDATA sections and
    // processing instructions included, in order.
    std::vector<SSpan> m_aTags;
};

SScan ScanText(const std::wstring& sText, EScanMode mode);

// For every character of the text: whether it lies in a protected stretch.
std::vector<bool> ProtectedMask(const SScan& scan, std::size_t nLength);

// Applies fn to every stretch of the text outside the protected ones and joins the results with
// the protected stretches unchanged.
template <class F> std::wstring ReplaceOutside(const std::wstring& sText, const SScan& scan, F fn)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    std::size_t nPos = 0;
    for (const SSpan& span : scan.m_aProtected)
    {
        sOut += fn(sText.substr(nPos, span.m_nFrom - nPos));
        sOut.append(sText, span.m_nFrom, span.m_nTo - span.m_nFrom);
        nPos = span.m_nTo;
    }
    sOut += fn(sText.substr(nPos));
    return sOut;
}

} // namespace QM::SyntaxParser
