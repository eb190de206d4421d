// The inspector mode of a document frame in the running host, offscreen: which documents it is
// for, what it does to the browser, the HTML parser, the toolbars and the frame when it starts
// and ends, and its split buttons.

#include "Interface/SDK/IToolBar.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/testing/NullDocument.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorageInspector.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"
#include "Kit/ToolBar.h"

#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CGroupViewStorageInspector;

class InspectorGroupHost : public CPreviewFixture
{
protected:
    // Whether the mode toolbar shows its item of that index.
    static bool Shown(QM::PagePeek::CFrameStorage* pStorage, int nIndex)
    {
        const auto& records = pStorage->GetModeSelectToolBar()->GetButtonsInfo();
        auto it = std::find_if(records.begin(), records.end(),
                               [nIndex](const QM::PagePeek::SButtonInfo& r) { return r.m_nIndex == nIndex; });
        return it != records.end() && it->m_nShown != 0;
    }
    // How many attribute nodes the stored copy of the page's HTML tree holds: the parser's own
    // tree may be rebuilt on the background worker while this counts.
    int AttributeNodes()
    {
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            DocTest::Host().GetComponent(L"IParserComponent"));
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed =
            pParser ? pParser->GetSynxDocManager()->GetDocument(m_pDocument) : nullptr;
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pParsed ? pParsed->GetStructuresKeeper() : nullptr;
        if (!pKeeper)
            return -1;
        QM::SyntaxParser::CSemanticTree tree;
        pKeeper->GetSemanticTree(L"HTML", tree);
        const QM::SyntaxParser::CSemanticTree* pTree = &tree;
        int n = 0;
        for (auto it = pTree->begin(); it; it = pTree->next(it))
            if (it->data.m_Data >= QM::SyntaxParser::XML_ATTRIBUTE && it->data.m_Data <= QM::SyntaxParser::XML_ATTRIBUTE_VALUE)
                ++n;
        return n;
    }
};

TEST_F(InspectorGroupHost, TheInspectorIsForPagesNotForStyleSheetsScriptsXmlOrDatabaseDocuments)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"avail.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    CGroupViewStorageInspector* pGroup = Inspector(pStorage);
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->GetKey(), 2);
    EXPECT_EQ(pGroup->GetUniqueName(), L"Toogle inspector");
    EXPECT_EQ(pStorage->GetGroups().size(), 3u);
    EXPECT_TRUE(pGroup->IsAvailable());
    const struct
    {
        const wchar_t* pszName;
        bool bAccepted;
    } cases[] = {
        {L"/s/feed.xml", false}, {L"Untitled2.xml*", false}, {L"/s/a.css", false}, {L"/s/a.js", false},
        {L"/s/a.txt", false},    {L"/s/a.xsl", false},       {L"/s/q.sql", false}, {L"/s/index.html", true},
        {L"/s/index.php", true}, {L"/s/page.html*", true},   {L"/s/a.XML", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pGroup->IsNameAccepted(c.pszName), c.bAccepted) << Win::ToOsPath(c.pszName);
    // A document of the database client, whatever its name.
    struct CDatabaseDocument : QM::Testing::CNullDocument<>
    {
        CDatabaseDocument() : CNullDocument(L"/s/index.html") {}
        bool IsSpecialDocument() override { return true; }
    } database;
    EXPECT_FALSE(pGroup->IsDocumentAccepted(&database));

    // An XML file's frame has no inspector to switch to: Alt+Right from the preview goes round.
    QM::PagePeek::CFrameStorage* pXml = OpenPage(L"feed.xml", "<rss><channel/></rss>\n");
    ASSERT_NE(pXml, nullptr);
    ASSERT_NE(Inspector(pXml), nullptr);
    EXPECT_FALSE(Inspector(pXml)->IsAvailable());
    pXml->SwitchToGroup(2);
    EXPECT_FALSE(pXml->IsInspectorActive());
}

