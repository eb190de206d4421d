#include "Synx/Components/ParserComponent/ParseThreads.h"

#include "Interface/Base/IBase.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Win/CodePage.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace QM::SyntaxParser
{

bool CParseTask::IsStopRequested() const
{
    std::shared_ptr<QM::SDK::IThreadCtrl> pCtrl = m_wCtrl.lock();
    return !pCtrl || pCtrl->IsStopRequested() != 0;
}

void CFileListThreadParser::Run()
{
    auto pKeeper = std::make_unique<CLocalCSKeeper>();
    ISynxDocumentManager* pDocuments = m_pModel->GetSynxDocManager();
    const SParseOutcome outcome = ParseFilesInto(
        *pKeeper, m_aFiles, m_pModel->GetParseWorkers(),
        [pDocuments](const std::wstring& sPath, ICodeStructureTrees& trees)
        { return ParseFileForCodeModel(pDocuments, sPath, trees); },
        [this] { return IsStopRequested(); });
    if (outcome.bStopped)
        return;
    // A file that is gone or no longer parses still goes: its members in the code model leave.
    pKeeper->m_aFiles = m_aFiles;
    pKeeper->m_nListTurn = m_nTurn;
    m_pModel->Post(CPhpCodeStructure::kFilesParsed, std::move(pKeeper), m_nRun);
    sigFinished(this);
}

bool LibraryHoldsProject(const std::wstring& sLibrary, const std::wstring& sProjectFolder)
{
    return !sProjectFolder.empty() && Win::PathIsInFolder(sProjectFolder, sLibrary);
}

void CLibsThreadParser::Run()
{
    CParseProgress progress(m_pApplication, L"Parsing Libs...", m_pModel->GetAliveToken());
    CDefRegions* pRegions = m_pModel->GetRegions();
    ISynxDocumentManager* pDocuments = m_pModel->GetSynxDocManager();
    if (!pRegions)
        return;
    for (const std::wstring& sLibrary : m_aLibraries)
    {
        if (IsStopRequested())
            return;
        if (LibraryHoldsProject(sLibrary, m_sProjectFolder))
            continue;
        SFolderRun run;
        run.sFolder = sLibrary;
        run.sCacheFile = GetLibraryCachePath(sLibrary);
        if (run.sCacheFile.empty())
            continue;
        run.nWorkers = m_pModel->GetParseWorkers();
        if (QM::Projectory::IProjectory* pProject = m_pProject)
        {
            run.fnIsWanted = [pProject](const std::wstring& sPath, const Win::SDirEntry&)
            { return pProject->IsProjectFileType(sPath); };
            run.fnIsIgnoredFolder = [pProject](const std::wstring& sName) { return pProject->IsIgnoredFolder(sName); };
        }
        run.fnStop = [this] { return IsStopRequested(); };
        run.fnParseBytes = [pDocuments](const std::wstring& sPath, std::string&& bytes, ICodeStructureTrees& trees)
        { return ParseFileForCodeModel(pDocuments, sPath, std::move(bytes), trees); };
        auto pKeeper = std::make_unique<CLocalCSKeeper>();
        const SFolderRunResult result = RunFolder(
            run, *pRegions,
            [pDocuments](const std::wstring& sPath, ICodeStructureTrees& trees)
            { return ParseFileForCodeModel(pDocuments, sPath, trees); },
            *pKeeper);
        if (result.bStopped)
            return;
        m_pModel->Post(CPhpCodeStructure::kLibraryParsed, std::move(pKeeper), m_nRun);
    }
    sigFinished(this);
}

bool CParseThreads::Start(QM::SDK::IApplication* pApplication, CParseTask* pTask)
{
    QM::SDK::IThreadManager* pThreads = pApplication ? pApplication->GetThreadManager() : nullptr;
    if (!pThreads)
    {
        pTask->Release();
        return false;
    }
    std::shared_ptr<QM::SDK::IThreadCtrl> pCtrl;
    try
    {
        pCtrl = pThreads->StartThread(pTask, 1);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("No parse thread: ") + e.what());
    }
    if (!pCtrl)
    {
        QM::Base::SafeRelease(pTask);
        return false;
    }
    pTask->SetThreadCtrl(pCtrl);
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->aThreads.push_back(pCtrl);
    }
    pTask->sigFinished.connect(
        [wState = std::weak_ptr<SState>(m_pState)](CParseTask* pFinished)
        {
            if (std::shared_ptr<SState> pState = wState.lock())
            {
                std::lock_guard lock(pState->mutex);
                auto& aThreads = pState->aThreads;
                // The control itself lives on with the thread until its body has returned.
                auto it = std::find_if(aThreads.begin(), aThreads.end(),
                                       [&](const auto& p) { return p->GetTask() == pFinished; });
                if (it != aThreads.end())
                    aThreads.erase(it);
            }
        });
    pCtrl->Resume();
    return true;
}

