// The faces of the HTML toolbar's drop-down buttons in the running program's real main frame: a
// click on the face (not on its arrow) applies the entry shown on it, the first of its list until
// another one is chosen from the list, and then the last one chosen, as a plain button applies its
// own markup. The face's tool tip names that entry.
#include "tests/integration/synx/htmltoolbar/HtmlToolbarKit.h"

#include "Quillmere/Toolbars/MenuToolbarButton.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Win/Gui/App.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <sstream>
#include <string>

using namespace HtmlTbKit;

namespace
{

// The tool button that shows the toolbar's button of that caption.
QToolButton* ButtonWidget(CToolbar* pBar, const std::wstring& sCaption)
{
    for (QToolButton* p : pBar->GetWidget()->findChildren<QToolButton*>())
        if (p->toolTip().toStdWString().starts_with(sCaption))
            return p;
    return nullptr;
}

// A click on the left part of the button, where its icon is; the arrow is at its right edge.
void ClickFace(QToolButton* pButton)
{
    // As the user's click comes after the frame's idle pass has brought the buttons up to date
    // (enabled once a document is open): on a busy machine that pass can come late.
    Win::CApp::PumpMessages(60);
    for (int nWaited = 0; !pButton->isEnabled() && nWaited < 10000; nWaited += 20)
        Win::CApp::PumpMessages(20);
    ASSERT_TRUE(pButton->isEnabled()) << "the button was not enabled within 10 s of the page's opening";
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, QPoint(6, pButton->height() / 2));
    DocTest::Pump(10);
}

// Chooses the entry from the button's drop-down list, as a click on the arrow and then on the
// entry does.
void ChooseFromList(QToolButton* pButton, const QString& sEntry)
{
    QMenu* pMenu = pButton->menu();
    ASSERT_NE(pMenu, nullptr);
    Q_EMIT pMenu->aboutToShow();
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == sEntry)
        {
            pAction->trigger();
            DocTest::Pump(10);
            return;
        }
    ADD_FAILURE() << "no entry " << sEntry.toStdString();
}

class HtmlToolbarFace : public CHtmlTbFixture
{
};

} // namespace

TEST_F(HtmlToolbarFace, AClickOnTheFaceAppliesTheEntryShownOnIt)
{
    CToolbar* pBar = HtmlToolbarOf(MainWnd());
    ASSERT_NE(pBar, nullptr);
    struct SCase
    {
        const wchar_t* szButton;
        const char* szFirst;    // what the face writes around the selection before any choice
        const wchar_t* szOther; // then chosen from the list
        const char* szLater;    // what that one, and from then on the face, writes
    };
    const SCase aCases[] = {
        {L"Bold", "<b>word</b>", L"Strong", "<strong>word</strong>"},
        {L"Italic", "<i>word</i>", L"Em", "<em>word</em>"},
    };
    // A page with "word" selected in it; what the case's line holds after fnUser's click.
    const auto line = [this](const std::function<void()>& fnUser)
    {
        SPage page;
        CQuillmereDoc* pHost = OpenCase(L"face.html", EPage::Html, L"<p>one [word] two</p>", page);
        if (!pHost)
            return std::string("<not opened>");
        fnUser();
        std::wistringstream in(PlainText(pHost));
        std::wstring sLine;
        for (int i = 0; i <= page.nLine; ++i)
            std::getline(in, sLine);
        CloseAll();
        return Utf8(sLine);
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Utf8(c.szButton));
        QToolButton* pButton = ButtonWidget(pBar, c.szButton);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->popupMode(), QToolButton::MenuButtonPopup);
        const std::string sFirst = std::string("<p>one ") + c.szFirst + " two</p>";
        const std::string sLater = std::string("<p>one ") + c.szLater + " two</p>";
        // The tool tip once the frame's idle update has asked the face's command (a loop that
        // waits for events runs the idle pass).
        const auto tip = [pButton]
        {
            Win::CApp::PumpMessages(60);
            return pButton->toolTip().toStdWString();
        };
        EXPECT_EQ(tip(), c.szButton);
        EXPECT_EQ(line([&] { ClickFace(pButton); }), sFirst);
        EXPECT_EQ(line([&] { ClickFace(pButton); }), sFirst) << "nothing chosen yet";
        EXPECT_EQ(tip(), c.szButton);
        EXPECT_EQ(line([&] { ChooseFromList(pButton, QString::fromStdWString(c.szOther)); }), sLater);
        EXPECT_EQ(tip(), c.szOther);
        EXPECT_EQ(line([&] { ClickFace(pButton); }), sLater);
        EXPECT_EQ(tip(), c.szOther);
        // The first entry chosen again is the face's choice again.
        EXPECT_EQ(line([&] { ChooseFromList(pButton, QString::fromStdWString(c.szButton)); }), sFirst);
        EXPECT_EQ(tip(), c.szButton);
        EXPECT_EQ(line([&] { ClickFace(pButton); }), sFirst);
    }
    // A plain button next to them, for comparison: the face of Underline writes its markup.
    EXPECT_EQ(line([&] { ClickFace(ButtonWidget(pBar, L"Underline")); }), "<p>one <u>word</u> two</p>");
}
