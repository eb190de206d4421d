#pragma once
// The one project-wide code model of the parser library: a member tree per language (PHP,
// JavaScript, CSS, SCSS, LESS) that the documents' parses keep up to date. The PHP tree's
// "root" holds the containers "__GLOBAL__" (built-in definitions), "__LIBRARY__" (the
// project's library folders) and "__PREPARSED__" (preparsed libraries), the JavaScript tree's
// the first two; every other child of "root", and everything in the style-sheet trees, is a
// project member.
//
// The trees change on the user-interface thread. The parse threads fill keepers of their own
// and hand them over by calls posted to that thread (Post), each tagged with the project run it
// belongs to: a result of a run that has ended, or of a project since closed, changes nothing.
//
// The code structure is itself the task of the project's run (Run), on a thread of the
// application's thread manager that does not own it: it takes the project cache, parses the
// files that need it on several workers and hands the result over. Files the project manager
// reports changed wait for the next timer tick and go to a file-list thread; the library folders
// go to library threads.

#include "Interface/Base/ITimer.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/Projectory/ProjectTree.h"
#include "Interface/SDK/IThread.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IHtmlACItemsKeeper.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/ParseThreads.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CDefRegions;
class CHtmlACItemsKeeper;
class CPhpACXMLReader;
class CPhpFunctionParamValueKeeper;
class IParserComponent;
class ISynxDocumentManager;

class CPhpCodeStructure : public ICodeStructure, public QM::SDK::IThread, public QM::Base::ITimerHandler
{
public:
    CPhpCodeStructure();
    ~CPhpCodeStructure() override;
    CPhpCodeStructure(const CPhpCodeStructure&) = delete;
    CPhpCodeStructure& operator=(const CPhpCodeStructure&) = delete;

    CCodeStructureTree<CPhpMember>* GetPhpTree() override { return m_trees.GetPhpTree(); }
    CCodeStructureTree<CPhpMember>* GetJsTree() override { return m_trees.GetJsTree(); }
    CCodeStructureTree<CPhpMember>* GetCssTree() override { return m_trees.GetCssTree(); }
    CCodeStructureTree<CPhpMember>* GetScssTree() override { return m_trees.GetScssTree(); }
    CCodeStructureTree<CPhpMember>* GetLessTree() override { return m_trees.GetLessTree(); }
    CPhpMembersGetter* GetMembersGetter() override { return m_pMembersGetter.get(); }
    void NotifyChanged(int n1, int n2, int n3) override { sigChangeNotified(n1, n2, n3); }
    // Reads the HTML element tables at the first call unless the definition tables brought them.
    IHtmlACItemsKeeper* GetHtmlACItemsKeeper() override;
    void LoadPreparsed(const CCodeStructureTree<CPhpMember>& source, const std::wstring& sName) override;
    void UnloadPreparsed(const std::wstring& sName) override;
    bool HasPreparsed(const std::wstring& sName) override;

    // Once, when the main frame exists: keeps the application and the default regions and puts
    // the containers into the PHP and JavaScript trees, before anything else. The definition
    // tables (the parameter values, the PHP and the JavaScript completion tables) are read when
    // a loop runs at the first idle moment, once the frame is on screen, after the first
    // document (a new one too) or project has opened; at once when no loop runs (a tool, a
    // test without one).
    void Init(QM::SDK::IApplication* pApplication, IParserComponent* pComponent);
    bool IsInitialised() const { return m_pRegions != nullptr; }
    // Reads the definition tables now unless they have been read: for a caller that needs them
    // before the idle moment after the first document or project.
    void LoadDefinitionTables();
    bool AreDefinitionTablesLoaded() const { return m_bTablesLoaded; }
    // Whether html.xml has been read (with the definition tables or at the first wish for it).
    bool AreHtmlTablesRead() const { return m_pHtmlACItems != nullptr; }
    // The values of the PHP functions' parameters, and the names of the PHP completion table
    // (the members getter's); null before Init.
    CPhpFunctionParamValueKeeper* GetParamValueKeeper() const { return m_pParamValues.get(); }
    CPhpNameRegistry* GetNameRegistry() const
    {
        return m_pMembersGetter ? m_pMembersGetter->GetNameRegistry() : nullptr;
    }

