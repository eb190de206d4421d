#include "Plugins/Drupal/Components/DrupalSiteFiles.h"

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Logger/Logger.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteSettings.h"
#include "Plugins/Drupal/Components/DrupalTexts.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <algorithm>

namespace Drupal
{

namespace
{

const char* const kCannotCorrectSettings = "Can't correct settings.php: can't open file";

} // namespace

void CorrectSiteSettings(const std::wstring& sSiteFolder, const IDrupalSiteSettings& settings)
{
    using QM::PluginKit::EConfigEscape;
    QM::PluginKit::CConfigRewriter rewriter;
    rewriter.SetValue(L"user", settings.GetDbUser(), EConfigEscape::PhpUrl);
    rewriter.SetValue(L"password", settings.GetDbPassword(), EConfigEscape::PhpUrl);
    rewriter.SetValue(L"host", settings.GetDbHost(), EConfigEscape::PhpSingleQuoted);
    const std::wstring sPort = settings.GetDbPort();
    // The port text is encoded on its own: the colon before it is the URL's.
    rewriter.SetValue(L"port", sPort.empty() ? sPort : L":" + QM::PluginKit::EscapeConfigValue(sPort, EConfigEscape::PhpUrl),
                      EConfigEscape::None);
    rewriter.SetValue(L"database", settings.GetDbName(), EConfigEscape::PhpUrl);
    rewriter.SetValue(L"prefix", settings.GetTablePrefix(), EConfigEscape::PhpSingleQuoted);
    // Only the sample line at the very start of a line is Drupal's own; an indented one is left
    // as the site's author wrote it.
    rewriter.AddRule(LR"(^\$db_url = 'mysql://username:password@)",
                     L"$db_url = 'mysql://{user}:{password}@{host}{port}/{database}'; ", true);
    rewriter.AddRule(LR"(^\$db_prefix = '')", L"$db_prefix = '{prefix}'; ");

    std::wstring sWhy;
    const std::wstring sFile = sSiteFolder + L"sites/default/settings.php";
    if (!rewriter.Rewrite(sFile, &sWhy))
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"The site's settings " + sFile + L": " + sWhy);
        throw CDrupalExeption(Tr(kCannotCorrectSettings), __LINE__, __FILE__);
    }
}

namespace
{

bool CopyInto(const std::wstring& sSource, const std::wstring& sTarget, SiteFileFailures& aFailures,
              Win::STreeCopyOptions options)
{
    try
    {
        return Win::CConfinedTree(sTarget).CopyTree(sSource, L"", aFailures, options);
    }
    catch (const Win::CFileError& e)
    {
        aFailures.push_back({sTarget, Win::FromUtf8(e.what())});
        return true;
    }
}

} // namespace

bool CopyFolderTree(const std::wstring& sSource, const std::wstring& sTarget, SiteFileFailures& aFailures,
                    const std::atomic<bool>* pStop)
{
    Win::STreeCopyOptions options;
    options.pStop = pStop;
    return CopyInto(sSource, sTarget, aFailures, std::move(options));
}

bool CopySiteTemplate(const std::wstring& sSource, const std::wstring& sSiteFolder, SiteFileFailures& aFailures,
                      const std::atomic<bool>* pStop)
{
    Win::STreeCopyOptions options;
    options.pStop = pStop;
    options.fnEnter = [](const std::wstring& sFolder) {
        return sFolder.find(L"themes/engines/smarty") == std::wstring::npos;
    };
    return CopyInto(sSource, sSiteFolder, aFailures, std::move(options));
}

namespace
{

// The folder below the site folder, relative to it; false when it is not below it.
bool BelowSite(const std::wstring& sSiteFolder, const std::wstring& sFolder, std::wstring& sRelative)
{
    if (sFolder.compare(0, sSiteFolder.size(), sSiteFolder) != 0)
        return false;
    sRelative = sFolder.substr(sSiteFolder.size());
    while (!sRelative.empty() && sRelative.back() == L'/')
        sRelative.pop_back();
    return true;
}

} // namespace

void CopySiteModules(const std::wstring& sCollection, const std::wstring& sModulesFolder,
                     const std::wstring& sSiteFolder, const std::vector<std::wstring>& aModules,
                     SiteFileFailures& aFailures)
{
    std::wstring sModules;
    if (!BelowSite(sSiteFolder, sModulesFolder, sModules))
    {
        aFailures.push_back({sModulesFolder, L"not a folder of the site " + sSiteFolder});
        return;
    }
    std::vector<std::wstring> aFolders;
    try
    {
        for (const Win::SDirEntry& entry : Win::ListDirectory(sCollection))
            if (entry.bIsFolder && !Win::IsSymbolicLink(sCollection + entry.sName))
                aFolders.push_back(entry.sName);
    }
    catch (const Win::CFileError& e)
    {
        aFailures.push_back({sCollection, Win::FromUtf8(e.what())});
        return;
    }
    try
    {
        Win::CConfinedTree site(sSiteFolder);
        for (const std::wstring& sName : aModules)
        {
            if (std::find(aFolders.begin(), aFolders.end(), sName) == aFolders.end())
                continue;
            // Drupal's own forum module is replaced whole by the collection's, not put beside it.
            std::wstring sTarget = sModules.empty() ? sName : sModules + L"/" + sName;
            if (sName == L"forum")
            {
                sTarget = L"modules/forum";
                site.RemoveTree(sTarget, aFailures);
            }
            site.CopyTree(sCollection + sName, sTarget, aFailures);
        }
    }
    catch (const Win::CFileError& e)
    {
        aFailures.push_back({sSiteFolder, Win::FromUtf8(e.what())});
    }
}

void DeleteFolderTree(const std::wstring& sSiteFolder, const std::wstring& sRelative, SiteFileFailures& aFailures)
{
    try
    {
        Win::CConfinedTree(sSiteFolder).RemoveTree(sRelative, aFailures);
    }
    catch (const Win::CFileError& e)
    {
        aFailures.push_back({sSiteFolder, Win::FromUtf8(e.what())});
    }
}

void RaiseSiteFileFailures(const std::wstring& sStep, const SiteFileFailures& aFailures)
{
    if (aFailures.empty())
        return;
    std::wstring sText = sStep;
    for (const Win::STreeFailure& failure : aFailures)
        sText += L"\n" + failure.sPath + L": " + failure.sReason;
    throw CDrupalExeption(sText, __LINE__, __FILE__);
}

} // namespace Drupal
