// Tool tips in the running host: the main frame's manager with the real text views, its
// three windows over the kit's HTML tip, and the text helpers the windows use.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/helpers/HtmlText.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Messages.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

using namespace DocTest;
using QM::SDK::ICustomToolTipDrawer;
using QM::SDK::IToolTipHandelr;

namespace
{

// A tip source as a component would register one.
class CTestHandler : public IToolTipHandelr
{
public:
    CTestHandler(int nPriority, std::wstring sText, bool bAnswers = true)
        : m_nPriority(nPriority), m_sText(std::move(sText)), m_bAnswers(bAnswers)
    {
    }
    void Release() override {}
    bool CheckPosition(int x, int y) override
    {
        m_aAsked.push_back(Win::POINT{x, y});
        if (m_pOrder)
            m_pOrder->push_back(m_sText);
        return m_bAnswers;
    }
    bool CheckCaret() override { return m_bCaret; }
    std::wstring GetText() override { return m_sText; }
    QM::Editor::CTextIterator GetTextPosition() override { return *m_pAnchor; }
    Win::POINT GetScreenPoint() override { return m_ptScreen; }
    int GetPriority() override { return m_nPriority; }

    int m_nPriority;
    std::wstring m_sText;
    bool m_bAnswers;
    bool m_bCaret = false;
    Win::POINT m_ptScreen{0, 0};
    std::unique_ptr<QM::Editor::CTextIterator> m_pAnchor;
    std::vector<Win::POINT> m_aAsked;
    std::vector<std::wstring>* m_pOrder = nullptr;
};

// Paints a red band and asks for a fixed size; counts its releases.
class CTestDrawer : public ICustomToolTipDrawer
{
public:
    explicit CTestDrawer(int* pReleased = nullptr) : m_pReleased(pReleased) {}
    void Release() override
    {
        if (m_pReleased)
            ++*m_pReleased;
        delete this;
    }
    void AdjustSize(Win::SIZE& size) override { size = Win::SIZE{120, 50}; }
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override
    {
        ++m_nDrawn;
        pDC->FillSolidRect(Win::RECT{rc.left + 5, rc.top + 5, rc.right - 5, rc.top + 20}, Win::RGB(255, 0, 0));
    }
    int m_nDrawn = 0;
    int* m_pReleased;
};

CToolTipManager& TipManager()
{
    auto* p = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    EXPECT_NE(p, nullptr);
    return *p;
}

class ToolTipTest : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pDoc = Open(L"a.txt", "one two three\nfunc(a, b)\nlast line\n");
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ViewOf(m_pDoc);
        m_pEdit = m_pView->GetViewEdit();
        Host().GetMainFrame()->GetFrameWnd()->GetWidget()->activateWindow();
        m_pView->SetFocus();
        // The frame lays the new view out (a size change hides every tip) before a test starts.
        Pump(300);
        TipManager().Hide();
        SetAutoTips(1);
    }
    void TearDown() override
    {
        for (const auto& p : m_aAdded)
            TipManager().RemoveHandler(p);
        TipManager().Hide();
        SetAutoTips(1);
        CDocFixture::TearDown();
    }
    std::shared_ptr<CTestHandler> Add(int nPriority, const std::wstring& sText, bool bAnswers = true)
    {
        auto p = std::make_shared<CTestHandler>(nPriority, sText, bAnswers);
        TipManager().AddHandler(p);
        m_aAdded.push_back(p);
        return p;
    }
    static void SetAutoTips(int nOn)
    {
        Host().GetASManager()->GetVariable(L"qm_enableautott")->SetInt(nOn);
    }
    // The mouse comes to rest at the client point of the view, as the user moves it there.
    void MoveMouse(int x, int y)
    {
        QWidget* pWidget = m_pView->GetWidget();
        QCursor::setPos(pWidget->mapToGlobal(QPoint(x, y)));
        QTest::mouseMove(pWidget, QPoint(x, y));
    }
    CQMToolTip& Tips() { return *TipManager().GetToolTipSet(); }

    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    std::vector<std::shared_ptr<IToolTipHandelr>> m_aAdded;
};

} // namespace

