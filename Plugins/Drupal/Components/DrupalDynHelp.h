#pragma once
// The Drupal API in the help pane, one provider per major version over the plug-in's topic
// indexes "DrupalData/dpl6.xml", "dpl7.xml" and "dpl8.xml"; each topic's page lies below the
// documentation site of the setting "Drupal"/"ApiDocs". In a module file a function named after
// the module also finds the hook it implements: mymodule_menu in mymodule.module gives hook_menu.

#include "Lib/pluginkit/IndexHelp.h"

namespace Drupal
{

class CDrupalComponent;

class CDrupalDynHelpHandler : public QM::PluginKit::CIndexHelpProvider
{
public:
    CDrupalDynHelpHandler(QM::SDK::IApplication* pApp, int nVersion);

protected:
    // "hook" and the rest of the word after the module name of the active document, when that
    // is a ".module" file and the word begins with its module name; empty otherwise.
    std::wstring ExtraTopicName(const std::wstring& sWord) override;
};

class CDrupal6DynHelpHandler final : public CDrupalDynHelpHandler
{
public:
    explicit CDrupal6DynHelpHandler(QM::SDK::IApplication* pApp) : CDrupalDynHelpHandler(pApp, 6) {}
};

class CDrupal7DynHelpHandler final : public CDrupalDynHelpHandler
{
public:
    explicit CDrupal7DynHelpHandler(QM::SDK::IApplication* pApp) : CDrupalDynHelpHandler(pApp, 7) {}
};

class CDrupal8DynHelpHandler final : public CDrupalDynHelpHandler
{
public:
    explicit CDrupal8DynHelpHandler(QM::SDK::IApplication* pApp) : CDrupalDynHelpHandler(pApp, 8) {}
};

// Gives the help pane the providers of Drupal 8, 7 and 6, in that order; a program without
// dynamic help gets none.
void RegisterDrupalHelpHandlers(CDrupalComponent& component);

} // namespace Drupal
