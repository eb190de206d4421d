// The project's own parse and the library folders in the code model, on the threads of a real
// thread manager, with the real parsers and a project manager of the tests' own over fixture
// folders: the run on its worker, its end and the cache the close writes, a reopen parsing only
// what changed, files changed outside the editor gathered on the main frame's timer, library
// folders with their caches, and stops that leave nothing behind.

#include "tests/integration/synx/factories/FactoryKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeProjectory.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/StatusBar/StatusBarHandler.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ParseThreads.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace FactoryKit;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;
using QM::Projectory::kProjectFileNode;

// A project manager whose file-type query can hold a library thread at its first file until
// the test lets it go.
class CHoldingProjectory : public QM::Testing::CFakeProjectory
{
public:
    bool IsProjectFileType(const std::wstring&) override
    {
        std::unique_lock lock(m_mutex);
        m_bAsked = true;
        m_asked.notify_all();
        m_release.wait(lock, [this] { return !m_bHold; });
        return true;
    }
    void Hold()
    {
        std::lock_guard lock(m_mutex);
        m_bHold = true;
        m_bAsked = false;
    }
    bool WaitAsked()
    {
        std::unique_lock lock(m_mutex);
        return m_asked.wait_for(lock, std::chrono::seconds(10), [this] { return m_bAsked; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_bHold = false;
        m_release.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_asked;
    std::condition_variable m_release;
    bool m_bHold = false;
    bool m_bAsked = false;
};

// Holds the project's run on its worker as it says it started (its message already posted)
// until the test lets it go.
class CRunStartHold
{
public:
    explicit CRunStartHold(QM::SyntaxParser::CPhpCodeStructure& model)
        : m_connection(model.sigProjectParseStarted.connect(
              [this]
              {
                  std::unique_lock lock(m_mutex);
                  m_bStarted = true;
                  m_cv.notify_all();
                  m_cv.wait(lock, [this] { return m_bGoOn; });
              }))
    {
    }
    ~CRunStartHold() { Release(); }
    CRunStartHold(const CRunStartHold&) = delete;
    CRunStartHold& operator=(const CRunStartHold&) = delete;

    bool WaitStarted()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_bStarted; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_bGoOn = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStarted = false;
    bool m_bGoOn = false;
    boost::signals2::scoped_connection m_connection;
};

// name -> places in the file, of the members directly below the parent.
std::map<std::wstring, int> MembersOf(CTree& tree, CNode* pParent, const std::wstring& sFile)
{
    std::lock_guard lock(tree.m_cs);
    std::map<std::wstring, int> members;
    for (CNode* c = pParent->first_child; c; c = c->next_sibling)
        for (const SMemberLocation& location : c->data.m_aLocations)
            if (location.file == sFile)
                ++members[c->data.m_sName];
    return members;
}

CNode* Container(CTree& tree, const std::wstring& sName)
{
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return c;
    return nullptr;
}

class ProjectRunTest : public CFactoryFixture
{
protected:
    void SetUp() override
    {
        CFactoryFixture::SetUp();
        m_app.m_pThreadManager = &m_threads;
        // The running program's frame (its timers and its status bar) and its documents.
        m_app.m_pMainFrame = DocTest::Host().GetMainFrame();
        m_app.m_pDocManager = &DocTest::Manager();
        m_app.AddComponent(m_pPM);
        Project().m_sFolder = File(L"site");
        Win::CreateFolder(File(L"site"), true);
        m_pModel = std::make_unique<CPhpCodeStructure>();
        m_pModel->Init(&m_app, &m_component);
        m_pModel->sigProjectParseStarted.connect(
            [this]
            {
                m_bStartedOnWorker = !Win::IsUIThread();
                ++m_nStarted;
            });
        m_pModel->sigProjectParsed.connect([this] { m_aSignals.push_back(L"parsed"); });
        m_pModel->sigProjectParseAbandoned.connect([this] { m_aSignals.push_back(L"abandoned"); });
        m_pModel->sigProjectMembersDropped.connect([this] { m_aSignals.push_back(L"dropped"); });
        m_pModel->sigProjectMembersReplaced.connect([this] { m_aSignals.push_back(L"replaced"); });
        m_pModel->sigLibraryMembersMerged.connect([this] { m_aSignals.push_back(L"library"); });
        m_created = m_pManager->sigDocumentCreated.connect([this](std::shared_ptr<ISynxDocument> p)
                                                           { m_aParsed.push_back(p->GetFileName()); });
    }
    void TearDown() override
    {
        Project().Release();
        if (Project().IsOpened())
            Project().CloseProject(false);
        EXPECT_TRUE(DocTest::PumpUntil([this] { return m_threads.GetThreadCount() == 0; }));
        m_pModel.reset();
        DocTest::Pump();
        CFactoryFixture::TearDown();
    }

    CHoldingProjectory& Project() { return m_pPM->m_project; }
    CPhpCodeStructure& Model() { return *m_pModel; }
    CTree& Php() { return *m_pModel->GetPhpTree(); }
    std::wstring Site(const std::wstring& sName) { return File(L"site/" + sName); }
    std::wstring Write(const std::wstring& sPath, const std::string& text)
    {
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, text);
        return sPath;
    }
    // A project file on disk and in the project's tree.
    std::wstring AddFile(const std::wstring& sName, const std::string& text)
    {
        const std::wstring sPath = Write(Site(sName), text);
        Project().Add(Project().Root(), sPath, kProjectFileNode);
        return sPath;
    }
    // Opens the project and waits for its run to end.
    void OpenAndWait()
    {
        m_aSignals.clear();
        m_aParsed.clear();
        Project().OpenProject(Site(L"site.qmpprj"));
        ASSERT_TRUE(Model().IsRunActive());
        ASSERT_TRUE(DocTest::PumpUntil([this] { return !Model().IsRunActive(); }));
        // The file documents' signals were posted behind the hand-overs.
        DocTest::Pump();
    }
    std::map<std::wstring, int> Project(const std::wstring& sFile) { return MembersOf(Php(), Php().GetRoot(), sFile); }
    std::map<std::wstring, int> Library(const std::wstring& sFile)
    {
        return MembersOf(Php(), Container(Php(), L"__LIBRARY__"), sFile);
    }
    // The paths parsed since the last open, as a set.
    std::set<std::wstring> Parsed() const { return {m_aParsed.begin(), m_aParsed.end()}; }

    QM::SDK::CThreadManager m_threads;
    QM::Testing::CFakeApplication m_app;
    std::shared_ptr<QM::Testing::CFakePMComponent<CHoldingProjectory>> m_pPM =
        std::make_shared<QM::Testing::CFakePMComponent<CHoldingProjectory>>();
    std::unique_ptr<CPhpCodeStructure> m_pModel;
    std::atomic<bool> m_bStartedOnWorker{false};
    std::atomic<int> m_nStarted{0};
    std::vector<std::wstring> m_aSignals;
    std::vector<std::wstring> m_aParsed;
    boost::signals2::scoped_connection m_created;
};

TEST_F(ProjectRunTest, TheRunParsesTheProjectOnAWorkerAndTheCloseWritesTheCacheAReopenParsesOnlyWhatChanged)
{
    const std::wstring sA = AddFile(L"a.php", "<?php\nfunction alpha() {}\nclass Shop { function pay() {} }\n");
    const std::wstring sB = AddFile(L"inc/b.php", "<?php\nfunction beta() {}\n");
    const std::wstring sGone = AddFile(L"gone.php", "<?php\nfunction gone_fn() {}\n");
    // Left to others: a page by its name, a file too large for the run.
    const std::wstring sPage = AddFile(L"report.html.php", "<?php\nfunction page_fn() {}\n");
    const std::wstring sLarge =
        AddFile(L"large.php", "<?php\nfunction large_fn() {}\n" + std::string(3'000'001, ' ') + "\n");
    // A project below a folder named like a style sheet is parsed all the same.
    const std::wstring sStyled = AddFile(L"my.css/c.php", "<?php\nfunction styled_fn() {}\n");
    OpenAndWait();
    EXPECT_TRUE(m_bStartedOnWorker);
    EXPECT_EQ(m_aSignals, (std::vector<std::wstring>{L"replaced", L"parsed"}));
    EXPECT_EQ(Project(sA), (std::map<std::wstring, int>{{L"Shop", 1}, {L"alpha", 1}}));
    EXPECT_EQ(Project(sB), (std::map<std::wstring, int>{{L"beta", 1}}));
    EXPECT_EQ(Project(sStyled), (std::map<std::wstring, int>{{L"styled_fn", 1}}));
    EXPECT_TRUE(Project(sPage).empty());
    EXPECT_TRUE(Project(sLarge).empty());
    EXPECT_EQ(Parsed(), (std::set<std::wstring>{sA, sB, sGone, sStyled}));

    Project().CloseProject(false);
    const std::wstring sCache = GetProjectCachePath(File(L"site"), L"site");
    ASSERT_TRUE(Win::IsFile(sCache));
    EXPECT_TRUE(Project(sA).empty());

    // Reopened after changes outside the program: the project manager's file cache says which.
    Write(sB, "<?php\nfunction beta_renamed() {}\n");
    Win::RemoveFile(sGone);
    const std::wstring sNew = Write(Site(L"new.php"), "<?php\nfunction new_fn() {}\n");
    for (const std::wstring& sPath : {sA, sB, sPage, sLarge, sStyled, sNew})
        Project().Add(Project().Root(), sPath, kProjectFileNode);
    Project().m_changes = {true, {sGone}, {sNew}, {sB}};
    OpenAndWait();
    EXPECT_EQ(Parsed(), (std::set<std::wstring>{sNew, sB}));
    EXPECT_EQ(Project(sA), (std::map<std::wstring, int>{{L"Shop", 1}, {L"alpha", 1}}));
    EXPECT_EQ(Project(sB), (std::map<std::wstring, int>{{L"beta_renamed", 1}}));
    EXPECT_EQ(Project(sNew), (std::map<std::wstring, int>{{L"new_fn", 1}}));
    EXPECT_TRUE(Project(sGone).empty());
    EXPECT_EQ(m_aSignals, (std::vector<std::wstring>{L"replaced", L"parsed"}));
}

// The run with one worker and with several leaves the same code model.
TEST_F(ProjectRunTest, OneWorkerAndSeveralLeaveTheSameModel)
{
    for (int i = 0; i < 24; ++i)
        AddFile(L"f" + std::to_wstring(i) + L".php",
                "<?php\nfunction common() {}\nclass K" + std::to_string(i % 4) + " { function m" + std::to_string(i) +
                    "() {} }\nfunction own" + std::to_string(i) + "() {}\n");
    const auto Dump = [this]
    {
        std::wstring sText;
        std::lock_guard lock(Php().m_cs);
        for (CNode* n = Php().GetRoot(); n; n = Php().next(n))
            sText += n->data.ToText() + L"\n";
        return sText;
    };
    Model().SetParseWorkers(1);
    OpenAndWait();
    const std::wstring sOne = Dump();
    EXPECT_NE(sOne.find(L"own23"), std::wstring::npos);
    Project().CloseProject(false);
    for (int i = 0; i < 24; ++i)
        Project().Add(Project().Root(), Site(L"f" + std::to_wstring(i) + L".php"), kProjectFileNode);
    Model().SetParseWorkers(5);
    OpenAndWait();
    EXPECT_EQ(Dump(), sOne);
}

// Closing the project while its run is on its way stops the run before its next file: no
// cache, nothing handed over after the close. The run's message stands in the status bar while
// it runs, put there and taken away on the user-interface thread.
TEST_F(ProjectRunTest, ClosingDuringTheRunStopsItAndWritesNoCache)
{
    auto* pStatus = dynamic_cast<CStatusBarHandler*>(m_app.m_pMainFrame->GetStatusBarHandler());
    ASSERT_NE(pStatus, nullptr);
    const std::size_t nLayers = pStatus->GetLayerCount();
    for (int i = 0; i < 5; ++i)
        AddFile(L"f" + std::to_wstring(i) + L".php", "<?php\nfunction f" + std::to_string(i) + "() {}\n");
    CRunStartHold hold(Model());
    Project().OpenProject(Site(L"site.qmpprj"));
    ASSERT_TRUE(hold.WaitStarted());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pStatus->GetLayerCount() == nLayers + 1; }));
    Project().CloseProject(false);
    hold.Release();
    ASSERT_TRUE(DocTest::PumpUntil([this] { return m_threads.GetThreadCount() == 0; }));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pStatus->GetLayerCount() == nLayers; }));
    EXPECT_EQ(m_aSignals, (std::vector<std::wstring>{L"abandoned", L"dropped"}));
    EXPECT_FALSE(Win::IsFile(GetProjectCachePath(File(L"site"), L"site")));
    EXPECT_TRUE(Project(Site(L"f0.php")).empty());
    EXPECT_TRUE(m_aParsed.empty());
}

