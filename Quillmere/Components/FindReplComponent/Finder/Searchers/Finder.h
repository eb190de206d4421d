#pragma once
// The engine of find and replace: the search request, the storages that hand out the texts of
// its scope, the search state that tells whether a command goes on with the current pass, the
// pass records and the searchers. One-step commands run here, on the user-interface thread,
// inside the call, and so does replace all; find all runs on a worker thread of the host's
// thread manager, with the finder as its task, one run at a time.

#include "Interface/SDK/IThread.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/BufferStorage.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindSettings.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Output/FindOutput.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/SearchPass.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <memory>
#include <mutex>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Find
{

class CFindAll;
class CFindBase;
class CFindData;
class CFindReplUI;
class CReplaceAll;
class CFindNext;
class CFindPrev;
class CReplaceNext;
class CReplacePrev;

class CFinder : public QM::SDK::IThread
{
public:
    CFinder();
    // Stops a find all that still runs and waits for it; saves "find.xml"; the request writes
    // its flags and scope as it goes.
    ~CFinder() override;
    CFinder(const CFinder&) = delete;
    CFinder& operator=(const CFinder&) = delete;
    // Belongs to its component: never released through the interface.
    void Release() override {}
    // The find-all run, on the worker thread.
    void Run() override;
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CFinder"; }

    // The settings, the stored request's options, the state's view tracking and the
    // marker-text variable. CAccessViolation for a dead application.
    void Init(QM::SDK::IApplication* pApplication);

    // The request with its histories, read from the data folder at the first call after Init
    // (a start parses no XML for a search nobody has asked for yet). CAccessViolation when the
    // request is not alive.
    CFindData* GetFindData();
    // The same request without reading it: for whoever keeps pointers to its lists and reads
    // them only later (the find window's boxes, made with the frame).
    CFindData* GetUnreadFindData();
    // Whether the histories have been read (and are written back when the finder goes).
    bool IsRequestRead() const { return m_bRequestRead.load(); }
    CFindSettings* GetSettings() { return &m_settings; }
    CSearchState* GetSearchState() { return &m_state; }
    CBufferStorage* GetBufferStorage() { return &m_storage; }
    CClosedBufferStorage* GetClosedBufferStorage() { return &m_closedStorage; }
    CClosedBufferStorageForThread* GetThreadBufferStorage() { return &m_threadStorage; }
    QM::SDK::IPreferenceVariable* GetMarkerTextVariable() const { return m_pMarkerText; }
    CFindOutputMgr* GetOutputManager() { return &m_output; }
    CFindAll* GetFindAll() { return m_pFindAll.get(); }

    // The find user interface, once the main frame exists: results go to its output window
    // from now on, and find all brings its "Search Result" bar to the front. CAccessViolation
    // for a dead interface, or when the finder has no application yet.
    void SetFindUI(CFindReplUI* pFindUI);
    CFindReplUI* GetFindUI() const { return m_pFindUI; }

    // Down from the selection's end (clears the up flag), up from its start (sets it), or in
    // the direction the flags hold.
    void FindNext();
    void FindPrevious();
    void FindAgain();
    // Replaces the selected occurrence and selects the next one in the direction of the flags.
    void Replace();
    // Every occurrence in the scope replaced, listed and counted, before it returns.
    void ReplaceAll();
    // Lists every occurrence in the scope on a worker thread; nothing while a run is going on.
    void FindAll();
    // The running find all stops at its next check.
    void StopFindAll();
    bool IsFindAllRunning() const;
    // From FindAll until its worker has ended (the running flag is set a little later).
    bool IsFindAllStarted() const { return m_bFindAllStarted.load(); }

    // Fired on the worker thread, before the search begins and after it has ended.
    boost::signals2::signal<void()> sigSearchStarted;
    boost::signals2::signal<void()> sigSearchFinished;

private:
    // Whether the command goes on with the pass: a new pass after a reset or a move of the
    // selection by the user, the current text taken again after an edit.
    void Prepare(CFindBase& searcher, CSearchPass& pass, CBufferStorage& storage);
    void RunOneStep(CFindBase& searcher);

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::SDK::IPreferenceVariable* m_pMarkerText = nullptr;
    CFindSettings m_settings;
    CFindOutputMgr m_output;
    CFindReplUI* m_pFindUI = nullptr;
    std::unique_ptr<CFindData> m_pRequest;
    // The histories are read once, whichever thread asks first (a find-all worker asks too).
    std::once_flag m_requestRead;
    std::atomic<bool> m_bRequestRead{false};
    CBufferStorage m_storage;
    CClosedBufferStorage m_closedStorage;
    CClosedBufferStorageForThread m_threadStorage;
    CSearchState m_state;
    CSearchPass m_oneStepPass;
    CSearchPass m_replaceAllPass;
    CSearchPass m_findAllPass;
    std::unique_ptr<CFindNext> m_pFindNext;
    std::unique_ptr<CFindPrev> m_pFindPrev;
    std::unique_ptr<CReplaceNext> m_pReplaceNext;
    std::unique_ptr<CReplacePrev> m_pReplacePrev;
    std::unique_ptr<CReplaceAll> m_pReplaceAll;
    std::unique_ptr<CFindAll> m_pFindAll;
    // From FindAll until the worker's run has ended: a second FindAll before the worker has
    // even set the running flag is ignored too.
    std::atomic<bool> m_bFindAllStarted{false};
};

} // namespace QM::Find
