#include "Plugins/Tortel/Components/MVC/TortelMVCCreator.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace
{

using QM::PluginKit::CWizardPages;
using QM::PluginKit::SWizardFormRow;
using QM::Polyglot::CPolyglot;

// The characters the editor takes as word delimiters: one message for each in a name.
constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r\x01";

std::wstring Trimmed(const std::wstring& s)
{
    const std::size_t nFrom = s.find_first_not_of(L" \t\r\n\v\f");
    if (nFrom == std::wstring::npos)
        return {};
    return s.substr(nFrom, s.find_last_not_of(L" \t\r\n\v\f") + 1 - nFrom);
}

wchar_t AsciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
}

// A value of the comment block: "*/" would end the comment and a line break start a line of
// code, so neither stays as typed.
std::wstring CommentValue(const std::wstring& s)
{
    std::wstring r;
    for (const wchar_t c : s)
    {
        if (c == L'\r' || c == L'\n')
            r += L' ';
        else if (c == L'/' && !r.empty() && r.back() == L'*')
            r += L" /";
        else
            r += c;
    }
    return r;
}

// The messages of a name: empty, its delimiters one by one, or not an identifier at all.
void CheckName(const std::wstring& sName, const wchar_t* pszEmpty, const wchar_t* pszIncorrect, std::wstring& sErrors)
{
    const auto add = [&sErrors](const wchar_t* psz) { sErrors += CPolyglot::LoadStr(psz) + L"\n"; };
    if (sName.empty())
    {
        add(pszEmpty);
        return;
    }
    int nDelimiters = 0;
    for (const wchar_t c : sName)
        if (kDelimiters.find(c) != std::wstring_view::npos)
        {
            add(pszIncorrect);
            ++nDelimiters;
        }
    if (nDelimiters == 0 && !QM::PluginKit::IsAsciiPhpIdentifier(sName))
        add(pszIncorrect);
}

std::wstring Joined(const std::wstring& sFolder, const std::wstring& sRelative)
{
    return sFolder + (sFolder.ends_with(L'/') ? L"" : L"/") + sRelative;
}

} // namespace

std::vector<std::wstring> TortelActions(const std::wstring& sText)
{
    std::vector<std::wstring> aActions;
    std::size_t nFrom = 0;
    while (nFrom <= sText.size())
    {
        std::size_t nEnd = sText.find(L';', nFrom);
        if (nEnd == std::wstring::npos)
            nEnd = sText.size();
        const std::wstring sPiece = Trimmed(sText.substr(nFrom, nEnd - nFrom));
        if (QM::PluginKit::IsAsciiPhpIdentifier(sPiece))
            aActions.push_back(sPiece);
        nFrom = nEnd + 1;
    }
    return aActions;
}

std::wstring TortelCommentBlock(const STortelMVCFields& f)
{
    return L"/**\n* @author " + CommentValue(f.sAuthor) + L"\n* @website " + CommentValue(f.sAuthorUrl) + L"\n* @email " +
           CommentValue(f.sAuthorMail) + L"\n* @copyright " + CommentValue(f.sCopyright) + L"\n* @license " +
           CommentValue(f.sLicense) + L"\n**/\n\n";
}

std::wstring TortelControllerText(const STortelMVCFields& f)
{
    std::wstring s = L"<?php\n" + TortelCommentBlock(f) + L"class " + f.sController + L"Controller extends AppController {\n\n" +
                     L"\tvar $name= '" + f.sController + L"';\n";
    for (const std::wstring& sAction : f.aActions)
        s += L"\tfunction " + sAction + L"() {\n\t\t\n\t}\n\n";
    return s + L"}\n?>";
}

std::wstring TortelModelText(const STortelMVCFields& f)
{
    return L"<?php\n" + TortelCommentBlock(f) + L"class " + f.sModel + L" extends AppModel {\n\n\tvar $name = '" + f.sModel +
           L"';\n}\n?>";
}

std::wstring TortelViewText(const STortelMVCFields& f)
{
    return L"<?php\n" + TortelCommentBlock(f) + L"?>";
}

CTortelMVCCreator::CTortelMVCCreator() : m_pages(std::wstring()) {}

