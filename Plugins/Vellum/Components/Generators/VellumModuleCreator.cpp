#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"

#include "Lib/pluginkit/Texts.h"

#include <cwchar>
#include <cwctype>

namespace Vellum
{

namespace
{

using QM::PluginKit::CWizardPages;
using QM::PluginKit::Tr;


} // namespace

std::wstring CVellumModuleCreator::DefaultDir() const
{
    const std::wstring sProject = ProjectFolder();
    return sProject.empty() ? std::wstring() : sProject + L"/modules";
}

std::wstring CVellumModuleCreator::BuildWizard() const
{
    QM::PluginKit::SWizardPage general = Page("General", "Module name", "Enter name and location for new module");
    general.aControls = {{L"modulename", L""},
                         {L"moduledir", DefaultDir()},
                         {L"needhelper", L"1", L"checkbox"},
                         {L"needtmpl", L"1", L"checkbox"}};
    general.sContent =
        m_pPages->Framed(Table({{L"modulename", L"Module name:", true, L"Name for you module", 30},
                                {L"moduledir", L"Modules directory:", true, L"Directory for user modules", 30},
                                {L"needhelper", L"Create helper.php", false, {}, 0, L"checkbox"},
                                {L"needtmpl", L"Create template file", false, {}, 0, L"checkbox"}}));
    return CWizardPages::BuildWizard(
        L"New Vellum module",
        {CWizardPages::BuildPage(general), BuildInfoPage("Module info", "Enter information about module")});
}

std::wstring CVellumModuleCreator::Validate(const std::wstring& sResult)
{
    static const std::pair<const wchar_t*, std::wstring CVellumModuleCreator::*> kTexts[] = {
        {L"modulename", &CVellumModuleCreator::modulename},
        {L"moduledir", &CVellumModuleCreator::moduledir},
        {L"author", &CVellumModuleCreator::author},
        {L"authormail", &CVellumModuleCreator::authormail},
        {L"authorurl", &CVellumModuleCreator::authorurl},
        {L"copyright", &CVellumModuleCreator::copyright},
        {L"license", &CVellumModuleCreator::license},
        {L"description", &CVellumModuleCreator::description},
        {L"jver", &CVellumModuleCreator::jver},
        {L"package", &CVellumModuleCreator::package}};
    for (const auto& [pszName, pField] : kTexts)
        (this->*pField).clear();
    needhelper = needtmpl = 0;
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
    {
        for (const auto& [pszName, pField] : kTexts)
            if (sName == pszName)
                this->*pField = sValue;
        if (sName == L"needhelper" || sName == L"needtmpl")
            (sName == L"needhelper" ? needhelper : needtmpl) = std::wcstol(sValue.c_str(), nullptr, 10) != 0 ? 1 : 0;
    }

    std::wstring sErrors;
    if (modulename.empty())
        sErrors += Tr("You must define module name") + L"\n";
    else
        sErrors += NameErrors(modulename, "Incorrect module name");
    if (moduledir.empty())
        sErrors += Tr("You must define modules directory") + L"\n";
    return sErrors;
}

std::wstring CVellumModuleCreator::BuildHeaderComment() const
{
    return Texts::HeaderComment({package, author, authorurl, authormail, copyright, license});
}

CGeneratedFiles CVellumModuleCreator::Plan(const std::wstring& sDate) const
{
    const std::wstring M = L"mod_" + Texts::LowerName(modulename);
    const std::wstring sHeader = BuildHeaderComment();
    CGeneratedFiles files({moduledir});
    files.Folder(0, M);
    files.File(0, M + L"/" + M + L".php", Texts::ModuleScript(modulename, sHeader, needhelper != 0), true);
    if (needhelper)
        files.File(0, M + L"/helper.php", Texts::ModuleHelper(modulename, sHeader), true);
    if (needtmpl)
    {
        files.FolderWithGuard(0, M + L"/tmpl");
        files.File(0, M + L"/tmpl/default.php", Texts::ModuleLayout(sHeader), true);
    }
    files.Guard(0, M);
    files.File(0, M + L"/" + M + L".xml",
               Texts::ModuleManifest(
                   {modulename, author, authormail, authorurl, copyright, license, description, jver, sDate},
                   needhelper != 0, needtmpl != 0),
               true);
    return files;
}

void CVellumModuleCreator::Generate()
{
    const CGeneratedFiles files = Plan(Today());
    RunFiles(files, {files.FullPath(0, L"mod_" + Texts::LowerName(modulename))});
}

void CVellumModuleCreator::Finish(const std::wstring&)
{
    // Only what Validate accepted is written.
    if (!QM::PluginKit::IsAsciiPhpIdentifier(modulename) || moduledir.empty())
        return;
    Generate();
}

} // namespace Vellum
