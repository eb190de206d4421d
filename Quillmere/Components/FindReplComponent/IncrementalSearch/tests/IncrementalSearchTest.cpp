// The incremental search bar as the running host builds it, offscreen, over real documents and
// views: Ctrl+I, typing into the bar's box, Enter and Shift+Enter, the counter, the red box,
// the marker text, the buttons and their message, the bar hiding when its view is left or the
// find window opens, Close at the right end, one bar per view that goes with its view, and a
// seeded random run of keys checked against a plain model of the search.
#include "Quillmere/Components/FindReplComponent/tests/FindHostFixture.h"

#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"
#include "Kit/ToolBar.h"
#include "Kit/ToolBarControls.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISBar.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplUIImpl.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"
#include "Quillmere/Toolbars/ToolbarHandlers.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <random>

using namespace DocTest;
using namespace QM::Find;
using FindHostTest::Range;

namespace
{

class IncrementalSearch : public FindHostTest::CFindHostFixture
{
protected:
    void SetUp() override
    {
        CFindHostFixture::SetUp();
        CloseEverything();
        Request()->m_findOptions.SetFlags(0);
        Marker()->SetString(L"");
    }
    void TearDown() override
    {
        Request()->m_findOptions.SetFlags(0);
        if (CFindReplaceTabCtrl* pDialog = Dialog(); pDialog && pDialog->IsShown())
            pDialog->Hide();
        CFindHostFixture::TearDown();
    }

