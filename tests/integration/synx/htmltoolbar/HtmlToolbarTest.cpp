// The "HTML Toolbar" in the running program's real main frame, as its parser library builds it:
// the buttons and drop-downs in order with their entries, the two commands that stand only in
// the command storage, enabling by open documents, and a toolbar that goes with its frame.
#include "tests/integration/synx/htmltoolbar/HtmlToolbarKit.h"

#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Toolbars/MenuToolbarButton.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Synx/Components/HtmlToolbar/HtmlToolbar.h"
#include "Win/Gui/CmdUI.h"

using namespace HtmlTbKit;

namespace
{

struct SShown
{
    const wchar_t* szCaption;
    std::vector<std::wstring> aEntries; // a drop-down's entries; empty for a button
};

const SShown kShown[] = {
    {L"Bold", {L"Bold", L"Strong"}},
    {L"Italic", {L"Italic", L"Em"}},
    {L"Underline", {}},
    {L"Font", {}},
    {L"Color", {}},
    {L"Non-breaking space", {}},
    {L"Break", {}},
    {L"Paragraph", {}},
    {L"Heading", {L"H1", L"H2", L"H3", L"H4", L"H5"}},
    {L"Image", {}},
    {L"Anchor", {}},
    {L"Horizontal Ruler", {}},
    {L"Comment", {}},
    {L"Special character", {}},
    {L"Center", {}},
    {L"Div/Span", {L"Div", L"Span"}},
    {L"Block Quotation", {}},
    {L"Preformat", {}},
    {L"List", {L"Unordered List", L"Ordered List", L"Definition List"}},
    {L"Table", {}},
    {L"Script", {}},
    {L"Applet", {}},
    {L"Form", {}},
    {L"Form Control",
     {L"Text Box", L"List Box", L"Radio Button", L"Check Box", L"Text Area", L"Reset Button", L"Submit Button",
      L"Password Box", L"Hidden Field", L"Image Box", L"File Select", L"Label", L"Fieldset"}},
    {L"Image Map", {}},
    {L"Frame", {}},
};

bool EnabledNow(QM::SDK::ICommand* pCommand)
{
    Win::CCmdUI ui;
    ui.Enable(true);
    pCommand->UpdateUI(&ui);
    return ui.m_bEnabled;
}

class HtmlToolbar : public CHtmlTbFixture
{
};

} // namespace

TEST_F(HtmlToolbar, TheEntriesInOrderEachDropDownWithItsEntries)
{
    CToolbar* pBar = HtmlToolbarOf(MainWnd());
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->IsWindowVisible());
    ASSERT_EQ(pBar->GetButtonCount(), int(std::size(kShown)));
    for (int i = 0; i < pBar->GetButtonCount(); ++i)
    {
        const SShown& shown = kShown[i];
        SCOPED_TRACE(Utf8(shown.szCaption));
        EXPECT_EQ(Utf8(pBar->GetButtonText(i)), Utf8(shown.szCaption));
        auto* pMenu = dynamic_cast<CMenuToolbarButton*>(pBar->GetButton(i));
        EXPECT_EQ(pMenu != nullptr, !shown.aEntries.empty());
        if (pMenu)
        {
            std::vector<std::wstring> aEntries;
            for (const auto& entry : pMenu->GetEntries())
                if (!entry.sText.empty())
                    aEntries.push_back(entry.sText);
            EXPECT_EQ(aEntries, shown.aEntries);
        }
        // Every button shows its icon from the strip.
        Win::RECT rc{};
        pBar->GetButtonRect(&rc, i);
        EXPECT_GT(rc.right - rc.left, 16);
    }
    // The commands behind the buttons and the entries: category "HTML", no default hot keys,
    // an icon each, and the identifiers the hot-key settings are kept under.
    const std::pair<const wchar_t*, const wchar_t*> aNames[] = {
        {L"Bold", L"CSimpleHTCommand"},         {L"Strong", L"CSimpleHTCommand"},
        {L"Font", L"CSimpleHTCommand"},         {L"Image", L"CSimpleHTCommand"},
        {L"Non-breaking space", L"COverwritableHTCommand"},
        {L"Unordered List", L"CListHTCommand"}, {L"List Box", L"CSelectHTCommand"},
        {L"Color", L"CColorHTCommand"},         {L"Table", L"CColorHTCommand"},
        {L"Special character", L"CColorHTCommand"}};
    for (const auto& [szCaption, szName] : aNames)
    {
        QM::SDK::ICommand* pCommand = CommandOf(szCaption);
        ASSERT_NE(pCommand, nullptr) << Utf8(szCaption);
        EXPECT_EQ(Utf8(pCommand->GetCommandName()), Utf8(szName));
        EXPECT_EQ(pCommand->GetCategory(), L"HTML");
        EXPECT_TRUE(pCommand->GetDefaultHotKeys().empty());
        EXPECT_NE(pCommand->GetImageResourceId(), nullptr) << Utf8(szCaption);
    }
}

