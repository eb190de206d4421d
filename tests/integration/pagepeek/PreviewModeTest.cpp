// The code and preview modes of a document frame in the running host, with the real engine
// offscreen: a page shown and brought up to date from its editor, a PHP page through the local
// PHP server, the groups' own rules, and the pages ShowText writes.

#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CFrameStorage;

class PreviewModeHost : public CPreviewFixture
{
};

// The files of the private temporary folder that ShowText writes.
std::vector<std::string> PageFiles()
{
    std::vector<std::string> aFiles;
    const std::string sFolder = Win::ToOsPath(Web::GetPrivateTempFolder());
    if (DIR* pDir = ::opendir(sFolder.c_str()))
    {
        while (const dirent* pEntry = ::readdir(pDir))
            if (std::string(pEntry->d_name).rfind("$$$", 0) == 0)
                aFiles.push_back(sFolder + "/" + pEntry->d_name);
        ::closedir(pDir);
    }
    return aFiles;
}

TEST_F(PreviewModeHost, AnHtmlFrameOffersCodeAndPreviewAndAnEditShowsInThePreview)
{
    CFrameStorage* pStorage = OpenPage(L"page.html", "<html><body><h1>First text</h1></body></html>\n");
    ASSERT_NE(pStorage, nullptr);
    ASSERT_EQ(pStorage->GetGroups().size(), 3u);
    EXPECT_EQ(pStorage->GetGroups()[0]->GetUniqueName(), L"View in code");
    EXPECT_EQ(pStorage->GetGroups()[1]->GetUniqueName(), L"Preview");
    EXPECT_EQ(pStorage->GetGroups()[2]->GetUniqueName(), L"Toogle inspector");
    EXPECT_EQ(pStorage->GetGroupViewStorage(), pStorage->GetGroups()[0].get());
    EXPECT_EQ(BrowserImpl()->GetCurrentWebBrowserView(),
              dynamic_cast<QM::PagePeek::IWebBrowserModeView*>(PreviewGroup(pStorage)));

    // Alt+Right: the preview shows the saved page.
    Win::MSG msg{};
    msg.message = Win::WM_SYSKEYDOWN;
    msg.wParam = Win::VK_RIGHT;
    FrameOf(m_pDocument)->PreTranslateMessage(&msg);
    // The switch comes once the key has been handled.
    EXPECT_EQ(pStorage->GetCurrentIndex(), 0);
    DocTest::Pump(20);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 1);
    QM::PagePeek::CWebBrowserView* pBrowser = BrowserOf(pStorage);
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_TRUE(pBrowser->HasEngine()) << Web::CWebView::GetEngineError();
    ASSERT_TRUE(WaitForPage(pBrowser, L"page.html"));
    EXPECT_EQ(PageText(pBrowser), L"First text");
    // The inspector's view of the same page.
    {
        std::unique_ptr<QM::PagePeek::CHtmlDomDocumentWrap> pDocument(pBrowser->GetDomDocument());
        ASSERT_TRUE(pDocument);
        EXPECT_EQ(pDocument->GetBody()->GetFirstElementByTagName(L"h1")->GetInnerHTML(), L"First text");
    }
    EXPECT_EQ(pBrowser->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    EXPECT_TRUE(pBrowser->IsWindowVisible());
    auto* pTextView = dynamic_cast<Win::CWnd*>(m_pDocument->GetActiveView());
    ASSERT_NE(pTextView, nullptr);
    EXPECT_EQ(pTextView->GetDlgCtrlID(), QM::PagePeek::kHiddenPaneId);
    EXPECT_FALSE(pTextView->IsWindowVisible());
    EXPECT_EQ(pBrowser->GetBrowserDocument()->GetPathName(), L"page.html");
    // The host's commands still act on the frame's document while its preview is on show.
    EXPECT_EQ(DocTest::Manager().GetActiveDocument(), m_pDocument);
    EXPECT_EQ(m_pDocument->GetActiveView(), pStorage->GetTextView());

    // Back to the code, an edit, and the preview again: the saved new text.
    pStorage->SwitchToGroup(0);
    EXPECT_TRUE(pTextView->IsWindowVisible());
    EXPECT_EQ(pTextView->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    EXPECT_EQ(FrameOf(m_pDocument)->GetActiveView(), m_pDocument->GetActiveView());
    DocTest::PutCaret(m_pDocument, 26, 0);
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), " and more");
    ASSERT_TRUE(m_pDocument->IsModified());
    pStorage->SwitchToGroup(1);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return PageText(pBrowser) == L"First text and more"; }))
        << Win::ToOsPath(PageText(pBrowser));
    EXPECT_FALSE(m_pDocument->IsModified()) << "the preview shows the saved file";
    EXPECT_EQ(Read(L"page.html"), "<html><body><h1>First text and more</h1></body></html>\n");
}

