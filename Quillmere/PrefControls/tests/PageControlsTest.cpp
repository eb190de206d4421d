// Page controls: each kind shows a variable's copy, writes what the user does into the edited
// copy only, and is laid out from the variable's rectangle.
#include "Quillmere/PrefControls/PageControls.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QM::SDK;

namespace
{

struct SVarDeleter
{
    void operator()(CPreferenceVariable* p) const { p->Release(); }
};
using VarPtr = std::unique_ptr<CPreferenceVariable, SVarDeleter>;

VarPtr IntVar(int nValue)
{
    VarPtr p(new CPreferenceVariable(L"n"));
    p->SetInt(nValue, true, false);
    return p;
}

VarPtr TextVar(const std::wstring& sValue)
{
    VarPtr p(new CPreferenceVariable(L"s"));
    p->SetString(sValue, true, false);
    return p;
}

class PageControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 500, 400}, Win::WS_POPUP | Win::WS_VISIBLE));
    }
    void TearDown() override
    {
        for (auto it = m_aControls.rbegin(); it != m_aControls.rend(); ++it)
        {
            (*it)->Destroy();
            (*it)->Release();
        }
        m_host.DestroyWindow();
    }

    // Creates the variable's controls as a page does and shows its edited copy.
    void Make(IPreferenceVariable* pVariable, int nKind, Win::RECT rc = {10, 10, 300, 30})
    {
        pVariable->GetViewInfo()->SetKind(nKind);
        pVariable->GetViewInfo()->SetRect(rc);
        pVariable->GetViewInfo()->SetTabIndex(1);
        CreatePrefControl(&m_host, pVariable, m_aControls);
        for (CPFControl* pControl : m_aControls)
            pControl->ShowEdited();
    }
    template <class T> T* Find() const
    {
        for (CPFControl* pControl : m_aControls)
            if (auto* p = dynamic_cast<T*>(pControl))
                return p;
        return nullptr;
    }
    Win::RECT RectOf(Win::CWnd* pWnd) const
    {
        Win::RECT rc = pWnd->GetWindowRect();
        m_host.ScreenToClient(&rc);
        return rc;
    }
    // The user picks an entry: the list changes its selection and tells its parent.
    static void UserSelect(Win::CComboBox* pCombo, int nIndex)
    {
        pCombo->SetCurSel(nIndex);
        pCombo->GetParent()->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(int(pCombo->GetDlgCtrlID()), int(Win::CBN_SELCHANGE)),
                                         Win::LPARAM(reinterpret_cast<std::uintptr_t>(pCombo->GetSafeHwnd())));
    }

    CPFHost m_host;
    std::vector<CPFControl*> m_aControls;
};

} // namespace

TEST_F(PageControls, EditLabelIsPlacedByCaptionLengthAndControlWidth)
{
    struct SCase
    {
        int nControlWidth;
        Win::RECT rcLabel;
        Win::RECT rcEdit;
    };
    for (const SCase& c : {SCase{0, {10, 13, 60, 30}, {60, 10, 300, 30}}, SCase{100, {10, 13, 200, 30}, {200, 10, 300, 30}}})
    {
        VarPtr pVar = TextVar(L"x");
        pVar->GetViewInfo()->SetCaption(L"0123456789", 0);
        pVar->GetViewInfo()->SetControlWidth(c.nControlWidth);
        Make(pVar.get(), PrefViewEdit);
        EXPECT_TRUE(RectOf(Find<CPFStatic>()) == c.rcLabel) << c.nControlWidth;
        EXPECT_TRUE(RectOf(Find<CPFEdit>()) == c.rcEdit) << c.nControlWidth;
        TearDown();
        m_aControls.clear();
        SetUp();
    }
}

TEST_F(PageControls, CheckBoxAndEditWriteOnlyTheEditedCopy)
{
    VarPtr pFlag = IntVar(0);
    VarPtr pText = TextVar(L"old");
    int nChanged = 0;
    pFlag->m_sigChanged.connect([&](IPreferenceVariable*) { ++nChanged; });
    Make(pFlag.get(), PrefViewCheckBox);
    Make(pText.get(), PrefViewEdit, {10, 40, 300, 60});

    ASSERT_TRUE(Find<CPFCheckBox>()->Click());
    EXPECT_EQ(pFlag->GetInt(true, false), 1);
    EXPECT_EQ(pFlag->GetInt(false, false), 0);

    Find<CPFEdit>()->SetWindowText(L"new"); // as the user's typing changes it
    EXPECT_EQ(pText->GetString(true, false), L"new");
    EXPECT_EQ(pText->GetString(false, false), L"old");

    // Committing makes it current, and the control follows the change signal.
    pFlag->CommitEdit();
    EXPECT_EQ(nChanged, 1);
    pText->SetString(L"elsewhere");
    EXPECT_EQ(Find<CPFEdit>()->GetWindowText(), L"elsewhere");
}

