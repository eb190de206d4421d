// The inspector as every frame of an HTML page has it, in the running host offscreen: started and
// stopped by the frame's mode, its fillers in order, a real click in the page showing the
// element's rules in the CSS pane with the losing declaration struck through, a value typed into
// the pane written into its style sheet as one undo step and shown by the page, a style sheet
// saved in its own frame shown when the page comes back, and the frame closed while inspecting.

#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/PagePeek/IInspectorHandler.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/OverridenMng.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Inspector/StateSystem/InspectorStates.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"
#include "PagePeek/components/WebBrowserComponent.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/Gui/CmdUI.h"
#include "tests/integration/pagepeek/InspectorWiringHost.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace InspectorAssembledTest
{

// How long the page may take to show what its sheet or an edit gives it: on two busy cores, with
// the browser's own processes beside the program, a restyle has taken more than ten seconds.
constexpr int kPageWaitMs = 30000;

using namespace InspectorWiringTest;

// A site of the size the user edits by hand: a style block, a linked sheet whose rules win over
// the block's, an inline style and a table.
const char* const kSheet = "/* site */\nh1 { color: rgb(25, 0, 0); margin: 0 }\nh1.title { color: rgb(0, 0, 20) }\n"
                           "td { padding: 2px }\n";
const char* const kPage = "<!DOCTYPE html>\n"
                          "<html><head>\n"
                          "<style>h1 { font-size: 40px; color: rgb(1, 2, 3) }</style>\n"
                          "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
                          "</head><body>\n"
                          "<h1 id=\"head\" class=\"title\">Heading</h1>\n"
                          "<p id=\"para\" style=\"padding: 3px\">Some text.</p>\n"
                          "<table id=\"tab\"><tr><td id=\"cell\">cell</td></tr></table>\n"
                          "<p id=\"last\">end</p>\n"
                          "</body></html>\n";

class AssembledHost : public InspectorWiringHost
{
protected:
    bool WiresItsOwnInspector() const override { return false; }

    // The site written, the page opened as the user opens it; the frame still shows its code.
    bool OpenSite(const std::wstring& sName = L"page.html", const std::string& sPage = kPage)
    {
        Write(L"css/site.css", kSheet);
        Write(sName, sPage);
        m_pDoc = Open(sName, sPage);
        m_pDocument = dynamic_cast<QM::SDK::IDocument*>(m_pDoc);
        if (!m_pDocument)
            return false;
        Activate(m_pDocument);
        // A window of a user's size: the panes show what the tests look at without scrolling.
        if (QWidget* pMain = DocTest::Host().GetMainFrame()->GetFrameWnd()->GetWidget(); pMain->width() < 1200)
        {
            pMain->resize(1400, 1000);
            DocTest::Pump(50);
        }
        m_pFrame = CurrentStorage();
        m_pBrowser = m_pFrame ? dynamic_cast<CWebBrowserView*>(m_pFrame->GetBrowserViewStorage()->GetBrowser())
                              : nullptr;
        m_pCSS = m_pFrame ? m_pFrame->GetCSSViewStorage() : nullptr;
        return Inspector() != nullptr && m_pBrowser && m_pCSS;
    }
    CInspector* Inspector() const
    {
        return m_pFrame && m_pFrame->GetPreviewDocument() ? m_pFrame->GetPreviewDocument()->GetInspectorImpl()
                                                          : nullptr;
    }
    CViewContentManagerStorageWithCSS* Storage() const { return Inspector()->GetViewContentManagerStorage(); }
    // The main window active, as the user's is, so that keys go to the widget with the focus.
    QWidget* ActivatedMainWindow()
    {
        QWidget* pMain = DocTest::Host().GetMainFrame()->GetFrameWnd()->GetWidget();
        pMain->activateWindow();
        return QTest::qWaitForWindowActive(pMain) ? pMain : nullptr;
    }
    // Alt and an arrow, as the frame's window gets them.
    void AltArrow(bool bRight)
    {
        Win::MSG msg{};
        msg.message = Win::WM_SYSKEYDOWN;
        msg.wParam = bRight ? Win::VK_RIGHT : Win::VK_LEFT;
        FrameOf(m_pDocument)->PreTranslateMessage(&msg);
        DocTest::Pump(0);
    }
    // Code to the preview to the inspector, the page built there.
    bool ToInspector()
    {
        while (m_pFrame->GetGroupViewStorage() != m_pFrame->GetInspectorGroupStorage())
        {
            const CGroupViewStorage* pBefore = m_pFrame->GetGroupViewStorage();
            AltArrow(true);
            if (m_pFrame->GetGroupViewStorage() == pBefore)
                return false;
        }
        return WaitBuilt();
    }
    std::shared_ptr<CHTMLDOMContentNode> Element(const std::wstring& sId)
    {
        return ElementOf(Storage()->GetHTMLDOMManager()->GetDOMContent(), sId);
    }
    // A real click of the left button in the middle of the page's element, once the inspector
    // knows the element: the page takes a rebuild's styles before the inspector has matched the
    // rebuilt elements, so a page that already shows a style may have nothing to click yet.
    bool ClickElement(const std::wstring& sId)
    {
        std::shared_ptr<CHTMLDOMContentNode> pNode;
        if (!DocTest::PumpUntil([&] { return (pNode = Element(sId)) != nullptr; }, kPageWaitMs))
            return false;
        const Win::RECT r = pNode->GetElement()->GetBoundingRect();
        QWidget* pWidget = m_pBrowser->GetWidget();
        QApplication::setActiveWindow(pWidget->window());
        QTest::mouseClick(pWidget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          pWidget->mapTo(pWidget->window(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        return true;
    }
    // A click on the heading, then on the paragraph, puts the source caret on the clicked
    // element's own tag.
    void ExpectClicksOnHeadingAndParagraphFindTheirTags()
    {
        for (const auto& [szId, szTag] : {std::pair{L"head", L"<h1 id=\"head\""}, std::pair{L"para", L"<p id=\"para\""}})
        {
            SCOPED_TRACE(Narrow(szId));
            const int nLine = LineOf(TextOf(m_pDocument), szTag);
            ASSERT_TRUE(ClickElement(szId));
            EXPECT_TRUE(DocTest::PumpUntil([&] { return DocTest::CaretOf(m_pDocument).y == nLine; }, 15000))
                << "the caret is on line " << DocTest::CaretOf(m_pDocument).y << ", the tag on " << nLine;
        }
    }
    // The pane shows the clicked element's rules and has parsed them (until then its text is the
    // highlight's, which no edit follows).
    bool PaneShows(const std::wstring& sText)
    {
        return DocTest::PumpUntil(
            [&]
            {
                return PaneText().find(sText) != std::wstring::npos &&
                       Storage()->GetDynCSSManager()->GetDynContent()->GetState() == 0;
            },
            15000);
    }
    // The page opened and inspected, its linked sheet open, the element clicked and its rules
    // shown with the text in the pane; the sheet's document.
    void ClickedWithTheSheetOpen(const std::wstring& sId, const std::wstring& sShown, QM::SDK::IDocument*& pSheet)
    {
        ASSERT_TRUE(OpenSite());
        ASSERT_TRUE(ToInspector());
        ASSERT_TRUE(DocTest::PumpUntil([&] { return (pSheet = OpenDocumentOf(L"css/site.css")) != nullptr; }, 15000));
        ASSERT_TRUE(ClickElement(sId));
        ASSERT_TRUE(PaneShows(sShown)) << Narrow(PaneText());
    }
    // Keys typed into the pane after the text there reach the sheet, which then holds sWritten.
    void TypedAfterReachTheSheet(const std::wstring& sAfter, const std::string& sKeys, QM::SDK::IDocument* pSheet,
                                 const std::wstring& sWritten)
    {
        ASSERT_TRUE(CaretAfter(sAfter)) << Narrow(PaneText());
        TypeInPane(sKeys);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(sWritten) != std::wstring::npos; },
                                       kPageWaitMs))
            << Narrow(TextOf(pSheet));
    }
    // The inspector shown, the heading clicked and the two digits of its style block's
    // "font-size : 40px" selected in the CSS pane with the keyboard; the pane's widget.
    void SelectTheHeadingsFontSizeDigits(QWidget*& pPaneWidget)
    {
        ASSERT_TRUE(ToInspector());
        ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"fontSize") == L"40px"; }, kPageWaitMs))
            << Narrow(Computed(L"head", L"fontSize"));
        ASSERT_TRUE(ClickElement(L"head"));
        ASSERT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
        ASSERT_TRUE(CaretAfter(L"font-size : ")) << Narrow(PaneText());
        pPaneWidget = dynamic_cast<CQuillmereView*>(m_pCSS->GetStandartView())->GetWidget();
        PaneEdit()->GetWnd()->sigSetFocus(nullptr);
        QTest::keyClick(pPaneWidget, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(pPaneWidget, Qt::Key_Right, Qt::ShiftModifier);
    }
    int LineOf(const std::wstring& sText, const std::wstring& sPart)
    {
        const std::size_t n = sText.find(sPart);
        return n == std::wstring::npos ? -1 : int(std::count(sText.begin(), sText.begin() + std::ptrdiff_t(n), L'\n'));
    }
    // Whether the pane draws the characters from (x, y) on, nLength of them, struck through: a
    // pixel row in the middle of their cells where ink runs across nearly all of them (letters
    // alone leave gaps in every row).
    bool DrawnStruck(int x, int y, int nLength)
    {
        QM::Editor::IViewEdit* pEdit = PaneEdit();
        // The line brought into the pane's sight (the caret at its start), however small the
        // pane is.
        QM::Editor::CTextIterator lineStart = pEdit->GetDocBuffer()->Begin();
        lineStart.SetPos(0, y);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(lineStart, lineStart)), true);
        DocTest::Pump(0);
        const Win::POINT from = DocTest::CellPoint(pEdit, x, y);
        const Win::POINT to = DocTest::CellPoint(pEdit, x + nLength - 1, y);
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        const Win::RECT cell = (*it).rc;
        const int nWidth = cell.right - cell.left;
        const int nHeight = cell.bottom - cell.top;
        // CellPoint stands two pixels inside the cell.
        const int nLeft = from.x - 2;
        const int nRight = to.x - 2 + nWidth;
        const int nTop = from.y - 2;
        QWidget* pWidget = dynamic_cast<CQuillmereView*>(m_pCSS->GetStandartView())->GetWidget();
        pWidget->repaint();
        const QImage image = pWidget->grab().toImage();
        if (nLeft < 0 || nTop < 0 || nRight + 1 >= image.width() || nTop + nHeight >= image.height())
        {
            ADD_FAILURE() << "the pane's line " << y << " is out of its sight: " << nLeft << "," << nTop << " to "
                          << nRight << "," << nTop + nHeight << " in " << image.width() << "x" << image.height();
            return false;
        }
        const QRgb background = image.pixel(nRight + 1, nTop + 1);
        for (int row = nTop + nHeight / 4; row < nTop + nHeight * 3 / 4; ++row)
        {
            int nInk = 0;
            for (int col = nLeft; col < nRight; ++col)
                if (image.pixel(col, row) != background)
                    ++nInk;
            if (nInk * 10 >= (nRight - nLeft) * 9)
                return true;
        }
        return false;
    }
};

