// The page's document, elements, nodes and mouse events through the inspector's wrappers, over
// fixture pages in the real engine, with mouse input sent to the view.

#include "PagePeek/tests/DomTestPage.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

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
    void OnEvent(CHTMLEventWrap* pEvent) override
    {
        aEvents.emplace_back(pEvent->GetName(), pEvent->GetRawSourceElement());
        EXPECT_TRUE(pEvent->GetSourceElement());
        pEvent->SetResult(true);
    }
    std::vector<std::pair<std::wstring, QM::PagePeek::CPageLink::Handle>> aEvents;
};

TEST_F(DomWrappers, MouseEventsReachTheLastSubscribedHandlerWithTheirNamesAndTheElementUnderThePointer)
{
    ASSERT_TRUE(LoadHtml("<html><body style='margin:0'>"
                         "<div id='one' style='position:absolute;left:10px;top:10px;width:100px;height:60px'>1</div>"
                         "<div id='two' style='position:absolute;left:200px;top:10px;width:100px;height:60px'>2</div>"
                         "</body></html>"));
    auto pDocument = Document();
    CRecordingHandler first, second, hover, twice;
    EXPECT_EQ(pDocument->AttachClick(&first), L"onmouseclick");
    EXPECT_EQ(pDocument->AttachClick(&second), L"onmouseclick");
    const auto pOne = ById(L"one");
    const auto pTwo = ById(L"two");
    const QPoint ptOne = Centre(pOne);
    const QPoint ptTwo = Centre(pTwo);
    QWidget* pInput = InputWidget();
    QTest::mouseClick(pInput, Qt::LeftButton, Qt::NoModifier, ptOne);
    ASSERT_TRUE(WaitFor([&] { return !second.aEvents.empty(); }, 5000));
    EXPECT_TRUE(first.aEvents.empty());
    EXPECT_EQ(second.aEvents[0], std::make_pair(std::wstring(L"onmouseclick"), pOne->GetNative()));

    // A subscription to another event replaces the document's map too: only its handler hears.
    EXPECT_EQ(pDocument->AttachDoubleClick(&twice), L"onmousedoubleclick");
    // The offscreen engine makes no double click of two synthetic presses (its click count
    // did not rise), so the page's own double-click event stands in for the input here.
    s_pView->RunAgentScript(L"document.getElementById('two').dispatchEvent("
                            L"new MouseEvent('dblclick', {bubbles: true})); 0");
    ASSERT_TRUE(WaitFor([&] { return !twice.aEvents.empty(); }, 5000));
    EXPECT_EQ(twice.aEvents[0], std::make_pair(std::wstring(L"onmousedoubleclick"), pTwo->GetNative()));

    EXPECT_EQ(pDocument->AttachMouseOver(&hover), L"onmouseover");
    for (const QPoint& pt : {ptOne, ptTwo})
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pt), QPointF(pInput->mapToGlobal(pt)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(pInput, &move);
        WaitFor([] { return false; }, 100);
    }
    ASSERT_TRUE(WaitFor([&] { return !hover.aEvents.empty() && hover.aEvents.back().second == pTwo->GetNative(); }, 5000));
    EXPECT_EQ(hover.aEvents.back().first, L"onmouseover");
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

    auto* pMixed = dynamic_cast<CHtmlElementIE*>(ById(L"mixed").get());
    ASSERT_NE(pMixed, nullptr);
    const auto pMixedCopy = ById(L"mixed");
    const auto hFirst = pMixed->GetChildNative(0);
    EXPECT_EQ(hFirst, ById(L"first")->GetNative());
    EXPECT_EQ(pMixed->GetSkipCount(), 2);
    // Index 1 examines child 3 ("more"), skips it and lands on the P.
    EXPECT_EQ(pMixed->GetChildNative(1), ById(L"second")->GetNative());
    EXPECT_EQ(pMixed->GetSkipCount(), 3);
    EXPECT_EQ(pMixedCopy->GetChildrenCount(), 3);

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
    auto pList = pDocument->CreateElement(L"ul");
    EXPECT_EQ(pList->GetTagName(), L"UL"); // known without asking the page
    pList->SetAttribute(L"class", L"menu");
    pList->SetAttribute(L"ID", L"list");
    ASSERT_TRUE(pBody->AppendChild(pList));
    auto pItem = pDocument->CreateElement(L"li");
    pList->AppendChild(pItem);
    pItem->SetInnerHTML(L"<b>one</b>");
    pItem->SetSize(30, 20);
    EXPECT_EQ(pItem->GetPixelWidth(), 30);
    EXPECT_EQ(pItem->GetPixelHeight(), 20);
    EXPECT_EQ(ById(L"list")->GetClassName(), L"menu");
    EXPECT_EQ(pList->GetInnerHTML(), L"<li style=\"width: 30px; height: 20px;\"><b>one</b></li>");
    EXPECT_EQ(pItem->GetParentElement()->GetNative(), pList->GetNative());
    pBody->RemoveChild(pList);
    EXPECT_EQ(pBody->GetInnerHTML(), L"");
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