    static CIncrementalSearchManager& IncSearch() { return *Component().GetIncrementalSearchManager(); }
    static QM::SDK::IPreferenceVariable* Marker()
    {
        return Host().GetASManager()->GetVariable(L"Find:MarkerText");
    }
    static CFindReplaceTabCtrl* Dialog()
    {
        auto* pUI = dynamic_cast<CFindReplUIImpl*>(Component().GetFindUI());
        return pUI ? pUI->GetDialog() : nullptr;
    }
    static CISBar* BarOf(CQuillmereDoc* pDoc) { return IncSearch().GetBar(ViewOf(pDoc)); }
    // Ctrl+I as the keyboard gives it to the view.
    static void CtrlI(QWidget* pTarget)
    {
        // The frame's keys act in its active window.
        QApplication::setActiveWindow(pTarget->window());
        QTest::keyClick(pTarget, Qt::Key_I, Qt::ControlModifier);
        Pump(5);
    }
    static QLineEdit* Box(CISBar* pBar)
    {
        auto* pHandler = pBar ? dynamic_cast<CBCGEditHandler*>(pBar->GetEditBox()) : nullptr;
        Win::CEdit* pEdit = pHandler && pHandler->GetButton() ? pHandler->GetButton()->GetEditBox() : nullptr;
        return pEdit ? qobject_cast<QLineEdit*>(pEdit->GetWidget()) : nullptr;
    }
    static QToolBar* ToolBarWidget(CISBar* pBar)
    {
        auto* pKitBar = pBar ? dynamic_cast<Kit::CToolBar*>(pBar->GetToolBar()) : nullptr;
        return pKitBar ? pKitBar->GetToolBarWidget() : nullptr;
    }
    // The bar's button that runs the command of that caption.
    static QToolButton* Button(CISBar* pBar, const QString& sCaption)
    {
        QToolBar* pToolBar = ToolBarWidget(pBar);
        if (!pToolBar)
            return nullptr;
        for (QToolButton* pButton : pToolBar->findChildren<QToolButton*>())
            if (pButton->toolTip() == sCaption)
                return pButton;
        return nullptr;
    }
    // Opens the document with the caret at nCaret and shows its bar by Ctrl+I on the view.
    CQuillmereDoc* OpenWithBar(const std::wstring& sName, const std::string& sText, int nCaret)
    {
        CQuillmereDoc* pDoc = OpenActive(sName, sText);
        if (!pDoc)
            return nullptr;
        Select(pDoc, nCaret, nCaret);
        CtrlI(ViewOf(pDoc)->GetWidget());
        return pDoc;
    }
};

// What one step does to the box, and what the view and the bar show afterwards.
enum class EKey
{
    Type,       // the characters typed at the end of the box
    Clear,      // the box emptied
    Enter,
    ShiftEnter,
};

struct SStep
{
    EKey key;
    const char* szText;
    Range selection;
    const wchar_t* szCounter;
    bool bAlert;
};

struct SEdgeRow
{
    const char* szName;
    const char* szDocument;
    int nCaret;
    int nFlags;
    std::vector<SStep> aSteps;
};

const std::vector<SEdgeRow> kEdgeRows = {
    {"typing selects the first of two, Enter the second, then round to the first",
     "abcab",
     0,
     0,
     {{EKey::Type, "ab", {0, 2}, L"1/2", false},
      {EKey::Enter, "", {3, 5}, L"2/2", false},
      {EKey::Enter, "", {0, 2}, L"1/2", false}}},
    {"Shift+Enter at the first match goes round to the last",
     "abcab",
     0,
     0,
     {{EKey::Type, "ab", {0, 2}, L"1/2", false}, {EKey::ShiftEnter, "", {3, 5}, L"2/2", false},
      {EKey::ShiftEnter, "", {0, 2}, L"1/2", false}}},
    {"a longer text that still matches keeps the selection where it is",
     "abcab",
     0,
     0,
     {{EKey::Type, "a", {0, 1}, L"1/2", false},
      {EKey::Type, "b", {0, 2}, L"1/2", false},
      {EKey::Type, "c", {0, 3}, L"1/1", false}}},
    {"a text the document lacks: 0/0, the box red, the selection left alone",
     "abcab",
     3,
     0,
     {{EKey::Type, "ab", {3, 5}, L"2/2", false},
      {EKey::Type, "z", {3, 5}, L"0/0", true},
      {EKey::Clear, "", {3, 5}, L"0/0", false}}},
    {"without match case AB finds ab", "xx ab", 0, 0, {{EKey::Type, "AB", {3, 5}, L"1/1", false}}},
    {"with match case AB is not ab", "xx ab", 0, kMatchCase, {{EKey::Type, "AB", {0, 0}, L"0/0", true}}},
    {"aa is twice in aaaa, not three times",
     "aaaa",
     0,
     0,
     {{EKey::Type, "aa", {0, 2}, L"1/2", false}, {EKey::Enter, "", {2, 4}, L"2/2", false}}},
    {"a match across the caret counts: abab from after its first a",
     "abab",
     1,
     0,
     {{EKey::Type, "ab", {2, 4}, L"2/2", false}, {EKey::ShiftEnter, "", {0, 2}, L"1/2", false}}},
    {"a match across the caret is found round the end", "xab", 2, 0, {{EKey::Type, "ab", {1, 3}, L"1/1", false}}},
    {"over lines, a line break is one position",
     "one\ntwo\none",
     1,
     0,
     {{EKey::Type, "one", {8, 11}, L"2/2", false}, {EKey::Enter, "", {0, 3}, L"1/2", false}}},
};

// A PHP file of about 1,500 lines holding "renderWidget" seven times, once every 200 lines.
std::string FixtureSource()
{
    std::string s = "<?php\n// A page of widgets.\n";
    for (int i = 0; i < 1400; ++i)
    {
        if (i % 200 == 100)
            s += "    $html .= renderWidget($items[" + std::to_string(i) + "], $options);\n";
        else
            s += "    $total += compute_line_" + std::to_string(i % 37) + "($value, " + std::to_string(i) + ");\n";
    }
    return s + "echo $html;\n";
}

} // namespace

TEST_F(IncrementalSearch, TheEdgeTableOverARealView)
{
    for (const SEdgeRow& row : kEdgeRows)
    {
        SCOPED_TRACE(row.szName);
        CloseEverything();
        Request()->m_findOptions.SetFlags(row.nFlags);
        CQuillmereDoc* pDoc = OpenWithBar(L"edge.txt", row.szDocument, row.nCaret);
        ASSERT_NE(pDoc, nullptr);
        CISBar* pBar = BarOf(pDoc);
        ASSERT_NE(pBar, nullptr) << "Ctrl+I made the view's bar";
        ASSERT_TRUE(pBar->IsShown());
        QLineEdit* pBox = Box(pBar);
        ASSERT_NE(pBox, nullptr);
        ASSERT_TRUE(pBox->hasFocus()) << "the box has the keyboard";
        std::string sTyped;
        for (const SStep& step : row.aSteps)
        {
            SCOPED_TRACE(testing::Message() << "after '" << sTyped << "' then step " << int(step.key) << " '"
                                            << step.szText << "'");
            switch (step.key)
            {
            case EKey::Type:
                QTest::keyClicks(pBox, QString::fromUtf8(step.szText));
                sTyped += step.szText;
                break;
            case EKey::Clear:
                pBox->selectAll();
                QTest::keyClick(pBox, Qt::Key_Backspace);
                sTyped.clear();
                break;
            case EKey::Enter:
                QTest::keyClick(pBox, Qt::Key_Return);
                break;
            case EKey::ShiftEnter:
                QTest::keyClick(pBox, Qt::Key_Return, Qt::ShiftModifier);
                break;
            }
            Pump(2);
            EXPECT_EQ(Selection(pDoc), step.selection);
            EXPECT_EQ(pBar->GetCounterText(), step.szCounter);
            EXPECT_EQ(pBar->IsAlerted(), step.bAlert);
            EXPECT_EQ(Marker()->GetString(), Win::FromUtf8(sTyped)) << "the marker text follows the box";
        }
    }
}

