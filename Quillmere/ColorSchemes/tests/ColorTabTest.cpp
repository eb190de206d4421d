// The "Editor/Colors" page on a real window: groups and captions, the lists bound to the chosen
// variable, styles, the schemes (choose, Save As, Delete), Cancel and Default, and a click in the
// preview.
#include "Quillmere/ColorSchemes/ColorTab.h"

#include "Interface/Base/Exception.h"
#include "Quillmere/ColorSchemes/tests/ColorFixture.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Responder.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace QM::SDK;
using ColorTest::Ink;
using ColorTest::Text;

namespace
{

class ColorTab : public ColorTest::CColorFixture
{
protected:
    void SetUp() override
    {
        CColorFixture::SetUp();
        Write(ShippedSchemes() + L"default.xml",
              "<root><scheme name='Quillmere'>\nPHP:PHP String:COLOR:34816:TR\nCSS:CSS "
              "Base:COLOR:0:TR\n</scheme>"
              "<scheme name='Night_Sky'>\nPHP:PHP String:COLOR:65280:TR\n</scheme></root>");
        Write(UserSchemes() + L"Mine.qmcs", "PHP:PHP String:COLOR:255:TR\r\n");
        m_pManager->m_sigApplied.connect([this] { ++m_nApplied; });
        Start();
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 600, 420}, Win::WS_POPUP | Win::WS_VISIBLE));
        Show();
    }
    void TearDown() override
    {
        Page().DestroyControls();
        m_host.DestroyWindow();
    }
    void Show()
    {
        std::vector<Win::CWnd*> aOut;
        Page().CreateControls(&m_host, aOut);
    }
    // As the dialog leaves the page and comes back: the page window goes, then the page's own.
    void ShowAgain()
    {
        m_host.DestroyWindow();
        Page().DestroyControls();
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 600, 420}, Win::WS_POPUP | Win::WS_VISIBLE));
        Show();
    }
    CColorTab& Page() { return *Colors()->GetPage(); }
    // As the user choosing an entry: the control reports the change to itself.
    static void Choose(CSignalComboBox& combo, const std::wstring& sText)
    {
        const int nIndex = combo.FindStringExact(-1, sText);
        ASSERT_GE(nIndex, 0) << Win::ToUtf8(sText);
        combo.SetCurSel(nIndex);
        combo.OnReflectedCommand(Win::CBN_SELCHANGE);
    }
    void ChooseVariable(const std::wstring& sText)
    {
        CVarsListBox& list = Page().GetVariableList();
        const int nIndex = list.FindStringExact(-1, sText);
        ASSERT_GE(nIndex, 0) << Win::ToUtf8(sText);
        list.SetCurSel(nIndex);
        list.OnReflectedCommand(Win::LBN_SELCHANGE);
    }
    static std::vector<std::wstring> Entries(const Win::CComboBox& combo)
    {
        std::vector<std::wstring> aTexts;
        for (int i = 0; i < combo.GetCount(); ++i)
            aTexts.push_back(combo.GetLBText(i));
        return aTexts;
    }
    // The next dialog is the new-scheme dialog: type the name and press OK.
    void AnswerName(Win::CScriptedResponder& responder, const std::wstring& sName)
    {
        responder.PushHandler(
            [sName](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_EQ(request.sCaption, L"Scheme name");
                EXPECT_EQ(request.pDialog->GetDlgItemText(CNewSchemeDlg::IDC_NAME), L"Scheme");
                request.pDialog->SetDlgItemText(CNewSchemeDlg::IDC_NAME, sName);
                EXPECT_TRUE(request.pDialog->ClickButton(Win::IDOK));
                return std::nullopt;
            });
    }

    int m_nApplied = 0;
    CPFHost m_host;
};

} // namespace

