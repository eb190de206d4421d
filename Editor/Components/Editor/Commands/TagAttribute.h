#pragma once
// The attribute (or tag name) of an HTML/XML tag under the caret. The parser's semantic tree
// knows tags but not their attributes: the tag's text is scanned character by character.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <vector>

namespace QM::SDK
{
class IDocument;
}
namespace QM::SyntaxParser
{
class CDefRegions;
}

namespace QM::Editor
{

// Kinds of the nodes found: the tag's name, an attribute name, an attribute value.
constexpr int kTagNameNode = 7;
constexpr int kAttributeNameNode = 9;
constexpr int kAttributeValueNode = 11;

// Caret inside the tag's name: one tag-name node from the tag's start to the caret. Caret in an
// attribute's value: an attribute-name node (text: the name; range: the name's start to the
// value's end) and an attribute-value node (the value, with its quotes, up to the caret). Else,
// or when the document is not a text document, nothing.
std::vector<QM::SyntaxParser::SSemanticTreeNode>
ScanTagAttribute(int nCaretX, int nCaretY, int nTagX, int nTagY, IDocBuffer& buffer,
                 const QM::SyntaxParser::CDefRegions& regions);
// The scan, then the value node completed past the caret: its range ends after the closing quote
// (or where an unquoted value ends) and its text is the value without quotes.
std::vector<QM::SyntaxParser::SSemanticTreeNode>
FindTagAttribute(int nCaretX, int nCaretY, int nTagX, int nTagY, IDocBuffer& buffer,
                 const QM::SyntaxParser::CDefRegions& regions);
std::vector<QM::SyntaxParser::SSemanticTreeNode>
FindTagAttribute(int nCaretX, int nCaretY, int nTagX, int nTagY, QM::SDK::IDocument* pDocument,
                 const QM::SyntaxParser::CDefRegions& regions);

// Moves the position forward over spaces and tabs while it is before the limit.
void SkipSpacesAndTabs(CTextIterator& position, const CTextIterator& limit);

} // namespace QM::Editor
