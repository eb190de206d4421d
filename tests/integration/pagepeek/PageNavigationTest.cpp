// The page pane's controller over the inspector's page in the running host: real mouse clicks
// and moves on the page's widget, read back through the page's events, become the navigations
// of the page's navigator as a user makes them.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/HTMLDOMContentView.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorageInspector.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PageNavigationTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;
using PageBuilderTest::PageBuilderHost;

const char* const kPage =
    "<!DOCTYPE html>\n<html><head><title>c</title></head>\n<body style=\"margin:0\">\n"
    "<div id=\"a\" style=\"position:absolute;left:10px;top:10px;width:100px;height:60px\">A</div>\n"
    "<div id=\"b\" style=\"position:absolute;left:200px;top:10px;width:100px;height:60px\">B</div>\n"
    "</body></html>\n";

// The page navigator's navigations: reason and the element's id.
class CWatch : public IContentNavigatorHandler
{
public:
    bool IsEnabled() override { return true; }
    void Navigate(std::shared_ptr<IContentNode> pNode, std::wstring sReason) override
    {
        auto* pPage = dynamic_cast<CHTMLDOMContentNode*>(pNode.get());
        a.push_back(sReason + L" " +
                    (pPage && pPage->GetElement() ? pPage->GetElement()->GetAttribute(L"id") : L"?"));
    }
    std::vector<std::wstring> Take() { return std::exchange(a, {}); }
    std::vector<std::wstring> a;
};

class PageNavigationHost : public PageBuilderHost
{
protected:
    void SetUp() override
    {
        PageBuilderHost::SetUp();
        ASSERT_TRUE(OpenInspected(L"clicks.html", kPage));
        ASSERT_TRUE(Build());
        m_manager.Init();
        m_pSplitter = dynamic_cast<CSplitterInspectorStorage*>(Inspector(m_pStorage)->GetCurrentChild());
        m_pController = std::make_unique<CHTMLDOMContentViewController>(m_pBrowser, nullptr, m_pSplitter,
                                                                        nullptr, m_dom.get());
        m_pNavigator = std::make_unique<CHTMLDOMContentNavigator>(&m_navigators, &m_highlighters, &m_manager,
                                                                  &m_inspectorHandlers, m_pController.get(),
                                                                  m_pSplitter);
        m_pController->SetNavigator(m_pNavigator.get());
        m_pNavigator->Init();
        m_pNavigator->SetPaneContent(m_dom.get());
        m_pNavigator->GetHandlerStorage()->AddHandlerTo(
            &m_watch, m_pNavigator->GetHandlerStorage()->GetBroadcastHandlers());
        m_navigators.AddNavigator(m_pNavigator.get());
        // The inspector is shown: the page navigator stays stopped until the user acts.
        for (IInspectorHandler* p : m_inspectorHandlers.GetBroadcastHandlers())
            p->OnInspectorStarted();
        m_pController->OnNavigatorStarted();
        m_pNavigator->Start();
        ASSERT_TRUE(m_pNavigator->IsStopped());
        // The page listens before the input comes.
        m_pBrowser->GetPageBridge().Read(L"echo", {0LL});
    }
    QPoint Centre(const std::wstring& sId)
    {
        for (auto p = m_dom->GetContentNodeTree()->begin(); p; p = CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetAttribute(L"id") == sId)
            {
                const Win::RECT r = p->data->GetElement()->GetBoundingRect();
                return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            }
        return {};
    }
    // The navigations of a real double click, once the page's double click was heard: a
    // second subscriber of it hears it after the controller, which subscribed first.
    std::vector<std::wstring> DoubleClick(const std::wstring& sId)
    {
        CDoubleClickSeen seen;
        const std::unique_ptr<CHtmlDomDocumentWrap> pDocument(m_pBrowser->GetDomDocument());
        EXPECT_TRUE(pDocument);
        if (!pDocument)
            return {};
        pDocument->AttachDoubleClick(&seen);
        m_pBrowser->GetPageBridge().Read(L"echo", {0LL});
        QWidget* pWidget = m_pBrowser->GetWidget();
        QTest::mouseDClick(pWidget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           pWidget->mapTo(pWidget->window(), Centre(sId)));
        EXPECT_TRUE(DocTest::PumpUntil([&] { return seen.bSeen; }, 5000));
        return m_watch.Take();
    }
    class CDoubleClickSeen : public CHtmlHandlerBase
    {
    public:
        ~CDoubleClickSeen() override { CHtmlEventRegistry::Get().Detach(this); }
        void OnEvent(CHTMLEventWrap*) override { bSeen = true; }
        bool bSeen = false;
    };

    CContentFillerManager m_manager{&m_binds, nullptr, &DocTest::Host()};
    CHighLighterManager m_highlighters{&m_binds};
    CNavigatorCollection m_navigators;
    CHandlerStorage<IInspectorHandler> m_inspectorHandlers;
    CSplitterInspectorStorage* m_pSplitter = nullptr;
    CWatch m_watch;
    std::unique_ptr<CHTMLDOMContentViewController> m_pController;
    std::unique_ptr<CHTMLDOMContentNavigator> m_pNavigator;
};

