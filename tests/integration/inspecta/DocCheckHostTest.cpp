// The per-document check in the running program, offscreen: the drivers the analyzer makes for
// the documents the user opens, the countdown that follows the edits, the check on a thread of
// its own over a copy of the text, the file's rows in the errors manager and the "Errors" bar
// before and after each check, and what closing a document during a check leaves.

#include "tests/integration/inspecta/DocCheckHost.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/File.h"
#include "Win/Gui/DocView.h"
#include "Win/Gui/Responder.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace
{

using namespace InspectaTest;

class DocCheck : public DocCheckHost
{
};

const std::string kBadPage = "<html><body>\n<dvi>x</dvi>\n</body></html>\n";

// The folder's "site" folder opened as a project of nothing but its name; null without a project
// manager.
QM::Projectory::IProjectory* OpenSiteProject(const std::wstring& sFolder)
{
    const std::wstring sSite = sFolder + L"/site";
    Win::CreateFolder(sSite, true);
    const std::wstring sProject = sSite + L"/site.qmpprj";
    Win::WriteFileAtomic(sProject, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\">"
                                   "<settings></settings></project>");
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&Host().Get());
    if (pProject)
        pProject->OpenProject(sProject);
    Pump(20);
    return pProject;
}

TEST_F(DocCheck, PhpHtmlAndCssDocumentsGetADriverAndOtherFilesNoneAndNoRow)
{
    struct SCase
    {
        const wchar_t* pszName;
        std::string text;
        bool bDriver;
    };
    // Each holds a name a check would report, were it checked.
    const SCase cases[] = {
        {L"page.php", "<?php echo 1; ?>\n<dvi>x</dvi>\n", true},
        {L"page.html", kBadPage, true},
        {L"site.css", "dvi { colr: red; }\n", true},
        {L"notes.txt", "A note on <dvi>x</dvi>.\n", false},
        {L"data.xml", "<?xml version=\"1.0\"?>\n<root><dvi/></root>\n", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszName));
        QM::SDK::IDocument* pDoc = nullptr;
        const std::shared_ptr<CCADocParser> pDriver = OpenChecked(c.pszName, c.text, &pDoc);
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDriver != nullptr, c.bDriver);
        if (!pDriver)
            continue;
        EXPECT_TRUE(pDriver->CanCheck());
        // The first check is due three seconds after the document opened.
        EXPECT_TRUE(CountsDown(*pDriver));
        EXPECT_EQ(pDriver->GetPeriod(), 3000u);
        EXPECT_FALSE(CheckNow(*pDriver, PathOf(c.pszName)).empty());
    }
    Pump(50);
    EXPECT_EQ(FindingsOf(PathOf(L"notes.txt")), VS{});
    EXPECT_EQ(FindingsOf(PathOf(L"data.xml")), VS{});
    for (const std::wstring& sRow : Rows())
        EXPECT_EQ(sRow.find(L"notes.txt"), std::wstring::npos) << Win::ToUtf8(sRow);
    EXPECT_EQ(Checks().GetDriverCount(), 3u);
}

