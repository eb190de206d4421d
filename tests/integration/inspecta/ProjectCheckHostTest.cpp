// The check of the open project's PHP files in the running program: real projects written into a
// folder of the test's own and opened by the project manager, the code model's parse starting the
// run, the report kept in the real project file across a close and an opening (and a restart of
// the program), only new and changed files checked again.

#include "tests/integration/inspecta/InspectaHost.h"

#include "Inspecta/Components/CAProjectHandler.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/testing/WordPressKit.h"
#include "Lib/xml/XmlParser.h"
#include "Quillmere/StatusBar/StatusBarHandler.h"
#include "Win/File.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

namespace
{

using namespace InspectaTest;
using QM::Inspecta::CCAProjectHandler;

CCAProjectHandler& Handler()
{
    return Component()->ProjectHandler();
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

CStatusBarHandler& Status()
{
    return *dynamic_cast<CStatusBarHandler*>(Host().Get().GetMainFrame()->GetStatusBarHandler());
}

// A PHP file PHP accepts, and one with a ';' missing after its second line (found on the third).
const std::string kGood = "<?php\n$a = 1;\n$b = $a + 2;\necho $b;\n";
const std::string kBad = "<?php\n$a = 1\n$b = $a + 2;\necho $b;\n";

// Every file the test writes has a time of its own: the project manager tells a changed file by
// its time in seconds, which a file written again within a second would keep.
void SetTime(const std::wstring& sPath, std::time_t nSeconds)
{
    const timespec aTimes[2] = {{nSeconds, 0}, {nSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Win::ToUtf8(sPath).c_str(), aTimes, 0), 0);
}

// The rows of the bar, each file's name only (the folder is the test's).
VS ShortRows()
{
    VS a;
    for (std::wstring s : Rows())
    {
        const std::size_t nSlash = s.rfind(L'/', s.find(L" - "));
        const std::size_t nBar = s.find(L" | ");
        if (nSlash != std::wstring::npos && nBar != std::wstring::npos)
            s.erase(nBar + 3, nSlash - nBar - 2);
        a.push_back(s);
    }
    std::sort(a.begin(), a.end());
    return a;
}

class ProjectCheck : public InspectaHost
{
protected:
    void SetUp() override
    {
        InspectaHost::SetUp();
        Handler().SetBeforeParseHook(nullptr);
    }
    void TearDown() override
    {
        Handler().SetBeforeParseHook(nullptr);
        if (Project().IsOpened())
            Project().CloseProject(false);
        PumpUntil([] { return !Handler().IsRunning(); }, 60000);
        InspectaHost::TearDown();
    }

    std::wstring Folder() const { return m_folder.W() + L"/site"; }
    std::wstring FileOf(const std::wstring& sName) const { return Folder() + L"/" + sName; }

    // Writes the file into the project's folder with a time of its own.
    void Put(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = FileOf(sName);
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, bytes);
        SetTime(sPath, m_nNextTime += 10);
    }
    // The project file of the folder (written once, with nothing but its name).
    std::wstring ProjectFile()
    {
        const std::wstring sProject = Folder() + L"/site.qmpprj";
        if (!Win::FileExists(sProject))
            Win::WriteFileAtomic(sProject, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\">"
                                           "<settings></settings></project>");
        return sProject;
    }
    // Opens the project and waits for the check that the code model's parse starts to end and
    // hand its findings over; the check documents it made.
    int OpenChecked()
    {
        const int nRuns = Handler().GetRunsEnded();
        const int nMade = Handler().GetDocumentsMade();
        Project().OpenProject(ProjectFile());
        EXPECT_TRUE(Project().IsOpened());
        EXPECT_TRUE(PumpUntil([&] { return Handler().GetRunsEnded() > nRuns && !Handler().IsRunning(); }, 120000))
            << "the project's check did not end";
        Pump(5);
        return Handler().GetDocumentsMade() - nMade;
    }
    // The stored report as the project file holds it: "name: value" per finding, sorted.
    VS StoredReport()
    {
        QM::XML::CXmlParser xml;
        xml.Load(ProjectFile(), true);
        std::vector<std::vector<std::wstring>> aRows;
        xml.GetNodeFields(aRows, L"/project/errors/errfile/error", {L"../@name", L"@val"});
        VS a;
        for (const auto& row : aRows)
            a.push_back(row[0].substr(row[0].rfind(L'/') + 1) + L": " + row[1]);
        std::sort(a.begin(), a.end());
        return a;
    }

    QM::Testing::CTempFolder m_folder{"qm_projectcheck"};
    std::time_t m_nNextTime = 1600000000;
};

TEST_F(ProjectCheck, AMissingSemicolonInAFileNoOneOpenedIsListedAndTheBarComesForward)
{
    Put(L"good.php", kGood);
    Put(L"lib/bad.php", kBad);
    HideBar();
    Component()->ShowErrorPage(1);
    const int nEnds = Bar().GetProjectChecksEnded();
    const std::size_t nLayers = Status().GetLayerCount();
    EXPECT_EQ(OpenChecked(), 2);
    EXPECT_EQ(Documents().GetDocuments().size(), 0u) << "the check opened a file in the editor";
    EXPECT_EQ(ShortRows(), (VS{L"Error | bad.php - 3 | Missing ';'"}));
    EXPECT_TRUE(PumpUntil([&] { return Bar().GetProjectChecksEnded() == nEnds + 1; }, 10000))
        << "the bar was not told of the run's end";
    EXPECT_TRUE(BarShown());
    EXPECT_TRUE(PumpUntil([&] { return Status().GetLayerCount() == nLayers; }, 10000))
        << "\"Check project...\" stayed on the status bar";
}

TEST_F(ProjectCheck, CloseAndReopenWithoutChangesReadsTheReportBackAndParsesNothingAlsoAfterARestart)
{
    Put(L"a.php", kBad);
    Put(L"b.php", kGood);
    Put(L"c.php", "<?php\n$y = 1\n$z = 2;\n$w = 3\necho $w;\n");
    ASSERT_EQ(OpenChecked(), 3);
    const VS aRows = ShortRows();
    ASSERT_EQ(aRows.size(), 3u);
    Project().CloseProject(false);
    EXPECT_EQ(Rows(), VS{}) << "a close without its documents kept takes the project's rows away";
    EXPECT_EQ(StoredReport(), (VS{L"a.php: 0;2;1;2;102;1;", L"c.php: 0;2;1;2;102;1;", L"c.php: 0;4;4;4;102;1;"}));

    EXPECT_EQ(OpenChecked(), 0) << "a file was checked again though none changed";
    EXPECT_EQ(ShortRows(), aRows);
    Project().CloseProject(false);

    Host().Stop();
    ASSERT_NE(Component(), nullptr) << "the program did not start again";
    EXPECT_EQ(OpenChecked(), 0);
    EXPECT_EQ(ShortRows(), aRows) << "the findings did not come back from the report after a restart";
}

TEST_F(ProjectCheck, ChangedAndNewFilesAreCheckedAgainAndAMissingFilesFindingsStayAway)
{
    Put(L"fixed.php", kBad);
    Put(L"gone.php", kBad);
    Put(L"kept.php", kBad);
    Put(L"page.html.php", kBad);
    Put(L"style.css", "p { color: red; }\n");
    ASSERT_EQ(OpenChecked(), 3) << "page.html.php is skipped, style.css is no PHP";
    EXPECT_EQ(ShortRows(), (VS{L"Error | fixed.php - 3 | Missing ';'", L"Error | gone.php - 3 | Missing ';'",
                               L"Error | kept.php - 3 | Missing ';'"}));
    Project().CloseProject(false);

    Put(L"fixed.php", kGood);
    ASSERT_TRUE(std::filesystem::remove(Win::ToUtf8(FileOf(L"gone.php"))));
    Put(L"new.php", kBad);
    EXPECT_EQ(OpenChecked(), 2) << "only the new and the changed file are checked";
    EXPECT_EQ(ShortRows(), (VS{L"Error | kept.php - 3 | Missing ';'", L"Error | new.php - 3 | Missing ';'"}));
}

TEST_F(ProjectCheck, StoredValuesAndReportsReadAsTheyWereWritten)
{
    struct SValue
    {
        const wchar_t* szText;
        SCAError expected;
    };
    const SValue aValues[] = {
        {L"3;12;9;12;102;1;", {3, 12, 9, 12, 102, 1}},
        {L"5;6", {5, 6, 5, 6, 5, 6}},
        {L"7", {7, 7, 7, 7, 7, 7}},
        {L"x;-4;;12abc;2001;2;", {0, -4, 0, 12, 2001, 2}},
        {L"", {0, 0, 0, 0, 0, 0}},
    };
    for (const SValue& v : aValues)
    {
        const SCAError e = CCAProjectHandler::ParseErrorValue(v.szText);
        EXPECT_EQ((std::vector<int>{e.nStartColumn, e.nStartLine, e.nEndColumn, e.nEndLine, e.nCode, e.nKind}),
                  (std::vector<int>{v.expected.nStartColumn, v.expected.nStartLine, v.expected.nEndColumn,
                                    v.expected.nEndLine, v.expected.nCode, v.expected.nKind}))
            << Win::ToUtf8(v.szText);
    }
    EXPECT_EQ(CCAProjectHandler::FormatErrorValue({3, 12, 9, 12, 102, 1}), L"3;12;9;12;102;1;");

    const std::wstring sFile = m_folder.W() + L"/a.php";
    const std::wstring sGone = m_folder.W() + L"/gone.php";
    const auto Report = [&](const std::wstring& sVersion, const std::wstring& sTail)
    {
        return L"<errors version=\"" + sVersion + L"\">\n<errfile name=\"" + sFile +
               L"\">\n\t<error val=\"0;1;2;1;102;1;\"/>\n\t<error val=\"4;6\"/>\n</errfile>\n<errfile name=\"" + sGone +
               L"\">\n\t<error val=\"0;1;2;1;102;1;\"/>\n</errfile>\n" + sTail;
    };
    struct SReport
    {
        const char* szWhat;
        std::wstring sText;
        VS aFound;
    };
    const SReport aReports[] = {
        {"version 5.3", Report(L"5.3", L"</errors>\n"), {L"102 1:0-1:2", L"4 6:4-6:4"}},
        {"version 5.2", Report(L"5.2", L"</errors>\n"), {}},
        {"version 5.30", Report(L"5.30", L"</errors>\n"), {}},
        {"no version", L"<errors>\n<errfile name=\"" + sFile + L"\">\n\t<error val=\"0;1;2;1;102;1;\"/>\n</errfile>\n</errors>", {}},
        {"not well-formed", Report(L"5.3", L"</errfile>\n"), {}},
        {"no markup", L"errors version=5.3", {}},
    };
    for (const SReport& r : aReports)
    {
        Manager().RemoveFileErrors(sFile);
        Manager().RemoveFileErrors(sGone);
        EXPECT_NO_THROW(Handler().LoadErrorsReport(r.sText, {sGone})) << r.szWhat;
        EXPECT_EQ(FindingsOf(sFile), r.aFound) << r.szWhat;
        EXPECT_EQ(FindingsOf(sGone), VS{}) << r.szWhat << ": a missing file's findings were loaded";
    }
    // A missing file is compared as the platform compares paths: another letter case is
    // another file.
    Manager().RemoveFileErrors(sFile);
    Handler().LoadErrorsReport(Report(L"5.3", L"</errors>\n"), {m_folder.W() + L"/A.php"});
    EXPECT_EQ(FindingsOf(sFile).size(), 2u);
    Manager().RemoveFileErrors(sFile);
    Manager().RemoveFileErrors(sGone);
}

TEST_F(ProjectCheck, PathsWithMarkupCharactersOrBeyondAsciiKeepTheirFindingsAcrossACloseAndReopen)
{
    const std::wstring aNames[] = {L"a&b<c\"d'e>.php", L"caf\u00e9-\u00fcber-\u65e5\u672c.php"};
    for (const std::wstring& sName : aNames)
        Put(sName, kBad);
    ASSERT_EQ(OpenChecked(), 2);
    const VS aRows = ShortRows();
    ASSERT_EQ(aRows.size(), 2u);
    Project().CloseProject(false);
    const VS aStored = StoredReport();
    ASSERT_EQ(aStored.size(), 2u) << "the report was not stored";
    for (const std::wstring& sName : aNames)
        EXPECT_NE(std::find(aStored.begin(), aStored.end(), sName + L": 0;2;1;2;102;1;"), aStored.end())
            << Win::ToUtf8(sName);
    EXPECT_EQ(OpenChecked(), 0);
    EXPECT_EQ(ShortRows(), aRows);
    for (const std::wstring& sName : aNames)
        EXPECT_EQ(FindingsOf(FileOf(sName)).size(), 1u) << Win::ToUtf8(sName);
}

TEST_F(ProjectCheck, AClosingThatKeepsTheDocumentsKeepsTheRowsAndOneThatDoesNotRemovesThem)
{
    Put(L"a.php", kBad);
    Put(L"b.php", kBad);
    ASSERT_EQ(OpenChecked(), 2);
    // Another file's rows are not the project's.
    Manager().SetFileErrors(m_folder.W() + L"/outside.php", {Finding(0, 0, 1, 0, 102)});
    Project().CloseProject(true);
    EXPECT_EQ(StoredReport(), (VS{L"a.php: 0;2;1;2;102;1;", L"b.php: 0;2;1;2;102;1;"}));
    EXPECT_EQ(Rows().size(), 3u) << "closing with the documents kept keeps the rows";

    ASSERT_EQ(OpenChecked(), 0);
    Project().CloseProject(false);
    EXPECT_EQ(StoredReport().size(), 2u);
    EXPECT_EQ(ShortRows(), (VS{L"Error | outside.php - 1 | Missing ';'"}));
    Manager().RemoveFileErrors(m_folder.W() + L"/outside.php");
}

// Holds the run on its thread at the first file it is about to parse, until Release.
class CFirstFileHold
{
public:
    explicit CFirstFileHold(CCAProjectHandler& handler) : m_pState(std::make_shared<SState>())
    {
        handler.SetBeforeParseHook(
            [pState = m_pState](const std::wstring&, QM::SyntaxParser::ISynxDocument&)
            {
                std::unique_lock lock(pState->mutex);
                ++pState->nCalls;
                if (pState->nCalls == 1)
                    pState->cond.wait_for(lock, std::chrono::seconds(60), [&] { return pState->bReleased; });
            });
    }
    bool IsHolding() const
    {
        std::lock_guard lock(m_pState->mutex);
        return m_pState->nCalls >= 1 && !m_pState->bReleased;
    }
    int Calls() const
    {
        std::lock_guard lock(m_pState->mutex);
        return m_pState->nCalls;
    }
    void Release()
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->bReleased = true;
        m_pState->cond.notify_all();
    }

private:
    struct SState
    {
        mutable std::mutex mutex;
        std::condition_variable cond;
        int nCalls = 0;
        bool bReleased = false;
    };
    std::shared_ptr<SState> m_pState;
};

