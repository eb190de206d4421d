// The message box with links as components open it, through the running host's main frame:
// the links found in a message, the button sets with their focus and results, Escape, and
// presses on and beside a link, with real key and mouse events in real offscreen windows.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Controls/HyperLinkMessageBox.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace Win;

namespace
{

int RunBox(const std::wstring& sText, UINT nType, const std::wstring& sCustom,
           std::function<void(CHyperLinkMessageBox&)> play)
{
    CScriptedResponder responder;
    responder.PushHandler(
        [play](const SDialogRequest& request) -> std::optional<SDialogAnswer>
        {
            auto* pBox = dynamic_cast<CHyperLinkMessageBox*>(request.pDialog);
            EXPECT_NE(pBox, nullptr);
            if (!pBox)
                return SDialogAnswer{IDCANCEL, {}};
            pBox->ShowWindow(SW_SHOW);
            pBox->GetWidget()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(pBox->GetWidget()));
            play(*pBox);
            return SDialogAnswer{IDCANCEL, {}};
        });
    const int nResult = DocTest::Host().GetMainFrame()->MessageBoxWithLink(sText, nType, sCustom);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(responder.GetPendingCount(), 0u);
    return nResult;
}

QWidget* Widget(CHyperLinkMessageBox& box, UINT nID)
{
    CWnd* pWnd = box.GetDlgItem(nID);
    return pWnd ? pWnd->GetWidget() : nullptr;
}

QWidget* TextArea(CHyperLinkMessageBox& box)
{
    return qobject_cast<QAbstractScrollArea*>(box.GetMessageEdit().GetWidget())->viewport();
}

void Press(QWidget* pWidget, QPoint pt, QEvent::Type eType = QEvent::MouseButtonPress)
{
    QMouseEvent event(eType, QPointF(pt), QPointF(pWidget->mapToGlobal(pt)), Qt::LeftButton,
                      eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
    QApplication::processEvents();
}

// A point of the text area on the character.
QPoint On(CHyperLinkMessageBox& box, int nChar)
{
    const POINT pt = box.GetMessageEdit().PosFromChar(nChar);
    return QPoint(pt.x + 2, pt.y + 4);
}

} // namespace