TEST_F(DocCheck, EditsRestartTheCountdownAndTheCheckReadsTheTextAfterTheLastOne)
{
    QM::SDK::IDocument* pDoc = nullptr;
    const std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"edits.html", kBadPage, &pDoc);
    ASSERT_NE(pDriver, nullptr);
    const std::wstring sPath = PathOf(L"edits.html");
    EXPECT_EQ(CheckNow(*pDriver, sPath), VS{L"2001 1:1-1:4"});
    EXPECT_FALSE(CountsDown(*pDriver)) << "a check takes its countdown off";
    // Counted from here: the opening may have had a check of its own already (a slow build).
    const int nChecked = pDriver->GetCheckCount();

    // Three edits: each puts the countdown back, none checks.
    InsertAt(pDoc, 2, 0, L"<foo></foo>\n");
    EXPECT_TRUE(CountsDown(*pDriver));
    InsertAt(pDoc, 0, 0, L"<!-- a -->");
    InsertAt(pDoc, 3, 0, L"<bar/>\n");
    Pump(50);
    EXPECT_EQ(pDriver->GetCheckCount(), nChecked);
    EXPECT_FALSE(pDriver->IsBusy());
    EXPECT_EQ(FindingsOf(sPath), VS{L"2001 1:1-1:4"}) << "rows change only with a check";

    // One check, of the text as the last edit left it.
    const VS aAfter{L"2001 1:1-1:4", L"2001 2:1-2:4", L"2001 3:1-3:4"};
    EXPECT_EQ(CheckNow(*pDriver, sPath), aAfter);
    EXPECT_EQ(pDriver->GetCheckCount(), nChecked + 1);

    // The same text checked again gives the same rows, once each.
    InsertAt(pDoc, 4, 0, L"z");
    DeleteAt(pDoc, 4, 0, 1);
    EXPECT_EQ(CheckNow(*pDriver, sPath), aAfter);
    EXPECT_EQ(Rows().size(), aAfter.size());

    // Mended, the rows go with the next check.
    DeleteAt(pDoc, 3, 0, 6);
    DeleteAt(pDoc, 2, 0, 11);
    DeleteAt(pDoc, 1, 1, 3);
    InsertAt(pDoc, 1, 1, L"div");
    DeleteAt(pDoc, 1, 8, 3);
    InsertAt(pDoc, 1, 8, L"div");
    EXPECT_EQ(CheckNow(*pDriver, sPath), VS{});
    EXPECT_EQ(Rows(), VS{});
}

TEST_F(DocCheck, AnEditDuringACheckLeavesItToItsCopyAndASecondCheckReadsTheNewText)
{
    QM::SDK::IDocument* pDoc = nullptr;
    const std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"large.html", LargePage(2000), &pDoc);
    ASSERT_NE(pDriver, nullptr);
    const std::wstring sPath = PathOf(L"large.html");
    const int nBefore = pDriver->GetCheckCount();
    std::vector<VS> aBatches;
    boost::signals2::scoped_connection added = Manager().sigErrorsAdded.connect(
        [&](const std::wstring& sFile, const std::vector<SCAError>& a)
        {
            if (sFile == sPath)
                aBatches.push_back(Texts(a));
        });
    CCheckHold hold(*pDriver);
    Expire(*pDriver);
    ASSERT_TRUE(pDriver->IsBusy());
    // Typed while the check runs: the countdown starts again, and while the check runs, its end
    // only starts it once more.
    InsertAt(pDoc, 1, 0, L"<qux></qux>");
    EXPECT_TRUE(CountsDown(*pDriver));
    ASSERT_TRUE(PumpUntil([&] { return hold.IsHolding(); }, 60000)) << "the check's parse did not end";
    Expire(*pDriver);
    EXPECT_TRUE(CountsDown(*pDriver));
    EXPECT_TRUE(pDriver->IsBusy());
    EXPECT_EQ(pDriver->GetCheckCount(), nBefore);
    hold.Release();
    ASSERT_TRUE(AwaitCheck(*pDriver, nBefore));
    // The next check: the countdown's end, unless the window's timer came first.
    if (CountsDown(*pDriver))
        Expire(*pDriver);
    ASSERT_TRUE(AwaitCheck(*pDriver, nBefore + 1));
    ASSERT_EQ(aBatches.size(), 2u);
    EXPECT_EQ(aBatches[0], VS{L"2001 0:1-0:4"}) << "the first check read the text before the edit";
    EXPECT_EQ(aBatches[1], (VS{L"2001 0:1-0:4", L"2001 1:1-1:4"}));
    EXPECT_EQ(FindingsOf(sPath), aBatches[1]);
}

