// The HTML toolbar's pickers in the running program: the colour dialog answered by the scripted
// responder, the table and character grids and the character tabs clicked with real mouse events
// in real offscreen pop-ups, and the pickers opened by the extended menu for a place in the text.
#include "tests/integration/synx/htmltoolbar/HtmlToolbarKit.h"

#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IEXMManager.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Lib/controls/ImageGrid.h"
#include "Lib/controls/PopupWindow.h"
#include "Quillmere/Components/ExtendedMenu/ExtendedMenuManager.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/Gui/Responder.h"

#include <QMouseEvent>

using namespace HtmlTbKit;

namespace
{

// A real move of the mouse into the window, then (with bClick) a click there.
void MouseTo(Win::CWnd* pWnd, Win::POINT pt, bool bClick)
{
    QWidget* w = pWnd->GetWidget();
    const QPoint at(pt.x, pt.y);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    if (bClick)
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    DocTest::Pump(5);
}

Win::POINT Center(const Win::RECT& rc)
{
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void ClickCell(Controls::CImageGrid* pGrid, int nIndex)
{
    ASSERT_LT(nIndex, pGrid->GetItemCount());
    MouseTo(pGrid, Center(pGrid->GetCellRect(nIndex)), true);
}

// The pop-ups of the main window that are open, the pickers' and the tabs'.
std::vector<Controls::CPopupWindow*> OpenPopups()
{
    return VisibleWindows<Controls::CPopupWindow>();
}

// The grid shown in the pop-up.
Controls::CImageGrid* GridIn(Controls::CPopupWindow* pPopup)
{
    for (QWidget* w : pPopup->GetWidget()->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<Controls::CImageGrid*>(Win::CWnd::FromWidget(w)))
            if (w->isVisible())
                return p;
    return nullptr;
}

std::vector<Controls::CPopupWndCtrl*> TabsIn(Controls::CPopupWindow* pPopup)
{
    std::vector<Controls::CPopupWndCtrl*> a;
    for (QWidget* w : pPopup->GetWidget()->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<Controls::CPopupWndCtrl*>(Win::CWnd::FromWidget(w)))
            a.push_back(p);
    return a;
}

int IndexOfCode(int nGroup, int nCode)
{
    const std::vector<int> a = Parser().GetInterpreter()->GetGroupCodes(nGroup);
    const auto it = std::find(a.begin(), a.end(), nCode);
    return it == a.end() ? -1 : int(it - a.begin());
}

Win::RECT RectInMain(Win::CWnd* pWnd)
{
    Win::RECT rc = pWnd->GetWindowRect();
    MainWnd()->ScreenToClient(&rc);
    return rc;
}

class Pickers : public CHtmlTbFixture
{
public:
    // Runs the picker's command and answers for the user: a colour (or cancel), a cell of the
    // table grid, or a character of the main grid.
    enum class EPick
    {
        Colour,
        Cancel,
        TableCell,
        MainGridCharacter
    };
    struct SPickCase
    {
        const char* szWhat;
        const wchar_t* szBefore;
        EPick ePick;
        Win::COLORREF crAnswer; // a colour, or the cell index, or the character's code
        const wchar_t* szAfter;
        Win::COLORREF crInitial = Win::RGB(255, 0, 0);
    };

protected:
    void SetUp() override
    {
        CHtmlTbFixture::SetUp();
        MainWnd()->GetWidget()->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(MainWnd()->GetWidget()));
    }
    void TearDown() override
    {
        for (Controls::CPopupWindow* p : OpenPopups())
            p->DestroyWindow();
        CHtmlTbFixture::TearDown();
    }
    void RunPick(const SPickCase& c, bool bReadOnly)
    {
        SCOPED_TRACE(c.szWhat);
        SPage page;
        CQuillmereDoc* pHost = OpenCase(L"pick.html", EPage::Html, c.szBefore, page);
        ASSERT_NE(pHost, nullptr);
        const std::wstring sOriginal = PlainText(pHost);
        if (bReadOnly)
            MakeReadOnly(pHost, page.nLine, page.nLine);
        const std::size_t nRequests = m_responder.GetRequests().size();
        switch (c.ePick)
        {
        case EPick::Colour:
        case EPick::Cancel:
        {
            Win::SDialogAnswer answer{c.ePick == EPick::Colour ? Win::IDOK : Win::IDCANCEL, {}};
            answer.crColor = c.crAnswer;
            m_responder.Push(answer);
            CommandOf(L"Color")->Execute(0);
            ASSERT_EQ(m_responder.GetRequests().size(), nRequests + 1);
            EXPECT_EQ(m_responder.GetRequests().back().eKind, Win::EDialogKind::Color);
            EXPECT_EQ(m_responder.GetRequests().back().crInitial, c.crInitial);
            break;
        }
        case EPick::TableCell:
        case EPick::MainGridCharacter:
        {
            const bool bTable = c.ePick == EPick::TableCell;
            CommandOf(bTable ? L"Table" : L"Special character")->Execute(0);
            DocTest::Pump(20);
            const std::vector<Controls::CPopupWindow*> aPopups = OpenPopups();
            ASSERT_EQ(aPopups.size(), 1u);
            Controls::CImageGrid* pGrid = GridIn(aPopups.front());
            ASSERT_NE(pGrid, nullptr);
            ClickCell(pGrid, bTable ? int(c.crAnswer) : IndexOfCode(1, int(c.crAnswer)));
            DocTest::Pump(20);
            // A choice closes the picker; read-only text keeps it open.
            EXPECT_EQ(OpenPopups().size(), bReadOnly ? 1u : 0u);
            break;
        }
        }
        DocTest::Pump(5);
        EXPECT_EQ(Utf8(MarkedCase(pHost, page)), Utf8(bReadOnly ? c.szBefore : c.szAfter));
        if (!bReadOnly && PlainText(pHost) != sOriginal)
        {
            Undo(pHost);
            EXPECT_TRUE(PlainText(pHost) == sOriginal) << "the choice was not one undo step";
        }
        for (Controls::CPopupWindow* p : OpenPopups())
            p->DestroyWindow();
        CloseAll();
    }
};

const Win::COLORREF kGreen = Win::RGB(0, 255, 0);

const Pickers::SPickCase kPickCases[] = {
    {"a colour under the caret is offered and replaced", L"<font color=\"#ff|0000\">x</font>",
     Pickers::EPick::Colour, kGreen, L"<font color=\"#00ff00|\">x</font>", Win::RGB(255, 0, 0)},
    {"a short colour under the caret", L"<font color=\"#0|0f\">x</font>", Pickers::EPick::Colour, kGreen,
     L"<font color=\"#00ff00|\">x</font>", Win::RGB(0, 0, 255)},
    {"a colour name under the caret", L"<font color=\"na|vy\">x</font>", Pickers::EPick::Colour, kGreen,
     L"<font color=\"#00ff00|\">x</font>", Win::RGB(0, 0, 128)},
    {"no colour under the caret: written at the caret", L"<p>a|b</p>", Pickers::EPick::Colour, kGreen,
     L"<p>a#00ff00|b</p>"},
    {"a selection is replaced", L"<p>[xyz]</p>", Pickers::EPick::Colour, kGreen, L"<p>#00ff00|</p>"},
    {"red first, zero-padded, lower case", L"|", Pickers::EPick::Colour, Win::RGB(1, 2, 0xAB), L"#0102ab|"},
    {"the dialog cancelled", L"<p>a|b</p>", Pickers::EPick::Cancel, kGreen, L"<p>a|b</p>"},
    {"the third cell of the second row: two rows of three cells, the caret in the first", L"<p>|</p>",
     Pickers::EPick::TableCell, 1 * 5 + 2,
     L"<p><table>\n\t<tr>\n\t\t<td>|</td>\n\t\t<td></td>\n\t\t<td></td>\n\t</tr>\n\t<tr>\n\t\t<td></td>\n\t\t<td>"
     L"</td>\n\t\t<td></td>\n\t</tr>\n</table></p>"},
    {"the first cell: one cell", L"a|", Pickers::EPick::TableCell, 0,
     L"a<table>\n\t<tr>\n\t\t<td>|</td>\n\t</tr>\n</table>"},
    {"a table goes after a selection, which stays", L"[ab]", Pickers::EPick::TableCell, 0,
     L"ab<table>\n\t<tr>\n\t\t<td>|</td>\n\t</tr>\n</table>"},
    {"the registered sign replaces the entity under the caret", L"<p>&co|py; 2026</p>",
     Pickers::EPick::MainGridCharacter, 174, L"<p>&reg;| 2026</p>"},
    {"a character replaces the selection", L"<p>[(c)]</p>", Pickers::EPick::MainGridCharacter, 169,
     L"<p>&copy;|</p>"},
    {"a character at the caret", L"a|b", Pickers::EPick::MainGridCharacter, 8364, L"a&euro;|b"},
};

} // namespace