TEST_F(AssembledHost, TheModeStartsAndStopsTheInspectorAndRefreshRefillsOnceStarted)
{
    ASSERT_TRUE(OpenSite());
    CInspector* pInspector = Inspector();
    // The frame's inspector is the one the component answers for the current frame.
    EXPECT_EQ(Browser()->GetCurrentInspector(), pInspector);
    EXPECT_EQ(m_pFrame->GetPreviewDocument()->GetInspector(), pInspector);
    EXPECT_FALSE(pInspector->IsStarted());
    int nNotices = 0;
    boost::signals2::scoped_connection c =
        pInspector->GetMainFillerManager()->sigChangeNotificationBegins.connect([&] { ++nNotices; });
    pInspector->Refresh();
    EXPECT_EQ(nNotices, 0);
    // Nobody asked to carry out the inspector's notices: its machine moves all the same.
    EXPECT_TRUE(pInspector->GetInspectorHandlers()->GetHandlers().empty());
    EXPECT_TRUE(pInspector->GetInspectorHandlers()->GetSecondaryHandlers().empty());

    ASSERT_TRUE(ToInspector());
    EXPECT_TRUE(pInspector->IsStarted());
    EXPECT_EQ(pInspector->GetStateSystem()->GetCurrentState(), pInspector->GetStateSystem()->GetStartedState());
    EXPECT_EQ(pInspector->GetHTMLCodeViewContentManager(), Storage()->GetHTMLCodeManager());
    EXPECT_EQ(pInspector->GetHTMLDOMViewContentManager(), Storage()->GetHTMLDOMManager());

    AltArrow(false);
    EXPECT_FALSE(pInspector->IsStarted());
    EXPECT_EQ(pInspector->GetStateSystem()->GetCurrentState(), pInspector->GetStateSystem()->GetStopedState());
    // A paragraph typed into the source while the inspector is hidden: the page follows at the
    // next refresh.
    m_pFrame->SwitchToGroup(0);
    DocTest::PutCaret(m_pDocument, 0, LineOf(TextOf(m_pDocument), L"<p id=\"last\""));
    DocTest::Type(DocTest::ViewOf(m_pDoc), "<p id=\"late\">new</p>");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return m_pFrame->GetRefreshFlag() == 1; }, 15000))
        << "the source's parse did not reach the hidden inspector";
    const int nBefore = nNotices;
    pInspector->Refresh();
    EXPECT_GT(nNotices, nBefore);
    EXPECT_TRUE(WaitBuilt(L"late"));
}

// The engine starts the page's process in small steps on the window's thread; made to wait while
// the panes were made and the source parsed, the page came some 30 ms later. On the first switch
// the engine has told that the page's load began by the time the inspector starts (its panes not
// yet made), and the page is built as before.
TEST_F(AssembledHost, OnTheFirstSwitchThePagesLoadHasBegunWhenTheInspectorStarts)
{
    ASSERT_TRUE(OpenSite());
    struct CStartWatch : IInspectorHandler
    {
        explicit CStartWatch(CWebBrowserView* p) : pBrowser(p) {}
        bool IsEnabled() override { return true; }
        void OnInspectorStarted() override
        {
            if (nStarts++ != 0)
                return;
            Web::CPageBridge& bridge = pBrowser->GetPageBridge();
            bLoadUnderWay = pBrowser->IsLoading();
            bLoaded = !bridge.IsLoadingBase() && pBrowser->GetLocationUrl().find(L"page.html") != std::wstring::npos;
        }
        void OnInspectorStopped() override {}
        CWebBrowserView* pBrowser;
        int nStarts = 0;
        bool bLoadUnderWay = false;
        bool bLoaded = false;
    } watch(m_pBrowser);
    Inspector()->GetInspectorHandlers()->AddHandler(&watch);
    const bool bShown = ToInspector();
    Inspector()->GetInspectorHandlers()->RemoveHandler(&watch);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(watch.nStarts, 1);
    EXPECT_TRUE(watch.bLoadUnderWay || watch.bLoaded) << "the page's load had not been told of when the inspector started";
    EXPECT_TRUE(Inspector()->IsStarted());
    EXPECT_TRUE(Element(L"head") != nullptr) << "the page was built";
}

// Opening the page's linked sheets as documents and parsing them took the processor from the
// engine's first layout of the page (a page's sheets run to thousands of rules): on the first
// switch they are opened once the page has been shown, and at once when an element's rules are
// asked for before that.
TEST_F(AssembledHost, OnTheFirstSwitchTheLinkedSheetIsOpenedOnceThePageIsShownOrAtOnceForAnElementsRules)
{
    // The heading has rules in the style block and the sheet; the cell only in the sheet, so that
    // the pick's pane is empty until the sheet's first parse, which may come after the pick.
    const struct
    {
        const wchar_t* szPage;
        const wchar_t* szPicked; // picked before the page's showing; none: nothing is
        std::vector<const wchar_t*> aShown;
    } cases[] = {
        {L"page.html", nullptr, {}},
        {L"picked.html", L"head", {L"rgb(0, 0, 20)", L"rgb(1, 2, 3)"}},
        {L"cell.html", L"cell", {L"padding : 2px"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szPicked ? "#" + Narrow(c.szPicked) + "'s rules asked for first" : "the page shown first");
        ASSERT_TRUE(OpenSite(c.szPage));
        CCSSDocOpener* pOpener = Storage()->GetCSSDocOpener();
        Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
        // Through the frame, no loop turned after the switch: the page is built, the sheet waits.
        m_pFrame->SwitchToGroup(2);
        ASSERT_TRUE(Inspector()->IsStarted());
        ASSERT_NE(Element(L"head"), nullptr) << "the page was built in the switch";
        EXPECT_TRUE(pOpener->AreFilesWaiting());
        EXPECT_TRUE(pOpener->GetOpenedDocuments().empty());
        if (c.szPicked)
        {
            // The element picked as a click picks it, no loop turned since the switch: what waits
            // for the page's showing runs only from the loop, outside the pick's waits.
            Storage()->GetHighLighterManager()->HighLight(Element(c.szPicked),
                                                          Storage()->GetHTMLDOMManager()->GetDOMContent(),
                                                          L"onmouseclick");
            EXPECT_FALSE(pOpener->AreFilesWaiting());
            ASSERT_EQ(pOpener->GetOpenedDocuments().size(), 1u);
            const std::vector<CStaticCSSCodeContent*>& aSheets = pOpener->GetDOMToCodeFiller()->GetSheetContents();
            EXPECT_TRUE(std::any_of(aSheets.begin(), aSheets.end(),
                                    [](CStaticCSSCodeContent* p) { return p && p->GetHRef().ends_with(L"site.css"); }))
                << "the element's rules were looked for without the sheet";
            // The pick's pane shows the sheet's rules, also when the sheet's parse came after the
            // pick had found the element without any rule.
            for (const wchar_t* szShown : c.aShown)
                EXPECT_TRUE(PaneShows(szShown)) << Narrow(szShown) << " in\n" << Narrow(PaneText());
        }
        ASSERT_TRUE(DocTest::PumpUntil([&] { return !bridge.IsShownAwaited() && !pOpener->AreFilesWaiting(); },
                                       kPageWaitMs));
        ASSERT_EQ(pOpener->GetOpenedDocuments().size(), 1u);
        EXPECT_EQ(pOpener->GetOpenedDocuments()[0], OpenDocumentOf(L"css/site.css"));
        // The sheet bound as before: a click shows its rule with its label and a digit typed into
        // it lands in the sheet. The pane shows another element first, so that what it shows
        // next is the click's (a pick of the element it shows comes late on a busy machine, and
        // writes over what was typed before it).
        if (c.szPicked)
        {
            ASSERT_TRUE(ClickElement(L"para"));
            ASSERT_TRUE(PaneShows(L"padding : 3px")) << Narrow(PaneText());
        }
        ASSERT_TRUE(ClickElement(L"head"));
        ASSERT_TRUE(PaneShows(L"rgb(0, 0, 20)")) << Narrow(PaneText());
        QM::SDK::IDocument* pSheet = OpenDocumentOf(L"css/site.css");
        ASSERT_TRUE(CaretAfter(L"rgb(0, 0, 2")) << Narrow(PaneText());
        TypeInPane("5");
        EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"rgb(0, 0, 250)") != std::wstring::npos; },
                                       kPageWaitMs))
            << Narrow(TextOf(pSheet));
        EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 250)"; }, kPageWaitMs))
            << Narrow(Computed(L"head", L"color"));
        DocTest::CloseAllDocuments();
    }
}

TEST_F(AssembledHost, TheFillersAreAddedInOrderAndTheManagersFoundByName)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    // The opener binds the page's own style block in the main manager; the linked sheet has a
    // manager of its own.
    const std::vector<std::shared_ptr<IContentFiller>>& aFillers = Inspector()->GetMainFillerManager()->GetFillers();
    // The sheet is opened once the page has been shown.
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !Storage()->GetCSSDocOpener()->AreFilesWaiting(); }, kPageWaitMs));
    ASSERT_EQ(Storage()->GetCSSDocOpener()->GetOpenedDocuments().size(), 1u);
    EXPECT_NE(Storage()->GetCSSDocOpener()->FindManager(Storage()->GetCSSDocOpener()->GetOpenedDocuments()[0]),
              nullptr);
    std::vector<std::string> aKinds;
    for (const std::shared_ptr<IContentFiller>& p : aFillers)
    {
        const IContentFiller& filler = *p;
        aKinds.push_back(typeid(filler).name());
    }
    const std::vector<std::string> aExpected = {
        typeid(CHTMLCodeContentFiller).name(),           typeid(CHTMLCodeToHTMLDOMContentFiller).name(),
        typeid(CHTMLDOMToBufferCSSDOMContentFiller).name(), typeid(CHTMLDOMToBufferCSSCodeContentFiller).name(),
        typeid(CStaticCSSCodeFiller).name(),
    };
    EXPECT_EQ(aKinds, aExpected);
    EXPECT_EQ(aFillers[1].get(), Storage()->GetPageBuilder());
    EXPECT_EQ(Storage()->FindManager(L"HTMLDOMViewContentManager"), Storage()->GetHTMLDOMManager());
    EXPECT_EQ(Storage()->FindManager(L"NoSuchViewContentManager"), nullptr);
    // The CSS pane's struck characters are the ones the editor asks the main manager about.
    EXPECT_EQ(Inspector()->GetContentFillerManager()->GetStrikeCharHandler(),
              static_cast<IStrikeCharHandler*>(Storage()->GetDynCSSFiller()->GetOverridenMng()));
}

