#pragma once
// The stretches of a text that formatting must leave exactly as they stand: the text of string
// literals (quoted strings, heredoc and nowdoc strings, template literals) and the content of
// elements whose white space is content (pre, textarea). Re-indenting a line that starts inside
// one, or cleaning up blanks inside one, would change the program or the page.

#include "Lib/buffer/TextPoint.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

// The blanks between the tokens of a line, and every white space character.
inline bool IsFormatBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
inline bool IsFormatSpace(wchar_t c)
{
    return IsFormatBlank(c) || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}

class CDefRegions;
class IParser;
class IReader;
class IStateRegionHandler;
class ISynxDocument;

class CProtectedAreas
{
public:
    // [from, to): to is the first position after the area.
    void Add(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);
    // Sorts the areas and joins those that overlap; Contains needs it.
    void Finish();
    bool Contains(const QM::Base::CTextPoint& pt) const;
    // Contains for positions asked about in text order, mostly: nCursor keeps where the last
    // question left off (0 before the first; a position before that starts over), and limit
    // becomes the first position from which the answer may differ.
    bool Walk(const QM::Base::CTextPoint& pt, std::size_t& nCursor, QM::Base::CTextPoint& limit) const;
    bool Empty() const { return m_aAreas.empty(); }
    const std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>& GetAreas() const
    {
        return m_aAreas;
    }

private:
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> m_aAreas;
};

// Parses the document fully and collects its protected areas: the string regions the lexer
// makes (through pRegions, the parser component's region definitions; none without them) and
// the content of the pre and textarea elements of its bracket structures.
// Takes the document's reader into pReader and adds pHandler to its parser's live consumers;
// gives the parser (none when the document has none), from which the handler leaves again.
std::weak_ptr<IParser> JoinLiveConsumers(ISynxDocument* pDocument, IStateRegionHandler* pHandler,
                                         std::shared_ptr<IReader>& pReader);

// With pBlockComments, also the "/*" comments of PHP, JavaScript and CSS code that run over more
// than one line, sorted, each from its "/*" to the end of its "*/": their continuation lines
// are re-indented with the comment's first line, and keep what they have beyond its indentation
// (the " " of a " * " under a "/**").
CProtectedAreas CollectProtectedAreas(const std::shared_ptr<ISynxDocument>& pDocument, CDefRegions* pRegions,
                                      std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>*
                                          pBlockComments = nullptr);

// Adds the text outside the PHP code of a page to the areas: its inline HTML with the open and
// close tags around it. The page outputs that text byte for byte (a close tag takes the line
// break after it), so a PHP format leaves it as it stands. The document must have been parsed.
void AddOutsidePhp(CProtectedAreas& areas, ISynxDocument& document);

// Whether the element a tag opens keeps its white space (pre, textarea); sTag is the tag's
// text from its "<".
bool IsVerbatimElement(const std::wstring& sTag);

} // namespace QM::SyntaxParser
