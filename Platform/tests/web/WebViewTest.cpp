// The web layer over the real engine: loading, the navigation hook, the page's settings, the
// agent's world and the private temporary folder.

#include "Web/WebView.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"
#include "tests/web/WaitFor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

using QmTest::WaitFor;

// The view with its events written down.
class CRecordingView : public Web::CWebView
{
public:
    bool OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool bUser) override
    {
        aRequests.push_back(sUrl);
        return !(bMainFrame && bUser && sUrl.find(L"refused") != std::wstring::npos);
    }
    void OnLoadStarted() override { ++nStarted; }
    void OnLoadFinished(bool bOk) override { aFinished.push_back(bOk); }
    void OnUrlChanged(const std::wstring& sUrl) override { sLastUrl = sUrl; }
    void OnAgentReport(const std::wstring& sKind, const std::wstring& sData) override
    {
        if (sKind == L"scroll")
            sScroll = sData;
    }

    std::vector<std::wstring> aRequests;
    int nStarted = 0;
    std::vector<bool> aFinished;
    std::wstring sLastUrl;
    std::wstring sScroll;
};

// One view for the whole program: the first load of a renderer costs most of a second.
class WebView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pView = new CRecordingView;
        ASSERT_TRUE(s_pView->Create(nullptr, 0, Win::RECT{0, 0, 400, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        ASSERT_TRUE(s_pView->HasEngine()) << CRecordingView::GetEngineError();
    }
    static void TearDownTestSuite()
    {
        if (s_pView && s_pView->IsWindow())
            s_pView->DestroyWindow(); // a created view deletes itself with its window
        s_pView = nullptr;
    }

    // A page of the private temporary folder.
    static std::wstring WritePage(const std::string& sHtml)
    {
        return Web::WriteUniqueTempFile(L"page-", L".html", sHtml);
    }
    static std::wstring FileUrl(const std::wstring& sPath) { return L"file://" + sPath; }
    // Loads and waits for the top-level page to finish.
    static bool Load(const std::wstring& sUrl)
    {
        const std::size_t nBefore = s_pView->aFinished.size();
        s_pView->Navigate(sUrl, true);
        return WaitFor([&] { return s_pView->aFinished.size() > nBefore; });
    }
    static std::wstring Run(const std::wstring& sScript, bool bAgent)
    {
        std::wstring sResult;
        bool bDone = false;
        auto fn = [&](const std::wstring& s)
        {
            sResult = s;
            bDone = true;
        };
        if (bAgent)
            s_pView->RunAgentScript(sScript, fn);
        else
            s_pView->RunPageScript(sScript, fn);
        EXPECT_TRUE(WaitFor([&] { return bDone; })) << "no answer to " << Win::ToOsPath(sScript);
        return sResult;
    }

    static CRecordingView* s_pView;
};
CRecordingView* WebView::s_pView = nullptr;

TEST_F(WebView, AColouredPageLoadsAndItsPixelsCanBeGrabbed)
{
    const std::wstring sPath = WritePage("<html><body style='margin:0;background:#20c040'></body></html>");
    const int nStarted = s_pView->nStarted;
    ASSERT_TRUE(Load(FileUrl(sPath)));
    EXPECT_TRUE(s_pView->aFinished.back());
    EXPECT_GT(s_pView->nStarted, nStarted);
    EXPECT_EQ(s_pView->GetLocationUrl(), FileUrl(sPath));
    EXPECT_EQ(s_pView->sLastUrl, FileUrl(sPath));
    EXPECT_FALSE(s_pView->IsLoading());
    // The page paints a moment after it finished.
    QRgb rgb = 0;
    const bool bGreen = WaitFor(
        [&]
        {
            const QImage image = s_pView->GetWidget()->grab().toImage();
            if (image.isNull())
                return false;
            rgb = image.pixel(image.width() / 2, image.height() / 2);
            return qGreen(rgb) > 150 && qRed(rgb) < 60 && qBlue(rgb) < 100;
        });
    EXPECT_TRUE(bGreen) << std::hex << rgb;
    // A missing file finishes without success.
    ASSERT_TRUE(Load(FileUrl(Web::GetPrivateTempFolder() + L"/no-such-page.html")));
    EXPECT_FALSE(s_pView->aFinished.back());
    std::remove(Win::ToOsPath(sPath).c_str());
}

TEST_F(WebView, TheNavigationHookRefusesALinkAndThePageStaysAsItWas)
{
    const std::wstring sPath =
        WritePage("<html><body><a id='a' href='refused.html'>go</a><p id='p'>kept</p></body></html>");
    ASSERT_TRUE(Load(FileUrl(sPath)));
    s_pView->aRequests.clear();
    const std::size_t nFinished = s_pView->aFinished.size();
    Run(L"document.getElementById('a').click(); 'clicked'", true);
    ASSERT_TRUE(WaitFor([&] { return !s_pView->aRequests.empty(); }));
    EXPECT_NE(s_pView->aRequests.back().find(L"refused.html"), std::wstring::npos);
    // Given time, nothing loads (the engine may report the refused load as one that failed):
    // the address and the page are those of before.
    WaitFor([] { return false; }, 300);
    for (std::size_t i = nFinished; i < s_pView->aFinished.size(); ++i)
        EXPECT_FALSE(s_pView->aFinished[i]);
    EXPECT_EQ(s_pView->GetLocationUrl(), FileUrl(sPath));
    EXPECT_EQ(Run(L"document.getElementById('p').textContent", true), L"kept");
    std::remove(Win::ToOsPath(sPath).c_str());
}

TEST_F(WebView, WithScriptsOffThePageRunsNoneWhileTheAgentStillAnswers)
{
    const std::wstring sPath = WritePage(
        "<html><body><p id='p'>static</p><script>document.getElementById('p').textContent='scripted'</script>"
        "</body></html>");
    s_pView->SetScriptsEnabled(false);
    ASSERT_TRUE(Load(FileUrl(sPath)));
    EXPECT_FALSE(s_pView->AreScriptsEnabled());
    EXPECT_EQ(Run(L"document.getElementById('p').textContent", true), L"static");
    s_pView->SetScriptsEnabled(true);
    ASSERT_TRUE(Load(FileUrl(sPath)));
    EXPECT_EQ(Run(L"document.getElementById('p').textContent", true), L"scripted");
    std::remove(Win::ToOsPath(sPath).c_str());
}

TEST_F(WebView, PageScriptsCannotSeeTheChannelOrTheAgent)
{
    const std::wstring sPath = WritePage(
        "<!DOCTYPE html><html><body style='height:3000px'><script>window.seen = typeof qt + ',' + typeof __qmAgent</script>"
        "</body></html>");
    s_pView->sScroll.clear();
    ASSERT_TRUE(Load(FileUrl(sPath)));
    EXPECT_EQ(Run(L"window.seen", false), L"undefined,undefined");
    EXPECT_EQ(Run(L"typeof qt + ',' + typeof __qmAgent", false), L"undefined,undefined");
    EXPECT_EQ(Run(L"typeof qt + ',' + typeof __qmAgent", true), L"object,object");
    // The agent reports the page's geometry after load and after a scroll.
    ASSERT_TRUE(WaitFor([] { return !s_pView->sScroll.empty(); }));
    Run(L"window.scrollTo(0, 700); 'scrolled'", false);
    EXPECT_TRUE(WaitFor([] { return s_pView->sScroll.find(L"\"root\":[700,") != std::wstring::npos; }))
        << Win::ToOsPath(s_pView->sScroll);
    std::remove(Win::ToOsPath(sPath).c_str());
}

// Last of the suite's views: this one is destroyed here.
TEST(WebTempFolder, IsPrivateAndHoldsNothingOfAViewThatWent)
{
    const std::string sFolder = Win::ToOsPath(Web::GetPrivateTempFolder());
    struct stat st{};
    ASSERT_EQ(::stat(sFolder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Web::GetPrivateTempFolder(), Win::FromOsPath(sFolder)) << "one folder for the process";
    // Two files never share a name, and their content is written whole.
    const std::wstring sA = Web::WriteUniqueTempFile(L"t-", L".html", "abc");
    const std::wstring sB = Web::WriteUniqueTempFile(L"t-", L".html", "abc");
    EXPECT_NE(sA, sB);
    std::ifstream in(Win::ToOsPath(sA), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");
    std::remove(Win::ToOsPath(sA).c_str());
    std::remove(Win::ToOsPath(sB).c_str());

    auto* pView = new CRecordingView;
    ASSERT_TRUE(pView->Create(nullptr, 0, Win::RECT{0, 0, 200, 100}, Win::WS_POPUP | Win::WS_VISIBLE));
    pView->Navigate(L"about:blank", true);
    WaitFor([&] { return !pView->aFinished.empty(); });
    pView->DestroyWindow();
    WaitFor([] { return false; }, 100);
    std::vector<std::string> aLeft;
    if (DIR* pDir = ::opendir(sFolder.c_str()))
    {
        while (const dirent* pEntry = ::readdir(pDir))
            if (std::string(pEntry->d_name) != "." && std::string(pEntry->d_name) != "..")
                aLeft.push_back(pEntry->d_name);
        ::closedir(pDir);
    }
    EXPECT_TRUE(aLeft.empty()) << aLeft.front();
}

} // namespace

namespace
{

TEST_F(WebView, BackAndForwardWalkTheHistory)
{
    const std::wstring sSecond = WritePage("<p>second</p>");
    const std::wstring sFirst = WritePage("<a id='a' href='" + Win::ToOsPath(sSecond.substr(sSecond.rfind(L'/') + 1)) + "'>go</a>");
    ASSERT_TRUE(Load(FileUrl(sFirst)));
    const std::size_t n = s_pView->aFinished.size();
    Run(L"document.getElementById('a').click(); 'ok'", true);
    ASSERT_TRUE(WaitFor([&] { return s_pView->aFinished.size() > n; }));
    EXPECT_EQ(s_pView->GetLocationUrl(), FileUrl(sSecond));
    EXPECT_TRUE(s_pView->CanGoBack());
    s_pView->GoBack();
    EXPECT_TRUE(WaitFor([&] { return s_pView->GetLocationUrl() == FileUrl(sFirst); })) << Win::ToOsPath(s_pView->GetLocationUrl());
    EXPECT_TRUE(s_pView->CanGoForward());
    s_pView->GoForward();
    EXPECT_TRUE(WaitFor([&] { return s_pView->GetLocationUrl() == FileUrl(sSecond); }));
    std::remove(Win::ToOsPath(sFirst).c_str());
    std::remove(Win::ToOsPath(sSecond).c_str());
}

} // namespace
