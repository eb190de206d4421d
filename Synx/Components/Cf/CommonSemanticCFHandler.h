#pragma once
// The base of the semantic format passes and the text routines they share.

#include "Interface/SyntaxParser/ISemanticCFHandler.h"
#include "Synx/Components/Cf/FormatAreas.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class IReader;

class CCommonSemanticCFHandler : public ISemanticCFHandler
{
public:
    // (length of the last line, number of line breaks) of the text.
    static QM::Base::CTextPoint GetTextEnd(const std::wstring& sText);
    // Where the text ends when it is inserted at pt.
    static QM::Base::CTextPoint EndOfInserted(const QM::Base::CTextPoint& pt, const std::wstring& sText);
    // True when the text, read backwards over blanks, reaches a line break or its beginning.
    static bool EndsAtLineStart(const std::wstring& sText);
    // Whether a "//" comment of LESS or SCSS runs over pt on its line (the CSS lexer reads
    // those comments as text).
    static bool InCssLineComment(IReader& reader, const QM::Base::CTextPoint& pt);
    // The offsets of the line starts of a text, to turn positions into offsets.
    static std::vector<std::size_t> LineStarts(std::wstring_view sText);
    // The offset of pt in a text of nSize characters, or npos for a position it does not hold.
    static std::size_t OffsetOf(const std::vector<std::size_t>& aStarts, std::size_t nSize,
                                const QM::Base::CTextPoint& pt);
    // Removes the blanks at the end of the text.
    static void TrimTrailingBlanks(std::wstring& sText);

    // The reader's text of [from, to): where it stands when the reader keeps its text in one
    // block (valid until the text changes), else copied into sCopy.
    static std::wstring_view TextOf(IReader& reader, const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
                                    std::wstring& sCopy);
    // The reader's whole text with sBody in place of [start, end): the body itself when it
    // replaces all of it.
    static std::wstring TextAround(IReader& reader, const QM::Base::CTextPoint& start, const QM::Base::CTextPoint& end,
                                   std::wstring&& sBody);
    // Gives the reader a new text, uncopied where the reader can take its memory.
    static void GiveText(IReader& reader, std::wstring&& sText);

    // The blanks that begin a continuation line of a block comment whose first line had
    // sOldFirst before it and now has sNewFirst: the new ones, then what the line had beyond
    // the old ones (the " " that puts a " * " under the "/**"). A line that had less than its
    // first line keeps the difference in columns, no fewer than none.
    static std::wstring ContinuationBlanks(std::wstring_view sOldFirst, std::wstring_view sNewFirst,
                                           std::wstring_view sLine, int nTabSize);
    // The blanks that begin the line of s that starts at nLineStart.
    static std::wstring_view LeadingBlanks(std::wstring_view s, std::size_t nLineStart);
    // The columns a run of blanks spans, a tab reaching the next tab stop.
    static int Columns(std::wstring_view s, int nTabSize);

    // Appends to sOut the reader's text of [from, to) with every line after the first put at
    // sIndent: the blanks before its first character are replaced by the indent. A line of
    // blanks only keeps them, except a blank last line at the very end, which becomes the
    // indent. A raw line (the closing line of a heredoc, whose indentation PHP takes off every
    // line of the string) and a line that starts inside a protected area keep their blanks.
    void AppendReindented(std::wstring& sOut, IReader& reader, const QM::Base::CTextPoint& from,
                          const QM::Base::CTextPoint& to, const std::wstring& sIndent, bool bTrimFirst) const;

