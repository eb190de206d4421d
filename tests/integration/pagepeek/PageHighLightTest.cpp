// The panes following a navigation in the running host: the page built in the inspector's
// browser offscreen from the document in the editor, its source pane's view and the page's view
// highlighted through the frame's highlighter manager, reached through the panes' navigators as
// a click, a hover or a caret move reaches them.

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterException.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace PageHighLightTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;
using PageBuilderTest::PageBuilderHost;

// A tall page: the last paragraph lies far below the first view.
const char* const kPage = "<!DOCTYPE html>\n<html><head><title>h</title></head>\n<body>\n"
                          "<p id=\"first\">one</p>\n<div style=\"height: 3000px\">tall</div>\n"
                          "<p id=\"last\">two</p>\n</body></html>\n";

class PageHighLightHost : public PageBuilderHost
{
protected:
    void SetUp() override
    {
        PageBuilderHost::SetUp();
        ASSERT_TRUE(OpenInspected(L"tall.html", kPage));
        ASSERT_TRUE(Build());
        m_buffer.Init();
        m_pCSS = std::make_unique<CHTMLDOMToBufferCSSDOMContentFiller>(&m_binds, m_dom.get(), &m_buffer,
                                                                       L"tall.html");
        m_pCSS->Refill();
        m_pSourceView = m_pDocument->GetActiveView();
        ASSERT_NE(m_pSourceView, nullptr);
        m_codeNavigator.Init();
        m_codeNavigator.SetPaneContent(m_code.get());
        m_pageNavigator.Init();
        m_pageNavigator.SetPaneContent(m_dom.get());
        m_navigators.AddNavigator(&m_codeNavigator);
        m_navigators.AddNavigator(&m_pageNavigator);
        m_pCodeHighLighter = std::make_unique<CHTMLCodeContentHighLighter>(&m_binds, &m_navigators,
                                                                           &m_codeNavigator, m_pSourceView);
        m_pCodeHighLighter->Init();
        m_pCodeHighLighter->SetContent(m_code.get());
        m_pPageHighLighter =
            std::make_unique<CHTMLDOMContentHighLighter>(&m_binds, &m_pageNavigator, &m_navigators);
        m_pPageHighLighter->Init();
        m_pPageHighLighter->SetContent(m_dom.get());
        m_pPageHighLighter->SetView(m_pBrowser);
        m_pPageHighLighter->ConnectRefresh(m_pStorage->sigInspectorResized);
        m_highlighters.AddHighLighter(m_pCodeHighLighter.get());
        m_highlighters.AddHighLighter(m_pPageHighLighter.get());
        m_navigators.StartAll();
        // The frames are placed in the page's extent, which the page reports on its own pace.
        DocTest::PumpUntil(
            [&]
            {
                Win::POINT scroll{};
                Win::RECT extent{};
                Win::RECT visible{};
                m_pBrowser->GetPageScrollInfo(scroll, extent, visible);
                return extent.bottom > 3000;
            },
            5000);
    }
    std::shared_ptr<CHTMLDOMContentNode> PageNode(const std::wstring& sTag, const std::wstring& sId = {})
    {
        for (auto p = m_dom->GetContentNodeTree()->begin(); p; p = CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetTagName() == sTag &&
                (sId.empty() || p->data->GetElement()->GetAttribute(L"id") == sId))
                return p->data;
        return nullptr;
    }
    std::shared_ptr<IContentNode> CodeNode(const std::shared_ptr<CHTMLDOMContentNode>& pPage)
    {
        return m_binds.FindBind(pPage.get(), m_dom.get())->GetNode(m_code.get());
    }
    bool HasSection(const std::shared_ptr<IContentNode>& pPage)
    {
        try
        {
            m_binds.FindBind(pPage.get(), m_dom.get())->GetNode(&m_buffer);
            return true;
        }
        catch (const CNoSuchNodeInBindException&)
        {
            return false;
        }
    }
    QM::Base::CTextPoint Caret()
    {
        return m_pSourceView->GetViewEdit()
            ->GetTextProcessor()
            ->GetSelection()
            ->GetSel()
            .end.GetDocPos()
            .GetPos();
    }
    void PutCaret(int x, int y)
    {
        QM::Editor::IViewEdit* pEdit = m_pSourceView->GetViewEdit();
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
    }
    // The frames in the page, and the first one's place and size ("none" without one).
    std::wstring Frames()
    {
        m_pBrowser->GetPageBridge().Flush();
        return Agent(
            m_pBrowser,
            L"(function(){var a=document.querySelectorAll('span.ElementHighLighter');"
            L"if(!a.length)return 'none';var s=a[0].style;"
            L"return a.length+':'+a[0].parentNode.tagName+':'+s.left+','+s.top+','+s.width+','+s.height})()");
    }
    // Where the element lies on the page, as the frame's left and top put it (2 pixels up, 4 left).
    std::wstring FrameAt(const std::wstring& sId)
    {
        return Agent(m_pBrowser, L"(function(){var r=document.getElementById('" + sId +
                                     L"').getBoundingClientRect();return Math.round(r.left+scrollX-4)+'px,'+"
                                     L"Math.round(r.top+scrollY-2)+'px'})()");
    }
    int ScrollY()
    {
        m_pBrowser->GetPageBridge().Flush();
        return std::stoi(Agent(m_pBrowser, L"String(Math.round(window.scrollY))"));
    }

