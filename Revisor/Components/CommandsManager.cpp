#include "Revisor/Components/CommandsManager.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectBrowserCtrl.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Polyglot/Polyglot.h"
#include "Win/File.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/MessageBox.h"

#include <mutex>

namespace QM::Revisor
{

using QM::Polyglot::CPolyglot;

namespace
{

constexpr const wchar_t* kPagePath = L"Revisor/Settings";

QM::Projectory::IPMComponent* FindPM(QM::SDK::IApplication* pApp)
{
    if (!pApp)
        return nullptr;
    for (const auto& pComponent : pApp->GetComponents(QM::Projectory::kPMComponentName))
        if (auto* pPM = dynamic_cast<QM::Projectory::IPMComponent*>(pComponent.get()))
            return pPM;
    return nullptr;
}

// "Commit message": a multi-line edit, OK and Cancel.
class CGitMessageDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kEdit = 2000;
    static constexpr Win::UINT kText = 2001;

    explicit CGitMessageDlg(Win::CWnd* pParent) : CDialog(CPolyglot::LoadStr(L"Commit message"), 460, 250, pParent) {}
    const std::wstring& GetMessage() const { return m_strMessage; }

protected:
    bool OnInitDialog() override
    {
        AddStatic(CPolyglot::LoadStr(L"Enter commit message:"), Win::RECT{10, 10, 450, 26}, Win::SS_LEFT, kText);
        AddEdit(kEdit, Win::RECT{10, 30, 450, 200}, Win::ES_MULTILINE | Win::ES_WANTRETURN | Win::ES_AUTOVSCROLL);
        AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), Win::RECT{270, 212, 354, 238}, Win::BS_DEFPUSHBUTTON);
        AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), Win::RECT{366, 212, 450, 238});
        return true;
    }
    void OnOK() override
    {
        std::wstring sText = GetDlgItemText(kEdit);
        for (std::size_t nAt = sText.find(L"\r\n"); nAt != std::wstring::npos; nAt = sText.find(L"\r\n", nAt + 1))
            sText.replace(nAt, 2, L"\n");
        m_strMessage = std::move(sText);
        EndDialog(Win::IDOK);
    }

private:
    std::wstring m_strMessage;
};

void Tell(const std::wstring& sText)
{
    Win::MessageBox(nullptr, sText, {}, Win::MB_OK);
}

} // namespace

struct CCommandsManager::SSink
{
    std::mutex mutex;
    QM::SDK::IOutputBar* pBar = nullptr;
};

CCommandsManager::CCommandsManager() : m_pSink(std::make_shared<SSink>())
{
    m_pRunner = std::make_unique<CVcsRunner>(
        [pSink = m_pSink](const std::vector<std::wstring>& aLines, int nKind)
        {
            // A batch as the runner read it: the window appends it in one go.
            std::lock_guard lock(pSink->mutex);
            if (pSink->pBar)
                pSink->pBar->AddLines(aLines, nKind);
        });
}

CCommandsManager::~CCommandsManager()
{
    Shutdown();
    ReleaseSettingsPage();
}

void CCommandsManager::ReleaseSettingsPage()
{
    // The grid stays with the preferences page (components go before the preferences do): it
    // is told to let go of the page and its rows first, so it never holds the freed page.
    if (m_pPropertyList)
        if (QM::SDK::IDlgPropertyCtrl* pGrid = m_pPropertyList->GetGrid())
        {
            if (m_pCommandsPage && pGrid->GetPage() == m_pCommandsPage)
                pGrid->SetPage(nullptr);
            else
                pGrid->Clear();
        }
    if (m_pCommandsPage)
        m_pCommandsPage->Release();
    m_pCommandsPage = nullptr;
    m_pPropertyList = nullptr;
}

void CCommandsManager::Shutdown()
{
    if (m_pRunner)
        m_pRunner->Shutdown(CVcsRunner::kExitWaitMs);
    std::lock_guard lock(m_pSink->mutex);
    m_pSink->pBar = nullptr;
}

void CCommandsManager::Init(QM::SDK::IApplication* pApp)
{
    m_pApplication = pApp;
    m_aBackEnds.clear();
    m_aBackEnds.push_back(std::make_unique<CSvnImpl>());
    m_aBackEnds.push_back(std::make_unique<CGitImpl>());
    m_aBackEnds.push_back(std::make_unique<CTortoiseSvnImpl>());
    m_aBackEnds.push_back(std::make_unique<CMercurialImpl>());
    BuildSettingsPage();
    if (QM::Projectory::IProjectory* pProjectory = Projectory())
        m_connections.emplace_back(pProjectory->sigProjectOpened.connect(
            [this](QM::Projectory::IProjectory* pModel) { OnProjectOpened(pModel); }));
}

