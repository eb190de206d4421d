// The download with its progress window, offscreen: the window as the user sees it (caption, no
// close box, 300 pixels in the screen's middle, the bar in per mille, the status line), Cancel
// stopping a long transfer on its worker while the window keeps painting, and a checksum-less
// package refused before anything is fetched.

#include "Interface/SDK/IThread.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/pluginkit/tests/SlowArchiveRouter.h"
#include "Lib/pluginkit/tests/ThreadsApplication.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"
#include "Win/Thread.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ProgressWindowTests
{

using QM::Testing::CFixtureHttpServer;

using CApplication = PluginKitTests::CThreadsApplication;

std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(ProgressWindowTest, CancelStopsTheTransferWhileTheWindowShowsTheBarMoving)
{
    CFixtureHttpServer server(CFixtureHttpServer::ETransport::Plain, PluginKitTests::kSlowArchiveRouter);
    ASSERT_TRUE(server.IsUp());
    QM::Testing::CTempFolder folder("qm_progress");
    CApplication app;
    std::vector<int> aPerMille;
    std::wstring sStatus, sCaption;
    bool bCloseBox = true;
    Win::RECT rcWindow{}, rcClient{};
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pWindow = dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog);
            EXPECT_NE(pWindow, nullptr);
            if (!pWindow)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            sCaption = request.sCaption;
            // Watched from the window's own loop: the user presses Cancel once the bar has moved
            // past 1 % and the status line names the bytes.
            auto watch = std::make_shared<std::function<void()>>();
            *watch = [&, pWindow, watch]
            {
                if (!pWindow->IsWindow())
                    return;
                aPerMille.push_back(pWindow->GetPerMille());
                if (pWindow->GetPerMille() >= 10)
                {
                    sStatus = pWindow->GetStatusText();
                    bCloseBox = pWindow->GetWidget()->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                    rcWindow = pWindow->GetWindowRect();
                    rcClient = pWindow->GetClientRect();
                    pWindow->ClickButton(Win::IDCANCEL);
                    return;
                }
                QTimer::singleShot(50, *watch);
            };
            QTimer::singleShot(50, *watch);
            return std::nullopt;
        });
    const std::wstring sTarget = Win::FromUtf8(folder.Path() + "/slow.zip");
    const Win::SFetchResult result = QM::PluginKit::DownloadWithProgress(
        &app, server.Url("/slow.zip"), sTarget, L"Downloading Drupal", 100u << 20, std::string(64, '0'), nullptr);
    EXPECT_EQ(result.eError, Win::EFetchError::Stopped) << Win::ToUtf8(result.sMessage);
    EXPECT_LT(result.nBytes, 100u << 20);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "neither the target nor a temporary";
    EXPECT_EQ(sCaption, L"Downloading Drupal");
    ASSERT_GE(aPerMille.size(), 2u);
    EXPECT_GE(aPerMille.back(), 10);
    EXPECT_LE(aPerMille.back(), 1000);
    EXPECT_NE(sStatus.find(L" of 100.0 MB"), std::wstring::npos) << Win::ToUtf8(sStatus);
    EXPECT_NE(sStatus.find(L"MB/s"), std::wstring::npos) << Win::ToUtf8(sStatus);
    EXPECT_FALSE(bCloseBox);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(rcClient.right - rcClient.left, QM::PluginKit::COperationProgressCtrl::kWidth);
    EXPECT_NEAR((rcWindow.left + rcWindow.right) / 2, screen.center().x(), 2);
    EXPECT_EQ(app.m_threads.m_nFinished, 1);
}

TEST(ProgressWindowTest, AWholeDownloadEndsTheWindowByItselfAndAPackageWithoutAHashIsRefused)
{
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    const std::string archive(3u << 20, 'x');
    server.ServeFile("/drupal-7.41.zip", archive);
    QM::Testing::CTempFolder folder("qm_progress");
    CApplication app;
    Win::CScriptedResponder responder;
    responder.PushHandler([](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer> { return std::nullopt; });
    const std::wstring sTarget = Win::FromUtf8(folder.Path() + "/drupal.zip");
    Win::SFetchResult result = QM::PluginKit::DownloadWithProgress(
        &app, server.Url("/drupal-7.41.zip"), sTarget, L"Downloading Drupal 7", archive.size(), Sha256(archive), nullptr);
    EXPECT_TRUE(result.Ok()) << Win::ToUtf8(result.sMessage);
    EXPECT_EQ(int(result), 1);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/drupal.zip"), archive.size());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);

    // No hash, no request: nothing is fetched, no window shows.
    const std::size_t nRequests = server.Requests().size();
    result = QM::PluginKit::DownloadWithProgress(&app, server.Url("/drupal-7.41.zip"), sTarget + L".2", L"Downloading",
                                                 0, "", nullptr);
    EXPECT_EQ(result.eError, Win::EFetchError::Hash);
    EXPECT_EQ(result.sMessage, L"No checksum for drupal-7.41.zip");
    EXPECT_EQ(int(result), 0);
    EXPECT_EQ(server.Requests().size(), nRequests);
    EXPECT_EQ(responder.GetRequests().size(), 1u);
}

TEST(ProgressWindowTest, TheBarRunsInPerMilleOfSizesPast32BitsAndIsBusyWithoutATotal)
{
    const std::uint64_t nFiveGiB = 5ull << 30;
    QM::PluginKit::COperationProgressCtrl window(L"Unpacking", nFiveGiB, Win::CStopFlag());
    std::vector<std::pair<std::uint64_t, int>> aSeen;
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
        {
            for (std::uint64_t n : {std::uint64_t(0), nFiveGiB / 2, std::uint64_t((4ull << 30) + 1), nFiveGiB, nFiveGiB + 10})
            {
                window.SetProgress(n);
                aSeen.emplace_back(n, window.GetPerMille());
            }
            window.SetProgress(1, 0);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    window.DoModal();
    const std::vector<std::pair<std::uint64_t, int>> aExpected = {
        {0, 0}, {nFiveGiB / 2, 500}, {std::uint64_t((4ull << 30) + 1), 800}, {nFiveGiB, 1000}, {nFiveGiB + 10, 1000}};
    EXPECT_EQ(aSeen, aExpected);
    EXPECT_FALSE(window.IsCancelled());

    QM::PluginKit::COperationProgressCtrl busy(L"Downloading", 0, Win::CStopFlag());
    int nBusy = 0;
    std::wstring sText;
    responder.PushHandler(
        [&](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
        {
            busy.SetProgress(3u << 20);
            nBusy = busy.GetPerMille();
            sText = busy.GetStatusText();
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    busy.DoModal();
    EXPECT_EQ(nBusy, -1);
    EXPECT_EQ(sText.rfind(L"3.0 MB", 0), 0u) << Win::ToUtf8(sText);
    EXPECT_EQ(sText.find(L" of "), std::wstring::npos);
    EXPECT_TRUE(busy.IsCancelled()) << "a responder's Cancel is the user's";
}

} // namespace ProgressWindowTests