TEST_F(IncrementalSearch, CtrlIShowsTheBarUnderTheDocumentAndHidesItAgain)
{
    CQuillmereDoc* pDoc = OpenActive(L"show.php", FixtureSource());
    ASSERT_NE(pDoc, nullptr);
    QWidget* pViewWidget = ViewOf(pDoc)->GetWidget();
    EXPECT_EQ(BarOf(pDoc), nullptr) << "no bar until it is asked for";
    const int nViewHeight = pViewWidget->height();

    CtrlI(pViewWidget);
    CISBar* pBar = BarOf(pDoc);
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->IsShown());
    EXPECT_EQ(pBar->GetToolBar()->GetName(), L"Incremental Search");
    QToolBar* pToolBar = ToolBarWidget(pBar);
    ASSERT_NE(pToolBar, nullptr);
    const QPoint barTop = pToolBar->mapTo(pViewWidget->window(), QPoint(0, 0));
    const QPoint viewBottom = pViewWidget->mapTo(pViewWidget->window(), QPoint(0, pViewWidget->height()));
    EXPECT_GE(barTop.y(), viewBottom.y()) << "the bar lies under the document";
    EXPECT_LT(pViewWidget->height(), nViewHeight) << "the view gave the bar its room";
    std::vector<std::wstring> aTexts;
    for (int i = 0; i < pBar->GetToolBar()->GetButtonCount(); ++i)
        aTexts.push_back(pBar->GetToolBar()->GetButtonText(i));
    EXPECT_EQ(aTexts, (std::vector<std::wstring>{L"Find:", L"", L"0/0", L"Search Next", L"Search Previous", L"Close"}));
    for (const QString& sCaption : {QStringLiteral("Search Next"), QStringLiteral("Search Previous"), QStringLiteral("Close")})
    {
        QToolButton* pButton = Button(pBar, sCaption);
        ASSERT_NE(pButton, nullptr) << sCaption.toStdString();
        EXPECT_FALSE(pButton->icon().isNull()) << "its picture of bitmap 207";
    }

    // Typing selects the matches: the third of seven after the second.
    const std::wstring sText = TextOf(pDoc);
    size_t nSecond = sText.find(L"renderWidget");
    nSecond = sText.find(L"renderWidget", nSecond + 1);
    Select(pDoc, int(nSecond) + 1, int(nSecond) + 1);
    QLineEdit* pBox = Box(pBar);
    ASSERT_NE(pBox, nullptr);
    QTest::keyClicks(pBox, QStringLiteral("renderwidget"));
    Pump(2);
    const int nThird = int(sText.find(L"renderWidget", nSecond + 1));
    EXPECT_EQ(Selection(pDoc), Range(nThird, nThird + 12));
    EXPECT_EQ(pBar->GetCounterText(), L"3/7");

    // Esc in the box hides the bar; the view has the keyboard again.
    QTest::keyClick(pBox, Qt::Key_Escape);
    Pump(5);
    EXPECT_FALSE(pBar->IsShown());
    EXPECT_EQ(Marker()->GetString(), L"");
    EXPECT_TRUE(pViewWidget->hasFocus());
    EXPECT_EQ(pViewWidget->height(), nViewHeight) << "the view has its room back";

    // Ctrl+I shows it again with the text kept; Ctrl+I in the box hides it.
    CtrlI(pViewWidget);
    EXPECT_TRUE(pBar->IsShown());
    EXPECT_EQ(pBox->text(), QStringLiteral("renderWidget")) << "the selection went into the box";
    CtrlI(pBox);
    EXPECT_FALSE(pBar->IsShown());
    EXPECT_TRUE(pViewWidget->hasFocus());
}

