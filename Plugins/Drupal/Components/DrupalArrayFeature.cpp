#include "Plugins/Drupal/Components/DrupalArrayFeature.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"

namespace Drupal
{

namespace
{

// The document's completion manager (the storage's error when it has none).
QM::SyntaxParser::IACManager& CompletionOf(SDrupalDocContext& context)
{
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(context.pDocument->GetComponent(L"IACManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
    return *pManager;
}

} // namespace

void InitArrayParsersFeature(CDrupalComponent& component)
{
    CDrupalDocComponentsManager* pDocs = component.GetDocComponentsManager();
    if (!pDocs)
        return;
    const QM::SyntaxParser::CDefRegions* pRegions = ParserOf(component.GetApplication())->GetDefRegions();
    SDrupalDocSlots& slots = pDocs->Slots();
    slots.fieldsParser = [pDocs, pRegions](SDrupalDocContext& context)
    {
        const CDrupalFieldItemsLoader& table = pDocs->GetFieldTable();
        auto pParser = std::make_shared<CDrupalFieldsParser>(pRegions, table.FieldKeySet(), table.InstanceKeySet());
        AttachToDocument(*context.pDocument, pParser);
        context.pFieldsParser = pParser;
    };
    slots.formsParser = [pRegions](SDrupalDocContext& context)
    {
        auto pParser = std::make_shared<CDrupalFormsParser>(pRegions);
        AttachToDocument(*context.pDocument, pParser);
        context.pFormsParser = pParser;
    };
    QM::SDK::IApplication* pApp = component.GetApplication();
    slots.fieldsCompletion = [pDocs, pApp](SDrupalDocContext& context)
    {
        auto pFields = std::dynamic_pointer_cast<CDrupalFieldsParser>(context.pFieldsParser);
        CompletionOf(context).AddHandler(std::make_shared<CDrupalFieldsACHandler>(pApp, pFields, pDocs->GetFieldTable()));
    };
    slots.formsCompletion = [pDocs, pApp](SDrupalDocContext& context)
    {
        auto pForms = std::dynamic_pointer_cast<CDrupalFormsParser>(context.pFormsParser);
        CompletionOf(context).AddHandler(std::make_shared<CDrupalFormAC>(pApp, pForms, pDocs->GetFormTable()));
    };
    slots.menuParser = [pRegions](SDrupalDocContext& context)
    {
        auto pParser = std::make_shared<CDrupalMenuParser>(pRegions);
        AttachToDocument(*context.pDocument, pParser);
        context.pMenuParser = pParser;
    };
}

} // namespace Drupal