    // Whether a line (from its first character that is no blank) starts with a case label of a
    // switch ("case 1:", "default:").
    static bool IsCaseLabel(std::wstring_view sLine);
    // Set while AppendReindented writes the body of a switch: the lines after a case label go
    // to this indentation, the labels to the block's own; m_bInCase says a label came.
    const std::wstring* m_pCaseIndent = nullptr;
    mutable bool m_bInCase = false;
    // Set while AppendReindented writes a block of PHP code: the bodies of the alternative
    // syntax ("if (...):" to "endif;", "foreach (...):", "while", "for", "switch", "declare")
    // go m_nAltDepth units of this further in.
    const std::wstring* m_pAltUnit = nullptr;
    mutable int m_nAltDepth = 0;
    // Reads line nLine from column nFrom (its first code): an "end..." word closes a level now,
    // "else:" and "elseif (...):" close one now and open one after, a header ending with ":"
    // opens one after the line. Returns the levels the line opens (bApply: opened at once).
    int StepAlternativeSyntax(IReader& reader, int nLine, std::size_t nFrom, bool bApply) const;
    // The island of PHP code the lines of the block are in: the code of an island whose
    // "<?php" stands alone on its line (blank lines may follow it) goes to the island's
    // indentation (m_sIslandIndent) instead of the block's, until a line with its "?>". That is
    // its first line's where it stands at the tag's indentation or one unit in or out of it
    // (projects write each), else the tag's. It holds the levels of the alternative syntax open
    // at the island's first line (m_nIslandAltBase): the island's lines go by the levels opened
    // or closed since.
    mutable bool m_bIsland = false;
    mutable bool m_bIslandEnds = false;
    mutable std::wstring m_sIslandIndent;
    mutable std::wstring m_sIslandTag;
    mutable int m_nIslandAltBase = 0;
    void FollowIslands(IReader& reader, int nLine) const;
    // The alternative-syntax levels a line of code goes in by: those open, in an island those
    // opened since it began (fewer than none where it closes one that was open then).
    int AltLevels() const { return m_bIsland ? m_nAltDepth - m_nIslandAltBase : m_nAltDepth; }
    // The island's indentation for a line nLevels in by that count: less a unit for each level
    // below none. bTag: for a line of the island that begins with its "?>", which stands no
    // further in than the tag.
    std::wstring IslandIndent(int nLevels, bool bTag = false) const;
    // Whether a line of PHP code goes on the statement of the line before (the output so far
    // ends with an operator, or the line starts with one): it stands one unit further in than
    // the statement's first line, or, where it stood further in than that line already, as far
    // in from it as it stood (projects align such lines by hand).
    bool IsContinuation(std::wstring_view sOut, std::wstring_view sLine) const;
    // Where the line before the output's line at nLineStart ends with "." (a string put together
    // over lines), "&&" or "||" (a condition over lines), that line's indentation: a next piece
    // written no further in than its statement's first line stands under it.
    static std::optional<std::wstring> ConcatenatedLineIndent(std::wstring_view sOut, std::size_t nLineStart);
    // The indentation of the line before the output's line at nLineStart.
    static std::optional<std::wstring> LineBeforeIndent(std::wstring_view sOut, std::size_t nLineStart);
    mutable bool m_bFollowContinuation = false;
    // The lines followed are those of a PHP round bracket that ends its line: its conditions'
    // lines that begin with "&&" or "||" stand under the line before, as PSR-12 and WordPress
    // write "if (", its conditions one level in, and ") {".
    mutable bool m_bInRoundBracket = false;
    mutable bool m_bContinued = false;
    // The blanks before the first line of the statement the lines go on, as they were and as
    // they are in the output (m_bStatementKnown: that line's break was read in this block), and
    // the indentation of the continuation line being written where it kept its offset.
    // The line AppendReindented wrote last is a line of the page (it starts with markup or
    // "<?php" outside the code), which keeps the blanks it was written with.
    mutable bool m_bPageLine = false;
    mutable bool m_bStatementKnown = false;
    mutable std::wstring m_sStatementOld;
    mutable std::wstring m_sStatementNew;
    mutable std::wstring m_sKeptIndent;

    // The raw lines and the areas left alone, of the request, and its block comments that run
    // over more than one line (from CollectProtectedAreas).
    std::set<int> m_aRawLines;
    CProtectedAreas m_protected;
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> m_aBlockComments;
    // The tab width continuation lines of block comments are measured with.
    int m_nCommentTabSize = 4;
    // Where AppendReindented finds itself among the areas (its chunks come in text order).
    mutable std::size_t m_nAreaCursor = 0;
    // The block comment AppendReindented is in, and the blanks before its first line as they
    // were and as they are in the output.
    struct SCommentLead
    {
        std::size_t m_nComment = static_cast<std::size_t>(-1);
        std::wstring m_sOld;
        std::wstring m_sNew;
    };
    mutable std::size_t m_nCommentCursor = 0;
    mutable SCommentLead m_commentLead;
    // The comment whose continuation line starts at pt (null for a line outside one); sOut
    // holds the output up to the line break before pt.
    const SCommentLead* CommentLeadAt(const QM::Base::CTextPoint& pt, IReader& reader, const std::wstring& sOut) const;
    // When set, AppendReindented notes there the offsets in its output at which protected text
    // lands, so that a later pass knows them without lexing the text again.
    std::vector<std::pair<std::size_t, std::size_t>>* m_pOutputAreas = nullptr;
};

} // namespace QM::SyntaxParser