TEST_F(AssembledHost, AClickedHeadingShowsItsRulesInCascadeOrderWithTheLoserStruckAndAnEditRestylesThePage)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    QM::SDK::IDocument* pSheet = OpenDocumentOf(L"css/site.css");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return (pSheet = OpenDocumentOf(L"css/site.css")) != nullptr; }, 15000));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 20)"; }, kPageWaitMs))
        << "the page does not read its linked sheet: " << Narrow(Computed(L"head", L"color"));

    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
    const std::wstring sPane = PaneText();
    // The winning rule first, then the sheet's plain one, then the style block's; each labelled
    // with its file.
    const std::size_t nTitle = sPane.find(L"h1.title");
    const std::size_t nSheetH1 = sPane.find(L"rgb(25, 0, 0)");
    const std::size_t nBlockH1 = sPane.find(L"rgb(1, 2, 3)");
    ASSERT_NE(nTitle, std::wstring::npos) << Narrow(sPane);
    ASSERT_NE(nSheetH1, std::wstring::npos) << Narrow(sPane);
    ASSERT_NE(nBlockH1, std::wstring::npos) << Narrow(sPane);
    EXPECT_LT(nTitle, nSheetH1) << Narrow(sPane);
    EXPECT_LT(nSheetH1, nBlockH1) << Narrow(sPane);
    QM::Editor::ILinkManager* pLabels = PaneEdit()->GetLinkManager();
    const struct
    {
        std::size_t nAt;
        std::wstring sFile;
    } aLabels[] = {{nTitle, L"site.css(3)"}, {nSheetH1, L"site.css(2)"}, {nBlockH1, L"page.html(3)"}};
    for (const auto& label : aLabels)
    {
        // The label sits on the rule's selector line, above the declaration, and names the line
        // of the rule's file where its selector is (after the sheet's comment line, in the page's
        // style block), where its link goes.
        int nLine = int(std::count(sPane.begin(), sPane.begin() + std::ptrdiff_t(label.nAt), L'\n'));
        while (nLine > 0 && !pLabels->HasLink(nLine))
            --nLine;
        EXPECT_EQ(pLabels->GetText(nLine), label.sFile) << " on line " << nLine;
    }
    // The source's caret went to the heading's tag.
    EXPECT_EQ(DocTest::CaretOf(m_pDocument).y, LineOf(TextOf(m_pDocument), L"<h1 id=\"head\""));
    // The sheet's plain rule loses its colour to the class rule: drawn struck through, the
    // winner not.
    const int nLoser = LineOf(sPane, L"rgb(25, 0, 0)");
    const int nWinner = LineOf(sPane, L"rgb(0, 0, 20)");
    const std::wstring sLoserLine = sPane.substr(sPane.rfind(L'\n', nSheetH1) + 1);
    const int nLoserColumn = int(sLoserLine.find(L"color"));
    const std::wstring sWinnerLine = sPane.substr(sPane.rfind(L'\n', sPane.find(L"rgb(0, 0, 20)")) + 1);
    const int nWinnerColumn = int(sWinnerLine.find(L"color"));
    ASSERT_GE(nLoserColumn, 0);
    ASSERT_GE(nWinnerColumn, 0);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return DrawnStruck(nLoserColumn, nLoser, 5); }, kPageWaitMs))
        << "line " << nLoser << ":\n" << Narrow(sPane);
    EXPECT_FALSE(DrawnStruck(nWinnerColumn, nWinner, 5)) << "line " << nWinner << ":\n" << Narrow(sPane);

    // A digit typed into the winning value: the sheet holds it as one undo step and the page
    // shows it.
    QM::Editor::IViewEdit* pSheetEdit = pSheet->GetActiveView()->GetViewEdit();
    const std::wstring sBefore = TextOf(pSheet);
    ASSERT_TRUE(CaretAfter(L"rgb(0, 0, 2")) << Narrow(PaneText());
    Shot(pSheet, "inspector-before");
    TypeInPane("5");
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"rgb(0, 0, 250)") != std::wstring::npos; }, kPageWaitMs))
        << Narrow(TextOf(pSheet));
    // As the user sees it: the key asks the page nothing afterwards, and the page follows all the
    // same (the edit sat in the bridge's queue until the next click).
    const auto shown = [&]
    { return Agent(m_pBrowser, L"getComputedStyle(document.getElementById('head')).color"); };
    EXPECT_TRUE(DocTest::PumpUntil([&] { return shown() == L"rgb(0, 0, 250)"; }, kPageWaitMs)) << Narrow(shown());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 250)"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"color"));
    Shot(pSheet, "inspector-after");
    // Another element and the heading again: the pane shows the sheet's rule as it now is.
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
    ASSERT_TRUE(ClickElement(L"head"));
    EXPECT_TRUE(PaneShows(L"rgb(0, 0, 250)")) << Narrow(PaneText());
    ASSERT_TRUE(pSheetEdit->GetUndoRedo()->CanUndo());
    pSheetEdit->GetUndoRedo()->Undo(pSheetEdit);
    EXPECT_EQ(TextOf(pSheet), sBefore);
    EXPECT_FALSE(pSheetEdit->GetUndoRedo()->CanUndo());
    // The next refresh (the page's view comes back, after the sheet's parse has taken the undo)
    // shows the sheet's text again.
    ASSERT_NE(InspectorTest::ParseNow(pSheet, L"CSS"), nullptr);
    m_pFrame->GetTextView()->sigActivated(m_pFrame->GetTextView());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 20)"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"color"));
}

// A sheets' map asked for while another wait runs (the sheet's refresh after its parse, which a
// page read's wait lets run) cannot read the page: the filler must make it again at the next
// click, whose pane then lists the sheets' rules, instead of keeping an empty map.
TEST_F(AssembledHost, ASheetMapThatCouldNotReadThePageIsMadeAgainForTheNextClick)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    ASSERT_TRUE(DocTest::PumpUntil([&] { return OpenDocumentOf(L"css/site.css") != nullptr; }, 15000));
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(25, 0, 0)")) << Narrow(PaneText());

    CHTMLDOMToBufferCSSCodeContentFiller* pCode = Storage()->GetCSSDocOpener()->GetDOMToCodeFiller();
    ASSERT_NE(pCode, nullptr);
    bool bRefused = false;
    {
        Win::CBoundedWait wait;
        QTimer::singleShot(0,
                           [&]
                           {
                               try
                               {
                                   pCode->Bind(nullptr, nullptr);
                               }
                               catch (const QM::Base::CException&)
                               {
                                   bRefused = true;
                               }
                               wait.Finish();
                           });
        ASSERT_EQ(wait.Wait(kPageWaitMs), Win::CBoundedWait::EEnd::Finished);
    }
    ASSERT_TRUE(bRefused) << "the page answered a read asked for inside another wait";

    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
    ASSERT_TRUE(ClickElement(L"head"));
    EXPECT_TRUE(PaneShows(L"rgb(25, 0, 0)")) << Narrow(PaneText());
    EXPECT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
}

// A linked sheet's parse told while the program waits for the page (a pick waits so for the
// element's place) cannot have the sheet's rules refilled then, which asks the page: it is taken
// once the wait is over. Taken inside the wait, the refill failed and the
// pane kept the element's rules as they were before the parse, for good.
TEST_F(AssembledHost, ALinkedSheetsParseToldWhileTheProgramWaitsForThePageReachesThePaneOnceTheWaitIsOver)
{
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickedWithTheSheetOpen(L"cell", L"padding : 2px", pSheet));

    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = InspectorTest::SynxDocOf(pSheet);
    ASSERT_NE(pParsed, nullptr);
    bool bToldInWait = false;
    {
        Win::CBoundedWait wait;
        // The wait ends a turn after the parse's notice, which the sheet's own hook hears first.
        boost::signals2::scoped_connection parsed = pParsed->sigParsed.connect(
            [&](QM::SyntaxParser::ISynxDocument*)
            {
                bToldInWait = Win::CBoundedWait::IsWaiting();
                QTimer::singleShot(0, [&] { wait.Finish(); });
            });
        QTimer::singleShot(0,
                           [&]
                           {
                               const int nAt = int(std::string("td { padding: ").size());
                               CCSSRuleCodeChanger::ReplaceRange(pSheet->GetActiveView()->GetViewEdit(), {nAt, 3},
                                                                 {nAt + 1, 3}, L"6");
                               InspectorTest::ParseNow(pSheet, L"CSS");
                           });
        ASSERT_EQ(wait.Wait(kPageWaitMs), Win::CBoundedWait::EEnd::Finished);
    }
    ASSERT_TRUE(bToldInWait);
    ASSERT_NE(TextOf(pSheet).find(L"\ntd { padding: 6px }\n"), std::wstring::npos) << Narrow(TextOf(pSheet));
    EXPECT_TRUE(PaneShows(L"padding : 6px")) << Narrow(PaneText());
    // The pane's next key is written into the rule as the sheet has it now.
    TypedAfterReachTheSheet(L"padding : 6", "1", pSheet, L"padding : 61px");
}

// The CSS pane shows an element's rules as its linked sheet's last parse gave them. An edit of the
// sheet made outside the pane (in its own editor here; a key typed into the pane whose parse comes
// after the next click likewise) reaches the element shown with the sheet's next parse, without
// another click, and the pane's next key is written into the rule as the sheet has it now.
TEST_F(AssembledHost, ALinkedSheetsRuleChangedOutsideThePaneShowsInItOnceTheSheetIsParsed)
{
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickedWithTheSheetOpen(L"head", L"rgb(0, 0, 20)", pSheet));

    // The class rule's colour replaced in the sheet's editor, as a paste does.
    QM::Editor::IViewEdit* pSheetEdit = pSheet->GetActiveView()->GetViewEdit();
    const int nAt = int(std::string("h1.title { color: ").size());
    CCSSRuleCodeChanger::ReplaceRange(pSheetEdit, {nAt, 2}, {nAt + 13, 2}, L"navy");
    ASSERT_NE(TextOf(pSheet).find(L"h1.title { color: navy }\n"), std::wstring::npos) << Narrow(TextOf(pSheet));
    EXPECT_TRUE(PaneShows(L"color : navy")) << Narrow(PaneText());
    EXPECT_EQ(PaneText().find(L"rgb(0, 0, 20)"), std::wstring::npos) << Narrow(PaneText());

    ASSERT_TRUE(CaretAfter(L"nav")) << Narrow(PaneText());
    TypeInPane("a");
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"color : navay") != std::wstring::npos; },
                                   kPageWaitMs))
        << Narrow(TextOf(pSheet));
    EXPECT_NE(TextOf(pSheet).find(L"\ntd { padding: 2px }\n"), std::wstring::npos) << Narrow(TextOf(pSheet));
    EXPECT_EQ(TextOf(pSheet).find(L"rgb(0, 0, 20)"), std::wstring::npos) << Narrow(TextOf(pSheet));
}

// Keys typed into a linked sheet's value in the pane, one at a time: each reaches the sheet, and
// once the sheet's parse of it is taken the pane is at rest again (its content no longer "being
// edited"), with the keys in it; the next key is written as well, and the page follows.
TEST_F(AssembledHost, AKeyTypedIntoALinkedSheetsValueLeavesThePaneAtRestOnceTheSheetHasIt)
{
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickedWithTheSheetOpen(L"head", L"rgb(0, 0, 20)", pSheet));
    for (const auto& [szAfter, szKey, szWritten] :
         {std::tuple{L"rgb(0, 0, 2", "5", L"rgb(0, 0, 250)"}, std::tuple{L"rgb(0, 0, 25", "1", L"rgb(0, 0, 2510)"}})
    {
        SCOPED_TRACE(szKey);
        ASSERT_NO_FATAL_FAILURE(TypedAfterReachTheSheet(szAfter, szKey, pSheet, szWritten));
        EXPECT_TRUE(PaneShows(std::wstring(L"color : ") + szWritten))
            << "the pane's state " << Storage()->GetDynCSSManager()->GetDynContent()->GetState() << "\n"
            << Narrow(PaneText());
    }
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 255)"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"color"));
}

