// The page's document, elements, nodes and mouse events through the inspector's wrappers, over
// fixture pages in the real engine, with mouse input sent to the view.

#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/tests/DomTestPage.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace DomTest;
using QM::PagePeek::CHtmlElementIE;
using QM::PagePeek::CHtmlElementWraped;
using QM::PagePeek::CHTMLEventWrap;

class DomWrappers : public CPageFixture
{
protected:
    // The widget that takes the page's input: the deepest visible child of the view's window.
    static QWidget* InputWidget()
    {
        QWidget* pWidget = s_pView->GetWidget();
        for (;;)
        {
            QWidget* pChild = nullptr;
            for (QObject* pObject : pWidget->children())
                if (auto* p = qobject_cast<QWidget*>(pObject); p && p->isVisible())
                    pChild = p;
            if (!pChild)
                return pWidget->focusProxy() ? pWidget->focusProxy() : pWidget;
            pWidget = pChild;
        }
    }
    static QPoint Centre(const std::shared_ptr<CHtmlElementWraped>& pElement)
    {
        const Win::RECT rect = pElement->GetBoundingRect();
        return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
};

// Writes down each event's name and source element; reading the page is left to the test.
class CRecordingHandler : public QM::PagePeek::CHtmlHandlerBase
{
public:
    ~CRecordingHandler() override { QM::PagePeek::CHtmlEventRegistry::Get().Detach(this); }
    void OnEvent(CHTMLEventWrap* pEvent) override
    {
        aEvents.emplace_back(pEvent->GetName(), pEvent->GetRawSourceElement());
        EXPECT_EQ(bool(pEvent->GetSourceElement()), pEvent->GetName() != L"onload");
        pEvent->SetResult(true);
    }
    // Whether every event it heard is the one named.
    bool OnlyHeard(const std::wstring& sName) const
    {
        return std::all_of(aEvents.begin(), aEvents.end(), [&](const auto& event) { return event.first == sName; });
    }
    std::vector<std::pair<std::wstring, QM::PagePeek::CPageLink::Handle>> aEvents;
};

TEST_F(DomWrappers, EverySubscribedHandlerHearsItsOwnMouseEventWithTheElementUnderThePointerUntilDetached)
{
    ASSERT_TRUE(LoadHtml("<html><body style='margin:0'>"
                         "<div id='one' style='position:absolute;left:10px;top:10px;width:100px;height:60px'>1</div>"
                         "<div id='two' style='position:absolute;left:200px;top:10px;width:100px;height:60px'>2</div>"
                         "</body></html>"));
    auto pDocument = Document();
    // The three events of a pane, and a second handler of the click, all before any input.
    CRecordingHandler hover, click, alsoClick, twice;
    EXPECT_EQ(pDocument->AttachMouseOver(&hover), L"onmouseover");
    EXPECT_EQ(pDocument->AttachClick(&click), L"onmouseclick");
    EXPECT_EQ(pDocument->AttachClick(&alsoClick), L"onmouseclick");
    EXPECT_EQ(pDocument->AttachDoubleClick(&twice), L"onmousedoubleclick");
    // Subscribing again keeps it subscribed once.
    EXPECT_EQ(pDocument->AttachClick(&click), L"onmouseclick");
    s_pView->GetPageBridge().Read(L"echo", {0LL}); // the page listens before the input comes
    const auto pOne = ById(L"one");
    const auto pTwo = ById(L"two");
    const QPoint ptOne = Centre(pOne);
    const QPoint ptTwo = Centre(pTwo);
    QWidget* pInput = InputWidget();
    QTest::mouseClick(pInput, Qt::LeftButton, Qt::NoModifier, ptOne);
    ASSERT_TRUE(WaitFor([&] { return !click.aEvents.empty() && !alsoClick.aEvents.empty(); }, 5000));
    WaitFor([] { return false; }, 100);
    const decltype(click.aEvents) clickOnOne{{L"onmouseclick", pOne->GetNative()}};
    EXPECT_EQ(click.aEvents, clickOnOne);
    EXPECT_EQ(alsoClick.aEvents, clickOnOne);

    // A detached handler hears no more; the one beside it still does.
    QM::PagePeek::CHtmlEventRegistry::Get().Detach(&alsoClick);
    // Through the window system's queue, as a mouse makes it: the application turns the second
    // press into a double click. (Presses sent to the widget itself carry QTest's timestamps,
    // a double-click interval apart, so the engine counts each as a click of its own.)
    QTest::mouseDClick(s_pView->GetWidget()->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       s_pView->GetWidget()->mapTo(s_pView->GetWidget()->window(), ptTwo));
    ASSERT_TRUE(WaitFor([&] { return !twice.aEvents.empty(); }, 5000));
    EXPECT_EQ(twice.aEvents[0], std::make_pair(std::wstring(L"onmousedoubleclick"), pTwo->GetNative()));
    ASSERT_TRUE(WaitFor([&] { return click.aEvents.back().second == pTwo->GetNative(); }, 5000));
    EXPECT_EQ(alsoClick.aEvents.size(), 1u);

    for (const QPoint& pt : {ptOne, ptTwo})
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pt), QPointF(pInput->mapToGlobal(pt)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(pInput, &move);
        WaitFor([] { return false; }, 100);
    }
    ASSERT_TRUE(WaitFor([&] { return !hover.aEvents.empty() && hover.aEvents.back().second == pTwo->GetNative(); }, 5000));
    // Each handler heard only its own event.
    EXPECT_TRUE(hover.OnlyHeard(L"onmouseover"));
    EXPECT_TRUE(click.OnlyHeard(L"onmouseclick"));
    EXPECT_TRUE(twice.OnlyHeard(L"onmousedoubleclick"));
}

