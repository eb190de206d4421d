#pragma once
// The Raptorix framework in the help pane: the topics of "RaptorixData/raptorix_help.xml" (each
// class and interface of the framework by the last part of its name, then its methods), titled
// " : Raptorix", each page below "/en/latest/api/" of the API documentation's host, the setting
// "Raptorix"/"ApiDocs". It answers wherever the caret is in PHP code; the word is looked up as
// the help manager hands it (the keys are lowered names).

#include "Lib/pluginkit/IndexHelp.h"

class CRaptorixDynHelpHandler : public QM::PluginKit::CClassTopicIndex<QM::PluginKit::CQuietIndexHelpProvider>
{
public:
    // The setting of the documentation's host and its https default, a placeholder for the owner.
    static constexpr const wchar_t* kApiDocsSetting = L"ApiDocs";
    static constexpr const wchar_t* kApiDocsDefault = L"https://docs.raptorix.example";

    explicit CRaptorixDynHelpHandler(QM::SDK::IApplication* pApp);

protected:
    bool ReadsInterfaces() const override { return true; }
};

// Gives the help pane the provider; a program without dynamic help gets none.
void RegisterRaptorixHelp(QM::SDK::IApplication* pApp);
