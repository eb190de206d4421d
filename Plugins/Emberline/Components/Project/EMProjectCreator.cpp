#include "Plugins/Emberline/Components/Project/EMProjectCreator.h"

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/Path.h"

namespace Emberline
{

using QM::PluginKit::Tr;

namespace
{

[[noreturn]] void Raise(const std::wstring& sText, int nLine)
{
    throw CEMProjectExeption(sText, nLine, "Components/Project/EMProjectCreator.cpp");
}

void RaiseFromKit(const std::wstring& sText, int nLine, const char* pszFile)
{
    throw CEMProjectExeption(sText, nLine, pszFile);
}

void Rewrite(const QM::PluginKit::CConfigRewriter& rewriter, const std::wstring& sPath, const char* pszFailure,
             int nLine)
{
    std::wstring sWhy;
    if (!rewriter.Rewrite(sPath, &sWhy))
        Raise(Tr(pszFailure) + L": " + sWhy, nLine);
}

} // namespace

void CEMProjectCreator::EditConfig(const std::wstring& sFolder, const QM::PluginKit::SFrameworkSiteAnswers& answers)
{
    // The setting's own lines; a comment that mentions it keeps its text, since a value written
    // into a comment could end it ("*/") and become code.
    QM::PluginKit::CConfigRewriter rewriter;
    rewriter.AddRule(LR"(^\s*\$config\['base_url'\])", L"$config['base_url'] = '{url}';");
    rewriter.SetValue(L"url", answers.sProjectUrl, QM::PluginKit::EConfigEscape::PhpSingleQuoted);
    Rewrite(rewriter, Win::Path::Join(sFolder, L"application/config/config.php"),
            "Cannot correct Emberline settings file", __LINE__);
}

void CEMProjectCreator::EditDatabaseConfig(const std::wstring& sFolder,
                                           const QM::PluginKit::SFrameworkSiteAnswers& answers)
{
    using QM::PluginKit::EConfigEscape;
    // Only the release's defaults are replaced: a host other than the release's or a value already
    // filled stays as it is.
    QM::PluginKit::CConfigRewriter rewriter;
    rewriter.AddRule(L"'hostname' => 'localhost'", L"\t'hostname' => '{host}',");
    rewriter.AddRule(L"'username' => ''", L"\t'username' => '{user}',");
    rewriter.AddRule(L"'password' => ''", L"\t'password' => '{password}',");
    rewriter.AddRule(L"'database' => ''", L"\t'database' => '{database}',");
    rewriter.AddRule(L"'dbprefix' => ''", L"\t'dbprefix' => '{prefix}',");
    rewriter.SetValue(L"host", answers.sDbPort.empty() ? answers.sDbHost : answers.sDbHost + L":" + answers.sDbPort,
                      EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"user", answers.sDbUser, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"password", answers.sDbPassword, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"database", answers.sDbName, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"prefix", answers.sTablePrefix, EConfigEscape::PhpSingleQuoted);
    Rewrite(rewriter, Win::Path::Join(sFolder, L"application/config/database.php"),
            "Cannot correct Emberline database settings file", __LINE__);
}

QM::PluginKit::SFrameworkSiteRecipe SEMSiteTraits::Recipe(QM::SDK::IApplication*)
{
    QM::PluginKit::SFrameworkSiteRecipe recipe;
    recipe.sPluginName = L"Emberline";
    recipe.sPackage = L"emberline";
    recipe.sVersion = L"3.0.0";
    recipe.sReleasesFile = L"EmberlineData/releases.xml";
    recipe.sReleaseUrlKey = L"Emberline";
    recipe.sReleaseUrlName = L"ReleaseUrl";
    recipe.sDefaultReleaseUrl = kEmberlineReleaseUrl;
    recipe.sIndexElement = L"emberline";
    recipe.nGuessedBytes = 2500000;
    recipe.aLayout = {L"system/core/Emberline.php", L"application/config/config.php"};
    recipe.sDownloadCaption = L"Downloading Emberline";
    recipe.sCannotDownload = Tr("Cannot download Emberline");
    recipe.mysql.sConnectFailed = L"MyCQL connection failed:: ";
    recipe.mysql.fnRaise = &RaiseFromKit;
    recipe.fnRaise = [](const std::wstring& sText, int nLine) { Raise(sText, nLine); };
    recipe.fnConfigure = &CEMProjectCreator::EditConfig;
    recipe.fnConfigureDatabase = &CEMProjectCreator::EditDatabaseConfig;
    return recipe;
}

} // namespace Emberline
