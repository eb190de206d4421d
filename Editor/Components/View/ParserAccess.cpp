#include "Editor/Components/View/ParserAccess.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

namespace QM::Editor
{

std::shared_ptr<QM::SyntaxParser::IParserComponent> FindParserComponent(QM::SDK::IApplication* pApp)
{
    if (!pApp)
        return nullptr;
    const auto aFound = pApp->GetComponents(L"IParserComponent");
    if (aFound.empty())
        return nullptr;
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(aFound.front());
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> FindParserDocument(QM::SDK::IApplication* pApp,
                                                                    QM::SDK::IDocument* pDocument)
{
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = FindParserComponent(pApp);
    QM::SyntaxParser::ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
    return pManager ? pManager->GetDocument(pDocument) : nullptr;
}

} // namespace QM::Editor