using V = std::vector<std::wstring>;

// A page event as the page's document wrapper hands it on: its name and the element under the
// pointer, one of the page's own.
class CEvent : public CHTMLEventWrap
{
public:
    CEvent(std::wstring sName, std::shared_ptr<CHtmlElementWraped> pElement)
        : m_sName(std::move(sName)), m_pElement(std::move(pElement))
    {
    }
    std::shared_ptr<CHtmlElementWraped> GetSourceElement() override { return m_pElement; }
    std::wstring GetName() override { return m_sName; }
    CPageLink::Handle GetRawSourceElement() override { return m_pElement ? m_pElement->GetNative() : 0; }

private:
    std::wstring m_sName;
    std::shared_ptr<CHtmlElementWraped> m_pElement;
};

TEST_F(PageNavigationHost, ClicksSelectASecondClickTracksTheHoverAndADoubleClickEndsIt)
{
    auto element = [&](const std::wstring& sId)
    {
        for (auto p = m_dom->GetContentNodeTree()->begin(); p; p = CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetAttribute(L"id") == sId)
                return p->data->GetElement();
        return std::shared_ptr<CHtmlElementWraped>();
    };
    const struct
    {
        const wchar_t* pszEvent;
        const wchar_t* pszId;
        V aNavigated;
        bool bHandled;
        int nHover;
    } aSteps[] = {
        {L"onmouseover", L"a", {}, false, 0},                  // pointing before a click: not followed
        {L"onmouseclick", L"a", {L"onmouseclick a"}, true, 0}, // selects A, starts the navigator
        {L"onmouseclick", L"a", {}, true, 1},                  // A again: hover tracking on
        {L"onmouseover", L"b", {L"onmouseover b"}, true, 1},   // followed
        {L"onmouseover", L"a", {}, true, 1},                   // the element last clicked: not again
        {L"onmouseclick", L"b", {L"onmouseclick b"}, true, 0}, // B: tracking off
        {L"onmouseover", L"a", {}, false, 0},                  // not followed any more
        {L"onkeydown", L"a", {}, false, 0},                    // not the page pane's
        {L"onmousedoubleclick", L"a", {L"onmousedoubleclick a"}, true, 0},
    };
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(Narrow(std::wstring(s.pszEvent) + L" " + s.pszId));
        CEvent event(s.pszEvent, element(s.pszId));
        m_pController->OnEvent(&event);
        EXPECT_EQ(m_watch.Take(), s.aNavigated);
        EXPECT_EQ(event.GetResult(), s.bHandled);
        EXPECT_EQ(m_pNavigator->GetHoverTracking(), s.nHover);
    }
    EXPECT_FALSE(m_pNavigator->IsStopped());
}

// The page's own double click, through the window system as a mouse makes it, reaches the
// navigator of a page just shown and starts it. The page clicks twice before its double click:
// the first click selects B, the second (B again) turns hover tracking on, and the double click
// turns it off; B, navigated already, is not navigated again.
TEST_F(PageNavigationHost, ARealDoubleClickOnThePageStartsItsNavigator)
{
    EXPECT_EQ(DoubleClick(L"b"), V{L"onmouseclick b"});
    EXPECT_FALSE(m_pNavigator->IsStopped());
    EXPECT_EQ(m_pNavigator->GetHoverTracking(), 0);
}

// A handler of this program subscribed through the page's document wrapper (the component's
// code) and gone before the page's next double click is not called: what the allocator puts at
// its address next, never subscribed, hears nothing. The program's code and the component's each
// had a registry of their own: the handler left the program's when it went, and stayed in the
// component's, which the page's events go through.
TEST_F(PageNavigationHost, AHandlerGoneBeforeThePagesNextEventIsNotCalled)
{
    alignas(CDoubleClickSeen) unsigned char place[sizeof(CDoubleClickSeen)];
    {
        const std::unique_ptr<CHtmlDomDocumentWrap> pDocument(m_pBrowser->GetDomDocument());
        ASSERT_TRUE(pDocument);
        auto* pGone = new (place) CDoubleClickSeen;
        pDocument->AttachDoubleClick(pGone);
        pGone->~CDoubleClickSeen();
    }
    auto* pAfter = new (place) CDoubleClickSeen;
    EXPECT_EQ(DoubleClick(L"b"), V{L"onmouseclick b"});
    EXPECT_FALSE(pAfter->bSeen);
    pAfter->~CDoubleClickSeen();
}

// Every page event the page reports, heard after the controller (which subscribed first): its
// name, and whether the controller answered it handled.
class CHeard : public CHtmlHandlerBase
{
public:
    ~CHeard() override { CHtmlEventRegistry::Get().Detach(this); }
    void OnEvent(CHTMLEventWrap* pEvent) override { a.emplace_back(pEvent->GetName(), pEvent->GetResult()); }
    std::vector<std::pair<std::wstring, bool>> a;
};