    // The members getter for the completion handlers, which cannot go on without one:
    // CAccessViolation when there is none alive (before Init).
    CPhpMembersGetter* GetCheckedMembersGetter();

    // The editor closed the document of the path: a file of the open project keeps its members
    // (the project's parse holds them); any other file's members leave every tree.
    void OnDocumentClosed(const std::wstring& sPath);
    // Fires sigProjectMembersDropped and erases the project members.
    void ClearProjectMembers();

    // --- the project manager's side (user-interface thread) ---
    // The project opened: the opened-documents set starts empty, a new run begins on a worker
    // and the library folders are loaded.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // The project is about to close: the user is asked about its modified documents, and a
    // cancel keeps the project open (nGoOn 0).
    void OnProjectClosing(QM::Projectory::IProjectory* pProject, int& nGoOn);
    // A project file changed outside the editor: it is parsed again at the next timer tick,
    // with whatever else changed until then.
    void OnProjectItemChanged(QM::Projectory::CProjectTree::sibling_iterator node);
    // The project closes: results still on their way are dropped; unless its run is still
    // active, the library members go and the project cache is written before the project
    // members are cleared.
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    // A project node is about to leave the tree: the members of its file, or of every file
    // below the folder, leave the code model.
    void OnProjectItemRemoved(QM::Projectory::CProjectTree::sibling_iterator node);
    // A document was loaded into the editor: its path joins the opened-documents set.
    void OnDocumentLoaded(QM::SDK::IDocument* pDocument, int bNew);
    // Whether the editor holds the document of the path (any thread).
    bool IsDocumentOpened(const std::wstring& sPath) const;
    // Whether a project is open for the code model, and the tag of its current run.
    bool IsProjectOpen() const { return m_bProjectOpen; }
    unsigned GetRunTag() const { return m_nRun; }
    bool IsRunActive() const { return m_bRunActive; }
    // Ends with the structure, and so with the application it serves: a call its workers post
    // looks at it first. Any thread while the structure lives.
    const std::shared_ptr<int>& GetAliveToken() const { return m_pAlive; }

    // --- the project run (IThread) ---
    // The thread manager does not own the code structure.
    void Release() override {}
    // The project's run on its worker: see the file's head.
    void Run() override;
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CPhpCodeStructure"; }

