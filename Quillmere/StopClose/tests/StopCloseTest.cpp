#include "Quillmere/StopClose/StopCloseDlg.h"
#include "Quillmere/StopClose/StopCloseManager.h"

#include "Interface/Base/Exception.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

using QM::SDK::CStopCloseDlg;
using QM::SDK::CStopCloseManager;

namespace
{

// An activity whose worker would set the flag when it ends; counts the questions it is asked.
class CFakeItem : public QM::SDK::IStopCloseItem
{
public:
    explicit CFakeItem(std::wstring sName, bool bFinished = false)
        : m_sName(std::move(sName)), m_bFinished(bFinished)
    {
    }

    bool IsFinished() override
    {
        ++m_nAsked;
        return m_bFinished.load();
    }
    void GetName(std::wstring& name) override { name = m_sName; }

    void Finish() { m_bFinished = true; }
    int AskedCount() const { return m_nAsked; }

private:
    std::wstring m_sName;
    std::atomic<bool> m_bFinished;
    int m_nAsked = 0;
};

std::vector<std::wstring> ListedNames(Win::CDialog* pDialog)
{
    std::vector<std::wstring> aNames;
    auto* pList = pDialog->GetControl<Win::CListBox>(CStopCloseDlg::IDC_LIST);
    if (pList == nullptr)
        return aNames;
    for (int i = 0; i < pList->GetCount(); ++i)
        aNames.push_back(pList->GetText(i));
    return aNames;
}

bool IsEnabled(Win::CDialog* pDialog, Win::UINT nID)
{
    Win::CWnd* pWnd = pDialog->GetDlgItem(nID);
    return pWnd != nullptr && pWnd->IsWindowEnabled();
}

void SendTick(Win::CDialog* pDialog)
{
    pDialog->SendMessage(Win::WM_TIMER, CStopCloseDlg::TIMER_WAIT, 0);
}

} // namespace

TEST(StopCloseManager, CanCloseAsksInOrderAndStopsAtTheFirstRunningItem)
{
    CStopCloseManager manager;
    EXPECT_TRUE(manager.CanClose()) << "nothing registered";

    CFakeItem done(L"done", true);
    CFakeItem running(L"running");
    CFakeItem later(L"later");
    manager.Register(&done);
    EXPECT_TRUE(manager.CanClose());

    manager.Register(&running);
    manager.Register(&later);
    EXPECT_FALSE(manager.CanClose());
    EXPECT_EQ(later.AskedCount(), 0) << "items after the first running one are not asked";

    running.Finish();
    EXPECT_FALSE(manager.CanClose()) << "the last item still runs";
    later.Finish();
    EXPECT_TRUE(manager.CanClose());
    EXPECT_EQ(manager.GetItems().size(), 3u);
}

TEST(StopCloseManager, NullItemIsRefusedAndNothingIsLost)
{
    CStopCloseManager manager;
    CFakeItem item(L"a");
    manager.Register(&item);
    EXPECT_THROW(manager.Register(nullptr), QM::Base::CCriticalError);
    ASSERT_EQ(manager.GetItems().size(), 1u);
    EXPECT_FALSE(manager.CanClose());
}

