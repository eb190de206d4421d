#pragma once
// The framework's two majors in the help pane: the topics of "StrataData/strata2_help.xml" and
// "StrataData/strata3_help.xml" (each class, then its members), titled " : Strata2" and
// " : Strata3", each page below the API documentation's base of the setting "Strata"/"ApiDocsUrl".
// Both answer wherever the caret is in PHP code, whichever major's completion is on, so the pane
// lists the topics of both. The word is looked up as the help manager hands it (the keys are
// lowered names).

#include "Lib/pluginkit/IndexHelp.h"

class CStrataComponent;

class CStrata2DynHelpHandler : public QM::PluginKit::CClassTopicIndex<QM::PluginKit::CQuietIndexHelpProvider>
{
public:
    explicit CStrata2DynHelpHandler(QM::SDK::IApplication* pApp);
};

class CStrata3DynHelpHandler : public QM::PluginKit::CClassTopicIndex<QM::PluginKit::CQuietIndexHelpProvider>
{
public:
    explicit CStrata3DynHelpHandler(QM::SDK::IApplication* pApp);
};

// Give the help pane the provider of that major; a program without dynamic help gets none.
void RegisterStrata2Help(CStrataComponent& component);
void RegisterStrata3Help(CStrataComponent& component);
