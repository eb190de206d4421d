#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"

#include "Lib/pluginkit/Texts.h"
#include "Win/File.h"

#include <cwchar>
#include <cwctype>

namespace Vellum
{

namespace
{

using QM::PluginKit::CWizardPages;
using QM::PluginKit::Tr;
using Texts::ERoad;

int FlagValue(const std::wstring& s)
{
    return std::wcstol(s.c_str(), nullptr, 10) != 0 ? 1 : 0;
}


} // namespace

// ---- the generator ----------------------------------------------------------------------

std::wstring CVellumComponentGenerator::BuildHeaderComment(const SVellumComponentInfo& info)
{
    return Texts::HeaderComment(
        {info.package, info.author, info.authorurl, info.authormail, info.copyright, info.license});
}

CGeneratedFiles CVellumComponentGenerator::Plan(const SVellumComponentInfo& info, const std::wstring& sDate) const
{
    const ERoad road = Texts::RoadOf(info.jver);
    const std::wstring& NAME = info.name;
    const std::wstring LNAME = Texts::LowerName(NAME);
    const std::wstring sHeader = BuildHeaderComment(info);
    const bool bAdmin = info.createadmin != 0;
    CGeneratedFiles files(bAdmin ? std::vector<std::wstring>{info.dir, info.admindir}
                                 : std::vector<std::wstring>{info.dir});
    const std::wstring S = L"com_" + LNAME;

    // The parts the site and the administrator share; the administrator's entry script is named
    // admin.LNAME.php on the legacy road.
    const auto part = [&](int nRoot, bool bPartAdmin, bool bModel)
    {
        files.Folder(nRoot, S);
        const std::wstring sEntry =
            bPartAdmin && road == ERoad::Legacy ? S + L"/admin." + LNAME + L".php" : S + L"/" + LNAME + L".php";
        files.File(nRoot, sEntry, Texts::ComponentEntryScript(road, NAME, sHeader), true);
        files.File(nRoot, S + L"/controller.php", Texts::ComponentController(road, NAME, sHeader), true);
        if (bModel)
        {
            files.FolderWithGuard(nRoot, S + L"/models");
            files.File(nRoot, S + L"/models/" + LNAME + L".php",
                       Texts::ComponentModel(road, bPartAdmin, NAME, sHeader), true);
        }
        const std::wstring V = S + L"/views/" + LNAME;
        files.FolderWithGuard(nRoot, S + L"/views");
        files.FolderWithGuard(nRoot, V);
        files.File(nRoot, V + L"/view.html.php", Texts::ComponentView(road, bPartAdmin, NAME, sHeader), true);
        files.FolderWithGuard(nRoot, V + L"/tmpl");
        files.File(nRoot, V + L"/tmpl/default.php", Texts::ComponentLayout(sHeader), true);
        if (road == ERoad::Release3)
        {
            const std::wstring L = S + L"/language/en-GB";
            files.FolderWithGuard(nRoot, S + L"/language");
            files.FolderWithGuard(nRoot, L);
            files.File(nRoot, L + L"/en-GB.com_" + LNAME + L".ini", {}, false);
            if (bPartAdmin)
                files.File(nRoot, L + L"/en-GB.com_" + LNAME + L".sys.ini", {}, false);
        }
        files.Guard(nRoot, S);
    };
    part(0, false, info.needmodel != 0);
    if (bAdmin)
        part(1, true, info.needadminmodel != 0);

    const Texts::SManifestValues manifest = {NAME,          info.author,  info.authormail, info.authorurl, info.copyright,
                                             info.license, info.description, info.jver,   sDate};
    files.File(0, S + L"/" + LNAME + L".xml",
               Texts::ComponentManifest(road, manifest,
                                        {info.needmodel != 0, bAdmin, bAdmin && info.needadminmodel != 0}),
               true);
    return files;
}

void CVellumComponentGenerator::Run(const SVellumComponentInfo& info, const std::wstring& sDate)
{
    // The values are the generator's own copy from here on.
    m_info = info;
    const CGeneratedFiles files = Plan(m_info, sDate);
    const std::wstring LNAME = Texts::LowerName(m_info.name);
    std::vector<std::wstring> aFolders;
    if (m_info.createadmin)
        aFolders.push_back(files.FullPath(1, L"com_" + LNAME));
    aFolders.push_back(files.FullPath(0, L"com_" + LNAME));
    result = {};
    bWrote = files.Run(m_pApp, aFolders, &result);
}

void CVellumComponentGenerator::Generate(const SVellumComponentInfo& info, const std::wstring& sDate)
{
    Run(info, sDate);
}

void CVellumComponentGenerator::Generate3(const SVellumComponentInfo& info, const std::wstring& sDate)
{
    Run(info, sDate);
}

// ---- the wizard -------------------------------------------------------------------------

void CVellumComponentWizard::Init(QM::SDK::IApplication* pApp)
{
    CVellumGeneratorWizard::Init(pApp);
    m_generator3.SetApplication(pApp);
    m_generator.SetApplication(pApp);
}

std::wstring CVellumComponentWizard::DefaultDir() const
{
    const std::wstring sProject = ProjectFolder();
    const std::wstring sDir = sProject.empty() ? std::wstring() : sProject + L"/components";
    return !sDir.empty() && Win::IsDirectory(sDir) ? sDir : std::wstring();
}

std::wstring CVellumComponentWizard::DefaultAdminDir() const
{
    const std::wstring sProject = ProjectFolder();
    const std::wstring sDir = sProject.empty() ? std::wstring() : sProject + L"/administrator/components";
    return !sDir.empty() && Win::IsDirectory(sDir) ? sDir : std::wstring();
}

std::wstring CVellumComponentWizard::BuildWizard() const
{
    QM::PluginKit::SWizardPage general =
        Page("General", "Component name", "Enter name and location for new component");
    general.aControls = {{L"name", L""},
                         {L"dir", DefaultDir()},
                         {L"admindir", DefaultAdminDir()},
                         {L"needmodel", L"1", L"checkbox"},
                         {L"createadmin", L"1", L"checkbox"},
                         {L"needadminmodel", L"1", L"checkbox"}};
    general.sContent = m_pPages->Framed(
        Table({{L"name", L"Component name:", true, L"Name for you component", 30},
               {L"dir", L"Component directory:", true, L"Directory for user components", 30},
               {L"createadmin", L"Create component for admin", false, {}, 0, L"checkbox"},
               {L"admindir", L"Admin component directory:", false, L"Directory for admin components", 30},
               {L"needmodel", L"Create model", false, {}, 0, L"checkbox"},
               {L"needadminmodel", L"Create model for admin", false, {}, 0, L"checkbox"}}));
    return CWizardPages::BuildWizard(
        L"New Vellum Component",
        {CWizardPages::BuildPage(general), BuildInfoPage("Component info", "Enter information about Component")});
}

std::wstring CVellumComponentWizard::Validate(const std::wstring& sResult)
{
    static const std::pair<const wchar_t*, std::wstring SVellumComponentInfo::*> kTexts[] = {
        {L"dir", &SVellumComponentInfo::dir},
        {L"admindir", &SVellumComponentInfo::admindir},
        {L"author", &SVellumComponentInfo::author},
        {L"authormail", &SVellumComponentInfo::authormail},
        {L"authorurl", &SVellumComponentInfo::authorurl},
        {L"copyright", &SVellumComponentInfo::copyright},
        {L"license", &SVellumComponentInfo::license},
        {L"description", &SVellumComponentInfo::description},
        {L"jver", &SVellumComponentInfo::jver},
        {L"package", &SVellumComponentInfo::package}};
    static const std::pair<const wchar_t*, int SVellumComponentInfo::*> kFlags[] = {
        {L"needmodel", &SVellumComponentInfo::needmodel},
        {L"createadmin", &SVellumComponentInfo::createadmin},
        {L"needadminmodel", &SVellumComponentInfo::needadminmodel}};
    m_info = {};
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
    {
        if (sName == L"name")
        {
            m_info.name = sValue;
            if (!m_info.name.empty())
                m_info.name[0] = wchar_t(std::towupper(wint_t(m_info.name[0])));
        }
        for (const auto& [pszName, pField] : kTexts)
            if (sName == pszName)
                m_info.*pField = sValue;
        for (const auto& [pszName, pFlag] : kFlags)
            if (sName == pszName)
                m_info.*pFlag = FlagValue(sValue);
    }

    std::wstring sErrors;
    if (m_info.name.empty())
        sErrors += Tr("You must define component name") + L"\n";
    else
        sErrors += NameErrors(m_info.name, "Incorrect component name");
    if (m_info.dir.empty())
        sErrors += Tr("You must define components directory") + L"\n";
    if (m_info.createadmin && m_info.admindir.empty())
        sErrors += Tr("You must define admin directory") + L"\n";
    return sErrors;
}

void CVellumComponentWizard::Finish(const std::wstring&)
{
    // Only what Validate accepted is written.
    if (!QM::PluginKit::IsAsciiPhpIdentifier(m_info.name) || m_info.dir.empty() ||
        (m_info.createadmin && m_info.admindir.empty()))
        return;
    CVellumComponentGenerator& generator =
        Texts::RoadOf(m_info.jver) == ERoad::Release3 ? m_generator3 : m_generator;
    if (&generator == &m_generator3)
        generator.Generate3(m_info, Today());
    else
        generator.Generate(m_info, Today());
    m_lastResult = generator.result;
    m_bLastRunWrote = generator.bWrote;
}

} // namespace Vellum
