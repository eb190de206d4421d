#pragma once
// The short-lived parse threads of the code model: a file-list thread parses the project files
// the project manager reported changed, a library thread the project's library folders with
// their caches. Each runs on a thread of the application's thread manager, which owns it, fills
// keepers of its own, and hands them to the code model by calls posted to the user-interface
// thread, tagged with the project run it was started in; it never waits for that thread.
//
// The refresher and the libraries loader start them and keep their thread controls until they
// finish (a finished thread says so on its worker) or the project closes (each is asked to stop
// and forgotten; a stopped thread hands nothing over).

#include "Lib/helpers/StatusText.h"
#include "Interface/SDK/IThread.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IStatusBarLayer;
} // namespace QM::SDK

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::SyntaxParser
{

class CPhpCodeStructure;

// A status-bar message for as long as a parse runs.
using CParseProgress = QM::Helpers::CPostedStatusText;

// What the two kinds of parse thread share: the code model they report to, the run they belong
// to, their thread control and the finished signal.
class CParseTask : public QM::SDK::IThread
{
public:
    CParseTask(CPhpCodeStructure* pModel, unsigned nRun) : m_pModel(pModel), m_nRun(nRun) {}

    void Release() override { delete this; }
    int GetPriority() override { return 0; }
    void SetThreadCtrl(const std::shared_ptr<QM::SDK::IThreadCtrl>& pCtrl) { m_wCtrl = pCtrl; }

    // Fired on the worker with the task when its run ended whole (not after a stop).
    boost::signals2::signal<void(CParseTask*)> sigFinished;

protected:
    // A stop was asked for (or the control is gone).
    bool IsStopRequested() const;

    CPhpCodeStructure* m_pModel;
    const unsigned m_nRun;

private:
    std::weak_ptr<QM::SDK::IThreadCtrl> m_wCtrl;
};

class CFileListThreadParser : public CParseTask
{
public:
    CFileListThreadParser(CPhpCodeStructure* pModel, unsigned nRun, std::vector<std::wstring> aFiles,
                          unsigned nTurn = 0)
        : CParseTask(pModel, nRun), m_aFiles(std::move(aFiles)), m_nTurn(nTurn)
    {
    }

    // Parses every file of its list (any kind, any size) and hands the keeper over as one
    // result; a stop before the last file hands nothing over.
    void Run() override;
    std::wstring GetThreadName() override { return L"CFileListThreadParser"; }

private:
    std::vector<std::wstring> m_aFiles;
    const unsigned m_nTurn;
};

class CLibsThreadParser : public CParseTask
{
public:
    CLibsThreadParser(CPhpCodeStructure* pModel, unsigned nRun, QM::SDK::IApplication* pApplication,
                      std::vector<std::wstring> aLibraries, std::wstring sProjectFolder,
                      QM::Projectory::IProjectory* pProject)
        : CParseTask(pModel, nRun), m_pApplication(pApplication), m_aLibraries(std::move(aLibraries)),
          m_sProjectFolder(std::move(sProjectFolder)), m_pProject(pProject)
    {
    }

    // Loads each library folder in turn (a folder holding the project is left out) and hands
    // each folder's keeper over on its own; a stop ends the loop at once, without writing the
    // cache of the folder it came in or handing it over.
    void Run() override;
    std::wstring GetThreadName() override { return L"CLibsThreadParser"; }

private:
    QM::SDK::IApplication* m_pApplication;
    std::vector<std::wstring> m_aLibraries;
    std::wstring m_sProjectFolder;
    QM::Projectory::IProjectory* m_pProject;
};

// Whether a library folder is the project folder or holds it: such a folder is not loaded (its
// files are the project's). Whole components by the platform's rule.
bool LibraryHoldsProject(const std::wstring& sLibrary, const std::wstring& sProjectFolder);

// The thread controls of running parse threads, guarded: threads end on their workers while the
// user-interface thread starts and stops them.
class CParseThreads
{
public:
    CParseThreads() : m_pState(std::make_shared<SState>()) {}
    CParseThreads(const CParseThreads&) = delete;
    CParseThreads& operator=(const CParseThreads&) = delete;

    // Starts the task on the application's thread manager, which owns it; false (and the task
    // released) when there is none or no thread can be made.
    bool Start(QM::SDK::IApplication* pApplication, CParseTask* pTask);
    // Asks every running thread to stop and forgets them.
    void StopAll();
    // The same, waiting a short while for each to end: for the end of what they report to.
    void StopAndWait();
    std::size_t GetCount() const;

private:
    // Empties the list (the controls are not touched under its lock).
    std::vector<std::shared_ptr<QM::SDK::IThreadCtrl>> TakeAll();

    struct SState
    {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<QM::SDK::IThreadCtrl>> aThreads;
    };
    // The finished slots hold it weakly: a thread that ends after its list went finds nothing.
    std::shared_ptr<SState> m_pState;
};

// Starts file-list threads for the files the project manager reported changed.
class CCSProjectRefresher
{
public:
    void Init(QM::SDK::IApplication* pApplication, CPhpCodeStructure* pModel)
    {
        m_pApplication = pApplication;
        m_pModel = pModel;
    }
    // nTurn: the list's turn, handed over with its keeper.
    void StartThread(std::vector<std::wstring> aFiles, unsigned nRun, unsigned nTurn = 0);
    void StopAll() { m_threads.StopAll(); }
    void StopAndWait() { m_threads.StopAndWait(); }
    std::size_t GetRunningCount() const { return m_threads.GetCount(); }

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
    CPhpCodeStructure* m_pModel = nullptr;
    CParseThreads m_threads;
};

// Starts library threads for the project's library folders, and for the folders a change of the
// setting adds.
class CLibrariesCSLoader
{
public:
    void Init(QM::SDK::IApplication* pApplication, QM::Projectory::IProjectory* pProject, CPhpCodeStructure* pModel);
    // The project opened: one thread for all its library folders.
    void LoadAll(unsigned nRun);
    // The setting changed with a project open: one thread for the folders not loaded yet (also
    // when there are none).
    void OnLibrariesChanged();
    // The project closed: the threads are asked to stop and forgotten, and so are the folders.
    void StopAll();
    void StopAndWait() { m_threads.StopAndWait(); }
    std::size_t GetRunningCount() const { return m_threads.GetCount(); }

private:
    void Start(std::vector<std::wstring> aLibraries, unsigned nRun);

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::Projectory::IProjectory* m_pProject = nullptr;
    CPhpCodeStructure* m_pModel = nullptr;
    // The folders loaded in this project (compared by the platform's rule).
    std::vector<std::wstring> m_aLoaded;
    CParseThreads m_threads;
    boost::signals2::scoped_connection m_changed;
};

} // namespace QM::SyntaxParser
