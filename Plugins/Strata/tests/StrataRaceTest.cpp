// The Strata parsers' passes on a worker while the user-interface thread reads the stores and a
// project's close empties them, and the loader's layout flag set at a project parse's start on
// one thread while the code model asks its question on another: no access goes unguarded (also
// run under ThreadSanitizer), and every read sees a whole pass.
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeCodeStructure.h"
#include "Lib/testing/FakeProjectory.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Strata/Components/StrataCSLoader.h"
#include "Plugins/Strata/Parsers/StrataActionsParser.h"
#include "Plugins/Strata/Parsers/StrataAppSynx.h"
#include "Plugins/Strata/Parsers/StrataTasksSynx.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::ISynRegion;
using QM::SyntaxParser::SStateRegion;
using LS = std::list<std::wstring>;

// One line of PHP and its regions, each found as the next occurrence of its text.
class CLine
{
public:
    explicit CLine(std::wstring sText) : m_sText(std::move(sText)) {}
    CLine& Add(const ISynRegion* pKind, const std::wstring& sPart)
    {
        const std::size_t n = m_sText.find(sPart, m_nFrom);
        EXPECT_NE(n, std::wstring::npos) << Win::ToUtf8(sPart);
        SStateRegion region;
        region.m_ptStart = CTextPoint(static_cast<int>(n), 0);
        region.m_ptEnd = CTextPoint(static_cast<int>(n + sPart.size()), 0);
        region.m_pRegion = const_cast<ISynRegion*>(pKind);
        m_aRegions.push_back(region);
        m_nFrom = n + sPart.size();
        return *this;
    }
    const std::vector<SStateRegion>& Regions() const { return m_aRegions; }
    std::shared_ptr<QM::SyntaxParser::CSimpleReader> Reader() const
    {
        auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
        pReader->SetText(m_sText);
        return pReader;
    }

private:
    std::wstring m_sText;
    std::size_t m_nFrom = 0;
    std::vector<SStateRegion> m_aRegions;
};

void Pass(QM::SyntaxParser::IStateRegionHandler& parser, const CLine& line,
          const std::shared_ptr<QM::SyntaxParser::IReader>& pReader)
{
    QM::SyntaxParser::SChangedRange full;
    full.m_nMode = QM::SyntaxParser::SChangedRange::Full;
    parser.OnParseBegin(full, pReader);
    for (const SStateRegion& region : line.Regions())
        parser.OnRegion(region);
    parser.OnParseEnd();
}

TEST(StrataRace, StoresReadAndEmptiedWhilePassesFillThemOnAWorker)
{
    QM::SyntaxParser::CDefRegions regions;
    const QM::SyntaxParser::SPhpRegions& php = *regions.m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    CLine task(L"class MyTask { function configure() { $this->namespace = 'demo'; $this->name = 'hi'; } }");
    task.Add(php.m_pClass->m_pName, L"MyTask")
        .Add(base.m_pOpenBracket, L"{")
        .Add(php.m_pFunction->m_pName, L"configure")
        .Add(base.m_pOpenBracket, L"{")
        .Add(php.m_pVar->m_pName, L"this")
        .Add(base.m_pArrow, L"->")
        .Add(base.m_pKeyword, L"namespace")
        .Add(base.m_pAssign, L"=")
        .Add(base.m_pString, L"demo")
        .Add(base.m_pSemicolon, L";")
        .Add(php.m_pVar->m_pName, L"this")
        .Add(base.m_pArrow, L"->")
        .Add(base.m_pWord, L"name")
        .Add(base.m_pAssign, L"=")
        .Add(base.m_pString, L"hi")
        .Add(base.m_pSemicolon, L";")
        .Add(base.m_pCloseBracket, L"}")
        .Add(base.m_pCloseBracket, L"}");
    CLine actions(L"function executeShow() { $this->post = 1; $this->comments = 2; }");
    actions.Add(php.m_pFunction->m_pName, L"executeShow")
        .Add(base.m_pOpenBracket, L"{")
        .Add(php.m_pVar->m_pName, L"this")
        .Add(base.m_pArrow, L"->")
        .Add(base.m_pWord, L"post")
        .Add(base.m_pAssign, L"=")
        .Add(php.m_pVar->m_pName, L"this")
        .Add(base.m_pArrow, L"->")
        .Add(base.m_pWord, L"comments")
        .Add(base.m_pAssign, L"=")
        .Add(base.m_pCloseBracket, L"}");
    CLine app(L"getApplicationConfiguration('frontend', 'prod');");
    app.Add(php.m_pFunction->m_pCall, L"getApplicationConfiguration")
        .Add(base.m_pString, L"frontend")
        .Add(base.m_pString, L"prod")
        .Add(base.m_pSemicolon, L";");

    CStrataTaskStore tasks;
    CStrataActionStore actionStore;
    CStrataApplicationStore applications;
    CStrataTasksSynx taskParser(&regions, &tasks);
    CStrataActionsParser actionsParser(&regions, &actionStore);
    CStrataAppSynx appParser(&regions, &applications);
    const auto pTaskText = task.Reader();
    const auto pActionsText = actions.Reader();
    const auto pAppText = app.Reader();
    const auto PassAll = [&]
    {
        Pass(taskParser, task, pTaskText);
        Pass(actionsParser, actions, pActionsText);
        Pass(appParser, app, pAppText);
    };
    PassAll();
    std::vector<SStConsoleTask> aTasks;
    tasks.GetAllTasks(aTasks);
    ASSERT_EQ(aTasks.size(), 1u) << "the hand-made regions read as a task";
    EXPECT_EQ(aTasks[0].sNamespace + L":" + aTasks[0].sName, L"demo:hi");
    LS show;
    actionStore.GetActionVariables(L"", L"show", show);
    ASSERT_EQ(show, (LS{L"post", L"comments"}));

    constexpr int kRounds = 2000;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
                PassAll();
        });
    for (int i = 0; i < kRounds; ++i)
    {
        std::vector<SStConsoleTask> a;
        tasks.GetAllTasks(a);
        ASSERT_LE(a.size(), 1u);
        if (!a.empty())
        {
            ASSERT_EQ(a[0].sName, L"hi");
        }
        LS variables;
        actionStore.GetActionVariables(L"", L"show", variables);
        ASSERT_TRUE(variables.empty() || variables == (LS{L"post", L"comments"})) << variables.size();
        LS names, environments;
        applications.GetApplications(names);
        applications.GetEnvironments(environments);
        ASSERT_TRUE(names.empty() || names == LS{L"frontend"});
        ASSERT_TRUE(environments.empty() || environments == LS{L"prod"});
        if (i % 7 == 0)
        {
            // What a project's close does.
            tasks.Clear();
            actionStore.Clear();
            applications.Clear();
        }
    }
    worker.join();
}