TEST_F(IncrementalSearch, CtrlIWithASelectionWritesItIntoTheBoxAndSearchesNothing)
{
    CQuillmereDoc* pDoc = OpenActive(L"selection.php", "<?php\n$alpha = beta($alpha);\n");
    ASSERT_NE(pDoc, nullptr);
    const std::wstring sText = TextOf(pDoc);
    const int nFirst = int(sText.find(L"$alpha"));
    const int nSecond = int(sText.find(L"$alpha", nFirst + 1));
    Select(pDoc, nSecond, nSecond + 6);
    CtrlI(ViewOf(pDoc)->GetWidget());
    CISBar* pBar = BarOf(pDoc);
    ASSERT_NE(pBar, nullptr);
    QLineEdit* pBox = Box(pBar);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->text(), QStringLiteral("$alpha"));
    EXPECT_EQ(pBox->selectedText(), QStringLiteral("$alpha")) << "all of it selected";
    EXPECT_EQ(Marker()->GetString(), L"$alpha");
    EXPECT_EQ(Selection(pDoc), Range(nSecond, nSecond + 6)) << "no search moved the selection";
    EXPECT_EQ(pBar->GetCounterText(), L"0/0") << "nor counted";
    EXPECT_FALSE(pBar->IsAlerted());
}

TEST_F(IncrementalSearch, LeavingTheViewOrOpeningTheFindWindowHidesTheBar)
{
    CQuillmereDoc* pFirst = OpenWithBar(L"first.php", "<?php\n$a = 1;\n", 0);
    ASSERT_NE(pFirst, nullptr);
    CISBar* pBar = BarOf(pFirst);
    ASSERT_NE(pBar, nullptr);
    QTest::keyClicks(Box(pBar), QStringLiteral("$a"));
    Pump(2);
    ASSERT_EQ(Marker()->GetString(), L"$a");

    CQuillmereDoc* pSecond = OpenActive(L"second.php", "<?php\n$b = 2;\n");
    ASSERT_NE(pSecond, nullptr);
    EXPECT_FALSE(pBar->IsShown()) << "the first view was left";
    EXPECT_EQ(Marker()->GetString(), L"");

    static_cast<QM::SDK::IView*>(ViewOf(pFirst))->Activate(false);
    Pump(10);
    CtrlI(ViewOf(pFirst)->GetWidget());
    ASSERT_TRUE(pBar->IsShown());
    EXPECT_EQ(Marker()->GetString(), L"$a") << "the box kept its text";
    ASSERT_NE(Command(L"CFindCommand"), nullptr);
    Command(L"CFindCommand")->Execute(0);
    Pump(10);
    EXPECT_TRUE(Dialog()->IsShown());
    EXPECT_FALSE(pBar->IsShown()) << "the find window closed the bar";
}

TEST_F(IncrementalSearch, TheButtonsSearchOnAndBackAndSayWhenThereIsNothing)
{
    CQuillmereDoc* pDoc = OpenWithBar(L"buttons.txt", "ab ab ab", 0);
    ASSERT_NE(pDoc, nullptr);
    CISBar* pBar = BarOf(pDoc);
    ASSERT_NE(pBar, nullptr);
    QTest::keyClicks(Box(pBar), QStringLiteral("ab"));
    Pump(2);
    ASSERT_EQ(Selection(pDoc), Range(0, 2));
    QToolButton* pNext = Button(pBar, QStringLiteral("Search Next"));
    QToolButton* pPrevious = Button(pBar, QStringLiteral("Search Previous"));
    ASSERT_NE(pNext, nullptr);
    ASSERT_NE(pPrevious, nullptr);
    struct SClick
    {
        QToolButton* pButton;
        Range selection;
        const wchar_t* szCounter;
    };
    for (const SClick& click : {SClick{pNext, {3, 5}, L"2/3"}, SClick{pNext, {6, 8}, L"3/3"}, SClick{pNext, {0, 2}, L"1/3"},
                                SClick{pPrevious, {6, 8}, L"3/3"}, SClick{pPrevious, {3, 5}, L"2/3"}})
    {
        QTest::mouseClick(click.pButton, Qt::LeftButton);
        Pump(5);
        EXPECT_EQ(Selection(pDoc), click.selection);
        EXPECT_EQ(pBar->GetCounterText(), click.szCounter);
    }
    EXPECT_TRUE(m_responder.GetRequests().empty());

    // A text that is not there: the buttons say so in a box; they leave the red box alone.
    QTest::keyClicks(Box(pBar), QStringLiteral("z"));
    Pump(2);
    ASSERT_TRUE(pBar->IsAlerted());
    std::wstring sMessage, sCaption;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sMessage = request.sText;
            sCaption = request.sCaption;
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    QTest::mouseClick(pNext, Qt::LeftButton);
    Pump(5);
    EXPECT_EQ(sMessage, L"Specified text hasn't been found");
    EXPECT_EQ(sCaption, L"Nothing found");
    EXPECT_TRUE(pBar->IsAlerted());
    EXPECT_EQ(Selection(pDoc), Range(3, 5));
}