    CBufferCSSContent m_buffer;
    std::unique_ptr<CHTMLDOMToBufferCSSDOMContentFiller> m_pCSS;
    QM::SDK::IStandartView* m_pSourceView = nullptr;
    CNavigatorCollection m_navigators;
    CHighLighterManager m_highlighters{&m_binds};
    CContentNavigator m_codeNavigator{&m_navigators, &m_highlighters, nullptr};
    CContentNavigator m_pageNavigator{&m_navigators, &m_highlighters, nullptr};
    std::unique_ptr<CHTMLCodeContentHighLighter> m_pCodeHighLighter;
    std::unique_ptr<CHTMLDOMContentHighLighter> m_pPageHighLighter;
};

TEST_F(PageHighLightHost, PointingMovesTheFrameAndTheCaretAClickAlsoBuildsTheSectionFirst)
{
    const std::shared_ptr<CHTMLDOMContentNode> pFirst = PageNode(L"P", L"first");
    ASSERT_NE(pFirst, nullptr);
    // An observer of the source pane's highlighter: whether the element had its section by then.
    bool bSectionFirst = false;
    struct CProbe : IContentHighLighterHandler
    {
        std::function<void()> f;
        bool IsEnabled() override { return true; }
        bool OnHighLight(std::shared_ptr<IContentNode>, std::wstring) override
        {
            f();
            return true;
        }
    } before;
    CHandlerStorage<IContentHighLighterHandler>* pStorage = m_pCodeHighLighter->GetHandlerStorage();
    pStorage->AddHandlerTo(&before, pStorage->GetBroadcastHandlers());

    before.f = [&] { bSectionFirst = HasSection(pFirst); };
    m_pageNavigator.Navigate(pFirst, L"onmouseover");
    EXPECT_FALSE(bSectionFirst);
    EXPECT_FALSE(HasSection(pFirst));
    // The caret the tag name's length and two columns after the element's start: before "id".
    EXPECT_EQ(Caret(), QM::Base::CTextPoint(3, 3)) << Narrow(Frames());
    EXPECT_EQ(Frames().substr(0, 7 + FrameAt(L"first").size()), L"1:BODY:" + FrameAt(L"first"))
        << Narrow(Frames());

    const std::shared_ptr<CHTMLDOMContentNode> pLast = PageNode(L"P", L"last");
    m_pageNavigator.Navigate(pLast, L"onmouseclick");
    bSectionFirst = false;
    before.f = [&] { bSectionFirst = HasSection(pLast); };
    m_pageNavigator.ForgetLastNode();
    m_pageNavigator.Navigate(pLast, L"onmouseclick");
    EXPECT_TRUE(bSectionFirst);
    EXPECT_EQ(Caret(), QM::Base::CTextPoint(3, 5));
    // One frame at a time.
    EXPECT_EQ(Frames().substr(0, 7), L"1:BODY:");
    pStorage->RemoveHandlerFrom(&before, pStorage->GetBroadcastHandlers());
}

TEST_F(PageHighLightHost, FromTheSourceThePageScrollsAndTheCaretStaysHoveringNeverScrolls)
{
    PutCaret(1, 5);
    ASSERT_EQ(ScrollY(), 0);
    m_codeNavigator.Navigate(CodeNode(PageNode(L"P", L"last")), L"ChangeCaret");
    EXPECT_EQ(Caret(), QM::Base::CTextPoint(1, 5));
    ASSERT_TRUE(DocTest::PumpUntil([&] { return ScrollY() > 2000; })) << ScrollY();
    EXPECT_EQ(Frames().substr(7, FrameAt(L"last").size()), FrameAt(L"last")) << Narrow(Frames());
    const int nScrolled = ScrollY();
    m_pageNavigator.Navigate(PageNode(L"P", L"first"), L"onmouseover");
    DocTest::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(ScrollY(), nScrolled);
    EXPECT_NE(Frames(), L"none");
}

