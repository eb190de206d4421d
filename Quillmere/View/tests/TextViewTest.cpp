// The text view in the running host: what reaches the edit view through the window (characters,
// keys, wheel, context menu), the scroll-bar objects, the status-bar texts and the painted
// picture.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Gdi.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

using namespace DocTest;

namespace
{

std::string Lines(int nCount)
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

class TextViewTest : public CDocFixture
{
protected:
    void OpenView(const std::string& bytes)
    {
        m_pDoc = Open(L"v.php", bytes);
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ViewOf(m_pDoc);
        ASSERT_NE(m_pView, nullptr);
        m_pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, 600, 400});
        m_pView->MoveWindow(Win::RECT{0, 0, 600, 400});
        Pump(20);
        m_pEdit = m_pView->GetViewEdit();
        m_nLine = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
    }
    int Top() { return m_pEdit->GetTextProcessor()->GetVisible()->GetOffset().y; }
    std::wstring Pane(Win::UINT nID)
    {
        Win::CCmdUI ui(nID);
        m_pView->UpdateStatusPane(&ui);
        return ui.m_bEnabled ? ui.m_sText : L"<disabled>";
    }

    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    int m_nLine = 0;
};

} // namespace

TEST_F(TextViewTest, CharactersReachTheEditViewOnlyWhenTheyMakeText)
{
    ASSERT_NO_FATAL_FAILURE(OpenView(""));
    std::wstring sChars;
    m_pView->sigChar.connect([&](wchar_t c) { sChars += c; });
    // code sent as WM_CHAR -> reaches sigChar
    struct SCase
    {
        unsigned nChar;
        bool bPasses;
    };
    for (const SCase& c :
         {SCase{'a', true}, SCase{8, false}, SCase{9, true}, SCase{13, true}, SCase{0x1B, false},
          SCase{0x01, false}, SCase{0x7F, false}, SCase{0x85, false}, SCase{0xE9, true}})
    {
        sChars.clear();
        m_pView->SendMessage(Win::WM_CHAR, c.nChar, 1);
        EXPECT_EQ(sChars.size(), c.bPasses ? 1u : 0u) << c.nChar;
    }
    // Ctrl+letter makes no character; typing makes text through the real key path.
    sChars.clear();
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(sChars, L"");
    Type(m_pView, "ok");
    EXPECT_EQ(sChars, L"ok");
    // The characters that passed made text: Enter a line break.
    EXPECT_EQ(TextOf(m_pDoc), L"a\t\n\u00e9ok");
}

TEST_F(TextViewTest, KeysGoToTheEditViewBeforeAnythingElse)
{
    ASSERT_NO_FATAL_FAILURE(OpenView("abc\ndef"));
    Type(m_pView, "X");
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_Down);
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_End);
    Type(m_pView, "Y");
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_Backspace);
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(TextOf(m_pDoc), L"Xabc\nde");
}

TEST_F(TextViewTest, ScrollBarsRoundMirrorAndFollowTheText)
{
    ASSERT_NO_FATAL_FAILURE(OpenView(Lines(200)));
    QM::Editor::IScrollBar* pVert = m_pView->GetVertScrollBar();
    // SetPos rounds up to whole lines.
    for (const auto& [nGiven, nKept] :
         {std::pair{m_nLine + 1, 2 * m_nLine}, std::pair{2 * m_nLine, 2 * m_nLine}, std::pair{0, 0}})
    {
        pVert->SetPos(nGiven);
        EXPECT_EQ(pVert->GetPos(), nKept) << nGiven;
        EXPECT_EQ(m_pView->GetScrollPos(Win::SB_VERT), nKept);
    }
    EXPECT_EQ(pVert->GetMax(), m_pEdit->GetViewBuffer()->GetLinesCount() * m_nLine);
    EXPECT_EQ(pVert->GetLineSize(), m_nLine);

    // Line down at the bottom stays at the last position.
    m_pView->SendMessage(Win::WM_VSCROLL, Win::SB_BOTTOM);
    Win::SCROLLINFO info{};
    info.fMask = Win::SIF_ALL;
    m_pView->GetScrollInfo(Win::SB_VERT, &info);
    // The last position, rounded up to a whole line as every position is.
    const int nLast = (info.nMax - int(info.nPage) + m_nLine + m_nLine - 1) / m_nLine * m_nLine;
    EXPECT_EQ(pVert->GetPos(), nLast);
    m_pView->SendMessage(Win::WM_VSCROLL, Win::SB_LINEDOWN);
    EXPECT_EQ(pVert->GetPos(), nLast);
    EXPECT_EQ(Top(), nLast);
    m_pView->SendMessage(Win::WM_VSCROLL, Win::SB_TOP);
    EXPECT_EQ(Top(), 0);

    // Typing lines grows the range.
    const int nMax = pVert->GetMax();
    QTest::keyClick(m_pView->GetWidget(), Qt::Key_Return);
    EXPECT_EQ(pVert->GetMax(), nMax + m_nLine);
}