TEST_F(HtmlToolbar, SupAndSubStandOnlyInTheCommandStorage)
{
    CToolbar* pBar = HtmlToolbarOf(MainWnd());
    ASSERT_NE(pBar, nullptr);
    for (const wchar_t* szCaption : {L"Sup", L"Sub"})
    {
        QM::SDK::ICommand* pCommand = CommandOf(szCaption);
        ASSERT_NE(pCommand, nullptr) << Utf8(szCaption);
        EXPECT_EQ(pCommand->GetCategory(), L"HTML");
        EXPECT_EQ(pCommand->GetImageResourceId(), nullptr);
        for (CToolbar* p : VisibleWindows<CToolbar>())
            for (int i = 0; i < p->GetButtonCount(); ++i)
                EXPECT_NE(p->GetButtonText(i), szCaption);
        for (const SShown& shown : kShown)
            EXPECT_EQ(std::find(shown.aEntries.begin(), shown.aEntries.end(), szCaption), shown.aEntries.end());
    }
}

TEST_F(HtmlToolbar, EveryEntryIsDisabledWithoutADocumentAndEnabledWithOne)
{
    CloseAll();
    std::vector<QM::SDK::ICommand*> aCommands;
    for (QM::SDK::ICommand* p : DocTest::Host().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (p && p->GetCategory() == L"HTML")
            aCommands.push_back(p);
    // Every entry with a markup or a picker behind it, the six faces of the drop-downs, and
    // "Sup" and "Sub".
    EXPECT_EQ(aCommands.size(), 55u);
    for (QM::SDK::ICommand* p : aCommands)
        EXPECT_FALSE(EnabledNow(p)) << Utf8(p->GetCaption());
    ASSERT_NE(Open(L"enabled.php", "<?php echo 1;\n"), nullptr);
    DocTest::Pump(10);
    for (QM::SDK::ICommand* p : aCommands)
        EXPECT_TRUE(EnabledNow(p)) << Utf8(p->GetCaption());
    CloseAll();
}

TEST_F(HtmlToolbar, TheToolbarGoesWithItsFrameWithoutError)
{
    // A frame of its own, with a toolbar of its own made when the frame is created.
    auto pFrame = std::make_unique<CMainFrame>(nullptr);
    int nMade = 0;
    pFrame->sigMainFrameCreated.connect(
        [&](QM::SDK::IMainFrame* p)
        {
            new QM::SyntaxParser::CHtmlToolbar(&DocTest::Host(), p, nullptr);
            ++nMade;
        });
    ASSERT_TRUE(pFrame->LoadFrame(Win::RECT{0, 0, 900, 500}));
    DocTest::Pump(20);
    EXPECT_EQ(nMade, 1);
    CToolbar* pBar = HtmlToolbarOf(pFrame.get());
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetButtonCount(), int(std::size(kShown)));
    QM::SDK::IMainFrame* pGone = pFrame.get();
    EXPECT_NO_THROW(pFrame.reset());
    DocTest::Pump(20);
    // A frame that is gone gets no toolbar.
    EXPECT_THROW(QM::SyntaxParser::CHtmlToolbar(&DocTest::Host(), pGone, nullptr), QM::Base::CAccessViolation);
}
