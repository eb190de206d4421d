#include "Plugins/Drupal/Components/DrupalMenuPathFeature.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCSLoader.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCmds.h"
#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"
#include "Plugins/Drupal/Components/DrupalWorkerDocuments.h"

namespace Drupal
{

namespace
{

// Gives the document a menu-path parser joined to its reader and parser, unless it has one.
void AttachMenuPathParser(QM::SyntaxParser::ISynxDocument& document, CDrupalMenuDataKeeper* pStore,
                          const QM::SyntaxParser::CDefRegions* pRegions)
{
    if (!document.GetComponents(L"CDrupalMenuPathParser").empty())
        return;
    AttachToDocument(document, std::make_shared<CDrupalMenuPathParser>(pStore, pRegions));
}

} // namespace

void InitMenuPathFeature(CDrupalComponent& component)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParserComponent = ParserOf(pApp);
    const QM::SyntaxParser::CDefRegions* pRegions = pParserComponent->GetDefRegions();
    std::shared_ptr<CDrupalMenuDataKeeper> pStore = component.GetMenuPathStore();

    component.GetCSLoaderManager().AddLoader(std::make_shared<CDrupalMenuPathCSLoader>(*pStore));
    if (CDrupalDocComponentsManager* pDocs = component.GetDocComponentsManager())
        pDocs->Slots().menuPathParser = [pStore, pRegions](SDrupalDocContext& context)
        { AttachMenuPathParser(*context.pDocument, pStore.get(), pRegions); };
    if (QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParserComponent->GetSynxDocManager())
    {
        auto pHook = std::make_shared<CWorkerDocumentsHook>(
            [pStore, pRegions](QM::SyntaxParser::ISynxDocument& document)
            { AttachMenuPathParser(document, pStore.get(), pRegions); });
        pDocuments->AddFactory(pHook);
        component.OnStop([pHook] { pHook->Disable(); });
    }
}

void AddMenuPathCommands(CDrupalComponent& component, std::vector<QM::SDK::ICommand*>& aCommands)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    CDrupalMenuDataKeeper* pStore = component.GetMenuPathStore().get();
    aCommands.push_back(new CMenuPathToFunctionCmd(pApp, pStore));
    aCommands.push_back(new CFunctionToMenuPathCmd(pApp, pStore));
}

} // namespace Drupal