// An edit of the linked sheet in its own editor that leaves the shown element's rules as they
// were: once the sheet's parse is taken, a key typed into the pane still reaches the sheet.
TEST_F(AssembledHost, AKeyTypedAfterTheLinkedSheetWasEditedElsewhereWithoutChangingTheShownRulesReachesTheSheet)
{
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickedWithTheSheetOpen(L"head", L"rgb(0, 0, 20)", pSheet));
    const int nAt = int(std::string("td { padding: ").size());
    CCSSRuleCodeChanger::ReplaceRange(pSheet->GetActiveView()->GetViewEdit(), {nAt, 3}, {nAt + 1, 3}, L"3");
    ASSERT_NE(TextOf(pSheet).find(L"\ntd { padding: 3px }\n"), std::wstring::npos) << Narrow(TextOf(pSheet));
    ASSERT_NE(InspectorTest::ParseNow(pSheet, L"CSS"), nullptr);
    DocTest::Pump(300);
    EXPECT_TRUE(PaneShows(L"color : rgb(0, 0, 20)")) << Narrow(PaneText());
    ASSERT_NO_FATAL_FAILURE(TypedAfterReachTheSheet(L"rgb(0, 0, 2", "5", pSheet, L"rgb(0, 0, 250)"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 250)"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"color"));
}

// An element that no rule reaches shows an empty pane; a rule the sheet is given for it in its own
// editor reaches the pane with the sheet's next parse, as a changed rule does.
TEST_F(AssembledHost, AnElementShownWithoutAnyRuleShowsTheRuleItsLinkedSheetIsGivenOnceTheSheetIsParsed)
{
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(ClickedWithTheSheetOpen(L"head", L"rgb(0, 0, 20)", pSheet));
    ASSERT_TRUE(ClickElement(L"last"));
    ASSERT_TRUE(DocTest::PumpUntil(
        [&]
        {
            return PaneText().find(L"color") == std::wstring::npos &&
                   Storage()->GetDynCSSManager()->GetDynContent()->GetState() == 0;
        },
        15000))
        << Narrow(PaneText());
    ASSERT_EQ(PaneText().find_first_not_of(L"\r\n"), std::wstring::npos) << Narrow(PaneText());

    // A rule for it added at the sheet's end, as a paste there does.
    QM::Editor::IViewEdit* pSheetEdit = pSheet->GetActiveView()->GetViewEdit();
    CCSSRuleCodeChanger::ReplaceRange(pSheetEdit, {0, 4}, {0, 4}, L"#last { margin: 7px }\n");
    ASSERT_NE(TextOf(pSheet).find(L"\n#last { margin: 7px }\n"), std::wstring::npos) << Narrow(TextOf(pSheet));
    EXPECT_TRUE(PaneShows(L"margin : 7px")) << Narrow(PaneText());
    // The pane's next key is written into that rule (the page has the sheet's file as it was until
    // the sheet is saved).
    TypedAfterReachTheSheet(L"margin : 7", "1", pSheet, L"margin : 71px");
    EXPECT_NE(TextOf(pSheet).find(L"\ntd { padding: 2px }\n"), std::wstring::npos) << Narrow(TextOf(pSheet));
}

// A style block after the linked sheet wins the page's cascade over the sheet's rules of equal
// weight, later in the sheet though they are: the pane lists the block's rule first and strikes
// the sheet's value through, as the page shows the block's.
TEST_F(AssembledHost, AStyleBlockAfterTheLinkedSheetComesFirstInThePaneAndStrikesTheSheetsValue)
{
    const char* const szPage = "<!DOCTYPE html>\n"
                               "<html><head>\n"
                               "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
                               "<style>td { padding: 5px }</style>\n"
                               "</head><body>\n"
                               "<h1 id=\"head\">Heading</h1>\n"
                               "<table id=\"tab\"><tr><td id=\"cell\">cell</td></tr></table>\n"
                               "<p id=\"last\">end</p>\n"
                               "</body></html>\n";
    ASSERT_TRUE(OpenSite(L"after.html", szPage));
    ASSERT_TRUE(ToInspector());
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"cell", L"paddingTop") == L"5px"; }, kPageWaitMs))
        << Narrow(Computed(L"cell", L"paddingTop"));
    ASSERT_TRUE(ClickElement(L"cell"));
    ASSERT_TRUE(PaneShows(L"2px")) << Narrow(PaneText());
    const std::wstring sPane = PaneText();
    const std::size_t nBlock = sPane.find(L"5px"), nSheet = sPane.find(L"2px");
    ASSERT_NE(nBlock, std::wstring::npos) << Narrow(sPane);
    EXPECT_LT(nBlock, nSheet) << Narrow(sPane);
    const int nSheetLine = LineOf(sPane, L"2px"), nBlockLine = LineOf(sPane, L"5px");
    const auto columnOn = [&](std::size_t nAt)
    {
        const std::wstring sLine = sPane.substr(sPane.rfind(L'\n', nAt) + 1);
        return int(sLine.find(L"padding"));
    };
    ASSERT_GE(columnOn(nSheet), 0);
    ASSERT_GE(columnOn(nBlock), 0);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return DrawnStruck(columnOn(nSheet), nSheetLine, 7); }, kPageWaitMs))
        << "line " << nSheetLine << ":\n" << Narrow(sPane);
    EXPECT_FALSE(DrawnStruck(columnOn(nBlock), nBlockLine, 7)) << "line " << nBlockLine << ":\n" << Narrow(sPane);
}

// A rule of the page's own style block lives in the page's source: a value typed into it in the
// CSS pane is written there, which has the page's contents, the pane's among them, made anew
// while the edit is still being handed on, and the pane is drawn again after it. Both went on
// with the pane's old nodes (the program crashed at the first character).
TEST_F(AssembledHost, AValueTypedIntoTheStyleBlocksRuleGoesIntoThePagesSourceAndThePaneDrawsOn)
{
    // The block after the link: its rule stands between the sheet's two in the pane, so that
    // the pane's rules after it are handed on once the edit is written.
    std::string sPage = kPage;
    const std::string sBlock = "<style>h1 { font-size: 40px; color: rgb(1, 2, 3) }</style>\n";
    const std::string sLink = "<link rel=\"stylesheet\" href=\"css/site.css\">\n";
    sPage.erase(sPage.find(sBlock), sBlock.size());
    sPage.insert(sPage.find(sLink) + sLink.size(), sBlock);
    ASSERT_TRUE(OpenSite(L"page.html", sPage));
    // The value's digits selected with the keyboard and typed over, as a user changes a value.
    QWidget* pPaneWidget = nullptr;
    ASSERT_NO_FATAL_FAILURE(SelectTheHeadingsFontSizeDigits(pPaneWidget));
    TypeInPane("9");
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(m_pDocument).find(L"font-size : 9px") != std::wstring::npos; },
                                   kPageWaitMs))
        << Narrow(TextOf(m_pDocument));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"fontSize") == L"9px"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"fontSize"));
    // The pane drawn again with whatever it shows after the page's contents were made anew.
    EXPECT_FALSE(pPaneWidget->grab().isNull());
    // And once the pane's content has taken its next parse.
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Storage()->GetDynCSSManager()->GetDynContent()->GetState() == 0; },
                                   kPageWaitMs));
    EXPECT_FALSE(pPaneWidget->grab().isNull());
    // One undo step of the page's source takes it back.
    QM::Editor::IViewEdit* pSource = m_pDocument->GetActiveView()->GetViewEdit();
    ASSERT_TRUE(pSource->GetUndoRedo()->CanUndo());
    pSource->GetUndoRedo()->Undo(pSource);
    EXPECT_NE(TextOf(m_pDocument).find(L"font-size: 40px"), std::wstring::npos) << Narrow(TextOf(m_pDocument));
}

// A value of the style block's rule typed over in the pane, several keys as a user types them:
// the source, the page and the pane hold them all and the pane's caret stays after the last
// (writing into the source moved the source's caret, and following it made the pane anew from
// the rules as they were before the edit: the keys after the first were lost, the pane emptied),
// and the element clicked again shows the rule as the source now has it.
TEST_F(AssembledHost, AValueTypedIntoTheStyleBlocksRuleKeepsEveryKeyInTheSourceThePageAndThePane)
{
    ASSERT_TRUE(OpenSite());
    // The value's digits selected with the keyboard and typed over, as a user changes a value.
    QWidget* pPaneWidget = nullptr;
    ASSERT_NO_FATAL_FAILURE(SelectTheHeadingsFontSizeDigits(pPaneWidget));
    TypeInPane("125");
    const std::wstring sValue = L"font-size : 125px";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(m_pDocument).find(sValue) != std::wstring::npos; }, kPageWaitMs))
        << Narrow(TextOf(m_pDocument));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"fontSize") == L"125px"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"fontSize"));
    // The pane at rest with the typed value, ready for the next key.
    ASSERT_TRUE(DocTest::PumpUntil(
        [&]
        {
            return PaneText().find(sValue) != std::wstring::npos &&
                   Storage()->GetDynCSSManager()->GetDynContent()->GetState() == 0;
        },
        kPageWaitMs))
        << Narrow(PaneText()) << "\nthe source:\n" << Narrow(TextOf(m_pDocument));
    const std::wstring sPane = PaneText();
    const int nLine = LineOf(sPane, sValue);
    const std::wstring sLine = sPane.substr(sPane.rfind(L'\n', sPane.find(sValue)) + 1);
    const QM::Base::CTextPoint caret =
        PaneEdit()->GetTextProcessor()->GetSelection()->GetSel().begin.GetDocPos().GetPos();
    EXPECT_EQ(caret.y, nLine) << Narrow(sPane);
    EXPECT_EQ(caret.x, int(sLine.find(L"125") + 3)) << Narrow(sPane);
    // Another element clicked, then the heading again: the rule as the source now has it.
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
    ASSERT_TRUE(ClickElement(L"head"));
    EXPECT_TRUE(PaneShows(sValue)) << Narrow(PaneText());
    EXPECT_EQ(PaneText().find(L"40px"), std::wstring::npos) << Narrow(PaneText());
    EXPECT_EQ(Computed(L"head", L"fontSize"), L"125px");
}

// The page's style rules as its source's parser keeps them now, one line a node.
std::string StoredStyleRules(QM::SDK::IDocument* pDocument)
{
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = InspectorTest::SynxDocOf(pDocument);
    if (!pParsed)
        return "no parsed document";
    QM::SyntaxParser::CSemanticTree tree;
    pParsed->GetStructuresKeeper()->GetSemanticTree(L"CSS", tree);
    return InspectorTest::Brief(&tree);
}

