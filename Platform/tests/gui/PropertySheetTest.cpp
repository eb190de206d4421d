// The wizard sheet run modally offscreen, its pages played through the buttons as a user
// presses them: the way through a list of pages that changes while it is walked, the buttons a
// page offers, the banner and the window title, and how the sheet ends.
#include "Win/Gui/PropertySheet.h"

#include "Win/Gui/Responder.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Win;

namespace
{

// A page that records what the sheet asked of it and can be told how to answer.
class CTracePage : public CPropertyPage
{
public:
    CTracePage(std::vector<std::string>& log, std::string sName)
        : CPropertyPage(L"Title " + std::wstring(sName.begin(), sName.end()), 320, 160), m_log(log), m_sName(sName)
    {
        SetHeaderSubTitle(L"Step " + std::wstring(sName.begin(), sName.end()));
    }

    bool m_bShow = true;
    LRESULT m_nNext = 0;
    bool m_bFinish = true;
    DWORD m_dwButtons = PSWIZB_BACK | PSWIZB_NEXT;
    std::function<void()> m_onLeave;
    int m_nInits = 0;

protected:
    bool OnInitDialog() override
    {
        ++m_nInits;
        AddButton(100, L"&Option", RECT{10, 10, 200, 34}, BS_AUTOCHECKBOX);
        return true;
    }
    bool OnSetActive() override
    {
        m_log.push_back("show " + m_sName);
        if (m_bShow)
            GetSheet()->SetWizardButtons(m_dwButtons);
        return m_bShow;
    }
    bool OnKillActive() override
    {
        m_log.push_back("leave " + m_sName);
        if (m_onLeave)
            m_onLeave();
        return true;
    }
    LRESULT OnWizardNext() override
    {
        m_log.push_back("next " + m_sName);
        return m_nNext;
    }
    bool OnWizardFinish() override
    {
        m_log.push_back("finish " + m_sName);
        return m_bFinish;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_sName;
};

class PropertySheet : public ::testing::Test
{
protected:
    PropertySheet() : a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d"), sheet(L"Banner", 520, 380) {}

    // Runs the sheet with the responder playing fn on the live sheet; DoModal's result.
    int Run(std::function<void()> fn)
    {
        m_responder.PushHandler(
            [fn](const SDialogRequest& request) -> std::optional<SDialogAnswer>
            {
                fn();
                return request.pDialog && request.pDialog->IsEnded() ? std::nullopt
                                                                       : std::optional(SDialogAnswer{-7, {}});
            });
        return sheet.DoModal();
    }
    bool Shown(UINT nID) const
    {
        const CWnd* p = sheet.GetDlgItem(nID);
        return p && !p->GetWidget()->isHidden();
    }
    bool Enabled(UINT nID) const
    {
        const CWnd* p = sheet.GetDlgItem(nID);
        return p && p->IsWindowEnabled();
    }