TEST_F(DocCheck, BeforeEachCheckTheFilesRowsGoAndTheSelectedRowIsKept)
{
    QM::SDK::IDocument* pDoc = nullptr;
    const std::shared_ptr<CCADocParser> pDriver =
        OpenChecked(L"rows.html", "<aaa></aaa>\n<bbb></bbb>\n<ccc></ccc>\n", &pDoc);
    ASSERT_NE(pDriver, nullptr);
    const std::wstring sPath = PathOf(L"rows.html");
    const std::wstring sOther = PathOf(L"other.html");
    Manager().SetFileErrors(sOther, {Finding(0, 0, 1, 0, 2001)});
    EXPECT_EQ(CheckNow(*pDriver, sPath).size(), 3u);
    ASSERT_EQ(Bar().GetItemCount(), 4);
    Bar().SelectItem(1);

    // The check begins by taking the file's rows away (the bar remembers the selected row's
    // place); the other file keeps its row.
    boost::signals2::scoped_connection removed =
        Manager().sigErrorsRemoved.connect([&](const std::wstring& sFile) { EXPECT_EQ(sFile, sPath); });
    // Counted from here: the opening may have had a check of its own already (a slow build).
    const int nBefore = pDriver->GetCheckCount();
    InsertAt(pDoc, 3, 0, L"<ddd/>\n");
    Expire(*pDriver);
    EXPECT_EQ(FindingsOf(sPath), VS{}) << "the old rows went as the check began";
    EXPECT_EQ(FindingsOf(sOther).size(), 1u);
    ASSERT_TRUE(AwaitCheck(*pDriver, nBefore));
    removed.disconnect();
    EXPECT_EQ(FindingsOf(sPath).size(), 4u);
    EXPECT_EQ(Bar().GetItemCount(), 5);
    EXPECT_EQ(Bar().GetSelectedItem(), 1);
    Manager().RemoveFileErrors(sOther);
}

TEST_F(DocCheck, ClosingKeepsTheRowsOfAProjectsFileAndRemovesAnyOtherFilesRows)
{
    QM::Projectory::IProjectory* pProject = OpenSiteProject(m_folder.W());
    ASSERT_TRUE(pProject && pProject->IsOpened());

    QM::SDK::IDocument* pInside = nullptr;
    QM::SDK::IDocument* pOutside = nullptr;
    std::shared_ptr<CCADocParser> pIn = OpenChecked(L"site/in.html", kBadPage, &pInside);
    std::shared_ptr<CCADocParser> pOut = OpenChecked(L"out.html", kBadPage, &pOutside);
    ASSERT_NE(pIn, nullptr);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(CheckNow(*pIn, PathOf(L"site/in.html")).size(), 1u);
    EXPECT_EQ(CheckNow(*pOut, PathOf(L"out.html")).size(), 1u);
    const std::weak_ptr<CCADocParser> wIn = pIn;
    const std::weak_ptr<CCADocParser> wOut = pOut;
    pIn.reset();
    pOut.reset();

    ASSERT_TRUE(pInside->Close());
    ASSERT_TRUE(pOutside->Close());
    Pump(50);
    EXPECT_EQ(Checks().GetDriverCount(), 0u);
    EXPECT_TRUE(wIn.expired() && wOut.expired()) << "a driver outlived its document";
    EXPECT_EQ(FindingsOf(PathOf(L"site/in.html")), VS{L"2001 1:1-1:4"}) << "the project's file keeps its rows";
    EXPECT_EQ(FindingsOf(PathOf(L"out.html")), VS{}) << "a file outside the project loses them";
    EXPECT_EQ(Rows().size(), 1u);
    pProject->CloseProject(false);
    Pump(20);
}

