// The finder handed the find user interface: its results go to the "Search Result" bar's window
// from then on, find all brings that bar to the front, and the results window's commands work
// on it, stopping a run among them.
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/FindAllHost.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/SearchResultUI.h"

#include "Quillmere/Components/FindReplComponent/Ui/OutputWndContextMenuHandler.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"

using namespace DocTest;
using namespace QM::Find;

class CSearchResultBar : public CFindAllInHost
{
protected:
    void SetUp() override
    {
        CFindAllInHost::SetUp();
        m_pUI = &FindTest::CSearchResultUI::Of(Host());
        m_pBars = dynamic_cast<CDocBarManager*>(Host().GetMainFrame()->GetDocBarManager());
        ASSERT_NE(m_pBars, nullptr);
        m_pBar = dynamic_cast<CBar*>(m_pUI->GetOutputBar());
        ASSERT_NE(m_pBar, nullptr);
    }
    void TearDown() override
    {
        m_pFinder.reset();
        Pump(5);
        m_pUI->GetOutputWnd()->Clear();
        CFindAllInHost::TearDown();
    }

    bool BarShown() const { return m_pBars->GetDockManager()->IsBarVisible(m_pBar); }
    void HideBar() { m_pBars->GetDockManager()->ShowBar(m_pBar, false, false); }
    // The lines of the "Search Result" window, as Lines() reads the frame's.
    std::vector<std::wstring> ResultLines()
    {
        QM::SDK::IOutputWnd* const pFrameWindow = std::exchange(m_pWindow, m_pUI->GetOutputWnd());
        std::vector<std::wstring> aLines = Lines();
        m_pWindow = pFrameWindow;
        return aLines;
    }

    FindTest::CSearchResultUI* m_pUI = nullptr;
    CDocBarManager* m_pBars = nullptr;
    CBar* m_pBar = nullptr;
};

TEST_F(CSearchResultBar, FindAllListsInTheBarsWindowAndBringsTheBarToTheFront)
{
    WriteFile(L"a.php", "<?php\n$x = 1;\nneedle();\n");
    WriteFile(L"b.php", "<?php\nneedle(); needle();\n");
    m_pWindow->AddLine(L"the frame's own line", QM::SDK::IOutputWnd::kindPlain);
    const int nFrameLines = m_pWindow->GetLineCount();
    m_pFinder->SetFindUI(m_pUI);
    EXPECT_EQ(m_pFinder->GetFindUI(), m_pUI);
    EXPECT_EQ(Output()->GetWindow(), m_pUI->GetOutputWnd());
    HideBar();
    ASSERT_FALSE(BarShown());

    Ask(L"needle", 0, kCustomFolders);
    FindAllAndWait();
    EXPECT_TRUE(BarShown());
    const std::vector<std::wstring> aLines = ResultLines();
    ASSERT_EQ(aLines.size(), 5u);
    EXPECT_EQ(aLines[0].rfind(L"Find all \"needle\"", 0), 0u);
    EXPECT_EQ(aLines.back(), L"Total found: 3    Matching files: 2    Total files searched: 2");
    // The frame's "Output" window is left alone.
    EXPECT_EQ(m_pWindow->GetLineCount(), nFrameLines);

    // A double click in the bar's window leads to the match.
    CFindOutputStatus* pFirst = Output()->GetResultAt(1);
    ASSERT_NE(pFirst, nullptr);
    CQuillmereDoc* pDoc = DoubleClick(m_pUI->GetOutputWnd(), 1);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetPathName(), pFirst->GetGroup()->GetFileName());
    EXPECT_EQ(TextOf(pDoc).substr(static_cast<size_t>(CaretOffset(pDoc)), 6), L"needle");

    // Replace all writes there too.
    Ask(L"needle", kMatchCase, kCustomFolders, L"pin");
    ReplaceAll();
    EXPECT_EQ(ResultLines().back(), L"Total replaced: 3    Matching files: 2    Total files searched: 2");
    EXPECT_EQ(m_pWindow->GetLineCount(), nFrameLines);
}

TEST_F(CSearchResultBar, TheStopCommandIsEnabledWhileARunGoesOnAndStopsIt)
{
    // Far more results than the window takes in at once: the worker waits for the window, so
    // the run is still on when it is looked at, however soon the files are read.
    std::string sMany = "<?php\n";
    for (int i = 0; i < 50; ++i)
        sMany += "// needle\n";
    for (int i = 0; i < 3000; ++i)
        WriteFile(L"f" + std::to_wstring(i) + L".php", sMany);
    m_pFinder->SetFindUI(m_pUI);
    std::unique_ptr<QM::SDK::ICommand> pStop(new CFindOutputStopFindAllCmd(m_pFinder.get(), 2));
    Ask(L"needle", 0, kCustomFolders);
    m_pFinder->FindAll();
    ASSERT_TRUE(PumpUntil([this] { return m_pFinder->IsFindAllRunning() || !m_pFinder->IsFindAllStarted(); }));
    ASSERT_TRUE(m_pFinder->IsFindAllRunning()) << "the run ended before it could be stopped";
    Win::CCmdUI running;
    pStop->UpdateUI(&running);
    EXPECT_TRUE(running.m_bEnabled);
    pStop->Execute(0);
    WaitForFindAll();
    EXPECT_EQ(ResultLines().back(), L"Find was stopped in progress.");
    Win::CCmdUI ended;
    pStop->UpdateUI(&ended);
    EXPECT_FALSE(ended.m_bEnabled);
}

// Only a live interface is taken, and only by a finder that has its application: the results
// window stays the one it had.
TEST_F(CSearchResultBar, ADeadInterfaceOrAFinderWithoutItsApplicationIsRefused)
{
    struct CGone : CFindReplUI
    {
        void Init(QM::SDK::IApplication*, CFinder*) override {}
        void Release() override { delete this; }
        QM::SDK::IBar* GetOutputBar() override { return nullptr; }
        QM::SDK::IOutputWnd* GetOutputWnd() override { return nullptr; }
        void CloseDialog() override {}
        void EnableFindAll(bool) override {}
    };
    CFindReplUI* pGone = new CGone;
    pGone->Release();
    CFinder unready;
    struct SCase
    {
        const char* szWhat;
        CFinder* pFinder;
        CFindReplUI* pUI;
    };
    const std::vector<SCase> aCases = {
        {"no interface", m_pFinder.get(), nullptr},
        {"a destroyed interface", m_pFinder.get(), pGone},
        {"a finder not initialised", &unready, m_pUI},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        QM::SDK::IOutputWnd* pBefore = c.pFinder->GetOutputManager()->GetWindow();
        EXPECT_THROW(c.pFinder->SetFindUI(c.pUI), QM::Base::CAccessViolation);
        EXPECT_EQ(c.pFinder->GetOutputManager()->GetWindow(), pBefore);
        EXPECT_EQ(c.pFinder->GetFindUI(), nullptr);
    }
    // The finder goes on writing to the window it had.
    WriteFile(L"a.php", "needle\n");
    Ask(L"needle", 0, kCustomFolders);
    FindAllAndWait();
    EXPECT_EQ(LastLine(), L"Total found: 1    Matching files: 1    Total files searched: 1");
}