TEST_F(Pickers, EachPickerWritesWhatIsChosen)
{
    for (const SPickCase& c : kPickCases)
        RunPick(c, false);
}

TEST_F(Pickers, ReadOnlyTextIsLeftAloneAndThePickerStaysOpen)
{
    for (const SPickCase& c : kPickCases)
        if (c.ePick != EPick::Cancel)
            RunPick(c, true);
}

TEST_F(Pickers, TheTableGridIsFiveByFourAndOpensAndClosesWithItsButton)
{
    SPage page;
    CQuillmereDoc* pHost = OpenCase(L"table.html", EPage::Html, L"a|b", page);
    ASSERT_NE(pHost, nullptr);
    const std::wstring sOriginal = PlainText(pHost);
    QM::SDK::ICommand* pTable = CommandOf(L"Table");
    pTable->Execute(0);
    DocTest::Pump(20);
    std::vector<Controls::CPopupWindow*> aPopups = OpenPopups();
    ASSERT_EQ(aPopups.size(), 1u);
    const Win::RECT rc = RectInMain(aPopups.front());
    EXPECT_EQ(rc.right - rc.left, 120);
    EXPECT_EQ(rc.bottom - rc.top, 84);
    Controls::CImageGrid* pGrid = GridIn(aPopups.front());
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->GetItemCount(), 20);
    // Five cells to a row, four rows, all inside the grid's window.
    EXPECT_EQ(pGrid->GetCellRect(5).top, pGrid->GetCellRect(0).bottom + 3);
    EXPECT_EQ(pGrid->GetCellRect(4).top, pGrid->GetCellRect(0).top);
    const Win::RECT rcLast = pGrid->GetCellRect(19);
    EXPECT_LE(rcLast.right, pGrid->GetClientRect().right);
    EXPECT_LE(rcLast.bottom, pGrid->GetClientRect().bottom);
    // Hovering the last cell fills every cell up to it.
    MouseTo(pGrid, Center(rcLast), false);
    EXPECT_EQ(pGrid->GetHoverIndex(), 19);

    // The second click of the button closes the grid and writes nothing.
    pTable->Execute(0);
    DocTest::Pump(20);
    EXPECT_TRUE(OpenPopups().empty());
    EXPECT_EQ(PlainText(pHost) == sOriginal, true);
    // And a third opens it again.
    pTable->Execute(0);
    DocTest::Pump(20);
    EXPECT_EQ(OpenPopups().size(), 1u);
    CloseAll();
}