// The rows of a project's file are the project check's once its document has closed: closed with
// its edits thrown away, the file's rows are those of its text on disk, not of the text let go.
TEST_F(DocCheck, AProjectsFileClosedWithItsEditsThrownAwayHasTheRowsOfItsTextOnDisk)
{
    QM::Projectory::IProjectory* pProject = OpenSiteProject(m_folder.W());
    ASSERT_TRUE(pProject && pProject->IsOpened());
    Win::CScriptedResponder responder;

    struct SCase
    {
        const wchar_t* pszName;
        std::string disk;
        bool bBreak; // the edit breaks a good file, else it mends a bad one
        VS aAfter;   // the rows once the document has closed without saving
    };
    const SCase aCases[] = {
        {L"site/good.php", "<?php\n$a = 1;\necho $a;\n", true, VS{}},
        {L"site/bad.php", "<?php\n$a = 1\n$b = $a + 2;\necho $b;\n", false, VS{L"102 2:0-2:1"}},
        {L"site/page.html", "<html><body>\n<div>x</div>\n</body></html>\n", true, VS{}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszName));
        QM::SDK::IDocument* pDoc = nullptr;
        std::shared_ptr<CCADocParser> pDriver = OpenChecked(c.pszName, c.disk, &pDoc);
        ASSERT_NE(pDriver, nullptr);
        const std::wstring sPath = PathOf(c.pszName);
        const VS aBefore = CheckNow(*pDriver, sPath);
        if (std::wstring(c.pszName).ends_with(L".html"))
            InsertAt(pDoc, 1, 0, L"<dvi>y</dvi>");
        else if (c.bBreak)
            DeleteAt(pDoc, 1, 6, 1);
        else
            InsertAt(pDoc, 1, 6, L";");
        const VS aEdited = CheckNow(*pDriver, sPath);
        EXPECT_NE(aEdited, aBefore) << "the edit did not change the rows";
        pDriver.reset();

        // The buffer's edits above are the test's, not the user's: the user's typing marks the
        // document modified as this does.
        dynamic_cast<Win::CDocument*>(pDoc)->SetModifiedFlag(true);
        ASSERT_TRUE(pDoc->IsModified());
        const std::size_t nAsked = responder.GetRequests().size();
        responder.Push(Win::IDNO);
        ASSERT_TRUE(pDoc->Close());
        Pump(50);
        EXPECT_EQ(responder.GetRequests().size(), nAsked + 1) << "the close did not ask whether to save";
        EXPECT_EQ(FindingsOf(sPath), c.aAfter) << "the rows are not those of the text on disk";
    }
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    pProject->CloseProject(false);
    Pump(20);
}

// A project's file closed as it opened keeps its rows and is not checked again, whatever encoding
// its document read it in: its text on disk is the text the document held.
TEST_F(DocCheck, AProjectsFileClosedUnchangedIsNotCheckedAgainInTheEncodingItWasReadIn)
{
    QM::Projectory::IProjectory* pProject = OpenSiteProject(m_folder.W());
    ASSERT_TRUE(pProject && pProject->IsOpened());
    struct SCase
    {
        const wchar_t* pszName;
        std::string disk;
    };
    // Each holds an "é" on its second line.
    const SCase aCases[] = {
        {L"site/utf8.php", "<?php\n$s = '\xc3\xa9t\xc3\xa9';\n$a = 1\n$b = 2;\n"},
        // Bytes no UTF-8 reading takes: a Latin-1 file.
        {L"site/latin1.php", "<?php\n$s = '\xe9t\xe9';\n$a = 1\n$b = 2;\n"},
        {L"site/marked.php", "\xef\xbb\xbf<?php\r\n$s = '\xc3\xa9';\r\n$a = 1\r\n$b = 2;\r\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszName));
        QM::SDK::IDocument* pDoc = nullptr;
        std::shared_ptr<CCADocParser> pDriver = OpenChecked(c.pszName, c.disk, &pDoc);
        ASSERT_NE(pDriver, nullptr);
        const std::wstring sPath = PathOf(c.pszName);
        const VS aRows = CheckNow(*pDriver, sPath);
        ASSERT_EQ(aRows, VS{L"102 3:0-3:1"});
        ASSERT_NE(Buffer(pDoc).GetText(L"\n").find(L"$s = '\u00e9"), std::wstring::npos)
            << "the file was not read so";
        pDriver.reset();
        ASSERT_FALSE(pDoc->IsModified());
        const int nMade = Component()->ProjectHandler().GetDocumentsMade();
        ASSERT_TRUE(pDoc->Close());
        Pump(50);
        EXPECT_EQ(Component()->ProjectHandler().GetDocumentsMade(), nMade) << "checked again as it closed";
        EXPECT_EQ(FindingsOf(sPath), aRows);
    }
    pProject->CloseProject(false);
    Pump(20);
}

TEST_F(DocCheck, ADocumentClosedDuringItsCheckEndsWithTheCheckOnTheUserInterfaceThread)
{
    QM::SDK::IDocument* pDoc = nullptr;
    std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"closing.html", LargePage(2000), &pDoc);
    ASSERT_NE(pDriver, nullptr);
    const int nOffBefore = Checks().GetDestroyedOffUIThread();
    auto pHold = std::make_unique<CCheckHold>(*pDriver);
    Expire(*pDriver);
    ASSERT_TRUE(pDriver->IsBusy());
    const std::weak_ptr<CCADocParser> wDriver = pDriver;
    pDriver.reset();
    ASSERT_TRUE(pDoc->Close());
    EXPECT_EQ(Checks().GetDriverCount(), 0u);
    EXPECT_FALSE(wDriver.expired()) << "the check keeps its driver";
    EXPECT_EQ(Checks().GetFinishingCount(), 1u);
    // The check finishes; its driver goes afterwards, on this thread.
    pHold->Release();
    ASSERT_TRUE(PumpUntil([&] { return wDriver.expired(); }, 60000));
    pHold.reset();
    EXPECT_EQ(Checks().GetDestroyedOffUIThread(), nOffBefore);
    EXPECT_EQ(Checks().GetFinishingCount(), 0u);
    Pump(50);
    // Its findings had nowhere to go: the document had closed, and its rows went with it.
    EXPECT_EQ(FindingsOf(PathOf(L"closing.html")), VS{});
    EXPECT_EQ(Manager().GetPostedCount(), 0);
}

