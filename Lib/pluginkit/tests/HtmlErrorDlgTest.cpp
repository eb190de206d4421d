// The error page's dialog over the real web engine, offscreen: the page a web server answered is
// shown from its private file with its text rendered, none of its scripts run, nothing it names
// on the network (pictures, a style sheet, a frame) is asked for and no navigation leaves it.

#include "Lib/pluginkit/HtmlErrorDlg.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Web/WebView.h"
#include "Win/CodePage.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Responder.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace HtmlErrorDlgTests
{

using QM::Testing::CFixtureHttpServer;

// The result of an agent script, waited for.
std::wstring Ask(Web::CWebView& view, const std::wstring& sScript)
{
    std::wstring sAnswer;
    bool bAnswered = false;
    view.RunAgentScript(sScript,
                        [&](const std::wstring& s)
                        {
                            sAnswer = s;
                            bAnswered = true;
                        });
    QM::Testing::PumpUntil([&] { return bAnswered; }, 20000);
    return sAnswer;
}

TEST(HtmlErrorDlgTest, ThePageShowsWithoutItsScriptsAndReachesNothingOnTheNetwork)
{
    // No GPU in a container: the engine, started by the dialog's view, renders in software.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    const std::string sServer = Win::ToUtf8(server.Url(""));
    QM::Testing::CTempFolder folder("qm_errorpage");
    const std::string sPage = folder.Path() + "/installer-error.html";
    {
        std::ofstream page(sPage);
        page << "<html><head><title>Installer failed</title>"
             << "<link rel=\"stylesheet\" href=\"" << sServer << "/style.css\"></head><body>"
             << "<h1>Installer failed: Access denied for user 'admin'@'localhost'</h1>"
             << "<script>document.title = 'script ran'; document.body.setAttribute('data-ran', '1');</script>"
             << "<img src=\"" << sServer << "/pixel.png\"><img src=\"https://127.0.0.1:1/tracker.gif\">"
             << "<iframe src=\"" << sServer << "/frame.html\"></iframe>"
             << "<a id=\"away\" href=\"" << sServer << "/away.html\">away</a></body></html>";
    }
    ASSERT_EQ(chmod(sPage.c_str(), 0600), 0);

    QM::PluginKit::CHtmlErrorDlg dialog(Win::FromUtf8(sPage));
    std::wstring sCaption, sTitle, sText, sRan, sUrlAfter;
    Win::RECT rcClient{};
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sCaption = request.sCaption;
            QTimer::singleShot(0,
                               [&]
                               {
                                   Web::CWebView* pView = dialog.GetView();
                                   if (pView &&
                                       QM::Testing::PumpUntil(
                                           [&] {
                                               // The view starts on an empty page of its own.
                                               return !pView->IsLoading() &&
                                                      Web::NormalizeUrl(pView->GetLocationUrl()) ==
                                                          Web::NormalizeUrl(dialog.GetPageUrl()) &&
                                                      Ask(*pView, L"document.readyState") == L"complete";
                                           },
                                           60000))
                                   {
                                       rcClient = dialog.GetClientRect();
                                       sTitle = Ask(*pView, L"document.querySelector('title').textContent");
                                       sText = Ask(*pView, L"document.body.innerText");
                                       sRan = Ask(*pView, L"String(document.body.getAttribute('data-ran'))");
                                       // A navigation the page would make is refused.
                                       Ask(*pView, L"document.getElementById('away').click(); 'clicked'");
                                       QM::Testing::Pump(1500);
                                       sUrlAfter = pView->GetLocationUrl();
                                       // On a real display, the dialog as the user sees it.
                                       if (const char* pszFolder = std::getenv("QM_SCREENSHOT_DIR"))
                                       {
                                           const QRect frame = dialog.GetWidget()->frameGeometry();
                                           dialog.GetWidget()
                                               ->screen()
                                               ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                               .save(QString::fromUtf8(pszFolder) + QStringLiteral("/error-dialog.png"));
                                       }
                                   }
                                   dialog.EndDialog(Win::IDOK);
                               });
            return std::nullopt;
        });
    dialog.DoModal();
    ASSERT_TRUE(Web::CWebView::GetEngineError().empty()) << Web::CWebView::GetEngineError();
    EXPECT_EQ(sCaption, L"Error");
    EXPECT_EQ(rcClient.right - rcClient.left, Win::DluToPixelsX(388));
    EXPECT_EQ(rcClient.bottom - rcClient.top, Win::DluToPixelsY(224));
    EXPECT_EQ(sTitle, L"Installer failed");
    // What the page renders (innerText is the laid-out text).
    EXPECT_NE(sText.find(L"Installer failed: Access denied for user 'admin'"), std::wstring::npos) << Win::ToUtf8(sText);
    EXPECT_EQ(sRan, L"null") << "the page's script ran";
    EXPECT_EQ(Web::NormalizeUrl(sUrlAfter), Web::NormalizeUrl(dialog.GetPageUrl()));
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().front().sTarget;
    EXPECT_TRUE(std::filesystem::exists(sPage)) << "the caller removes the page";
}

} // namespace HtmlErrorDlgTests