// A value of the style block's rule changed key by key in the pane: digits and Backspaces in a
// seeded order against the value they make, each next key typed at a seeded pace: as soon as the
// source's parse has taken the last one, as the page's rebuild for the last one begins, or after a
// short pause. A pass's notice came after the next key had been written into the source, and the
// inspector took the rules as the edit had only moved them, the rewritten rule without its body:
// the rule dropped out of the pane and the keys after it were lost. A key whose edit the pane
// wrote into the source while the page was being built was lost to the page: the refresh machine
// heard its change begin in the middle of the refresh and dropped it, and the live page's record
// of an earlier key was put back over the source's text at every build. At the end of each round
// the source, the pane and the page hold the value, and the inspector's copy of the page's rules
// is the stored one, which is what a whole parse gives.
TEST_F(AssembledHost, AValueChangedKeyByKeyInTheStyleBlocksRuleEndsWithEveryKeyInTheSourceThePaneAndThePage)
{
    ASSERT_TRUE(OpenSite());
    QWidget* pPaneWidget = nullptr;
    ASSERT_NO_FATAL_FAILURE(SelectTheHeadingsFontSizeDigits(pPaneWidget));
    std::mt19937 random(147);
    std::string sValue = "40";
    std::string sKeys;
    const auto written = [&] { return L"font-size : " + std::wstring(sValue.begin(), sValue.end()) + L"px"; };
    // The next key typed from the main refresh's start, once.
    std::string sNextKey;
    boost::signals2::scoped_connection rebuild = Inspector()->GetMainFillerManager()->sigChangeNotificationBegins.connect(
        [&]
        {
            if (!sNextKey.empty())
                TypeInPane(std::exchange(sNextKey, std::string()));
        });
    for (int nRound = 0; nRound < 4; ++nRound)
    {
        enum class EPace
        {
            Parsed,
            Rebuilding,
            Paused
        };
        EPace ePace = EPace::Parsed;
        for (int nKey = 0; nKey < 6; ++nKey)
        {
            // The first key types over the selected digits; a Backspace only where a digit
            // stays, and always at three digits (a size a page still draws).
            const bool bBack = (nRound > 0 || nKey > 0) && sValue.size() > 1 &&
                               (sValue.size() == 3 || random() % 3 == 0);
            const std::string sKey = bBack ? "\b" : std::string(1, char('1' + random() % 9));
            if (nRound == 0 && nKey == 0)
                sValue.clear();
            if (bBack)
                sValue.pop_back();
            else
                sValue += sKey;
            sKeys += bBack ? "<BS>" : sKey;
            SCOPED_TRACE("keys " + sKeys + ", value " + sValue);
            if (ePace == EPace::Rebuilding)
            {
                sNextKey = sKey;
                EXPECT_TRUE(DocTest::PumpUntil([&] { return sNextKey.empty(); }, kPageWaitMs))
                    << "no refresh of the page came";
                sNextKey.clear();
            }
            else
                TypeInPane(sKey);
            ePace = EPace(random() % 3);
            if (ePace == EPace::Paused)
                DocTest::Pump(int(random() % 40));
            if (ePace != EPace::Parsed)
                continue;
            const std::string sValueNode = " " + sValue + "px ";
            ASSERT_TRUE(DocTest::PumpUntil(
                [&]
                {
                    return TextOf(m_pDocument).find(written()) != std::wstring::npos &&
                           StoredStyleRules(m_pDocument).find(sValueNode) != std::string::npos;
                },
                kPageWaitMs))
                << "the source:\n"
                << Narrow(TextOf(m_pDocument)) << "\nits rules:\n"
                << StoredStyleRules(m_pDocument) << "the pane:\n"
                << Narrow(PaneText());
        }
        SCOPED_TRACE("keys " + sKeys + ", value " + sValue);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(m_pDocument).find(written()) != std::wstring::npos; },
                                       kPageWaitMs))
            << Narrow(TextOf(m_pDocument));
        EXPECT_TRUE(DocTest::PumpUntil(
            [&]
            {
                return PaneText().find(written()) != std::wstring::npos &&
                       Storage()->GetDynCSSManager()->GetDynContent()->GetState() == 0;
            },
            kPageWaitMs))
            << Narrow(PaneText());
        // The page, once its rebuild from the source is done; the program's own loop, whose idle
        // turn runs a parse's notice that came while the page was being built.
        const std::wstring sPx = std::wstring(sValue.begin(), sValue.end()) + L"px";
        EXPECT_TRUE(QM::Testing::RunLoopUntil([&] { return Computed(L"head", L"fontSize") == sPx; }, kPageWaitMs))
            << "the page has " << Narrow(Computed(L"head", L"fontSize"));
        // The page may show the value from before the last keys (a digit typed and taken back):
        // the source's last parse, and the inspector's reading of it, may still be to come. Until
        // then the stored rule is the one the last write moved (its body erased).
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = InspectorTest::SynxDocOf(m_pDocument);
        ASSERT_NE(pParsed, nullptr);
        ASSERT_TRUE(QM::Testing::BackgroundPassOver(*pParsed)) << "the source's parse did not end";
        const std::string sStored = StoredStyleRules(m_pDocument);
        const auto InspectorsRules = [&]
        { return InspectorTest::Brief(Storage()->GetCSSDocOpener()->GetOwnContent()->GetCodeTree()); };
        EXPECT_TRUE(QM::Testing::RunLoopUntil([&] { return InspectorsRules() == sStored; }, kPageWaitMs));
        EXPECT_EQ(InspectorsRules(), sStored);
        ASSERT_NE(InspectorTest::ParseNow(m_pDocument, L"CSS"), nullptr);
        EXPECT_EQ(StoredStyleRules(m_pDocument), sStored) << Narrow(TextOf(m_pDocument));
    }
}

// A linked sheet's value taken out in the pane, the declaration left empty, and a new one typed
// there key by key, each key at a seeded pace: once the sheet has the last, or after a short
// pause. The sheet, the pane and the page end with the new value. (Once, under Xvfb, the program
// ended with a freed block freed again at the first key after "green" was taken out this way.)
TEST_F(AssembledHost, ALinkedSheetsValueEmptiedInThePaneAndTypedAnewEndsInTheSheetAndThePage)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    // The sheet is opened once the page has been shown.
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_TRUE(DocTest::PumpUntil([&] { return (pSheet = OpenDocumentOf(L"css/site.css")) != nullptr; }, kPageWaitMs));
    const struct
    {
        const char* szGone;
        const char* szNew;
        const wchar_t* szShown;
    } rounds[] = {{"rgb(0, 0, 20)", "purple", L"rgb(128, 0, 128)"},
                  {"purple", "teal", L"rgb(0, 128, 128)"},
                  {"teal", "navy", L"rgb(0, 0, 128)"},
                  {"navy", "olive", L"rgb(128, 128, 0)"}};
    std::mt19937 random(1471);
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(std::string(round.szGone) + " to " + round.szNew);
        // The paragraph shown first: the pane at rest with the heading's value would meet the
        // wait below before the heading's click is taken, and that show would then take the
        // caret away from the keys.
        ASSERT_TRUE(ClickElement(L"para"));
        ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
        ASSERT_TRUE(ClickElement(L"head"));
        const std::wstring sGone(round.szGone, round.szGone + std::strlen(round.szGone));
        ASSERT_TRUE(PaneShows(sGone)) << Narrow(PaneText());
        ASSERT_TRUE(CaretAfter(sGone)) << Narrow(PaneText());
        // In one burst, as a held key gives them, or key by key.
        if (random() % 2)
            TypeInPane(std::string(sGone.size(), '\b'));
        else
            for (std::size_t i = 0; i < sGone.size(); ++i)
            {
                TypeInPane("\b");
                DocTest::Pump(int(random() % 60));
            }
        std::wstring sTyped;
        for (const char c : std::string(round.szNew))
        {
            sTyped += wchar_t(c);
            TypeInPane(std::string(1, c));
            if (random() % 2)
                EXPECT_TRUE(DocTest::PumpUntil(
                    [&] { return TextOf(pSheet).find(L"color : " + sTyped) != std::wstring::npos; }, kPageWaitMs))
                    << Narrow(TextOf(pSheet));
            else
                DocTest::Pump(int(random() % 80));
        }
        EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"color : " + sTyped) != std::wstring::npos; },
                                       kPageWaitMs))
            << Narrow(TextOf(pSheet));
        EXPECT_TRUE(DocTest::PumpUntil([&] { return PaneText().find(sTyped) != std::wstring::npos; }, kPageWaitMs))
            << Narrow(PaneText());
        EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == round.szShown; }, kPageWaitMs))
            << Narrow(Computed(L"head", L"color"));
    }
}

// The paragraph's inline style edited in the CSS pane as a user edits it, over rounds: some of its
// value's last digits erased (in one burst, as a held key gives them, or key by key) and new ones
// typed, the same way, against the value the keys should leave. The page's source is parsed again
// after each key that reaches it, while the pane keeps the element it was built for: every key
// lands in the style attribute, and the page shows the value.
TEST_F(AssembledHost, AnInlineStylesValueErasedAndTypedAnewInThePaneKeepsEveryKeyInTheSourceAndThePage)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    std::mt19937 random(2243);
    const auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
    // The value's digits as the keys so far leave them.
    std::wstring sModel = L"3";
    const auto sourceHas = [&](const std::wstring& sDigits)
    {
        return DocTest::PumpUntil(
            [&] { return TextOf(m_pDocument).find(L"padding : " + sDigits + L"px") != std::wstring::npos; },
            kPageWaitMs);
    };
    for (int nRound = 0; nRound < 6; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound) + " from " + Narrow(sModel));
        // The pane shows another element, then the paragraph anew, as the user's clicks show them.
        ASSERT_TRUE(ClickElement(L"head"));
        ASSERT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
        ASSERT_TRUE(ClickElement(L"para"));
        ASSERT_TRUE(PaneShows(L"padding : " + sModel + L"px")) << Narrow(PaneText());
        ASSERT_TRUE(CaretAfter(L"padding : " + sModel)) << Narrow(PaneText());
        const std::size_t nGone = 1 + pick(sModel.size());
        // A value left empty gets at least one digit, a leading digit is never 0, and the value
        // stays below 100px: the heading above stays in the page's sight for the next click.
        const std::size_t nLeft = sModel.size() - nGone;
        const std::size_t nNew = (nLeft == 0 ? 1 : 0) + pick(3 - nLeft - (nLeft == 0 ? 1 : 0));
        std::string sKeys(nGone, '\b');
        for (std::size_t i = 0; i < nNew; ++i)
            sKeys += char('1' + pick(9));
        const bool bBurst = pick(2) == 0;
        for (std::size_t i = 0; i < sKeys.size(); ++i)
        {
            const char c = sKeys[i];
            if (c == '\b')
                sModel.pop_back();
            else
                sModel += wchar_t(c);
            if (bBurst && i + 1 < sKeys.size())
                continue;
            TypeInPane(bBurst ? sKeys : std::string(1, c));
            // Now and then the user waits until the key shows in the source; else the next key
            // comes at once or while the last one's parse runs.
            if (pick(3) == 0)
                EXPECT_TRUE(sourceHas(sModel)) << Narrow(TextOf(m_pDocument));
            else
                DocTest::Pump(int(pick(80)));
        }
        const std::wstring sValue = L"padding : " + sModel + L"px";
        EXPECT_TRUE(sourceHas(sModel)) << Narrow(TextOf(m_pDocument));
        // One paragraph, one style attribute: nothing written elsewhere in the source.
        const std::wstring sSource = TextOf(m_pDocument);
        EXPECT_EQ(std::count(sSource.begin(), sSource.end(), L'\n'), 10) << Narrow(sSource);
        EXPECT_NE(sSource.find(L"<p id=\"para\" style=\""), std::wstring::npos) << Narrow(sSource);
        // The value written whole in its quotes: nothing of an earlier value left behind it.
        const std::size_t nPara = sSource.find(L"<p id=\"para\"");
        const std::wstring sPara =
            nPara == std::wstring::npos ? std::wstring() : sSource.substr(nPara, sSource.find(L'\n', nPara) - nPara);
        EXPECT_EQ(std::count(sPara.begin(), sPara.end(), L'"'), 4) << Narrow(sPara);
        EXPECT_TRUE(sPara.ends_with(L"px; \">Some text.</p>")) << Narrow(sPara);
        EXPECT_NE(sSource.find(L"<h1 id=\"head\" class=\"title\">Heading</h1>\n"), std::wstring::npos)
            << Narrow(sSource);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return PaneText().find(sValue) != std::wstring::npos; }, kPageWaitMs))
            << Narrow(PaneText());
        EXPECT_TRUE(DocTest::PumpUntil(
            [&] { return Computed(L"para", L"paddingTop") == sModel + L"px"; }, kPageWaitMs))
            << Narrow(Computed(L"para", L"paddingTop"));
        if (HasFailure())
            return;
    }
}