TEST_F(DocCheck, CountdownsEndingTogetherTakeTurnsAFewChecksAtATime)
{
    std::vector<std::shared_ptr<CCADocParser>> aDrivers;
    std::vector<std::unique_ptr<CCheckHold>> aHolds;
    for (int i = 0; i < CCADocParser::kMaxRunning + 2; ++i)
    {
        aDrivers.push_back(OpenChecked(L"turn" + std::to_wstring(i) + L".html", LargePage(200)));
        ASSERT_NE(aDrivers.back(), nullptr);
        aHolds.push_back(std::make_unique<CCheckHold>(*aDrivers.back()));
    }
    std::vector<int> aBefore;
    for (const auto& pDriver : aDrivers)
    {
        aBefore.push_back(pDriver->GetCheckCount());
        // On a slow machine (the sanitizers') an earlier page's countdown can end by the
        // window's timer while the later pages open: its check has started then, and is held.
        if (CountsDown(*pDriver))
            Expire(*pDriver);
        else
            EXPECT_TRUE(pDriver->IsBusy()) << "neither counting down nor checking";
    }
    int nBusy = 0;
    for (const auto& pDriver : aDrivers)
        nBusy += pDriver->IsBusy() ? 1 : 0;
    EXPECT_EQ(Checks().GetRunningCount(), CCADocParser::kMaxRunning);
    EXPECT_EQ(nBusy, CCADocParser::kMaxRunning);
    // The last ones wait for their turn: their countdowns run again.
    EXPECT_FALSE(aDrivers.back()->IsBusy());
    EXPECT_TRUE(CountsDown(*aDrivers.back()));
    for (const auto& pHold : aHolds)
        pHold->Release();
    // Each gets its check, by the window's timer or by the end of its countdown here.
    for (std::size_t i = 0; i < aDrivers.size(); ++i)
    {
        CCADocParser& driver = *aDrivers[i];
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                if (driver.GetCheckCount() == aBefore[i] && !driver.IsBusy() && CountsDown(driver) &&
                    Checks().GetRunningCount() < CCADocParser::kMaxRunning)
                    Expire(driver);
                return driver.GetCheckCount() > aBefore[i];
            },
            60000));
        EXPECT_EQ(FindingsOf(driver.GetFilePath()), VS{L"2001 0:1-0:4"});
    }
}

// A document manager that makes no document for a text, as a factory that cannot is seen.
class CNoTextDocuments : public QM::SyntaxParser::ISynxDocumentManager
{
public:
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> GetDocument(QM::SDK::IDocument*) override { return nullptr; }
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> CreateReaderDocumentWith(
        std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&, const std::wstring&) override
    {
        return nullptr;
    }
};