QM::Projectory::IProjectory* CCommandsManager::Projectory() const
{
    QM::Projectory::IPMComponent* pPM = FindPM(m_pApplication);
    return pPM ? pPM->GetProjectory() : nullptr;
}

CVCSImlp* CCommandsManager::FindBackEnd(const std::wstring& sName) const
{
    for (const auto& pBackEnd : m_aBackEnds)
        if (pBackEnd->GetName() == sName)
            return pBackEnd.get();
    return nullptr;
}

void CCommandsManager::RunOperation(const std::wstring& sVcs, const std::wstring& sOperation)
{
    CVCSImlp* pBackEnd = FindBackEnd(sVcs);
    if (!pBackEnd)
    {
        Tell(L"No VCS!!!!");
        return;
    }
    const std::wstring sTool = pBackEnd->ResolveToolPath();
    if (sTool.empty() || !Win::IsExecutableFile(sTool) || Win::IsDirectory(sTool))
    {
        Tell(CPolyglot::LoadStr(L"Uncorrect path to VCS"));
        return;
    }
    QM::Projectory::IProjectory* pProjectory = Projectory();
    const std::wstring sFolder = pProjectory ? pProjectory->GetProjectFolder() : std::wstring();
    if (sFolder.empty())
    {
        Tell(CPolyglot::LoadStr(L"No project"));
        return;
    }
    const std::optional<std::wstring> sTemplate = pBackEnd->GetTemplate(sOperation);
    if (!sTemplate)
        return;

    SVcsRequest request;
    request.sOperation = sOperation;
    request.sTemplate = *sTemplate;
    request.sTool = sTool;
    request.sProjectFolder = sFolder;
    if (QM::Projectory::IPMComponent* pPM = FindPM(m_pApplication))
        if (QM::Projectory::IProjectBrowserCtrl* pBrowser = pPM->GetProjectBrowserCtrl())
        {
            const QM::Projectory::SProjectNode node = pBrowser->GetSelectedItem();
            request.sSelected = node.path;
            request.nSelectedKind = node.kind;
        }

    std::optional<std::wstring> message;
    if (AsksForMessage(pBackEnd->GetKind(), request))
    {
        CGitMessageDlg dialog(nullptr);
        if (dialog.DoModal() != Win::IDOK)
            return;
        // Subversion takes an empty message; git and Mercurial would refuse it themselves.
        if (dialog.GetMessage().empty() && pBackEnd->GetKind() != EVcsKind::Svn)
        {
            Tell(CPolyglot::LoadStr(L"Cannot commit with empty commit message"));
            return;
        }
        message = dialog.GetMessage();
    }

    SVcsCommand command = ComposeCommand(pBackEnd->GetKind(), request, message ? &*message : nullptr);
    if (!command.sError.empty())
    {
        Tell(command.sError);
        return;
    }

    ShowOutputBar();

    SVcsJob job;
    job.sName = pBackEnd->GetName() + L" " + sOperation;
    job.sText = std::move(command.sText);
    job.aArgs = std::move(command.aArgs);
    job.sFolder = sFolder;
    job.aEnvironment = std::move(command.aEnvironment);
    job.nMessageFileArg = command.nMessageFileArg;
    if (message)
        job.sMessage = *message;
    m_pRunner->Queue(std::move(job));
}

void CCommandsManager::ShowOutputBar()
{
    // The "Output" bar is made after the frame: it is taken here, where a run starts.
    QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
    QM::SDK::IOutputBar* pBar = pFrame ? pFrame->GetOutputBar() : nullptr;
    if (!pBar)
        return;
    {
        std::lock_guard lock(m_pSink->mutex);
        m_pSink->pBar = pBar;
    }
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
        pBars->ShowBar(pBar->GetBar(), 1);
}

void CCommandsManager::FillProjectContextMenu(QM::SDK::IContextMenu* pMenu)
{
    if (!pMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    pRoot->AddSeparator(-1);
    boost::shared_ptr<QM::SDK::IMenuItem> pVcs = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"VCS"), -1);
    for (const auto& pBackEnd : m_aBackEnds)
    {
        const std::wstring sName = pBackEnd->GetName();
        boost::shared_ptr<QM::SDK::IMenuItem> pSub = pVcs->AddSubMenu(new QM::SDK::CEmptyCmd(sName), -1);
        for (const std::wstring& sOperation : pBackEnd->GetOperations())
            pSub->AddCommand(new CVcsCmd(this, sOperation, sName, 0), -1, 0);
    }
}

