#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Logger/Logger.h"
#include "Synx/Components/DefTables/HtmlACItemsKeeper.h"
#include "Synx/Components/DefTables/JSDomACXmlReader.h"
#include "Synx/Components/DefTables/PhpACXMLReader.h"
#include "Synx/Components/DefTables/PhpFunctionParamValueKeeper.h"
#include "Synx/Components/DefTables/PhpNameRegistry.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Synx/Components/Semantic/StructureTreeUpdater.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"
#include "Win/Liveness.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{
using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

constexpr const wchar_t* kGlobal = L"__GLOBAL__";
constexpr const wchar_t* kLibrary = L"__LIBRARY__";
constexpr const wchar_t* kPreparsed = L"__PREPARSED__";
// The kind of the containers' nodes.
constexpr int kGlobalBlockKind = 34;

CNode* ChildNamed(CNode* pParent, const std::wstring& sName)
{
    for (CNode* c = pParent ? pParent->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return c;
    return nullptr;
}

bool ProjectHolds(const QM::Projectory::CProjectTree::sibling_iterator& first,
                  const QM::Projectory::CProjectTree::sibling_iterator& last, const std::wstring& sPath)
{
    for (auto it = first; it != last; ++it)
        if (it->path == sPath || ProjectHolds(it.begin(), it.end(), sPath))
            return true;
    return false;
}
} // namespace

CPhpCodeStructure::CPhpCodeStructure()
{
    // Hand-overs queued before the code model went test this, not the memory they point to.
    Win::MarkAlive(this);
}

CPhpCodeStructure::~CPhpCodeStructure()
{
    Win::MarkDead(this);
    if (m_nTablesIdle != 0)
        if (Win::CApp* pApp = Win::CApp::Get())
            pApp->RemoveIdleHandler(m_nTablesIdle);
    m_refresher.StopAndWait();
    m_libraries.StopAndWait();
    // A run still on its way would find the code structure gone: each is stopped and waited
    // for (Terminate gives up, and says so, on one that does not stop in time).
    for (const auto& pCtrl : m_aRunThreads)
        pCtrl->Terminate();
    std::lock_guard lock(m_runLock);
    m_pHtmlACItems.reset();
    if (m_hHtmlEventIcon)
        Win::DestroyIcon(m_hHtmlEventIcon);
}

namespace
{
QM::Base::ITimerController* TimersOf(QM::SDK::IApplication* pApplication)
{
    try
    {
        QM::SDK::IMainFrame* pFrame = pApplication ? pApplication->GetMainFrame() : nullptr;
        return pFrame ? pFrame->GetTimerController() : nullptr;
    }
    catch (const std::exception&)
    {
        // No main frame: a run without windows.
        return nullptr;
    }
}
} // namespace

bool CPhpCodeStructure::IsContainerName(const std::wstring& sName)
{
    return sName == kGlobal || sName == kLibrary || sName == kPreparsed;
}

void CPhpCodeStructure::Init(QM::SDK::IApplication* pApplication, IParserComponent* pComponent)
{
    if (IsInitialised())
        return;
    m_pApplication = pApplication;
    m_pComponent = pComponent;
    m_pRegions = pComponent->GetDefRegions();
    const ISynRegion* pBlock = m_pRegions->m_pPhp->m_pGlobal->m_pBlock;
    const auto Probe = [&](const wchar_t* szName)
    { return SSemanticTreeNode(szName, pBlock, 0, 0, 0, 0, kGlobalBlockKind); };
    for (CTree* pTree : {GetPhpTree(), GetJsTree()})
    {
        pTree->InsertRootFromNode(pTree->GetRoot(), Probe(kGlobal), L"");
        pTree->InsertRootFromNode(pTree->GetRoot(), Probe(kLibrary), L"");
    }
    GetPhpTree()->InsertRootFromNode(GetPhpTree()->GetRoot(), Probe(kPreparsed), L"");
    CreateMembersGetter(Probe(kGlobal));
    CreateCompletionTableReader();
    InitParamValueKeeper();
    m_refresher.Init(pApplication, this);
    m_libraries.Init(pApplication, QM::Projectory::FindProjectory(pApplication), this);
    ConnectProjectory();
    // Without a message loop (a tool, a test without one) nothing would read them later.
    if (!Win::CApp::Get() || Win::CApp::IsShuttingDown())
        LoadDefinitionTables();
    HandOverFunctionTypes();
    if (pApplication)
        m_aConnections.emplace_back(pApplication->sigDocumentOpened.connect(
            [this](QM::SDK::IDocument* pDocument, int bNew) { OnDocumentLoaded(pDocument, bNew); }));
}

