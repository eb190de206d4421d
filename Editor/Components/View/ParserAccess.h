#pragma once
// The editor's way to the parser library: the parser component of the application and the
// parser document of a host document.

#include <memory>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class IParserComponent;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::Editor
{

// The component named "IParserComponent"; null when the application has none.
std::shared_ptr<QM::SyntaxParser::IParserComponent> FindParserComponent(QM::SDK::IApplication* pApp);

// The parser document of the host document; null without a parser component. Raises what the
// parser's document manager raises for a document it does not know.
std::shared_ptr<QM::SyntaxParser::ISynxDocument> FindParserDocument(QM::SDK::IApplication* pApp,
                                                                    QM::SDK::IDocument* pDocument);

} // namespace QM::Editor
