#include "Plugins/Blogstead/Components/Theme/BXIncludeConvertors.h"

#include "Lib/pluginkit/SiteFileUrl.h"
#include "Win/File.h"
#include "Win/Path.h"

namespace Blogstead
{

const wchar_t* const CBXSearchFormConvertor::kBuiltInForm =
    L"<form method=\"get\" id=\"searchform\" action=\"\"><label class=\"hidden\" for=\"s\">Search for:</label><div>"
    L"<input type=\"text\" value=\"\" name=\"s\" id=\"s\"/><input type=\"submit\" id=\"searchsubmit\" value=\"Search\"/></div></form>";

std::wstring FindThemeFile(const std::wstring& sThemeFolder, const std::wstring& sSiteFolder, const std::vector<std::wstring>& aNames,
                           bool bDefaultTheme)
{
    if (sThemeFolder.empty() || sSiteFolder.empty())
        return {};
    const std::wstring sSite = Win::ResolvedPath(sSiteFolder);
    if (sSite.empty())
        return {};
    // One trailing separator would make the theme's own folder its parent.
    const std::wstring sTheme = Win::Path::Normalize(sThemeFolder);
    std::vector<std::wstring> aFolders = {sTheme};
    if (bDefaultTheme)
        aFolders.push_back(Win::Path::Join(Win::Path::Folder(sTheme), L"default"));
    // As the CMS looks a template up: each name in the theme, then in the theme it stands on.
    for (const std::wstring& sName : aNames)
        for (const std::wstring& sFolder : aFolders)
        {
            std::wstring sResolved;
            switch (QM::PluginKit::SiteFileAt(Win::Path::Join(sFolder, sName), sSite, sResolved))
            {
            case QM::PluginKit::ESiteFile::Inside: return sResolved;
            case QM::PluginKit::ESiteFile::Outside: return {};
            case QM::PluginKit::ESiteFile::Missing: break;
            }
        }
    return {};
}

std::vector<std::wstring> IncludeFileNames(const std::wstring& sFunction, const std::wstring& sName)
{
    std::wstring sPart;
    if (sFunction == L"get_header")
        sPart = L"header";
    else if (sFunction == L"get_sidebar")
        sPart = L"sidebar";
    else if (sFunction == L"get_footer")
        sPart = L"footer";
    else if (sFunction == L"get_search_form")
        return {L"searchform.php"};
    else
        return {};
    std::vector<std::wstring> aNames;
    if (!sName.empty())
        aNames.push_back(sPart + L"-" + sName + L".php");
    aNames.push_back(sPart + L".php");
    return aNames;
}

std::wstring CBXIncludesConvertor::Convert(const SBXFuncCall& call) const
{
    if (!m_pBuilder)
        return {};
    // Only a name written as a string names a part: a variable or null leaves the plain file.
    std::wstring sName;
    if (!call.m_args.empty())
    {
        const std::wstring& sArg = call.m_args.front();
        const std::size_t nFirst = sArg.find_first_not_of(L" \t\r\n");
        if (nFirst != std::wstring::npos && (sArg[nFirst] == L'\'' || sArg[nFirst] == L'"'))
            sName = GetArgValue(sArg);
    }
    const std::vector<std::wstring> aNames = IncludeFileNames(call.m_sName, sName);
    if (aNames.empty())
        return {};
    const std::wstring sPath = FindThemeFile(m_pBuilder->GetThemeFolder(), m_pBuilder->GetSiteFolder(), aNames, true);
    std::wstring sHtml;
    if (!sPath.empty())
        m_pBuilder->RenderInclude(sHtml, sPath);
    return sHtml;
}

std::wstring CBXSearchFormConvertor::Convert(const SBXFuncCall&) const
{
    if (!m_pBuilder)
        return kBuiltInForm;
    const std::wstring sFolder = m_pBuilder->GetThemeFolder();
    const std::wstring sForm = Win::Path::Join(sFolder, L"searchform.php");
    if (!Win::IsFile(sForm))
        return kBuiltInForm;
    // A form that lies outside the site (a link out of it) prints nothing.
    const std::wstring sPath = FindThemeFile(sFolder, m_pBuilder->GetSiteFolder(), {L"searchform.php"}, false);
    std::wstring sHtml;
    if (!sPath.empty())
        m_pBuilder->RenderInclude(sHtml, sPath);
    return sHtml;
}

} // namespace Blogstead
