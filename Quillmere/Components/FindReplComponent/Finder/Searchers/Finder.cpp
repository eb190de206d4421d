#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/FindAll.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Replacers.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplUI.h"

#include <chrono>
#include <thread>

namespace QM::Find
{

namespace
{

const char* const kFinderSource = "Components\\FindReplComponent\\Finder\\Finder";

} // namespace

CFinder::CFinder()
{
    m_pRequest = std::make_unique<CFindData>(&m_state);
    m_pFindNext = std::make_unique<CFindNext>(this, &m_oneStepPass);
    m_pFindPrev = std::make_unique<CFindPrev>(this, &m_oneStepPass);
    m_pReplaceNext = std::make_unique<CReplaceNext>(this, &m_oneStepPass);
    m_pReplacePrev = std::make_unique<CReplacePrev>(this, &m_oneStepPass);
    m_pReplaceAll = std::make_unique<CReplaceAll>(this, &m_replaceAllPass);
    m_pFindAll = std::make_unique<CFindAll>(this, &m_findAllPass);
}

CFinder::~CFinder()
{
    // The worker uses the searcher, its storage and this finder until its run has ended.
    for (int i = 0; m_bFindAllStarted.load() && i < 1000; ++i)
    {
        StopFindAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pFindAll.reset();
    m_pReplaceAll.reset();
    m_pReplacePrev.reset();
    m_pReplaceNext.reset();
    m_pFindPrev.reset();
    m_pFindNext.reset();
    // Histories never read are still the file's: writing them back would change nothing.
    if (m_pApplication && m_bRequestRead.load())
        m_pRequest->Save();
    m_pRequest.reset();
}

void CFinder::Init(QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kFinderSource);
    m_pApplication = pApplication;
    m_settings.Init(pApplication);
    m_pRequest->Init(pApplication);
    m_state.Init(pApplication);
    if (QM::SDK::IASManager* pPreferences = pApplication->GetASManager())
        m_pMarkerText = pPreferences->RegisterVariable(L"Find:MarkerText");
}

void CFinder::SetFindUI(CFindReplUI* pFindUI)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFindUI), __LINE__, kFinderSource);
    m_output.Init(m_pApplication, pFindUI->GetOutputWnd());
    m_pFindUI = pFindUI;
}

CFindData* CFinder::GetFindData()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pRequest.get()), __LINE__, kFinderSource);
    if (m_pApplication && !m_bRequestRead.load())
        std::call_once(m_requestRead,
                       [this]
                       {
                           m_pRequest->Load();
                           m_bRequestRead.store(true);
                       });
    return m_pRequest.get();
}

CFindData* CFinder::GetUnreadFindData()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pRequest.get()), __LINE__, kFinderSource);
    return m_pRequest.get();
}

void CFinder::Prepare(CFindBase& searcher, CSearchPass& pass, CBufferStorage& storage)
{
    const bool bReset = m_state.IsReset();
    if (bReset)
    {
        // What the user did before this pass began is already in it: a mark left from then
        // would end the pass at its second command, away from its initial point.
        m_state.TakeSelectionMoved();
        m_state.TakeTextChanged();
    }
    if (bReset || m_state.TakeSelectionMoved())
    {
        searcher.Restart();
        pass.Reset(GetFindData());
        storage.Init(m_pApplication, GetFindData());
    }
    else if (m_state.TakeTextChanged())
        storage.Reload();
}

void CFinder::RunOneStep(CFindBase& searcher)
{
    Prepare(searcher, m_oneStepPass, m_storage);
    searcher.Run();
}

void CFinder::FindNext()
{
    CFindData* pRequest = GetFindData();
    pRequest->m_findOptions.SetFlags(pRequest->m_findOptions.m_nFlags & ~kSearchUp);
    RunOneStep(*m_pFindNext);
}

void CFinder::FindPrevious()
{
    CFindData* pRequest = GetFindData();
    pRequest->m_findOptions.SetFlags(pRequest->m_findOptions.m_nFlags | kSearchUp);
    RunOneStep(*m_pFindPrev);
}

void CFinder::FindAgain()
{
    if (GetFindData()->m_findOptions.m_nFlags & kSearchUp)
        RunOneStep(*m_pFindPrev);
    else
        RunOneStep(*m_pFindNext);
}

void CFinder::Replace()
{
    CFindIterBase* pReplacer = nullptr;
    if (GetFindData()->m_findOptions.m_nFlags & kSearchUp)
        pReplacer = m_pReplacePrev.get();
    else
        pReplacer = m_pReplaceNext.get();
    RunOneStep(*pReplacer);
    pReplacer->CloseEdit();
}

void CFinder::ReplaceAll()
{
    CFindData* pRequest = GetFindData();
    m_pReplaceAll->Restart();
    m_replaceAllPass.Reset(pRequest);
    m_closedStorage.Init(m_pApplication, pRequest);
    m_pReplaceAll->WriteHeader(&m_output);
    m_pReplaceAll->Run();
}

void CFinder::FindAll()
{
    if (m_bFindAllStarted.load() || IsFindAllRunning())
        return;
    CFindData* pRequest = GetFindData();
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pApplication), __LINE__, kFinderSource);
    m_pFindAll->Restart();
    m_findAllPass.Reset(pRequest);
    m_threadStorage.Init(m_pApplication, pRequest);
    m_pFindAll->WriteHeader(&m_output);
    // The results show as they come: the bar comes to the front, also from behind another
    // bar's tab.
    if (QM::Base::IsAlive(m_pFindUI))
    {
        if (QM::SDK::IBar* pBar = m_pFindUI->GetOutputBar())
            pBar->Show();
    }
    QM::SDK::IThreadManager* pThreads = m_pApplication->GetThreadManager();
    if (!pThreads)
        return;
    m_bFindAllStarted.store(true);
    try
    {
        std::shared_ptr<QM::SDK::IThreadCtrl> pThread = pThreads->StartThread(this, 0);
        if (pThread)
            pThread->Resume();
        else
            m_bFindAllStarted.store(false);
    }
    catch (...)
    {
        m_bFindAllStarted.store(false);
        throw;
    }
}

void CFinder::Run()
{
    struct SEnd
    {
        std::atomic<bool>& bStarted;
        ~SEnd() { bStarted.store(false); }
    } end{m_bFindAllStarted};
    sigSearchStarted();
    m_pFindAll->SetRunning();
    try
    {
        m_pFindAll->Run();
    }
    catch (...)
    {
        m_pFindAll->SetFinished();
        sigSearchFinished();
        throw;
    }
    m_pFindAll->SetFinished();
    sigSearchFinished();
}

void CFinder::StopFindAll()
{
    m_pFindAll->RequestStop();
}

bool CFinder::IsFindAllRunning() const
{
    return m_pFindAll->IsRunning();
}

} // namespace QM::Find
