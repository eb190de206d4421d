#pragma once
// The framework's two majors in the help pane: the topics of "BriskData/briskhelp1.xml" and
// "BriskData/briskhelp2.xml" (each class, then its members), titled " : Brisk1" and " : Brisk2",
// each page below the framework's site of the setting "Brisk"/"SiteUrl". Both answer wherever the
// caret is in PHP code, whichever major's completion is on. The first major's names are looked
// up in any case of letters (a class filter still compares the word as it was given); the
// second's as the help manager hands the word.

#include "Lib/pluginkit/IndexHelp.h"

class CBriskComponent;

// What both majors share: the index vocabulary and the language test.
using CBriskDynHelpHandler = QM::PluginKit::CClassTopicIndex<QM::PluginKit::CQuietIndexHelpProvider>;

class CBriskDynHelpHandler1 : public CBriskDynHelpHandler
{
public:
    explicit CBriskDynHelpHandler1(QM::SDK::IApplication* pApp);
};

class CBriskDynHelpHandler2 : public CBriskDynHelpHandler
{
public:
    explicit CBriskDynHelpHandler2(QM::SDK::IApplication* pApp);
};

// Give the help pane the provider of that major; a program without dynamic help gets none.
void RegisterBrisk1Help(CBriskComponent& component);
void RegisterBrisk2Help(CBriskComponent& component);