void CPhpCodeStructure::CreateMembersGetter(const SSemanticTreeNode& globalProbe)
{
    m_pMembersGetter = std::make_unique<CPhpMembersGetter>(m_pComponent, globalProbe, this);
}

void CPhpCodeStructure::CreateCompletionTableReader()
{
    m_pCompletionTable = std::make_unique<CPhpACXMLReader>(GetPhpTree(), m_pRegions, GetNameRegistry());
}

void CPhpCodeStructure::InitParamValueKeeper()
{
    // Filled with the other tables (LoadDefinitionTables).
    m_pParamValues = std::make_unique<CPhpFunctionParamValueKeeper>();
}

IHtmlACItemsKeeper* CPhpCodeStructure::GetHtmlACItemsKeeper()
{
    if (!m_pHtmlACItems && IsInitialised())
        CreateHtmlACItems();
    return m_pHtmlACItems.get();
}

void CPhpCodeStructure::CreateHtmlACItems()
{
    if (!m_hHtmlEventIcon)
        m_hHtmlEventIcon = LoadHtmlEventIcon();
    if (!m_pApplication)
    {
        // A code model without the program has no program folder to read the table from.
        m_pHtmlACItems = std::make_unique<CHtmlACItemsKeeper>(std::wstring(), m_hHtmlEventIcon, nullptr);
        return;
    }
    // Its fault is told with those of the other tables, when they are read: not in a box over a
    // main window that is not on screen yet.
    m_pHtmlACItems = std::make_unique<CHtmlACItemsKeeper>(TablePath(m_pApplication, L"html.xml"), m_hHtmlEventIcon,
                                                          [this](const std::wstring& s) { m_sHtmlTablesFault = s; });
}

void CPhpCodeStructure::WantDefinitionTables()
{
    if (m_bTablesLoaded || m_nTablesIdle != 0 || !IsInitialised())
        return;
    Win::CApp* pApp = Win::CApp::Get();
    if (!pApp || Win::CApp::IsShuttingDown())
    {
        LoadDefinitionTables();
        return;
    }
    // Reading the tables takes longer than the rest of the start together, and they hold some
    // 14 MB: only a document or a project has a use for them (completion, hints, the types of
    // the built-in functions), and a start with neither reads none. When wanted, the frame goes
    // on screen first, painted (a start's first idle passes come while the window manager is
    // still placing the window), and so does the picture of the document that asked. The first
    // idle pass after that one is taken: the pass that follows the frame's first picture reports
    // first that the program is ready.
    // (The loop runs copies of its handlers: what the handler remembers lives here.)
    m_bTablesIdleSeen = false;
    m_nTablesIdle = pApp->AddIdleHandler(
        [this, pApp](long)
        {
            if (!pApp->IsMainWindowPainted())
                return false;
            if (!m_bTablesIdleSeen)
            {
                m_bTablesIdleSeen = true;
                return true;
            }
            LoadDefinitionTables();
            return false;
        });
}

void CPhpCodeStructure::LoadDefinitionTables()
{
    if (m_nTablesIdle != 0)
    {
        if (Win::CApp* pApp = Win::CApp::Get())
            pApp->RemoveIdleHandler(m_nTablesIdle);
        m_nTablesIdle = 0;
    }
    if (m_bTablesLoaded || !IsInitialised())
        return;
    m_bTablesLoaded = true;
    if (!m_pHtmlACItems)
        CreateHtmlACItems();
    if (!m_sHtmlTablesFault.empty())
        ShowTableError(std::exchange(m_sHtmlTablesFault, std::wstring()));
    m_pParamValues->Load(m_pApplication);
    m_pCompletionTable->Load(m_pApplication);
    CJSDomACXmlReader(GetJsTree(), m_pRegions).Load(m_pApplication);
    try
    {
        m_pMembersGetter->LoadTables(m_pApplication);
        m_pMembersGetter->BuildGlobalCaches();
    }
    catch (const QM::Base::CException& e)
    {
        // A parser component without its item factory (one that was never initialised): the
        // code model comes up whole, its completion answers from the registry alone.
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"The members getter has no tables: " + e.GetMessage());
    }
    // The built-in functions came with the tables.
    HandOverFunctionTypes();
}