TEST_F(TextViewTest, TheWheelScrollsFiveLinesAndCtrlWheelChangesTheFont)
{
    ASSERT_NO_FATAL_FAILURE(OpenView(Lines(300)));
    const auto wheel = [this](int nDelta, int nKeys)
    {
        const Win::POINT pt = m_pView->ClientToScreen(Win::POINT{10, 10});
        m_pView->SendMessage(Win::WM_MOUSEWHEEL, Win::WPARAM((nDelta << 16) | nKeys),
                             Win::LPARAM((pt.y << 16) | (pt.x & 0xFFFF)));
    };
    wheel(-120, 0);
    EXPECT_EQ(Top(), 5 * m_nLine);
    wheel(-360, 0); // whatever the delta: five lines
    EXPECT_EQ(Top(), 10 * m_nLine);
    wheel(120, 0);
    EXPECT_EQ(Top(), 5 * m_nLine);

    QM::Editor::ISettings* pSettings = m_pEdit->GetSettings();
    Win::LOGFONTW before{};
    pSettings->GetFont(before);
    wheel(240, Win::MK_CONTROL);
    Win::LOGFONTW after{};
    pSettings->GetFont(after);
    EXPECT_NE(before.lfHeight, after.lfHeight);
    wheel(-240, Win::MK_CONTROL);
    pSettings->GetFont(after);
    EXPECT_EQ(before.lfHeight, after.lfHeight);
}

TEST_F(TextViewTest, StatusPanesTellEncodingLineBreakAndCaret)
{
    ASSERT_NO_FATAL_FAILURE(OpenView("ab\n\tcd"));
    QM::Editor::CViewTextIterator it = m_pEdit->GetViewBuffer()->Begin();
    it.SetPos(2, 1); // after "\tc"
    m_pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(it, it, false), true);
    const int nTab = m_pEdit->GetSettings()->GetTabSize();
    EXPECT_EQ(Pane(CQuillmereView::kPaneLine), L" Ln: 2");
    EXPECT_EQ(Pane(CQuillmereView::kPaneChar), L" Ch: 3");
    EXPECT_EQ(Pane(CQuillmereView::kPaneColumn), L" Col: " + std::to_wstring(nTab + 2));
    EXPECT_EQ(Pane(CQuillmereView::kPaneEncoding), m_pDoc->GetEncoding()->GetName());
    EXPECT_EQ(Pane(CQuillmereView::kPaneOverwrite), L"INS");
    // The status bar shows what the active view says.
    auto* pBar = dynamic_cast<CQMBCGPStatusBar*>(Host().GetMainFrame()->GetStatusBar());
    ASSERT_NE(pBar, nullptr);
    pBar->UpdateViewPanes();
    EXPECT_EQ(pBar->GetPaneText(pBar->CommandToIndex(CQuillmereView::kPaneLine)), L" Ln: 2");
    EXPECT_EQ(pBar->GetPaneText(pBar->CommandToIndex(CQuillmereView::kPaneOverwrite)), L"INS");
    for (const auto& [sBreak, sShown] : {std::pair<std::wstring, std::wstring>{L"\r\n", L"Windows"},
                                         {L"\n", L"Unix"},
                                         {L"\r", L"Mac"},
                                         {L"\n\r", L"\n\r"}})
    {
        m_pDoc->SetLineBreak(sBreak);
        EXPECT_EQ(Pane(CQuillmereView::kPaneLineBreak), sShown);
    }
}

