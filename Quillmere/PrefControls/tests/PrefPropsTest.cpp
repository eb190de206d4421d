// Property-grid rows in a real grid: which copy each row writes in each mode, check toggling,
// masking, read-only copying, browsing and the limits of numbers.
#include "Quillmere/PrefControls/PrefProps.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

using namespace QM::SDK;

namespace
{

class PrefProps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_grid.CreateGrid(nullptr, 1, Win::RECT{0, 0, 400, 300}, Win::WS_POPUP | Win::WS_VISIBLE, false,
                                      true));
        m_nGroup = m_grid.AddGroup(L"General");
    }
    void TearDown() override
    {
        m_grid.RemoveAll();
        m_grid.DestroyWindow();
        for (CPreferenceVariable* p : m_aVars)
            p->Release();
    }
    CPreferenceVariable* Var(const std::wstring& sName)
    {
        m_aVars.push_back(new CPreferenceVariable(sName));
        m_aVars.back()->GetPropInfo()->SetName(sName);
        return m_aVars.back();
    }
    CPrefProp* Row(IPreferenceVariable* pVar, int nMode)
    {
        std::unique_ptr<CPrefProp> pRow = CreatePrefProp(pVar, &m_grid, nMode);
        CPrefProp* p = pRow.get();
        EXPECT_TRUE(m_grid.AddRow(m_nGroup, std::move(pRow)));
        return p;
    }

    Kit::CPropertyGrid m_grid;
    int m_nGroup = -1;
    std::vector<CPreferenceVariable*> m_aVars;
};

} // namespace

TEST_F(PrefProps, NumberAndTextRowsWriteTheCopyTheirModeChooses)
{
    for (int nMode : {0, 1})
    {
        CPreferenceVariable* pNumber = Var(L"number" + std::to_wstring(nMode));
        pNumber->SetInt(3);
        CPreferenceVariable* pText = Var(L"text" + std::to_wstring(nMode));
        pText->SetString(L"old");
        CPrefProp* pNumberRow = Row(pNumber, nMode);
        CPrefProp* pTextRow = Row(pText, nMode);
        EXPECT_NE(dynamic_cast<CNumberPrefProp*>(pNumberRow), nullptr);

        ASSERT_TRUE(m_grid.EditRow(pNumberRow, L"12"));
        ASSERT_TRUE(m_grid.EditRow(pTextRow, L"new"));
        EXPECT_EQ(pNumber->GetInt(true, false), 12);
        EXPECT_EQ(pText->GetString(true, false), L"new");
        EXPECT_EQ(pNumber->GetInt(false, false), nMode == 0 ? 12 : 3) << nMode;
        EXPECT_EQ(pText->GetString(false, false), nMode == 0 ? L"new" : L"old") << nMode;
        EXPECT_EQ(m_grid.GetShownText(pNumberRow), L"12");
    }
    // The number editor takes digits only.
    CPreferenceVariable* pNumber = Var(L"digits");
    pNumber->SetInt(1);
    EXPECT_FALSE(m_grid.EditRow(Row(pNumber, 0), L"1x"));
    EXPECT_EQ(pNumber->GetInt(), 1);
}

TEST_F(PrefProps, RowsFollowTheCurrentCopy)
{
    CPreferenceVariable* pText = Var(L"t");
    pText->SetString(L"a");
    pText->GetPropInfo()->SetDescription(L"What it is for");
    CPrefProp* pRow = Row(pText, 1);
    pText->SetString(L"b");
    EXPECT_EQ(m_grid.GetShownText(pRow), L"b");
    m_grid.SelectRow(pRow);
    EXPECT_EQ(m_grid.GetDescriptionText(), L"What it is for");
}

TEST_F(PrefProps, CheckRowTogglesByClickInItsSquareAndBySpace)
{
    CPreferenceVariable* pFlag = Var(L"flag");
    pFlag->GetPropInfo()->SetCheckBox();
    pFlag->SetInt(1);
    CPrefProp* pRow = Row(pFlag, 0);
    ASSERT_NE(dynamic_cast<CCheckBoxProp*>(pRow), nullptr);
    EXPECT_FALSE(m_grid.EditRow(pRow, L"0")); // no in-place editor

    m_grid.ClickValue(pRow); // the middle of the value: inside the square
    EXPECT_EQ(pFlag->GetInt(), 0);
    m_grid.ClickValue(pRow);
    EXPECT_EQ(pFlag->GetInt(), 1);
    m_grid.ClickValue(pRow, 1); // far left of the square: nothing
    EXPECT_EQ(pFlag->GetInt(), 1);
    m_grid.PressKey(pRow, Win::VK_SPACE);
    EXPECT_EQ(pFlag->GetInt(), 0);

    // In mode 1 only the edited copy changes.
    CPreferenceVariable* pLater = Var(L"later");
    pLater->GetPropInfo()->SetCheckBox();
    pLater->SetInt(0);
    CPrefProp* pLaterRow = Row(pLater, 1);
    m_grid.ClickValue(pLaterRow);
    EXPECT_EQ(pLater->GetInt(true, false), 1);
    EXPECT_EQ(pLater->GetInt(false, false), 0);
}

