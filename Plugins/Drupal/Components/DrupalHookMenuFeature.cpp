#include "Plugins/Drupal/Components/DrupalHookMenuFeature.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalHookCompletion.h"
#include "Plugins/Drupal/Components/DrupalMenuCompletion.h"
#include "Plugins/Drupal/Components/DrupalVersion.h"

namespace Drupal
{

namespace
{

// A component of the document by its interface (the storage's error when it has none).
template <class I> I& DocumentPart(SDrupalDocContext& context, const wchar_t* szName)
{
    auto pPart = std::dynamic_pointer_cast<I>(context.pDocument->GetComponent(szName));
    if (!pPart)
        throw QM::Base::CCriticalError(std::wstring(L"Can't find component ") + szName, __LINE__, __FILE__);
    return *pPart;
}

} // namespace

void InitHookMenuFeature(CDrupalComponent& component)
{
    CDrupalDocComponentsManager* pDocs = component.GetDocComponentsManager();
    if (!pDocs)
        return;
    QM::SDK::IApplication* pApp = component.GetApplication();
    SDrupalDocSlots& slots = pDocs->Slots();
    slots.hookCompletion = [pDocs, pApp](SDrupalDocContext& context)
    {
        // The site's version as the handler is made; a later change leaves this document's list.
        DocumentPart<QM::SyntaxParser::IACManager>(context, L"IACManager")
            .AddHandler(std::make_shared<CDrupalHooksACHandler>(pDocs->GetHookTable(), pApp, context.sModuleName,
                                                                GetDetectedDrupalVersion()));
    };
    // The menu table is read by the first document that needs it and kept for the run.
    auto pMenuTable = std::make_shared<CDrupalMenuACItemsCreator>();
    slots.menuCompletion = [pApp, pMenuTable](SDrupalDocContext& context)
    {
        pMenuTable->Load(pApp, GetDetectedDrupalVersion);
        auto pMenus = std::dynamic_pointer_cast<CDrupalMenuParser>(context.pMenuParser);
        DocumentPart<QM::SyntaxParser::IACManager>(context, L"IACManager")
            .AddHandler(std::make_shared<CDrupalMenuAC>(pApp, pMenus, pMenuTable));
    };
    slots.callbackToolTip = [pApp](SDrupalDocContext& context)
    {
        auto pMenus = std::dynamic_pointer_cast<CDrupalMenuParser>(context.pMenuParser);
        DocumentPart<QM::SyntaxParser::IFunctionHelpTTManager>(context, L"IFunctionHelpTTManager")
            .AddHandler(std::make_shared<CDrupalCallbackTTHandler>(pApp, pMenus));
    };
}

} // namespace Drupal
