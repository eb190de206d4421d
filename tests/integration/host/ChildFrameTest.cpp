// Child frames in the main frame: hidden on close, closing for good (hidden windows stay
// hidden, the document forgets its frame), the activation, creation and destruction signals,
// key handling with frame commands, and command routing.
#include "Quillmere/ChildFrame/ChildFrame.h"

#include "Interface/SDK/ICommand.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/DocManager/DocManager.h"
#include "tests/integration/host/DocFakes.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/Gui/App.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Win;

namespace
{

class CKeyCmd : public QM::SDK::CEmptyCmd
{
public:
    CKeyCmd(const std::wstring& sCaption, int nKey, int nModifiers, int* pRuns)
        : QM::SDK::CEmptyCmd(sCaption), m_key{nKey, nModifiers}, m_pRuns(pRuns)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {m_key}; }
    void Execute(int) override { ++*m_pRuns; }
    std::wstring GetCommandName() override { return L"CKeyCmd"; }

private:
    QM::SDK::SHotKey m_key;
    int* m_pRuns;
};

struct SChildFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 800, 600})); }
    void TearDown() override
    {
        children.clear();
        frame.DestroyWindow();
        CApp::PumpMessages();
    }
    CChildFrame* NewChild(const std::wstring& sTitle, QM::SDK::CCreateContext* pContext = nullptr)
    {
        children.push_back(std::make_unique<CChildFrame>(nullptr, &frame));
        EXPECT_TRUE(children.back()->CreateFrame(&frame, pContext, sTitle));
        return children.back().get();
    }
    // A view that takes the keyboard, as document views do.
    QM::SDK::CCreateContext ViewContext()
    {
        QM::SDK::CCreateContext context;
        context.m_newView = [this](CWnd* pParent)
        {
            views.push_back(std::make_unique<CWnd>());
            views.back()->Create(pParent, 1, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE);
            return views.back().get();
        };
        return context;
    }

    CMainFrame frame{nullptr};
    std::vector<std::unique_ptr<CWnd>> views;
    std::vector<std::unique_ptr<CChildFrame>> children;
};

} // namespace

TEST_F(SChildFixture, HiddenOnCloseAndActivatedOnlyWhenVisible)
{
    CChildFrame* pChild = NewChild(L"a.php");
    NewChild(L"b.php");
    int nDestroyed = 0, nActivateFrame = 0;
    pChild->sigDestroyed.connect([&](QM::SDK::IChildFrame*) { ++nDestroyed; });
    pChild->sigActivateFrame.connect([&](QM::SDK::IChildFrame*) { ++nActivateFrame; });
    pChild->SetHideOnClose(true);
    pChild->SendMessage(WM_CLOSE);
    EXPECT_TRUE(pChild->IsWindow());
    EXPECT_TRUE(pChild->IsHidden());
    EXPECT_FALSE(pChild->IsVisibleFlag());
    const auto listed = frame.GetChildFrames();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), pChild), 0);
    EXPECT_EQ(nDestroyed, 0);

    // Asked to come to the front while hidden, it says so and stays hidden.
    pChild->ActivateFrame(1);
    EXPECT_EQ(nActivateFrame, 1);
    EXPECT_TRUE(pChild->IsHidden());
    EXPECT_NE(frame.ActiveChild(), pChild);

    pChild->SetHidden(false, true);
    pChild->ActivateFrame(1);
    EXPECT_EQ(frame.ActiveChild(), pChild);
    EXPECT_EQ(frame.GetActiveChildFrame(), pChild);
    children.clear();
}

