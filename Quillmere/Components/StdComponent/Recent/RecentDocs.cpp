#include "Quillmere/Components/StdComponent/Recent/RecentDocs.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Interface/SDK/IRecentProjectsManager.h"
#include "Quillmere/Recent/RecentAccess.h"
#include "Interface/SDK/IToolBar.h"
#include "Polyglot/Polyglot.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>

using QM::Polyglot::CPolyglot;

namespace
{

const std::list<std::wstring> kFilesPath = {L"&File", L"RecentFiles"};
const std::list<std::wstring> kProjectsInFile = {L"&File", L"RecentProjects"};
const std::list<std::wstring> kProjectsInProject = {L"&Project", L"RecentProjects"};

} // namespace

std::wstring RecentMenuCaption(const std::string& sKey)
{
    return CPolyglot::LoadStr(sKey);
}

// CRecentCmd -----------------------------------------------------------------------------------

CRecentCmd::CRecentCmd(CRecentDocs* pOwner, const std::wstring& sPath, QM::Encoding::IEnc* pEnc,
                       const std::wstring& sRemote)
    : CEmptyCmd(sPath), m_pOwner(pOwner), m_pEnc(pEnc), m_sRemote(sRemote)
{
    if (!pOwner || pOwner->m_nValid != QM::Base::kValidAlive)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
}

void CRecentCmd::Release()
{
    if (!m_pOwner)
        delete this;
    else
        m_bReleased = true;
}

void CRecentCmd::ReleaseByOwner()
{
    if (m_bReleased)
        delete this;
    else
        m_pOwner = nullptr;
}

void CRecentCmd::Execute(int)
{
    if (m_pOwner && m_pOwner->m_nValid == QM::Base::kValidAlive)
        m_pOwner->OpenEntry(m_sCaption, m_pEnc, m_sRemote);
}

// CRecentDocs ----------------------------------------------------------------------------------

CRecentDocs::CRecentDocs(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    // The application outlives the lists; a dead one is a caller's fault.
    QM_CHECK_ALIVE(pApp);
}

CRecentDocs::~CRecentDocs()
{
    m_aConnections.clear();
    for (CRecentCmd* pCmd : m_aCurrent)
        pCmd->ReleaseByOwner();
    for (CRecentCmd* pCmd : m_aRetired)
        pCmd->ReleaseByOwner();
    m_nValid = 100;
}

void CRecentDocs::RetireCommands()
{
    for (CRecentCmd* pCmd : m_aCurrent)
        pCmd->SetId(1);
    m_aRetired.insert(m_aRetired.end(), m_aCurrent.begin(), m_aCurrent.end());
    m_aCurrent.clear();
}

void CRecentDocs::SetEntries(const std::vector<SEntry>& aEntries)
{
    std::vector<CRecentCmd*> aNext;
    aNext.reserve(aEntries.size());
    for (const SEntry& entry : aEntries)
    {
        const auto it = std::find_if(m_aCurrent.begin(), m_aCurrent.end(), [&](const CRecentCmd* pCmd)
                                     { return pCmd->IsFor(entry.sPath, entry.pEnc, entry.sRemote); });
        if (it != m_aCurrent.end())
        {
            aNext.push_back(*it);
            m_aCurrent.erase(it);
        }
        else
            aNext.push_back(new CRecentCmd(this, entry.sPath, entry.pEnc, entry.sRemote));
    }
    RetireCommands();
    m_aCurrent = std::move(aNext);
}

void CRecentDocs::FillMenu(const std::list<std::wstring>& path)
{
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(m_pApp);
    if (!pFrame)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pItem = pFrame->GetDocumentMenu()->GetItem(path);
    // The list is a submenu: the bar's popups read their entries each time they open, so the
    // bar itself is not rebuilt for it.
    for (std::size_t i = 0; i < m_aCurrent.size(); ++i)
        pItem->AddCommand(m_aCurrent[i], int(i), 0);
}

