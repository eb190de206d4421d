#include "Editor/Components/View/ParserAccess.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

namespace QM::Editor
{

QM::SDK::IStandartDocument* FindActiveTextDocument(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IDocManager* pDocs = pApp ? pApp->GetDocManager() : nullptr;
        return pDocs ? pDocs->GetActiveStandartDocument() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

IViewEdit* FindActiveEditView(QM::SDK::IApplication* pApp)
{
    try
    {
        return pApp ? pApp->FindActiveViewEdit() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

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
