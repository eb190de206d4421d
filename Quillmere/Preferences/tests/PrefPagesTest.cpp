// The generic preferences page on a real window: the controls it makes for its variables,
// group frames and labels, the keyboard-order list, storing edits, custom controls.
#include "Quillmere/Preferences/PreferenceTab.h"

#include "Quillmere/PrefControls/PageControls.h"
#include "Quillmere/Preferences/PreferenceVariable.h"

#include "Quillmere/Preferences/tests/RecordingControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace QM::SDK;

namespace
{

struct SReleaser
{
    void operator()(QM::Base::IBase* p) const { p->Release(); }
};
template <class T> using Owned = std::unique_ptr<T, SReleaser>;

Owned<CPreferenceVariable> VarAt(const std::wstring& sName, int nLeft, int nTop, int nKind = PrefViewCheckBox)
{
    Owned<CPreferenceVariable> var(new CPreferenceVariable(sName));
    var->GetViewInfo()->SetRect(Win::RECT{nLeft, nTop, nLeft + 100, nTop + 20});
    var->GetViewInfo()->SetKind(nKind);
    return var;
}

using PrefsTest::CRecordingControl;

class PrefPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 500, 400}, Win::WS_POPUP | Win::WS_VISIBLE));
    }
    void TearDown() override { m_host.DestroyWindow(); }
    Win::RECT RectOf(Win::CWnd* pWnd) const
    {
        Win::RECT rc = pWnd->GetWindowRect();
        m_host.ScreenToClient(&rc);
        return rc;
    }
    template <class T> std::vector<T*> Controls(const CPreferenceTab& page) const
    {
        std::vector<T*> a;
        for (CPFControl* p : page.GetControls())
            if (auto* t = dynamic_cast<T*>(p))
                a.push_back(t);
        return a;
    }

    CPFHost m_host;
};

} // namespace

TEST_F(PrefPages, CustomControlsAreNumberedAfterTheVariablesAndDrivenInOrder)
{
    Owned<CPreferenceTab> page(new CPreferenceTab(L"p"));
    std::vector<Owned<CPreferenceVariable>> aVars;
    for (int i = 0; i < 3; ++i)
    {
        aVars.push_back(VarAt(L"v" + std::to_wstring(i), 10, 30 * i));
        aVars.back()->SetInt(0);
        page->AddVariable(aVars.back().get());
    }
    std::vector<std::wstring> aLog;
    CRecordingControl one(L"one", &aLog);
    CRecordingControl two(L"two", &aLog);
    page->AddCustomControl(&one);
    page->AddCustomControl(&two);
    page->OrderByPosition();

    std::vector<Win::CWnd*> aOut;
    page->CreateControls(&m_host, aOut);
    page->StoreEdits();
    page->ApplyCustomControls();
    page->CancelCustomControls();
    page->DestroyControls();
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"one.Create 4", L"one.Show", L"two.Create 5", L"two.Show",
                                               L"one.Apply", L"two.Apply", L"one.Cancel", L"two.Cancel"}));
    EXPECT_EQ(one.m_pParent, &m_host);
    EXPECT_EQ(aOut.size(), 3u);

    // The page does not own them: its end releases nothing.
    aLog.clear();
    page.reset();
    EXPECT_TRUE(aLog.empty());
}

TEST_F(PrefPages, GroupFramesReachTheNextGroupOrTheBottom)
{
    CPreferenceTab page(L"p");
    page.AddGroup(10, L"First");
    page.AddGroup(120, L"Second");
    page.AddGroup(200, L"Third");
    std::vector<Win::CWnd*> aOut;
    page.CreateControls(&m_host, aOut);
    const std::vector<CPFFrameBtn*> aFrames = Controls<CPFFrameBtn>(page);
    ASSERT_EQ(aFrames.size(), 3u);
    EXPECT_EQ(RectOf(aFrames[0]), (Win::RECT{0, 10, 490, 110}));
    EXPECT_EQ(RectOf(aFrames[1]), (Win::RECT{0, 120, 490, 190}));
    EXPECT_EQ(RectOf(aFrames[2]), (Win::RECT{0, 200, 490, 390}));
    EXPECT_EQ(aFrames[1]->GetWindowText(), L"Second");
    EXPECT_TRUE(aOut.empty()); // frames are not in the keyboard order
    page.DestroyControls();
    EXPECT_TRUE(m_host.GetChildren().empty());
}

TEST_F(PrefPages, ControlsShowTheEditedCopyAndStoreEditsWritesThemBack)
{
    CPreferenceTab page(L"p");
    Owned<CPreferenceVariable> flag = VarAt(L"flag", 10, 10);
    flag->SetInt(1);
    flag->SetInt(0, false, true); // an edit pending from an earlier showing
    Owned<CPreferenceVariable> text = VarAt(L"text", 10, 40, PrefViewEdit);
    text->SetString(L"abc");
    Owned<CPreferenceVariable> twin = VarAt(L"twin", 10, 40, PrefViewEdit); // the same rectangle
    twin->SetString(L"x");
    Owned<CPreferenceVariable> number = VarAt(L"number", 10, 70, PrefViewEdit);
    number->SetInt(5);
    number->GetViewInfo()->SetLimits(0, 9);
    Owned<CPreferenceVariable> odd = VarAt(L"odd", 10, 100, 9); // no such kind: no control
    odd->SetInt(1);
    for (auto* p : {flag.get(), text.get(), twin.get(), number.get(), odd.get()})
        page.AddVariable(p);
    page.AddLabel(Win::RECT{300, 10, 310, 30}, L"12345", 1);
    page.OrderByPosition();

    std::vector<Win::CWnd*> aOut;
    page.CreateControls(&m_host, aOut);
    ASSERT_EQ(aOut.size(), 4u); // check box, two edits, number edit: in tab order
    EXPECT_EQ(aOut[0]->GetDlgCtrlID(), 1u);
    EXPECT_EQ(aOut[3]->GetDlgCtrlID(), 4u);
    auto* pCheck = dynamic_cast<CPFCheckBox*>(aOut[0]);
    ASSERT_NE(pCheck, nullptr);
    EXPECT_EQ(pCheck->GetCheck(), Win::BST_UNCHECKED);
    EXPECT_EQ(Controls<CPFEdit>(page).size(), 3u);
    const std::vector<CPFStatic*> aLabels = Controls<CPFStatic>(page);
    EXPECT_EQ(RectOf(aLabels.back()), (Win::RECT{300, 10, 325, 30})); // 5 pixels per character

    auto* pTextEdit = dynamic_cast<CPFEdit*>(aOut[1]);
    auto* pNumberEdit = dynamic_cast<CPFEdit*>(aOut[3]);
    ASSERT_TRUE(pTextEdit && pNumberEdit);
    pTextEdit->SetWindowText(L"typed");
    pNumberEdit->SetWindowText(L"12");
    EXPECT_THROW(page.StoreEdits(), CPrefValueError);
    // The others stored; the number out of range did not.
    EXPECT_EQ(text->GetString(true, false), L"typed");
    EXPECT_EQ(number->GetInt(true, false), 5);
    pNumberEdit->SetWindowText(L"7");
    page.StoreEdits();
    EXPECT_EQ(number->GetInt(true, false), 7);
    EXPECT_EQ(number->GetInt(false, false), 5);

    page.DestroyControls();
    EXPECT_TRUE(m_host.GetChildren().empty());
}