// The editing keys act where the user types: Ctrl+Z in the CSS pane takes back the digit typed
// there, from the pane and the page, and Ctrl+Y brings it again, although the frame's document is
// the page and its source view shows beside the pane. The Edit menu's Undo and Redo
// are greyed as the pane's history has them, and as the source's once the source has the keys.
TEST_F(AssembledHost, CtrlZAndCtrlYInTheCSSPaneTakeBackAndBringAgainThePanesEditThereAndOnThePage)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_NE(ActivatedMainWindow(), nullptr);
    ASSERT_TRUE(ToInspector());
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_TRUE(DocTest::PumpUntil([&] { return (pSheet = OpenDocumentOf(L"css/site.css")) != nullptr; }, 15000));
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(0, 0, 20)")) << Narrow(PaneText());

    // The user clicks into the pane on the rule's line; the caret then goes to the value's end.
    QWidget* pPane = dynamic_cast<CQuillmereView*>(m_pCSS->GetStandartView())->GetWidget();
    const Win::POINT at = DocTest::CellPoint(PaneEdit(), 2, LineOf(PaneText(), L"rgb(0, 0, 20)"));
    QTest::mouseClick(pPane, Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return QApplication::focusWidget() == pPane; }));
    ASSERT_TRUE(CaretAfter(L"rgb(0, 0, 20")) << Narrow(PaneText());
    const std::wstring sPane = PaneText();

    QM::SDK::IHotKeyManager* pKeys = DocTest::Host().GetMainFrame()->GetHotKeyManager();
    // 1 enabled, 0 greyed, -1 no command has the keys.
    const auto enabled = [&](int nKey)
    {
        QM::SDK::ICommand* pCmd = pKeys->FindCommand(nKey, QM::SDK::kHotKeyCtrl);
        if (!pCmd)
            return -1;
        Win::CCmdUI ui;
        pCmd->UpdateUI(&ui);
        return int(ui.m_bEnabled);
    };
    const auto shows200 = [&]
    {
        EXPECT_TRUE(DocTest::PumpUntil([&] { return PaneText().find(L"rgb(0, 0, 200)") != std::wstring::npos; },
                                       kPageWaitMs))
            << Narrow(PaneText());
        EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 200)"; }, kPageWaitMs))
            << Narrow(Computed(L"head", L"color"));
    };
    QTest::keyClick(pPane, '0');
    shows200();
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"rgb(0, 0, 200)") != std::wstring::npos; },
                                   kPageWaitMs))
        << Narrow(TextOf(pSheet));
    EXPECT_EQ(enabled('Z'), 1);
    EXPECT_EQ(enabled('Y'), 0);

    QTest::keyClick(pPane, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return PaneText() == sPane; }, kPageWaitMs)) << Narrow(PaneText());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 20)"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"color"));
    EXPECT_EQ(enabled('Y'), 1);

    QTest::keyClick(pPane, Qt::Key_Y, Qt::ControlModifier);
    shows200();
    EXPECT_EQ(enabled('Z'), 1);
    EXPECT_EQ(enabled('Y'), 0);

    // The source view takes the keys: its history is its own, with nothing in it.
    QWidget* pSource = dynamic_cast<Win::CWnd*>(m_pFrame->GetTextView())->GetWidget();
    pSource->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return QApplication::focusWidget() == pSource; }));
    EXPECT_EQ(enabled('Z'), 0);
    const std::wstring sPage = TextOf(m_pDocument);
    QTest::keyClick(pSource, Qt::Key_Z, Qt::ControlModifier);
    DocTest::Pump(100);
    EXPECT_EQ(TextOf(m_pDocument), sPage);
    EXPECT_NE(TextOf(pSheet).find(L"rgb(0, 0, 200)"), std::wstring::npos) << Narrow(TextOf(pSheet));
}

// A value typed in the pane, then changed in the code view: back in the inspector the page shows
// the source's value. The live page's record of the pane's edit was put back over the source's
// text at the build, and the page kept the pane's value.
TEST_F(AssembledHost, AStyleBlocksValueTypedInThePaneAndThenInTheCodeShowsAsTheCodeHasIt)
{
    ASSERT_TRUE(OpenSite());
    QWidget* pPaneWidget = nullptr;
    ASSERT_NO_FATAL_FAILURE(SelectTheHeadingsFontSizeDigits(pPaneWidget));
    TypeInPane("5");
    ASSERT_TRUE(DocTest::PumpUntil(
        [&] { return TextOf(m_pDocument).find(L"font-size : 5px") != std::wstring::npos; }, kPageWaitMs))
        << Narrow(TextOf(m_pDocument));
    ASSERT_TRUE(QM::Testing::RunLoopUntil([&] { return Computed(L"head", L"fontSize") == L"5px"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"fontSize"));
    // To the code, the digit typed over there, and Alt+Right back.
    m_pFrame->SwitchToGroup(0);
    const std::wstring sSource = TextOf(m_pDocument);
    const std::size_t nAt = sSource.find(L"font-size : 5") + std::wstring(L"font-size : 5").size();
    const int y = int(std::count(sSource.begin(), sSource.begin() + std::ptrdiff_t(nAt), L'\n'));
    DocTest::PutCaret(m_pDocument, int(nAt - (sSource.rfind(L'\n', nAt) + 1)), y);
    DocTest::Type(dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView()), "\b7");
    ASSERT_NE(TextOf(m_pDocument).find(L"font-size : 7px"), std::wstring::npos) << Narrow(TextOf(m_pDocument));
    ASSERT_TRUE(ToInspector());
    EXPECT_TRUE(QM::Testing::RunLoopUntil(
        [&] { return m_pFrame->GetRefreshFlag() == 0 && Computed(L"head", L"fontSize") == L"7px"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"fontSize"));
    ASSERT_TRUE(ClickElement(L"head"));
    EXPECT_TRUE(PaneShows(L"font-size : 7px")) << Narrow(PaneText());
}

TEST_F(AssembledHost, ASheetSavedInItsOwnFrameIsShownWhenThePageComesBack)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_TRUE(DocTest::PumpUntil([&] { return (pSheet = OpenDocumentOf(L"css/site.css")) != nullptr; }, 15000));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"cell", L"paddingTop") == L"2px"; }))
        << Narrow(Computed(L"cell", L"paddingTop"));
    // The user was last in the CSS pane: it is the frame's active view, not the source.
    m_pFrame->GetFrame()->SetActiveView(m_pCSS->GetStandartView());
    // The sheet in a frame of its own (the opener opened it behind the page), edited by keys
    // and saved.
    ASSERT_EQ(DocTest::Manager().OpenDocument(File(L"css/site.css"), nullptr, true), pSheet);
    Activate(pSheet);
    auto* pSheetDoc = DocTest::Doc(pSheet);
    ASSERT_NE(pSheetDoc, nullptr);
    DocTest::PutCaret(pSheet, int(std::string("td { padding: ").size()) + 1, 3);
    DocTest::Type(DocTest::ViewOf(pSheetDoc), "7");
    ASSERT_NE(TextOf(pSheet).find(L"padding: 27px"), std::wstring::npos) << Narrow(TextOf(pSheet));
    pSheet->Save();
    // Back to the page: its view is activated again and the inspector shows the saved sheet.
    Activate(m_pDocument);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"cell", L"paddingTop") == L"27px"; }, 15000))
        << Narrow(Computed(L"cell", L"paddingTop"));
}

TEST_F(AssembledHost, TheInspectorGoingTakesItsModeHandlerOutOfTheGroupAndAFrameClosedWhileInspectingIsClean)
{
    ASSERT_TRUE(OpenSite());
    CGroupViewStorage* pGroup = m_pFrame->GetInspectorGroupStorage();
    const std::vector<IModeViewHandler*>& aBroadcast = pGroup->GetHandlerStorage().GetBroadcastHandlers();
    IModeViewHandler* pHandler = Inspector()->GetModeViewHandler();
    ASSERT_NE(std::find(aBroadcast.begin(), aBroadcast.end(), pHandler), aBroadcast.end());
    const std::size_t nHandlers = aBroadcast.size();
    ASSERT_TRUE(ToInspector());
    ASSERT_TRUE(ClickElement(L"cell"));
    ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
    // The inspector goes while it is shown: its handler leaves the group it is registered with,
    // and hiding the group afterwards tells nobody that is gone.
    m_pFrame->GetPreviewDocument()->SetInspector(nullptr);
    EXPECT_EQ(std::find(aBroadcast.begin(), aBroadcast.end(), pHandler), aBroadcast.end());
    EXPECT_EQ(aBroadcast.size(), nHandlers - 1);
    EXPECT_EQ(Browser()->GetCurrentInspector(), nullptr);
    m_pFrame->SwitchToGroup(0);
    DocTest::CloseAllDocuments();
    DocTest::Pump(0);

    // A second page's frame closed while its inspector shows a picked element.
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
    DocTest::CloseAllDocuments();
    DocTest::Pump(0);
}

// The paragraphs of the source as a browser reads them: one a line, "<p id=... style="color:
// rgb(...)">text</p>", each as "id|text|colour". What a fresh fill of the source shows.
std::wstring ParagraphsOf(const std::wstring& sSource)
{
    static const std::wregex kParagraph(LR"re(<p id="(q[0-9]+)" style="color: rgb\(([0-9]+), ([0-9]+), ([0-9]+)\)">([^<]*)</p>)re");
    std::wstring sOut;
    for (std::wsregex_iterator it(sSource.begin(), sSource.end(), kParagraph), end; it != end; ++it)
        sOut += (*it)[1].str() + L"|" + (*it)[5].str() + L"|rgb(" + (*it)[2].str() + L", " + (*it)[3].str() + L", " +
                (*it)[4].str() + L")\n";
    return sOut;
}

