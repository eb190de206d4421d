#include "Quillmere/Session/RestoreView.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentProjectsManager.h"
#include "Quillmere/Recent/RecentAccess.h"
#include "Interface/SDK/IView.h"
#include "Logger/Logger.h"

#include <algorithm>

namespace
{

constexpr const wchar_t* kOpenFilesKey = L"WFiles";
constexpr const wchar_t* kLastFileValue = L"Last File";

} // namespace

CRestoreView::CRestoreView(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
CRestoreView::~CRestoreView() = default;

QM::SDK::IRecentFilesManager* CRestoreView::Recent()
{
    return QM::SDK::RecentFilesOf(m_pApp);
}

void CRestoreView::RestoreSession(bool bStartedWithArguments)
{
    // Registered once: registering again would put the default back over the user's choice.
    QM::SDK::IASManager* pPrefs = m_pApp->GetASManager();
    m_pOption = pPrefs ? pPrefs->GetVariable(L"qm_restoreview") : nullptr;
    if (pPrefs && !m_pOption)
        m_pOption = pPrefs->AddCheckBoxVariable(L"qm_restoreview", pPrefs->AddPreferenceTab(L"IDE/General"), 1,
                                                L"Restore last view state at startup", Win::RECT{10, 185, 400, 220});
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    QM::SDK::IRecentFilesManager* pRecent = Recent();
    if (m_pOption && m_pOption->GetInt() != 0 && pManager && pRecent)
    {
        QM::SDK::IRecentProjectsManager* pProjects = QM::SDK::RecentProjectsOf(m_pApp);
        m_sLastProject = bStartedWithArguments || !pProjects ? std::wstring() : pProjects->GetLastOpenedProject();
        m_aLoaded = pRecent->LoadOpenedFiles();
        // The restored files join the recent list in their stored order.
        for (const QM::SDK::SRecentFileInfo& info : m_aLoaded)
            pRecent->AddRecentFile(info);
        // A stored session is restored once: a crash while reopening does not repeat it. Both
        // are cleared in one commit.
        auto fnClear = [pRecent, pProjects]
        {
            pRecent->SaveOpenedFiles({});
            if (pProjects)
                pProjects->SetLastOpenedProject(std::wstring());
        };
        if (QM::SDK::IQMRegistryManager* pStore = m_pApp->GetRegistryManager())
            pStore->WriteInOneGo(fnClear);
        else
            fnClear();

        if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp))
        {
            if (pProject->IsOpened())
                pProject->CloseProject(false);
            if (!m_sLastProject.empty())
                pProject->OpenProject(m_sLastProject);
        }
        QM::Encoding::IEncoding* pEncodings = m_pApp->GetEncoding();
        for (const QM::SDK::SRecentFileInfo& info : m_aLoaded)
        {
            try
            {
                QM::Encoding::IEnc* pEnc = pEncodings ? pEncodings->GetEncoding(info.encoding) : nullptr;
                QM::SDK::IDocument* pDocument = pManager->OpenDocument(info.fileName, pEnc, true);
                if (pDocument && info.secondTab)
                    if (QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(m_pApp))
                        pFrame->MoveToOtherTabGroup();
            }
            catch (const std::exception&)
            {
                // That file stays closed; the others open.
            }
        }
        pRecent->sigRecentFilesChanged();
    }
    try
    {
        QM::SDK::IQMRegistryManager* pRegistry = m_pApp->GetRegistryManager();
        const std::wstring sLast = pRegistry ? pRegistry->ReadString(kOpenFilesKey, kLastFileValue) : std::wstring();
        // With no document open there is none to find; asking would throw, and unwinding at
        // start brings the program's unwind tables into memory (a few hundred KB) for nothing.
        if (!sLast.empty() && pManager && pManager->GetOpenDocumentCount() > 0)
            if (QM::SDK::IDocument* pDocument = pManager->FindDocument(sLast))
                pDocument->GetActiveView()->Activate(false);
    }
    catch (const std::exception&)
    {
        // Not open (any more): the active view stays as the opens left it.
    }
}