    // --- the pending changed files (ITimerHandler) ---
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"PhpCodeStructure"; }

    // What the parse threads read (any thread): the parser's document manager, the default
    // regions, and how many workers a parse of many files uses (0 given: one per core).
    ISynxDocumentManager* GetSynxDocManager() const;
    CDefRegions* GetRegions() const { return m_pRegions; }
    unsigned GetParseWorkers() const;
    void SetParseWorkers(unsigned nWorkers) { m_nWorkers = nWorkers; }
    std::size_t GetPendingFileCount() const { return m_aPending.size(); }
    CCSProjectRefresher& GetRefresher() { return m_refresher; }
    CLibrariesCSLoader& GetLibrariesLoader() { return m_libraries; }

    // --- the hand-overs of the parse threads, under their message numbers ---
    enum EHandOver : unsigned
    {
        kFilesParsed = 1525,  // a file-list thread's keeper: merged into the project members
        kLibraryParsed = 1527, // a library folder's keeper: merged below "__LIBRARY__"
        kRunDone = 1528,      // the project run's end (with the files it parsed after a current
                              // cache): open documents refreshed, signal 3
        kRunResult = 1529,    // the project run's keeper: replaces the project members
    };
    // Queues the hand-over for the user-interface thread from any thread; the keeper goes with
    // it (for kRunDone the files the run parsed after a current cache, or none). A file-list
    // thread's result that comes while the project's run is active waits for the run's end, so
    // that the run's older parse of a file never replaces a newer one. The worker does not wait. False when the call could not be queued
    // (the application is ending): the keeper is then dropped.
    bool Post(EHandOver eWhat, std::unique_ptr<CLocalCSKeeper> pKeeper, unsigned nRun);
    // The window that takes the hand-overs (the class view's): a function that queues the call
    // under the hand-over's number and answers whether it could; empty, or a false answer,
    // sends the call to the user-interface thread directly. Any thread.
    void SetHandOverReceiver(std::function<bool(unsigned, std::function<void()>)> fnReceiver);
    // The hand-overs themselves, on the user-interface thread.
    void OnFilesParsed(CLocalCSKeeper& keeper, unsigned nRun);
    void OnLibraryParsed(CLocalCSKeeper& keeper, unsigned nRun);
    // pRunFiles: merged as a file-list thread's result before the results that waited.
    void OnRunDone(unsigned nRun, CLocalCSKeeper* pRunFiles = nullptr);
    void OnRunResult(CLocalCSKeeper& keeper, unsigned nRun);

    // Whether a child of "root" of that name is one of the containers, which no clearing takes.
    static bool IsContainerName(const std::wstring& sName);

    // Fired before a project run's result replaces the project members.
    boost::signals2::signal<void()> sigProjectMembersReplaced;

    // Who keeps the return types of the built-in functions: handed the PHP tree at Init and
    // once the definition tables are in it.
    void SetFunctionTypesRecorder(std::function<void(const CCodeStructureTree<CPhpMember>&)> fnRecord)
    {
        m_fnFunctionTypes = std::move(fnRecord);
    }