class CParserWithModel final : public QM::Testing::CParserComponentStub
{
public:
    QM::SyntaxParser::ICodeStructure* GetCodeStructure() override { return &m_model; }
    QM::Testing::CFakeCodeStructure m_model;
};

TEST(StrataRace, TheLayoutFlagIsSetAtAParseStartWhileTheModelAsksOnAnotherThread)
{
    QM::Testing::CTempFolder legacy("qm_strata_race");
    std::filesystem::create_directories(legacy.Path() + "/strata");
    QM::Testing::CTempFolder modern("qm_strata_race");
    QM::Testing::CFakeApplication app;
    auto pParser = std::make_shared<CParserWithModel>();
    auto pProjects = std::make_shared<QM::Testing::CFakePMComponent<>>();
    app.AddComponent(pParser);
    app.AddComponent(pProjects);
    CStrataCSLoader loader;
    loader.Init(&app);
    QM::SyntaxParser::ICodeStructure& model = pParser->m_model;
    const std::wstring sTask = Win::FromUtf8(legacy.Path()) + L"/lib/task/myTask.class.php";

    pProjects->m_project.m_sFolder = Win::FromUtf8(legacy.Path());
    model.sigProjectParseStarted();
    EXPECT_EQ(model.MustReparse(sTask), 1);
    pProjects->m_project.m_sFolder = Win::FromUtf8(modern.Path());
    model.sigProjectParseStarted();
    EXPECT_EQ(model.MustReparse(sTask), 0);

    // The project-parse thread starts parse after parse, for the two folders in turn, while the
    // library-parse thread asks; the folder itself changes only between the runs.
    pProjects->m_project.m_sFolder = Win::FromUtf8(legacy.Path());
    std::atomic<bool> bStop{false};
    std::atomic<int> nStarts{0};
    std::thread starter(
        [&]
        {
            while (!bStop)
            {
                model.sigProjectParseStarted();
                ++nStarts;
            }
        });
    int nForced = 0;
    // Each start clears the flag before it looks at the folder: the question mostly meets a start
    // in its middle, and is asked until it has also met one that had ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; (i < 20000 || nStarts < 100 || nForced == 0) && std::chrono::steady_clock::now() < deadline; ++i)
    {
        const int nAnswer = model.MustReparse(sTask);
        ASSERT_TRUE(nAnswer == 0 || nAnswer == 1);
        nForced += nAnswer;
    }
    bStop = true;
    starter.join();
    EXPECT_GT(nForced, 0) << "no question met the flag of a legacy folder set";
    loader.Disconnect();
    EXPECT_EQ(model.MustReparse(sTask), 0) << "a stopped loader forces nothing";
}

} // namespace