void CRestoreView::CollectState()
{
    m_aSnapshot.clear();
    m_sActiveAtClose.clear();
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    if (!pManager)
        return;
    try
    {
        if (pManager->GetOpenDocumentCount() > 0)
            if (QM::SDK::IDocument* pActive = pManager->GetActiveDocument())
                m_sActiveAtClose = pActive->GetPathName();
    }
    catch (const std::exception&)
    {
        // None active.
    }
    QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(m_pApp);
    const std::vector<QM::SDK::IChildFrame*> aSecond =
        pFrame ? pFrame->GetOtherGroupChildFrames() : std::vector<QM::SDK::IChildFrame*>();
    std::list<SEntry> aSecondGroup;
    for (QM::SDK::IDocument* pAny : pManager->GetDocuments())
    {
        try
        {
            auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pAny);
            if (!pDocument || pDocument->IsHiddenClosed())
                continue;
            QM::SDK::IStandartView* pView = pDocument->GetActiveView();
            if (!pView)
                continue;
            QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
            QM::SDK::SRecentFileInfo info;
            info.fileName = pDocument->GetPathName();
            info.ftp = pDocument->GetExtraInfo();
            info.encoding = pDocument->GetEncoding()->GetCodePage();
            const QM::Base::CTextPoint start =
                pEdit->GetTextProcessor()->GetSelection()->GetSel().begin.GetDocPos().GetPos();
            info.cursorX = start.x;
            info.cursorY = start.y;
            if (QM::SDK::ICodeColapsingManager* pFolding = pView->GetCodeColapsingManager())
                info.blocks = pFolding->GetCollapsedRanges();
            info.secondTab = std::find(aSecond.begin(), aSecond.end(), pView->GetChildFrame()) != aSecond.end();
            std::list<SEntry>& aGroup = info.secondTab ? aSecondGroup : m_aSnapshot;
            SEntry& entry = aGroup.emplace_back();
            entry.pDocument = pDocument;
            entry.info = std::move(info);
            entry.saved = pDocument->sigSaved.connect([this](QM::SDK::IDocument* p) { OnDocumentSaved(p); });
        }
        catch (const std::exception&)
        {
            // That document is not recorded.
        }
    }
    m_aSnapshot.splice(m_aSnapshot.end(), aSecondGroup);
}

void CRestoreView::OnDocumentSaved(QM::SDK::IDocument* pDocument)
{
    const auto it = std::find_if(m_aSnapshot.begin(), m_aSnapshot.end(),
                                 [&](const SEntry& entry) { return entry.pDocument == pDocument; });
    if (it == m_aSnapshot.end())
        return;
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    if (!pText)
    {
        m_aSnapshot.erase(it);
        return;
    }
    // Saved under a new name while closing: remembered under that name.
    it->info.fileName = pText->GetPathName();
    it->info.encoding = pText->GetEncoding()->GetCodePage();
    it->info.ftp = pText->GetExtraInfo();
}

void CRestoreView::SaveSession()
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    if (QM::SDK::IRecentProjectsManager* pProjects = QM::SDK::RecentProjectsOf(m_pApp))
        pProjects->SetLastOpenedProject(pProject ? pProject->GetProjectFilePath() : std::wstring());
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    QM::SDK::IQMRegistryManager* pRegistry = m_pApp->GetRegistryManager();
    // The document active now, or, when the close took every document, the one active when
    // it began.
    std::wstring sActive = m_sActiveAtClose;
    try
    {
        if (pManager && pManager->GetOpenDocumentCount() > 0)
            if (QM::SDK::IDocument* pActive = pManager->GetActiveDocument())
                sActive = pActive->GetPathName();
    }
    catch (const std::exception&)
    {
        // None active now.
    }
    if (pRegistry && !sActive.empty())
        pRegistry->WriteString(kOpenFilesKey, kLastFileValue, sActive);
    std::vector<QM::SDK::SRecentFileInfo> aFiles;
    for (SEntry& entry : m_aSnapshot)
    {
        entry.saved.disconnect();
        aFiles.push_back(entry.info);
    }
    if (QM::SDK::IRecentFilesManager* pRecent = Recent())
        pRecent->SaveOpenedFiles(std::move(aFiles));
}

std::vector<QM::SDK::SRecentFileInfo> CRestoreView::GetSnapshot() const
{
    std::vector<QM::SDK::SRecentFileInfo> aFiles;
    for (const SEntry& entry : m_aSnapshot)
        aFiles.push_back(entry.info);
    return aFiles;
}