TEST_F(DocCheck, ADocumentWithoutAPrivateDocumentGetsADriverThatNeverChecks)
{
    QM::SDK::IDocument* pDoc = nullptr;
    ASSERT_NE(OpenChecked(L"noprivate.html", kBadPage, &pDoc), nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = pParser->GetSynxDocManager()->GetDocument(pDoc);
    ASSERT_NE(pParsed, nullptr);

    CNoTextDocuments documents;
    CCADocManager manager;
    manager.InitWith(&Host().Get(), &Manager(), &Component()->Keeper(), &documents, pParser->GetDefRegions());
    manager.OnSynxDocCreated(pParsed);
    const std::shared_ptr<CCADocParser> pDriver = manager.FindDriver(pDoc);
    ASSERT_NE(pDriver, nullptr);
    EXPECT_FALSE(pDriver->CanCheck());
    EXPECT_FALSE(CountsDown(*pDriver));
    InsertAt(pDoc, 0, 0, L"<foo></foo>");
    EXPECT_FALSE(CountsDown(*pDriver)) << "no edit starts a countdown";
    pDriver->OnTimer();
    Pump(50);
    EXPECT_FALSE(pDriver->IsBusy());
    EXPECT_EQ(pDriver->GetCheckCount(), 0);
}

// Seeded random typing into a document: a piece of text inserted at a random place, or a few
// characters deleted there. QM_FUZZ_SEED repeats a run, QM_FUZZ_STEPS sets its length.
class CSeededTypist
{
public:
    CSeededTypist(unsigned nDefaultSeed, int nDefaultSteps, std::vector<std::wstring> aPieces)
        : m_nSeed(FromEnvironment("QM_FUZZ_SEED", nDefaultSeed)),
          m_nSteps(static_cast<int>(FromEnvironment("QM_FUZZ_STEPS", static_cast<unsigned>(nDefaultSteps)))),
          m_random(m_nSeed), m_aPieces(std::move(aPieces))
    {
    }
    std::string Trace() const { return "QM_FUZZ_SEED=" + std::to_string(m_nSeed); }
    int Steps() const { return m_nSteps; }
    int Pick(int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(m_random); }
    void Type(QM::SDK::IDocument* pDoc)
    {
        QM::Editor::IDocBuffer& buffer = Buffer(pDoc);
        const int nLine = Pick(0, buffer.GetLinesCount() - 1);
        QM::Editor::CTextIterator line = buffer.Begin();
        line.SetPos(0, nLine);
        const int nLength = line.GetCurLineLength();
        const int nColumn = Pick(0, nLength);
        if (Pick(0, 3) == 0 && nColumn < nLength)
            DeleteAt(pDoc, nLine, nColumn, Pick(1, std::min(8, nLength - nColumn)));
        else
            InsertAt(pDoc, nLine, nColumn, m_aPieces[static_cast<std::size_t>(Pick(0, int(m_aPieces.size()) - 1))]);
    }

private:
    static unsigned FromEnvironment(const char* pszName, unsigned nDefault)
    {
        const char* psz = std::getenv(pszName);
        return psz ? static_cast<unsigned>(std::strtoul(psz, nullptr, 10)) : nDefault;
    }

    unsigned m_nSeed;
    int m_nSteps;
    std::mt19937 m_random;
    std::vector<std::wstring> m_aPieces;
};

// Seeded random typing while checks run on their copies: each check's rows are those of the text
// it copied, and once the typing stops the file's rows are those a fresh check of the same text
// gives. QM_FUZZ_SEED repeats a run, QM_FUZZ_STEPS sets its length.
TEST_F(DocCheck, SeededTypingWhileChecksRunEndsWithTheRowsOfTheLastText)
{
    CSeededTypist typist(150u, 300,
                         {L"<dvi>", L"</dvi>", L"<p>", L" class=\"x\"", L" role2=\"y\"", L"<foo>", L"\n", L"x", L"<",
                          L">", L"<style>b{colr:0}</style>"});
    SCOPED_TRACE(typist.Trace());
    const auto Pick = [&](int nFrom, int nTo) { return typist.Pick(nFrom, nTo); };
    QM::SDK::IDocument* pDoc = nullptr;
    const std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"typing.html", LargePage(3000), &pDoc);
    ASSERT_NE(pDriver, nullptr);
    const std::wstring sPath = PathOf(L"typing.html");
    const int nOffBefore = Checks().GetDestroyedOffUIThread();
    int nExpired = 0;
    for (int i = 0; i < typist.Steps(); ++i)
    {
        typist.Type(pDoc);
        // Now and then the pause is over: a check starts (or, while one runs, waits for it).
        if (Pick(0, 9) == 0 && CountsDown(*pDriver))
        {
            Expire(*pDriver);
            ++nExpired;
        }
        if (Pick(0, 4) == 0)
            Pump(Pick(0, 3));
    }
    ASSERT_TRUE(PumpUntil([&] { return !pDriver->IsBusy(); }, 60000));
    Pump(20);
    InsertAt(pDoc, 0, 0, L" ");
    const VS aLast = CheckNow(*pDriver, sPath);
    EXPECT_GT(pDriver->GetCheckCount(), 1) << nExpired << " expiries";
    EXPECT_EQ(Checks().GetDestroyedOffUIThread(), nOffBefore);

    // The same text in a document of its own, checked once.
    const std::string sText = Win::ToUtf8(Buffer(pDoc).GetText(L"\n"));
    const std::shared_ptr<CCADocParser> pFresh = OpenChecked(L"fresh.html", sText);
    ASSERT_NE(pFresh, nullptr);
    EXPECT_EQ(CheckNow(*pFresh, PathOf(L"fresh.html")), aLast);
}