void CTortelMVCCreator::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    const std::wstring sData = pApp->GetProgramFolder() + L"Plugins/TortelData/";
    m_pages = CWizardPages(pApp->GetProgramFolder() + L"Data/Wizard/");
    m_sHeaderImage = Win::Path::FileUrlOfPath(sData + L"tortel_head.gif");
    m_sBackgroundImage = Win::Path::FileUrlOfPath(sData + L"tortel_b.gif");
}

std::wstring CTortelMVCCreator::DefaultAppFolder() const
{
    QM::Projectory::IProjectory* pProject = m_pApp ? QM::Projectory::FindProjectory(m_pApp) : nullptr;
    if (!pProject || !pProject->IsOpened())
        return {};
    const std::wstring sFolder = Joined(pProject->GetProjectFolder(), L"app");
    return Win::IsDirectory(sFolder) ? sFolder : std::wstring();
}

std::wstring CTortelMVCCreator::BuildWizard(const std::wstring& sDefaultAppFolder) const
{
    const auto frame = [this](const wchar_t* pszName, const wchar_t* pszHeader, const wchar_t* pszSubHeader)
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
    };
    QM::PluginKit::SWizardPage general = frame(L"General", L"Name", L"Enter MVC items names");
    general.aControls = {{L"controller", L""}, {L"model", L""}, {L"appdir", sDefaultAppFolder}, {L"actions", L"index;view;"}};
    general.sContent = m_pages.Framed(CWizardPages::FormTable({{L"appdir", L"App directory:", true, L"", 30},
                                                               {L"controller", L"Controller name:", true, L"", 30},
                                                               {L"model", L"Model name:", true, L"", 30},
                                                               {L"actions", L"Contoller's actions (delimited by semicolon):",
                                                                false, L"", 30}}));
    QM::PluginKit::SWizardPage info = frame(L"Info", L"Author info", L"Enter information about author");
    info.aControls = {{L"author", L""}, {L"authormail", L""}, {L"authorurl", L""}, {L"copyright", L""}, {L"license", L""}};
    info.sContent = m_pages.Framed(CWizardPages::FormTable({{L"author", L"Author:", false, L"", 0},
                                                            {L"authormail", L"Author e-mail:", false, L"", 0},
                                                            {L"authorurl", L"Author url:", false, L"", 0},
                                                            {L"copyright", L"Copyright:", false, L"", 0},
                                                            {L"license", L"License:", false, L"", 0}}));
    return CWizardPages::BuildWizard(L"New MVC", {CWizardPages::BuildPage(general), CWizardPages::BuildPage(info)});
}

void CTortelMVCCreator::Run()
{
    m_aWritten.clear();
    m_pApp->GetMainFrame()->RunHtmlWizard(BuildWizard(DefaultAppFolder()), this);
}

std::vector<std::pair<std::wstring, std::wstring>> CTortelMVCCreator::Files() const
{
    const STortelMVCFields& f = m_fields;
    std::vector<std::pair<std::wstring, std::wstring>> aFiles = {
        {L"Controller/" + f.sController + L"Controller.php", TortelControllerText(f)},
        {L"Model/" + f.sModel + L".php", TortelModelText(f)}};
    for (const std::wstring& sAction : f.aActions)
        aFiles.emplace_back(L"View/" + f.sController + L"/" + sAction + L".ctp", TortelViewText(f));
    return aFiles;
}