// The window's load handler: the written document's load reaches the handler set last.
TEST_F(DomWrappers, TheWindowsLoadReachesTheHandlerSetLast)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    auto pDocument = Document();
    pDocument->Write(L"<html><body><p>written</p></body></html>");
    CRecordingHandler first, second;
    auto pWindow = std::unique_ptr<QM::PagePeek::CHtmlWindowWrap>(pDocument->GetWindow());
    ASSERT_TRUE(pWindow);
    EXPECT_EQ(pWindow->SetOnLoadHandler(&first), L"onload");
    EXPECT_EQ(pWindow->SetOnLoadHandler(&second), L"onload");
    ASSERT_TRUE(WaitFor([&] { return !second.aEvents.empty(); }, 5000));
    EXPECT_TRUE(first.aEvents.empty());
    EXPECT_EQ(second.aEvents[0], std::make_pair(std::wstring(L"onload"), QM::PagePeek::CPageLink::Handle(0)));
    // A click is no load.
    QTest::mouseClick(InputWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(second.aEvents.size(), 1u);
}

// A handler that takes the one subscribed after it out while the page's click reaches it (as a
// pane closed by a navigation destroys its controller): the one taken out is not called, also
// for that click.
TEST_F(DomWrappers, AHandlerTakenOutByAnEarlierOneWhileTheEventRunsIsNotCalled)
{
    ASSERT_TRUE(LoadHtml("<html><body style='margin:0'>"
                         "<div id='one' style='position:absolute;left:10px;top:10px;width:100px;height:60px'>1</div>"
                         "</body></html>"));
    auto pDocument = Document();
    CRecordingHandler later;
    class CTakesOut : public CRecordingHandler
    {
    public:
        void OnEvent(CHTMLEventWrap* pEvent) override
        {
            CRecordingHandler::OnEvent(pEvent);
            QM::PagePeek::CHtmlEventRegistry::Get().Detach(pOther);
        }
        CRecordingHandler* pOther = nullptr;
    } first;
    first.pOther = &later;
    pDocument->AttachClick(&first);
    pDocument->AttachClick(&later);
    s_pView->GetPageBridge().Read(L"echo", {0LL});
    QTest::mouseClick(InputWidget(), Qt::LeftButton, Qt::NoModifier, Centre(ById(L"one")));
    ASSERT_TRUE(WaitFor([&] { return !first.aEvents.empty(); }, 5000));
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(later.aEvents.empty());
}