TEST_F(SChildFixture, SignalsOfActivationCreationAndDestruction)
{
    QM::SDK::CCreateContext context = ViewContext();
    std::vector<std::string> aEvents;
    // A document that is not a host text document: the other-client signal comes first.
    CChildFrame* pA = nullptr;
    {
        children.push_back(std::make_unique<CChildFrame>(nullptr, &frame));
        pA = children.back().get();
        pA->sigCreateOtherClient.connect([&](QM::SDK::IChildFrame*, int& n)
                                         { aEvents.push_back("other " + std::to_string(n)); });
        pA->sigCreateClient.connect([&](QM::SDK::IChildFrame*, QM::SDK::CCreateContext* p, int&)
                                    { aEvents.push_back(p == &context ? "client" : "client?"); });
        ASSERT_TRUE(pA->CreateFrame(&frame, &context, L"a"));
    }
    EXPECT_EQ(aEvents, (std::vector<std::string>{"other 1", "client"}));
    ASSERT_EQ(views.size(), 1u); // the default view was made

    aEvents.clear();
    pA->sigActivated.connect([&](QM::SDK::IChildFrame*) { aEvents.push_back("a on"); });
    pA->sigDeactivated.connect([&](QM::SDK::IChildFrame*) { aEvents.push_back("a off"); });
    pA->sigBeforeActivation.connect([&](int) { aEvents.push_back("a before"); });
    CChildFrame* pB = NewChild(L"b");
    pB->sigActivated.connect([&](QM::SDK::IChildFrame*) { aEvents.push_back("b on"); });
    // The new frame became the active one.
    EXPECT_EQ(aEvents, (std::vector<std::string>{"a before", "a off"}));
    aEvents.clear();
    pA->ActivateFrame(1);
    EXPECT_EQ(aEvents, (std::vector<std::string>{"a before", "a on"}));
    aEvents.clear();
    pB->ActivateFrame(1);
    EXPECT_EQ(aEvents, (std::vector<std::string>{"a before", "a off", "b on"}));

    // A frame that closes without hide-on-close is destroyed, its toolbars with it.
    aEvents.clear();
    ASSERT_NE(pB->AddToolBar(200, L"Tools"), nullptr);
    EXPECT_EQ(pB->GetToolBarCount(), 1u);
    pB->sigDestroying.connect([&](QM::SDK::IChildFrame*) { aEvents.push_back("destroying"); });
    pB->sigDestroyed.connect(
        [&](QM::SDK::IChildFrame* p) {
            aEvents.push_back("destroyed " + std::to_string(static_cast<CChildFrame*>(p)->GetToolBarCount()));
        });
    pB->SendMessage(WM_CLOSE);
    EXPECT_FALSE(pB->IsWindow());
    // (The other frame becomes the active one on the way.)
    ASSERT_GE(aEvents.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(aEvents.end() - 2, aEvents.end()),
              (std::vector<std::string>{"destroying", "destroyed 0"}));
    EXPECT_EQ(pA->GetDocument(), nullptr);
    children.clear(); // while the recorders still live
}