// The program ends while the messages of the project's run and of a library folder's thread are
// still on their way to the user-interface thread: the threads are stopped and the code model
// goes, as the application's end does, before that thread takes its queue again (a program
// started again in the same process takes the queue over). The messages then ask the
// application that has ended for nothing.
TEST_F(ProjectRunTest, RunMessagesQueuedWhenTheProgramEndsAskTheEndedApplicationNothing)
{
    auto* pStatus = dynamic_cast<CStatusBarHandler*>(m_app.m_pMainFrame->GetStatusBarHandler());
    ASSERT_NE(pStatus, nullptr);
    const std::size_t nLayers = pStatus->GetLayerCount();
    AddFile(L"a.php", "<?php\nfunction a() {}\n");
    const std::wstring sLibrary = File(L"lib");
    Write(sLibrary + L"/l.php", "<?php\nfunction l() {}\n");
    Project().m_aLibraries = {sLibrary};
    // Each thread is held once its message is posted; nothing is pumped from here on.
    Project().Hold();
    auto pHold = std::make_unique<CRunStartHold>(Model());
    Project().OpenProject(Site(L"site.qmpprj"));
    ASSERT_TRUE(Project().WaitAsked()) << "the library thread did not start";
    ASSERT_TRUE(pHold->WaitStarted());
    pHold->Release();
    Project().Release();
    EXPECT_TRUE(m_threads.StopAll(10000).empty());
    pHold.reset();
    m_pModel.reset();
    m_app.m_nMainFrameAsked = 0;
    DocTest::Pump(20);
    EXPECT_EQ(m_app.m_nMainFrameAsked.load(), 0) << "a message of the ended program asked for its frame";
    EXPECT_EQ(pStatus->GetLayerCount(), nLayers);
}