TEST_F(PageControls, SpinStepsTheNumberAndNeverGoesBelowZero)
{
    VarPtr pVar = IntVar(7);
    Make(pVar.get(), PrefViewEdit);
    CEditSpin* pSpin = Find<CEditSpin>();
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(pSpin->GetBuddy()->GetWindowText(), L"7");
    pSpin->Step(-1); // the up arrow
    EXPECT_EQ(pSpin->GetBuddy()->GetWindowText(), L"8");
    EXPECT_EQ(pVar->GetInt(true, false), 8);

    pSpin->GetBuddy()->SetWindowText(L"0");
    pSpin->Step(1); // the down arrow
    EXPECT_EQ(pSpin->GetBuddy()->GetWindowText(), L"0");
    EXPECT_EQ(pVar->GetInt(true, false), 0);
    EXPECT_EQ(pVar->GetInt(false, false), 7);
}

TEST_F(PageControls, NumberOutsideTheLimitsIsRefusedAndNothingStored)
{
    VarPtr pVar = IntVar(4);
    pVar->GetViewInfo()->SetCaption(L"Tab size", 0);
    pVar->GetViewInfo()->SetLimits(1, 16);
    Make(pVar.get(), PrefViewEdit);
    CPFEdit* pEdit = Find<CPFEdit>();

    pEdit->SetWindowText(L"42");
    EXPECT_EQ(pVar->GetInt(true, false), 4);
    try
    {
        pEdit->StoreEdit();
        FAIL() << "an out-of-range number was stored";
    }
    catch (const CPrefValueError& e)
    {
        const std::wstring sText = e.GetText();
        EXPECT_NE(sText.find(L"42"), std::wstring::npos);
        EXPECT_NE(sText.find(L"Tab size"), std::wstring::npos);
        EXPECT_NE(sText.find(L"16"), std::wstring::npos);
    }
    EXPECT_EQ(pVar->GetInt(true, false), 4);

    // A number beyond the int range is out of range too, not wrapped around.
    EXPECT_FALSE(CheckNumberText(pVar.get(), L"99999999999").empty());
    pEdit->SetWindowText(L"12");
    EXPECT_EQ(pVar->GetInt(true, false), 12);
}

TEST_F(PageControls, ItemListStoresTheChosenItem)
{
    VarPtr pVar = TextVar(L"beta");
    pVar->GetViewInfo()->SetItems({L"gamma", L"alpha", L"beta"}, 0);
    Make(pVar.get(), PrefViewItemList);
    CPFCombo* pCombo = Find<CPFCombo>();
    ASSERT_EQ(pCombo->GetCount(), 3);
    EXPECT_EQ(pCombo->GetLBText(0), L"alpha"); // the list sorts its items
    EXPECT_EQ(pCombo->GetLBText(pCombo->GetCurSel()), L"beta");
    UserSelect(pCombo, 2);
    EXPECT_EQ(pVar->GetString(true, false), L"gamma");
    EXPECT_EQ(pVar->GetString(false, false), L"beta");
}