std::vector<std::shared_ptr<QM::SDK::IThreadCtrl>> CParseThreads::TakeAll()
{
    std::vector<std::shared_ptr<QM::SDK::IThreadCtrl>> aThreads;
    std::lock_guard lock(m_pState->mutex);
    aThreads.swap(m_pState->aThreads);
    return aThreads;
}

void CParseThreads::StopAll()
{
    for (const auto& pCtrl : TakeAll())
        pCtrl->RequestStop();
}

void CParseThreads::StopAndWait()
{
    for (const auto& pCtrl : TakeAll())
        pCtrl->Terminate();
}

std::size_t CParseThreads::GetCount() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->aThreads.size();
}

void CCSProjectRefresher::StartThread(std::vector<std::wstring> aFiles, unsigned nRun, unsigned nTurn)
{
    m_threads.Start(m_pApplication, new CFileListThreadParser(m_pModel, nRun, std::move(aFiles), nTurn));
}

void CLibrariesCSLoader::Init(QM::SDK::IApplication* pApplication, QM::Projectory::IProjectory* pProject,
                              CPhpCodeStructure* pModel)
{
    m_pApplication = pApplication;
    m_pProject = pProject;
    m_pModel = pModel;
    if (pProject)
        m_changed = pProject->sigLibrariesChanged.connect([this] { OnLibrariesChanged(); });
}

void CLibrariesCSLoader::LoadAll(unsigned nRun)
{
    m_aLoaded.clear();
    if (!m_pProject)
        return;
    std::vector<std::wstring> aLibraries = m_pProject->GetLibraryPaths();
    for (const std::wstring& sLibrary : aLibraries)
        m_aLoaded.push_back(sLibrary);
    Start(std::move(aLibraries), nRun);
}

void CLibrariesCSLoader::OnLibrariesChanged()
{
    if (!m_pProject || !m_pProject->IsOpened() || !m_pModel->IsProjectOpen())
        return;
    std::vector<std::wstring> aNew;
    for (const std::wstring& sLibrary : m_pProject->GetLibraryPaths())
        if (std::none_of(m_aLoaded.begin(), m_aLoaded.end(),
                         [&](const std::wstring& sLoaded) { return Win::PathsEqual(sLoaded, sLibrary); }))
        {
            m_aLoaded.push_back(sLibrary);
            aNew.push_back(sLibrary);
        }
    Start(std::move(aNew), m_pModel->GetRunTag());
}

void CLibrariesCSLoader::StopAll()
{
    m_threads.StopAll();
    m_aLoaded.clear();
}

void CLibrariesCSLoader::Start(std::vector<std::wstring> aLibraries, unsigned nRun)
{
    m_threads.Start(m_pApplication, new CLibsThreadParser(m_pModel, nRun, m_pApplication, std::move(aLibraries),
                                                          m_pProject ? m_pProject->GetProjectFolder() : L"",
                                                          m_pProject));
}

} // namespace QM::SyntaxParser
