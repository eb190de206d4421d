#pragma once
// Helpers the semantic parsers share: reading the text of regions, finding their region sets and
// the document's parser.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionText.h"
#include "Lib/SynxStructures/CodeArea.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class CSimpleReader;
class IParser;
class IReader;
class ISynxDocument;
struct SPhpRegions;

// s without the white space (the "C" locale's space class) at both ends (TrimmedView's part of
// it, copied).
std::wstring Trimmed(const std::wstring& s);
// s without spaces, tabs and line feeds.
std::wstring Squeezed(const std::wstring& s);
// The PHP region sets of the table; a parser made without one is a fault of its maker.
const SPhpRegions& PhpRegionsOf(CDefRegions* pRegions);

// The lines of a reader that keeps its text whole, held for a run of regions a consumer reads
// (OnRegionRun: the reader stays the same for the run) in the pointer given, null again at the
// run's end; null throughout for a reader that does not keep its text whole. The run's regions
// are read through CRegionText::InLines and CharInLines while they are held.
class CRunLines
{
public:
    using TLines = std::vector<std::wstring_view>;

    CRunLines(const TLines*& pLines, CRegionText& text, const std::shared_ptr<IReader>& pReader) : m_pLines(pLines)
    {
        m_pLines = text.WholeLines(pReader);
    }
    ~CRunLines() { m_pLines = nullptr; }
    CRunLines(const CRunLines&) = delete;
    CRunLines& operator=(const CRunLines&) = delete;

private:
    const TLines*& m_pLines;
};

} // namespace QM::SyntaxParser

namespace QM::SyntaxParser::SemanticText
{

using QM::SyntaxParser::Trimmed;

// The parser of the document, whose passes the style-sheet parsers join when they are
// initialised (so that they are served in the order the document holds them); null when none.
std::shared_ptr<IParser> DocumentParser(ISynxDocument* pDocument);

std::wstring Lower(std::wstring s);
// Without one leading and one trailing quote (apostrophe or double quote).
std::wstring Unquoted(std::wstring s);
// Where the region's token begins: after the spaces and tabs its text starts with.
QM::Base::CTextPoint TokenStart(const SStateRegion& region, std::wstring_view sText);
// Whether a one-character change in the area may change the rules: a bracket, brace, comma,
// blank, ":" or ";" typed or deleted where the area lies.
bool IsSignificantStyleChar(CCodeArea& area, const SChangedRange& change);
// Whether a character typed or deleted alone belongs to a word (a letter, digit or "_"): a sheet's
// parser leaves such a key to the keeper's moves of its tree until its next pass; any other may
// open or close a string, a comment, a block or a name.
bool IsWordKey(wchar_t ch);

} // namespace QM::SyntaxParser::SemanticText