TEST_F(ProjectCheck, ASecondProjectParseStopsTheRunGoingAndRunsOnceItHasEnded)
{
    for (int i = 0; i < 6; ++i)
        Put(L"f" + std::to_wstring(i) + L".php", kBad);
    const int nRuns = Handler().GetRunsEnded();
    const int nMade = Handler().GetDocumentsMade();
    const int nEnds = Bar().GetProjectChecksEnded();
    CFirstFileHold hold(Handler());
    Project().OpenProject(ProjectFile());
    ASSERT_TRUE(PumpUntil([&] { return hold.IsHolding(); }, 120000)) << "the run did not reach its first file";
    QM::SyntaxParser::ICodeStructure* pModel =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(Host().Get().GetComponent(L"IParserComponent"))
            ->GetCodeStructure();
    pModel->sigProjectParsed();
    pModel->sigProjectParsed();
    Pump(20);
    EXPECT_EQ(Handler().GetRunsEnded(), nRuns) << "a run started beside the one going";
    hold.Release();
    ASSERT_TRUE(PumpUntil([&] { return Handler().GetRunsEnded() == nRuns + 2 && !Handler().IsRunning(); }, 120000));
    Pump(20);
    EXPECT_EQ(Handler().GetRunsEnded(), nRuns + 2) << "two parses while one run went start one run after it";
    EXPECT_EQ(Handler().GetDocumentsMade() - nMade, 1 + 6) << "the first run went on past the file it was at";
    EXPECT_EQ(hold.Calls(), 7);
    EXPECT_EQ(Bar().GetProjectChecksEnded(), nEnds + 1) << "a stopped run ends without its end message";
    VS aRows = ShortRows();
    EXPECT_EQ(std::set<std::wstring>(aRows.begin(), aRows.end()).size(), 6u);
    EXPECT_EQ(aRows.size(), 6u) << "a file's findings are listed twice";
}

