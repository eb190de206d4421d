#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Vellum/Components/VellumDocManager.h"
#include "Win/CodePage.h"

namespace Vellum
{

namespace
{

using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;
using QM::PluginKit::SWizardPage;
using QM::PluginKit::Tr;

std::wstring ProgramFolderWithSlash(std::wstring s)
{
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s;
}

// The characters that end a word in the CMS's names, and the control character U+0001.
bool IsWordDelimiter(wchar_t c)
{
    static constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r\x01";
    return kDelimiters.find(c) != std::wstring_view::npos;
}

} // namespace

void CVellumGeneratorWizard::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    const std::wstring sProgram = ProgramFolderWithSlash(pApp ? pApp->GetProgramFolder() : std::wstring());
    m_pPages = std::make_unique<CWizardPages>(sProgram + L"Data/Wizard/");
    const CWizardPages data(sProgram + L"Plugins/VellumData/");
    m_sHeaderImage = data.PictureUrl(L"vellum_head.gif");
    m_sBackgroundImage = data.PictureUrl(L"vellum_b.gif");
}

void CVellumGeneratorWizard::RunWizard()
{
    m_lastResult = {};
    m_bLastRunWrote = false;
    m_pApp->GetMainFrame()->RunHtmlWizard(BuildWizard(), this);
}

std::wstring CVellumGeneratorWizard::ProjectFolder() const
{
    QM::Projectory::IProjectory* pProject = m_pApp ? QM::Projectory::FindProjectory(m_pApp) : nullptr;
    if (!pProject || !pProject->IsOpened())
        return {};
    std::wstring sFolder = pProject->GetProjectFilePath();
    const std::size_t nSlash = sFolder.find_last_of(L'/');
    if (nSlash == std::wstring::npos)
        return {};
    sFolder.erase(nSlash);
    return sFolder.empty() ? L"/" : sFolder;
}

std::wstring CVellumGeneratorWizard::DefaultRelease() const
{
    const std::wstring sRelease = m_fnRelease ? m_fnRelease() : GetVellumVersion();
    return sRelease.empty() ? L"3.4" : sRelease;
}

std::wstring CVellumGeneratorWizard::Today() const
{
    return Texts::CreationDate(m_fnClock ? m_fnClock() : std::time(nullptr));
}

SWizardPage CVellumGeneratorWizard::Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const
{
    SWizardPage page;
    page.sName = Win::FromUtf8(pszName);
    page.sHeader = Tr(pszHeader);
    page.sHeaderColor = L"#000000";
    page.sSubHeaderColor = L"#000000";
    page.sSubHeader = Tr(pszSubHeader);
    page.sImg = m_sHeaderImage;
    page.sBackground = m_sBackgroundImage;
    return page;
}

std::wstring CVellumGeneratorWizard::Table(const std::vector<SWizardFormRow>& aRows) const
{
    std::wstring s = L"<table border=\"0\" align=\"left\">\n";
    std::vector<SWizardFormRow> aTexts;
    const auto flush = [&]()
    {
        if (aTexts.empty())
            return;
        const std::wstring sTable = CWizardPages::FormTable(aTexts);
        const std::size_t nFrom = sTable.find(L'\n') + 1;
        s += sTable.substr(nFrom, sTable.rfind(L"</table>") - nFrom);
        aTexts.clear();
    };
    for (SWizardFormRow row : aRows)
    {
        row.sLabel = Tr(Win::ToUtf8(row.sLabel).c_str());
        row.sHelp = row.sHelp.empty() ? row.sHelp : Tr(Win::ToUtf8(row.sHelp).c_str());
        if (row.sInputType != L"checkbox")
        {
            aTexts.push_back(std::move(row));
            continue;
        }
        flush();
        s += L"\t<tr>\t\t<td><input name=\"" + QM::Base::EscapeHtml(row.sControl) + L"\" id=\"" +
             QM::Base::EscapeHtml(row.sControl) + L"\" type=\"checkbox\"/><font size=\"4\">" +
             QM::Base::EscapeHtml(row.sLabel) + L"</font></td>\t</tr>\n";
    }
    flush();
    return s + L"</table>\n";
}

std::wstring CVellumGeneratorWizard::BuildInfoPage(const char* pszHeader, const char* pszSubHeader) const
{
    SWizardPage page = Page("Info", pszHeader, pszSubHeader);
    page.aControls = {{L"jver", DefaultRelease()},  {L"package", L"Author"}, {L"author", L""},
                      {L"authormail", L""},         {L"authorurl", L""},     {L"copyright", L""},
                      {L"license", L""},            {L"description", L""}};
    page.sContent = m_pPages->Framed(Table({{L"jver", L"Vellum! version:", false, {}},
                                            {L"package", L"Package:", false, {}},
                                            {L"author", L"Author:", false, {}},
                                            {L"authormail", L"Author e-mail:", false, {}},
                                            {L"authorurl", L"Author url:", false, {}},
                                            {L"copyright", L"Copyright:", false, {}},
                                            {L"license", L"License:", false, {}},
                                            {L"description", L"Description:", false, {}}}));
    return CWizardPages::BuildPage(page);
}

std::wstring CVellumGeneratorWizard::NameErrors(const std::wstring& sName, const char* pszIncorrect)
{
    std::wstring sErrors;
    for (const wchar_t c : sName)
        if (IsWordDelimiter(c))
            sErrors += Tr(pszIncorrect) + L"\n";
    // The name becomes class, file and folder names and stands in PHP literals.
    if (!QM::PluginKit::IsAsciiPhpIdentifier(sName))
        sErrors += Tr("The name may hold only letters, digits and _, and may not start with a digit") + L"\n";
    return sErrors;
}

void CVellumGeneratorWizard::RunFiles(const CGeneratedFiles& files, const std::vector<std::wstring>& aAddToProject)
{
    m_lastResult = {};
    m_bLastRunWrote = files.Run(m_pApp, aAddToProject, &m_lastResult);
}

} // namespace Vellum
