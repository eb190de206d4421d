#include "Synx/Components/Cf/PhpHeadersAndAlignmentFormatter.h"

#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/Cf/CommonSemanticCFHandler.h"
#include "Synx/Components/Cf/FormatAreas.h"

#include <algorithm>
#include <cwctype>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

using K = SPhpConstruct;
using TOffsets = std::vector<std::pair<std::size_t, std::size_t>>;

std::wstring_view Trimmed(std::wstring_view s, bool (*IsTrimmed)(wchar_t))
{
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && IsTrimmed(s[a]))
        ++a;
    while (b > a && IsTrimmed(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

bool OnlyWhiteSpace(std::wstring_view s)
{
    return std::all_of(s.begin(), s.end(), IsFormatSpace);
}

// One walk over one text.
class CWalk
{
public:
    CWalk(const CCFOptions& options, std::wstring_view sText, const CPhpConstructTree& tree,
          const CPhpSpecialItemsFormatter::TRanges& aComments, const CPhpSpecialItemsFormatter::TRanges& aVerbatim,
          std::wstring& sOut)
        : m_options(options), m_sText(sText), m_tree(tree), m_aStarts(CCommonSemanticCFHandler::LineStarts(sText)),
          m_sOut(sOut)
    {
        for (const auto& [from, to] : aComments)
            m_aComments.emplace_back(Off(from), Off(to));
        for (const auto& [from, to] : aVerbatim)
            m_aVerbatim.emplace_back(Off(from), Off(to));
    }

    std::size_t Off(const CTextPoint& pt) const
    {
        const std::size_t n = CCommonSemanticCFHandler::OffsetOf(m_aStarts, m_sText.size(), pt);
        return n == std::wstring::npos ? m_sText.size() : n;
    }

    // The root's children in [a, b); the text between them as it stands.
    void Root(std::size_t a, std::size_t b)
    {
        std::size_t pos = a;
        for (int nChild : m_tree[0].m_aChildren)
        {
            const SPhpConstruct& child = m_tree[nChild];
            const std::size_t s = Off(child.m_ptStart);
            const std::size_t e = Off(child.m_ptEnd);
            if (e <= a || e < s)
                continue;
            if (s >= b)
                break;
            Copy(pos, std::max(pos, std::min(s, b)));
            if (s < a || e > b)
            {
                // A construct the range cuts through: its part in the range stays as it is.
                Copy(std::max(pos, s), std::min(e, b));
            }
            else
                Emit(nChild);
            pos = std::max(pos, std::min(e, b));
        }
        Copy(pos, b);
    }

private:
    void Copy(std::size_t a, std::size_t b) { m_sOut.append(m_sText.substr(a, b > a ? b - a : 0)); }
    // [a, b) as it stands, but for the constructs in it (a closure's header, a nested array),
    // which are emitted by their own rules.
    void CopyWithChildren(int nNode, std::size_t a, std::size_t b)
    {
        std::size_t pos = a;
        for (int nChild : m_tree[nNode].m_aChildren)
        {
            const SPhpConstruct& child = m_tree[nChild];
            const std::size_t cs = Off(child.m_ptStart);
            if (cs < pos)
                continue;
            if (cs >= b)
                break;
            Copy(pos, cs);
            Emit(nChild);
            pos = std::max(pos, Off(child.m_ptEnd));
        }
        Copy(pos, b);
    }

    bool HoldsComment(std::size_t a, std::size_t b) const
    {
        const auto it = std::upper_bound(m_aComments.begin(), m_aComments.end(), a,
                                         [](std::size_t n, const auto& range) { return n < range.second; });
        return it != m_aComments.end() && it->first < b;
    }
    // The end of the comment that starts at n, or npos.
    std::size_t CommentEndAt(std::size_t n) const
    {
        const auto it = std::upper_bound(m_aComments.begin(), m_aComments.end(), n,
                                         [](std::size_t k, const auto& range) { return k < range.second; });
        if (it == m_aComments.end() || it->first > n)
            return std::wstring::npos;
        // A line comment's region may take its line break: the break stays the line's end.
        std::size_t nEnd = it->second;
        while (nEnd > n && (m_sText[nEnd - 1] == L'\n' || m_sText[nEnd - 1] == L'\r'))
            --nEnd;
        return nEnd;
    }
    bool InVerbatim(std::size_t n) const
    {
        const auto it = std::upper_bound(m_aVerbatim.begin(), m_aVerbatim.end(), n,
                                         [](std::size_t k, const auto& range) { return k < range.second; });
        return it != m_aVerbatim.end() && it->first <= n;
    }

    void Emit(int nNode)
    {
        const SPhpConstruct& c = m_tree[nNode];
        switch (c.m_nKind)
        {
        case K::Array:
            // Arrays nested deeper than any source nests them are copied: each level costs
            // frames of this walk.
            if (m_nDepth >= kMaxDepth)
                return Copy(Off(c.m_ptStart), Off(c.m_ptEnd));
            ++m_nDepth;
            Array(nNode);
            --m_nDepth;
            break;
        case K::Assignments:
            Assignments(c);
            break;
        default:
            Header(c);
            break;
        }
    }

    // --- headers --------------------------------------------------------------------------------

    // Whether only blanks stand before the output's end on its line.
    bool AtLineStart() const
    {
        std::size_t n = m_sOut.size();
        while (n > 0 && IsFormatBlank(m_sOut[n - 1]))
            --n;
        return n == 0 || m_sOut[n - 1] == L'\n';
    }

    void Header(const SPhpConstruct& c)
    {
        const std::size_t s = Off(c.m_ptStart);
        const std::size_t e = Off(c.m_ptEnd);
        const std::size_t k = Off(c.m_ptKeywordEnd);
        const std::size_t brace = c.HasBrace() ? Off(c.m_ptBrace) : e;
        // Rewritten, a comment inside the header would lose its place or swallow the brace.
        if (e <= s || HoldsComment(s, e))
            return Copy(s, e);
        std::wstring sHeader;
        bool bNewLine = false;
        int nBraceNewLine = 0;
        switch (c.m_nKind)
        {
        case K::If:
        case K::ElseIf:
        case K::For:
        case K::Foreach:
        case K::Switch:
        case K::While:
        case K::Catch:
        {
            const std::size_t open = Off(c.m_ptOpen);
            const std::size_t close = Off(c.m_ptCloseEnd);
            // What the header drops must be white space: anything else stays as written.
            if (!(k <= open && open < close && close <= brace) || !OnlyWhiteSpace(m_sText.substr(k, open - k)) ||
                !OnlyWhiteSpace(m_sText.substr(close, brace - close)))
                return Copy(s, e);
            sHeader.append(m_sText.substr(s, k - s));
            if (m_options.GetSpaceAfterKw())
                sHeader.push_back(L' ');
            sHeader.append(Trimmed(m_sText.substr(open, close - open), IsFormatSpace));
            if (c.m_nKind == K::ElseIf)
                bNewLine = m_options.GetElseifStructuresNewLine() != 0;
            else if (c.m_nKind != K::While && c.m_nKind != K::Catch)
                bNewLine = m_options.GetControlStructuresNewLine() != 0;
            nBraceNewLine = m_options.GetPhpOpenFigBrNewLine();
            break;
        }
        case K::Else:
        case K::Do:
        case K::Try:
            if (!(k <= brace) || !OnlyWhiteSpace(m_sText.substr(k, brace - k)))
                return Copy(s, e);
            sHeader.append(m_sText.substr(s, k - s));
            bNewLine = c.m_nKind == K::Else ? m_options.GetElseifStructuresNewLine() != 0
                                            : m_options.GetControlStructuresNewLine() != 0;
            nBraceNewLine = m_options.GetPhpOpenFigBrNewLine();
            break;
        case K::Class:
        case K::Function:
            if (!c.HasBrace())
                return Copy(s, e);
            sHeader.append(Trimmed(m_sText.substr(s, brace - s), IsFormatSpace));
            bNewLine = m_options.GetControlStructuresNewLine() != 0;
            nBraceNewLine = c.m_nKind == K::Class ? m_options.GetClassOpenFigBrNewLine()
                                                  : m_options.GetFuncOpenFigBrNewLine();
            // A closure and an anonymous class are expressions: they go on their line, their
            // brace stays on it, as it does after a parameter list that takes lines of its own
            // (") {").
            if (IsExpression(c, s, k))
                bNewLine = false;
            if (IsExpression(c, s, k) || ParametersEndOwnLine(sHeader))
                nBraceNewLine = 0;
            break;
        default:
            return Copy(s, e);
        }
        if (c.HasBrace())
            sHeader.append(nBraceNewLine ? L"\n{" : m_options.GetBeforeLeftBr() ? L" {" : L"{");
        if (bNewLine && !AtLineStart())
        {
            // No blank is left at the end of the line the construct leaves.
            while (!m_sOut.empty() && IsFormatBlank(m_sOut.back()))
                m_sOut.pop_back();
            m_sOut.push_back(L'\n');
        }
        m_sOut.append(sHeader);
    }

    // Whether a function has no name ("function (", "fn&(") or a class follows "new".
    bool IsExpression(const SPhpConstruct& c, std::size_t s, std::size_t k) const
    {
        if (c.m_nKind == K::Function)
        {
            std::size_t i = k;
            while (i < m_sText.size() && (IsFormatSpace(m_sText[i]) || m_sText[i] == L'&'))
                ++i;
            return i < m_sText.size() && m_sText[i] == L'(';
        }
        std::size_t i = s;
        while (i > 0 && IsFormatSpace(m_sText[i - 1]))
            --i;
        return i >= 3 && m_sText.compare(i - 3, 3, L"new") == 0 &&
               (i == 3 || !(std::iswalnum(static_cast<wint_t>(m_sText[i - 4])) || m_sText[i - 4] == L'_'));
    }
    // Whether the header's last line is the ")" of its parameters, alone or with a return type.
    static bool ParametersEndOwnLine(std::wstring_view sHeader)
    {
        const std::size_t nBreak = sHeader.rfind(L'\n');
        if (nBreak == std::wstring_view::npos)
            return false;
        std::size_t i = nBreak + 1;
        while (i < sHeader.size() && IsFormatBlank(sHeader[i]))
            ++i;
        return i < sHeader.size() && sHeader[i] == L')';
    }

    // --- alignment ------------------------------------------------------------------------------

    // The indentation string for a column.
    std::wstring IndentFor(int nColumn) const
    {
        if (m_options.GetSpaceInsteadTabs())
            return std::wstring(static_cast<std::size_t>(nColumn), L' ');
        const int nTab = m_options.GetTabSize();
        return std::wstring(static_cast<std::size_t>(nColumn / nTab), L'\t') +
               std::wstring(static_cast<std::size_t>(nColumn % nTab), L' ');
    }
    // The column of a position, a tab counting the tab size.
    int ColumnOf(const CTextPoint& pt) const
    {
        const std::size_t nTo = Off(pt);
        int nColumn = 0;
        for (std::size_t i = nTo - std::min<std::size_t>(nTo, static_cast<std::size_t>(pt.x)); i < nTo; ++i)
            nColumn += m_sText[i] == L'\t' ? m_options.GetTabSize() : 1;
        return nColumn;
    }

    // Appends s (the text from offset nAt on) with the blanks after each of its line breaks
    // replaced by the indent. A line break inside a string or heredoc keeps its line, and an
    // empty or blank line stays as it is.
    // A continuation line of a block comment goes with the comment's first line instead.
    void AppendIndented(std::wstring_view s, std::size_t nAt, const std::wstring& sIndent)
    {
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            m_sOut.push_back(s[i]);
            if (s[i] != L'\n' || InVerbatim(nAt + i))
                continue;
            const std::size_t nComment = BlockCommentAt(nAt + i);
            if (nComment != std::wstring::npos && m_sText.find(L'\n', m_aComments[nComment].first) == nAt + i)
            {
                // The comment's first line stands last in the output: its blanks, before and now.
                const std::size_t nFirst = m_sText.rfind(L'\n', m_aComments[nComment].first);
                const std::size_t nOutEnd = m_sOut.size() - 1;
                const std::size_t nOutFirst = nOutEnd == 0 ? std::wstring::npos : m_sOut.rfind(L'\n', nOutEnd - 1);
                m_commentLead = {nComment,
                                 std::wstring(CCommonSemanticCFHandler::LeadingBlanks(
                                     m_sText, nFirst == std::wstring::npos ? 0 : nFirst + 1)),
                                 std::wstring(CCommonSemanticCFHandler::LeadingBlanks(
                                     m_sOut, nOutFirst == std::wstring::npos ? 0 : nOutFirst + 1))};
            }
            std::size_t j = i + 1;
            while (j < s.size() && IsFormatBlank(s[j]))
                ++j;
            if (j < s.size() && s[j] != L'\n' && s[j] != L'\r')
            {
                if (nComment == std::wstring::npos)
                    m_sOut.append(sIndent);
                else if (m_commentLead.m_nComment == nComment)
                    m_sOut.append(CCommonSemanticCFHandler::ContinuationBlanks(
                        m_commentLead.m_sOld, m_commentLead.m_sNew, s.substr(i + 1, j - i - 1), m_options.GetTabSize()));
                else
                    m_sOut.append(s.substr(i + 1, j - i - 1));
                i = j - 1;
            }
        }
    }
    // The block comment ("/*") a line break at n lies in, or npos.
    std::size_t BlockCommentAt(std::size_t n) const
    {
        const auto it = std::upper_bound(m_aComments.begin(), m_aComments.end(), n,
                                         [](std::size_t k, const auto& range) { return k < range.second; });
        if (it == m_aComments.end() || !(it->first < n))
            return std::wstring::npos;
        std::size_t a = it->first;
        while (a < n && IsFormatBlank(m_sText[a]))
            ++a;
        if (m_sText.compare(a, 2, L"/*") != 0)
            return std::wstring::npos;
        return static_cast<std::size_t>(it - m_aComments.begin());
    }
    // [a, b) re-indented, the nested arrays in it (children of nNode) emitted by their own rule.
    void Indented(int nNode, std::size_t a, std::size_t b, const std::wstring& sIndent, std::size_t& nChild)
    {
        const std::vector<int>& aChildren = m_tree[nNode].m_aChildren;
        std::size_t pos = a;
        while (nChild < aChildren.size())
        {
            const SPhpConstruct& child = m_tree[aChildren[nChild]];
            const std::size_t s = Off(child.m_ptStart);
            if (s >= b)
                break;
            const std::size_t e = Off(child.m_ptEnd);
            if (s >= pos)
            {
                AppendIndented(m_sText.substr(pos, s - pos), pos, sIndent);
                Emit(aChildren[nChild]);
                pos = e;
            }
            ++nChild;
        }
        if (pos < b)
            AppendIndented(m_sText.substr(pos, b - pos), pos, sIndent);
    }

    // The length of an element's key: its text on the line where it ends, trimmed.
    std::size_t KeyLength(const SPhpElement& element) const
    {
        const std::size_t a = Off(element.m_ptStart);
        const std::size_t b = Off(element.m_ptKeyEnd);
        if (b <= a)
            return 0;
        std::wstring_view key = m_sText.substr(a, b - a);
        const std::size_t nBreak = key.rfind(L'\n');
        if (nBreak != std::wstring_view::npos)
            key = key.substr(nBreak + 1);
        return Trimmed(key, IsFormatSpace).size();
    }

    // Whether an element's key is the first text of its line (or the array's first element):
    // only such keys stand in a column. A key after another element on its line stays where the
    // line has it, or its padding would count from a column it does not start at.
    bool InColumn(const SPhpConstruct& c, const SPhpElement& element) const
    {
        if (&element == &c.m_aElements.front())
            return true;
        std::size_t i = Off(element.m_ptStart);
        const std::size_t k = Off(element.m_ptKeyEnd);
        // A comment after the comma before it ends the line before: "'a' => 1, /* why */".
        while (i < k)
        {
            if (IsFormatBlank(m_sText[i]))
                ++i;
            else if (const std::size_t nEnd = CommentEndAt(i); nEnd != std::wstring::npos && nEnd > i)
                i = nEnd;
            else
                break;
        }
        if (i < k && (m_sText[i] == L'\n' || m_sText[i] == L'\r'))
            return true;
        // The element starts after its comma: back over the blanks to what ends the line before.
        std::size_t j = Off(element.m_ptStart);
        while (j > 0 && IsFormatBlank(m_sText[j - 1]))
            --j;
        return j == 0 || m_sText[j - 1] == L'\n';
    }

    void Array(int nNode)
    {
        const SPhpConstruct& c = m_tree[nNode];
        const std::size_t s = Off(c.m_ptStart);
        const std::size_t e = Off(c.m_ptEnd);
        if (!m_options.GetAlignArray() || c.m_aElements.empty())
            return CopyWithChildren(nNode, s, e);
        std::size_t nWidth = 0;
        for (const SPhpElement& element : c.m_aElements)
            if (element.m_ptArrowEnd != CTextPoint() && InColumn(c, element))
                nWidth = std::max(nWidth, KeyLength(element));
        const std::size_t nFirst = Off(c.m_aElements.front().m_ptStart);
        const std::wstring sIndent = IndentFor(ColumnOf(c.m_aElements.front().m_ptStart));
        std::size_t nChild = 0;
        Indented(nNode, s, nFirst, sIndent, nChild);
        std::size_t pos = nFirst;
        for (const SPhpElement& element : c.m_aElements)
        {
            if (element.m_ptArrowEnd == CTextPoint())
                continue;
            const std::size_t a = Off(element.m_ptStart);
            const std::size_t k = Off(element.m_ptKeyEnd);
            const std::size_t z = Off(element.m_ptEnd);
            if (a < pos || k < a || z < k || z > e)
                continue;
            if (!InColumn(c, element))
                continue;
            Indented(nNode, pos, a, sIndent, nChild);
            // The key without the blanks at the end of the line before it (those before it on
            // its own line stay: the space after a comma or an opening parenthesis), then the
            // padding that puts its arrow one blank after the longest key.
            std::size_t ka = a;
            std::size_t kb = k;
            while (ka < kb && IsFormatBlank(m_sText[ka]))
                ++ka;
            while (kb > ka && IsFormatBlank(m_sText[kb - 1]))
                --kb;
            const bool bKeyFollows = ka < kb && m_sText[ka] != L'\n' && m_sText[ka] != L'\r';
            Indented(nNode, bKeyFollows ? a : ka, kb, sIndent, nChild);
            m_sOut.append(nWidth + 1 - std::min(nWidth, KeyLength(element)), L' ');
            std::size_t r = k;
            while (r < z && IsFormatBlank(m_sText[r]))
                ++r;
            Indented(nNode, r, z, sIndent, nChild);
            pos = z;
        }
        // What follows the last element, with any nested array in it.
        const std::vector<int>& aChildren = c.m_aChildren;
        for (; nChild < aChildren.size(); ++nChild)
        {
            const SPhpConstruct& child = m_tree[aChildren[nChild]];
            const std::size_t cs = Off(child.m_ptStart);
            if (cs < pos)
                continue;
            Copy(pos, cs);
            Emit(aChildren[nChild]);
            pos = Off(child.m_ptEnd);
        }
        Copy(pos, e);
    }

    void Assignments(const SPhpConstruct& c)
    {
        const std::size_t s = Off(c.m_ptStart);
        const std::size_t e = Off(c.m_ptEnd);
        if (!m_options.GetAlignAssignment())
            return Copy(s, e);
        std::size_t nWidth = 0;
        for (const SPhpElement& element : c.m_aElements)
        {
            const std::size_t a = Off(element.m_ptStart);
            const std::size_t b = Off(element.m_ptKeyEnd);
            if (a < b)
                nWidth = std::max(nWidth, Trimmed(m_sText.substr(a, b - a), IsFormatSpace).size());
        }
        std::size_t pos = s;
        for (const SPhpElement& element : c.m_aElements)
        {
            const std::size_t a = Off(element.m_ptStart);
            const std::size_t b = Off(element.m_ptKeyEnd);
            if (a < pos || b < a)
                continue;
            Copy(pos, a);
            const std::wstring_view side = Trimmed(m_sText.substr(a, b - a), IsFormatSpace);
            m_sOut.append(side);
            m_sOut.append(nWidth + 1 - side.size(), L' ');
            pos = b;
        }
        Copy(pos, e);
    }

    static constexpr int kMaxDepth = 400;

    const CCFOptions& m_options;
    int m_nDepth = 0;
    std::wstring_view m_sText;
    const CPhpConstructTree& m_tree;
    std::vector<std::size_t> m_aStarts;
    TOffsets m_aComments;
    TOffsets m_aVerbatim;
    // The block comment whose continuation lines AppendIndented writes, with the blanks before
    // its first line as they were and as they are in the output.
    struct
    {
        std::size_t m_nComment = std::wstring::npos;
        std::wstring m_sOld;
        std::wstring m_sNew;
    } m_commentLead;
    std::wstring& m_sOut;
};

} // namespace

void CPhpSpecialItemsFormatter::AppendWalked(std::wstring& sOut, std::wstring_view sText, const CPhpConstructTree& tree,
                                          const TRanges& aComments, const TRanges& aVerbatim, const CTextPoint& from,
                                          const CTextPoint& to) const
{
    if (!m_pOptions || tree.empty())
    {
        const std::vector<std::size_t> aStarts = CCommonSemanticCFHandler::LineStarts(sText);
        auto Off = [&](const CTextPoint& pt)
        {
            const std::size_t n = CCommonSemanticCFHandler::OffsetOf(aStarts, sText.size(), pt);
            return n == std::wstring::npos ? sText.size() : n;
        };
        const std::size_t a = Off(from);
        sOut.append(sText.substr(a, std::max(a, Off(to)) - a));
        return;
    }
    CWalk walk(*m_pOptions, sText, tree, aComments, aVerbatim, sOut);
    const std::size_t a = walk.Off(from);
    walk.Root(a, std::max(a, walk.Off(to)));
}

} // namespace QM::SyntaxParser