// Files changed outside the editor are gathered until the main frame's next timer tick and
// parsed by one file-list thread; their new members replace the old ones.
TEST_F(ProjectRunTest, ChangedFilesWaitForTheTimerAndOneThreadParsesThem)
{
    const std::wstring sA = AddFile(L"a.php", "<?php\nfunction a_old() {}\n");
    const std::wstring sB = AddFile(L"b.php", "<?php\nfunction b_old() {}\n");
    // No size limit here: a large file changed is parsed.
    const std::wstring sLarge = AddFile(L"large.php", "<?php\nfunction large_fn() {}\n");
    OpenAndWait();
    m_aParsed.clear();
    Write(sA, "<?php\nfunction a_new() {}\n");
    Write(sB, "<?php\nfunction b_new() {}\nfunction b_more() {}\n");
    Write(sLarge, "<?php\nfunction large_new() {}\n" + std::string(5'000'000, ' ') + "\n");
    auto root = Project().Root();
    for (auto it = root.begin(); it != root.end(); ++it)
        Project().sigItemChanged(it);
    // Nothing yet: the timer has not ticked.
    EXPECT_EQ(Model().GetPendingFileCount(), 3u);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Project(sB).size() == 2 && Project(sLarge).size() == 1; }));
    EXPECT_EQ(Model().GetPendingFileCount(), 0u);
    EXPECT_EQ(Project(sA), (std::map<std::wstring, int>{{L"a_new", 1}}));
    EXPECT_EQ(Project(sB), (std::map<std::wstring, int>{{L"b_more", 1}, {L"b_new", 1}}));
    EXPECT_EQ(Project(sLarge), (std::map<std::wstring, int>{{L"large_new", 1}}));
    DocTest::Pump();
    EXPECT_EQ(Parsed(), (std::set<std::wstring>{sA, sB, sLarge}));
}