TEST_F(AssembledHost, EditsMadeWhileTheInspectorIsAwayAreAllShownWhenItComesBackThroughSeededSwitches)
{
    std::string sPage = "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"css/site.css\">\n</head><body>\n";
    for (int i = 0; i < 6; ++i)
        sPage += "<p id=\"q" + std::to_string(i) + "\" style=\"color: rgb(" + std::to_string(10 + i) +
                 ", 20, 30)\">text " + std::to_string(i) + "</p>\n";
    sPage += "<p id=\"last\">end</p>\n</body></html>\n";
    ASSERT_TRUE(OpenSite(L"many.html", sPage));
    ASSERT_TRUE(ToInspector());

    const auto shown = [&]
    {
        m_pBrowser->GetPageBridge().Flush();
        return Agent(m_pBrowser, L"Array.from(document.querySelectorAll('p[id^=q]')).map(function (p) { return p.id "
                                 L"+ '|' + p.textContent + '|' + p.style.color + '\\n'; }).join('')");
    };
    // The page and the inspector's own record of it: every paragraph has its element in the
    // page's content, at the place the page has it.
    const auto check = [&](const std::string& sStep)
    {
        const std::wstring sExpected = ParagraphsOf(TextOf(m_pDocument));
        ASSERT_TRUE(DocTest::PumpUntil([&] { return m_pFrame->GetRefreshFlag() == 0 && shown() == sExpected; },
                                       kPageWaitMs))
            << sStep << ": the page shows\n" << Narrow(shown()) << "for the source's\n" << Narrow(sExpected);
        std::wistringstream lines(sExpected);
        for (std::wstring sLine; std::getline(lines, sLine);)
        {
            const std::wstring sId = sLine.substr(0, sLine.find(L'|'));
            const std::shared_ptr<CHTMLDOMContentNode> pNode = Element(sId);
            ASSERT_NE(pNode, nullptr) << sStep << ": #" << Narrow(sId) << " is not in the inspector's content";
            EXPECT_EQ(std::to_wstring(pNode->GetElement()->GetSourceIndex()),
                      Agent(m_pBrowser, L"String(Array.prototype.indexOf.call(document.getElementsByTagName('*'), "
                                        L"document.getElementById('" + sId + L"')))"))
                << sStep << ": #" << Narrow(sId);
        }
    };
    check("the first switch");

    std::mt19937 random(147);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // An edit by keys in the source: a letter typed into a paragraph's text, or a digit of its
    // colour changed; both change the built page in place, where a fill that was skipped
    // would leave the page as it was.
    const auto edit = [&]
    {
        const std::wstring sText = TextOf(m_pDocument);
        std::vector<std::wstring> aLines;
        std::wistringstream in(sText);
        for (std::wstring s; std::getline(in, s);)
            aLines.push_back(s);
        std::vector<int> aParagraphs;
        for (int y = 0; y < int(aLines.size()); ++y)
            if (aLines[std::size_t(y)].rfind(L"<p id=\"q", 0) == 0)
                aParagraphs.push_back(y);
        const int y = aParagraphs[std::size_t(pick(int(aParagraphs.size())))];
        const std::wstring& sLine = aLines[std::size_t(y)];
        const int nTextStart = int(sLine.find(L"\">")) + 2;
        const int nTextEnd = int(sLine.find(L"</p>"));
        auto* pView = dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView());
        if (pick(2) == 0)
        {
            DocTest::PutCaret(m_pDocument, nTextStart + pick(nTextEnd - nTextStart + 1), y);
            DocTest::Type(pView, std::string(1, char('a' + pick(26))));
        }
        else
        {
            // The last digit of the red part.
            DocTest::PutCaret(m_pDocument, int(sLine.find(L", ", sLine.find(L"rgb("))), y);
            DocTest::Type(pView, "\b" + std::to_string(pick(10)));
        }
    };
    int nMode = 2;
    for (int nStep = 0; nStep < 30; ++nStep)
    {
        const int nTo = pick(3);
        if (nTo == nMode)
            continue;
        m_pFrame->SwitchToGroup(nTo);
        nMode = nTo;
        // Edits while the code shows (the inspector waits for its return) and, now and then,
        // in the inspector's own source pane (filled at once).
        if (nMode == 0 || (nMode == 2 && pick(3) == 0))
            for (int n = pick(3) + 1; n > 0; --n)
            {
                edit();
                DocTest::Pump(0);
            }
        if (nMode == 2)
            check("step " + std::to_string(nStep));
    }
    if (nMode != 2)
    {
        m_pFrame->SwitchToGroup(2);
        check("the last return");
    }
    // A click on the page after all of it still finds its source.
    ASSERT_TRUE(ClickElement(L"q2"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return DocTest::CaretOf(m_pDocument).y == LineOf(TextOf(m_pDocument), L"<p id=\"q2\""); }, 15000))
        << "the caret is on line " << DocTest::CaretOf(m_pDocument).y;
}


// The page as the user sees it after a caret move in the source and after a click in the page:
// the frame drawn around the element and the element scrolled into sight, with nothing else
// asking the page anything afterwards (the page's frame and scroll are queued commands; the
// check reads the page beside the inspector's own link to it).
TEST_F(AssembledHost, TheFrameAndTheScrollShowAfterEachMoveWithoutAFurtherQuestionToThePage)
{
    std::string sPage = "<!DOCTYPE html>\n<html><head>\n<style>p { height: 60px; margin: 10px }</style>\n</head><body>\n";
    for (int i = 0; i < 30; ++i)
        sPage += "<p id=\"p" + std::to_string(i) + "\">paragraph " + std::to_string(i) + "</p>\n";
    sPage += "<p id=\"last\">end</p>\n</body></html>\n";
    ASSERT_TRUE(OpenSite(L"tall.html", sPage));
    ASSERT_TRUE(ToInspector());
    // "framed" when one frame lies just outside the element's box (its border included) and the
    // element is in the view; else what the page has.
    const auto framed = [&](const std::wstring& sId)
    {
        return Agent(m_pBrowser,
                     L"(function () { var e = document.getElementById('" + sId +
                         L"'), r = e.getBoundingClientRect(), f = document.querySelectorAll('span.ElementHighLighter');"
                         L" if (f.length !== 1) return f.length + ' frames';"
                         L" var q = f[0].getBoundingClientRect();"
                         L" if (r.top < 0 || r.bottom > innerHeight) return 'out of sight at ' + r.top + ' of ' + innerHeight;"
                         L" return q.top <= r.top && q.top >= r.top - 4 && q.bottom >= r.bottom && q.bottom <= r.bottom + 6 ?"
                         L" 'framed' : 'frame at ' + q.top + '-' + q.bottom + ' for ' + r.top + '-' + r.bottom; })()");
    };
    const auto expectFramed = [&](const std::string& sStep, const std::wstring& sId)
    {
        EXPECT_TRUE(DocTest::PumpUntil([&] { return framed(sId) == L"framed"; }, 10000))
            << sStep << ": " << Narrow(framed(sId));
    };
    // Caret moves into elements far apart: each needs a scroll.
    for (const wchar_t* pszId : {L"p25", L"p2", L"p17"})
    {
        const std::wstring sId = pszId;
        DocTest::PutCaret(m_pDocument, 3, LineOf(TextOf(m_pDocument), L"<p id=\"" + sId + L"\""));
        expectFramed("the caret in #" + Narrow(sId), sId);
    }
    // A click on an element in sight moves the frame there.
    const std::wstring sClicked =
        Agent(m_pBrowser, L"document.elementFromPoint(innerWidth / 2, innerHeight / 2).id");
    ASSERT_EQ(sClicked.rfind(L"p", 0), 0u) << Narrow(sClicked);
    ASSERT_TRUE(ClickElement(sClicked));
    expectFramed("a click on #" + Narrow(sClicked), sClicked);
}

// The element clicked before an edit of the source is clicked again once the page is filled anew
// from the edit's parse: the source caret goes back to it and the CSS pane shows it.
TEST_F(AssembledHost, TheElementClickedBeforeAnEditNavigatesAgainAfterTheRefill)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    const int nHeading = LineOf(TextOf(m_pDocument), L"<h1 id=\"head\"");
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return DocTest::CaretOf(m_pDocument).y == nHeading; }, 15000));
    ASSERT_TRUE(PaneShows(L"h1.title"));
    // A letter typed into the paragraph in the inspector's own source pane: the page follows
    // after the parse, filled anew.
    DocTest::PutCaret(m_pDocument, 43, 6);
    DocTest::Type(dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView()), "Z");
    ASSERT_TRUE(DocTest::PumpUntil(
        [&]
        {
            m_pBrowser->GetPageBridge().Flush();
            return m_pFrame->GetRefreshFlag() == 0 &&
                   Agent(m_pBrowser, L"document.getElementById('para').textContent") == L"Some textZ.";
        },
        kPageWaitMs));
    ASSERT_NE(DocTest::CaretOf(m_pDocument).y, nHeading);
    ASSERT_TRUE(ClickElement(L"head"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return DocTest::CaretOf(m_pDocument).y == nHeading; }, 15000))
        << "the caret is on line " << DocTest::CaretOf(m_pDocument).y;
    EXPECT_TRUE(PaneShows(L"h1.title")) << Narrow(PaneText());
}

// An element put into the paragraph's text: the page shows it, and a click on an element before it
// and on the paragraph itself still brings the source caret to that element's own tag.
TEST_F(AssembledHost, AClickAfterAnElementTypedIntoTheSourceFindsTheClickedElementsTag)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    const int nPara = LineOf(TextOf(m_pDocument), L"<p id=\"para\"");
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return DocTest::CaretOf(m_pDocument).y == nPara; }, 15000));
    // Key by key in the inspector's source pane, a parse and a build after each.
    DocTest::PutCaret(m_pDocument, 44, 6);
    for (const char c : std::string(" <em>"))
    {
        DocTest::Type(dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView()), std::string(1, c));
        DocTest::Pump(300);
    }
    ASSERT_TRUE(DocTest::PumpUntil(
        [&]
        {
            m_pBrowser->GetPageBridge().Flush();
            return m_pFrame->GetRefreshFlag() == 0 &&
                   Agent(m_pBrowser, L"String(document.getElementById('para').getElementsByTagName('em').length)") ==
                       L"1";
        },
        kPageWaitMs))
        << Narrow(TextOf(m_pDocument));
    ExpectClicksOnHeadingAndParagraphFindTheirTags();
}

// A key typed while the program waits for the page (the CSS pane asks it for the element's
// styles): the parse's notice is held until the loop is idle. The next key (as the editor's closing
// tag follows the key that asks for it) is parsed and its notice heard before that, and the page
// is filled from it. The held notice then comes with nothing left to fill: the source's nodes
// must still stand for the tree the page was filled from, so that a click on an element puts the
// caret on its own tag (not on the tag whose record a later copy of the tree put in its place).
TEST_F(AssembledHost, AParseNoticeHeldByAWaitForThePageAndOvertakenByTheNextKeysLeavesTheCaretRight)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    const int nPara = LineOf(TextOf(m_pDocument), L"<p id=\"para\"");
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return DocTest::CaretOf(m_pDocument).y == nPara; }, 15000));
    ASSERT_TRUE(PaneShows(L"padding"));
    auto* pView = dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView());
    DocTest::PutCaret(m_pDocument, 44, nPara);
    DocTest::Type(pView, "X");
    {
        // Long enough for the parse of the key to end and tell of itself during the wait.
        Win::CBoundedWait wait;
        ASSERT_EQ(wait.Wait(1500), Win::CBoundedWait::EEnd::TimedOut);
    }
    DocTest::Type(pView, "Y");
    // Parsed now, before the loop is idle again (on busy cores the timer's pass comes first).
    InspectorTest::SynxDocOf(m_pDocument)->Parse(false);
    EXPECT_TRUE(DocTest::PumpUntil(
        [&]
        {
            m_pBrowser->GetPageBridge().Flush();
            return m_pFrame->GetRefreshFlag() == 0 &&
                   Agent(m_pBrowser, L"document.getElementById('para').textContent") == L"Some text.XY";
        },
        kPageWaitMs))
        << "the page shows " << Narrow(Agent(m_pBrowser, L"document.getElementById('para').textContent"));
    // The program's own loop, idle now and then, as the user's is before the next click.
    QM::Testing::RunLoopUntil([] { return false; }, 500);
    ExpectClicksOnHeadingAndParagraphFindTheirTags();
}