TEST_F(ProjectCheck, AFileWhoseCheckRaisesIsSkippedWithALogLineAndTheRunReachesItsEnd)
{
    Put(L"a.php", kBad);
    Put(L"raises.php", kBad);
    Put(L"z.php", kBad);
    Handler().SetBeforeParseHook(
        [](const std::wstring& sPath, QM::SyntaxParser::ISynxDocument&)
        {
            if (sPath.ends_with(L"/raises.php"))
                throw std::runtime_error("a fault made for the test");
        });
    const int nEnds = Bar().GetProjectChecksEnded();
    const std::size_t nLayers = Status().GetLayerCount();
    EXPECT_EQ(OpenChecked(), 3);
    EXPECT_EQ(ShortRows(), (VS{L"Error | a.php - 3 | Missing ';'", L"Error | z.php - 3 | Missing ';'"}));
    EXPECT_TRUE(PumpUntil([&] { return Bar().GetProjectChecksEnded() == nEnds + 1; }, 10000))
        << "the run did not reach its end message";
    EXPECT_TRUE(PumpUntil([&] { return Status().GetLayerCount() == nLayers; }, 10000))
        << "\"Check project...\" stayed on the status bar";
    const std::string sLog = QM::Testing::CTempUserData::Read("quillmere.log");
    EXPECT_NE(sLog.find("The project check skipped " + Win::ToUtf8(FileOf(L"raises.php")) + ": a fault made for the test"),
              std::string::npos)
        << sLog;
}

