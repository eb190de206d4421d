#include "Plugins/Drupal/Components/DrupalThemeEngine.h"

#include "Lib/pluginkit/MySqlModule.h"
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <cwctype>

namespace Drupal
{

namespace
{

std::wstring LowerName(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The folder's entries in the order the file system lists them, links left out; false when it
// cannot be read.
template <class Fn> bool ForEachThemeEntry(const std::wstring& sFolder, Fn&& fn)
{
    Win::CFolderReader reader(sFolder);
    if (!reader.IsOpen())
        return false;
    Win::SFolderItem item;
    while (reader.Next(item))
    {
        const std::wstring sPath = sFolder + L"/" + item.sName;
        if (Win::IsSymbolicLink(sPath))
            continue;
        fn(item.sName, sPath, Win::IsDirectory(sPath));
    }
    return true;
}

} // namespace

void CDrupalThemeFinder::FindEngine(const std::wstring& sFolder)
{
    ForEachThemeEntry(sFolder, [&](const std::wstring& sName, const std::wstring& sPath, bool bFolder) {
        if (bFolder)
            FindEngine(sPath);
        else if (LowerName(sName) == L"phptemplate.engine")
            m_bEngine = true;
    });
}

void CDrupalThemeFinder::FindThemes(const std::wstring& sFolder)
{
    ForEachThemeEntry(sFolder, [&](const std::wstring& sName, const std::wstring& sPath, bool bFolder) {
        if (bFolder)
            return FindThemes(sPath);
        const std::wstring sLower = LowerName(sName);
        const std::size_t nDot = sLower.rfind(L'.');
        if (nDot == std::wstring::npos)
            return;
        if (sLower.compare(nDot + 1, std::wstring::npos, L"theme") == 0)
            m_aThemes.push_back({sName.substr(0, nDot), sFolder});
        else if (m_bEngine && sLower == L"page.tpl.php")
            m_aThemes.push_back({sFolder.substr(sFolder.rfind(L'/') + 1), sFolder});
    });
}

const std::vector<SDrupalTheme>& CDrupalThemeFinder::Discover(const std::wstring& sSiteFolder)
{
    m_aThemes.clear();
    m_bEngine = false;
    for (const wchar_t* pszFolder : {L"themes", L"sites/all/themes"})
    {
        const std::wstring sFolder = sSiteFolder + pszFolder;
        if (!Win::IsDirectory(sFolder) || Win::IsSymbolicLink(sFolder))
            continue;
        FindEngine(sFolder);
        FindThemes(sFolder);
    }
    return m_aThemes;
}

void CopyFolder(const std::wstring& sSource, const std::wstring& sTarget, SiteFileFailures& aFailures)
{
    CopyFolderTree(sSource, sTarget, aFailures);
}

void InstallSmartyEngine(const std::wstring& sSourceSite, const std::wstring& sTargetSite, SiteFileFailures& aFailures)
{
    for (const wchar_t* pszEngine : {L"themes/engines/smarty", L"sites/all/themes/engines/smarty"})
    {
        const std::wstring sEngine = sSourceSite + pszEngine;
        if (!Win::IsDirectory(sEngine) || Win::IsSymbolicLink(sEngine))
            continue;
        try
        {
            Win::CConfinedTree(sTargetSite).CopyTree(sEngine, pszEngine, aFailures);
        }
        catch (const Win::CFileError& e)
        {
            aFailures.push_back({sTargetSite, Win::FromUtf8(e.what())});
        }
        return;
    }
}

void RegisterThemeEngine(bool bSmarty, QM::PluginKit::CMySqlProvisioner& connection)
{
    const std::string sStatement =
        bSmarty ? "INSERT INTO `system` VALUES ('themes/engines/smarty/smarty.engine', 'smarty', 'theme_engine', '', 1, "
                  "0, 0, -1, 0)"
                : "INSERT INTO `system` VALUES ('themes/engines/phptemplate/phptemplate.engine', 'phptemplate', "
                  "'theme_engine', '', 1, 0, 0, -1, 0)";
    QM::PluginKit::MySql::ISession* pSession = connection.GetSession();
    if (!pSession)
        throw CDrupalExeption(L"Set engine error:: not connected", __LINE__, __FILE__);
    const QM::PluginKit::MySql::SError error = pSession->Run({sStatement});
    if (error.Failed())
        throw CDrupalExeption(L"Set engine error:: " + Win::FromUtf8(error.sText), __LINE__, __FILE__);
}

} // namespace Drupal
