// The view storages of a document frame in the running host: the name check, showing and hiding
// by the main pane's identifier, the lock of the inspector's browser, and the CSS code view.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/NullDocument.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "Interface/SDK/IToolBar.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;

class ViewStoragesHost : public CPreviewFixture
{
};

TEST_F(ViewStoragesHost, TheNameCheckRefusesScriptStyleTextXslAndSqlNames)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"names.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    auto* pCheck = dynamic_cast<QM::PagePeek::CViewStorageBase*>(pStorage->GetTextViewStorage());
    ASSERT_NE(pCheck, nullptr);
    const struct
    {
        const wchar_t* pszName;
        bool bAccepted;
    } cases[] = {
        {L"/s/a.js", false},    {L"/s/a.css", false},    {L"/s/a.txt", false},   {L"/s/a.xsl", false},
        {L"Untitled.js*", false}, {L"a.css*", false},    {L"a.txt*", false},     {L"a.xsl*", false},
        {L"/s/q.sql", false},   {L"/s/index.html", true}, {L"/s/index.php", true}, {L"a.CSS", true},
        {L".css", true},        {L"", false},             {L"a.sql*", true},      {L"page.html*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pCheck->IsNameAccepted(c.pszName), c.bAccepted) << Win::ToOsPath(c.pszName);
    EXPECT_TRUE(pCheck->IsAvailable());
    EXPECT_TRUE(pStorage->GetPreviewGroupStorage()->IsAvailable());

    // Which name is checked: the path, else the title (a new document has no path), and none at
    // all for a document of the database client, which answers IsSpecialDocument. That client
    // comes later; the stand-in answers as its documents will.
    struct CDocument : QM::Testing::CNullDocument<>
    {
        CDocument(bool bSpecial, std::wstring sPath, std::wstring sTitle)
            : CNullDocument(std::move(sPath)), m_bSpecial(bSpecial), m_sTitle(std::move(sTitle))
        {
        }
        bool IsSpecialDocument() override { return m_bSpecial; }
        std::wstring GetTitle() override { return m_sTitle; }
        bool m_bSpecial;
        std::wstring m_sTitle;
    };
    const struct
    {
        bool bSpecial;
        const wchar_t* pszPath;
        const wchar_t* pszTitle;
        bool bAccepted;
    } documents[] = {
        {true, L"/s/index.html", L"/s/index.html", false}, // a database document, whatever its name
        {true, L"", L"Query 1", false},
        {false, L"", L"Untitled1.css*", false},           // a new document by its title
        {false, L"", L"Untitled1.html*", true},
        {false, L"", L"", false},
        {false, L"/s/index.html", L"a.css", true},         // the path decides when there is one
        {false, L"/s/a.css", L"index.html", false},
    };
    for (const auto& d : documents)
    {
        CDocument document(d.bSpecial, d.pszPath, d.pszTitle);
        EXPECT_EQ(pCheck->IsDocumentAccepted(&document), d.bAccepted)
            << Win::ToOsPath(d.pszPath) << " / " << Win::ToOsPath(d.pszTitle);
    }
    EXPECT_FALSE(pCheck->IsDocumentAccepted(nullptr));
}

TEST_F(ViewStoragesHost, AStyleSheetOffersNoPreviewEditedOrNot)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"style.css", "p { color: red }\n");
    ASSERT_NE(pStorage, nullptr);
    ASSERT_NE(pStorage->GetPreviewGroupStorage(), nullptr);
    EXPECT_FALSE(pStorage->GetPreviewGroupStorage()->IsAvailable());
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), "x");
    EXPECT_FALSE(pStorage->GetPreviewGroupStorage()->IsAvailable());
    pStorage->SwitchToGroup(1);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 0) << "the preview is not switched to";
    EXPECT_EQ(pStorage->GetModeSelectToolBar() != nullptr, true);
}