void CPhpCodeStructure::HandOverFunctionTypes()
{
    if (m_fnFunctionTypes)
        m_fnFunctionTypes(*GetPhpTree());
}

CPhpMembersGetter* CPhpCodeStructure::GetCheckedMembersGetter()
{
    // The getter is owned here: it is there and alive, or the pointer is null.
    QM::Base::CheckAlive(m_pMembersGetter && m_pMembersGetter->m_nValid == QM::Base::kValidAlive, 840,
                         "Components/ParserComponent/StructureView/StructureView");
    return m_pMembersGetter.get();
}

void CPhpCodeStructure::ConnectProjectory()
{
    using QM::Projectory::CProjectTree;
    using QM::Projectory::IProjectory;
    IProjectory* pProject = QM::Projectory::FindProjectory(m_pApplication);
    if (!pProject)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("No project manager: the code model runs without a project"));
        return;
    }
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect([this](IProjectory* p) { OnProjectOpened(p); }));
    m_aConnections.emplace_back(pProject->sigProjectClosed.connect([this](IProjectory* p) { OnProjectClosed(p); }));
    m_aConnections.emplace_back(
        pProject->sigProjectClosing.connect([this](IProjectory* p, int& nGoOn) { OnProjectClosing(p, nGoOn); }));
    m_aConnections.emplace_back(pProject->sigItemChanged.connect(
        [this](CProjectTree::sibling_iterator node) { OnProjectItemChanged(node); }));
    m_aConnections.emplace_back(pProject->sigItemRemoved.connect(
        [this](CProjectTree::sibling_iterator node) { OnProjectItemRemoved(node); }));
    // A project open before the code model came up is taken as opening now.
    if (pProject->IsOpened())
        OnProjectOpened(pProject);
}

void CPhpCodeStructure::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    // The run types the project's variables by the built-in functions too.
    WantDefinitionTables();
    {
        std::lock_guard lock(m_openedLock);
        m_opened.clear();
    }
    ++m_nRun;
    m_bProjectOpen = true;
    m_bRunActive = true;
    m_aWaiting.clear();
    StartRun(pProject);
    m_libraries.LoadAll(m_nRun);
}

ISynxDocumentManager* CPhpCodeStructure::GetSynxDocManager() const
{
    return m_pComponent ? m_pComponent->GetSynxDocManager() : nullptr;
}

unsigned CPhpCodeStructure::GetParseWorkers() const
{
    const unsigned nWorkers = m_nWorkers.load();
    return nWorkers ? nWorkers : DefaultParseWorkers();
}

void CPhpCodeStructure::StartRun(QM::Projectory::IProjectory* pProject)
{
    QM::SDK::IThreadManager* pThreads = m_pApplication ? m_pApplication->GetThreadManager() : nullptr;
    if (!pThreads || !pProject)
    {
        if (!m_bNoThreadsLogged)
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    std::string("No thread manager: the project is not parsed on a worker"));
        m_bNoThreadsLogged = true;
        return;
    }
    auto pInput = std::make_shared<SRunInput>();
    pInput->nRun = m_nRun;
    if (const QM::Projectory::CProjectTree* pTree = pProject->GetProjectTree())
        pInput->aNodes = ProjectNodes(*pTree);
    pInput->changes = pProject->GetExternalChanges();
    pInput->sCacheFile = GetProjectCachePath(pProject->GetProjectFolder(), pProject->GetProjectName());
    std::shared_ptr<QM::SDK::IThreadCtrl> pCtrl;
    try
    {
        pCtrl = pThreads->StartThread(this, 0);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("No thread for the project's parse: ") + e.what());
    }
    if (!pCtrl)
        return;
    pInput->wCtrl = pCtrl;
    {
        std::lock_guard lock(m_inputLock);
        m_pRunInput = std::move(pInput);
    }
    m_pRunThread = pCtrl;
    // Runs that have ended are let go; only those still on their way are kept.
    std::erase_if(m_aRunThreads, [](const auto& p) { return !p->GetThread() || p.use_count() == 1; });
    m_aRunThreads.push_back(pCtrl);
    pCtrl->Resume();
}

