// The completion list of a real edit view in a real host window: keys are
// real key events to the window, which keeps the keyboard focus; the list
// sees them first, as the host's pre-translation hands them on.

#include "Editor/Components/View/tests/FixtureACItem.h"
#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/AcCtrl/ACFilter.h"
#include "Editor/Components/AcCtrl/AcListBox.h"
#include "Editor/Components/View/TextHelper.h"
#include "Editor/Components/View/ViewEdit.h"
#include "Editor/Components/tests/EditorTestFakes.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

// The host's text view as far as the list needs it: a layer window that
// hands its messages to the edit view's window signals.
class CHostWnd : public Win::CWnd, public IWnd
{
public:
    void GetClientRect(Win::RECT* pRect) override { *pRect = CWnd::GetClientRect(); }
    QM::Base::ITimerController* GetTimerController() override { return nullptr; }
    Win::CDC* GetDC() override { return &m_dc; }
    Win::CWnd* GetCWnd() override { return this; }
    void CreateCaret(int, int, int, int) override {}
    void HideCaret() override {}
    void Invalidate() override { CWnd::Invalidate(false); }
    IScrollBar* GetVertScrollBar() override { return &m_vert; }
    IScrollBar* GetHorzScrollBar() override { return &m_horz; }
    Win::POINT ClientToScreen(Win::POINT pt) override
    {
        CWnd::ClientToScreen(&pt);
        return pt;
    }
    Win::POINT ScreenToClient(Win::POINT pt) override
    {
        CWnd::ScreenToClient(&pt);
        return pt;
    }
    void Reserved(int) override {}
    // Owned by the test.
    void Release() override {}

    bool PreTranslateMessage(Win::MSG* pMsg) override { return sigPreTranslate(pMsg, this); }

protected:
    void OnPaint() override
    {
        Win::CPaintDC dc(this);
        sigPaint(&dc);
    }
    void OnSize(Win::UINT, int, int) override { sigSize(); }
    void OnSetFocus(Win::CWnd* pOld) override { sigSetFocus(pOld); }
    void OnKillFocus(Win::CWnd* pNew) override { sigKillFocus(pNew); }
    void OnKeyDown(Win::UINT nChar, Win::UINT, Win::UINT) override
    {
        const int nMods =
            (Win::GetKeyState(Win::VK_SHIFT) < 0 ? 1 : 0) | (Win::GetKeyState(Win::VK_CONTROL) < 0 ? 2 : 0);
        m_bKeyTaken = sigKeyDown(QM::Base::VK{static_cast<int>(nChar), nMods});
    }
    // The characters of keys the view did not take; never Backspace or Escape.
    void OnChar(Win::UINT nChar, Win::UINT, Win::UINT) override
    {
        if (!m_bKeyTaken && nChar != 8 && nChar != 27)
            sigChar(static_cast<wchar_t>(nChar));
        m_bKeyTaken = false;
    }

private:
    Win::CDC m_dc;
    CTestScrollBar m_vert;
    CTestScrollBar m_horz;
    bool m_bKeyTaken = false;
};

// A frame with the host window in it, shown and active, and the edit view the
// running editor makes for it; the host window has the focus.
struct SListView
{
    explicit SListView(const std::wstring& sText, Win::RECT rc = Win::RECT{0, 0, 600, 300})
        : pController(HostEditor().CreateController(sText))
    {
        HostEditor().GetSettings()->SetWordWrap(false);
        HostEditor().GetSettings()->SetOverwriteMode(false);
        EXPECT_TRUE(frame.Create(nullptr, 0, Win::RECT{100, 100, 100 + rc.right, 100 + rc.bottom},
                                 Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, L"Edit"));
        EXPECT_TRUE(wnd.Create(&frame, 1, rc, Win::WS_CHILD | Win::WS_VISIBLE));
        pView = pController->CreateViewEdit(&wnd, nullptr);
        pView->Refresh();
        wnd.sigSize();
        QApplication::setActiveWindow(frame.GetWidget());
        wnd.SetFocus();
        Win::CApp::PumpMessages();
    }
    ~SListView()
    {
        pView->Release();
        pController->Release();
        wnd.DestroyWindow();
        frame.DestroyWindow();
    }
    SListView(const SListView&) = delete;
    SListView& operator=(const SListView&) = delete;

