#include "Plugins/Tortel/Components/Project/TortelProjectCreator.h"

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/AtomicFileWriter.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <filesystem>
#include <system_error>

namespace Tortel
{

using QM::PluginKit::Tr;

namespace
{

[[noreturn]] void Raise(const std::wstring& sText, int nLine)
{
    throw CTortelProjectExeption(sText, nLine, "Components/Project/TortelProjectCreator.cpp");
}

void RaiseFromKit(const std::wstring& sText, int nLine, const char* pszFile)
{
    throw CTortelProjectExeption(sText, nLine, pszFile);
}

void Rewrite(const QM::PluginKit::CConfigRewriter& rewriter, const std::wstring& sPath, const char* pszFailure,
             int nLine)
{
    std::wstring sWhy;
    if (!rewriter.Rewrite(sPath, &sWhy))
        Raise(Tr(pszFailure) + L": " + sWhy, nLine);
}

} // namespace

void CTortelProjectCreator::EditCoreConfig(const std::wstring& sFolder,
                                           const QM::PluginKit::SFrameworkSiteAnswers& answers)
{
    using QM::PluginKit::EConfigEscape;
    // Each value is written as a PHP literal, never as a replacement format, so "$1" or "\"
    // typed by the user lands as typed. A commented-out line keeps its text.
    QM::PluginKit::CConfigRewriter rewriter;
    const std::wstring sSalt = answers.Extra(kSaltAnswer);
    const std::wstring sSeed = answers.Extra(kCipherSeedAnswer);
    if (sSalt.empty() && sSeed.empty())
        return;
    if (!sSalt.empty())
    {
        rewriter.AddRule(LR"(^\s*Configure::write\('Security\.salt',\s*'[^']*'\);)",
                         L"Configure::write('Security.salt', '{salt}');");
        rewriter.SetValue(L"salt", sSalt, EConfigEscape::PhpSingleQuoted);
    }
    if (!sSeed.empty())
    {
        rewriter.AddRule(LR"(^\s*Configure::write\('Security\.cipherSeed',\s*'[^']*'\);)",
                         L"Configure::write('Security.cipherSeed', '{seed}');");
        rewriter.SetValue(L"seed", sSeed, EConfigEscape::PhpSingleQuoted);
    }
    Rewrite(rewriter, Win::Path::Join(sFolder, L"app/config/core.php"), "Cannot correct core.php file", __LINE__);
}

void CTortelProjectCreator::EditDatabaseConfig(const std::wstring& sFolder,
                                               const QM::PluginKit::SFrameworkSiteAnswers& answers)
{
    using QM::PluginKit::EConfigEscape;
    const std::wstring sTarget = Win::Path::Join(sFolder, L"app/config/database.php");
    // The template replaces whatever database.php holds; the copy holds a password, so only its
    // owner writes it and only the web server's group reads it.
    try
    {
        const std::string sTemplate = Win::ReadWholeFile(Win::Path::Join(sFolder, L"app/config/database.php.default"));
        Win::CAtomicFileWriter writer(sTarget);
        writer.Write(sTemplate);
        writer.Commit();
        std::error_code error;
        std::filesystem::permissions(std::filesystem::path(sTarget),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read,
                                     error);
        if (error)
            Raise(Tr("Cannot correct Tortel settings file") + L": " + Win::FromUtf8(error.message()), __LINE__);
    }
    catch (const Win::CFileError& e)
    {
        Raise(Tr("Cannot correct Tortel settings file") + L": " + Win::FromUtf8(e.what()), __LINE__);
    }

    // Only the default connection: the test connection holds the same keys and keeps its values.
    QM::PluginKit::CConfigRewriter rewriter;
    rewriter.LimitToBlock(LR"((var|public) \$default)", LR"(\);)");
    rewriter.AddRule(L"'host' =>", L"'host' => '{host}',");
    rewriter.AddRule(L"'login' =>", L"'login' => '{user}',");
    rewriter.AddRule(L"'password' =>", L"'password' => '{password}',");
    rewriter.AddRule(L"'database' =>", L"'database' => '{database}',");
    rewriter.AddRule(L"'prefix' =>", L"'prefix' => '{prefix}',");
    rewriter.SetValue(L"host", answers.sDbPort.empty() ? answers.sDbHost : answers.sDbHost + L":" + answers.sDbPort,
                      EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"user", answers.sDbUser, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"password", answers.sDbPassword, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"database", answers.sDbName, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"prefix", answers.sTablePrefix, EConfigEscape::PhpSingleQuoted);
    Rewrite(rewriter, sTarget, "Cannot correct Tortel settings file", __LINE__);
}

QM::PluginKit::SFrameworkSiteRecipe STortelSiteTraits::Recipe(QM::SDK::IApplication*)
{
    QM::PluginKit::SFrameworkSiteRecipe recipe;
    recipe.sPluginName = L"Tortel";
    recipe.sPackage = L"tortel";
    recipe.sVersion = L"2.6.5";
    recipe.sReleasesFile = L"TortelData/releases.xml";
    recipe.sReleaseUrlKey = L"Tortel";
    recipe.sReleaseUrlName = L"ReleaseUrl";
    recipe.sDefaultReleaseUrl = kTortelReleaseUrl;
    recipe.sIndexElement = L"tortel";
    recipe.nGuessedBytes = 1500000;
    recipe.aLayout = {L"lib/Tortel/", L"app/config/core.php"};
    recipe.sDownloadCaption = L"Downloading Tortel";
    recipe.sCannotDownload = Tr("Cannot download Tortel");
    recipe.mysql.sConnectFailed = L"MyCQL connection failed:: ";
    recipe.mysql.fnRaise = &RaiseFromKit;
    recipe.fnRaise = [](const std::wstring& sText, int nLine) { Raise(sText, nLine); };
    recipe.fnConfigure = &CTortelProjectCreator::EditCoreConfig;
    recipe.fnConfigureDatabase = &CTortelProjectCreator::EditDatabaseConfig;
    return recipe;
}

} // namespace Tortel