TEST_F(IncrementalSearch, CloseStaysAtTheRightEndAsTheWidthChanges)
{
    CQuillmereDoc* pDoc = OpenWithBar(L"close.txt", "text", 0);
    ASSERT_NE(pDoc, nullptr);
    CISBar* pBar = BarOf(pDoc);
    ASSERT_NE(pBar, nullptr);
    QToolBar* pToolBar = ToolBarWidget(pBar);
    ASSERT_NE(pToolBar, nullptr);
    QWidget* pWindow = pToolBar->window();
    const QSize original = pWindow->size();
    // The widths are the bar's own: the frame's docked panes take their share of the window
    // beside the view.
    const int nBeside = original.width() - pToolBar->width();
    for (int nWidth : {860, 600, 1160})
    {
        SCOPED_TRACE(testing::Message() << "bar width " << nWidth);
        pWindow->resize(nBeside + nWidth, original.height());
        Pump(20);
        const int nBar = pToolBar->width();
        EXPECT_EQ(nBar, nWidth);
        Win::RECT rc{};
        pBar->GetToolBar()->GetButtonRect(&rc, CISBar::kCloseButton);
        EXPECT_EQ(rc.left, nBar - 30);
        EXPECT_EQ(rc.right, nBar - 10);
        // The buttons before it keep their places.
        Win::RECT rcNext{};
        pBar->GetToolBar()->GetButtonRect(&rcNext, 3);
        EXPECT_EQ(rcNext.right - rcNext.left, 20);
        EXPECT_LT(rcNext.right, rc.left);
    }
    pWindow->resize(original);
    Pump(10);
}

// One bar per view: the bar goes with its view, and closing one document leaves the buttons of
// another document's bar working (a bar's buttons are its own frame's).
TEST_F(IncrementalSearch, EachViewHasItsOwnBarThatGoesWithIt)
{
    CQuillmereDoc* pFirst = OpenWithBar(L"one.txt", "x y x", 0);
    ASSERT_NE(pFirst, nullptr);
    CQuillmereDoc* pSecond = OpenWithBar(L"two.txt", "y x y", 0);
    ASSERT_NE(pSecond, nullptr);
    CISBar* pSecondBar = BarOf(pSecond);
    ASSERT_NE(pSecondBar, nullptr);
    ASSERT_NE(BarOf(pFirst), nullptr);
    EXPECT_NE(BarOf(pFirst), pSecondBar);
    CQuillmereView* pFirstView = ViewOf(pFirst);

    static_cast<QM::SDK::IView*>(pFirstView)->Close();
    Pump(20);
    EXPECT_EQ(IncSearch().GetBar(pFirstView), nullptr) << "the bar went with its view";

    static_cast<QM::SDK::IView*>(ViewOf(pSecond))->Activate(true);
    Pump(10);
    CtrlI(ViewOf(pSecond)->GetWidget());
    ASSERT_TRUE(pSecondBar->IsShown());
    QTest::keyClicks(Box(pSecondBar), QStringLiteral("y"));
    Pump(2);
    ASSERT_EQ(Selection(pSecond), Range(0, 1));
    QToolButton* pNext = Button(pSecondBar, QStringLiteral("Search Next"));
    ASSERT_NE(pNext, nullptr);
    QTest::mouseClick(pNext, Qt::LeftButton);
    Pump(5);
    EXPECT_EQ(Selection(pSecond), Range(4, 5));
    EXPECT_EQ(pSecondBar->GetCounterText(), L"2/2");
}