// A page of PHP functions, markup and style blocks, nBlocks of each.
std::string MixedPage(int nBlocks)
{
    std::string s = "<?php\n$a = 1;\n?>\n<html><body>\n";
    for (int i = 0; i < nBlocks; ++i)
    {
        const std::string n = std::to_string(i);
        s += "<?php function f" + n + "($x) { if ($x) { return $x + " + n + "; } return 0; } ?>\n";
        s += "<div class=\"c\"><p id=\"p" + n + "\">item <b>" + n + "</b></p></div>\n";
        s += "<style>p.c" + n + " { color: red; margin: 0; }</style>\n";
    }
    return s + "</body></html>\n";
}

// A check reads the text as it was when its countdown ended, whatever is typed before it has
// copied it: each check is held on its thread before it reads while seeded typing goes on, and
// its rows are those a fresh check of the text at its start gives. QM_FUZZ_SEED repeats a run,
// QM_FUZZ_STEPS sets the number of checks.
TEST_F(DocCheck, SeededTypingBeforeACheckHasReadItsTextLeavesItTheTextItStartedWith)
{
    CSeededTypist typist(153u, 20,
                         {L"<dvi>", L"</dvi>", L"<p>", L" role2=\"y\"", L"\n", L"x", L";", L"}", L"<?php $b = ; ?>",
                          L"<?php if ($a) { ?>", L"<style>b{colr:0}</style>"});
    SCOPED_TRACE(typist.Trace());
    const auto Pick = [&](int nFrom, int nTo) { return typist.Pick(nFrom, nTo); };
    const int nRounds = typist.Steps();
    QM::SDK::IDocument* pDoc = nullptr;
    const auto Type = [&] { typist.Type(pDoc); };
    const std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"copying.php", MixedPage(200), &pDoc);
    QM::SDK::IDocument* pFreshDoc = nullptr;
    const std::shared_ptr<CCADocParser> pFresh = OpenChecked(L"fresh.php", "<?php\n", &pFreshDoc);
    ASSERT_NE(pDriver, nullptr);
    ASSERT_NE(pFresh, nullptr);
    const std::wstring sPath = PathOf(L"copying.php"), sFreshPath = PathOf(L"fresh.php");
    // The batches of each file's last check, as they reach the errors manager.
    std::map<std::wstring, VS> batches;
    boost::signals2::scoped_connection added = Manager().sigErrorsAdded.connect(
        [&](const std::wstring& sFile, const std::vector<SCAError>& a)
        {
            const VS aTexts = Texts(a);
            batches[sFile].insert(batches[sFile].end(), aTexts.begin(), aTexts.end());
        });
    struct SGate
    {
        std::mutex mutex;
        std::condition_variable cond;
        bool bOpen = true;
        bool bWaiting = false;
    };
    const auto pGate = std::make_shared<SGate>();
    ASSERT_TRUE(PumpUntil([&] { return !pDriver->IsBusy(); }, 60000));
    pDriver->SetBeforeRead(
        [pGate]
        {
            std::unique_lock lock(pGate->mutex);
            pGate->bWaiting = true;
            pGate->cond.wait_for(lock, std::chrono::seconds(60), [&] { return pGate->bOpen; });
            pGate->bWaiting = false;
        });
    const auto Waiting = [&]
    {
        std::lock_guard lock(pGate->mutex);
        return pGate->bWaiting;
    };
    const auto Open = [&](bool bOpen)
    {
        std::lock_guard lock(pGate->mutex);
        pGate->bOpen = bOpen;
        pGate->cond.notify_all();
    };
    std::vector<std::pair<std::wstring, VS>> aChecked;
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        ASSERT_TRUE(PumpUntil([&] { return !pDriver->IsBusy(); }, 60000));
        // Typed, and at once the pause is over: no timer of the window's comes between.
        Type();
        const std::wstring sStart = Buffer(pDoc).GetText(L"\n");
        Open(false);
        batches.erase(sPath);
        const int nBefore = pDriver->GetCheckCount();
        Expire(*pDriver);
        ASSERT_TRUE(PumpUntil(Waiting, 60000)) << "the check did not reach its read";
        for (int i = Pick(1, 40); i > 0; --i)
        {
            Type();
            if (Pick(0, 5) == 0)
                Pump(Pick(0, 2));
        }
        EXPECT_NE(Buffer(pDoc).GetText(L"\n"), sStart);
        Open(true);
        ASSERT_TRUE(AwaitCheck(*pDriver, nBefore));
        aChecked.emplace_back(sStart, batches[sPath]);
    }
    ASSERT_TRUE(PumpUntil([&] { return !pDriver->IsBusy(); }, 60000));
    pDriver->SetBeforeRead(nullptr);

    // Each text again, alone in a document no one types into.
    std::set<VS> distinct;
    for (std::size_t i = 0; i < aChecked.size(); ++i)
    {
        QM::Editor::IDocBuffer& fresh = Buffer(pFreshDoc);
        QM::Editor::CTextIterator from = fresh.Begin(), to = fresh.End();
        fresh.DeleteText(from, to);
        fresh.InsertText(fresh.Begin(), aChecked[i].first);
        batches.erase(sFreshPath);
        const int nBefore = pFresh->GetCheckCount();
        Expire(*pFresh);
        ASSERT_TRUE(AwaitCheck(*pFresh, nBefore));
        EXPECT_EQ(batches[sFreshPath], aChecked[i].second) << "check " << i;
        distinct.insert(aChecked[i].second);
    }
    EXPECT_GT(distinct.size(), 3u) << "the typing hardly changed what the checks found";
}

