// "View In Browser": the browsers of the desktop's entries in their order, the submenu the frame
// shows for them (captions, check marks, hot keys), and the argument lists the browsers start with.
#include "Interface/SDK/ICommand.h"
#include "Kit/MDIChildWnd.h"
#include "Quillmere/Browsers/DesktopBrowsers.h"
#include "Quillmere/Browsers/ViewInBrowser.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Browsers/tests/DesktopFixture.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Lib/testing/MenuItems.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Process.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using BrowsersTest::CDesktopFixture;
using QM::Browsers::BrowserArguments;
using VS = std::vector<std::wstring>;

namespace
{

// One entry of the submenu as the user sees it, and the hot keys of its command.
struct SRow
{
    std::wstring sCaption;
    bool bChecked = false;
    std::wstring sKeys;
    friend bool operator==(const SRow&, const SRow&) = default;
    friend std::ostream& operator<<(std::ostream& os, const SRow& row)
    {
        return os << Win::ToUtf8(row.sCaption) << (row.bChecked ? " [x] " : " [ ] ") << Win::ToUtf8(row.sKeys);
    }
};

std::wstring KeysText(const std::vector<QM::SDK::SHotKey>& aKeys)
{
    std::wstring sText;
    for (const QM::SDK::SHotKey& key : aKeys)
    {
        if (key.m_nModifiers & QM::SDK::kHotKeyCtrl)
            sText += L"Ctrl+";
        if (key.m_nModifiers & QM::SDK::kHotKeyAlt)
            sText += L"Alt+";
        sText += L"F" + std::to_wstring(key.m_nKey - 111);
    }
    return sText;
}

using QM::Testing::SubMenu;

// Loads a frame over the fixture's desktop and reads "&View" > "&View In Browser" as the menu
// bar shows it while a document window is open.
std::vector<SRow> ShownSubmenu(bool* pbFound = nullptr)
{
    CMainFrame frame(nullptr);
    EXPECT_TRUE(frame.LoadFrame(Win::RECT{0, 0, 800, 500}));
    Win::CApp::Get()->SetMainWnd(&frame);
    std::vector<SRow> aRows;
    {
        Kit::CMDIChildWnd child;
        EXPECT_TRUE(child.Create(&frame, 0, Win::RECT{0, 0, 100, 100}, Win::WS_CHILD | Win::WS_VISIBLE, L"index.php"));
        QMenuBar* pBar = frame.GetMainWindow()->findChild<QMenuBar*>();
        QMenu* pView = nullptr;
        for (QAction* pAction : pBar->actions())
            if (pAction->text() == QStringLiteral("&View"))
                pView = pAction->menu();
        QMenu* pSub = pView ? SubMenu(pView, QStringLiteral("&View In Browser")) : nullptr;
        if (pbFound)
            *pbFound = pSub != nullptr;
        if (pSub)
        {
            Q_EMIT pSub->aboutToShow();
            for (QAction* pAction : pSub->actions())
            {
                QM::SDK::ICommand* pCmd = frame.GetStorage()->GetCommandById(int(pAction->data().toUInt()));
                aRows.push_back({pAction->text().section(QLatin1Char('\t'), 0, 0).toStdWString(), pAction->isChecked(),
                                 pCmd ? KeysText(pCmd->GetDefaultHotKeys()) : L"?"});
            }
        }
        child.DestroyWindow();
    }
    Win::CApp::Get()->SetMainWnd(nullptr);
    frame.DestroyWindow();
    Win::CApp::PumpMessages();
    return aRows;
}

std::vector<SRow> PairOf(const std::wstring& sName, const std::wstring& sDirect, const std::wstring& sHttp)
{
    return {{sName, false, sDirect}, {sName + L"(virtual host URL)", false, sHttp}};
}

} // namespace