    CACListBox& List() { return *static_cast<CViewEdit*>(pView)->GetACListBox(); }
    std::wstring Text() { return pView->GetDocBuffer()->GetText(L"\n"); }
    void Caret(int x, int y)
    {
        CViewTextIterator it = pView->GetViewBuffer()->Begin();
        it.SetPos(x, y);
        pView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(it, it, false), true);
    }
    std::shared_ptr<CFixtureItem> Item(const std::wstring& s, bool bAlways = false)
    {
        return std::make_shared<CFixtureItem>(pView, s, bAlways);
    }
    int Show(const std::vector<std::shared_ptr<CFixtureItem>>& a)
    {
        return pView->ShowACList(std::vector<std::shared_ptr<IACItem>>(a.begin(), a.end()));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(wnd.GetWidget(), key, mods);
        Win::CApp::PumpMessages();
    }
    void Type(const char* sz)
    {
        QTest::keyClicks(wnd.GetWidget(), QString::fromLatin1(sz));
        Win::CApp::PumpMessages();
    }
    std::vector<std::wstring> Shown()
    {
        std::vector<std::wstring> a;
        for (const auto& p : List().GetList().Items().GetVisible())
            a.push_back(p->GetText());
        return a;
    }
    std::wstring Selected()
    {
        const int n = List().GetList().GetSelected();
        return n < 0 ? L"" : List().GetList().Items().GetVisible()[static_cast<size_t>(n)]->GetText();
    }

    Win::CWnd frame;
    CHostWnd wnd;
    IController* pController;
    IViewEdit* pView = nullptr;
};

using TWords = std::vector<std::wstring>;

TEST(Aclist, TypingAndDeletingNarrowsAndWidensTheList)
{
    SListView v(L"$x = get");
    v.Caret(8, 0);
    auto cwd = v.Item(L"getcwd"), cls = v.Item(L"GetClass"), env = v.Item(L"getenv"),
         pick = v.Item(L"#color", true);
    EXPECT_EQ(v.Show({cwd, cls, env, pick}), 1);
    EXPECT_TRUE(v.List().IsShown());
    EXPECT_EQ(v.Shown(), (TWords{L"getcwd", L"GetClass", L"getenv", L"#color"}));
    EXPECT_EQ(v.Selected(), L"getcwd");
    EXPECT_EQ(Win::CWnd::GetFocus(), &v.wnd) << "the popup took the focus";

    // The typed characters go into the text; the list follows the word.
    v.Type("c");
    EXPECT_EQ(v.Text(), L"$x = getc");
    EXPECT_EQ(v.Shown(), (TWords{L"getcwd", L"GetClass", L"#color"}));
    v.Type("L");
    EXPECT_EQ(v.Text(), L"$x = getcL");
    EXPECT_EQ(v.Shown(), (TWords{L"GetClass", L"#color"})) << "the prefix is matched in lower case";
    EXPECT_EQ(v.Selected(), L"GetClass");

    // Nothing but the picker matches: it stays.
    v.Type("z");
    EXPECT_EQ(v.Shown(), (TWords{L"#color"}));
    EXPECT_TRUE(v.List().IsShown());

    // Backspace deletes in the view and the list widens again.
    v.Key(Qt::Key_Backspace);
    v.Key(Qt::Key_Backspace);
    EXPECT_EQ(v.Text(), L"$x = getc");
    EXPECT_EQ(v.Shown(), (TWords{L"getcwd", L"GetClass", L"#color"}));
    EXPECT_EQ(Win::CWnd::GetFocus(), &v.wnd);
}

TEST(Aclist, AWordDeletedAwayClosesTheList)
{
    SListView v(L"a g");
    v.Caret(3, 0);
    v.Show({v.Item(L"getcwd"), v.Item(L"gettype")});
    ASSERT_TRUE(v.List().IsShown());
    // The last character of the word: the list stays for the deletion, whose
    // refilter finds no word and closes it.
    v.Key(Qt::Key_Backspace);
    EXPECT_EQ(v.Text(), L"a ");
    EXPECT_FALSE(v.List().IsShown());
    EXPECT_FALSE(v.List().IsListActive());
}