TEST_F(InspectorGroupHost, TheFirstShowParsesAttributesOnceAndEachShowSetsUpTheFrame)
{
    QM::PagePeek::CFrameStorage* pStorage =
        OpenPage(L"first.html", "<html><body><p class=\"a\" id='b'>x</p><img src=\"i.png\"></body></html>\n");
    ASSERT_NE(pStorage, nullptr);
    CGroupViewStorageInspector* pGroup = Inspector(pStorage);
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(AttributeNodes(), 0) << "the code mode's parser keeps no attribute nodes";
    EXPECT_TRUE(pGroup->IsFirstShowPending());
    int nShown = 0;
    boost::signals2::scoped_connection c = pStorage->sigInspectorShown.connect([&] { ++nShown; });

    pStorage->SwitchToGroup(2);
    ASSERT_TRUE(pStorage->IsInspectorActive());
    EXPECT_FALSE(pGroup->IsFirstShowPending());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return AttributeNodes() >= 3; })) << AttributeNodes();
    EXPECT_EQ(pStorage->GetInspectorFlag(), 1);
    EXPECT_EQ(nShown, 1);
    for (int i = 3; i <= 5; ++i)
        EXPECT_TRUE(Shown(pStorage, i)) << i;
    EXPECT_TRUE(pStorage->GetBrowserViewStorage()->GetBrowser()->IsNavigationLocked());

    pStorage->SwitchToGroup(0);
    EXPECT_EQ(pStorage->GetInspectorFlag(), 0);
    for (int i = 3; i <= 5; ++i)
        EXPECT_FALSE(Shown(pStorage, i)) << i;

    // Typed in the code mode, then shown again: no second first show, the tree follows edits.
    DocTest::PutCaret(m_pDocument, 0, 0);
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), "<a href=\"x\">y</a>");
    pStorage->SwitchToGroup(2);
    EXPECT_EQ(nShown, 2);
    EXPECT_FALSE(pGroup->IsFirstShowPending());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return AttributeNodes() >= 4; })) << AttributeNodes();
    pStorage->SwitchToGroup(0);
}

TEST_F(InspectorGroupHost, TheBrowserShowsNoContextMenuOfItsOwnWhileAnInspectorGroupLives)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"menu.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CBrowserBase* pBrowser = pStorage->GetBrowserViewStorage()->GetBrowser();
    ASSERT_NE(pBrowser, nullptr);
    auto menuShown = [&]
    {
        int nShow = 1;
        try
        {
            pBrowser->GetHostUIHandlers().InvokeHandler([&](QM::PagePeek::IBrowserHostUIHandler* p)
                                                        { nShow = p->ShowContextMenu(nullptr); });
        }
        catch (const QM::PagePeek::CMissingHandlersException&)
        {
        }
        return nShow != 0;
    };
    EXPECT_FALSE(menuShown());
    const std::size_t nBefore = pBrowser->GetHostUIHandlers().GetHandlers().size();
    {
        CGroupViewStorageInspector second(UI(), pStorage, pStorage->GetBrowserViewStorage(),
                                          pStorage->GetTextViewStorage(), pStorage->GetCSSViewStorage());
        ASSERT_TRUE(second.Init());
        EXPECT_EQ(pBrowser->GetHostUIHandlers().GetHandlers().size(), nBefore + 1);
    }
    EXPECT_EQ(pBrowser->GetHostUIHandlers().GetHandlers().size(), nBefore) << "the group's end takes it out";
}

TEST_F(InspectorGroupHost, TheSplitButtonsSwitchLayoutsAndTheModeCaptionsAreEmpty)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"buttons.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    CGroupViewStorageInspector* pGroup = Inspector(pStorage);
    ASSERT_NE(pGroup, nullptr);
    EXPECT_TRUE(QM::PagePeek::LoadTranslated(30518).empty());
    EXPECT_TRUE(QM::PagePeek::LoadTranslated(30520).empty());
    QM::PagePeek::CModeSelectToolBar* pBar = pStorage->GetModeSelectToolBar();
    QM::PagePeek::CSplitButton* pVertical = nullptr;
    QM::PagePeek::CSplitButton* pHorizontal = nullptr;
    QM::PagePeek::CToggleInspectorNavigatorButton* pToggle = nullptr;
    for (QM::PagePeek::CToolBarButton* pCmd : pBar->GetCommands())
    {
        if (auto* pSplit = dynamic_cast<QM::PagePeek::CSplitButton*>(pCmd))
            (pSplit->GetCaption() == L"Split vertical" ? pVertical : pHorizontal) = pSplit;
        if (auto* p = dynamic_cast<QM::PagePeek::CToggleInspectorNavigatorButton*>(pCmd))
            pToggle = p;
    }
    ASSERT_TRUE(pVertical && pHorizontal && pToggle);
    EXPECT_EQ(pToggle, pGroup->GetNavigatorButton());
    EXPECT_FALSE(Shown(pStorage, 4));

    pStorage->SwitchToGroup(2);
    ASSERT_TRUE(pStorage->IsInspectorActive());
    pVertical->Execute(FrameOf(m_pDocument), 0);
    EXPECT_EQ(pGroup->GetCurrentViewName(), L"Split vertical");
    pHorizontal->Execute(FrameOf(m_pDocument), 0);
    EXPECT_EQ(pGroup->GetCurrentViewName(), L"Split horizontal");
    // With no inspector behind it yet, the navigator button changes nothing.
    pToggle->Execute(FrameOf(m_pDocument), 0);
    EXPECT_TRUE(pStorage->IsInspectorActive());
    pStorage->SwitchToGroup(0);
}

} // namespace