// The order, captions, check marks and hot keys of the submenu for Firefox as the default with
// four and with five other browsers, and for a desktop without browsers.
TEST(ViewInBrowserMenuTest, TheSubmenuListsTheDefaultFirstThenTheOthersWithKeysByPosition)
{
    struct SCase
    {
        const char* pszName;
        int nOthers;
        std::vector<SRow> aExpected;
    };
    std::vector<SRow> aFirefox = {{L"Mozilla Firefox(virtual host URL) (Default)", true, L"Alt+F2"},
                                  {L"Mozilla Firefox (Default)", true, L"F2"}};
    std::vector<SRow> aFour = aFirefox;
    for (const auto& pair : {PairOf(L"Opera", L"Ctrl+F6", L"Alt+F6"), PairOf(L"Chromium", L"Ctrl+F7", L"Alt+F7"),
                             PairOf(L"Google Chrome", L"Ctrl+F8", L"Alt+F8"), PairOf(L"Epiphany", L"", L"Alt+F9")})
        aFour.insert(aFour.end(), pair.begin(), pair.end());
    std::vector<SRow> aFive = aFour;
    for (const SRow& row : PairOf(L"Konqueror", L"", L""))
        aFive.push_back(row);
    const SCase aCases[] = {{"four others", 4, aFour}, {"five others", 5, aFive}, {"no browser", -1, {}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CDesktopFixture desktop;
        if (c.nOthers >= 0)
        {
            // Written in no particular order, in the user's and in both system folders.
            desktop.Browser("sys2", "org.gnome.Epiphany.desktop", "Epiphany");
            desktop.Browser("sys1", "chromium.desktop", "Chromium", "chromium %U");
            desktop.Browser("home", "firefox.desktop", "Mozilla Firefox", "/opt/Firefox/firefox %u");
            desktop.Browser("sys1", "opera.desktop", "Opera");
            desktop.Browser("sys2", "google-chrome.desktop", "Google Chrome");
            if (c.nOthers == 5)
                desktop.Browser("sys1", "kde/konqueror.desktop", "Konqueror");
            desktop.Default("firefox.desktop");
        }
        // Not a browser, and entries the desktop does not show: never listed.
        desktop.Browser("sys1", "hidden.desktop", "Hidden One", "h %u", "Hidden=true\n");
        desktop.Browser("sys1", "nodisplay.desktop", "Not Shown", "n %u", "NoDisplay=true\n");
        desktop.Write("sys1/applications/editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %f\n"
                                                          "MimeType=text/plain;\n");
        bool bFound = false;
        EXPECT_EQ(ShownSubmenu(&bFound), c.aExpected);
        EXPECT_TRUE(bFound) << "the submenu is there, empty or not";
    }
}

// The user's entry shadows the system's of the same id, and a hidden one there hides it; the
// default is the first installed id of the first list that names one, and its program keeps the
// case of its path.
TEST(ViewInBrowserMenuTest, UserEntriesShadowTheSystemsAndTheDefaultIsTheFirstInstalledId)
{
    CDesktopFixture desktop;
    desktop.Browser("sys1", "firefox.desktop", "System Firefox", "/usr/bin/firefox %u");
    desktop.Browser("home", "firefox.desktop", "My Firefox", "\"/opt/My Browsers/Firefox/firefox\" --new-tab %u");
    desktop.Browser("sys1", "opera.desktop", "Opera");
    desktop.Browser("home", "opera.desktop", "Opera", "opera %u", "Hidden=true\n");
    desktop.Browser("sys2", "vendor/midori.desktop", "Midori", "midori %u");
    // The user's list names nothing installed; the system's list names a missing id first.
    desktop.Write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=gone.desktop\n");
    desktop.Write("etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=missing.desktop;vendor-midori.desktop;\n");

    const std::vector<QM::Browsers::SDesktopBrowser> aBrowsers = QM::Browsers::FindDesktopBrowsers();
    VS aSeen;
    for (const auto& browser : aBrowsers)
        aSeen.push_back(browser.sId + L"=" + browser.sName);
    EXPECT_EQ(aSeen, (VS{L"firefox.desktop=My Firefox", L"vendor-midori.desktop=Midori"}));
    EXPECT_EQ(QM::Browsers::FindDefaultBrowserId(), L"vendor-midori.desktop");
    EXPECT_EQ(QM::Browsers::FindDefaultBrowserId(aBrowsers), L"vendor-midori.desktop");
    EXPECT_EQ(QM::Browsers::CViewInBrowserManager::GetDefaultBrowserPath(), L"midori");

    desktop.Default("firefox.desktop");
    EXPECT_EQ(QM::Browsers::CViewInBrowserManager::GetDefaultBrowserPath(), L"/opt/My Browsers/Firefox/firefox")
        << "the path as found, not lower-cased";
    // Ids compare exactly: the user's list names nothing installed, the system's list decides.
    desktop.Default("Firefox.desktop");
    EXPECT_EQ(QM::Browsers::FindDefaultBrowserId(), L"vendor-midori.desktop");
}

// An entry's own group is read as written whatever else the file holds: the lines of other
// groups, the names and comments in other languages (in any bytes), comments, Windows line ends,
// blanks around '=', a key given twice. Each row is one file; what it gives is "name|exec", or
// nothing when it is no browser.
TEST(ViewInBrowserMenuTest, AnEntrysGroupIsReadAsWrittenWhateverElseTheFileHolds)
{
    struct SCase
    {
        const char* szWhat;
        std::string sText;
        const wchar_t* szSeen;
    };
    const std::string sHttp = "MimeType=text/html;x-scheme-handler/http;\n";
    const SCase aCases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nName=Web\nExec=web %u\n" + sHttp, L"Web|web %u"},
        {"translations around the keys, bytes that are no UTF-8 among them",
         "[Desktop Entry]\nName[de]=Netz\nName[ru]=\xd0\xa1\xd0\xb5\xd1\x82\xd1\x8c\nComment[xx]=\xff\xfe bad \xc3\n"
         "Name=Web\nName[fr]=Toile\nGenericName=Browser\nKeywords[de]=a;b;\nExec=web %u\n" + sHttp,
         L"Web|web %u"},
        {"blanks around '=' and after the key", "[Desktop Entry]\nName \t=  Web Two\nExec=\t web %u\n" + sHttp,
         L"Web Two|web %u"},
        {"Windows line ends, no line end at the last", "[Desktop Entry]\r\nName=Web\r\nExec=web %u\r\nMimeType=x-scheme-handler/http;",
         L"Web|web %u"},
        {"comments and blank lines", "# [Desktop Entry] Name=No\n\n[Desktop Entry]\n#Name=No\nName=Web\n\nExec=web %u\n" + sHttp,
         L"Web|web %u"},
        {"a key given twice: the first counts", "[Desktop Entry]\nName=First\nName=Second\nExec=web %u\n" + sHttp,
         L"First|web %u"},
        {"an action group after the entry's", "[Desktop Entry]\nName=Web\nExec=web %u\n" + sHttp +
                                                   "[Desktop Action new]\nName=New Window\nExec=web --new %u\n",
         L"Web|web %u"},
        {"another group before the entry's", "[Desktop Action new]\nName=New Window\nExec=web --new\n"
                                             "[Desktop Entry]\nName=Web\nExec=web %u\n" + sHttp,
         L"Web|web %u"},
        {"the entry's group a second time is not read", "[Desktop Entry]\nExec=web %u\n" + sHttp +
                                                            "[Other]\nx=y\n[Desktop Entry]\nName=Late\n",
         nullptr},
        {"a group named like it, but longer", "[Desktop Entry X]\nName=Web\nExec=web %u\n" + sHttp, nullptr},
        {"a line without '=' and a key only localised", "[Desktop Entry]\nName\nName[de]=Netz\nExec=web %u\n" + sHttp,
         nullptr},
        {"escapes and characters past ASCII in the value",
         "[Desktop Entry]\nName=Caf\xc3\xa9\\sWeb\nExec=\"/opt/caf\xc3\xa9/web\" %u\n" + sHttp,
         L"Caf\u00e9 Web|\"/opt/caf\u00e9/web\" %u"},
        {"hidden", "[Desktop Entry]\nName=Web\nExec=web %u\nHidden=true\n" + sHttp, nullptr},
        {"not displayed", "[Desktop Entry]\nNoDisplay=true\nName=Web\nExec=web %u\n" + sHttp, nullptr},
        {"displayed when the key is not 'true'", "[Desktop Entry]\nNoDisplay=false\nHidden=True\nName=Web\nExec=web %u\n" + sHttp,
         L"Web|web %u"},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nName=Web\nExec=web %u\n" + sHttp, nullptr},
        {"no http among its types", "[Desktop Entry]\nName=Web\nExec=web %u\nMimeType=text/html;x-scheme-handler/https;\n",
         nullptr},
        {"no program", "[Desktop Entry]\nName=Web\nExec[de]=web %u\n" + sHttp, nullptr},
    };
    for (const SCase& c : aCases)
    {
        CDesktopFixture desktop;
        desktop.Write("sys1/applications/web.desktop", c.sText);
        VS aSeen;
        for (const auto& browser : QM::Browsers::FindDesktopBrowsers())
            aSeen.push_back(browser.sName + L"|" + browser.sExec);
        EXPECT_EQ(aSeen, c.szSeen ? VS{c.szSeen} : VS{}) << c.szWhat;
    }
    // The default's list, read the same way: its own group only, blanks and line ends as above.
    CDesktopFixture desktop;
    desktop.Browser("sys1", "a.desktop", "A");
    desktop.Browser("sys1", "b.desktop", "B");
    desktop.Write("config/mimeapps.list", "[Added Associations]\r\nx-scheme-handler/http=a.desktop;\r\n"
                                          "[Default Applications]\r\n# x-scheme-handler/http=a.desktop\r\n"
                                          "x-scheme-handler/http[de]=a.desktop\r\nx-scheme-handler/http \t= b.desktop;a.desktop;\r\n");
    EXPECT_EQ(QM::Browsers::FindDefaultBrowserId(), L"b.desktop");
}