// Sessions of random changes between a close and the next opening, against a model of what each
// file holds: after each opening the rows are the model's, and exactly the files written or added
// since the last close are parsed.
TEST_F(ProjectCheck, RandomSessionsOfChangesAgreeWithAModelOfTheFiles)
{
    const unsigned nSeed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    std::mt19937 random(nSeed);
    std::map<std::wstring, bool> files; // name -> broken
    // The files written or added since the last close, which the next opening checks.
    std::set<std::wstring> written;
    int nNext = 0;
    const auto Write = [&](const std::wstring& sName, bool bBroken)
    {
        files[sName] = bBroken;
        Put(sName, bBroken ? kBad : kGood);
        written.insert(sName);
    };
    for (; nNext < 5; ++nNext)
        Write(L"p" + std::to_wstring(nNext) + L".php", random() % 2 != 0);
    for (int nSession = 0; nSession < 6; ++nSession)
    {
        EXPECT_EQ(OpenChecked(), int(written.size())) << "session " << nSession;
        VS aExpected;
        for (const auto& [sName, bBroken] : files)
            if (bBroken)
                aExpected.push_back(L"Error | " + sName + L" - 3 | Missing ';'");
        EXPECT_EQ(ShortRows(), aExpected) << "session " << nSession;
        Project().CloseProject(false);
        ASSERT_EQ(Rows(), VS{});
        written.clear();
        for (int nChange = 1 + int(random() % 3); nChange > 0; --nChange)
        {
            const auto it = std::next(files.begin(), long(random() % files.size()));
            const unsigned nKind = random() % 3;
            if (nKind == 0)
                Write(it->first, random() % 2 != 0);
            else if (nKind == 1 && files.size() > 1)
            {
                ASSERT_TRUE(std::filesystem::remove(Win::ToUtf8(FileOf(it->first))));
                written.erase(it->first);
                files.erase(it);
            }
            else
                Write(L"p" + std::to_wstring(nNext++) + L".php", random() % 2 != 0);
        }
    }
}

