#pragma once
// The Emberline framework in the help pane: the topics of the plug-in's index
// "EmberlineData/emhelp.xml" (its classes and their methods, and the framework's global
// functions), each page below the user guide's site of the setting "Emberline"/"UserGuide".
// The index knows two elements: "class" (the class's page; the methods after it are its own)
// and "topic" (a method of the class before it, or, with the kind "function", a global function).

#include "Lib/pluginkit/IndexHelp.h"

class CEMComponent;

class CEMDynHelpHandler : public QM::PluginKit::CClassTopicIndex<QM::PluginKit::CIndexHelpProvider>
{
public:
    explicit CEMDynHelpHandler(QM::SDK::IApplication* pApp);

protected:
    // The kind "function", as written, marks a global function.
    bool IsFunctionKind(std::string_view sKind) const override { return sKind == "function"; }
};

// Gives the help pane the provider; a program without dynamic help gets none.
void RegisterEMHelpHandler(CEMComponent& component);