// File-list threads overlap: one that read an older text of a file and ends after a later one
// that read the newer text must not put the old members back.
TEST_F(ProjectRunTest, AnEarlierFileListEndingLastGivesWayToTheLaterParseOfItsFile)
{
    const std::wstring sD = AddFile(L"d.php", "<?php\nfunction d_0() {}\n");
    const std::wstring sSlow = AddFile(L"slow.php", "<?php\nfunction slow_0() {}\n");
    Model().SetParseWorkers(1);
    OpenAndWait();
    // The first list reads d.php, then takes long over a large file.
    std::string slow = "<?php\nfunction slow_1() {}\n";
    for (int i = 0; i < 8'000; ++i)
        slow += "function slow_" + std::to_string(i + 2) + "($a, $b) { return $a + $b * 2; }\n";
    Write(sSlow, slow);
    Write(sD, "<?php\nfunction d_1() {}\n");
    m_aParsed.clear();
    auto root = Project().Root();
    for (auto it = root.begin(); it != root.end(); ++it)
        Project().sigItemChanged(it);
    Model().OnTimer();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Parsed().count(sD) != 0; }));
    // A later list of d.php alone, with its newer text, ends first.
    Write(sD, "<?php\nfunction d_2() {}\n");
    Project().sigItemChanged(Project().Root().begin());
    Model().OnTimer();
    // Slow builds (ThreadSanitizer) take long over the large file.
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Project(sSlow).size() > 1000; }, 120'000));
    ASSERT_TRUE(DocTest::PumpUntil([this] { return m_threads.GetThreadCount() == 0; }));
    DocTest::Pump(20);
    EXPECT_EQ(Project(sD), (std::map<std::wstring, int>{{L"d_2", 1}}));
    // A later change of the file is merged as before.
    Write(sD, "<?php\nfunction d_3() {}\n");
    Project().sigItemChanged(Project().Root().begin());
    Model().OnTimer();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Project(sD).count(L"d_3") != 0; }));
    EXPECT_EQ(Project(sD), (std::map<std::wstring, int>{{L"d_3", 1}}));
}