TEST_F(Pickers, ACharacterChosenInATabsPopupWhileThePickerStaysOpen)
{
    SPage page;
    CQuillmereDoc* pHost = OpenCase(L"tabs.html", EPage::Html, L"<p>x|</p>", page);
    ASSERT_NE(pHost, nullptr);
    CommandOf(L"Special character")->Execute(0);
    DocTest::Pump(20);
    std::vector<Controls::CPopupWindow*> aPopups = OpenPopups();
    ASSERT_EQ(aPopups.size(), 1u);
    Controls::CPopupWindow* pPicker = aPopups.front();
    const Win::RECT rcPicker = RectInMain(pPicker);
    EXPECT_EQ(rcPicker.right - rcPicker.left, 145);
    EXPECT_EQ(rcPicker.bottom - rcPicker.top, 180);
    Controls::CImageGrid* pMain = GridIn(pPicker);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->GetItemCount(), int(Parser().GetInterpreter()->GetGroupCodes(1).size()));
    EXPECT_LE(pMain->GetItemCount(), 40);
    EXPECT_LE(pMain->GetCellRect(pMain->GetItemCount() - 1).bottom, pMain->GetClientRect().bottom);

    const std::vector<Controls::CPopupWndCtrl*> aTabs = TabsIn(pPicker);
    ASSERT_EQ(aTabs.size(), 4u);
    const wchar_t* const aCaptions[] = {L"ISO Symbols", L"Math Symbols", L"Greek Letters", L"Other Entities"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Utf8(aTabs[std::size_t(i)]->GetWindowText()), Utf8(aCaptions[i]));
        const Win::RECT rcTab = aTabs[std::size_t(i)]->GetClientRect();
        EXPECT_EQ(rcTab.bottom - rcTab.top, 20);
    }

    // The mouse rests on "ISO Symbols": its pop-up opens beside the tab, three rows of cells high
    // for its 17 characters (two full rows of eight and one more), and the picker stays open.
    Controls::CPopupWndCtrl* pIso = aTabs.front();
    MouseTo(pIso, Center(pIso->GetClientRect()), false);
    ASSERT_TRUE(DocTest::PumpUntil([] { return OpenPopups().size() == 2; }, 5000));
    DocTest::Pump(50);
    aPopups = OpenPopups();
    ASSERT_EQ(aPopups.size(), 2u);
    EXPECT_TRUE(pPicker->IsWindow());
    Controls::CPopupWindow* pTabPopup = aPopups[0] == pPicker ? aPopups[1] : aPopups[0];
    const Win::RECT rcTab = RectInMain(pIso);
    const Win::RECT rcTabPopup = RectInMain(pTabPopup);
    const int nIso = int(Parser().GetInterpreter()->GetGroupCodes(2).size());
    ASSERT_EQ(nIso, 17);
    EXPECT_EQ(rcTabPopup.left, rcTab.right);
    EXPECT_EQ(rcTabPopup.top, rcTab.top);
    EXPECT_EQ(rcTabPopup.right - rcTabPopup.left, 140);
    EXPECT_EQ(rcTabPopup.bottom - rcTabPopup.top, (rcTab.bottom - rcTab.top) + 2 * 18 + 4);
    Controls::CImageGrid* pIsoGrid = GridIn(pTabPopup);
    ASSERT_NE(pIsoGrid, nullptr);
    EXPECT_EQ(pIsoGrid->GetItemCount(), 17);
    EXPECT_EQ(pIsoGrid->GetCellRect(16).top, pIsoGrid->GetCellRect(8).bottom + 3);
    EXPECT_LE(pIsoGrid->GetCellRect(16).bottom, pIsoGrid->GetClientRect().bottom);

    // The currency sign, chosen in the tab's pop-up.
    ClickCell(pIsoGrid, IndexOfCode(2, 164));
    DocTest::Pump(30);
    EXPECT_EQ(Utf8(MarkedCase(pHost, page)), Utf8(L"<p>x&curren;|</p>"));
    EXPECT_TRUE(DocTest::PumpUntil([] { return OpenPopups().empty(); }, 5000));

    // The button closes the picker with a tab's pop-up open: both go.
    CommandOf(L"Special character")->Execute(0);
    DocTest::Pump(20);
    ASSERT_EQ(OpenPopups().size(), 1u);
    Controls::CPopupWndCtrl* pGreek = TabsIn(OpenPopups().front())[2];
    MouseTo(pGreek, Center(pGreek->GetClientRect()), false);
    ASSERT_TRUE(DocTest::PumpUntil([] { return OpenPopups().size() == 2; }, 5000));
    CommandOf(L"Special character")->Execute(0);
    DocTest::Pump(20);
    EXPECT_TRUE(OpenPopups().empty());
    CloseAll();
}