void CPhpCodeStructure::StopRun()
{
    if (m_pRunThread)
        m_pRunThread->RequestStop();
    m_pRunThread.reset();
}

void CPhpCodeStructure::Run()
{
    std::lock_guard lock(m_runLock);
    // The latest run started takes its input, whichever thread gets here first; a thread that
    // finds none was overtaken by a later open, whose run is done or being done.
    std::shared_ptr<SRunInput> pInput;
    {
        std::lock_guard inputLock(m_inputLock);
        pInput.swap(m_pRunInput);
    }
    if (pInput)
        RunProject(*pInput);
}

void CPhpCodeStructure::RunProject(const SRunInput& input)
{
    const auto Stopped = [&input]
    {
        std::shared_ptr<QM::SDK::IThreadCtrl> pCtrl = input.wCtrl.lock();
        return !pCtrl || pCtrl->IsStopRequested() != 0;
    };
    if (Stopped() || !m_pRegions)
        return;
    CParseProgress progress(m_pApplication, L"Parsing project...", m_pAlive);
    auto pKeeper = std::make_unique<CLocalCSKeeper>();
    sigProjectParseStarted();

    bool bIncremental = false;
    if (input.changes.bHadCache && Win::IsFile(input.sCacheFile))
    {
        CProjectCSLoader loader(pKeeper.get(), m_pRegions->GetRegions());
        if (loader.Read(input.sCacheFile, false))
        {
            bIncremental = true;
            // The cache holds PHP members only.
            RemoveFiles(*pKeeper->GetPhpTree(), {input.changes.aMissing.begin(), input.changes.aMissing.end()});
            Post(kRunResult, std::move(pKeeper), input.nRun);
            pKeeper = std::make_unique<CLocalCSKeeper>();
        }
    }
    const std::vector<std::wstring> aList = ProjectRunList(input.aNodes, bIncremental ? &input.changes : nullptr,
                                                           [this](const std::wstring& sPath) { return MustReparse(sPath); });
    ISynxDocumentManager* pDocuments = GetSynxDocManager();
    const SParseOutcome outcome = ParseFilesInto(
        *pKeeper, aList, GetParseWorkers(),
        [this, pDocuments](const std::wstring& sPath, ICodeStructureTrees& trees)
        {
            // A document in the editor gives its members from its own parse; the lock is not
            // held while the file is parsed, so a document loaded meanwhile never waits.
            if (IsLeftOutOfProjectRun(sPath) || IsTooLargeForProjectRun(sPath) || IsDocumentOpened(sPath))
                return false;
            return ParseFileForCodeModel(pDocuments, sPath, trees);
        },
        Stopped);
    if (outcome.bStopped)
        return;
    // After a current cache the parsed files replace what the cache gave them, at the run's
    // end; without one the parse is the whole of the project's members.
    if (outcome.nParsed == 0)
        pKeeper.reset();
    else if (!bIncremental)
        Post(kRunResult, std::move(pKeeper), input.nRun);
    Post(kRunDone, std::move(pKeeper), input.nRun);
}

void CPhpCodeStructure::OnProjectClosing(QM::Projectory::IProjectory* pProject, int& nGoOn)
{
    QM::SDK::IDocManager* pDocuments = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    const QM::Projectory::CProjectTree* pTree = pProject ? pProject->GetProjectTree() : nullptr;
    if (!pDocuments || !pTree)
        return;
    std::shared_ptr<QM::SDK::ICloseDocumentsSession> pSession = pDocuments->CreateCloseSession();
    if (!pSession)
        return;
    for (const QM::Projectory::SProjectNode& node : ProjectNodes(*pTree))
        pSession->AddPath(node.path);
    // The user is asked about each modified document of the project; a cancel keeps it open.
    if (!pSession->Close())
        nGoOn = 0;
    pSession->Reserved();
}

void CPhpCodeStructure::OnProjectItemChanged(QM::Projectory::CProjectTree::sibling_iterator node)
{
    if (node->kind != QM::Projectory::kProjectFileNode || !m_bProjectOpen)
        return;
    // A file reported again before the tick is parsed once.
    if (std::find(m_aPending.begin(), m_aPending.end(), node->path) == m_aPending.end())
        m_aPending.push_back(node->path);
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApplication))
    {
        pTimers->AddTimer(this);
        m_bTimerAdded = true;
    }
    else
        OnTimer();
}