TEST_F(PageControls, ColourListMapsEntriesToColours)
{
    VarPtr pVar(new CPreferenceVariable(L"c"));
    pVar->SetColor(SPrefColor{0, 0xFFFFFF, 0x0000FF}, true, false);
    Make(pVar.get(), PrefViewColorList, {10, 10, 300, 60});
    CPFColorCombo* pList = Find<CPFColorCombo>();
    ASSERT_EQ(pList->GetCount(), 20);
    EXPECT_EQ(pList->GetDlgCtrlID(), 666u);

    // The default foreground selects "Default", which names the default's value.
    EXPECT_EQ(pList->GetCurSel(), CPFColorCombo::kDefault);
    EXPECT_EQ(pList->GetLBText(0), L"Default (0x0000ff)");

    int nSignals = 0;
    pList->m_sigSelChanged.connect([&] { ++nSignals; });
    pVar->SetColor(SPrefColor{PrefColorForeTransparent, 0, 0x123456}, false, true);
    UserSelect(pList, 14); // "Blue (0x0000FF)"
    EXPECT_EQ(pVar->GetColor(true, false).m_crFore, 0xFF0000u);
    EXPECT_EQ(pVar->GetColor(true, false).m_dwFlags & PrefColorForeTransparent, 0u);
    EXPECT_EQ(nSignals, 1);

    pVar->SetColor(SPrefColor{PrefColorForeTransparent, 0, 0}, false, true);
    pList->ShowEdited();
    EXPECT_EQ(pList->GetCurSel(), CPFColorCombo::kTransparent);

    pVar->SetColor(SPrefColor{0, 0, 0x123456}, false, true);
    pList->ShowEdited();
    EXPECT_EQ(pList->GetCurSel(), CPFColorCombo::kCustom);
    EXPECT_EQ(pList->GetCustomColor(), 0x123456u);
    EXPECT_EQ(pList->GetLBText(CPFColorCombo::kCustom), L"Custom (0x123456)");

    // "..." opens the colour dialog; its colour becomes the custom one and is stored.
    Win::CScriptedResponder responder;
    Win::SDialogAnswer answer;
    answer.nResult = Win::IDOK;
    answer.crColor = 0x00A0B0;
    responder.Push(answer);
    UserSelect(pList, CPFColorCombo::kChoose);
    EXPECT_EQ(pList->GetCurSel(), CPFColorCombo::kCustom);
    EXPECT_EQ(pVar->GetColor(true, false).m_crFore, 0x00A0B0u);
    // Cancelled, nothing changes and the list shows the edited copy again.
    responder.Push(Win::IDCANCEL);
    UserSelect(pList, CPFColorCombo::kChoose);
    EXPECT_EQ(pList->GetCurSel(), CPFColorCombo::kCustom);
    EXPECT_EQ(pVar->GetColor(true, false).m_crFore, 0x00A0B0u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(PageControls, BrowseButtonsPutTheChosenPathInTheEditedCopy)
{
    VarPtr pFolder = TextVar(L"/tmp");
    pFolder->GetViewInfo()->SetKind(PrefViewEdit);
    pFolder->GetViewInfo()->SetRect({10, 10, 300, 30});
    pFolder->GetViewInfo()->SetBrowseFolder();
    CreatePrefControl(&m_host, pFolder.get(), m_aControls);
    Find<CPFEdit>()->ShowEdited();
    auto* pButton = Find<CEditBrowseBtn>();
    ASSERT_NE(pButton, nullptr);
    ASSERT_EQ(dynamic_cast<CEditFileBrowseBtn*>(pButton), nullptr);

    Win::CScriptedResponder responder;
    responder.PushPaths({L"/usr"});
    ASSERT_TRUE(pButton->Click());
    EXPECT_EQ(pFolder->GetString(true, false), L"/usr");
    EXPECT_EQ(Find<CPFEdit>()->GetWindowText(), L"/usr");
    EXPECT_EQ(responder.GetRequests().at(0).sInitialFolder, L"/tmp");
    responder.Push(Win::IDCANCEL);
    ASSERT_TRUE(pButton->Click());
    EXPECT_EQ(pFolder->GetString(true, false), L"/usr");

    VarPtr pFile = TextVar(L"");
    pFile->GetViewInfo()->SetKind(PrefViewEdit);
    pFile->GetViewInfo()->SetRect({10, 40, 300, 60});
    pFile->GetViewInfo()->SetBrowseFile(L"php", L"PHP (*.php)|*.php||");
    CreatePrefControl(&m_host, pFile.get(), m_aControls);
    auto* pFileButton = dynamic_cast<CEditFileBrowseBtn*>(m_aControls.back());
    ASSERT_NE(pFileButton, nullptr);
    responder.PushPaths({L"/etc/hostname"});
    ASSERT_TRUE(pFileButton->Click());
    EXPECT_EQ(pFile->GetString(true, false), L"/etc/hostname");
    EXPECT_EQ(responder.GetRequests().back().sFilter, L"PHP (*.php)|*.php||");
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}