void CCommandsManager::FillMainMenu(QM::SDK::IMenu* pMenu)
{
    if (!pMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pTools = pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Tools"), -1);
    boost::shared_ptr<QM::SDK::IMenuItem> pVcs =
        pTools->AddSubMenu(new QM::SDK::CEmptyCmd(L"Version Control Systems"), 0);
    pVcs->AddCommand(new CVCSSettingsCmd(m_pApplication), -1, 0);
}

// The settings page -----------------------------------------------------------------------------------

void CCommandsManager::BuildSettingsPage()
{
    QM::SDK::IASManager* pPrefs = m_pApplication ? m_pApplication->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(kPagePath);
    if (!pTab)
        return;
    // A page made by an earlier frame goes before this one's, which shows its rows afresh.
    ReleaseSettingsPage();
    m_strCurrentVcs.clear();
    pTab->AddGroup(0, L"Settings");
    std::vector<std::wstring> aNames;
    for (const auto& pBackEnd : m_aBackEnds)
        aNames.push_back(pBackEnd->GetName());
    m_pVcNameVar = pPrefs->AddComboVariable(L"vc_name", pTab, aNames, L"Version Control Systems",
                                            Win::RECT{10, 20, 420, 200}, 0);
    if (m_pVcNameVar)
    {
        // Every start shows the first back end, whatever was kept.
        m_pVcNameVar->SetString(aNames.front());
        m_connections.emplace_back(m_pVcNameVar->m_sigChanged.connect(
            [this](QM::SDK::IPreferenceVariable* pVar) { SelectBackEnd(pVar->GetString()); }));
        m_connections.emplace_back(m_pVcNameVar->m_sigEditChanged.connect(
            [this](QM::SDK::IPreferenceVariable* pVar) { SelectBackEnd(pVar->GetString(true)); }));
    }
    m_pPropertyList = pPrefs->CreatePropertyList(pTab, Win::RECT{10, 70, 420, 500});
    if (m_pPropertyList)
    {
        m_connections.emplace_back(m_pPropertyList->GetCreatedSignal().connect([this] { ShowCommandsPage(); }));
        if (QM::SDK::IDlgPropertyCtrl* pGrid = m_pPropertyList->GetGrid())
            m_pCommandsPage = pGrid->CreatePage(L"Commands", 0);
    }
    for (const auto& pBackEnd : m_aBackEnds)
        pBackEnd->RegisterSettings(pPrefs);
    SelectBackEnd(m_pVcNameVar ? m_pVcNameVar->GetString() : aNames.front());
}

void CCommandsManager::SelectBackEnd(const std::wstring& sName)
{
    if (sName == m_strCurrentVcs)
        return;
    CVCSImlp* pBackEnd = FindBackEnd(sName);
    if (!pBackEnd)
        return;
    m_strCurrentVcs = sName;
    if (!m_pCommandsPage)
        return;
    m_pCommandsPage->Clear();
    const std::wstring sGroup = CPolyglot::LoadStr(L"Commands");
    for (const auto& [sKey, pVariable] : pBackEnd->GetVariables())
        if (pVariable)
            m_pCommandsPage->AddVariable(pVariable, sGroup);
    ShowCommandsPage();
}

void CCommandsManager::ShowCommandsPage()
{
    if (m_pPropertyList && m_pCommandsPage)
        if (QM::SDK::IDlgPropertyCtrl* pGrid = m_pPropertyList->GetGrid())
            pGrid->SetPage(m_pCommandsPage);
}

bool CCommandsManager::DirectoryExists(const std::wstring& sPath)
{
    return Win::IsDirectory(sPath);
}

void CCommandsManager::OnProjectOpened(QM::Projectory::IProjectory* pProjectory)
{
    if (!pProjectory || !m_pVcNameVar)
        return;
    const std::wstring sFolder = pProjectory->GetProjectFolder();
    if (sFolder.empty())
        return;
    if (DirectoryExists(sFolder + L"/.git"))
        m_pVcNameVar->SetString(L"GIT");
    else if (DirectoryExists(sFolder + L"/.svn") || DirectoryExists(sFolder + L"/_svn"))
        m_pVcNameVar->SetString(L"SVN");
}

// The commands ------------------------------------------------------------------------------------------

CVcsCmd::CVcsCmd(CCommandsManager* pManager, const std::wstring& sOperation, const std::wstring& sVcs, int)
    : CEmptyCmd(sOperation), m_pManager(pManager), m_strCategory(L"VCS:" + sVcs), m_strCommandName(sVcs + sOperation),
      m_strVcsName(sVcs)
{
}

void CVcsCmd::Execute(int)
{
    if (m_pManager)
        m_pManager->RunOperation(m_strVcsName, m_sCaption);
}

void CVCSSettingsCmd::Execute(int)
{
    if (QM::SDK::IASManager* pPrefs = m_pApplication ? m_pApplication->GetASManager() : nullptr)
        pPrefs->ShowPreferences(kPagePath);
}

} // namespace QM::Revisor