TEST_F(ColorTab, GroupsComeInRegistrationOrderAndACaptionOnlyNamesAnExistingGroup)
{
    std::vector<std::wstring> aNames;
    for (const SColorGroup& group : Page().GetGroups())
        aNames.push_back(group.m_sName);
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"PHP", L"CSS", L"Editor"}));
    EXPECT_EQ(Page().GetGroups()[0].m_aVariables.size(), 2u);

    Colors()->SetGroupCaption(L"XML", L"XML/HTML");
    m_pManager->AddColorVariable(L"XML Tag", L"XML", Text(Win::RGB(0, 0, 128)), 3);
    EXPECT_EQ(Page().GetGroups().back().m_sCaption, L"XML");
    Colors()->SetGroupCaption(L"XML", L"XML/HTML");
    EXPECT_EQ(Page().GetGroups().back().m_sCaption, L"XML/HTML");
    EXPECT_EQ(Page().GetGroups().back().m_sName, L"XML");

    // Shown again, the page lists the captions sorted and shows the first group.
    ShowAgain();
    EXPECT_EQ(Entries(Page().GetGroupList()),
              (std::vector<std::wstring>{L"CSS", L"Editor", L"PHP", L"XML/HTML"}));
    EXPECT_EQ(Page().GetVariableList().GetText(0), L"CSS Base");
    Choose(Page().GetGroupList(), L"XML/HTML");
    EXPECT_EQ(Page().GetVariableList().GetText(0), L"XML Tag");
    EXPECT_EQ(Page().GetPreview().GetGroup(), L"XML");
    EXPECT_THROW(Page().AddLabel(Win::RECT{}, L"x", 0), QM::Base::CNotImplementedYetError);
}

TEST_F(ColorTab, TheListsFollowTheChosenVariablesChannelsAndWriteTheEditedCopy)
{
    Choose(Page().GetGroupList(), L"PHP");
    ChooseVariable(L"PHP Keyword"); // text colour only
    EXPECT_TRUE(Page().GetForeList().IsWindowVisible());
    EXPECT_FALSE(Page().GetBackList().IsWindowVisible());
    EXPECT_FALSE(Page().GetBackLabel().IsWindowVisible());
    ChooseVariable(L"PHP String"); // both
    EXPECT_TRUE(Page().GetBackList().IsWindowVisible());
    EXPECT_TRUE(Page().GetBackLabel().IsWindowVisible());
    EXPECT_EQ(Page().GetChosenVariable(), Var(L"PHP:PHP String"));

    // The fore list's "Red" goes into the edited copy only; Cancel throws it away.
    CPFColorCombo& fore = Page().GetForeList();
    int nRed = -1;
    for (int i = 0; i < fore.GetCount(); ++i)
        if (fore.IndexToColor(i) == Win::RGB(255, 0, 0))
            nRed = i;
    ASSERT_GE(nRed, 0);
    fore.SetCurSel(nRed);
    fore.OnReflectedCommand(Win::CBN_SELCHANGE);
    EXPECT_EQ(Var(L"PHP:PHP String")->GetColor(true).m_crFore, Win::RGB(255, 0, 0));
    EXPECT_EQ(Var(L"PHP:PHP String")->GetColor().m_crFore, Win::RGB(0, 136, 0));
    Page().CancelCustomControls();
    EXPECT_EQ(Var(L"PHP:PHP String")->GetColor(true).m_crFore, Win::RGB(0, 136, 0));

    Choose(Page().GetGroupList(), L"Editor");
    ChooseVariable(L"Background"); // ground colour only
    EXPECT_FALSE(Page().GetForeList().IsWindowVisible());
    EXPECT_FALSE(Page().GetForeLabel().IsWindowVisible());
    EXPECT_TRUE(Page().GetBackList().IsWindowVisible());
}

TEST_F(ColorTab, StyleBoxesEditTheStyleVariableAndAreOffWithoutOne)
{
    Choose(Page().GetGroupList(), L"PHP");
    ChooseVariable(L"PHP String");
    CSaveAsButton& bold = Page().GetBoldButton();
    EXPECT_TRUE(bold.IsWindowEnabled());
    ASSERT_TRUE(bold.Click());
    EXPECT_EQ(Var(L"PHP:PHP String_fnt")->GetInt(true), 1);
    EXPECT_EQ(bold.GetCheck(), Win::BST_CHECKED);
    ASSERT_TRUE(Page().GetUnderlineButton().Click());
    EXPECT_EQ(Var(L"PHP:PHP String_fnt")->GetInt(true), 5);
    ASSERT_TRUE(bold.Click());
    EXPECT_EQ(Var(L"PHP:PHP String_fnt")->GetInt(true), 4);
    EXPECT_EQ(Var(L"PHP:PHP String_fnt")->GetInt(), 0);
    // Cancel takes the style edits back too.
    Page().CancelCustomControls();
    EXPECT_EQ(Var(L"PHP:PHP String_fnt")->GetInt(true), 0);

    ChooseVariable(L"PHP Keyword");
    EXPECT_FALSE(bold.IsWindowEnabled());
    EXPECT_FALSE(Page().GetItalicButton().IsWindowEnabled());
}

