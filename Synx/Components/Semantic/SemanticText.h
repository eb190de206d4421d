#pragma once
// Helpers the semantic parsers share: reading the text of regions, finding their region sets and
// the document's parser.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxStructures/CodeArea.h"

#include <memory>
#include <string>
#include <string_view>

namespace QM::SyntaxParser
{

class CDefRegions;
class CSimpleReader;
class IParser;
class IReader;
class ISynxDocument;
struct SPhpRegions;

// s without the white space (the "C" locale's space class) at both ends.
std::wstring Trimmed(const std::wstring& s);
// The same part of s, in place.
std::wstring_view TrimmedView(std::wstring_view s);
// s without spaces, tabs and line feeds.
std::wstring Squeezed(const std::wstring& s);
// The PHP region sets of the table; a parser made without one is a fault of its maker.
const SPhpRegions& PhpRegionsOf(CDefRegions* pRegions);

// Reads the text of regions for a consumer that looks at it and lets it go: a reader that keeps
// its text whole (a file's, a background pass's) is read where the text stands, any other is
// copied into a buffer kept from call to call. Every region a consumer reads would otherwise
// be a new string, made and freed. The range checks and errors are the reader's own.
class CRegionText
{
public:
    // The text from..to; valid until the next call, or until the reader's text changes.
    std::wstring_view Of(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& from,
                         const QM::Base::CTextPoint& to);
    std::wstring_view Of(const std::shared_ptr<IReader>& pReader, const SStateRegion& region)
    {
        return Of(pReader, region.m_ptStart, region.m_ptEnd);
    }
    // The character before end on its line (the last of Of(end.x - 1 .. end)), 0 at a line's
    // start or past its end: read in place from a reader that keeps its text whole (the
    // semantic parser asks it of every bracket).
    wchar_t CharBefore(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& end);

private:
    // Notes whether the reader is the one last seen, and whether it keeps its text whole.
    void See(const std::shared_ptr<IReader>& pReader);

    // The reader last seen, and whether it keeps its text whole. Held weakly, so that the
    // buffer keeps no reader alive, and compared by its owner too: a reader made where a
    // freed one lay is looked at anew.
    std::weak_ptr<IReader> m_pSeen;
    IReader* m_pSeenAt = nullptr;
    const CSimpleReader* m_pWhole = nullptr;
    std::wstring m_sCopy;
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
QM::Base::CTextPoint TokenStart(const SStateRegion& region, const std::wstring& sText);
// Whether a one-character change in the area may change the rules: a bracket, brace, comma,
// blank, ":" or ";" typed or deleted where the area lies.
bool IsSignificantStyleChar(CCodeArea& area, const SChangedRange& change);

} // namespace QM::SyntaxParser::SemanticText