void CPhpCodeStructure::OnTimer()
{
    if (m_bTimerAdded)
        if (QM::Base::ITimerController* pTimers = TimersOf(m_pApplication))
            pTimers->RemoveTimer(this);
    m_bTimerAdded = false;
    if (m_aPending.empty())
        return;
    std::vector<std::wstring> aFiles;
    aFiles.swap(m_aPending);
    const unsigned nTurn = ++m_nListTurn;
    for (const std::wstring& sFile : aFiles)
        m_latestListTurn[sFile] = nTurn;
    m_refresher.StartThread(std::move(aFiles), m_nRun, nTurn);
}

void CPhpCodeStructure::OnProjectClosed(QM::Projectory::IProjectory* pProject)
{
    const bool bWasOpen = m_bProjectOpen;
    // Whatever is still on its way belongs to the project that closes.
    ++m_nRun;
    m_bProjectOpen = false;
    m_refresher.StopAll();
    m_libraries.StopAll();
    m_aPending.clear();
    m_aWaiting.clear();
    m_latestListTurn.clear();
    if (m_bTimerAdded)
        OnTimer();
    if (m_bRunActive)
    {
        StopRun();
        m_bRunActive = false;
        sigProjectParseAbandoned();
        ClearProjectMembers();
        return;
    }
    for (CTree* pTree : {GetPhpTree(), GetJsTree()})
    {
        std::lock_guard lock(pTree->m_cs);
        if (CNode* pLibrary = ChildNamed(pTree->GetRoot(), kLibrary))
            pTree->EraseChildren(pLibrary);
    }
    if (bWasOpen && pProject && m_pRegions)
    {
        const std::wstring sCache = GetProjectCachePath(pProject->GetProjectFolder(), pProject->GetProjectName());
        // Made as the bytes of the file under the tree's lock, and written after it.
        std::string sBytes;
        {
            std::lock_guard lock(GetPhpTree()->m_cs);
            sBytes = MakeProjectCacheBytes(*GetPhpTree());
        }
        WriteCodeStructureCache(sCache, std::string_view(sBytes));
    }
    ClearProjectMembers();
}

void CPhpCodeStructure::OnProjectItemRemoved(QM::Projectory::CProjectTree::sibling_iterator node)
{
    // A folder's files go with it: the project manager announces only the folder.
    std::vector<std::wstring> aFiles;
    auto next = node;
    AppendProjectFiles(node, ++next, aFiles);
    for (const std::wstring& sFile : aFiles)
        for (CTree* pTree : {GetPhpTree(), GetJsTree(), GetCssTree(), GetScssTree(), GetLessTree()})
            pTree->RemoveFile(sFile);
}

void CPhpCodeStructure::OnDocumentLoaded(QM::SDK::IDocument* pDocument, int)
{
    // A new document too: what is typed into it completes from the tables.
    WantDefinitionTables();
    if (!QM::Base::IsAlive(pDocument))
        return;
    std::wstring sPath = pDocument->GetPathName();
    if (sPath.empty())
        return;
    std::lock_guard lock(m_openedLock);
    m_opened.insert(std::move(sPath));
}

bool CPhpCodeStructure::IsDocumentOpened(const std::wstring& sPath) const
{
    std::lock_guard lock(m_openedLock);
    return m_opened.count(sPath) != 0;
}

bool CPhpCodeStructure::Post(EHandOver eWhat, std::unique_ptr<CLocalCSKeeper> pKeeper, unsigned nRun)
{
    // A queued call must be copyable; the keeper stays one object all the same, and dies with
    // the call.
    std::shared_ptr<CLocalCSKeeper> pShared(std::move(pKeeper));
    if (!pShared && eWhat != kRunDone)
        return false;
    std::function<void()> fnCall =
        [this, eWhat, pShared, nRun]
        {
            if (!Win::IsMarkedAlive(this))
                return;
            switch (eWhat)
            {
            case kFilesParsed:
                if (m_bRunActive && IsCurrent(nRun))
                    m_aWaiting.push_back(pShared);
                else
                    OnFilesParsed(*pShared, nRun);
                break;
            case kLibraryParsed:
                OnLibraryParsed(*pShared, nRun);
                break;
            case kRunDone:
                OnRunDone(nRun, pShared.get());
                break;
            case kRunResult:
                OnRunResult(*pShared, nRun);
                break;
            }
        };
    {
        std::lock_guard lock(m_receiverLock);
        if (m_fnReceiver && m_fnReceiver(eWhat, fnCall))
            return true;
    }
    return Win::PostToUIThread(std::move(fnCall));
}