TEST_F(PreviewModeHost, APhpPageIsPreviewedThroughTheLocalPhpServer)
{
    CFrameStorage* pStorage = OpenPage(L"index.php", "<p><?php echo 6 * 7, ' from PHP'; ?></p>\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CWebBrowserView* pBrowser = ShowPreview(pStorage, L"index.php");
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(pBrowser->GetLocationUrl().rfind(L"http://127.0.0.1:", 0), 0u) << Win::ToOsPath(pBrowser->GetLocationUrl());
    EXPECT_EQ(PageText(pBrowser), L"42 from PHP");
}

// The server and the engine read the file: a modified page is saved first, and the status bar
// says so; an unchanged one is not written again.
TEST_F(PreviewModeHost, OnlyAModifiedPageIsSavedBeforeThePreviewAndTheStatusBarSaysSo)
{
    CFrameStorage* pStorage = OpenPage(L"saved.php", "<?php echo 'a';\n");
    ASSERT_NE(pStorage, nullptr);
    const std::string sPath = Win::ToOsPath(File(L"saved.php"));
    // An old time on the file: a write shows as a new one.
    const struct timespec aOld[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, sPath.c_str(), aOld, 0), 0);
    auto mtimeOf = [&sPath]
    {
        struct stat st{};
        ::stat(sPath.c_str(), &st);
        return st.st_mtim.tv_sec;
    };
    QM::PagePeek::CWebBrowserView* pBrowser = ShowPreview(pStorage, L"saved.php");
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(PageText(pBrowser), L"a");
    EXPECT_EQ(mtimeOf(), 1000000000) << "an unchanged page was written again";
    EXPECT_EQ(pBrowser->GetNoteText(), L"");

    pStorage->SwitchToGroup(0);
    DocTest::PutCaret(m_pDocument, 0, 1);
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), "echo 'b';");
    ASSERT_TRUE(m_pDocument->IsModified());
    pStorage->SwitchToGroup(1);
    EXPECT_FALSE(m_pDocument->IsModified());
    EXPECT_EQ(pBrowser->GetNoteText(), L"Saved for the preview: saved.php");
    EXPECT_NE(mtimeOf(), 1000000000);
    EXPECT_EQ(Read(L"saved.php"), "<?php echo 'a';\necho 'b';");
    EXPECT_TRUE(DocTest::PumpUntil([&] { return PageText(pBrowser) == L"ab"; })) << Win::ToOsPath(PageText(pBrowser));
    // Back in the code the word about the save goes with the preview.
    pStorage->SwitchToGroup(0);
    EXPECT_EQ(pBrowser->GetNoteText(), L"");
}

TEST_F(PreviewModeHost, ShowTextLeavesOnePageFileAndNoneOnceTheFrameCloses)
{
    CFrameStorage* pStorage = OpenPage(L"shown.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(1);
    QM::PagePeek::CGroupViewStoragePreview* pGroup = PreviewGroup(pStorage);
    QM::PagePeek::CWebBrowserView* pBrowser = BrowserOf(pStorage);
    ASSERT_TRUE(WaitForPage(pBrowser, L"shown.html"));
    const std::size_t nBefore = PageFiles().size();

    pGroup->ShowText(L"<p>one \u00e9\U0001F600</p>");
    const std::wstring sFirst = pGroup->GetPageFile();
    ASSERT_TRUE(WaitForPage(pBrowser, L"$$$"));
    EXPECT_EQ(PageText(pBrowser), L"one \u00e9\U0001F600");
    pGroup->ShowText(L"<p>two</p>");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return PageText(pBrowser) == L"two"; }));
    EXPECT_NE(pGroup->GetPageFile(), sFirst) << "a name of its own each time";
    EXPECT_EQ(PageFiles().size(), nBefore + 1);
    struct stat st{};
    EXPECT_NE(::stat(Win::ToOsPath(sFirst).c_str(), &st), 0) << "the first page file is gone";
    // UTF-16 big-endian after its byte-order mark.
    std::ifstream in(Win::ToOsPath(pGroup->GetPageFile()), std::ios::binary);
    const std::string sBytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(sBytes.substr(0, 4), std::string("\xFE\xFF\x00<", 4));

    m_pDocument->Close();
    DocTest::Pump(50);
    EXPECT_EQ(PageFiles().size(), nBefore);
}