TEST(Aclist, ArrowsMoveInTheListAndWrap)
{
    SListView v(L"ge");
    v.Caret(2, 0);
    v.Show({v.Item(L"getcwd"), v.Item(L"getenv"), v.Item(L"gettype")});
    v.Key(Qt::Key_Up);
    EXPECT_EQ(v.Selected(), L"gettype") << "Up on the first row selects the last";
    v.Key(Qt::Key_Down);
    EXPECT_EQ(v.Selected(), L"getcwd") << "Down on the last row selects the first";
    v.Key(Qt::Key_Down);
    v.Key(Qt::Key_End);
    EXPECT_EQ(v.Selected(), L"gettype");
    v.Key(Qt::Key_Home);
    EXPECT_EQ(v.Selected(), L"getcwd");
    EXPECT_EQ(v.pView->GetTextProcessor()->GetSelection()->GetSel().end.GetPos(), CTextPoint(2, 0))
        << "the caret did not move";
}

TEST(Aclist, EnterTabAndEscape)
{
    {
        SListView v(L"x = ge");
        v.Caret(6, 0);
        auto cwd = v.Item(L"getcwd"), env = v.Item(L"getenv");
        std::shared_ptr<IACItem> pApplied;
        v.pView->sigACItemApplied.connect([&](std::shared_ptr<IACItem> p) { pApplied = p; });
        v.Show({cwd, env});
        v.Key(Qt::Key_Down);
        v.Key(Qt::Key_Return);
        EXPECT_EQ(v.Text(), L"x = getenv") << "the item inserted itself; Enter did not break the line";
        EXPECT_EQ(env->m_nApplied, 1);
        EXPECT_EQ(pApplied, env);
        EXPECT_FALSE(v.List().IsShown());
    }
    {
        SListView v(L"ge");
        v.Caret(2, 0);
        auto cwd = v.Item(L"getcwd");
        v.Show({cwd, v.Item(L"getenv")});
        v.Key(Qt::Key_Tab);
        EXPECT_EQ(v.Text(), L"getcwd") << "Tab applies the first row";
    }
    {
        SListView v(L"ge");
        v.Caret(2, 0);
        auto cwd = v.Item(L"getcwd");
        v.Show({cwd, v.Item(L"getenv")});
        v.Key(Qt::Key_Escape);
        EXPECT_FALSE(v.List().IsShown());
        EXPECT_EQ(v.Text(), L"ge");
        EXPECT_EQ(cwd->m_nApplied, 0);
        // Keys are the view's again.
        v.Key(Qt::Key_Return);
        EXPECT_EQ(v.Text(), L"ge\n");
    }
}