// The Exec line's quoting and field codes: the address is always one argument.
TEST(ViewInBrowserArgumentsTest, FieldCodesGiveTheAddressAsOneArgument)
{
    const std::wstring sAddress = L"/home/u/my \"site\"/index.php";
    const struct
    {
        const wchar_t* pszExec;
        VS aExpected;
    } aCases[] = {
        {L"firefox %u", {L"firefox", sAddress}},
        {L"/usr/bin/chromium --new-window %U", {L"/usr/bin/chromium", L"--new-window", sAddress}},
        {L"\"/opt/My Browser/run\" %f %F", {L"/opt/My Browser/run", sAddress}},
        {L"browser --icon %i --name %c %k --url=%u", {L"browser", L"--icon", L"--name", L"--url=" + sAddress}},
        {L"sh -c \"echo \\\"\\$1\\\" 100%%\" %u", {L"sh", L"-c", L"echo \"$1\" 100%", sAddress}},
        {L"plain-browser", {L"plain-browser", sAddress}},
        {L"  spaced\targs   %u  ", {L"spaced", L"args", sAddress}},
        {L"", {}},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(BrowserArguments(c.pszExec, sAddress), c.aExpected) << Win::ToUtf8(c.pszExec);
}

// The browser runs as a real process from the argument list, no shell in between.
TEST(ViewInBrowserArgumentsTest, TheProgramStartsWithTheAddressAsOneArgument)
{
    CDesktopFixture desktop;
    const std::string sOut = desktop.Root() + "/args.txt";
    const std::string sProgram = desktop.RecordingBrowser(sOut);
    const std::wstring sAddress = L"http://127.0.0.1:8080/a b/\"quoted\";$(touch x).php";
    ASSERT_TRUE(Win::StartDetachedProgram(BrowserArguments(Win::FromUtf8(sProgram) + L" --first %u", sAddress)));
    for (int i = 0; i < 200 && !std::filesystem::exists(sOut); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream file(sOut);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "--first\n" + Win::ToUtf8(sAddress) + "\n");
    EXPECT_FALSE(std::filesystem::exists("x"));
    EXPECT_FALSE(Win::StartDetachedProgram({L"/no/such/browser", sAddress}));
}