private:
    // Init's steps that belong to the completion parts, called in Init's order; a step whose
    // part is not there yet does nothing, so the code model comes up whole without it.
    // The members getter over the "__GLOBAL__" container and this code model.
    void CreateMembersGetter(const SSemanticTreeNode& globalProbe);
    // The reader of the PHP completion table, on the PHP tree and the getter's names.
    void CreateCompletionTableReader();
    // The parameter values the PHP parameter completion offers.
    void InitParamValueKeeper();
    // The HTML element tables of the markup completion, read with the definition tables or when
    // first wanted, whichever comes first: a start parses no XML before its first picture. A
    // file they cannot read is reported with the other tables and leaves them empty; the code
    // model comes up whole all the same.
    void CreateHtmlACItems();
    // The PHP completion table into "__GLOBAL__" of the PHP tree, then the JavaScript tables
    // into that of the JavaScript tree, then the members getter's tables and its lists of the
    // built-in functions and variables: asked for by the first document or project, read at the
    // idle moment after it when a message loop runs, else at once.
    void WantDefinitionTables();
    // The PHP tree for the parser component's function-types keeper.
    void HandOverFunctionTypes();

    // What a project run reads, taken on the user-interface thread when the project opened, so
    // that the worker never walks the live project tree.
    struct SRunInput
    {
        unsigned nRun = 0;
        std::weak_ptr<QM::SDK::IThreadCtrl> wCtrl;
        std::vector<QM::Projectory::SProjectNode> aNodes;
        QM::Projectory::SExternalChanges changes;
        std::wstring sCacheFile;
    };
    // Starts the project run of the open project; without a thread manager there is none
    // (logged once) and the project stays without its parse.
    void StartRun(QM::Projectory::IProjectory* pProject);
    // Asks the project run to stop.
    void StopRun();
    // The run's body once it holds the run lock.
    void RunProject(const SRunInput& input);

    // Erases the project members without a signal.
    void EraseProjectMembers();
    // The "__PREPARSED__" container; null before Init.
    CCodeStructureTree<CPhpMember>::node* Preparsed();
    // Connects to the project manager's signals; without one, the code model runs with no
    // project (logged once).
    void ConnectProjectory();
    // Brings the members of the open documents of the parser's PHP and JavaScript documents
    // in line with their live trees.
    void RefreshFromOpenDocuments();
    // Whether a hand-over of that run may still change the code model.
    bool IsCurrent(unsigned nRun) const { return m_bProjectOpen && nRun == m_nRun; }

    CCodeStructureTrees m_trees;
    QM::SDK::IApplication* m_pApplication = nullptr;
    IParserComponent* m_pComponent = nullptr;
    CDefRegions* m_pRegions = nullptr;
    // Made by Init; it goes before the trees its loaders walk.
    std::unique_ptr<CPhpMembersGetter> m_pMembersGetter;
    std::function<void(const CCodeStructureTree<CPhpMember>&)> m_fnFunctionTypes;
    // Null until its part is there.
    std::unique_ptr<CHtmlACItemsKeeper> m_pHtmlACItems;
    // What the HTML tables could not read, told when the other tables are read.
    std::wstring m_sHtmlTablesFault;
    // The event attributes' icon the HTML tables hand out.
    Win::HICON m_hHtmlEventIcon = nullptr;
    std::unique_ptr<CPhpACXMLReader> m_pCompletionTable;
    std::unique_ptr<CPhpFunctionParamValueKeeper> m_pParamValues;
    bool m_bTablesLoaded = false;
    // The idle handler that reads the tables (0 when none waits), and whether it has let its
    // first pass go by.
    int m_nTablesIdle = 0;
    bool m_bTablesIdleSeen = false;

    // The paths of the documents loaded into the editor since the project opened, less those
    // closed since; read by the parse threads.
    mutable std::mutex m_openedLock;
    std::unordered_set<std::wstring> m_opened;

    bool m_bProjectOpen = false;
    // Set while the project run of the open project has not handed over its end.
    bool m_bRunActive = false;
    // Counts project opens and closes: every hand-over carries the value of its run.
    unsigned m_nRun = 0;
    // The thread control of the active project run; empty when none runs.
    std::shared_ptr<QM::SDK::IThreadCtrl> m_pRunThread;
    // Every run started and not known to have ended: the code structure outlives none of them.
    std::vector<std::shared_ptr<QM::SDK::IThreadCtrl>> m_aRunThreads;
    // Held by a project run from start to end: runs never overlap.
    std::mutex m_runLock;
    // The input of the latest run started, taken by the run that gets the run lock next.
    std::mutex m_inputLock;
    std::shared_ptr<SRunInput> m_pRunInput;
    std::atomic<unsigned> m_nWorkers{0};
    bool m_bNoThreadsLogged = false;
    // File-list results that came during the active run, in order of arrival.
    std::vector<std::shared_ptr<CLocalCSKeeper>> m_aWaiting;
    // Project files changed since the last timer tick, in order of the reports.
    std::vector<std::wstring> m_aPending;
    // The turn of the latest file list given each file not yet merged from it: file-list threads
    // overlap, and one that started earlier can end later with an older text of the file.
    unsigned m_nListTurn = 0;
    std::unordered_map<std::wstring, unsigned> m_latestListTurn;
    bool m_bTimerAdded = false;
    CCSProjectRefresher m_refresher;
    CLibrariesCSLoader m_libraries;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    // Held while a hand-over is queued through the receiver and while the receiver changes, so
    // that a receiver cleared (its window going) has no call on its way afterwards.
    std::mutex m_receiverLock;
    std::function<bool(unsigned, std::function<void()>)> m_fnReceiver;

    // A closed file's removal from a tree, a turn now and the rest in turns posted one after
    // another, each of about the time a document's update of the tree takes a turn: a large
    // file's members held the window a sixth of a second as they went at once.
    void RemoveClosedFile(CCodeStructureTree<CPhpMember>* pTree, const std::wstring& sPath);
    void ContinueRemoval(CCodeStructureTree<CPhpMember>* pTree,
                         std::shared_ptr<CCodeStructureTree<CPhpMember>::CFileUpdate> pRemoval);
    // Goes with the structure: a removal's posted turn that comes after it finds it gone.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

} // namespace QM::SyntaxParser