TEST_F(PageHighLightHost, ThePageAndTheFrameAreNeverFramedAndABindWithoutAPageNodeKeepsTheFrame)
{
    const std::shared_ptr<CHTMLDOMContentNode> pFirst = PageNode(L"P", L"first");
    m_pPageHighLighter->HighLight(pFirst, L"onmouseclick");
    // The frame's place follows the element; its size may yet be cut to the page's extent, which
    // the page reports on its own pace.
    const std::wstring sFrame = L"1:BODY:" + FrameAt(L"first");
    ASSERT_EQ(Frames().substr(0, sFrame.size()), sFrame);
    // The HTML element: the old frame goes and no new one comes; the last node stays.
    m_pPageHighLighter->HighLight(PageNode(L"HTML"), L"onmouseclick");
    EXPECT_EQ(Frames(), L"none");
    EXPECT_EQ(m_pPageHighLighter->GetLastNode(), pFirst);
    m_pPageHighLighter->HighLight(pFirst, L"onmouseclick");
    auto pOverlayNode = std::make_shared<CHTMLDOMContentNode>(m_pPageHighLighter->GetOverlay(), 0);
    m_pPageHighLighter->HighLight(pOverlayNode, L"onmouseover");
    EXPECT_EQ(m_pPageHighLighter->GetLastNode(), pFirst);

    m_pPageHighLighter->HighLight(pFirst, L"onmouseclick");
    auto pBind = std::make_shared<CNodeBind>();
    pBind->SetNode(m_code.get(), CodeNode(pFirst));
    m_pPageHighLighter->HighLightBind(pBind, L"ChangeCaret");
    EXPECT_EQ(Frames().substr(0, sFrame.size()), sFrame);
    // The page was laid out anew: the frame is drawn again around the last element.
    m_pStorage->sigInspectorResized();
    EXPECT_EQ(Frames().substr(0, sFrame.size()), sFrame);
}

// The page grew after its last report of its size (a layout the page changed itself fires
// nothing the report waits for): the frame around an element below the old extent keeps the
// element's size instead of being cut to nothing at the old edge.
TEST_F(PageHighLightHost, AFrameBelowTheLastReportedExtentHasTheElementsSize)
{
    Agent(m_pBrowser, L"document.querySelector('div').style.height = '6000px'");
    m_pPageHighLighter->HighLight(PageNode(L"P", L"last"), L"onmouseclick");
    // The width may be cut at the scroll bar.
    const std::wstring sFrames = Frames();
    const std::wstring sHeight =
        Agent(m_pBrowser, L"String(Math.round(document.getElementById('last').getBoundingClientRect().height+2))");
    EXPECT_EQ(sFrames.substr(0, sFrames.find(L',', sFrames.find(L',') + 1) + 1),
              L"1:BODY:" + FrameAt(L"last") + L",")
        << Narrow(sFrames);
    EXPECT_EQ(sFrames.substr(sFrames.rfind(L',') + 1), sHeight + L"px") << Narrow(sFrames);
}

