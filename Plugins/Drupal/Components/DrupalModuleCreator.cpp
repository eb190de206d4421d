#include "Plugins/Drupal/Components/DrupalModuleCreator.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Plugins/Drupal/Components/DrupalVersion.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"

#include <cstdint>
#include <ctime>
#include <cwctype>
#include <memory>

namespace Drupal
{

namespace
{

using QM::Polyglot::CPolyglot;
using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;

// A step of the module's writing that failed, with the folder or file and the system's reason:
// shown by the wizard as it stands.
class CModuleWriteError : public QM::Base::CException
{
public:
    CModuleWriteError(const std::wstring& sWhat, const std::wstring& sPath, const std::exception& reason)
    {
        Init(sWhat + L" " + sPath + L":\n" + Win::FromUtf8(reason.what()), __LINE__, __FILE__);
    }
};

bool HoldsLineBreak(const std::wstring& s)
{
    return s.find_first_of(L"\r\n") != std::wstring::npos;
}

// The major version a core value names ("7.x" gives 7); 0 when it does not start with digits.
int CoreMajor(const std::wstring& sCore)
{
    int n = 0;
    for (const wchar_t c : sCore)
    {
        if (c < L'0' || c > L'9' || n > 1000)
            break;
        n = n * 10 + (c - L'0');
    }
    return n;
}

} // namespace

bool IsModuleIdentifier(const std::wstring& sName)
{
    return QM::PluginKit::IsAsciiPhpIdentifier(sName);
}

std::wstring SuggestedModuleName(const std::wstring& sModule)
{
    std::wstring s = sModule;
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    if (!s.empty())
        s[0] = wchar_t(std::towupper(wint_t(s[0])));
    return s;
}

std::wstring ModuleInfoText(const SModuleFields& f, int nVersion)
{
    std::wstring s = L"name = " + f.sInfoName + L"\ndescription = " + f.sDescription + L"\n";
    if (!f.sDependencies.empty())
    {
        if (nVersion == 5)
            s += L"dependencies = " + f.sDependencies + L"\n";
        else
        {
            std::size_t nFrom = 0;
            while (nFrom <= f.sDependencies.size())
            {
                std::size_t nEnd = f.sDependencies.find_first_of(L" \t", nFrom);
                if (nEnd == std::wstring::npos)
                    nEnd = f.sDependencies.size();
                if (nEnd > nFrom)
                    s += L"dependencies[] = " + f.sDependencies.substr(nFrom, nEnd - nFrom) + L"\n";
                nFrom = nEnd + 1;
            }
        }
    }
    if (!f.sVersion.empty())
        s += L"version = " + f.sVersion + L"\n";
    if (!f.sPackage.empty())
        s += L"package = " + f.sPackage + L"\n";
    if (!f.sProject.empty())
        s += L"project = " + f.sProject + L"\n";
    if (nVersion != 5)
    {
        s += L"core = " + f.sCore + L"\n";
        if (!f.sPhp.empty())
            s += L"php = " + f.sPhp + L"\n";
        if (nVersion != 6)
            s += L"files[] = " + f.sModuleName + L".test\n";
    }
    return s;
}

std::wstring ModuleCodeText(const std::wstring& sModule, int nVersion)
{
    const std::wstring P = L"function " + sModule + L"_";
    const std::wstring E = L"){\n\t\n}\n\n";
    if (nVersion == 5)
        return L"<?php\n\n" + P + L"help($section" + E + P + L"perm(" + E + P + L"menu($may_cache" + E;
    return L"<?php\n\n" + P + L"help($path, $arg" + E + P + L"perm(" + E + P + L"menu(" + E;
}

std::wstring ModuleInstallText(const std::wstring& sModule)
{
    const std::wstring P = L"function " + sModule + L"_";
    const std::wstring E2 = L"(){\n\t\n}\n\n";
    return L"<?php\n\n" + P + L"install" + E2 + P + L"uninstall" + E2;
}

std::wstring ModuleTestText(const std::wstring& sModule)
{
    return L"<?php\n\n/**\n* @file\n* Tests file for the " + sModule + L" module.\n*/\nclass " +
           SuggestedModuleName(sModule) + L"TestCase extends DrupalWebTestCase {\n\t\n}";
}

CDrupalModuleCreator::CDrupalModuleCreator(QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_sWizardFolder(pApp->GetProgramFolder() + L"Plugins/DrupalData/Wizard/"), m_pages(m_sWizardFolder),
      m_sHeaderImage(m_pages.PictureUrl(L"head.gif")), m_sBackgroundImage(m_pages.PictureUrl(L"hb.gif"))
{
}

void CDrupalModuleCreator::DetectSite()
{
    m_sSiteFolder.clear();
    m_nVersion = -1;
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp))
    {
        const std::wstring sProjectFile = pProject->IsOpened() ? pProject->GetProjectFilePath() : std::wstring();
        const std::size_t nSlash = sProjectFile.find_last_of(L"/\\");
        if (nSlash != std::wstring::npos)
        {
            m_sSiteFolder = sProjectFile.substr(0, nSlash);
            m_nVersion = DetectDrupalVersion(m_sSiteFolder);
        }
    }
    if (m_nVersion == -1)
    {
        m_nVersion = 7;
        m_sDefaultDir.clear();
    }
    else
        m_sDefaultDir = m_sSiteFolder + L"/sites/all/modules";
}