TEST_F(ToolTipTest, HandlersAreAskedByPriorityThenInTheOrderTheyCame)
{
    std::vector<std::wstring> aOrder;
    auto a = Add(-50, L"a", false);
    auto b = Add(-50, L"b", false);
    auto c = Add(-40, L"c", false);
    for (auto* p : {a.get(), b.get(), c.get()})
        p->m_pOrder = &aOrder;
    MoveMouse(30, 10);
    TipManager().OnTimer();
    EXPECT_EQ(aOrder, (std::vector<std::wstring>{L"c", L"a", L"b"}));
    // Registered twice, listed twice; removing takes one entry.
    TipManager().AddHandler(a);
    EXPECT_EQ(std::count(TipManager().GetHandlers().begin(), TipManager().GetHandlers().end(), a), 2);
    TipManager().RemoveHandler(a);
    EXPECT_EQ(std::count(TipManager().GetHandlers().begin(), TipManager().GetHandlers().end(), a), 1);
}

TEST_F(ToolTipTest, MouseTipShowsAfterTheRestAndGoesWithMovesKeysAndClicks)
{
    auto h = Add(1000, L"<b>hover</b> text");
    MoveMouse(40, 12);
    // Not before the mouse has rested.
    Pump(150);
    EXPECT_FALSE(TipManager().IsVisible());
    ASSERT_TRUE(PumpUntil([&] { return TipManager().IsVisible(); }, 10000));
    EXPECT_EQ(Tips().GetType(), QM::SDK::kToolTipMouse);
    EXPECT_EQ(Tips().GetCurrentWindow()->GetHtml(), L"<b>hover</b> text");
    ASSERT_FALSE(h->m_aAsked.empty());
    EXPECT_EQ(h->m_aAsked.back().x, 40);
    EXPECT_EQ(h->m_aAsked.back().y, 12);
    // At the cursor, 9 pixels higher.
    const Win::POINT ptCursor = Win::GetCursorPos();
    const Win::RECT rc = Tips().GetCurrentWindow()->GetWindowRect();
    EXPECT_EQ(rc.left, ptCursor.x);
    EXPECT_EQ(rc.top, ptCursor.y - 9);

    // While a tip shows, the hover check shows nothing new.
    h->m_aAsked.clear();
    TipManager().OnTimer();
    EXPECT_TRUE(h->m_aAsked.empty());

    // A move to the same point keeps it; to a new point hides it.
    MoveMouse(40, 12);
    Pump(20);
    EXPECT_TRUE(TipManager().IsVisible());
    MoveMouse(60, 12);
    Pump(20);
    EXPECT_FALSE(TipManager().IsVisible());

    // A key hides it, and the key still reaches the view.
    MoveMouse(50, 12);
    ASSERT_TRUE(PumpUntil([&] { return TipManager().IsVisible(); }, 10000));
    Type(m_pView, "x");
    Pump(20);
    EXPECT_FALSE(TipManager().IsVisible());
    EXPECT_NE(TextOf(m_pDoc).find(L"x"), std::wstring::npos);

    // A click hides it.
    MoveMouse(20, 12);
    ASSERT_TRUE(PumpUntil([&] { return TipManager().IsVisible(); }, 10000));
    QTest::mouseClick(m_pView->GetWidget(), Qt::LeftButton, {}, QPoint(20, 12));
    Pump(20);
    EXPECT_FALSE(TipManager().IsVisible());
}

TEST_F(ToolTipTest, HandlerPointAndPreference)
{
    auto h = Add(1000, L"placed");
    h->m_ptScreen = Win::POINT{300, 200};
    MoveMouse(30, 30);
    TipManager().OnTimer();
    ASSERT_TRUE(TipManager().IsVisible());
    EXPECT_EQ(Tips().GetCurrentWindow()->GetWindowRect().left, 300);
    EXPECT_EQ(Tips().GetCurrentWindow()->GetWindowRect().top, 200);
    TipManager().Hide();

    // With the preference off no automatic tip shows, but a direct one still does.
    SetAutoTips(0);
    MoveMouse(35, 30);
    Pump(700);
    TipManager().OnTimer();
    EXPECT_FALSE(TipManager().IsVisible());
    TipManager().ShowToolTip(L"direct", 100, 100, QM::SDK::kToolTipMouse);
    EXPECT_TRUE(TipManager().IsVisible());
    // An empty text hides.
    TipManager().ShowToolTip(L"", 100, 100, QM::SDK::kToolTipMouse);
    EXPECT_FALSE(TipManager().IsVisible());
}

