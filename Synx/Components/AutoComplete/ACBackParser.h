#pragma once
// Two scanners of a text document's start tag (for the HTML and XML code parts at a position)
// and a blank skipper over text iterators; the back parsers they stand beside are the lexer
// kit's.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxBase/ACBackParser.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IDocument;
}

namespace QM::SyntaxParser
{

class CDefRegions;

// Where in a start tag a position lies, scanned forwards in the document's text from the "<" at
// ptOpen to ptCaret; the parts found are appended to aOut, which is returned:
// - nothing when the document is no text document, a position is outside its text, ptCaret is
//   not after ptOpen, or ptCaret lies right after the "<" and its blanks, inside an attribute
//   name, after an attribute without "=", after a closed quoted value with more text before
//   ptCaret, or after an unquoted value ended by a blank;
// - one part of kind XML_TAG_NAME (empty name, the element set's "XML:Tag Name", from the "<" to
//   ptCaret) when ptCaret lies in the tag name or right after it;
// - two parts when ptCaret lies after "=" (blanks or not), inside a value or right after its
//   closing quote: XML_ATTRIBUTE (the attribute's name, "XML:Tag Attribute Name", from the start
//   of the name to ptCaret), then XML_ATTRIBUTE_VALUE_OPEN (empty name, the attribute set's
//   "XML:Tag Attribute Value", from the character after "=" to ptCaret).
// Tag names are word characters, "-" and ":"; attribute names word characters and "-". A quoted
// value runs to the same quote not escaped by a backslash; an unquoted value to the next blank.
std::vector<SSemanticTreeNode>& ScanWordsForward(std::vector<SSemanticTreeNode>& aOut,
                                                 const QM::Base::CTextPoint& ptCaret,
                                                 const QM::Base::CTextPoint& ptOpen,
                                                 QM::SDK::IDocument* pDocument, const CDefRegions& regions);

// The start tag the caret is typed in: walks back from the character before ptCaret to ptLimit
// (the semantic parser gives the start of the caret's line); a ">" ends the walk with nothing, a
// "<" starts ScanWordsForward from there. When that finds parts, two markers with empty names and
// the element set's "XML:Tag Name", from the "<" to the caret, come first: kind XML_ELEMENT, then
// XML_COMPLETE_START_TAG. Nothing for a document that is no text document; never throws.
std::vector<SSemanticTreeNode> ScanWordsBackward(const QM::Base::CTextPoint& ptCaret,
                                                 const QM::Base::CTextPoint& ptLimit,
                                                 QM::SDK::IDocument* pDocument, const CDefRegions& regions);

// Advances it while it is before itEnd and stands on a blank.
void SkipBlanksForward(QM::Editor::CTextIterator& it, const QM::Editor::CTextIterator& itEnd);

} // namespace QM::SyntaxParser