void CRecentDocs::RemoveCommand(const std::wstring& sPath)
{
    const auto it = std::find_if(m_aCurrent.begin(), m_aCurrent.end(),
                                 [&](CRecentCmd* pCmd) { return pCmd->GetCaption() == sPath; });
    if (it != m_aCurrent.end())
    {
        (*it)->SetId(1);
        m_aRetired.push_back(*it);
        m_aCurrent.erase(it);
    }
    Refill();
}

// CRecentFiles ---------------------------------------------------------------------------------

CRecentFiles::CRecentFiles(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceVariable*) : CRecentDocs(pApp)
{
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(pApp);
    if (!pFrame)
        return;
    m_aConnections.emplace_back(pFrame->sigMainFrameLoaded.connect([this](QM::SDK::IMainFrame*) { Refill(); }));
    if (QM::SDK::IPathNavigator* pNavigator = pApp->GetPathNavigator())
        m_aConnections.emplace_back(pNavigator->sigNavigated.connect([this] { OnNavigated(); }));
    boost::shared_ptr<QM::SDK::IMenuItem> pFile = pFrame->GetDocumentMenu()->GetItem({L"&File"});
    pFile->AddSubMenu(new QM::SDK::CEmptyCmd(RecentMenuCaption("RecentFiles")), 3);
    Refill();
    if (QM::SDK::IRecentFilesManager* pRecent = QM::SDK::RecentFilesOf(pApp))
        m_aConnections.emplace_back(pRecent->sigRecentFilesChanged.connect(
            [this]
            {
                // Once the program ends no one opens the menu again: every document closed at
                // exit records its place in the list, and each refill rebuilt the menus and
                // looked every listed file up on disk.
                if (!Win::CApp::IsShuttingDown())
                    Refill();
            }));
}

void CRecentFiles::OnNavigated()
{
    QM::SDK::IPathNavigator* pNavigator = m_pApp->GetPathNavigator();
    QM::SDK::IDocument* pDocument = pNavigator ? pNavigator->GetLastDocument() : nullptr;
    QM::SDK::IRecentFilesManager* pRecent = QM::SDK::RecentFilesOf(m_pApp);
    if (pDocument && pRecent && !pDocument->IsHiddenClosed())
    {
        QM::SDK::SRecentFileInfo info;
        info.fileName = pDocument->GetPathName();
        if (auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
        {
            info.ftp = pText->GetExtraInfo();
            info.encoding = pText->GetEncoding()->GetCodePage();
        }
        pRecent->AddRecentFile(info);
    }
    Refill();
}

void CRecentFiles::Refill()
{
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(m_pApp);
    if (!pFrame)
        return;
    pFrame->GetDocumentMenu()->GetItem(kFilesPath)->RemoveAll();
    QM::SDK::IToolBar* pToolBar = nullptr;
    try
    {
        pToolBar = pFrame->GetMainToolBar();
    }
    catch (const QM::Base::CAccessViolation&)
    {
        return; // no toolbar yet: the submenu stays empty until the frame has loaded
    }
    QM::SDK::IMenuItem* pDropDown = pToolBar ? pToolBar->FindMenuButton(L"&Open File...") : nullptr;
    if (!pDropDown)
        return;
    pDropDown->RemoveAll();
    std::vector<SEntry> aEntries;
    QM::SDK::IRecentFilesManager* pRecent = QM::SDK::RecentFilesOf(m_pApp);
    QM::Encoding::IEncoding* pEncodings = m_pApp->GetEncoding();
    if (pRecent && pEncodings)
    {
        for (const QM::SDK::SRecentFileInfo& info : pRecent->GetRecentFiles())
        {
            // A file that is gone is left out while it is gone; the list keeps it.
            if (!Win::IsFile(info.fileName))
                continue;
            aEntries.push_back({info.fileName, pEncodings->GetEncoding(info.encoding), info.ftp});
        }
    }
    SetEntries(aEntries);
    FillMenu(kFilesPath);
    for (std::size_t i = 0; i < GetCommands().size(); ++i)
        pDropDown->AddCommand(GetCommands()[i], int(i), 0);
}

void CRecentFiles::OpenEntry(const std::wstring& sPath, QM::Encoding::IEnc* pEnc, const std::wstring& sRemote)
{
    if (sPath.empty())
        throw QM::Base::CCriticalError(std::string("!tsFileName.empty()"), __LINE__, __FILE__);
    if (!Win::IsFile(sPath))
    {
        RemoveCommand(sPath);
        Win::MessageBox(nullptr, CPolyglot::LoadStr(std::string("File doesn't exist!")), L"Quillmere",
                        Win::MB_OK | Win::MB_ICONEXCLAMATION);
        return;
    }
    QM::Encoding::IEnc* pOpenWith = pEnc;
    std::wstring sRemotePath = sRemote;
    if (QM::SDK::IRecentFilesManager* pRecent = QM::SDK::RecentFilesOf(m_pApp))
    {
        const QM::SDK::SRecentFileInfo info = pRecent->GetRecentFileInfo(sPath);
        if (!info.fileName.empty() && m_pApp->GetEncoding())
        {
            sRemotePath = info.ftp;
            pOpenWith = m_pApp->GetEncoding()->GetEncoding(info.encoding);
        }
    }
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    if (!pManager)
        return;
    if (auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pManager->OpenAndShowDocument(sPath, pOpenWith)))
        pText->SetExtraInfo(sRemotePath);
}