TEST_F(PrefProps, PasswordRowsAreMaskedAndReadOnlyRowsGreyAndCopyable)
{
    CPreferenceVariable* pPassword = Var(L"password");
    pPassword->SetString(L"abcd");
    pPassword->GetPropInfo()->SetPasswordChar(L'*');
    CPrefProp* pPasswordRow = Row(pPassword, 0);
    EXPECT_EQ(m_grid.GetShownText(pPasswordRow), L"****");
    EXPECT_TRUE(m_grid.IsEditorMasked(pPasswordRow));

    CPreferenceVariable* pFixed = Var(L"fixed");
    pFixed->SetString(L"/usr/bin/php");
    pFixed->GetPropInfo()->SetReadOnly();
    CPrefProp* pFixedRow = Row(pFixed, 0);
    EXPECT_TRUE(m_grid.IsShownGrey(pFixedRow));
    EXPECT_FALSE(m_grid.IsShownGrey(pPasswordRow));
    EXPECT_FALSE(m_grid.EditRow(pFixedRow, L"other"));
    m_grid.PressKey(pFixedRow, L'C', 2);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"/usr/bin/php");

    // Items that cannot be typed: Space moves to the next, wrapping around.
    CPreferenceVariable* pChoice = Var(L"choice");
    pChoice->SetString(L"b");
    pChoice->GetPropInfo()->SetItems({L"a", L"b"}, 0);
    CPrefProp* pChoiceRow = Row(pChoice, 0);
    EXPECT_FALSE(m_grid.IsShownGrey(pChoiceRow));
    m_grid.PressKey(pChoiceRow, Win::VK_SPACE);
    EXPECT_EQ(pChoice->GetString(), L"a");
    EXPECT_FALSE(m_grid.EditRow(pChoiceRow, L"c"));
    EXPECT_TRUE(m_grid.EditRow(pChoiceRow, L"b"));
    EXPECT_EQ(pChoice->GetString(), L"b");
}

TEST_F(PrefProps, BrowseFoldersReplaceOrAppend)
{
    struct SCase
    {
        std::wstring sCurrent;
        int nMode;
        std::wstring sExpected;
    };
    for (const SCase& c : {SCase{L"C:\\a;", 1, L"C:\\a;D:\\b;"}, SCase{L"C:\\a", 1, L"C:\\a;D:\\b;"},
                           SCase{L"", 1, L"D:\\b;"}, SCase{L"C:\\a", 0, L"D:\\b"}})
        EXPECT_EQ(BrowsedFolderText(c.sCurrent, L"D:\\b", c.nMode), c.sExpected) << c.sCurrent;
    EXPECT_EQ(BrowseStartFolder(L"C:\\a;C:\\b\\"), L"C:\\b");
    EXPECT_EQ(BrowseStartFolder(L"/x;/y/;;"), L"/y");

    CPreferenceVariable* pPath = Var(L"include_path");
    pPath->SetString(L"/usr;");
    pPath->GetPropInfo()->SetBrowse(1);
    CPrefProp* pRow = Row(pPath, 0);
    Win::CScriptedResponder responder;
    responder.PushPaths({L"/tmp"});
    ASSERT_TRUE(m_grid.PressBrowse(pRow));
    EXPECT_EQ(pPath->GetString(), L"/usr;/tmp;");
    EXPECT_EQ(m_grid.GetShownText(pRow), L"/usr;/tmp;");
    EXPECT_EQ(responder.GetRequests().at(0).sInitialFolder, L"/usr");
    responder.Push(Win::IDCANCEL);
    m_grid.PressBrowse(pRow);
    EXPECT_EQ(pPath->GetString(), L"/usr;/tmp;");
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(PrefProps, NumberOutsideTheLimitsGivesAMessageAndStoresNothing)
{
    CPreferenceVariable* pNumber = Var(L"port");
    pNumber->SetInt(80);
    pNumber->GetViewInfo()->SetLimits(1, 65535);
    CPrefProp* pRow = Row(pNumber, 0);
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    m_grid.EditRow(pRow, L"70000");
    EXPECT_EQ(pNumber->GetInt(), 80);
    EXPECT_EQ(pNumber->GetInt(true, false), 80);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"65535"), std::wstring::npos);
    EXPECT_EQ(m_grid.GetShownText(pRow), L"80");
}

TEST_F(PrefProps, TextRowNeedsAStringVariable)
{
    CPreferenceVariable* pColor = Var(L"colour");
    pColor->SetColor(SPrefColor{});
    EXPECT_THROW(CreatePrefProp(pColor, &m_grid, 0), QM::Base::CWorkError);
}