TEST_F(TextViewTest, TheContextMenuComesAtTheCaretFromTheKeyboardAndAtTheMouseOtherwise)
{
    ASSERT_NO_FATAL_FAILURE(OpenView("text\nmore"));
    QWidget* pActive = QApplication::activeWindow();
    // The menu stays open until it is closed, as it would for the user. Left open, it would take
    // the keys of the tests that follow; and the offscreen platform activates no window after a
    // popup, where a window manager gives the activation back.
    auto closeMenu = [pActive] {
        if (QWidget* pMenu = QApplication::activePopupWidget())
            pMenu->close();
        Pump(10);
        if (pActive)
            pActive->activateWindow();
        Pump(10);
    };
    PutCaret(m_pDoc, 2, 0);
    std::vector<std::string> aEvents;
    m_pView->sigContextMenu.connect([&](int, int) { aEvents.push_back("menu"); });
    m_pView->sigContextMenuAtMouse.connect([&](int, int) { aEvents.push_back("at mouse"); });
    m_pView->SendMessage(Win::WM_CONTEXTMENU, 0, Win::LPARAM(0xFFFFFFFF));
    EXPECT_EQ(aEvents, (std::vector<std::string>{"menu"}));
    // The editor's menu shows below and right of the caret's cell (the toolkit's style may shift
    // a menu by its frame; a cell is well within that), and the caret stays where it was.
    QWidget* pMenu = QApplication::activePopupWidget();
    ASSERT_NE(pMenu, nullptr);
    const Win::POINT caret = m_pEdit->GetTextProcessor()->GetVisible()->GetCaretClientPos();
    const Win::SIZE cell = m_pEdit->GetCharSizeInfo()->GetDefaultCharSize();
    Win::POINT corner{caret.x + cell.cx, caret.y + cell.cy};
    m_pView->GetCWnd()->ClientToScreen(&corner);
    EXPECT_LE(std::abs(pMenu->x() - corner.x), cell.cx);
    EXPECT_LE(std::abs(pMenu->y() - corner.y), cell.cy);
    EXPECT_EQ(CaretOf(m_pDoc).x, 2);
    EXPECT_EQ(CaretOf(m_pDoc).y, 0);
    closeMenu();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), pActive);
    // A right click at that same point places the caret there, on the next line.
    aEvents.clear();
    m_pView->SendMessage(Win::WM_CONTEXTMENU, 0, Win::LPARAM((corner.y << 16) | corner.x));
    EXPECT_EQ(aEvents, (std::vector<std::string>{"at mouse", "menu"}));
    EXPECT_EQ(CaretOf(m_pDoc).y, 1);
    closeMenu();
}

TEST_F(TextViewTest, ThePaintedViewShowsTheText)
{
    ASSERT_NO_FATAL_FAILURE(OpenView("<?php\necho 'painted';\n"));
    const QImage image = m_pView->GetWidget()->grab().toImage();
    const char* pszDir = std::getenv("QM_SCREENSHOT_DIR");
    if (pszDir)
        image.save(QString::fromUtf8(pszDir) + QStringLiteral("/textview.png"));
    // Text is drawn in the top-left corner: some pixels there differ from the background.
    const QRgb background = image.pixel(image.width() - 30, image.height() - 30);
    int nInk = 0;
    for (int y = 0; y < 2 * m_nLine; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.pixel(x, y) != background)
                ++nInk;
    EXPECT_GT(nInk, 50);
}

TEST_F(TextViewTest, AScrollBarObjectDoesNothingBeforeItIsAttachedAndAnEmptyTextIsOneLineHigh)
{
    ASSERT_NO_FATAL_FAILURE(OpenView(""));
    // A bar object of its own on the view's window: before Attach its Update leaves the window's
    // bar alone.
    Win::SCROLLINFO before{};
    before.fMask = Win::SIF_ALL;
    m_pView->GetScrollInfo(Win::SB_VERT, &before);
    CVertScrollBar bar(m_pView);
    EXPECT_FALSE(bar.IsAttached());
    bar.Update();
    Win::SCROLLINFO after{};
    after.fMask = Win::SIF_ALL;
    m_pView->GetScrollInfo(Win::SB_VERT, &after);
    EXPECT_EQ(after.nMax, before.nMax);
    EXPECT_EQ(after.nPage, before.nPage);
    bar.Attach(m_pEdit);
    EXPECT_EQ(bar.GetMax(), m_nLine);
    EXPECT_THROW(bar.Attach(nullptr), QM::Base::CAccessViolation);
}