TEST(HyperLinkMessageBoxTest, LinksAreTheAddressesFollowedByWhitespace)
{
    struct SCase
    {
        std::wstring sMessage;
        std::vector<SLinkRange> aLinks;
    };
    const SCase aCases[] = {
        {L"See http://example.com/a for more", {{4, 24}}},
        // The same address at the very end of the message is no link.
        {L"See http://example.com/a", {}},
        // One address twice: two links, each at its own place.
        {L"http://x.org/ and http://x.org/ again", {{0, 13}, {18, 31}}},
        // A line break is whitespace too; the search goes on after it.
        {L"http://a.b/\r\nhttp://c.d/\n", {{0, 11}, {13, 24}}},
        {L"https://secure.example/ is not one, nor ftp://x ", {}},
        {L"no address at all", {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(FindMessageLinks(c.sMessage), c.aLinks) << Win::ToUtf8(c.sMessage);
}

// The links are the regular expression's matches they were written as, on seeded random
// messages: std::wregex stands for "(http://[^\s]*)\s" here, "\s" the C locale's white space.
TEST(HyperLinkMessageBoxTest, LinksAreThoseOfTheirPatternOnRandomMessages)
{
    const std::wregex link(L"(http://[^\\s]*)\\s");
    const std::wstring aPieces[] = {L"http://", L"https://", L"http:/", L"x.org/", L"a", L" ", L"\t",
                                    L"\r\n", L"\n", L"\v", L"\f", L"\u2003", L"\u00e9"};
    std::mt19937 random(20261221);
    for (int nRound = 0; nRound < 2000; ++nRound)
    {
        std::wstring sMessage;
        for (int i = static_cast<int>(random() % 24); i > 0; --i)
            sMessage += aPieces[random() % std::size(aPieces)];
        std::vector<SLinkRange> aExpected;
        for (auto it = std::wsregex_iterator(sMessage.begin(), sMessage.end(), link); it != std::wsregex_iterator(); ++it)
            aExpected.emplace_back(int(it->position(1)), int(it->position(1) + it->length(1)));
        ASSERT_EQ(FindMessageLinks(sMessage), aExpected) << "round " << nRound << ": " << Win::ToUtf8(sMessage);
    }
}

TEST(HyperLinkMessageBoxTest, LinksShowBlueInTheMessageAndTheRestKeepsTheTextColour)
{
    RunBox(L"Read {this} at http://example.com/x\r\nthen http://example.com/y and go on.\n", 0, L"",
           [](CHyperLinkMessageBox& box)
           {
               CMessageRichEdit& edit = box.GetMessageEdit();
               EXPECT_EQ(edit.GetLinks(), (std::vector<SLinkRange>{{15, 35}, {42, 62}}));
               // "\r\n" is one paragraph mark in the control: the second link starts at 41 there.
               EXPECT_EQ(edit.GetText(),
                         L"Read {this} at http://example.com/x\rthen http://example.com/y and go on.\r");
               COLORREF cr = 0;
               ASSERT_TRUE(edit.GetCharColor(15, cr));
               EXPECT_EQ(cr, RGB(0, 0, 255));
               ASSERT_TRUE(edit.GetCharColor(41, cr));
               EXPECT_EQ(cr, RGB(0, 0, 255));
               EXPECT_FALSE(edit.GetCharColor(3, cr) && cr == RGB(0, 0, 255));
               EXPECT_FALSE(edit.GetCharColor(62, cr) && cr == RGB(0, 0, 255));
               box.EndDialog(IDCANCEL);
           });
}

TEST(HyperLinkMessageBoxTest, EachTypeShowsItsButtonsFocusesOneAndEnterThereGivesItsResult)
{
    struct SCase
    {
        UINT nType;
        std::vector<UINT> aShown;
        UINT nFocus;
        int nResult;
    };
    using B = CHyperLinkMessageBox;
    const SCase aCases[] = {
        {3, {B::kYesId, B::kNoId, B::kCancelId}, B::kCancelId, IDCANCEL},
        {4, {B::kYesId, B::kNoId}, B::kNoId, IDNO},
        {7, {B::kOkId, B::kCustomId}, B::kOkId, IDOK},
        {0, {B::kOkId}, B::kOkId, IDOK},
        {2, {B::kOkId}, B::kOkId, IDOK},
    };
    for (const SCase& c : aCases)
    {
        const int nResult =
            RunBox(L"Message", c.nType, L"More",
                   [&](CHyperLinkMessageBox& box)
                   {
                       for (UINT nID : {B::kYesId, B::kNoId, B::kCancelId, B::kOkId, B::kCustomId})
                       {
                           const bool bShown =
                               std::find(c.aShown.begin(), c.aShown.end(), nID) != c.aShown.end();
                           EXPECT_EQ(Widget(box, nID)->isVisible(), bShown) << c.nType << " " << nID;
                       }
                       // The box's own focus: which window of the program is active does not
                       // depend on the box (another test's window may still be).
                       QWidget* pFocus = Widget(box, c.nFocus)->window()->focusWidget();
                       EXPECT_EQ(pFocus, Widget(box, c.nFocus)) << c.nType;
                       // Enter at once.
                       QTest::keyClick(pFocus ? pFocus : Widget(box, c.nFocus), Qt::Key_Return);
                   });
        EXPECT_EQ(nResult, c.nResult) << c.nType;
    }
}

TEST(HyperLinkMessageBoxTest, TheCustomButtonCarriesTheCallersCaptionAndGivesSevenAndEscapeGivesTwo)
{
    const int nCustom =
        RunBox(L"Message", 7, L"Download &now",
               [](CHyperLinkMessageBox& box)
               {
                   auto* pButton = qobject_cast<QPushButton*>(Widget(box, CHyperLinkMessageBox::kCustomId));
                   ASSERT_NE(pButton, nullptr);
                   EXPECT_EQ(pButton->text(), QStringLiteral("Download &now"));
                   EXPECT_EQ(box.GetDlgItemText(CHyperLinkMessageBox::kOkId), L"OK");
                   // Pressed and released over itself.
                   QTest::mouseClick(pButton, Qt::LeftButton);
               });
    EXPECT_EQ(nCustom, IDNO);

    // A press on a button released elsewhere ends nothing; Escape then closes with Cancel.
    const int nEscape = RunBox(L"Message", 4, L"",
                               [](CHyperLinkMessageBox& box)
                               {
                                   QWidget* pYes = Widget(box, CHyperLinkMessageBox::kYesId);
                                   QTest::mousePress(pYes, Qt::LeftButton);
                                   QTest::mouseRelease(pYes, Qt::LeftButton, {}, QPoint(-30, -30));
                                   EXPECT_FALSE(box.IsEnded());
                                   QWidget* pFocus = pYes->window()->focusWidget();
                                   QTest::keyClick(pFocus ? pFocus : pYes->window(), Qt::Key_Escape);
                                   EXPECT_TRUE(box.IsEnded());
                               });
    EXPECT_EQ(nEscape, IDCANCEL);
}

TEST(HyperLinkMessageBoxTest, APressOnALinkOpensItOnceAndAPressBesideItMovesNothing)
{
    std::vector<std::wstring> aOpened;
    const ShellLauncher previous = SetShellLauncher(
        [&](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aOpened.push_back(sVerb + L" " + sTarget);
            return true;
        });
    RunBox(L"Get it from http://example.com/get now.\nOr read the manual first.", 0, L"",
           [&](CHyperLinkMessageBox& box)
           {
               CMessageRichEdit& edit = box.GetMessageEdit();
               QWidget* pText = TextArea(box);
               edit.SetSel(2, 5);

               // Beside the link: nothing opens, caret and selection stay.
               Press(pText, On(box, 45));
               Press(pText, On(box, 45), QEvent::MouseButtonRelease);
               Press(pText, On(box, 45), QEvent::MouseButtonDblClick);
               int nStart = 0, nEnd = 0;
               edit.GetSel(nStart, nEnd);
               EXPECT_EQ(nStart, 2);
               EXPECT_EQ(nEnd, 5);
               EXPECT_TRUE(aOpened.empty());
               EXPECT_EQ(edit.LinkAt(POINT{On(box, 45).x(), On(box, 45).y()}), -1);
               // Far right of the end of a line is beside everything.
               EXPECT_EQ(edit.LinkAt(POINT{pText->width() - 5, On(box, 20).y()}), -1);

               // On the link: it opens once, and still nothing is selected anew.
               Press(pText, On(box, 20));
               Press(pText, On(box, 20), QEvent::MouseButtonRelease);
               EXPECT_EQ(aOpened, std::vector<std::wstring>{L"open http://example.com/get"});
               edit.GetSel(nStart, nEnd);
               EXPECT_EQ(nStart, 2);
               EXPECT_EQ(nEnd, 5);

               // The hand over the link, the arrow beside it.
               QMouseEvent over(QEvent::MouseMove, QPointF(On(box, 20)),
                                QPointF(pText->mapToGlobal(On(box, 20))), Qt::NoButton, Qt::NoButton,
                                Qt::NoModifier);
               QCursor::setPos(pText->mapToGlobal(On(box, 20)));
               QApplication::sendEvent(pText, &over);
               EXPECT_EQ(pText->cursor().shape(), Qt::PointingHandCursor);
               QMouseEvent beside(QEvent::MouseMove, QPointF(On(box, 45)),
                                  QPointF(pText->mapToGlobal(On(box, 45))), Qt::NoButton, Qt::NoButton,
                                  Qt::NoModifier);
               QCursor::setPos(pText->mapToGlobal(On(box, 45)));
               QApplication::sendEvent(pText, &beside);
               EXPECT_EQ(pText->cursor().shape(), Qt::ArrowCursor);
               box.EndDialog(IDCANCEL);
           });
    SetShellLauncher(previous);
}

// A message is read whole without scrolling sideways: a long line breaks at the box's width,
// between words, and an address wider than the box breaks inside itself and stays one link.
TEST(HyperLinkMessageBoxTest, ALongLineBreaksAtTheBoxsWidthAndItsLinkStaysWhole)
{
    const std::wstring sUrl = L"http://127.0.0.1:38671/a/rather/long/path/to/a/page/of/the/site/calc.php?x=1&y=2";
    const std::wstring sText = L"No browser could be started for the page to debug: the desktop's opener is missing or "
                               L"refused it. Open this address in a browser:\n\n" +
                               sUrl + L"\nThen press OK.";
    std::vector<std::wstring> aOpened;
    const ShellLauncher previous = SetShellLauncher(
        [&](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aOpened.push_back(sVerb + L" " + sTarget);
            return true;
        });
    RunBox(sText, 0, L"",
           [&](CHyperLinkMessageBox& box)
           {
               CMessageRichEdit& edit = box.GetMessageEdit();
               QWidget* pText = TextArea(box);
               const int nWidth = pText->width();
               // Every character lies inside the text area, and the first line's words run onto
               // more rows than it has paragraphs.
               const std::size_t nUrl = sText.find(L"http://");
               int nRows = 0, nLastY = -1;
               for (int i = 0; i < int(sText.size()); ++i)
               {
                   const QPoint pt = On(box, i);
                   EXPECT_LT(pt.x(), nWidth) << i;
                   if (pt.y() != nLastY)
                       ++nRows, nLastY = pt.y();
               }
               EXPECT_GE(nRows, 5);
               // The address's last character shows below its first: it broke inside itself.
               const int nUrlLast = int(nUrl + sUrl.size()) - 1;
               EXPECT_GT(On(box, nUrlLast).y(), On(box, int(nUrl)).y());
               ASSERT_EQ(edit.GetLinks().size(), 1u);
               Press(pText, On(box, nUrlLast - 1));
               Press(pText, On(box, nUrlLast - 1), QEvent::MouseButtonRelease);
               EXPECT_EQ(aOpened, std::vector<std::wstring>{L"open " + sUrl});
           });
    SetShellLauncher(previous);
}