std::wstring CTortelMVCCreator::Validate(const std::wstring& sResult)
{
    m_fields.aActions.clear();
    m_aKept.clear();
    const std::pair<const wchar_t*, std::wstring STortelMVCFields::*> aFields[] = {
        {L"appdir", &STortelMVCFields::sAppFolder},       {L"controller", &STortelMVCFields::sController},
        {L"model", &STortelMVCFields::sModel},            {L"author", &STortelMVCFields::sAuthor},
        {L"authormail", &STortelMVCFields::sAuthorMail}, {L"authorurl", &STortelMVCFields::sAuthorUrl},
        {L"copyright", &STortelMVCFields::sCopyright},   {L"license", &STortelMVCFields::sLicense}};
    for (const auto& [sName, sValue] : CWizardPages::ReadAnswers(sResult))
    {
        if (sName == L"actions")
        {
            for (std::wstring& sAction : TortelActions(sValue))
                m_fields.aActions.push_back(std::move(sAction));
            continue;
        }
        for (const auto& [pszName, pField] : aFields)
            if (sName == pszName)
                m_fields.*pField = sValue;
    }
    std::wstring& C = m_fields.sController;
    if (C.size() >= 11)
    {
        std::wstring sTail = C.substr(C.size() - 10);
        for (wchar_t& c : sTail)
            c = c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
        if (sTail == L"controller")
            C.resize(C.size() - 10);
    }
    if (!C.empty())
        C[0] = AsciiUpper(C[0]);
    if (!m_fields.sModel.empty())
        m_fields.sModel[0] = AsciiUpper(m_fields.sModel[0]);

    std::wstring sErrors;
    if (m_fields.sAppFolder.empty())
        sErrors += CPolyglot::LoadStr(L"You must define app directory") + L"\n";
    CheckName(C, L"You must define controller name", L"Incorrect controller name", sErrors);
    CheckName(m_fields.sModel, L"You must define model name", L"Incorrect models name", sErrors);
    if (!sErrors.empty())
        return sErrors;

    std::wstring sExisting;
    for (const auto& [sRelative, sText] : Files())
        if (Win::EntryExists(Joined(m_fields.sAppFolder, sRelative)))
        {
            m_aKept.insert(sRelative);
            sExisting += L"\n" + Joined(m_fields.sAppFolder, sRelative);
        }
    if (!sExisting.empty() &&
        Win::MessageBox(nullptr,
                        CPolyglot::LoadStr(L"These files exist and will be kept:") + sExisting + L"\n\n" +
                            CPolyglot::LoadStr(L"Write the other files?"),
                        std::wstring(), Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
    {
        m_aKept.clear();
        return CPolyglot::LoadStr(L"No file was written.") + L"\n";
    }
    return {};
}

void CTortelMVCCreator::Finish(const std::wstring&)
{
    m_aWritten.clear();
    const std::wstring& F = m_fields.sAppFolder;
    // Only what Validate accepted is written.
    if (F.empty() || !QM::PluginKit::IsAsciiPhpIdentifier(m_fields.sController) || !QM::PluginKit::IsAsciiPhpIdentifier(m_fields.sModel))
        return;
    std::wstring sFailures;
    const auto fail = [&sFailures](const std::wstring& sPath, const std::exception& error)
    { sFailures += sPath + L":\n" + Win::FromUtf8(error.what()) + L"\n"; };
    std::unique_ptr<Win::CConfinedTree> pTree;
    try
    {
        Win::CreateFolder(F, true);
        pTree = std::make_unique<Win::CConfinedTree>(F);
    }
    catch (const std::exception& error)
    {
        fail(F, error);
    }
    const std::int64_t nNow = std::int64_t(std::time(nullptr));
    for (const auto& [sRelative, sText] : pTree ? Files() : decltype(Files()){})
    {
        if (m_aKept.count(sRelative))
            continue;
        const std::wstring sPath = Joined(F, sRelative);
        try
        {
            const std::size_t nSlash = sRelative.rfind(L'/');
            pTree->MakeFolder(sRelative.substr(0, nSlash));
            const std::wstring sName = sRelative.substr(nSlash + 1);
            Win::CConfinedFile file(*pTree, sRelative, L"." + sName + L".new");
            const std::string sBytes = Win::ToUtf8(sText);
            file.Write(sBytes.data(), sBytes.size());
            file.PutInPlace(nNow);
        }
        catch (const std::exception& error)
        {
            fail(sPath, error);
            continue;
        }
        m_aWritten.push_back(sPath);
    }
    m_aKept.clear();

    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    if (pProject && pProject->IsOpened())
        for (const std::wstring& sPath : m_aWritten)
            pProject->AddFile(sPath);
    for (const std::wstring& sPath : m_aWritten)
        m_pApp->GetDocManager()->OpenAndShowDocument(sPath, nullptr);
    if (!sFailures.empty())
        Win::MessageBox(nullptr, CPolyglot::LoadStr(L"Cannot write these files:") + L"\n" + sFailures, std::wstring(),
                        Win::MB_OK | Win::MB_ICONERROR);
}
