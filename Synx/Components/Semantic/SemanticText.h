#pragma once
// Text helpers of the semantic parsers.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxStructures/CodeArea.h"

#include <memory>
#include <string>

namespace QM::SyntaxParser
{
class IParser;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::SyntaxParser::SemanticText
{

// The parser of the document, whose passes the style-sheet parsers join when they are
// initialised (so that they are served in the order the document holds them); null when none.
std::shared_ptr<IParser> DocumentParser(ISynxDocument* pDocument);

// Without blanks at either end (the locale-independent white-space class).
std::wstring Trimmed(const std::wstring& s);
std::wstring Lower(std::wstring s);
// Without one leading and one trailing quote (apostrophe or double quote).
std::wstring Unquoted(std::wstring s);
// Where the region's token begins: after the spaces and tabs its text starts with.
QM::Base::CTextPoint TokenStart(const SStateRegion& region, const std::wstring& sText);
// Whether a one-character change in the area may change the rules: a bracket, brace, comma,
// blank, ":" or ";" typed or deleted where the area lies.
bool IsSignificantStyleChar(CCodeArea& area, const SChangedRange& change);

} // namespace QM::SyntaxParser::SemanticText