// The same table as a user makes it, with the mouse on the page's widget: every step's events
// come back from the page through the bridge before the next step. A click with the pointer
// over an element needs the pointer there first, so each click follows a move; a double click
// is two clicks and the double click, as the window system sends them.
TEST_F(PageNavigationHost, RealClicksAndMovesOnThePageAsATable)
{
    CHeard heard;
    const std::unique_ptr<CHtmlDomDocumentWrap> pDocument(m_pBrowser->GetDomDocument());
    ASSERT_TRUE(pDocument);
    // After the controller, which subscribes again whenever its navigator starts.
    auto hearLast = [&]
    {
        pDocument->AttachMouseOver(&heard);
        pDocument->AttachClick(&heard);
        pDocument->AttachDoubleClick(&heard);
    };
    hearLast();
    m_pBrowser->GetPageBridge().Read(L"echo", {0LL});
    QWidget* pWidget = m_pBrowser->GetWidget();
    QWindow* pWindow = pWidget->window()->windowHandle();
    QApplication::setActiveWindow(pWidget->window());
    Win::CWnd* pCode = nullptr;
    if (auto* pBase = dynamic_cast<CViewStorageBase*>(m_pSplitter ? m_pSplitter->GetCodeStorage() : nullptr))
        pCode = pBase->GetWindow();
    ASSERT_NE(pCode, nullptr);
    auto sourceHasKeyboard = [&]
    {
        QWidget* pFocus = QApplication::focusWidget();
        return pFocus && (pFocus == pCode->GetWidget() || pCode->GetWidget()->isAncestorOf(pFocus));
    };

    enum EAction
    {
        Move,
        Click,
        DoubleClick
    };
    using Heard = std::vector<std::pair<std::wstring, bool>>;
    const struct
    {
        EAction eAction;
        const wchar_t* pszId;
        Heard aHeard;
        V aNavigated;
        int nHover;
    } aSteps[] = {
        // Pointing before any click: not followed.
        {Move, L"a", {{L"onmouseover", false}}, {}, 0},
        // A click selects A and starts the page's navigator.
        {Click, L"a", {{L"onmouseclick", true}}, {L"onmouseclick a"}, 0},
        // A again: no second navigation, hover tracking on.
        {Click, L"a", {{L"onmouseclick", true}}, {}, 1},
        // Tracking follows the mouse to B, but not back to the element last clicked.
        {Move, L"b", {{L"onmouseover", true}}, {L"onmouseover b"}, 1},
        {Move, L"a", {{L"onmouseover", true}}, {}, 1},
        // B clicked (the pointer on its way there is followed): tracking off, B selected.
        {Move, L"b", {{L"onmouseover", true}}, {L"onmouseover b"}, 1},
        {Click, L"b", {{L"onmouseclick", true}}, {L"onmouseclick b"}, 0},
        // Tracking off: pointing is not followed.
        {Move, L"a", {{L"onmouseover", false}}, {}, 0},
        // A double click on A: its first click selects A, its second turns tracking on, the
        // double click turns it off again and brings the source forward.
        {DoubleClick,
         L"a",
         {{L"onmouseclick", true}, {L"onmouseclick", true}, {L"onmousedoubleclick", true}},
         {L"onmouseclick a"},
         0},
    };
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(Narrow(std::wstring(s.eAction == Move ? L"move " : s.eAction == Click ? L"click " : L"double ") +
                            s.pszId));
        const QPoint at = pWidget->mapTo(pWidget->window(), Centre(s.pszId));
        heard.a.clear();
        hearLast();
        if (s.eAction == DoubleClick)
        {
            EXPECT_FALSE(sourceHasKeyboard());
        }
        if (s.eAction == Move)
            QTest::mouseMove(pWindow, at);
        else if (s.eAction == Click)
            QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseDClick(pWindow, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return heard.a.size() >= s.aHeard.size(); }, 5000));
        // Nothing more comes after the step's own events.
        m_pBrowser->GetPageBridge().Read(L"echo", {0LL});
        EXPECT_EQ(heard.a, s.aHeard);
        EXPECT_EQ(m_watch.Take(), s.aNavigated);
        EXPECT_EQ(m_pNavigator->GetHoverTracking(), s.nHover);
    }
    EXPECT_FALSE(m_pNavigator->IsStopped());
    EXPECT_TRUE(DocTest::PumpUntil(sourceHasKeyboard, 5000)) << "the double click gives the source the keyboard";
}

TEST_F(PageNavigationHost, StoppingGivesTheSourcePaneTheFocusAndAControllerNeedsAPageView)
{
    ASSERT_NE(m_pSplitter, nullptr);
    m_pNavigator->Stop();
    EXPECT_TRUE(m_pNavigator->IsStopped());
    EXPECT_EQ(m_pNavigator->GetLastActivatedPane(), m_pSplitter->GetCodeStorage());
    EXPECT_THROW(CHTMLDOMContentViewController(nullptr, nullptr, nullptr, nullptr, nullptr),
                 QM::Base::CCriticalError);
}

} // namespace PageNavigationTest
