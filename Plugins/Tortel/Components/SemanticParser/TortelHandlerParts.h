#pragma once
// What the two Tortel completion handlers take from the document and the parser component when
// they are made, and the text they read before a caret.

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class ICSACItemsGetter;
class IReader;
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser

struct STortelHandlerParts
{
    QM::SyntaxParser::ICSACItemsGetter* pMembers = nullptr;
    std::shared_ptr<QM::SyntaxParser::IReader> pReader;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp;
};

// The code model's member lister, the document's reader and its last semantic parser of the
// language "PHP". Without that parser CCriticalError "Error! No Php Synx!!!" with nLine and
// szFile; the storage's error for a missing parser component or reader.
STortelHandlerParts TakeTortelHandlerParts(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument,
                                           int nLine, const char* szFile);

// The text from column 0 of line nFirst up to (x, y); empty for a position the text does not
// have (the text changed under the request).
std::wstring TortelTextBefore(QM::SyntaxParser::IReader& reader, int nFirst, int x, int y);

// The editor's word delimiters and the character 1.
bool IsTortelDelimiter(wchar_t ch);