TEST_F(DomWrappers, WriteLeavesTheKeyboardFocusWhereItWasAndOlderWrappersAnswerEmpty)
{
    ASSERT_TRUE(LoadHtml("<html><body><p id='p'>before</p></body></html>"));
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(WaitFor([&] { return edit.hasFocus(); }));
    const auto pOld = ById(L"p");
    ASSERT_EQ(pOld->GetInnerHTML(), L"before");
    auto pDocument = Document();
    pDocument->Write(L"<html><body><p id='p'>after</p><input autofocus></body></html>");
    const auto pBody = pDocument->GetBody();
    ASSERT_TRUE(pBody);
    EXPECT_EQ(pDocument->GetElementBySourceIndex(3)->GetTagName(), L"P");
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(pOld->GetInnerHTML(), L"");
    EXPECT_EQ(pOld->GetTagName(), L"");
    EXPECT_EQ(ById(L"p")->GetInnerHTML(), L"after");
}

TEST_F(DomWrappers, TheElementOperationsAnswerAsTheInspectorExpects)
{
    ASSERT_TRUE(LoadHtml("<html><body>"
                         "<table id='t'><tbody id='tb'><tr><td>c</td></tr></tbody></table>"
                         "<div id='d' title='page title' style='padding:12px 3px'>x</div>"
                         "<div id='mixed'>text<!-- note --><div id='first'>a</div>more<p id='second'>b</p>"
                         "<span id='last'>c</span></div>"
                         "<ul id='empty'></ul>"
                         "</body></html>"));
    auto pTbody = ById(L"tb");
    EXPECT_EQ(pTbody->GetTagName(), L"TBODY");
    EXPECT_EQ(ById(L"d")->GetTagName(), L"DIV");

    auto pDiv = ById(L"d");
    EXPECT_EQ(pDiv->GetAttribute(L"ID"), L"d");
    pDiv->AddSourceAttribute(L"Title", L"source title");
    EXPECT_EQ(pDiv->GetAttribute(L"title"), L"source title");
    EXPECT_EQ(ById(L"d")->GetAttribute(L"title"), L"page title");
    EXPECT_EQ(pDiv->GetPaddingLeft(), 3);
    EXPECT_EQ(pDiv->GetPaddingTop(), 12);
    EXPECT_EQ(pDiv->GetPosition(), L"static");

    EXPECT_FALSE(ById(L"empty")->GetFirstElementByTagName(L"li"));

    // The wrapper is held: a pointer into the call's own result would dangle once the line ends.
    const auto pMixedHeld = ById(L"mixed");
    auto* pMixed = dynamic_cast<CHtmlElementIE*>(pMixedHeld.get());
    ASSERT_NE(pMixed, nullptr);
    const auto pMixedCopy = ById(L"mixed");
    const auto hFirst = pMixed->GetChildNative(0);
    EXPECT_EQ(hFirst, ById(L"first")->GetNative());
    EXPECT_EQ(pMixed->GetSkipCount(), 2);
    // Index 1 examines child 3 ("more"), skips it and lands on the P.
    EXPECT_EQ(pMixed->GetChildNative(1), ById(L"second")->GetNative());
    EXPECT_EQ(pMixed->GetSkipCount(), 3);
    EXPECT_EQ(pMixedCopy->GetChildrenCount(), 3);
    EXPECT_EQ(pMixedCopy->GetChildrenCollection(),
              (std::vector<QM::PagePeek::CPageLink::Handle>{ById(L"first")->GetNative(), ById(L"second")->GetNative(),
                                                           ById(L"last")->GetNative()}));
    const QM::PagePeek::CPageLink document = pMixedCopy->GetNativeDocument();
    EXPECT_EQ(document.GetHandle(), 0);
    EXPECT_TRUE(document.Live());
    EXPECT_EQ(QM::PagePeek::CHtmlDomDocumentWrapIE(document).GetBody()->GetNative(), Document()->GetBody()->GetNative());

    EXPECT_THROW(ById(L"last")->GetNextSibling(), int);
    EXPECT_EQ(ById(L"second")->GetNextSibling()->GetNative(), ById(L"last")->GetNative());
    EXPECT_FALSE(ById(L"first")->GetPreviousSibling());
    EXPECT_EQ(ById(L"second")->GetPreviousSibling()->GetNative(), ById(L"first")->GetNative());
    EXPECT_TRUE(ById(L"first")->IsFirstChild());
    EXPECT_FALSE(ById(L"second")->IsFirstChild());

    const auto pLight1 = pDiv->CreateHighlighter();
    const auto pLight2 = pDiv->CreateHighlighter();
    ASSERT_TRUE(pLight1 && pLight2);
    EXPECT_NE(pLight1->GetNative(), pLight2->GetNative());
    EXPECT_EQ(pLight1->GetClassName(), L"ElementHighLighter");
    EXPECT_FALSE(pLight1->GetParentElement());
    EXPECT_TRUE(Document()->GetBody()->GetElementsByTagName(L"span").size() == 1u); // only the page's own
    EXPECT_EQ(pLight1->GetPosition(), L"absolute");
}