// The extended menu finds the pickers by their captions and opens them for the object under
// the mouse, through the range-picker face of the commands.
class PickersFromTheExtendedMenu : public Pickers
{
protected:
    CExtendedMenuManager& Menu() const
    {
        auto* pFrame = dynamic_cast<CMainFrame*>(DocTest::Host().GetMainFrame());
        EXPECT_NE(pFrame, nullptr);
        return *pFrame->GetExtendedMenu();
    }
    Win::POINT CellCorner(int x, int y) const
    {
        QM::Editor::IViewEdit* pEdit = DocTest::Host().GetActiveViewEdit();
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        const QM::Editor::SViewCharData& cell = *it;
        return pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.top);
    }
    // Asks the handler about the cell at column x of the case's line and runs it there, as a
    // click on its marker does.
    bool RunHandler(int nHandler, CQuillmereDoc* pHost, int x, int y)
    {
        QM::SDK::IEXMHandler* pHandler = Menu().GetHandlers()[std::size_t(nHandler)];
        const Win::POINT corner = CellCorner(x, y);
        if (!pHandler->CheckPosition(corner.x + 2, corner.y + 3))
            return false;
        Win::POINT pt = DocTest::ViewOf(pHost)->ClientToScreen(corner);
        MainWnd()->ScreenToClient(&pt);
        pHandler->Execute(pt.x, pt.y);
        return true;
    }
};