TEST(StopCloseDialog, NotShownWhenEverythingHasFinished)
{
    Win::CScriptedResponder responder;
    CStopCloseManager manager;
    EXPECT_TRUE(manager.ShowDialog()) << "no item";
    CFakeItem done(L"done", true);
    manager.Register(&done);
    EXPECT_TRUE(manager.ShowDialog());
    EXPECT_TRUE(responder.GetRequests().empty());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(StopCloseDialog, ListsRunningItemsLatestFirstAndTerminateExitsAnyway)
{
    Win::CScriptedResponder responder;
    CStopCloseManager manager;
    CFakeItem first(L"Indexing project");
    CFakeItem done(L"Finished upload", true);
    CFakeItem second(L"Remote sync");
    manager.Register(&first);
    manager.Register(&done);
    manager.Register(&second);
    manager.Register(&first); // held twice, listed twice
    CFakeItem third(L"Spell check");
    manager.Register(&third);

    std::vector<std::wstring> aListed;
    std::vector<std::wstring> aButtons;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* pDialog = request.pDialog;
            aListed = ListedNames(pDialog);
            for (Win::UINT nID : {1u, 3u, 1039u, 2u})
                aButtons.push_back(pDialog->GetDlgItemText(nID));
            EXPECT_TRUE(pDialog->ClickButton(Win::IDOK));
            EXPECT_TRUE(pDialog->IsEnded());
            return std::nullopt;
        });

    EXPECT_TRUE(manager.ShowDialog());
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sCaption, L"Process termination");
    EXPECT_EQ(aListed, (std::vector<std::wstring>{L"Spell check", L"Indexing project", L"Remote sync",
                                                  L"Indexing project"}));
    EXPECT_EQ(aButtons, (std::vector<std::wstring>{L"&Terminate", L"&Wait", L"&Refresh", L"&Cancel"}));
    EXPECT_FALSE(first.IsFinished()) << "the dialog stops nothing itself";
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(StopCloseDialog, CancelOrClosingKeepsTheProgramRunning)
{
    CFakeItem running(L"running");
    CStopCloseManager manager;
    manager.Register(&running);

    Win::CScriptedResponder responder;
    responder.PushHandler(
        [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_TRUE(request.pDialog->ClickButton(Win::IDCANCEL));
            return std::nullopt;
        });
    EXPECT_FALSE(manager.ShowDialog());

    responder.PushHandler(
        [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            request.pDialog->SendMessage(Win::WM_CLOSE);
            return std::nullopt;
        });
    EXPECT_FALSE(manager.ShowDialog());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(StopCloseDialog, RefreshUpdatesTheListAndEndsOnceNothingRuns)
{
    CFakeItem a(L"a");
    CFakeItem b(L"b");
    CStopCloseManager manager;
    manager.Register(&a);
    manager.Register(&b);

    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* pDialog = request.pDialog;
            EXPECT_EQ(ListedNames(pDialog), (std::vector<std::wstring>{L"b", L"a"}));
            a.Finish();
            EXPECT_TRUE(pDialog->ClickButton(CStopCloseDlg::IDC_REFRESH));
            EXPECT_FALSE(pDialog->IsEnded());
            EXPECT_EQ(ListedNames(pDialog), (std::vector<std::wstring>{L"b"}));
            b.Finish();
            EXPECT_TRUE(pDialog->ClickButton(CStopCloseDlg::IDC_REFRESH));
            EXPECT_TRUE(pDialog->IsEnded());
            // Had the refresh not ended it, this answer would turn the result into false.
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    EXPECT_TRUE(manager.ShowDialog());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(StopCloseDialog, WaitLeavesOnlyTerminateAndEachTickPolls)
{
    CFakeItem worker(L"worker");
    CStopCloseManager manager;
    manager.Register(&worker);

    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* pDialog = request.pDialog;
            EXPECT_TRUE(pDialog->ClickButton(CStopCloseDlg::IDC_WAIT));
            EXPECT_TRUE(IsEnabled(pDialog, Win::IDOK));
            EXPECT_FALSE(IsEnabled(pDialog, CStopCloseDlg::IDC_WAIT));
            EXPECT_FALSE(IsEnabled(pDialog, CStopCloseDlg::IDC_REFRESH));
            EXPECT_FALSE(IsEnabled(pDialog, Win::IDCANCEL));
            EXPECT_FALSE(pDialog->ClickButton(Win::IDCANCEL)) << "disabled while waiting";
            EXPECT_FALSE(pDialog->IsEnded());

            SendTick(pDialog);
            EXPECT_FALSE(pDialog->IsEnded()) << "still running";
            EXPECT_EQ(ListedNames(pDialog), std::vector<std::wstring>{L"worker"});

            worker.Finish();
            SendTick(pDialog);
            EXPECT_TRUE(pDialog->IsEnded());
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    EXPECT_TRUE(manager.ShowDialog());

    // Terminate still works while waiting on an item that never ends.
    CFakeItem stuck(L"stuck");
    manager.Register(&stuck);
    responder.PushHandler(
        [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* pDialog = request.pDialog;
            EXPECT_TRUE(pDialog->ClickButton(CStopCloseDlg::IDC_WAIT));
            SendTick(pDialog);
            EXPECT_FALSE(pDialog->IsEnded());
            EXPECT_TRUE(pDialog->ClickButton(Win::IDOK));
            return std::nullopt;
        });
    EXPECT_TRUE(manager.ShowDialog());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

// An activity that ends on its own after it has been asked a number of times, as a worker
// that finishes while the dialog polls.
class CCountdownItem : public QM::SDK::IStopCloseItem
{
public:
    explicit CCountdownItem(int nRunningAnswers) : m_nRunningAnswers(nRunningAnswers) {}
    bool IsFinished() override { return ++m_nAsked > m_nRunningAnswers; }
    void GetName(std::wstring& name) override { name = L"countdown"; }
    int AskedCount() const { return m_nAsked; }

private:
    int m_nRunningAnswers;
    int m_nAsked = 0;
};

// The real modal loop: after "&Wait" the dialog's own timer polls again while the activity runs
// and closes the dialog once it has ended, with nobody pressing anything.
TEST(StopCloseDialog, WaitingDialogPollsUntilTheActivityEnds)
{
    // Running at the dialog's start and at the first tick, ended at the second.
    CCountdownItem worker(2);
    CStopCloseManager manager;
    manager.Register(&worker);

    // Should the polling stop, the guard ends the dialog so the test fails rather than hangs.
    QTimer guard;
    guard.setSingleShot(true);
    bool bGuardFired = false;

    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* pDialog = request.pDialog;
            EXPECT_TRUE(pDialog->ClickButton(CStopCloseDlg::IDC_WAIT));
            QObject::connect(&guard, &QTimer::timeout,
                             [pDialog, &bGuardFired]
                             {
                                 bGuardFired = true;
                                 pDialog->EndDialog(Win::IDCANCEL);
                             });
            guard.start(20000);
            return std::nullopt; // run the dialog for real
        });
    EXPECT_TRUE(manager.ShowDialog());
    guard.stop();
    EXPECT_FALSE(bGuardFired);
    EXPECT_EQ(worker.AskedCount(), 3);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}