TEST_F(ProjectCheck, WordPressOpenedAsAProjectGivesWarningsOnlyAndTheStatusTextGoes)
{
    QM_NEED_WORDPRESS(wordpress);
    namespace fs = std::filesystem;
    std::size_t nFiles = 0;
    for (const fs::path& from : QM::SyntaxParser::Testing::FilesEndingWith(wordpress, {".php"}))
    {
        const fs::path to = fs::path(Win::ToUtf8(Folder())) / fs::relative(from, wordpress);
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
        ++nFiles;
    }
    ASSERT_GT(nFiles, 900u);
    const std::size_t nLayers = Status().GetLayerCount();
    const int nMade = OpenChecked();
    EXPECT_GT(nMade, 900);
    std::vector<std::wstring> aFiles;
    Project().GetFiles(aFiles);
    int nWarnings = 0;
    for (const std::wstring& sPath : aFiles)
    {
        std::vector<SCAError> a;
        Manager().GetFileErrors(sPath, a);
        for (const SCAError& e : a)
        {
            EXPECT_NE(e.nKind, 1) << "an error in " << Win::ToUtf8(sPath) << " line " << e.nStartLine + 1;
            ++nWarnings;
        }
    }
    EXPECT_GT(nWarnings, 0);
    EXPECT_EQ(int(Rows().size()), nWarnings);
    EXPECT_TRUE(PumpUntil([&] { return Status().GetLayerCount() == nLayers; }, 10000));
}

} // namespace