TEST_F(PickersFromTheExtendedMenu, TheCharacterPickerOpensAtThePlaceAndReplacesTheReference)
{
    SPage page;
    CQuillmereDoc* pHost = OpenCase(L"menu.html", EPage::Html, L"<p>&copy; 2026|</p>", page);
    ASSERT_NE(pHost, nullptr);
    ASSERT_TRUE(RunHandler(1, pHost, 5, page.nLine));
    DocTest::Pump(20);
    const std::vector<Controls::CPopupWindow*> aPopups = OpenPopups();
    ASSERT_EQ(aPopups.size(), 1u);
    const Win::RECT rc = RectInMain(aPopups.front());
    EXPECT_EQ(rc.right - rc.left, 142);
    EXPECT_EQ(rc.bottom - rc.top, 180);
    Controls::CImageGrid* pGrid = GridIn(aPopups.front());
    ASSERT_NE(pGrid, nullptr);
    ClickCell(pGrid, IndexOfCode(1, 174));
    DocTest::Pump(20);
    // The reference the menu was opened for is replaced, wherever the caret stands.
    EXPECT_EQ(Utf8(MarkedCase(pHost, page)), Utf8(L"<p>&reg;| 2026</p>"));
    EXPECT_TRUE(DocTest::PumpUntil([] { return OpenPopups().empty(); }, 5000));
    CloseAll();
}

TEST_F(PickersFromTheExtendedMenu, TheColourPickerStartsAtTheColourThereAndReplacesIt)
{
    SPage page;
    CQuillmereDoc* pHost = OpenCase(L"menu.html", EPage::Html, L"<font color=\"#abcdef\">x|</font>", page);
    ASSERT_NE(pHost, nullptr);
    Win::SDialogAnswer answer{Win::IDOK, {}};
    answer.crColor = Win::RGB(0x10, 0x20, 0x30);
    m_responder.Push(answer);
    ASSERT_TRUE(RunHandler(0, pHost, 16, page.nLine));
    ASSERT_FALSE(m_responder.GetRequests().empty());
    EXPECT_EQ(m_responder.GetRequests().back().crInitial, Win::RGB(0xab, 0xcd, 0xef));
    EXPECT_EQ(Utf8(MarkedCase(pHost, page)), Utf8(L"<font color=\"#102030|\">x</font>"));
    CloseAll();
}