void CPhpCodeStructure::SetHandOverReceiver(std::function<bool(unsigned, std::function<void()>)> fnReceiver)
{
    std::lock_guard lock(m_receiverLock);
    m_fnReceiver = std::move(fnReceiver);
}

void CPhpCodeStructure::OnFilesParsed(CLocalCSKeeper& keeper, unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    std::unordered_set<std::wstring> opened;
    {
        std::lock_guard lock(m_openedLock);
        opened = m_opened;
    }
    // The members the parsed files had before give way to the new parse, so a change made
    // outside the editor neither doubles them nor keeps what it deleted; the documents in the
    // editor keep what their live trees gave them. One walk of each tree for all the files: a
    // thread's list may hold hundreds.
    std::unordered_set<std::wstring> replaced;
    for (const std::wstring& sFile : keeper.m_aFiles)
    {
        if (keeper.m_nListTurn != 0)
        {
            // A later list's parse of the file (merged already or still on its way) wins.
            const auto latest = m_latestListTurn.find(sFile);
            if (latest == m_latestListTurn.end() || latest->second != keeper.m_nListTurn)
            {
                opened.insert(sFile);
                continue;
            }
            m_latestListTurn.erase(latest);
        }
        if (!opened.count(sFile))
            replaced.insert(sFile);
    }
    ICodeStructureTrees& source = keeper;
    for (const auto Get : {&ICodeStructureTrees::GetPhpTree, &ICodeStructureTrees::GetJsTree,
                           &ICodeStructureTrees::GetCssTree, &ICodeStructureTrees::GetScssTree,
                           &ICodeStructureTrees::GetLessTree})
    {
        CTree& from = *(source.*Get)();
        CTree& to = *(this->*Get)();
        RemoveFiles(from, opened);
        RemoveFiles(to, replaced);
        std::lock_guard lock(to.m_cs);
        MoveMembers(to, to.GetRoot(), from.GetRoot());
    }
}

void CPhpCodeStructure::OnLibraryParsed(CLocalCSKeeper& keeper, unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    for (auto [pTo, pFrom] : {std::pair{GetPhpTree(), keeper.GetPhpTree()}, std::pair{GetJsTree(), keeper.GetJsTree()}})
    {
        std::lock_guard lock(pTo->m_cs);
        if (CNode* pLibrary = ChildNamed(pTo->GetRoot(), kLibrary))
            MoveMembers(*pTo, pLibrary, pFrom->GetRoot());
    }
    sigLibraryMembersMerged();
}

void CPhpCodeStructure::OnRunResult(CLocalCSKeeper& keeper, unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    sigProjectMembersReplaced();
    EraseProjectMembers();
    for (auto [pTo, pFrom] : {std::pair{GetPhpTree(), keeper.GetPhpTree()}, std::pair{GetJsTree(), keeper.GetJsTree()},
                              std::pair{GetCssTree(), keeper.GetCssTree()}})
    {
        std::lock_guard lock(pTo->m_cs);
        MoveMembers(*pTo, pTo->GetRoot(), pFrom->GetRoot());
    }
}

void CPhpCodeStructure::OnRunDone(unsigned nRun, CLocalCSKeeper* pRunFiles)
{
    if (!IsCurrent(nRun))
        return;
    if (pRunFiles)
        OnFilesParsed(*pRunFiles, nRun);
    std::vector<std::shared_ptr<CLocalCSKeeper>> aWaiting;
    aWaiting.swap(m_aWaiting);
    for (const auto& pKeeper : aWaiting)
        OnFilesParsed(*pKeeper, nRun);
    RefreshFromOpenDocuments();
    m_pRunThread.reset();
    m_bRunActive = false;
    sigProjectParsed();
}

