#include "Plugins/Emberline/Components/Project/EMProjectWizard.h"

#include "Plugins/Emberline/Components/Project/EMProjectCreator.h"
#include "Polyglot/Polyglot.h"

namespace Emberline
{

void CEMProjectWizard::Init(QM::SDK::IApplication* pApp, CEMProjectCreator* pCreator)
{
    QM::PluginKit::SFrameworkWizardTexts texts;
    texts.sPluginName = L"Emberline";
    texts.sDataFolder = L"EmberlineData";
    texts.sTitle = L"Emberline project";
    texts.sHeaderImage = L"emberline_head.gif";
    texts.sBackgroundImage = L"emberline_b.gif";
    texts.sBasicSubHeader = L"To set up your Emberline database, enter the following information";
    texts.sDbNameHelp = L"The name of the MySQL database where your Emberline data will be stored";
    texts.sPrefixHelp = L"You can store multiple Emberline installations in one database if you provide an unique "
                        L"prefix for each installation";
    texts.sCannotCreateBecause =
        QM::Polyglot::CPolyglot::LoadStr(std::string("Cannot create Emberline project because error"));
    texts.sCannotCreate = QM::Polyglot::CPolyglot::LoadStr(std::string("Cannot create Emberline project"));
    CFrameworkSiteWizard::Init(pApp, std::move(texts),
                               [pCreator](const std::wstring& sFolder)
                               {
                                   if (pCreator)
                                       pCreator->Create(sFolder);
                               });
}

} // namespace Emberline