// Library folders: their members below "__LIBRARY__", their caches in the data folder; a
// reopen takes an unchanged library from its cache, a changed file replaces its members, a
// deleted file's members go; a folder that holds the project is not loaded, one whose name
// only begins like the project's folder is.
TEST_F(ProjectRunTest, LibraryFoldersLoadWithTheirCachesAndForgetWhatChangedOrWent)
{
    const std::wstring sLib = File(L"lib");
    const std::wstring sKeep = Write(sLib + L"/keep.php", "<?php\nfunction keep_fn() {}\n");
    const std::wstring sChange = Write(sLib + L"/sub/change.php", "<?php\nfunction old_fn() {}\n");
    const std::wstring sDelete = Write(sLib + L"/delete.php", "<?php\nfunction delete_fn() {}\n");
    // The project lies in "libsite", which "lib" does not hold; the whole test folder holds it.
    Project().m_sFolder = File(L"libsite");
    Write(File(L"libsite/p.php"), "<?php\nfunction project_fn() {}\n");
    Project().Add(Project().Root(), File(L"libsite/p.php"), kProjectFileNode);
    Project().m_aLibraries = {sLib, m_folder.W()};
    OpenAndWait();
    ASSERT_TRUE(DocTest::PumpUntil([this] { return m_threads.GetThreadCount() == 0; }));
    DocTest::Pump();
    EXPECT_EQ(std::count(m_aSignals.begin(), m_aSignals.end(), L"library"), 1);
    EXPECT_EQ(Library(sKeep), (std::map<std::wstring, int>{{L"keep_fn", 1}}));
    EXPECT_EQ(Library(sChange), (std::map<std::wstring, int>{{L"old_fn", 1}}));
    EXPECT_TRUE(Library(File(L"libsite/p.php")).empty());
    EXPECT_TRUE(Win::IsFile(GetLibraryCachePath(sLib)));
    Project().CloseProject(false);
    EXPECT_TRUE(Library(sKeep).empty());

    Write(sChange, "<?php\nfunction new_fn() {}\n");
    Win::RemoveFile(sDelete);
    Project().Add(Project().Root(), File(L"libsite/p.php"), kProjectFileNode);
    OpenAndWait();
    ASSERT_TRUE(DocTest::PumpUntil([this] { return m_threads.GetThreadCount() == 0; }));
    DocTest::Pump();
    // Only the changed file was parsed again; its old function went with its old version.
    EXPECT_EQ(Parsed().count(sKeep), 0u);
    EXPECT_EQ(Parsed().count(sChange), 1u);
    EXPECT_EQ(Library(sKeep), (std::map<std::wstring, int>{{L"keep_fn", 1}}));
    EXPECT_EQ(Library(sChange), (std::map<std::wstring, int>{{L"new_fn", 1}}));
    EXPECT_TRUE(Library(sDelete).empty());

    // A folder added to the setting is loaded alone.
    const std::wstring sMore = Write(File(L"more/m.php"), "<?php\nfunction more_fn() {}\n");
    m_aParsed.clear();
    Project().AddLibraryPath(File(L"more"));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !Library(sMore).empty(); }));
    DocTest::Pump();
    EXPECT_EQ(Parsed(), std::set<std::wstring>{sMore});
}