    std::vector<std::string> log;
    CTracePage a, b, c, d;
    CPropertySheet sheet;
    CScriptedResponder m_responder;
};

using VS = std::vector<std::string>;

TEST_F(PropertySheet, NextFindsThePageAfterTheOneLeftOnceItHasBeenLeft)
{
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    // Leaving b takes c away and appends d: Next from b leads to d.
    b.m_onLeave = [this]
    {
        sheet.RemovePage(&c);
        sheet.AddPage(&d);
    };
    const int n = Run(
        [this]
        {
            EXPECT_EQ(sheet.GetActivePage(), &a);
            EXPECT_TRUE(sheet.PressButton(PSBTN_NEXT));
            EXPECT_EQ(sheet.GetActivePage(), &b);
            EXPECT_EQ(sheet.GetWindowText(), L"Title b");
            EXPECT_EQ(sheet.GetShownBannerTitle(), L"Banner");
            EXPECT_EQ(sheet.GetShownBannerSubTitle(), L"Step b");
            EXPECT_TRUE(sheet.PressButton(PSBTN_NEXT));
            EXPECT_EQ(sheet.GetActivePage(), &d);
            EXPECT_EQ(sheet.GetPageCount(), 3);
            EXPECT_FALSE(c.IsWindow()) << "a removed page's window goes";
            EXPECT_TRUE(sheet.PressButton(PSBTN_BACK));
            EXPECT_EQ(sheet.GetActivePage(), &b);
            EXPECT_EQ(sheet.GetShownBannerSubTitle(), L"Step b");
        });
    EXPECT_EQ(n, -7);
    EXPECT_EQ(log, (VS{"show a", "next a", "leave a", "show b", "next b", "leave b", "show d", "leave d", "show b"}));
}

TEST_F(PropertySheet, APageMayStayOrBePassedOver)
{
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    b.m_bShow = false;
    Run(
        [this]
        {
            a.m_nNext = -1;
            EXPECT_TRUE(sheet.PressButton(PSBTN_NEXT));
            EXPECT_EQ(sheet.GetActivePage(), &a) << "-1 from OnWizardNext keeps the page";
            a.m_nNext = 0;
            EXPECT_TRUE(sheet.PressButton(PSBTN_NEXT));
            EXPECT_EQ(sheet.GetActivePage(), &c) << "a page that refuses to show is passed over";
            EXPECT_TRUE(sheet.PressButton(PSBTN_BACK));
            EXPECT_EQ(sheet.GetActivePage(), &a);
        });
    EXPECT_EQ(log, (VS{"show a", "next a", "next a", "leave a", "show b", "show c", "leave c", "show b", "show a"}));
}

TEST_F(PropertySheet, TheButtonsAreThoseThePageSetsAndFinishEndsTheSheet)
{
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    a.m_dwButtons = PSWIZB_NEXT;
    b.m_dwButtons = PSWIZB_BACK | PSWIZB_FINISH;
    const int n = Run(
        [this]
        {
            EXPECT_FALSE(Enabled(ID_WIZBACK));
            EXPECT_FALSE(sheet.PressButton(PSBTN_BACK));
            EXPECT_TRUE(Shown(ID_WIZNEXT) && Enabled(ID_WIZNEXT));
            EXPECT_FALSE(Shown(ID_WIZFINISH));
            EXPECT_FALSE(sheet.PressButton(PSBTN_FINISH));
            sheet.PressButton(PSBTN_NEXT);
            EXPECT_TRUE(Shown(ID_WIZFINISH) && Enabled(ID_WIZFINISH));
            EXPECT_FALSE(Shown(ID_WIZNEXT)) << "Finish stands in Next's place";
            EXPECT_TRUE(Shown(IDCANCEL));
            sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
            EXPECT_TRUE(Shown(ID_WIZFINISH));
            EXPECT_FALSE(sheet.PressButton(PSBTN_FINISH));
            sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
            b.m_bFinish = false;
            EXPECT_TRUE(sheet.PressButton(PSBTN_FINISH));
            EXPECT_FALSE(sheet.IsEnded()) << "a page that answers false keeps the sheet";
            b.m_bFinish = true;
            EXPECT_TRUE(sheet.PressButton(PSBTN_FINISH));
            EXPECT_TRUE(sheet.IsEnded());
        });
    EXPECT_EQ(n, int(ID_WIZFINISH));
    EXPECT_FALSE(a.IsWindow());
    EXPECT_FALSE(b.IsWindow());
}

TEST_F(PropertySheet, CancelAndEscapeInAPageEndTheSheet)
{
    sheet.AddPage(&a);
    EXPECT_EQ(Run([this] { EXPECT_TRUE(sheet.PressButton(PSBTN_CANCEL)); }), IDCANCEL);
    // Escape inside the page (its own dialog's Cancel) is the sheet's.
    EXPECT_EQ(Run([this] { a.SendMessage(WM_COMMAND, MAKEWPARAM(int(IDCANCEL), int(BN_CLICKED)), 0); }), IDCANCEL);
    EXPECT_TRUE(sheet.IsEnded());
}

TEST_F(PropertySheet, APageRemovedAndAddedAgainIsMadeAgainAndTheSheetRunsAgain)
{
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    a.m_onLeave = [this]
    {
        sheet.RemovePage(&b);
        sheet.AddPage(&b);
    };
    Run(
        [this]
        {
            EXPECT_FALSE(sheet.RemovePage(&a)) << "the active page stays";
            sheet.PressButton(PSBTN_NEXT);
            sheet.PressButton(PSBTN_BACK);
            sheet.PressButton(PSBTN_NEXT);
        });
    EXPECT_EQ(b.m_nInits, 2);
    log.clear();
    // A second run starts at the first page again.
    Run([this] { EXPECT_EQ(sheet.GetActivePage(), &a); });
    EXPECT_EQ(log, (VS{"show a"}));
}

} // namespace