TEST(Aclist, ClosingKeysAndOneRowLists)
{
    struct SCase
    {
        const char* szName;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int nItems;
        bool bStaysOpen;
    };
    const SCase aCases[] = {
        {"Shift+Tab closes and applies nothing", Qt::Key_Backtab, Qt::ShiftModifier, 2, false},
        {"Space closes", Qt::Key_Space, Qt::NoModifier, 2, false},
        {"Left closes", Qt::Key_Left, Qt::NoModifier, 2, false},
        {"a letter keeps it", Qt::Key_T, Qt::NoModifier, 2, true},
        {"Down with one row closes", Qt::Key_Down, Qt::NoModifier, 1, false},
        {"Down with two rows keeps it", Qt::Key_Down, Qt::NoModifier, 2, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SListView v(L"ge\nnext");
        v.Caret(2, 0);
        auto cwd = v.Item(L"getcwd");
        if (c.nItems == 1)
            v.Show({cwd});
        else
            v.Show({cwd, v.Item(L"gettype")});
        v.Key(c.key, c.mods);
        EXPECT_EQ(v.List().IsShown(), c.bStaysOpen);
        EXPECT_EQ(cwd->m_nApplied, 0);
    }
    // With one row, Down closes the list and moves the caret in the text.
    SListView v(L"ge\nnext");
    v.Caret(2, 0);
    v.Show({v.Item(L"getcwd")});
    v.Key(Qt::Key_Down);
    EXPECT_EQ(v.pView->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().y, 1);
}

TEST(Aclist, PlacedBelowTheCaretOrAboveAndSizedByItsRows)
{
    SListView v(L"ge", Win::RECT{0, 0, 600, 300});
    v.Caret(2, 0);
    v.Show({v.Item(L"getcwd"), v.Item(L"getenv"), v.Item(L"gettype")});
    const int nRow = v.List().GetList().GetRowHeight();
    const int nLine = v.pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    Win::RECT rc = v.List().GetWindowRect();
    EXPECT_EQ(rc.bottom - rc.top, 4 * nRow) << "three rows and one more";
    const Win::POINT caret =
        v.wnd.ClientToScreen(v.pView->GetTextProcessor()->GetVisible()->GetCaretClientPos());
    EXPECT_EQ(rc.top, caret.y + nLine);
    v.Key(Qt::Key_Escape);

    // Thirty items: 200 pixels; near the bottom of the view, above the caret's line.
    // The caret on the last whole line of a 300-pixel view.
    const int nLastVisible = 300 / nLine - 1;
    std::wstring sText;
    for (int i = 0; i < 40; ++i)
        sText += i == nLastVisible ? L"ge\n" : L"line\n";
    SListView low(sText, Win::RECT{0, 0, 600, 300});
    low.Caret(2, nLastVisible);
    std::vector<std::shared_ptr<CFixtureItem>> aLow;
    for (int i = 0; i < 30; ++i)
        aLow.push_back(low.Item(L"get" + std::to_wstring(100 + i)));
    low.Show(aLow);
    rc = low.List().GetWindowRect();
    EXPECT_EQ(rc.bottom - rc.top, 200);
    const Win::POINT lowCaret =
        low.wnd.ClientToScreen(low.pView->GetTextProcessor()->GetVisible()->GetCaretClientPos());
    EXPECT_EQ(rc.bottom, lowCaret.y) << "the list ends at the top of the caret's line";

    // Near the right edge: moved left to end where the view ends.
    const std::wstring sLong = std::wstring(120, L' ') + L"ge";
    SListView right(sLong, Win::RECT{0, 0, 600, 300});
    right.Caret(static_cast<int>(sLong.size()), 0);
    right.Show({right.Item(L"getcwd")});
    rc = right.List().GetWindowRect();
    const Win::POINT viewRight =
        right.wnd.ClientToScreen(Win::POINT{right.wnd.CWnd::GetClientRect().right, 0});
    EXPECT_EQ(rc.right, viewRight.x);
}

TEST(Aclist, ShownOverTheEditViewWithoutTakingTheFocus)
{
    std::wstring sText = L"<?php\n// Completion of PHP functions\n$dir = get";
    SListView v(sText, Win::RECT{0, 0, 480, 260});
    v.Caret(10, 2);
    // A function's icon: a purple tile.
    QImage tile(16, 16, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.fillRect(2, 2, 12, 12, QColor(128, 0, 160));
    }
    const Win::HICON hFunction = Win::CreateIconFromImage(tile);
    std::vector<std::shared_ptr<CFixtureItem>> aItems;
    for (const wchar_t* sz : {L"getcwd", L"getenv", L"gettype", L"get_class", L"get_object_vars", L"getdate"})
    {
        aItems.push_back(v.Item(sz));
        aItems.back()->m_hIcon = hFunction;
    }
    ASSERT_EQ(v.Show(aItems), 1);
    v.Key(Qt::Key_Down);
    EXPECT_EQ(Win::CWnd::GetFocus(), &v.wnd);
    EXPECT_EQ(QApplication::focusWidget(), v.wnd.GetWidget());

    // What the screen shows: the frame, and the popup over it.
    QImage shot(700, 420, QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    {
        QPainter painter(&shot);
        const QPoint origin = v.frame.GetWidget()->mapToGlobal(QPoint(0, 0)) - QPoint(20, 20);
        painter.drawImage(v.frame.GetWidget()->mapToGlobal(QPoint(0, 0)) - origin,
                          v.frame.GetWidget()->grab().toImage());
        QWidget* pPopup = v.List().GetWidget();
        painter.drawImage(pPopup->mapToGlobal(QPoint(0, 0)) - origin, pPopup->grab().toImage());
    }
    const char* szDir = std::getenv("QM_SCREENSHOT_DIR");
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(szDir ? szDir : ".") + "/aclist.png")));

    // The selected row is drawn highlighted.
    QImage list = v.List().GetList().GetWidget()->grab().toImage();
    const Win::RECT row = v.List().GetList().GetRowRect(1);
    const QColor highlight(list.pixel(60, (row.top + row.bottom) / 2));
    const Win::COLORREF cr = Win::GetSysColor(Win::COLOR_HIGHLIGHT);
    EXPECT_EQ(highlight.red(), static_cast<int>(cr & 0xFF));
    EXPECT_EQ(highlight.blue(), static_cast<int>((cr >> 16) & 0xFF));
    // Each row starts with its item's icon.
    const Win::RECT first = v.List().GetList().GetRowRect(0);
    EXPECT_EQ(list.pixel(8, (first.top + first.bottom) / 2), qRgb(128, 0, 160));
    EXPECT_EQ(list.pixel(8, (row.top + row.bottom) / 2), qRgb(128, 0, 160));
    v.List().HideList();
    Win::DestroyIcon(hFunction);
}