TEST_F(ToolTipTest, KeyboardTipFollowsTheCaretInACallAndSurvivesMouseMoves)
{
    auto h = Add(1000, L"func(a, b)", false);
    h->m_bCaret = true;
    h->m_pAnchor = std::make_unique<QM::Editor::CTextIterator>(m_pEdit->GetDocBuffer()->Begin());
    // After "(": the tip shows, at the cursor (the anchor is the document start).
    QCursor::setPos(100, 100);
    PutCaret(m_pDoc, 5, 1);
    TipManager().UpdateKeyboardToolTip();
    ASSERT_TRUE(TipManager().IsVisible());
    EXPECT_EQ(Tips().GetType(), QM::SDK::kToolTipKeyboard);
    EXPECT_EQ(Tips().GetCurrentWindow()->GetWindowRect().top, Win::GetCursorPos().y);
    EXPECT_TRUE(TipManager().IsKeyboardTracked());
    // Mouse moves leave a keyboard tip alone.
    MoveMouse(70, 5);
    Pump(20);
    EXPECT_TRUE(TipManager().IsVisible());
    // Escape hides it, and still reaches the view.
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_Escape);
    Pump(20);
    EXPECT_FALSE(TipManager().IsVisible());
    EXPECT_FALSE(TipManager().IsKeyboardTracked());

    // Not after another character.
    PutCaret(m_pDoc, 3, 0);
    TipManager().UpdateKeyboardToolTip();
    EXPECT_FALSE(TipManager().IsVisible());
}

TEST_F(ToolTipTest, NoKeyboardTipForAParenthesisAtTheDocumentStart)
{
    auto h = Add(1000, L"help", false);
    h->m_bCaret = true;
    h->m_pAnchor = std::make_unique<QM::Editor::CTextIterator>(m_pEdit->GetDocBuffer()->Begin());
    CQuillmereDoc* pDoc = Open(L"b.txt", "(x");
    ASSERT_NE(pDoc, nullptr);
    PutCaret(pDoc, 1, 0);
    TipManager().UpdateKeyboardToolTip();
    EXPECT_FALSE(TipManager().IsVisible());
}

TEST_F(ToolTipTest, DrawersAreKeptOncePerHandlerAndGoWithTheirHandler)
{
    int nReleased = 0;
    auto h = Add(1000, L"x");
    auto* pFirst = new CTestDrawer(&nReleased);
    auto* pSecond = new CTestDrawer(&nReleased);
    TipManager().AddCustomDrawer(h, pFirst);
    TipManager().AddCustomDrawer(h, pSecond); // the first stays
    pSecond->Release();
    EXPECT_EQ(nReleased, 1);
    MoveMouse(30, 20);
    TipManager().OnTimer();
    ASSERT_TRUE(TipManager().IsVisible());
    CToolTip* pWindow = Tips().GetCurrentWindow();
    // The drawer sized the tip and painted in it.
    EXPECT_EQ(pWindow->GetClientRect().right, 120 + 2 * Kit::CPPToolTip::kMargin + 2);
    const QImage image = pWindow->GetWidget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_GT(pFirst->m_nDrawn, 0);
    // Removing the handler hides its tip and releases its drawer.
    TipManager().RemoveHandler(h);
    EXPECT_EQ(nReleased, 2);
    EXPECT_FALSE(TipManager().IsVisible());
    m_aAdded.clear();
}

TEST_F(ToolTipTest, OnlyOneWindowShowsAndHidingDropsTheDrawer)
{
    CQMToolTip& tips = Tips();
    tips.Show(100, 100, L"keyboard", QM::SDK::kToolTipKeyboard);
    CToolTip* pKeyboard = tips.GetToolTipWindow(QM::SDK::kToolTipKeyboard);
    ASSERT_TRUE(pKeyboard->IsShown());
    tips.Show(120, 120, L"mouse", QM::SDK::kToolTipMouse);
    EXPECT_FALSE(pKeyboard->IsShown());
    EXPECT_TRUE(tips.GetToolTipWindow(QM::SDK::kToolTipMouse)->IsShown());
    // Other types show nothing and keep what shows.
    tips.Show(120, 120, L"other", 7);
    EXPECT_EQ(tips.GetType(), QM::SDK::kToolTipMouse);
    EXPECT_EQ(tips.GetCurrentWindow()->GetHtml(), L"mouse");

    // After Hide, a tip without a new drawer paints nothing of the old one.
    auto* pDrawer = new CTestDrawer;
    tips.SetDrawer(pDrawer);
    tips.Show(100, 100, L"with drawer", QM::SDK::kToolTipMouse);
    tips.GetCurrentWindow()->GetWidget()->grab();
    EXPECT_GT(pDrawer->m_nDrawn, 0);
    tips.Hide();
    pDrawer->m_nDrawn = 0;
    tips.Show(100, 100, L"without", QM::SDK::kToolTipMouse);
    tips.GetCurrentWindow()->GetWidget()->grab();
    EXPECT_EQ(pDrawer->m_nDrawn, 0);
    tips.Hide();
    pDrawer->Release();
}