void CDrupalModuleCreator::Run()
{
    DetectSite();
    // The pages start empty; a value kept from a run in another site (a core version on a page
    // that no longer has the control) must not decide this one.
    m_fields = {};
    m_aWritten.clear();
    m_pApp->GetMainFrame()->RunHtmlWizard(BuildWizard(), this);
}

QM::PluginKit::SWizardPage CDrupalModuleCreator::PageFrame(const wchar_t* pszName, const wchar_t* pszHeader,
                                                           const wchar_t* pszSubHeader) const
{
    QM::PluginKit::SWizardPage page;
    page.sName = pszName;
    page.sHeader = pszHeader;
    page.sHeaderColor = L"#FFFFFF";
    page.sSubHeaderColor = L"#CCF7FF";
    page.sSubHeader = pszSubHeader;
    page.sImg = m_sHeaderImage;
    page.sBackground = m_sBackgroundImage;
    return page;
}

std::wstring CDrupalModuleCreator::BuildGeneralPage() const
{
    QM::PluginKit::SWizardPage page = PageFrame(L"General", L"Module name", L"Enter name and location for new module");
    page.aControls = {{L"modulename", L""}, {L"moduledir", m_sDefaultDir}};
    page.sContent = m_pages.Framed(CWizardPages::FormTable(
        {{L"modulename", L"Module name:", true, L"Name for you module", 30},
         {L"moduledir", L"Modules directory:", true, L"Directory for user modules", 30}}));
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalModuleCreator::BuildInfoPage(const std::wstring& sSuggestedName, bool bCoreDefault) const
{
    const bool bCore = m_nVersion != 5;
    QM::PluginKit::SWizardPage page = PageFrame(L"Info", L"Module info", L"Enter information about module");
    page.aControls = {{L"infoname", sSuggestedName}, {L"infodescrip", L""}, {L"infodepend", L""},
                      {L"infopackage", L""},         {L"infoversion", L""}, {L"infoproject", L""}};
    if (bCore)
    {
        page.aControls.push_back({L"infocore", bCoreDefault ? L"7.x" : L""});
        page.aControls.push_back({L"infophp", L""});
    }
    std::vector<SWizardFormRow> aRows = {
        {L"infoname", L"Name:", true, L"The displayed name of your module"},
        {L"infodescrip", L"Description:", true,
         L"A short, preferably one line description that will tell the administrator what this module does on the "
         L"module administration page"}};
    if (bCore)
    {
        aRows.push_back({L"infocore", L"Core version:", true, L"The version of Drupal that your module is for"});
        aRows.push_back({L"infophp", L"Php version:", false,
                         L"As of version 6.x, module and themes may specify a minimum PHP version that they require"});
    }
    aRows.push_back({L"infodepend", L"Dependencies:", false,
                     L"A space separated list of other modules that your module requires"});
    aRows.push_back({L"infopackage", L"Package:", false,
                     L"The package string is used to group modules together on the module administration display"});
    aRows.push_back({L"infoversion", L"Version:", false,
                     L"Modules that are not hosted on drupal.org may use any version string that makes sense to them"});
    aRows.push_back({L"infoproject", L"Project:", false, L"Identify what project the module came from"});
    page.sContent = m_pages.Framed(CWizardPages::FormTable(aRows));
    return CWizardPages::BuildPage(page);
}

std::wstring CDrupalModuleCreator::BuildWizard() const
{
    return CWizardPages::BuildWizard(L"New Drupal module", {BuildGeneralPage(), BuildInfoPage(std::wstring())});
}

void CDrupalModuleCreator::OnControl(const std::wstring& sName, const std::wstring& sValue,
                                     QM::SDK::IHTMLWizard* pWizard)
{
    // The rebuilt page gives its other controls empty values, which the wizard takes as "keep
    // what is there": a core version typed before the name was changed again stays.
    if (sName == L"modulename" && pWizard)
        pWizard->UpdatePage(BuildInfoPage(SuggestedModuleName(sValue), false));
}

std::wstring CDrupalModuleCreator::Validate(const std::wstring& sResult)
{
    const std::pair<const wchar_t*, std::wstring SModuleFields::*> aFields[] = {
        {L"modulename", &SModuleFields::sModuleName},   {L"moduledir", &SModuleFields::sModulesDir},
        {L"infoname", &SModuleFields::sInfoName},       {L"infodescrip", &SModuleFields::sDescription},
        {L"infodepend", &SModuleFields::sDependencies}, {L"infopackage", &SModuleFields::sPackage},
        {L"infoversion", &SModuleFields::sVersion},     {L"infoproject", &SModuleFields::sProject},
        {L"infocore", &SModuleFields::sCore},           {L"infophp", &SModuleFields::sPhp}};
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
        for (const auto& [pszName, pField] : aFields)
            if (sName == pszName)
                m_fields.*pField = sValue;

    std::wstring sErrors;
    const auto add = [&sErrors](const wchar_t* pszMessage) { sErrors += CPolyglot::LoadStr(pszMessage) + L"\n"; };
    if (m_fields.sModuleName.empty())
        add(L"You must define module name");
    else if (!IsModuleIdentifier(m_fields.sModuleName))
        add(L"You must define a module name of letters, digits and _");
    if (m_fields.sModulesDir.empty())
        add(L"You must define modules directory");
    if (m_fields.sInfoName.empty())
        add(L"You must define module name for .ifo file");
    if (m_fields.sDescription.empty())
        add(L"You must define module description for .ifo file");
    if (m_nVersion != 5 && m_fields.sCore.empty())
        add(L"You must define module core for .ifo file");
    // A line break in a value would start a key of its own in the .info file.
    for (const std::wstring* pValue : {&m_fields.sInfoName, &m_fields.sDescription, &m_fields.sDependencies,
                                       &m_fields.sPackage, &m_fields.sVersion, &m_fields.sProject, &m_fields.sCore,
                                       &m_fields.sPhp})
        if (HoldsLineBreak(*pValue))
        {
            add(L"The values of the .info file may not hold a line break");
            break;
        }
    return sErrors;
}

void CDrupalModuleCreator::Finish(const std::wstring&)
{
    m_aWritten.clear();
    const std::wstring& M = m_fields.sModuleName;
    const std::wstring& D = m_fields.sModulesDir;
    // Only what Validate accepted is written.
    if (!IsModuleIdentifier(M) || D.empty())
        return;
    // The core version asked for decides the texts ("7.x" gives 7).
    int nVersion = m_nVersion;
    if (!m_fields.sCore.empty())
        if (const int nCore = CoreMajor(m_fields.sCore); nCore > 0)
            nVersion = nCore;

    std::vector<std::pair<std::wstring, std::wstring>> aFiles = {{M + L".info", ModuleInfoText(m_fields, nVersion)},
                                                                 {M + L".module", ModuleCodeText(M, nVersion)},
                                                                 {M + L".install", ModuleInstallText(M)}};
    if (nVersion == 7)
        aFiles.emplace_back(M + L".test", ModuleTestText(M));
    const std::wstring F = D + (D.back() == L'/' ? L"" : L"/") + M;

    std::wstring sExisting;
    for (const auto& [sFile, sText] : aFiles)
        if (Win::EntryExists(F + L"/" + sFile))
            sExisting += L"\n" + F + L"/" + sFile;
    if (!sExisting.empty() &&
        Win::MessageBox(nullptr,
                        CPolyglot::LoadStr(L"These files of the module exist already:") + sExisting + L"\n\n" +
                            CPolyglot::LoadStr(L"Do you want to replace them?"),
                        std::wstring(), Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
        return;

    std::unique_ptr<Win::CConfinedTree> pTree;
    try
    {
        Win::CreateFolder(D, true);
        pTree = std::make_unique<Win::CConfinedTree>(D);
        pTree->MakeFolder(M);
    }
    catch (const std::exception& error)
    {
        throw CModuleWriteError(CPolyglot::LoadStr(L"Cannot create the module folder"), F, error);
    }
    const std::int64_t nNow = std::int64_t(std::time(nullptr));
    for (const auto& [sFile, sText] : aFiles)
    {
        try
        {
            Win::CConfinedFile file(*pTree, M + L"/" + sFile, L"." + sFile + L".new");
            const std::string sBytes = Win::ToUtf8(sText);
            file.Write(sBytes.data(), sBytes.size());
            file.PutInPlace(nNow);
        }
        catch (const std::exception& error)
        {
            throw CModuleWriteError(CPolyglot::LoadStr(L"Cannot write the module file"), F + L"/" + sFile, error);
        }
        m_aWritten.push_back(F + L"/" + sFile);
    }

    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp))
        pProject->AddFile(F);
    for (const std::wstring& sPath : m_aWritten)
        m_pApp->GetDocManager()->OpenAndShowDocument(sPath, nullptr);
}

} // namespace Drupal