TEST_F(ViewStoragesHost, TheShownWindowCarriesTheMainPaneIdentifierAndAloneFillsTheFrame)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"panes.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    auto* pText = dynamic_cast<Win::CWnd*>(pStorage->GetTextView());
    ASSERT_NE(pText, nullptr);
    const Win::RECT rcText = pText->GetWindowRect();
    EXPECT_EQ(pText->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);

    pStorage->SwitchToGroup(1);
    QM::PagePeek::CWebBrowserView* pBrowser = BrowserOf(pStorage);
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(pBrowser->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    EXPECT_TRUE(pBrowser->IsWindowVisible());
    EXPECT_EQ(pText->GetDlgCtrlID(), QM::PagePeek::kHiddenPaneId);
    EXPECT_FALSE(pText->IsWindowVisible());
    // The browser takes the place the text view had; the hidden text view is out of the layout.
    const Win::RECT rcHidden = pText->GetWindowRect();
    const Win::RECT rcBrowser = pBrowser->GetWindowRect();
    EXPECT_EQ(rcBrowser.left, rcHidden.left);
    EXPECT_EQ(rcBrowser.top, rcHidden.top);
    EXPECT_EQ(rcBrowser.right, rcHidden.right);
    EXPECT_EQ(rcBrowser.bottom, rcHidden.bottom);
    EXPECT_EQ(rcBrowser.right - rcBrowser.left, rcText.right - rcText.left);
    pText->MoveWindow(Win::RECT{0, 0, 10, 10});
    FrameOf(m_pDocument)->RecalcLayout();
    EXPECT_EQ(pText->GetWindowRect().right - pText->GetWindowRect().left, 10);
    EXPECT_EQ(pBrowser->GetWindowRect().bottom, rcBrowser.bottom);
    EXPECT_EQ(FrameOf(m_pDocument)->GetActiveView(), static_cast<QM::SDK::IView*>(pBrowser));

    pStorage->SwitchToGroup(0);
    EXPECT_EQ(pBrowser->GetDlgCtrlID(), QM::PagePeek::kHiddenPaneId);
    EXPECT_FALSE(pBrowser->IsWindowVisible());
    EXPECT_EQ(pText->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    EXPECT_TRUE(pText->IsWindowVisible());
    EXPECT_EQ(FrameOf(m_pDocument)->GetActiveView(), pStorage->GetTextView());
}

// The URL box shows with the preview and hides with the code, and a layout of the navigate
// toolbar in between (the frame resized, say) does not bring it back.
TEST_F(ViewStoragesHost, TheUrlBoxShowsOnlyWithThePreview)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"urlbox.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(1);
    ASSERT_TRUE(WaitForPage(BrowserOf(pStorage), L"urlbox.html"));
    QM::PagePeek::CNavigateToolBar* pBar = pStorage->GetNavigateToolBar();
    auto* pBarWnd = dynamic_cast<Win::CWnd*>(pBar->GetToolBar());
    ASSERT_NE(pBarWnd, nullptr);
    QLineEdit* pEdit = pBarWnd->GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    auto shown = [&]
    {
        DocTest::Pump(20);
        return pEdit->isVisible();
    };
    EXPECT_TRUE(shown());
    for (int i = 0; i < 2; ++i)
    {
        pStorage->SwitchToGroup(0);
        EXPECT_FALSE(shown()) << "round " << i;
        pBar->RecalcLayout(pBar->GetClientSize().cx);
        FrameOf(m_pDocument)->RecalcLayout();
        EXPECT_FALSE(shown()) << "round " << i;
        pStorage->SwitchToGroup(1);
        EXPECT_TRUE(shown()) << "round " << i;
    }
}

TEST_F(ViewStoragesHost, TheInspectorsBrowserIsLockedWhenFirstShownUnderTheInspectorAndThePreviewsNever)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"locks.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(1);
    QM::PagePeek::CWebBrowserView* pPreview = BrowserOf(pStorage);
    ASSERT_TRUE(WaitForPage(pPreview, L"locks.html"));
    EXPECT_FALSE(pPreview->IsNavigationLocked());
    EXPECT_TRUE(pPreview->IsShowingStatusText());

    // The inspector mode shows the inspector's browser storage.
    pStorage->SwitchToGroup(2);
    ASSERT_TRUE(pStorage->IsInspectorActive());
    QM::PagePeek::CViewStorageBrowserIE* pBrowserStorage = pStorage->GetBrowserViewStorage();
    QM::PagePeek::CBrowserBase* pInspectorBrowser = pBrowserStorage->GetBrowser();
    ASSERT_NE(pInspectorBrowser, nullptr);
    EXPECT_TRUE(pInspectorBrowser->IsNavigationLocked());
    EXPECT_FALSE(pInspectorBrowser->IsShowingStatusText());
    EXPECT_EQ(pInspectorBrowser->GetLinkedView(),
              dynamic_cast<QM::PagePeek::CViewStorageCode*>(pStorage->GetTextViewStorage())->GetStandartView());
    EXPECT_FALSE(pPreview->IsNavigationLocked());
    pStorage->SwitchToGroup(0);
}

TEST_F(ViewStoragesHost, TheCssStoragesEditorIsParsedAsCssWhateverItsDocumentsName)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"css.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CViewStorageCodeCSS* pCss = pStorage->GetCSSViewStorage();
    EXPECT_EQ(pCss->GetUniqueName(), L"CSS Code");
    ASSERT_TRUE(pCss->Init());
    pCss->Activate(nullptr, false);
    ASSERT_NE(pCss->GetStandartView(), nullptr);
    QM::SDK::IDocument* pContent = pCss->GetContentDocument();
    ASSERT_NE(pContent, nullptr);
    EXPECT_NE(pContent, m_pDocument);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    ASSERT_NE(pParser, nullptr);
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = pParser->GetSynxDocManager()->GetDocument(pContent);
    ASSERT_NE(pParsed, nullptr);
    EXPECT_EQ(pParsed->GetFactoryName(), L"CSSSynxDocFactory");
    EXPECT_EQ(pCss->GetWindow()->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    pCss->Deactivate(nullptr);
    EXPECT_EQ(pCss->GetWindow()->GetDlgCtrlID(), QM::PagePeek::kHiddenPaneId);
}

} // namespace