TEST_F(ToolTipTest, LongTextWrapsAtTheFrameWidth)
{
    std::wstring sLong;
    for (int i = 0; i < 400; ++i)
        sLong += L"word ";
    TipManager().ShowToolTip(sLong, 10, 10, QM::SDK::kToolTipMouse);
    CToolTip* pWindow = Tips().GetCurrentWindow();
    const Win::RECT rcFrame = Host().GetMainFrame()->GetFrameWnd()->GetClientRect();
    const Win::RECT rc = pWindow->GetClientRect();
    EXPECT_LE(rc.right - rc.left, rcFrame.right - rcFrame.left + 2 * Kit::CPPToolTip::kMargin + 2);
    EXPECT_GT(rc.bottom - rc.top, 3 * pWindow->MeasureHtml(L"word").cy);
    TipManager().Hide();
}

TEST_F(ToolTipTest, RelayedMessagesHideByWindowType)
{
    CQMToolTip& tips = Tips();
    Win::MSG escape{};
    escape.message = Win::WM_KEYDOWN;
    escape.wParam = Win::VK_ESCAPE;
    Win::MSG letter = escape;
    letter.wParam = 'A';
    Win::MSG click{};
    click.message = Win::WM_LBUTTONDOWN;

    // Keyboard tip: only Escape hides it, and Escape is consumed.
    tips.Show(100, 100, L"k", QM::SDK::kToolTipKeyboard);
    EXPECT_FALSE(tips.RelayEvent(&letter));
    EXPECT_FALSE(tips.RelayEvent(&click));
    EXPECT_TRUE(tips.IsVisible());
    EXPECT_TRUE(tips.RelayEvent(&escape));
    EXPECT_FALSE(tips.IsVisible());

    // Mouse and block tips: keys and clicks hide them; nothing is consumed.
    for (int nType : {QM::SDK::kToolTipMouse, QM::SDK::kToolTipBlock})
        for (Win::MSG* pMsg : {&escape, &letter, &click})
        {
            tips.Show(100, 100, L"m", nType);
            ASSERT_TRUE(tips.IsVisible());
            EXPECT_FALSE(tips.RelayEvent(pMsg));
            EXPECT_FALSE(tips.IsVisible()) << nType << " " << pMsg->message;
        }
}

TEST(ToolTipText, PreparedTextAndEntities)
{
    CACMouseToolTip mouse;
    std::wstring s = L"a<b & c>d\nnext";
    mouse.PrepareText(s);
    EXPECT_EQ(s, L"a&lt;b &amp; c&gt;d<br>next");

    CCollapseBlockToolTip block;
    s = L"if (a<b)\r\n\tx;";
    block.PrepareText(s);
    EXPECT_EQ(s, L"if (a&lt;b)<br>    x;");

    const auto& table = QM::Base::EntityTable();
    EXPECT_EQ(table.size(), 104u);
    EXPECT_EQ(table.front().second, L"&amp;");
    EXPECT_EQ(table.back().second, L"&euro;");
    const std::pair<std::wstring, std::wstring> aCases[] = {
        {L"\u00e9", L"&eacute;"}, {L"\u00a9", L"&copy;"},  {L"&lt;", L"&amp;lt;"},
        {L"\u00ad", L"\u00ad"},   {L"\u00ff", L"&yuml;"},  {L"\u00bf\u00d7\u20ac", L"&iquest;&times;&euro;"},
        {L"\"q\"", L"&quot;q&quot;"}};
    for (const auto& [sIn, sOut] : aCases)
        EXPECT_EQ(QM::Base::EscapeEntities(sIn), sOut);
    EXPECT_EQ(QM::Base::EscapeHtml(L"<a href=\"x\">&</a>"), L"&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
}

TEST_F(ToolTipTest, TipsWaitingForTheManagerAreRegistered)
{
    // The collapsed-block tip of the text view's folding manager registers itself per view,
    // the link tip of the edit views once.
    CQuillmereDoc* pPhp = Open(L"c.php", "<?php\nfunction f()\n{\n    return 1;\n}\n");
    ASSERT_NE(pPhp, nullptr);
    const auto& aHandlers = TipManager().GetHandlers();
    EXPECT_TRUE(std::any_of(aHandlers.begin(), aHandlers.end(),
                            [](const auto& p) { return p->GetPriority() == 10; }));
    EXPECT_TRUE(std::any_of(aHandlers.begin(), aHandlers.end(), [](const auto& p)
                            { return std::string(typeid(*p).name()).find("CLinkTTHandler") != std::string::npos; }));
}