void CPhpCodeStructure::RefreshFromOpenDocuments()
{
    QM::SDK::IDocManager* pDocuments = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    ISynxDocumentManager* pParsers = m_pComponent ? m_pComponent->GetSynxDocManager() : nullptr;
    if (!pDocuments || !pParsers)
        return;
    for (QM::SDK::IDocument* pDocument : pDocuments->GetDocuments())
    {
        try
        {
            std::shared_ptr<ISynxDocument> pParser = pParsers->GetDocument(pDocument);
            ISynxStructuresKeeper* pKeeper = pParser ? pParser->GetStructuresKeeper() : nullptr;
            if (!pKeeper)
                continue;
            const std::wstring sFactory = pParser->GetFactoryName();
            CTree* pTree = sFactory == L"PHPSynxDocFactory" ? GetPhpTree()
                           : sFactory == L"JSSynxDocFactory" ? GetJsTree()
                                                              : nullptr;
            if (!pTree)
                continue;
            CSemanticTree copy;
            pKeeper->GetSemanticTree(pTree == GetPhpTree() ? L"PHP" : L"JS", copy);
            pTree->UpdateFile(copy, pDocument->GetPathName());
        }
        catch (const std::exception&)
        {
            // A document without a parser document keeps what the code model holds of it.
        }
    }
}

void CPhpCodeStructure::OnDocumentClosed(const std::wstring& sPath)
{
    if (sPath.empty())
        return;
    {
        // From now on the project's parses take the file as it is on disk.
        std::lock_guard lock(m_openedLock);
        m_opened.erase(sPath);
    }
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApplication))
        if (pProject->IsOpened())
            if (const QM::Projectory::CProjectTree* pTree = pProject->GetProjectTree())
                if (ProjectHolds(pTree->begin(), pTree->end(), sPath))
                    return;
    for (CTree* pTree : {GetLessTree(), GetPhpTree(), GetJsTree(), GetCssTree(), GetScssTree()})
        RemoveClosedFile(pTree, sPath);
}

void CPhpCodeStructure::RemoveClosedFile(CTree* pTree, const std::wstring& sPath)
{
    // A small file goes in the first turn, before the close returns, as it always did.
    ContinueRemoval(pTree, pTree->PlanFileRemoval(sPath));
}

void CPhpCodeStructure::ContinueRemoval(CTree* pTree, std::shared_ptr<CTree::CFileUpdate> pRemoval)
{
    if (!pRemoval || pTree->ContinueFileUpdate(*pRemoval, CSemanticParser2CodeStructureHandlerSimple::kTurn) !=
                         CTree::EFileStep::More)
        return;
    // An open of the file again, or its update, drops the rest (that update stands alone).
    Win::PostToUIThread(
        [this, pTree, pRemoval, pAlive = std::weak_ptr<int>(m_pAlive)]
        {
            if (!pAlive.expired())
                ContinueRemoval(pTree, pRemoval);
        });
}

void CPhpCodeStructure::ClearProjectMembers()
{
    sigProjectMembersDropped();
    EraseProjectMembers();
}

void CPhpCodeStructure::EraseProjectMembers()
{
    for (CTree* pTree : {GetPhpTree(), GetJsTree()})
    {
        std::lock_guard lock(pTree->m_cs);
        for (CNode* c = pTree->GetRoot()->first_child; c;)
            c = IsContainerName(c->data.m_sName) ? c->next_sibling : pTree->Erase(c);
    }
    for (CTree* pTree : {GetCssTree(), GetScssTree(), GetLessTree()})
        pTree->Clear();
}

CNode* CPhpCodeStructure::Preparsed()
{
    return ChildNamed(GetPhpTree()->GetRoot(), kPreparsed);
}

void CPhpCodeStructure::LoadPreparsed(const CCodeStructureTree<CPhpMember>& source, const std::wstring& sName)
{
    UnloadPreparsed(sName);
    CTree& tree = *GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    CNode* pPreparsed = Preparsed();
    if (!pPreparsed)
        return;
    CNode* pLibrary = tree.InsertFromNode(
        pPreparsed, SSemanticTreeNode(sName, m_pRegions->m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, kGlobalBlockKind),
        L"");
    tree.InsertCopies(pLibrary, source.GetRoot());
}

void CPhpCodeStructure::UnloadPreparsed(const std::wstring& sName)
{
    CTree& tree = *GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    if (CNode* pLibrary = ChildNamed(Preparsed(), sName))
        tree.Erase(pLibrary);
}

bool CPhpCodeStructure::HasPreparsed(const std::wstring& sName)
{
    CTree& tree = *GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    return ChildNamed(Preparsed(), sName) != nullptr;
}

} // namespace QM::SyntaxParser
