// A remote folder of 200,000 entries in the Download dialog of the running program: ticking and
// unticking it costs what the window shows, not what lies below, so the window answers at once;
// a folder ticked whole goes to the transfer as one entry and is listed on the transfer's thread.

#include "Lib/testing/PumpUntil.h"
#include "Projectory/Components/ProjectUploadDlg.h"
#include "tests/integration/projectory/RemoteProjectSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace
{

using namespace ProjectTreeTest;
using QM::Explorer::STransferEntry;
using QM::Projectory::CProjectUploadDlg;
using QM::Projectory::kTicked;
using QM::Projectory::kUnticked;
namespace fs = std::filesystem;

// Processor time of this thread in milliseconds: what a step costs the interface thread,
// whatever else the machine runs.
double ThreadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

class BigTick : public RemoteProject
{
protected:
    // The transfer dialog the command opens, played by fnPlay, then OK or Cancel.
    void Run(const wchar_t* pszCommand, const std::function<void(CProjectUploadDlg&)>& fnPlay, bool bOk)
    {
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = request.pDialog && request.pDialog->GetCaption() == L"Download"
                                    ? static_cast<CProjectUploadDlg*>(request.pDialog)
                                    : nullptr;
                EXPECT_NE(pDialog, nullptr);
                if (!pDialog)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                fnPlay(*pDialog);
                pDialog->ClickButton(bOk ? Win::IDOK : Win::IDCANCEL);
                return Win::SDialogAnswer{bOk ? Win::IDOK : Win::IDCANCEL, {}};
            });
        if (QM::SDK::ICommand* pCmd = StoredCommand(Host().Get(), pszCommand))
            pCmd->Execute(0);
    }
};

TEST_F(BigTick, TickingAHugeFolderReturnsAtOnceAndItIsListedByTheTransfer)
{
    constexpr int kEntries = 200000;
    const fs::path big = m_server.Root() / "big";
    fs::create_directories(big);
    for (int i = 0; i < kEntries; ++i)
    {
        const std::string sPath = (big / ("f" + std::to_string(i) + ".php")).string();
        const int fd = ::open(sPath.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << sPath;
        ::close(fd);
    }
    RemoteTest::WriteBytes(m_server.Root() / "small" / "a.php", "<?php echo 'a';\n");
    RemoteTest::WriteBytes(m_server.Root() / "small" / "deep" / "b.php", "<?php echo 'b';\n");
    Open();
    Connect(L"");

    Run(L"CDownloadPrjNoHotkeyCmd",
        [&](CProjectUploadDlg& dialog)
        {
            Win::CTreeCtrl& tree = dialog.Tree();
            Win::HTREEITEM hBig = dialog.FindChild(tree.GetRootItem(), L"big");
            ASSERT_NE(hBig, nullptr);
            tree.Expand(hBig, Win::TVE_EXPAND); // lists the 200,000 entries into the tree
            ASSERT_NE(dialog.FindChild(hBig, L"f199999.php"), nullptr);
            // A timer of the window keeps running; after each click it must fire again.
            int nFired = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] { ++nFired; });
            timer.start(5);
            // The tree lays out the new rows first, as it would before the user's click.
            Pump(200);
            int nClick = 0;
            for (Win::HTREEITEM hClick : {hBig, hBig, tree.GetRootItem(), tree.GetRootItem()})
            {
                const int nBefore = nFired;
                // The click and the window's next turn, which draws the boxes in view.
                const double fStart = ThreadMs();
                dialog.ClickCheckBox(hClick);
                Win::CApp::PumpMessages();
                const double fSpent = ThreadMs() - fStart;
                EXPECT_LT(fSpent, 100.0) << "processor time of one click and the window's next turn, in ms";
                QElapsedTimer wall;
                wall.start();
                while (nFired == nBefore && wall.elapsed() < 20000)
                    QM::Testing::PumpPass();
                EXPECT_GT(nFired, nBefore) << "the timer fired again";
                RecordProperty("click_ms_" + std::to_string(++nClick), std::to_string(fSpent));
            }
            // Ticked and unticked as a whole, to the last entry.
            EXPECT_EQ(tree.GetItemStateImage(dialog.FindChild(hBig, L"f199999.php")), kUnticked);
            dialog.ClickCheckBox(hBig);
            EXPECT_EQ(tree.GetItemStateImage(dialog.FindChild(hBig, L"f199999.php")), kTicked);
            dialog.ClickCheckBox(hBig);
            // Only the small folder goes, unopened: it is handed over as one entry.
            dialog.ClickCheckBox(dialog.FindChild(tree.GetRootItem(), L"small"));
        },
        true);
    ASSERT_TRUE(WaitForTransfer(0, 30000));
    const auto& report = m_aReports.back();
    EXPECT_EQ(report.Failed(), 0u) << Win::ToUtf8(QM::Wanderbox::ReportSummary(report));
    const std::wstring sFolder = m_sFolder + L"/";
    std::vector<std::wstring> aDone;
    for (const auto& result : report.aEntries)
        aDone.push_back(result.entry.sRemote);
    const auto at = [&](const wchar_t* pszPath)
    { return std::find(aDone.begin(), aDone.end(), pszPath) - aDone.begin(); };
    EXPECT_EQ(aDone.size(), 5u);
    EXPECT_LT(at(L"/small"), at(L"/small/a.php"));
    EXPECT_LT(at(L"/small"), at(L"/small/deep"));
    EXPECT_LT(at(L"/small/deep"), at(L"/small/deep/b.php"));
    EXPECT_LT(at(L"/small/deep/b.php"), std::ptrdiff_t(aDone.size())) << "the folder listed by the transfer";
    EXPECT_EQ(Win::ReadWholeFile(Path(L"small/a.php")), "<?php echo 'a';\n");
    EXPECT_EQ(Win::ReadWholeFile(Path(L"small/deep/b.php")), "<?php echo 'b';\n");
    EXPECT_FALSE(Win::FileExists(Path(L"big")));
}

} // namespace