// Closing the project while a library thread loads stops it before its next file: that
// library's cache is not written and nothing of it or of the libraries after it arrives.
TEST_F(ProjectRunTest, ClosingDuringALibraryThreadStopsItWithoutCacheOrHandOver)
{
    const std::wstring sFirst = File(L"first");
    const std::wstring sSecond = File(L"second");
    Write(sFirst + L"/a.php", "<?php\nfunction first_fn() {}\n");
    Write(sSecond + L"/b.php", "<?php\nfunction second_fn() {}\n");
    Project().m_aLibraries = {sFirst, sSecond};
    Project().Hold();
    Project().OpenProject(Site(L"site.qmpprj"));
    ASSERT_TRUE(Project().WaitAsked());
    Project().CloseProject(false);
    Project().Release();
    ASSERT_TRUE(DocTest::PumpUntil([this] { return m_threads.GetThreadCount() == 0; }));
    DocTest::Pump();
    EXPECT_EQ(std::count(m_aSignals.begin(), m_aSignals.end(), L"library"), 0);
    EXPECT_FALSE(Win::IsFile(GetLibraryCachePath(sFirst)));
    EXPECT_FALSE(Win::IsFile(GetLibraryCachePath(sSecond)));
    EXPECT_TRUE(Library(sFirst + L"/a.php").empty());
}