TEST_F(DomWrappers, ElementsMadeAndChangedThroughTheDocumentAreInThePageAtTheNextRead)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    auto pDocument = Document();
    auto pBody = pDocument->GetBody();
    Web::CPageBridge& bridge = s_pView->GetPageBridge();
    const auto nTrips = bridge.GetRoundTrips();
    auto pList = pDocument->CreateElement(L"ul");
    pList->SetAttribute(L"class", L"menu");
    pList->SetAttribute(L"ID", L"list");
    ASSERT_TRUE(pBody->AppendChild(pList));
    auto pItem = pDocument->CreateElement(L"li");
    pList->AppendChild(pItem);
    pItem->SetAttributes({{L"title", L"first"}, {L"data-n", L"1"}});
    // What the document's own commands made is known without asking the page, to any wrapper.
    const auto pItemAgain = std::make_shared<CHtmlElementIE>(QM::PagePeek::CPageLink(s_pView->GetPageBridgeRef(), pItem->GetNative()));
    const struct
    {
        std::shared_ptr<CHtmlElementWraped> pElement;
        const wchar_t* pszTag;
        const wchar_t* pszClass;
        const wchar_t* pszId;
        const wchar_t* pszTitle;
        const wchar_t* pszLang; // set by nobody
    } aKnown[] = {{pList, L"UL", L"menu", L"list", L"", L""}, {pItemAgain, L"LI", L"", L"", L"first", L""}};
    for (const auto& c : aKnown)
    {
        EXPECT_EQ(c.pElement->GetTagName(), c.pszTag);
        EXPECT_EQ(c.pElement->GetClassName(), c.pszClass);
        EXPECT_EQ(c.pElement->GetAttribute(L"class"), c.pszClass);
        EXPECT_EQ(c.pElement->GetAttribute(L"Id"), c.pszId);
        EXPECT_EQ(c.pElement->GetAttribute(L"TITLE"), c.pszTitle);
        EXPECT_EQ(c.pElement->GetAttribute(L"lang"), c.pszLang);
    }
    EXPECT_EQ(pItemAgain->GetParentElement()->GetNative(), pList->GetNative());
    EXPECT_EQ(pList->GetParentElement()->GetNative(), pBody->GetNative());
    EXPECT_EQ(bridge.GetRoundTrips(), nTrips);
    // The page agrees.
    EXPECT_EQ(bridge.Read(L"getattr", {pItem->GetNative(), std::wstring(L"data-n")}).AsString(), L"1");
    EXPECT_EQ(ById(L"list")->GetAttribute(L"class"), L"menu");
    EXPECT_EQ(ById(L"list")->GetTagName(), L"UL");
    pItem->SetInnerHTML(L"<b>one</b>");
    pItem->SetSize(30, 20);
    EXPECT_EQ(pItem->GetPixelWidth(), 30);
    EXPECT_EQ(pItem->GetPixelHeight(), 20);
    EXPECT_EQ(ById(L"list")->GetClassName(), L"menu");
    EXPECT_EQ(pList->GetInnerHTML(), L"<li data-n=\"1\" title=\"first\" style=\"width: 30px; height: 20px;\"><b>one</b></li>");
    EXPECT_EQ(pItem->GetParentElement()->GetNative(), pList->GetNative());
    pBody->RemoveChild(pList);
    EXPECT_FALSE(pList->GetParentElement());
    EXPECT_EQ(pBody->GetInnerHTML(), L"");
    // An inner text replaces the children: the item is out of the page.
    pBody->AppendChild(pList);
    pList->SetInnerHTML(L"<li>other</li>");
    EXPECT_FALSE(pItem->GetParentElement());
    EXPECT_EQ(ById(L"list")->GetChildrenCount(), 1);
}