TEST_F(PreviewModeHost, GroupsDropFailingChildrenAndSwitchOnlyToChildrenTheyHave)
{
    CFrameStorage* pStorage = OpenPage(L"groups.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CUIManager* pUI = UI();

    // A child whose Init fails, as a browser storage whose browser cannot be made.
    struct CFailing : QM::PagePeek::CViewStorageBrowser
    {
        using CViewStorageBrowser::CViewStorageBrowser;
        bool Init() override { return false; }
    };
    QM::PagePeek::CGroupViewStorage lonely(pUI, pStorage, 1);
    lonely.AddViewStorage(new CFailing(pUI, pStorage), true);
    EXPECT_FALSE(lonely.Init());
    EXPECT_TRUE(lonely.GetChildren().empty());
    EXPECT_EQ(lonely.GetCurrentChild(), nullptr);
    // One failing child of two: the other stays, and so does the group.
    QM::PagePeek::CGroupViewStorage pair(pUI, pStorage, 1);
    auto* pKept = new QM::PagePeek::CViewStorageBrowserPreviewIE(pUI, pStorage);
    pair.AddViewStorage(new CFailing(pUI, pStorage), true);
    pair.AddViewStorage(pKept, false);
    EXPECT_TRUE(pair.Init());
    ASSERT_EQ(pair.GetChildren().size(), 1u);
    EXPECT_EQ(pair.GetChildren()[0].get(), pKept);

    // The preview group is not current: a switch changes its current child and shows nothing.
    QM::PagePeek::CGroupViewStoragePreview* pGroup = PreviewGroup(pStorage);
    auto* pSecond = new QM::PagePeek::CViewStorageBrowserPreviewIE(pUI, pStorage);
    struct CNamed : QM::PagePeek::CViewStorageBrowserPreviewIE
    {
        using CViewStorageBrowserPreviewIE::CViewStorageBrowserPreviewIE;
        std::wstring GetUniqueName() override { return L"Second"; }
    };
    delete pSecond;
    auto* pNamed = new CNamed(pUI, pStorage);
    pGroup->AddViewStorage(pNamed, false);
    ASSERT_TRUE(pNamed->Init());
    pGroup->SwitchTo(L"Second");
    EXPECT_EQ(pGroup->GetCurrentChild(), pNamed);
    EXPECT_FALSE(pNamed->IsCreated()) << "nothing shown";
    // A name no child has: the error, and the current child stays.
    try
    {
        pGroup->SwitchTo(L"Nobody");
        ADD_FAILURE() << "switched to a child that is not there";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Critical error: pViewStorage != NULL");
        EXPECT_EQ(e.GetLine(), 129);
        EXPECT_EQ(e.GetFile(), "components\\Ui\\ViewStorage\\GroupViewStorage");
    }
    EXPECT_EQ(pGroup->GetCurrentChild(), pNamed);
    // Two children of one name are refused.
    EXPECT_THROW(pGroup->AddViewStorage(new CNamed(pUI, pStorage), false), QM::Base::CCriticalError);
    EXPECT_THROW(pGroup->AddViewStorage(nullptr, false), QM::Base::CCriticalError);
    pGroup->SwitchTo(pGroup->GetBrowserStorage()->GetUniqueName());
}

// The frame offers only the modes whose groups agree to start: a group whose only child fails
// is dropped from the frame, one that keeps a child stays.
TEST_F(PreviewModeHost, AFrameDropsTheGroupsWhoseInitFails)
{
    UI()->SetBuildsModes(false);
    struct SRestore
    {
        ~SRestore() { UI()->SetBuildsModes(true); }
    } restore;
    CFrameStorage* pStorage = OpenPage(L"bare.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    ASSERT_TRUE(pStorage->GetGroups().empty());
    QM::PagePeek::CUIManager* pUI = UI();
    struct CFailing : QM::PagePeek::CViewStorageBrowser
    {
        using CViewStorageBrowser::CViewStorageBrowser;
        bool Init() override { return false; }
    };
    auto* pKept = new QM::PagePeek::CGroupViewStorage(pUI, pStorage, 0);
    pKept->AddViewStorage(new CFailing(pUI, pStorage), false);
    pKept->AddViewStorage(new QM::PagePeek::CViewStorageBrowserPreviewIE(pUI, pStorage), true);
    auto* pDropped = new QM::PagePeek::CGroupViewStorage(pUI, pStorage, 1);
    pDropped->AddViewStorage(new CFailing(pUI, pStorage), true);
    pStorage->AddGroupViewStorage(pKept);
    pStorage->AddGroupViewStorage(pDropped);
    pStorage->InitGroups();
    ASSERT_EQ(pStorage->GetGroups().size(), 1u);
    EXPECT_EQ(pStorage->GetGroups()[0].get(), pKept);
    EXPECT_EQ(pKept->GetChildren().size(), 1u);
    EXPECT_EQ(pStorage->GetGroupIndex(pKept), 0);
}

} // namespace