TEST_F(SChildFixture, KeysReachTheFrameAndItsCommands)
{
    QM::SDK::CCreateContext context = ViewContext();
    CChildFrame* pChild = NewChild(L"db", &context);
    ASSERT_EQ(views.size(), 1u);
    QWidget* pView = views[0]->GetWidget();
    int nRunsA = 0, nRunsB = 0, nRunsAlt = 0;
    // Two commands with one hot key both run on one press.
    pChild->AddCommand(new CKeyCmd(L"Run A", VK_F5, 0, &nRunsA));
    pChild->AddCommand(new CKeyCmd(L"Run B", VK_F5, 0, &nRunsB));
    pChild->AddCommand(new CKeyCmd(L"Run Alt", VK_F6, QM::SDK::kHotKeyAlt, &nRunsAlt));
    std::vector<UINT> aKeys;
    bool bConsume = false;
    pChild->sigKeyDown.connect(
        [&](MSG* pMsg, int& nHandled)
        {
            // The modifier keys come down on their own first, as on any window.
            if (pMsg->wParam != VK_CONTROL && pMsg->wParam != VK_MENU && pMsg->wParam != VK_SHIFT)
                aKeys.push_back(UINT(pMsg->wParam));
            if (bConsume)
                nHandled = 1;
        });

    // Control+Tab and Control+S pass through untouched.
    QTest::keyClick(pView, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(pView, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(aKeys.empty());

    QTest::keyClick(pView, Qt::Key_F5);
    EXPECT_EQ(aKeys, std::vector<UINT>{VK_F5});
    EXPECT_EQ(nRunsA, 1);
    EXPECT_EQ(nRunsB, 1);

    // A handler that takes the key keeps it from the commands.
    bConsume = true;
    QTest::keyClick(pView, Qt::Key_F5);
    EXPECT_EQ(nRunsA, 1);

    // With Alt held the signal is not fired, but the frame's commands are still tried.
    aKeys.clear();
    QTest::keyClick(pView, Qt::Key_F6, Qt::AltModifier);
    EXPECT_TRUE(aKeys.empty());
    EXPECT_EQ(nRunsAlt, 1);
    children.clear();
}

TEST_F(SChildFixture, CommandIdentifiersRunThroughTheFrame)
{
    CChildFrame* pChild = NewChild(L"x");
    int nRuns = 0;
    auto* pCmd = new CKeyCmd(L"Frame command", VK_F9, 0, &nRuns);
    pChild->AddCommand(pCmd);
    ASSERT_EQ(pChild->GetCommands().size(), 1u);
    int nId = 0;
    for (int n = 20000; n < 20300 && nId == 0; ++n)
        if (frame.GetStorage()->GetCommandById(n) == pChild->GetCommands()[0])
            nId = n;
    ASSERT_NE(nId, 0);
    pChild->SendMessage(WM_COMMAND, MAKEWPARAM(nId, 0), 0);
    EXPECT_EQ(nRuns, 1);
    CCmdUI cmdUI{UINT(nId)};
    EXPECT_EQ(pChild->SendMessage(WM_UPDATECOMMANDUI, 0, LPARAM(reinterpret_cast<std::intptr_t>(&cmdUI))), 1);
}

namespace
{

// The application's document manager over fake documents, whose frames are real ones.
class CAppWithDocs : public DocFakes::CFakeApplication
{
public:
    QM::SDK::IDocManager* GetDocManager() override { return &m_manager; }
    QM::SDK::CQMDocManager m_manager{this};
};

// A document that cannot tell its frame.
class CBrokenDocument : public DocFakes::CFakeDocument
{
public:
    using CFakeDocument::CFakeDocument;
    QM::SDK::IHostChildFrame* GetHostFrame() override
    {
        throw QM::Base::CWorkError(std::wstring(L"gone"), __LINE__, __FILE__);
    }
};

} // namespace

TEST_F(SChildFixture, ClosingForGoodKeepsHiddenWindowsHiddenAndClearsTheDocumentsFrame)
{
    CAppWithDocs app;
    DocFakes::CFakeDocTemplate docs;
    app.m_aTemplates.push_back(&docs);
    // The broken document comes first: the documents after it are still seen to.
    auto* pBroken = new CBrokenDocument(L"/w/broken.php");
    auto* pHiddenDoc = new DocFakes::CFakeDocument(L"/w/hidden.php");
    auto* pClosingDoc = new DocFakes::CFakeDocument(L"/w/closing.php");
    docs.m_aDocuments = {pBroken, pHiddenDoc, pClosingDoc};

    auto makeFrame = [&](DocFakes::CFakeDocument* pDoc, QM::SDK::CCreateContext& context)
    {
        context.m_pCurrentDoc = pDoc;
        children.push_back(std::make_unique<CChildFrame>(&app, &frame));
        EXPECT_TRUE(children.back()->CreateFrame(&frame, &context, pDoc->GetPathName()));
        pDoc->m_pHostFrame = children.back().get();
        return children.back().get();
    };
    QM::SDK::CCreateContext hiddenContext, closingContext, cloneContext;
    CChildFrame* pHidden = makeFrame(pHiddenDoc, hiddenContext);
    CChildFrame* pClosing = makeFrame(pClosingDoc, closingContext);
    // A second window of the closing document.
    cloneContext.m_pCurrentDoc = pClosingDoc;
    children.push_back(std::make_unique<CChildFrame>(&app, &frame));
    CChildFrame* pClone = children.back().get();
    ASSERT_TRUE(pClone->CreateFrame(&frame, &cloneContext, L"closing.php:2"));

    pHidden->SetHidden(true, true);
    EXPECT_TRUE(pHiddenDoc->IsHiddenClosed());
    // Something brings the hidden window back behind the frame's back.
    frame.ShowChild(pHidden, true);
    ASSERT_FALSE(pHidden->IsHidden());

    // Closing the clone leaves the document its own frame.
    pClone->SendMessage(WM_CLOSE);
    EXPECT_FALSE(pClone->IsWindow());
    EXPECT_EQ(pClosingDoc->GetHostFrame(), pClosing);
    EXPECT_TRUE(pHidden->IsHidden());

    frame.ShowChild(pHidden, true);
    pClosing->SendMessage(WM_CLOSE);
    EXPECT_FALSE(pClosing->IsWindow());
    EXPECT_EQ(pClosingDoc->GetHostFrame(), nullptr);
    EXPECT_EQ(pHiddenDoc->GetHostFrame(), pHidden);
    EXPECT_TRUE(pHidden->IsWindow());
    EXPECT_TRUE(pHidden->IsHidden());
    EXPECT_FALSE(pHidden->IsVisibleFlag());
    EXPECT_TRUE(pHiddenDoc->IsHiddenClosed());
    const auto listed = frame.GetChildFrames();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), pHidden), 0);
    children.clear();
}