// What the page builder records of an element's source: the style value's code-tree node, the
// view it lies in, its text, and the source attributes; the attribute queries look there first.
TEST_F(DomWrappers, TheSourceStyleCodeIsKeptWithTheElement)
{
    ASSERT_TRUE(LoadHtml("<html><body><div id='d' style='color: red'>x</div></body></html>"));
    QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode> codeTree;
    const auto pTag = codeTree.append_top(QM::SyntaxParser::SSemanticTreeNode(L"div", nullptr, 0, 4, 30, 4));
    const auto pValue = codeTree.append_child(pTag, QM::SyntaxParser::SSemanticTreeNode(L"color: red", nullptr, 12, 4, 22, 4));
    auto pDiv = ById(L"d");
    EXPECT_FALSE(pDiv->HasStyle());
    EXPECT_EQ(pDiv->GetStyleColumn(), -1);
    auto pTreeLife = std::make_shared<const int>(0);
    pDiv->SetStyleCode(pValue, pTreeLife, nullptr, L"color:red");
    pDiv->AddSourceAttribute(L"Style", L"color:red");
    EXPECT_TRUE(pDiv->HasStyle());
    EXPECT_EQ(pDiv->GetStylePosition(), pValue);
    EXPECT_EQ(pDiv->GetStyleColumn(), 12);
    // Once its tree is gone the node is not given; the place read from it stays.
    pValue->data.m_ptEnd = QM::Base::CTextPoint(24, 4);
    EXPECT_EQ(pDiv->GetStyleEnd(), QM::Base::CTextPoint(24, 4));
    pTreeLife.reset();
    pValue->data.m_ptStart = QM::Base::CTextPoint(1, 1);
    EXPECT_EQ(pDiv->GetStylePosition(), nullptr);
    EXPECT_EQ(pDiv->GetStyleStart(), QM::Base::CTextPoint(12, 4));
    EXPECT_EQ(pDiv->GetStyleEnd(), QM::Base::CTextPoint(22, 4));
    EXPECT_EQ(pDiv->GetStyleText(), L"color:red");
    // The source's text, not the page's.
    EXPECT_EQ(pDiv->GetAttribute(L"style"), L"color:red");
    EXPECT_EQ(ById(L"d")->GetAttribute(L"style"), L"color: red");
    pDiv->ClearStyleCode();
    EXPECT_TRUE(pDiv->GetSourceAttributes().empty());
    EXPECT_EQ(pDiv->GetStyleText(), L"");
}

TEST_F(DomWrappers, ATimedOutReadRaisesTheCheckErrorWithTheWrappersSource)
{
    ASSERT_TRUE(LoadHtml("<html><body><p id='p'>x</p></body></html>"));
    const auto pPara = ById(L"p");
    Web::CPageBridge& bridge = s_pView->GetPageBridge();
    bridge.SetTimeout(200);
    bridge.Queue(L"hold", {600LL});
    try
    {
        pPara->GetInnerHTML();
        ADD_FAILURE() << "no error";
    }
    catch (const QM::Base::CCriticalError& error)
    {
        EXPECT_NE(error.GetNarrowMessage().find("SUCCEEDED(hr)"), std::string::npos) << error.GetNarrowMessage();
        EXPECT_EQ(error.GetFile(), CHtmlElementIE::kSource);
    }
    bridge.SetTimeout(Web::CPageBridge::kDefaultTimeoutMs);
    EXPECT_EQ(pPara->GetInnerHTML(), L"x");
}

} // namespace