TEST_F(IncrementalSearch, IncrementalFindIsInTheSearchMenuWithItsKey)
{
    ASSERT_NE(OpenActive(L"menu.php", "<?php\n"), nullptr);
    QM::SDK::ICommand* pCmd = Command(L"CShowIncSearchToolbarCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Incremental Find");
    EXPECT_EQ(pCmd->GetCategory(), L"Find/Replace");
    EXPECT_EQ(pCmd->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{'I', QM::SDK::kHotKeyCtrl}}));
    const std::vector<std::wstring> aEntries = MenuEntries(QStringLiteral("&Search"));
    EXPECT_NE(std::find(aEntries.begin(), aEntries.end(), L"Incremental Find\tCtrl+I"), aEntries.end());
}

// Keys typed, erased and Enter, Shift+Enter in any order over a document of a's and b's, each
// result checked against a plain search: every occurrence, counted as read from the start.
TEST_F(IncrementalSearch, ARandomRunOfKeysAgreesWithAPlainSearch)
{
    std::mt19937 random(20261220);
    const char aLetters[] = {'a', 'b', 'A'};
    std::string sDocument;
    for (int i = 0; i < 60; ++i)
        sDocument += (random() % 5 == 0) ? '\n' : char("ab"[random() % 2]);
    CQuillmereDoc* pDoc = OpenWithBar(L"random.txt", sDocument, int(random() % sDocument.size()));
    ASSERT_NE(pDoc, nullptr);
    CISBar* pBar = BarOf(pDoc);
    ASSERT_NE(pBar, nullptr);
    QLineEdit* pBox = Box(pBar);
    ASSERT_NE(pBox, nullptr);
    const std::string sFolded = sDocument; // lower case already
    std::string sBox;
    Range selection = Selection(pDoc);
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const int nKind = int(random() % 10);
        int nFrom = selection.first;
        bool bForward = true;
        std::string sAction;
        if (nKind < 4 && sBox.size() < 4)
        {
            const char c = aLetters[random() % 3];
            QTest::keyClick(pBox, c);
            sBox += c;
            sAction = std::string("type ") + c;
        }
        else if (nKind < 6 && !sBox.empty())
        {
            QTest::keyClick(pBox, Qt::Key_Backspace);
            sBox.pop_back();
            sAction = "backspace";
        }
        else if (nKind < 8)
        {
            QTest::keyClick(pBox, Qt::Key_Return);
            nFrom = selection.second;
            sAction = "enter";
        }
        else
        {
            QTest::keyClick(pBox, Qt::Key_Return, Qt::ShiftModifier);
            bForward = false;
            sAction = "shift+enter";
        }
        Pump(1);
        SCOPED_TRACE(testing::Message() << "step " << nStep << ": " << sAction << ", box '" << sBox << "'");

        // The model.
        std::string sPattern;
        for (char c : sBox)
            sPattern += char(std::tolower(static_cast<unsigned char>(c)));
        const int m = int(sPattern.size());
        std::vector<int> aAll, aCounted;
        for (int i = 0; m > 0 && i + m <= int(sFolded.size()); ++i)
            if (sFolded.compare(size_t(i), size_t(m), sPattern) == 0)
            {
                aAll.push_back(i);
                if (aCounted.empty() || i >= aCounted.back() + m)
                    aCounted.push_back(i);
            }
        int nFound = -1;
        if (!aAll.empty())
        {
            if (bForward)
            {
                for (int i : aAll)
                    if (i >= nFrom)
                    {
                        nFound = i;
                        break;
                    }
                if (nFound < 0)
                    nFound = aAll.front();
            }
            else
            {
                for (int i : aAll)
                    if (i + m <= nFrom)
                        nFound = i;
                if (nFound < 0)
                    nFound = aAll.back();
            }
        }
        std::wstring sCounter = L"0/0";
        if (nFound >= 0)
        {
            const auto nIndex = std::count_if(aCounted.begin(), aCounted.end(), [&](int i) { return i <= nFound; });
            sCounter = std::to_wstring(nIndex) + L"/" + std::to_wstring(aCounted.size());
            selection = {nFound, nFound + m};
        }
        ASSERT_EQ(Selection(pDoc), selection);
        ASSERT_EQ(pBar->GetCounterText(), sCounter);
        ASSERT_EQ(pBar->IsAlerted(), nFound < 0 && !sBox.empty());
    }
}