// Opens, closes, files changed outside the editor (reported at once, during the run too), a
// library folder added, and pauses of any length, in a seeded random order on the real threads:
// whenever everything has come to rest, the code model holds what the files on disk declare now.
TEST_F(ProjectRunTest, RandomSequencesEndWithWhatTheFilesDeclare)
{
    std::mt19937 random(1103);
    const std::vector<std::wstring> aNames = {L"a.php", L"b.php", L"c.php", L"d.php"};
    std::map<std::wstring, int> versions;
    const auto Declare = [&](const std::wstring& sName)
    {
        const std::string sFunction = "fn_" + Win::ToUtf8(sName.substr(0, 1)) + "_" + std::to_string(versions[sName]);
        Write(Site(sName), "<?php\nfunction " + sFunction + "() {}\n");
    };
    for (const std::wstring& sName : aNames)
        Declare(sName);
    const std::wstring sLibFile = Write(File(L"rlib/l.php"), "<?php\nfunction lib_fn() {}\n");
    const auto AddNodes = [&]
    {
        for (const std::wstring& sName : aNames)
            Project().Add(Project().Root(), Site(sName), kProjectFileNode);
    };
    AddNodes();
    bool bOpen = false;
    bool bLibrary = false;
    const auto CheckAtRest = [&](int nStep)
    {
        ASSERT_TRUE(DocTest::PumpUntil(
            [&]
            {
                return m_threads.GetThreadCount() == 0 && !Model().IsRunActive() && Model().GetPendingFileCount() == 0;
            }))
            << "step " << nStep;
        DocTest::Pump(20);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return m_threads.GetThreadCount() == 0; })) << "step " << nStep;
        DocTest::Pump(20);
        for (const std::wstring& sName : aNames)
        {
            std::map<std::wstring, int> wanted;
            if (bOpen)
                wanted[L"fn_" + sName.substr(0, 1) + L"_" + std::to_wstring(versions[sName])] = 1;
            ASSERT_EQ(Project(Site(sName)), wanted) << "step " << nStep << " " << Win::ToUtf8(sName);
        }
        ASSERT_EQ(Library(sLibFile).size(), bOpen && bLibrary ? 1u : 0u) << "step " << nStep;
    };
    for (int nStep = 0; nStep < 80; ++nStep)
    {
        switch (random() % 6)
        {
        case 0:
            if (!bOpen)
            {
                Project().OpenProject(Site(L"site.qmpprj"));
                bOpen = true;
            }
            break;
        case 1:
            if (bOpen && random() % 3 == 0)
            {
                Project().CloseProject(false);
                bOpen = bLibrary = false;
                Project().m_aLibraries.clear();
                AddNodes();
            }
            break;
        case 2:
        case 3:
        {
            const std::size_t nFile = random() % aNames.size();
            ++versions[aNames[nFile]];
            Declare(aNames[nFile]);
            if (bOpen)
            {
                auto root = Project().Root();
                auto it = root.begin();
                for (std::size_t i = 0; i < nFile; ++i)
                    ++it;
                Project().sigItemChanged(it);
            }
            break;
        }
        case 4:
            if (bOpen && !bLibrary)
            {
                Project().AddLibraryPath(File(L"rlib"));
                bLibrary = true;
            }
            break;
        case 5:
            DocTest::Pump(static_cast<int>(random() % 40));
            break;
        }
        if (nStep % 10 == 9)
            CheckAtRest(nStep);
    }
    CheckAtRest(80);
}

// Closing the project asks about its modified documents: a cancel keeps the project open with
// its documents, an answer lets it close.
TEST_F(ProjectRunTest, ACancelAtTheSaveQuestionKeepsTheProjectOpen)
{
    Win::CreateFolder(File(L"site"), true);
    CQuillmereDoc* pDocument = Open(L"site/edited.php", "<?php\nfunction edited() {}\n");
    ASSERT_NE(pDocument, nullptr);
    Project().Add(Project().Root(), File(L"site/edited.php"), kProjectFileNode);
    // A document outside the project is not asked about.
    CQuillmereDoc* pOther = Open(L"other.php", "<?php\n");
    ASSERT_NE(pOther, nullptr);
    OpenAndWait();
    DocTest::Type(DocTest::ViewOf(pDocument), "x");
    DocTest::Type(DocTest::ViewOf(pOther), "y");
    ASSERT_TRUE(pDocument->IsModified());

    m_responder.Push(Win::IDCANCEL);
    Project().CloseProject(false);
    EXPECT_TRUE(Project().IsOpened());
    EXPECT_TRUE(Model().IsProjectOpen());
    EXPECT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_NE(DocTest::Manager().FindDocument(File(L"site/edited.php")), nullptr);

    m_responder.Push(Win::IDNO);
    Project().CloseProject(false);
    EXPECT_FALSE(Project().IsOpened());
    EXPECT_FALSE(Model().IsProjectOpen());
    EXPECT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

} // namespace
