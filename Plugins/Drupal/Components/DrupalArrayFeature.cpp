#include "Plugins/Drupal/Components/DrupalArrayFeature.h"

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"

namespace Drupal
{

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
    slots.menuParser = [pRegions](SDrupalDocContext& context)
    {
        auto pParser = std::make_shared<CDrupalMenuParser>(pRegions);
        AttachToDocument(*context.pDocument, pParser);
        context.pMenuParser = pParser;
    };
}

} // namespace Drupal