namespace
{

// The split buttons as a user meets them: on the mode toolbar of a frame at the size the host
// gives it, not in the bar's overflow list, and a click on one swaps the panes' layout.
TEST_F(InspectorGroupHost, TheSplitButtonsAreOnTheBarAndAClickSwapsTheLayout)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"clicks.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    CGroupViewStorageInspector* pGroup = Inspector(pStorage);
    ASSERT_NE(pGroup, nullptr);
    QM::PagePeek::CModeSelectToolBar* pBar = pStorage->GetModeSelectToolBar();
    auto* pKitBar = dynamic_cast<Kit::CToolBar*>(pBar->GetToolBar());
    ASSERT_NE(pKitBar, nullptr);
    QToolBar* pBarWidget = pKitBar->GetToolBarWidget();
    auto* pExtension = pBarWidget->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(pExtension, nullptr);
    // The widget of the mode toolbar's item; null when it has none.
    auto widgetOf = [&](int nIndex) -> QWidget*
    {
        Kit::CToolBarButton* pButton = pKitBar->GetButton(nIndex);
        return pButton ? pButton->GetButtonWidget() : nullptr;
    };
    auto onBar = [&](int nIndex)
    {
        QWidget* pWidget = widgetOf(nIndex);
        return pWidget && pWidget->isVisible() && pWidget->geometry().left() >= 0 &&
               pWidget->geometry().right() < pBarWidget->width();
    };
    // Which way the panes lie: the page above the source, or beside it.
    auto pageAbove = [&]
    {
        const Win::RECT rcPage = pStorage->GetBrowserViewStorage()->GetWindow()->GetWindowRect();
        const Win::RECT rcCode = dynamic_cast<QM::PagePeek::CViewStorageBase*>(pStorage->GetTextViewStorage())
                                     ->GetWindow()
                                     ->GetWindowRect();
        return rcPage.bottom <= rcCode.top;
    };
    // Round the modes more than once: the bar shows the same thing each time.
    std::vector<int> aPlaces;
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        pStorage->SwitchToGroup(0);
        DocTest::Pump(20);
        EXPECT_FALSE(pExtension->isVisible()) << "the code mode's buttons fit, round " << nRound;
        EXPECT_FALSE(widgetOf(4)->isVisible());
        pStorage->SwitchToGroup(1);
        pStorage->SwitchToGroup(2);
        ASSERT_TRUE(pStorage->IsInspectorActive());
        DocTest::Pump(20);
        for (int i = 0; i <= 5; ++i)
            EXPECT_TRUE(onBar(i)) << "item " << i << ", round " << nRound << ", bar " << pBarWidget->width();
        EXPECT_FALSE(pExtension->isVisible()) << "round " << nRound;
        const int xVertical = widgetOf(5)->geometry().left();
        if (!aPlaces.empty())
        {
            EXPECT_EQ(xVertical, aPlaces.back());
        }
        aPlaces.push_back(xVertical);
        EXPECT_GT(widgetOf(5)->geometry().left(), widgetOf(4)->geometry().left()) << "vertical after horizontal";
    }
    // Their pictures are cut to the narrow buttons, not shrunk into them.
    for (int i : {4, 5})
    {
        auto* pButton = qobject_cast<QToolButton*>(widgetOf(i));
        ASSERT_NE(pButton, nullptr);
        const QList<QSize> sizes = pButton->icon().availableSizes();
        ASSERT_FALSE(sizes.isEmpty()) << i;
        EXPECT_LE(sizes.front().width(), pButton->width()) << i;
        EXPECT_EQ(sizes.front().height(), 16) << i;
    }

    // Clicked as a user clicks them.
    EXPECT_EQ(pGroup->GetCurrentViewName(), L"Split horizontal");
    EXPECT_TRUE(pageAbove());
    QTest::mouseClick(widgetOf(5), Qt::LeftButton);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pGroup->GetCurrentViewName() == L"Split vertical"; }));
    DocTest::Pump(20);
    EXPECT_FALSE(pageAbove()) << "the page beside the source";
    EXPECT_TRUE(onBar(4) && onBar(5));
    QTest::mouseClick(widgetOf(4), Qt::LeftButton);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pGroup->GetCurrentViewName() == L"Split horizontal"; }));
    DocTest::Pump(20);
    EXPECT_TRUE(pageAbove());
    pStorage->SwitchToGroup(0);
}

} // namespace
