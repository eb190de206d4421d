// A web link pressed on a machine where the desktop's opener is missing (PATH without
// xdg-open): the press says so and offers the address for the clipboard; where an opener is on
// PATH it is run with the address and nothing is asked.
#include "Lib/controls/Button.h"
#include "Lib/controls/ControlService.h"
#include "Lib/controls/tests/ControlsTestHost.h"
#include "Lib/navigator/DesktopOpener.h"

#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace Win;
using namespace ControlsTest;

namespace
{

// PATH for the test's span, and the real opener of the layer (no launcher of a test).
struct SPathAndOpener
{
    std::string sOldPath;
    ShellLauncher oldLauncher;
    explicit SPathAndOpener(const std::string& sPath)
    {
        const char* psz = std::getenv("PATH");
        sOldPath = psz ? psz : "";
        ::setenv("PATH", sPath.c_str(), 1);
        oldLauncher = SetShellLauncher({});
    }
    ~SPathAndOpener()
    {
        ::setenv("PATH", sOldPath.c_str(), 1);
        SetShellLauncher(oldLauncher);
    }
};

// Presses the link of a real static link in a real window.
void PressLink(const std::wstring& sTarget)
{
    SHostWindow host;
    SService service;
    Controls::IStaticLink* pLink = service.p->CreateStaticLink();
    ASSERT_TRUE(pLink->Create(&host.wnd, RECT{10, 10, 200, 30}, sTarget, L"Download"));
    auto* pWnd = dynamic_cast<Controls::CStaticLink*>(pLink);
    ASSERT_NE(pWnd, nullptr);
    QWidget* pWidget = pWnd->GetWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    CApp::PumpMessages(20);
    pLink->Release();
}

} // namespace

TEST(OpenerAbsentTest, ALinkWithoutAnOpenerSaysSoAndCopiesTheAddressOnYes)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    SPathAndOpener path(empty.path().toStdString());
    ASSERT_FALSE(HasShellOpener());

    const std::wstring sUrl = L"https://example.org/download?v=5.10&os=linux";
    struct SAsked
    {
        std::wstring sText;
        UINT nType = 0;
    };
    std::vector<SAsked> aAsked;
    int nAnswer = IDYES;
    DialogResponder oldResponder = SetDialogResponder(
        [&](const SDialogRequest& request) -> std::optional<SDialogAnswer>
        {
            if (request.eKind != EDialogKind::MessageBox)
                return std::nullopt;
            aAsked.push_back({request.sText, request.nType});
            SDialogAnswer answer;
            answer.nResult = nAnswer;
            return answer;
        });
    SetClipboardText(L"before");
    PressLink(sUrl);
    ASSERT_EQ(aAsked.size(), 1u);
    EXPECT_NE(aAsked[0].sText.find(L"xdg-open"), std::wstring::npos);
    EXPECT_NE(aAsked[0].sText.find(sUrl), std::wstring::npos) << "the address is shown whole";
    EXPECT_EQ(aAsked[0].nType & 0x0F, UINT(MB_YESNO));
    EXPECT_EQ(GetClipboardText().value_or(L""), sUrl);

    // No: the clipboard stays as it was.
    nAnswer = IDNO;
    SetClipboardText(L"kept");
    EXPECT_FALSE(QM::SDK::OpenWithDesktop(sUrl));
    EXPECT_EQ(aAsked.size(), 2u);
    EXPECT_EQ(GetClipboardText().value_or(L""), L"kept");
    SetDialogResponder(oldResponder);
}

TEST(OpenerAbsentTest, AnOpenerOnPathGetsTheAddressAsItsOneArgumentAndNothingIsAsked)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const std::string sLog = bin.path().toStdString() + "/opened";
    const std::string sOpener = bin.path().toStdString() + "/xdg-open";
    {
        std::ofstream script(sOpener);
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << sLog << "'\n";
    }
    ASSERT_EQ(::chmod(sOpener.c_str(), 0755), 0);
    SPathAndOpener path(bin.path().toStdString() + ":/usr/bin:/bin");
    ASSERT_TRUE(HasShellOpener());

    int nAsked = 0;
    DialogResponder oldResponder = SetDialogResponder(
        [&](const SDialogRequest&) -> std::optional<SDialogAnswer>
        {
            ++nAsked;
            return SDialogAnswer{};
        });
    PressLink(L"https://example.org/a b;c");
    std::string sOpened;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            std::ifstream in(sLog);
            std::getline(in, sOpened);
            return !sOpened.empty();
        }));
    EXPECT_EQ(sOpened, "1|https://example.org/a b;c");
    EXPECT_EQ(nAsked, 0);
    SetDialogResponder(oldResponder);
}
