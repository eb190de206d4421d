#pragma once
// The editor's way to the parser library (the parser component of the application and the
// parser document of a host document) and to the application's active document and view.

#include <memory>

namespace QM::SDK
{
class IApplication;
class IDocument;
class IStandartDocument;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class IParserComponent;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::Editor
{

class IViewEdit;

// The active text document and the active edit view; null when there is none (the host raises
// for a missing active document or view).
QM::SDK::IStandartDocument* FindActiveTextDocument(QM::SDK::IApplication* pApp);
IViewEdit* FindActiveEditView(QM::SDK::IApplication* pApp);

// The component named "IParserComponent"; null when the application has none.
std::shared_ptr<QM::SyntaxParser::IParserComponent> FindParserComponent(QM::SDK::IApplication* pApp);

// The parser document of the host document; null without a parser component. Raises what the
// parser's document manager raises for a document it does not know.
std::shared_ptr<QM::SyntaxParser::ISynxDocument> FindParserDocument(QM::SDK::IApplication* pApp,
                                                                    QM::SDK::IDocument* pDocument);

} // namespace QM::Editor