TEST_F(ColorTab, ChoosingASchemeAppliesItAtOnceAndCancelLeavesItInForce)
{
    EXPECT_EQ(Entries(Page().GetSchemeList()),
              (std::vector<std::wstring>{L"Mine", L"Night Sky", L"Quillmere"}));
    EXPECT_TRUE(Page().GetDeleteButton().IsWindowEnabled());
    Choose(Page().GetGroupList(), L"PHP");
    ChooseVariable(L"PHP String");
    Choose(Page().GetSchemeList(), L"Night Sky");
    EXPECT_EQ(Ink(Var(L"PHP:PHP String")->GetColor()), Ink(Text(Win::RGB(0, 255, 0))));
    EXPECT_EQ(m_nApplied, 1);
    EXPECT_EQ(m_store.Get(kSchemeKey, L""), L"Night Sky");
    // The lists show the scheme's colour and did not write their old choice over it.
    EXPECT_EQ(Page().GetForeList().IndexToColor(Page().GetForeList().GetCurSel()), Win::RGB(0, 255, 0));
    Page().CancelCustomControls();
    EXPECT_EQ(Ink(Var(L"PHP:PHP String")->GetColor()), Ink(Text(Win::RGB(0, 255, 0))));

    // The page opened again selects the current scheme.
    ShowAgain();
    EXPECT_EQ(Page().GetSchemeList().GetLBText(Page().GetSchemeList().GetCurSel()), L"Night Sky");

    // Default goes back to the chosen scheme's built-in values; a scheme without them, to the
    // defaults.
    Var(L"PHP:PHP String")->SetColor(Text(1), false, true);
    Page().SetDefaults();
    EXPECT_EQ(Ink(Var(L"PHP:PHP String")->GetColor(true)), Ink(Text(Win::RGB(0, 255, 0))));
    Choose(Page().GetSchemeList(), L"Mine");
    Var(L"PHP:PHP String")->SetColor(Text(1), false, true);
    Var(L"CSS:CSS Base")->SetColor(Text(1), false, true);
    Page().SetDefaults();
    EXPECT_EQ(Ink(Var(L"PHP:PHP String")->GetColor(true)), Ink(Text(Win::RGB(0, 136, 0))));
    EXPECT_EQ(Ink(Var(L"CSS:CSS Base")->GetColor(true)), Ink(Text(0)));
}