// The one test that waits the real time: keys typed into the view a second apart, then the pause.
TEST_F(DocCheck, TypingPostponesTheCheckUntilThreeSecondsAfterTheLastKey)
{
    QM::SDK::IDocument* pDoc = nullptr;
    const std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"typed.html", "<p>\n\n</p>\n", &pDoc);
    ASSERT_NE(pDriver, nullptr);
    const std::wstring sPath = PathOf(L"typed.html");
    EXPECT_EQ(CheckNow(*pDriver, sPath), VS{});
    // Counted from here: the opening may have had a check of its own already (a slow build).
    const int nBefore = pDriver->GetCheckCount();
    auto* pView = dynamic_cast<CQuillmereView*>(pDoc->GetActiveView());
    ASSERT_NE(pView, nullptr);
    // The caret on the empty line, where the user types.
    QM::Editor::IViewEdit* pEdit = pDoc->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
    docPos.SetPos(0, 1);
    QM::Editor::CViewTextIterator caret = pEdit->GetViewBuffer()->Begin();
    caret.SetDocPos(docPos);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(caret, caret, false), true);
    QElapsedTimer sinceLastKey;
    for (const char ch : std::string("<dvi>"))
    {
        QTest::keyClick(pView->GetWidget(), ch);
        sinceLastKey.start();
        Pump(1000);
        EXPECT_EQ(pDriver->GetCheckCount(), nBefore) << "checked while typing, at '" << ch << "'";
    }
    ASSERT_TRUE(AwaitCheck(*pDriver, nBefore, 30000));
    EXPECT_GE(sinceLastKey.elapsed(), 2900) << "the check came before the pause was over";
    EXPECT_EQ(pDriver->GetCheckCount(), nBefore + 1);
    // The editor closed the tag as it was typed.
    EXPECT_EQ(Buffer(pDoc).GetText(L"\n"), L"<p>\n<dvi></dvi>\n</p>\n");
    EXPECT_EQ(FindingsOf(sPath), VS{L"2001 1:1-1:4"});
}

} // namespace