// CRecentProjects ------------------------------------------------------------------------------

CRecentProjects::CRecentProjects(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceVariable*) : CRecentDocs(pApp)
{
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(pApp);
    if (!pFrame)
        return;
    m_aConnections.emplace_back(pFrame->sigMainFrameLoaded.connect(
        [this](QM::SDK::IMainFrame*)
        {
            Refill();
            // The project manager's half: a project opened goes to the top of the list.
            if (QM::Projectory::IProjectory* pProjects = QM::Projectory::FindProjectory(m_pApp))
                m_aConnections.emplace_back(pProjects->sigProjectOpened.connect(
                    [this](QM::Projectory::IProjectory* pOpen)
                    {
                        if (QM::SDK::IRecentProjectsManager* pRecent = QM::SDK::RecentProjectsOf(m_pApp))
                            pRecent->AddRecentProject(pOpen->GetProjectFilePath());
                        Refill();
                    }));
        }));
    QM::SDK::IMenu* pMenu = pFrame->GetDocumentMenu();
    pMenu->GetItem({L"&File"})->AddSubMenu(new QM::SDK::CEmptyCmd(RecentMenuCaption("RecentProjects")), 3);
    boost::shared_ptr<QM::SDK::IMenuItem> pProject =
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(CPolyglot::LoadStr(std::string("&Project"))), 4);
    pProject->AddSubMenu(new QM::SDK::CEmptyCmd(RecentMenuCaption("RecentProjects")), pProject->GetItemCount());
    Refill();
}

void CRecentProjects::Refill()
{
    std::vector<SEntry> aEntries;
    if (QM::SDK::IRecentProjectsManager* pRecent = QM::SDK::RecentProjectsOf(m_pApp))
        for (const std::wstring& sPath : pRecent->GetRecentProjects())
            aEntries.push_back({sPath, nullptr, std::wstring()});
    SetEntries(aEntries);
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(m_pApp);
    if (!pFrame)
        return;
    for (const auto& path : {kProjectsInFile, kProjectsInProject})
    {
        pFrame->GetDocumentMenu()->GetItem(path)->RemoveAll();
        FillMenu(path);
    }
}

void CRecentProjects::OpenEntry(const std::wstring& sPath, QM::Encoding::IEnc*, const std::wstring&)
{
    if (sPath.empty())
        throw QM::Base::CCriticalError(std::string("!tsFileName.empty()"), __LINE__, __FILE__);
    QM::Projectory::IProjectory* pProjects = QM::Projectory::FindProjectory(m_pApp);
    if (!pProjects)
        return; // no project manager installed: nothing can open a project
    if (pProjects->IsOpened())
        pProjects->CloseProject(false);
    pProjects->OpenProject(sPath);
    if (pProjects->GetProjectFilePath() != sPath)
    {
        if (QM::SDK::IRecentProjectsManager* pRecent = QM::SDK::RecentProjectsOf(m_pApp))
            pRecent->RemoveRecentProject(sPath);
        RemoveCommand(sPath);
    }
}