TEST_F(ColorTab, SaveAsAddsANewSchemeOnTopAndOverwritesOneOfTheSameName)
{
    Win::CScriptedResponder responder;
    Var(L"CSS:CSS Base")->SetColor(Text(Win::RGB(1, 1, 1)), false, true);
    AnswerName(responder, L"Fresh");
    ASSERT_TRUE(Page().GetSaveAsButton().Click());
    EXPECT_EQ(Entries(Page().GetSchemeList()),
              (std::vector<std::wstring>{L"Fresh", L"Mine", L"Night Sky", L"Quillmere"}));
    EXPECT_EQ(Page().GetSchemeList().GetCurSel(), 0);
    EXPECT_EQ(m_store.Get(kSchemeKey, L""), L"Fresh");
    EXPECT_NE(Win::ReadWholeFile(UserSchemes() + L"Fresh.qmcs").find("CSS:CSS Base:COLOR:65793:TR"),
              std::string::npos);

    // The same name in other letters: the scheme's file is written again, no entry is added.
    Var(L"CSS:CSS Base")->SetColor(Text(Win::RGB(2, 2, 2)), false, true);
    AnswerName(responder, L"MINE");
    ASSERT_TRUE(Page().GetSaveAsButton().Click());
    EXPECT_EQ(Page().GetSchemeList().GetCount(), 4);
    EXPECT_EQ(Page().GetSchemeList().GetLBText(Page().GetSchemeList().GetCurSel()), L"Mine");
    EXPECT_NE(Win::ReadWholeFile(UserSchemes() + L"Mine.qmcs").find("CSS:CSS Base:COLOR:131586:TR"),
              std::string::npos);

    // A name that cannot name a file is refused and the dialog stays open.
    responder.PushHandler(
        [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            request.pDialog->SetDlgItemText(CNewSchemeDlg::IDC_NAME, L"a/b");
            EXPECT_TRUE(request.pDialog->ClickButton(Win::IDOK));
            EXPECT_FALSE(request.pDialog->IsEnded());
            EXPECT_TRUE(request.pDialog->ClickButton(Win::IDCANCEL));
            return std::nullopt;
        });
    responder.Push(Win::IDOK);
    ASSERT_TRUE(Page().GetSaveAsButton().Click());
    EXPECT_EQ(responder.GetRequests().back().sText, L"Illegal scheme name!");
    EXPECT_EQ(Page().GetSchemeList().GetCount(), 4);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(ColorTab, DeleteAsksRemovesTheEntryAndShowsTheDefaultScheme)
{
    Choose(Page().GetSchemeList(), L"Mine");
    Win::CScriptedResponder responder;
    responder.Push(Win::IDNO);
    ASSERT_TRUE(Page().GetDeleteButton().Click());
    EXPECT_EQ(Page().GetSchemeList().GetCount(), 3);
    EXPECT_EQ(responder.GetRequests()[0].sText, L"Are you sure you want to delete the selected scheme?");

    responder.Push(Win::IDYES);
    ASSERT_TRUE(Page().GetDeleteButton().Click());
    EXPECT_EQ(Entries(Page().GetSchemeList()), (std::vector<std::wstring>{L"Night Sky", L"Quillmere"}));
    EXPECT_FALSE(Win::EntryExists(UserSchemes() + L"Mine.qmcs"));
    // The default scheme is in force and selected, and cannot be deleted itself.
    EXPECT_EQ(m_store.Get(kSchemeKey, L""), L"Quillmere");
    EXPECT_EQ(Page().GetSchemeList().GetLBText(Page().GetSchemeList().GetCurSel()), L"Quillmere");
    EXPECT_FALSE(Page().GetDeleteButton().IsWindowEnabled());
    // Apply with nothing changed writes no scheme; a changed colour goes into the default
    // scheme and not into another.
    Page().ApplyCustomControls();
    EXPECT_FALSE(Win::EntryExists(UserSchemes() + L"Quillmere.qmcs"));
    Var(L"PHP:PHP String")->SetColor(Text(Win::RGB(1, 2, 3)), false, true);
    Page().ApplyCustomControls();
    EXPECT_TRUE(Win::IsFile(UserSchemes() + L"Quillmere.qmcs"));
    EXPECT_FALSE(Win::EntryExists(UserSchemes() + L"Night_Sky.qmcs"));

    // Nor does the manager delete it when asked.
    Schemes()->DeleteScheme(L"Quillmere");
    EXPECT_EQ(Entries(Page().GetSchemeList()), (std::vector<std::wstring>{L"Night Sky", L"Quillmere"}));
    EXPECT_TRUE(Win::IsFile(UserSchemes() + L"Quillmere.qmcs"));
}

TEST_F(ColorTab, AClickInThePreviewSelectsTheVariableUnderIt)
{
    Colors()->SetPreviewSample(L"PHP", L"/nonexistent/cp_php.xml"); // unreadable: no sample
    Write(Program() + L"/cp_php.xml",
          "<root><var name='PHP Keyword'>if</var><var name='PHP String'>'text'</var>"
          "<var name='Unknown'>zz</var></root>");
    Colors()->SetPreviewSample(L"PHP", Program() + L"/cp_php.xml");
    Choose(Page().GetGroupList(), L"PHP");
    ChooseVariable(L"PHP Keyword");
    CColorPreview& preview = Page().GetPreview();
    ASSERT_EQ(preview.GetGroup(), L"PHP");
    preview.GetWidget()->grab();                    // painted as on the screen
    ASSERT_EQ(preview.GetCharacters()->size(), 8u); // the unknown region is left out
    const Win::RECT rc = (*preview.GetCharacters())[4].m_rc;
    ASSERT_GT(rc.right, rc.left);
    // A real click on the window.
    preview.SendMessage(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON,
                        Win::MAKELPARAM((rc.left + rc.right) / 2, rc.top + 2));
    EXPECT_EQ(Page().GetChosenVariable(), Var(L"PHP:PHP String"));
    EXPECT_EQ(Page().GetVariableList().GetText(Page().GetVariableList().GetCurSel()), L"PHP String");
}