// Where the page's agent puts the frame for an element's client rectangle on a page scrolled
// to scroll, whose scrollable extent and view (client rectangle) are given: two pixels outside
// the element in page coordinates, a BODY's over the whole extent, kept inside the extent and off
// its scroll bars; and where the page scrolls to show the element.
TEST_F(PageHighLightHost, TheFrameSitsOutsideTheElementInsideTheExtentAndOffTheScrollBars)
{
    const char* const kBig = "[0,0,2000,2000]";
    const struct
    {
        const char* szWhat;
        const char* szElement;
        const char* szScroll;
        const char* szExtent;
        const char* szClient;
        bool bLoose;
        bool bBody;
        int aFrame[6]; // left, top, width, height, scroll x, scroll y
    } aCases[] = {
        {"an element on a scrolled page", "[10,20,110,70]", "[0,100]", kBig, kBig, false, false,
         {6, 118, 102, 52, 10, 116}},
        {"the transitional document type", "[10,20,110,70]", "[0,100]", kBig, kBig, true, false,
         {6, 118, 99, 48, 10, 116}},
        {"near the page's top left the frame starts at the extent", "[1,1,11,11]", "[0,0]", kBig, kBig, false, false,
         {0, 0, 12, 12, 1, -3}},
        {"past the extent's corner: 2 pixels before its end", "[450,450,520,520]", "[0,0]", "[0,0,500,500]",
         "[0,0,500,500]", false, false, {446, 448, 52, 50, 450, 446}},
        {"with both scroll bars: 18 pixels before it", "[450,450,520,520]", "[0,0]", "[0,0,500,500]",
         "[0,0,400,400]", false, false, {446, 448, 36, 34, 450, 446}},
        {"BODY covers the extent, off the vertical bar", "[8,8,792,300]", "[0,0]", "[0,0,800,1200]", "[0,0,800,600]",
         false, true, {0, 0, 782, 1198, 8, 4}},
        {"BODY with a horizontal bar", "[8,8,792,300]", "[0,0]", "[0,0,1200,1200]", "[0,0,800,600]", false, true,
         {0, 0, 786, 1182, 8, 4}},
        {"BODY on a page shorter than the view takes the view's height", "[8,8,792,100]", "[0,0]", "[0,0,800,300]",
         "[0,0,800,600]", false, true, {0, 0, 786, 598, 8, 4}},
    };
    for (const auto& c : aCases)
    {
        const std::string sArgs = std::string("[") + c.szElement + "," + c.szScroll + "," + c.szExtent + "," +
                                  c.szClient + "," + (c.bLoose ? "true" : "false") + "," +
                                  (c.bBody ? "true" : "false") + "]";
        const Web::SPageValue frame =
            m_pBrowser->GetPageBridge().Read(L"frameOf", {std::wstring(sArgs.begin(), sArgs.end())});
        std::string sGot;
        for (const Web::SPageValue& n : frame.a)
            sGot += std::to_string(n.AsInt()) + " ";
        std::string sWanted;
        for (int n : c.aFrame)
            sWanted += std::to_string(n) + " ";
        EXPECT_EQ(sGot, sWanted) << c.szWhat;
    }
}

// The frame is placed by the page's agent from the queued commands alone: a highlight asks the
// page nothing, so it also goes through while another wait for the page runs (a read then is
// refused: waits never nest), and the frame and the scroll show once that wait is over.
TEST_F(PageHighLightHost, AHighlightAsksThePageNothingAndShowsOnceAnotherWaitForThePageEnds)
{
    // A first frame, near the top: the page's root and body are known from then on.
    m_pPageHighLighter->HighLight(PageNode(L"P", L"first"), L"onmouseover");
    ASSERT_LT(ScrollY(), 100);
    const std::shared_ptr<CHTMLDOMContentNode> pLast = PageNode(L"P", L"last");
    bool bHighLighted = false;
    std::string sError;
    QTimer::singleShot(50,
                       [&]
                       {
                           try
                           {
                               // Not the page's own navigation: the page scrolls to the element.
                               m_pPageHighLighter->HighLight(pLast, L"ChangeCaret");
                               bHighLighted = true;
                           }
                           catch (const std::exception& e)
                           {
                               sError = e.what();
                           }
                       });
    // The page is busy for 400 ms; the wait for its answer runs the timer.
    m_pBrowser->GetPageBridge().Read(L"hold", {400LL});
    EXPECT_TRUE(bHighLighted) << sError;
    ASSERT_TRUE(DocTest::PumpUntil([&] { return ScrollY() > 2000; })) << ScrollY();
    EXPECT_EQ(Frames().substr(0, 7 + FrameAt(L"last").size()), L"1:BODY:" + FrameAt(L"last")) << Narrow(Frames());
}

TEST_F(PageHighLightHost, ANodeOfAnotherPaneIsRefusedWithItsText)
{
    const std::shared_ptr<CHTMLDOMContentNode> pFirst = PageNode(L"P", L"first");
    const struct
    {
        CContentHighLighter* pHighLighter;
        std::shared_ptr<IContentNode> pNode;
        const wchar_t* pszText;
    } aCases[] = {
        {m_pCodeHighLighter.get(), pFirst, L"pNewNode->GetNodeMetaType() != CHTMLCodeContentNode"},
        {m_pPageHighLighter.get(), CodeNode(pFirst), L"pNewNode->GetNodeMetaType() != CHTMLDOMContentNode"},
    };
    for (const auto& c : aCases)
    {
        try
        {
            c.pHighLighter->HighLight(c.pNode, L"onmouseclick");
            ADD_FAILURE() << Narrow(c.pszText);
        }
        catch (const CHighLighterException& e)
        {
            EXPECT_NE(e.GetMessage().find(c.pszText), std::wstring::npos) << Narrow(e.GetMessage());
        }
    }
}

} // namespace PageHighLightTest