// The source's parse of a key typed while the program waits for the page is taken once the wait
// is over, by a loop that only runs the events waiting (as a program busy between its events does)
// and no idle work: the page and the element's record follow the key, and the next click shows it.
TEST_F(AssembledHost, ASourceParseHeardDuringAWaitIsTakenOnceTheWaitIsOverWithoutIdleWork)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    const std::wstring sSource = TextOf(m_pDocument);
    const int nPara = LineOf(sSource, L"<p id=\"para\"");
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(PaneShows(L"padding : 3px")) << Narrow(PaneText());
    const std::size_t nLineStart = sSource.rfind(L'\n', sSource.find(L"<p id=\"para\"")) + 1;
    const int nDigit = int(sSource.find(L"3px", nLineStart) - nLineStart);
    auto* pView = dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView());
    DocTest::PutCaret(m_pDocument, nDigit + 1, nPara);
    DocTest::Type(pView, "1");
    {
        // Long enough for the parse of the key to end and tell of itself during the wait.
        Win::CBoundedWait wait;
        ASSERT_EQ(wait.Wait(1500), Win::CBoundedWait::EEnd::TimedOut);
    }
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"para", L"paddingTop") == L"31px"; }, kPageWaitMs))
        << Narrow(Computed(L"para", L"paddingTop"));
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
    ASSERT_TRUE(ClickElement(L"para"));
    EXPECT_TRUE(PaneShows(L"padding : 31px")) << Narrow(PaneText());
}

// Whole lines put into the source through its buffer while the code shows (as a plug-in or a paste
// writes them), then to the preview and on to the inspector: the page there shows every line,
// whether the switch came before the source's parse or after it.
TEST_F(AssembledHost, LinesInsertedWhileTheCodeShowsAreOnThePageAfterAReturnThroughThePreview)
{
    const std::string sPage = "<!DOCTYPE html>\n<html><head>\n</head><body>\n<p id=\"first\">one</p>\n"
                              "<p id=\"last\">end</p>\n</body></html>\n";
    ASSERT_TRUE(OpenSite(L"lines.html", sPage));
    ASSERT_TRUE(ToInspector());
    const auto page = [&]
    {
        m_pBrowser->GetPageBridge().Flush();
        return Agent(m_pBrowser, L"Array.from(document.body.children).map(function (e) { return e.id; }).join(' ')");
    };
    std::wstring sShown = L"first last";
    for (const bool bParsedFirst : {false, true, false, true})
    {
        AltArrow(false);
        AltArrow(false);
        ASSERT_EQ(m_pFrame->GetCurrentIndex(), 0);
        const std::wstring sId = L"n" + std::to_wstring(sShown.size());
        QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(m_pDoc);
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(0, LineOf(TextOf(m_pDocument), L"<p id=\"last\""));
        pBuffer->InsertText(at, L"<p id=\"" + sId + L"\">new</p>\n");
        sShown.insert(sShown.rfind(L' ') + 1, sId + L" ");
        if (bParsedFirst)
            DocTest::Pump(1500);
        // Alt+Right twice, as the user goes.
        AltArrow(true);
        AltArrow(true);
        ASSERT_EQ(m_pFrame->GetGroupViewStorage(), m_pFrame->GetInspectorGroupStorage());
        EXPECT_TRUE(
            DocTest::PumpUntil([&] { return m_pFrame->GetRefreshFlag() == 0 && page() == sShown; }, kPageWaitMs))
            << (bParsedFirst ? "parsed before the switch" : "switched before the parse") << ": the page shows "
            << Narrow(page()) << " for " << Narrow(sShown);
        EXPECT_NE(Element(sId), nullptr) << Narrow(sId) << " is not in the inspector's content";
    }
}

// Keys that change a paragraph's text, typed in the inspector's own source pane one by one, several
// at once and while the page is being rebuilt: after each the page holds what the source says.
// The switch into the inspector by its keys leaves the keyboard in the source pane: keys of the
// window system typed next edit the source, and the page follows them. The inspector's own window
// is the splitter around its panes, which reads no key.
TEST_F(AssembledHost, KeysTypedAfterSwitchingIntoTheInspectorEditTheSource)
{
    ASSERT_TRUE(OpenSite());
    QWidget* pMain = ActivatedMainWindow();
    ASSERT_NE(pMain, nullptr);
    ASSERT_TRUE(ToInspector());
    auto* pSource = dynamic_cast<Win::CWnd*>(m_pFrame->GetTextView());
    ASSERT_NE(pSource, nullptr);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return QApplication::focusWidget() == pSource->GetWidget(); }))
        << "the keyboard is on a " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "nothing");
    DocTest::PutCaret(m_pDocument, 43, 6);
    for (const char c : {'X', 'Y'})
        QTest::keyClick(pMain->windowHandle(), c);
    EXPECT_NE(TextOf(m_pDocument).find(L"Some textXY."), std::wstring::npos) << Narrow(TextOf(m_pDocument));
    EXPECT_TRUE(DocTest::PumpUntil(
        [&]
        {
            m_pBrowser->GetPageBridge().Flush();
            return Agent(m_pBrowser, L"document.getElementById('para').textContent") == L"Some textXY.";
        },
        kPageWaitMs));
}

TEST_F(AssembledHost, KeysTypedOneByOneAtOnceAndWhileThePageIsRebuiltAllReachThePage)
{
    const std::string sPage = "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"css/site.css\">\n"
                              "</head><body>\n<h1 id=\"t\">Title</h1>\n<p id=\"q0\">Hello world</p>\n"
                              "<p id=\"last\">end</p>\n</body></html>\n";
    ASSERT_TRUE(OpenSite(L"keys.html", sPage));
    ASSERT_TRUE(ToInspector());
    auto* pView = dynamic_cast<CQuillmereView*>(m_pFrame->GetTextView());
    ASSERT_NE(pView, nullptr);
    const auto page = [&]
    {
        m_pBrowser->GetPageBridge().Flush();
        return Agent(m_pBrowser, L"Array.from(document.body.children).filter(function (e) { return e.id; })"
                                 L".map(function (e) { return e.tagName + '#' + e.id + '|' + e.textContent; })"
                                 L".join('\\n')");
    };
    const auto expect = [&](const std::string& sStep, const std::wstring& sShown)
    {
        EXPECT_TRUE(DocTest::PumpUntil([&] { return m_pFrame->GetRefreshFlag() == 0 && page() == sShown; },
                                       kPageWaitMs))
            << sStep << ": the page shows\n" << Narrow(page()) << "\nfor\n" << Narrow(sShown) << "\nof the source\n"
            << Narrow(TextOf(m_pDocument));
    };
    const auto caretAfter = [&](const std::wstring& sText)
    {
        const std::wstring sSource = TextOf(m_pDocument);
        const std::size_t n = sSource.find(sText);
        ASSERT_NE(n, std::wstring::npos) << Narrow(sText);
        const int y = int(std::count(sSource.begin(), sSource.begin() + std::ptrdiff_t(n), L'\n'));
        const std::size_t nLineStart = sSource.rfind(L'\n', n);
        const int x = int(n + sText.size() - (nLineStart == std::wstring::npos ? 0 : nLineStart + 1));
        DocTest::PutCaret(m_pDocument, x, y);
    };

    // In the inspector's source pane: Backspace at the end of a paragraph's text, then a letter.
    caretAfter(L"Hello world");
    DocTest::Type(pView, "\b");
    expect("Backspace in the text", L"H1#t|Title\nP#q0|Hello worl\nP#last|end");
    DocTest::Type(pView, "D");
    expect("a letter typed at the text's end", L"H1#t|Title\nP#q0|Hello worlD\nP#last|end");
    // Keys faster than the parse: each one a change of its own, the page follows the last.
    caretAfter(L"Hello w");
    DocTest::Type(pView, "\b\b\b");
    expect("three Backspaces at once", L"H1#t|Title\nP#q0|HellorlD\nP#last|end");
    DocTest::Type(pView, "o w");
    expect("three letters at once", L"H1#t|Title\nP#q0|Hello worlD\nP#last|end");
    // Keys of the window system that come while the page is being rebuilt: held until the page
    // has answered, then each a change of its own, and the page follows them all.
    {
        caretAfter(L"Hello worlD");
        QWidget* pWindow = pView->GetWidget()->window();
        QApplication::setActiveWindow(pWindow);
        pView->GetWidget()->setFocus();
        int nTyped = 0;
        QTimer typer;
        typer.setInterval(1);
        QObject::connect(&typer, &QTimer::timeout,
                         [&]
                         {
                             if (nTyped < 4 && Win::CBoundedWait::IsWaiting())
                             {
                                 QTest::keyClick(pWindow->windowHandle(), Qt::Key_Backspace);
                                 ++nTyped;
                             }
                         });
        typer.start();
        DocTest::Type(pView, "\b");
        EXPECT_TRUE(DocTest::PumpUntil([&] { return nTyped == 4; }, kPageWaitMs)) << nTyped << " keys typed";
        typer.stop();
        expect("keys typed while the page was rebuilt", L"H1#t|Title\nP#q0|Hello \nP#last|end");
        DocTest::Type(pView, "worlD");
        expect("the text typed again", L"H1#t|Title\nP#q0|Hello worlD\nP#last|end");
    }
}

// Each frame has an inspector of its own: the second page's inspector builds its page and shows
// its rules after the first page's inspector was shown and left, the first one still open.
TEST_F(AssembledHost, ASecondPagesInspectorWorksAfterTheFirstPagesInspectorWasShown)
{
    ASSERT_TRUE(OpenSite(L"page.html"));
    ASSERT_TRUE(ToInspector());
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
    m_pFrame->SwitchToGroup(0);
    QM::PagePeek::CFrameStorage* pFirst = m_pFrame;

    ASSERT_TRUE(OpenSite(L"other.html"));
    ASSERT_NE(m_pFrame, pFirst);
    const bool bSecondBuilt = ToInspector();
    ASSERT_TRUE(bSecondBuilt) << "the second page's inspector built no page";
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"fontSize") == L"40px"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"fontSize"));
    ASSERT_TRUE(ClickElement(L"head"));
    EXPECT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
    QM::PagePeek::CModeSelectToolBar* pBar = m_pFrame->GetModeSelectToolBar();
    ASSERT_NE(pBar, nullptr);
    auto* pBarWnd = dynamic_cast<Win::CWnd*>(pBar->GetToolBar());
    EXPECT_TRUE(pBarWnd && pBarWnd->IsWindowVisible()) << "the mode buttons went";
}

// A pick as soon as the first switch has built the page (the linked sheet still being opened and
// parsed), another element and the heading again, and a digit typed into the sheet's value in the
// pane: the sheet and the page hold it. Under load the digit was now and then lost to
// the sheet.
TEST_F(AssembledHost, ADigitTypedAfterAPickRightAfterTheSwitchGoesIntoTheSheet)
{
    ASSERT_TRUE(OpenSite());
    ASSERT_TRUE(ToInspector());
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(1, 2, 3)")) << Narrow(PaneText());
    ASSERT_TRUE(ClickElement(L"para"));
    ASSERT_TRUE(PaneShows(L"padding")) << Narrow(PaneText());
    ASSERT_TRUE(ClickElement(L"head"));
    ASSERT_TRUE(PaneShows(L"rgb(0, 0, 20)")) << Narrow(PaneText());
    QM::SDK::IDocument* pSheet = nullptr;
    ASSERT_TRUE(DocTest::PumpUntil([&] { return (pSheet = OpenDocumentOf(L"css/site.css")) != nullptr; }, 15000));
    ASSERT_NO_FATAL_FAILURE(TypedAfterReachTheSheet(L"rgb(0, 0, 2", "5", pSheet, L"rgb(0, 0, 250)"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"head", L"color") == L"rgb(0, 0, 250)"; }, kPageWaitMs))
        << Narrow(Computed(L"head", L"color"));
    // The pane at rest again, with the digit.
    EXPECT_TRUE(PaneShows(L"rgb(0, 0, 250)")) << Narrow(PaneText());
}

} // namespace InspectorAssembledTest