// The word the list narrows to, on the view's selection.
TEST(Aclist, TheWordBeforeTheCaret)
{
    struct SCase
    {
        const char* szName;
        const wchar_t* szText;
        CTextPoint begin, end;
        bool bBlock;
        const wchar_t* szExtra;
        const wchar_t* szWord;
    };
    const SCase aCases[] = {
        {"a PHP word", L"$x = str", {8, 0}, {8, 0}, false, L"", L"str"},
        {"a minus ends it in PHP", L"a-font-w", {8, 0}, {8, 0}, false, L"", L"w"},
        {"a minus continues it in CSS", L"a font-w", {8, 0}, {8, 0}, false, L"-", L"font-w"},
        {"underscores and digits belong to it", L"(get_2x", {7, 0}, {7, 0}, false, L"", L"get_2x"},
        {"at a line start", L"ab\ncd", {0, 1}, {0, 1}, false, L"", L""},
        {"a selection runs to its end", L"x strlen", {2, 0}, {5, 0}, false, L"", L"str"},
        {"a block gives none", L"abc\nabc", {1, 0}, {2, 1}, true, L"", L""},
        {"past the line end: the selected text", L"ab", {2, 0}, {4, 0}, false, L"", L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(c.szText);
        view.Select(c.begin.x, c.begin.y, c.end.x, c.end.y, c.bBlock);
        EXPECT_EQ(TextHelper::GetACPrefix(view.pView, c.szExtra), c.szWord);
    }
}

TEST(Aclist, TheMouseChoosesAndTheViewKeepsTheFocus)
{
    SListView v(L"ge");
    v.Caret(2, 0);
    auto cwd = v.Item(L"getcwd"), env = v.Item(L"getenv");
    v.Show({cwd, env});
    QWidget* pRows = v.List().GetList().GetWidget();
    const Win::RECT row = v.List().GetList().GetRowRect(1);
    const QPoint pt(40, (row.top + row.bottom) / 2);
    QTest::mouseClick(pRows, Qt::LeftButton, Qt::NoModifier, pt);
    Win::CApp::PumpMessages();
    EXPECT_EQ(v.Selected(), L"getenv");
    EXPECT_TRUE(v.List().IsShown());
    EXPECT_EQ(Win::CWnd::GetFocus(), &v.wnd);
    QTest::mouseDClick(pRows, Qt::LeftButton, Qt::NoModifier, pt);
    Win::CApp::PumpMessages();
    EXPECT_EQ(env->m_nApplied, 1);
    EXPECT_EQ(v.Text(), L"getenv");
    EXPECT_FALSE(v.List().IsShown());
}

TEST(Aclist, TheViewLosingTheFocusOrAClickElsewhereClosesIt)
{
    SListView v(L"ge");
    v.Caret(2, 0);
    v.Show({v.Item(L"getcwd"), v.Item(L"getenv")});
    Win::CWnd other;
    ASSERT_TRUE(other.Create(&v.frame, 2, Win::RECT{0, 0, 10, 10}, Win::WS_CHILD | Win::WS_VISIBLE));
    other.SetFocus();
    Win::CApp::PumpMessages();
    EXPECT_FALSE(v.List().IsShown());

    v.wnd.SetFocus();
    Win::CApp::PumpMessages();
    v.Show({v.Item(L"getcwd"), v.Item(L"getenv")});
    ASSERT_TRUE(v.List().IsShown());
    QTest::mouseClick(v.wnd.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    Win::CApp::PumpMessages();
    EXPECT_FALSE(v.List().IsShown());
}

TEST(Aclist, ShowingNothingOrShowingAgain)
{
    SListView v(L"ge");
    v.Caret(2, 0);
    EXPECT_EQ(v.Show({}), 0);
    EXPECT_FALSE(v.List().IsShown());
    // Nothing matches: the list is not shown at all.
    v.Show({v.Item(L"strlen")});
    EXPECT_FALSE(v.List().IsShown());
    v.Show({v.Item(L"getcwd"), v.Item(L"getenv")});
    const Win::RECT rc = v.List().GetWindowRect();
    EXPECT_EQ(v.Show({v.Item(L"gettype")}), 1);
    EXPECT_EQ(v.Shown(), (TWords{L"getcwd", L"getenv"})) << "a shown list is not rebuilt";
    EXPECT_EQ(v.List().GetWindowRect().top, rc.top);
}

// What the list should show for a typed word: the always-shown items and those whose key
// starts with the word in lower case, in the given order; and the row to select, the first
// whose key in lower case starts with it (0 when none does, -1 when nothing is shown).
struct SFilterModel
{
    std::vector<std::shared_ptr<IACItem>> aVisible;
    int nFirst = -1;

    SFilterModel(const std::vector<std::shared_ptr<IACItem>>& aAll, const std::wstring& sWord)
    {
        const std::wstring sLower = Win::ToLowerCase(sWord);
        for (const auto& p : aAll)
            if (p->IsAlwaysShown() || p->GetKeyText().starts_with(sLower))
                aVisible.push_back(p);
        for (size_t i = 0; i < aVisible.size() && nFirst < 0; ++i)
            if (Win::ToLowerCase(aVisible[i]->GetKeyText()).starts_with(sLower))
                nFirst = int(i);
        if (nFirst < 0 && !aVisible.empty())
            nFirst = 0;
    }
};

// An entry whose key is given as it is: the answerers' keys are meant to be in lower case,
// but the list must not depend on it.
class CKeyItem : public CFixtureItem
{
public:
    CKeyItem(std::wstring sText, std::wstring sKey, bool bAlways)
        : CFixtureItem(nullptr, std::move(sText), bAlways), m_sRawKey(std::move(sKey))
    {
    }
    const std::wstring& GetKeyText() override { return m_sRawKey; }

private:
    std::wstring m_sRawKey;
};

// Names that share their beginnings, as a large project's functions do, some in upper case,
// a few always shown wherever they stand.
std::vector<std::wstring> SharedPrefixNames(std::mt19937& rng, size_t nCount)
{
    const wchar_t* aHeads[] = {L"get", L"set", L"is", L"str", L"array_", L"Get", L"mb_", L"g"};
    const wchar_t* aTails[] = {L"Class", L"class", L"cwd", L"env", L"Value", L"value_", L"Name", L"type", L""};
    std::vector<std::wstring> a;
    for (size_t i = 0; i < nCount; ++i)
        a.push_back(std::wstring(aHeads[rng() % 8]) + aTails[rng() % 9] + aTails[rng() % 9] +
                    (rng() % 3 ? L"" : std::to_wstring(rng() % 50)));
    return a;
}

TEST(Aclist, TheFilterFollowsAnyRunOfPrefixes)
{
    // Narrowing reuses what a shorter prefix left and erasing goes back to it: after any
    // run of typed, erased and replaced prefixes the filter shows what filtering the whole
    // list afresh shows.
    for (const unsigned nSeed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        std::mt19937 rng(nSeed);
        std::vector<std::shared_ptr<IACItem>> aAll;
        for (const std::wstring& s : SharedPrefixNames(rng, 400))
        {
            const bool bAlways = rng() % 40 == 0;
            // Now and then a key left in upper case, or an always-shown "#" picker.
            std::wstring sKey = rng() % 10 == 0 ? s : Win::ToLowerCase(s);
            aAll.push_back(std::make_shared<CKeyItem>(s, bAlways && rng() % 2 ? L"#" + sKey : sKey, bAlways));
        }
        CACFilter filter;
        filter.SetItems(aAll);
        std::wstring sPrefix;
        const std::wstring sLetters = L"gGestaclvnirxy_0#";
        for (int nStep = 0; nStep < 600; ++nStep)
        {
            const unsigned r = rng() % 100;
            if (r < 45)
                sPrefix += sLetters[rng() % sLetters.size()];
            else if (r < 80 && !sPrefix.empty())
                sPrefix.pop_back();
            else if (r < 88)
                sPrefix = sPrefix.substr(0, rng() % (sPrefix.size() + 1));
            else if (r < 96)
                sPrefix = std::wstring(1, sLetters[rng() % sLetters.size()]);
            else if (r < 98)
                sPrefix.clear();
            else
                filter.SetItems(aAll);
            filter.Filter(sPrefix);
            const SFilterModel model(aAll, sPrefix);
            ASSERT_EQ(filter.GetVisible(), model.aVisible)
                << "seed " << nSeed << " step " << nStep << " prefix " << Win::ToUtf8(sPrefix);
            ASSERT_EQ(filter.FindFirstMatch(sPrefix), model.nFirst)
                << "seed " << nSeed << " step " << nStep << " prefix " << Win::ToUtf8(sPrefix);
        }
        // Asked about another prefix than the last filtered one, it looks through what is shown.
        filter.Filter(L"get");
        const auto& aShown = filter.GetVisible();
        int nGetc = aShown.empty() ? -1 : 0;
        for (size_t i = 0; i < aShown.size(); ++i)
            if (Win::ToLowerCase(aShown[i]->GetKeyText()).starts_with(L"getc"))
            {
                nGetc = int(i);
                break;
            }
        EXPECT_EQ(filter.FindFirstMatch(L"getc"), nGetc) << "seed " << nSeed;
    }
}

TEST(Aclist, TypingAndErasingInALongListFollowsTheWord)
{
    // A list of thousands of names in a real view, keys typed and erased at random: after each
    // key the list shows and selects what the word before the caret asks for.
    SListView v(L"$x = g");
    v.Caret(6, 0);
    std::mt19937 rng(62);
    std::vector<std::shared_ptr<CFixtureItem>> aItems;
    for (const std::wstring& s : SharedPrefixNames(rng, 3000))
        aItems.push_back(v.Item(s, rng() % 500 == 0));
    const std::vector<std::shared_ptr<IACItem>> aAll(aItems.begin(), aItems.end());
    ASSERT_EQ(v.Show(aItems), 1);
    std::wstring sWord = L"g";
    for (int nKey = 0; nKey < 160; ++nKey)
    {
        const SFilterModel now(aAll, sWord);
        const unsigned r = rng() % 100;
        if (r < 35 && sWord.size() > 1)
        {
            v.Key(Qt::Key_Backspace);
            sWord.pop_back();
        }
        else
        {
            // Mostly a character that keeps some name matching, now and then one in upper case
            // or one that matches nothing.
            wchar_t c = L"etcalsvx"[rng() % 8];
            for (const auto& p : now.aVisible)
                if (!p->IsAlwaysShown() && p->GetKeyText().size() > sWord.size() && r < 80 &&
                    std::iswalpha(p->GetKeyText()[sWord.size()]))
                {
                    c = p->GetKeyText()[sWord.size()];
                    if (r % 4 == 0)
                        c = static_cast<wchar_t>(std::towupper(c));
                    break;
                }
            const char sz[2] = {static_cast<char>(c), 0};
            v.Type(sz);
            sWord += c;
        }
        ASSERT_EQ(v.Text(), L"$x = " + sWord);
        const SFilterModel model(aAll, sWord);
        ASSERT_EQ(v.List().GetList().Items().GetVisible(), model.aVisible) << "key " << nKey;
        ASSERT_TRUE(v.List().IsListActive()) << "key " << nKey;
        EXPECT_EQ(v.List().IsShown(), !model.aVisible.empty()) << "key " << nKey;
        if (!model.aVisible.empty())
        {
            ASSERT_EQ(v.List().GetList().GetSelected(), model.nFirst) << "key " << nKey;
        }
    }
}

} // namespace
} // namespace QM::Editor::Test
