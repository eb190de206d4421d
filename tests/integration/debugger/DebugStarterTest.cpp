// The debug starter: the address of a file on the local web server, and the starts that save,
// prepare, start the session and open the page, in the running host (its documents, its main
// frame's message box with links) and with an application of the tests' own for the rules.
#include "tests/integration/debugger/LoopbackWeb.h"
#include "tests/integration/debugger/SessionFakes.h"

#include "Quillmere/Components/FindReplComponent/Finder/Files/tests/FakeProjectory.h"
#include "Stepper/Components/DebugStarter/DebugStarter.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"
#include "Stepper/Components/StepperSettings/tests/RecordingPreparative.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Controls/HyperLinkMessageBox.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QM::Stepper;

namespace
{

using StepperTest::CCapturedShell;

struct SUrlCase
{
    const char* pszName;
    std::wstring sProjectFile; // no project when empty
    const wchar_t* pszPmUrl;   // no variable when null
    std::wstring sFile;
    std::wstring sExpected;    // the message when bRefused
    bool bRefused = false;
};

std::ostream& operator<<(std::ostream& os, const SUrlCase& c)
{
    return os << c.pszName;
}

const SUrlCase kUrlCases[] = {
    {"BlanksAreEncoded", L"", nullptr, L"/srv/site/sub/a b.php", L"http://localhost/sub/a%20b.php"},
    {"HashQuestionMarkAndNonAsciiAreEncoded", L"", nullptr, L"/srv/site/x#1?y/\u00E9.php",
     L"http://localhost/x%231%3Fy/%C3%A9.php"},
    {"AFolderThatOnlyBeginsWithTheNameIsOutside", L"", nullptr, L"/srv/site2/a.php",
     L"File path must starts with /srv/site", true},
    {"LetterCaseCounts", L"", nullptr, L"/srv/Site/a.php", L"File path must starts with /srv/site", true},
    {"ProjectAddressGetsASlash", L"/home/u/proj/p.qmproj", L"http://dev.local/app", L"/home/u/proj/lib/x.php",
     L"http://dev.local/app/lib/x.php"},
    {"ProjectAddressWithItsSlash", L"/home/u/proj/p.qmproj", L"http://dev.local/app/", L"/home/u/proj/x.php",
     L"http://dev.local/app/x.php"},
    {"EmptyProjectAddressUsesTheVirtualHost", L"/home/u/proj/p.qmproj", L"", L"/home/u/proj/lib/x.php",
     L"http://localhost/lib/x.php"},
    {"OutsideTheProjectTheVirtualFolderServes", L"/home/u/proj/p.qmproj", L"http://dev.local/app",
     L"/srv/site/index.php", L"http://localhost/index.php"},
    {"OutsideBothFolders", L"/home/u/proj/p.qmproj", L"http://dev.local/app", L"/tmp/a.php",
     L"File path must starts with /home/u/proj or with /srv/site", true},
};

class DebugStarterUrls : public ::testing::TestWithParam<SUrlCase>
{
};

// An application with a project manager of the tests' own and the project's preferences.
struct SProjectApp
{
    QM::Testing::CFakeApplication app;
    std::shared_ptr<FindFilesTest::CFakePMComponent> pProjects = std::make_shared<FindFilesTest::CFakePMComponent>();
    StepperTest::CFakeStepperSettings settings;
    CDebugStarter starter;

    explicit SProjectApp(const std::wstring& sProjectFile)
    {
        if (!sProjectFile.empty())
        {
            pProjects->m_project.m_sProjectFile = sProjectFile;
            app.AddComponent(pProjects);
        }
        starter.Initialize(nullptr, &app, &settings, nullptr);
    }
    void SetPreference(const std::wstring& sName, const std::wstring& sValue)
    {
        app.GetASManager()->RegisterVariable(sName)->SetString(sValue);
    }
};

} // namespace

TEST_P(DebugStarterUrls, FileAddress)
{
    const SUrlCase& c = GetParam();
    SProjectApp project(c.sProjectFile);
    if (c.pszPmUrl)
        project.SetPreference(L"PM_URL", c.pszPmUrl);
    if (!c.bRefused)
    {
        EXPECT_EQ(project.starter.GetUrlForFile(c.sFile), c.sExpected);
        return;
    }
    try
    {
        project.starter.GetUrlForFile(c.sFile);
        ADD_FAILURE() << "accepted";
    }
    catch (const CStepperPreparativeExeption& e)
    {
        EXPECT_EQ(e.GetMessage(), c.sExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DebugStarterUrls, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// What the preview and View In Browser are given: where PHP's built-in server is the web server,
// the file of a project without an address of its own is served by the IDE's own server (as a
// debug run serves it), not at the virtual host's address, where nothing serves the project.
TEST(DebugStarterWebServer, TheBuiltInServerLeavesTheAddressToTheLocalServerWhereADebugRunServesItLocally)
{
    struct SCase
    {
        const char* pszName;
        const wchar_t* pszWebServer;
        const wchar_t* pszPmUrl; // no variable when null
        std::wstring sFile;
        std::wstring sExpected;
    };
    const SCase aCases[] = {
        {"built-in, project without an address", L"PHP built-in server (php -S)", L"", L"/home/u/proj/index.php",
         L""},
        {"built-in, no project variable", L"PHP built-in server (php -S)", nullptr, L"/home/u/proj/index.php", L""},
        {"built-in, project with an address", L"PHP built-in server (php -S)", L"http://dev.local/app",
         L"/home/u/proj/index.php", L"http://dev.local/app/index.php"},
        {"built-in, a file of the web server's folder, outside the project", L"PHP built-in server (php -S)", L"",
         L"/srv/site/a.php", L"http://localhost/a.php"},
        {"built-in, a project outside the virtual folder left the virtual host's address",
         L"PHP built-in server (php -S)", L"http://localhost/", L"/home/u/proj/index.php", L""},
        {"built-in, the same without the slash", L"PHP built-in server (php -S)", L"http://localhost",
         L"/home/u/proj/index.php", L""},
        {"Apache, project without an address", L"apache2", L"", L"/home/u/proj/index.php",
         L"http://localhost/index.php"},
        {"Apache, the virtual host's address", L"apache2", L"http://localhost/", L"/home/u/proj/index.php",
         L"http://localhost/index.php"},
        {"Apache, outside both folders", L"apache2", L"", L"/tmp/a.php", L""},
    };
    for (const SCase& c : aCases)
    {
        SProjectApp project(L"/home/u/proj/p.qmproj");
        project.settings.m_sVirtualFolder = L"/srv/site";
        project.settings.m_sWebServer = c.pszWebServer;
        if (c.pszPmUrl)
            project.SetPreference(L"PM_URL", c.pszPmUrl);
        EXPECT_EQ(project.starter.WebServerUrlForFile(c.sFile), c.sExpected) << c.pszName;
    }
    // A project inside the virtual folder is served at the virtual host's address.
    SProjectApp inside(L"/srv/site/shop/p.qmproj");
    inside.settings.m_sWebServer = L"PHP built-in server (php -S)";
    inside.SetPreference(L"PM_URL", L"http://localhost/shop/");
    EXPECT_EQ(inside.starter.WebServerUrlForFile(L"/srv/site/shop/index.php"), L"http://localhost/shop/index.php");
    inside.SetPreference(L"PM_URL", L"http://localhost/");
    EXPECT_EQ(inside.starter.WebServerUrlForFile(L"/srv/site/shop/index.php"), L"http://localhost/index.php");
}

TEST(DebugStarterHome, NothingStartsWithoutAProjectOrWithoutItsHomeAddress)
{
    CCapturedShell shell;
    StepperTest::CRecordingPreparative preparative;
    for (const std::wstring& sProject : {std::wstring(), std::wstring(L"/home/u/proj/p.qmproj")})
    {
        SProjectApp project(sProject);
        project.starter.Initialize(nullptr, &project.app, &project.settings, &preparative);
        project.starter.StartHomeUrl();
    }
    EXPECT_TRUE(preparative.m_aCalls.empty());
    EXPECT_TRUE(shell.m_aOpened.empty());
    // With the address the page opens, the command word as the home start sends it.
    SProjectApp project(L"/home/u/proj/p.qmproj");
    project.SetPreference(L"PM_HOME_URL", L"http://dev.local/app/");
    project.starter.Initialize(nullptr, &project.app, &project.settings, &preparative);
    project.starter.StartHomeUrl();
    EXPECT_EQ(preparative.m_aCalls, (std::vector<std::wstring>{L"Prepare"}));
    EXPECT_EQ(shell.m_aOpened, (std::vector<std::wstring>{L"open http://dev.local/app/"}));
}

namespace
{

class DebugStarterHost : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_settings.m_sVirtualFolder = m_folder.W();
        m_settings.m_sPort = std::to_wstring(StepperTest::FreePort());
        m_session.Initialize(nullptr, nullptr, nullptr, &m_settings, &DocTest::Host());
        m_starter.Initialize(&m_session, &DocTest::Host(), &m_settings, &m_preparative);
    }
    void TearDown() override
    {
        m_session.Stop();
        CDocFixture::TearDown();
    }

    // Answers the message box with links, keeping its text.
    void ExpectLinkBox()
    {
        m_responder.PushHandler(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (auto* pBox = dynamic_cast<CHyperLinkMessageBox*>(request.pDialog))
                    m_aShown.push_back(pBox->GetMessageEdit().GetMessage());
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
    }

    CCapturedShell m_shell;
    StepperTest::CFakeStepperSettings m_settings;
    StepperTest::CRecordingPreparative m_preparative;
    CVarReceivier m_session;
    CDebugStarter m_starter;
    std::vector<std::wstring> m_aShown;
};

} // namespace

TEST_F(DebugStarterHost, StartFileSavesPreparesStartsTheSessionAndOpensThePage)
{
    CQuillmereDoc* pOther = Open(L"other.php", "<?php\n");
    CQuillmereDoc* pActive = Open(L"my page.php", "<?php\necho 1;\n");
    ASSERT_TRUE(pOther && pActive);
    DocTest::Type(DocTest::ViewOf(pOther), "x");
    DocTest::Type(DocTest::ViewOf(pActive), "y");
    pActive->Activate();
    ASSERT_TRUE(pOther->IsModified());
    m_starter.StartFile(L"stepinto");
    EXPECT_FALSE(pOther->IsModified());
    EXPECT_FALSE(pActive->IsModified());
    EXPECT_EQ(Read(L"other.php").substr(0, 1), "x");
    EXPECT_EQ(m_preparative.m_aCalls, (std::vector<std::wstring>{L"Prepare"}));
    EXPECT_EQ(m_preparative.m_pApp, &DocTest::Host());
    EXPECT_TRUE(m_session.IsRunning());
    EXPECT_EQ(m_shell.m_aOpened, (std::vector<std::wstring>{L"open http://localhost/my%20page.php"}));
    EXPECT_TRUE(m_aShown.empty());
}

TEST_F(DebugStarterHost, APageNoBrowserTakesIsNamedAndTheSessionWaitsForIt)
{
    Open(L"calc.php", "<?php\necho 1;\n");
    m_shell.m_bHandsOver = false;
    ExpectLinkBox();
    m_starter.StartFile(L"continue");
    EXPECT_EQ(m_shell.m_aOpened, (std::vector<std::wstring>{L"open http://localhost/calc.php"}));
    ASSERT_EQ(m_aShown.size(), 1u);
    EXPECT_EQ(m_aShown[0], CDebugStarter::NoBrowserText(L"http://localhost/calc.php"));
    EXPECT_NE(m_aShown[0].find(L"\n\nhttp://localhost/calc.php"), std::wstring::npos);
    // The address opened by hand is still debugged.
    EXPECT_TRUE(m_session.IsRunning());
    EXPECT_EQ(m_preparative.m_aCalls, (std::vector<std::wstring>{L"Prepare"}));
}

TEST_F(DebugStarterHost, AFailedPreparationShowsItsMessageAndStopsTheSession)
{
    Open(L"a.php", "<?php\n");
    m_preparative.m_sError = L"ERROR: Unknown php version\nChoose the PHP version in the preferences.";
    ExpectLinkBox();
    m_starter.StartFile(L"continue");
    EXPECT_EQ(m_aShown, (std::vector<std::wstring>{*m_preparative.m_sError}));
    EXPECT_FALSE(m_session.IsRunning());
    EXPECT_TRUE(m_shell.m_aOpened.empty());

    // A file outside the served folder: started, then stopped again.
    m_preparative.m_sError.reset();
    m_settings.m_sVirtualFolder = L"/srv/elsewhere";
    ExpectLinkBox();
    m_starter.StartFile(L"continue");
    ASSERT_EQ(m_aShown.size(), 2u);
    EXPECT_EQ(m_aShown[1], L"File path must starts with /srv/elsewhere");
    EXPECT_FALSE(m_session.IsRunning());
    EXPECT_TRUE(m_shell.m_aOpened.empty());
}

TEST_F(DebugStarterHost, AHomeAddressThatIsNoWebPageOpensNothing)
{
    FindFilesTest::CProjectSwap swap(DocTest::Host());
    swap.Project().m_sProjectFile = m_folder.W() + L"/p.qmproj";
    QM::SDK::IASManager* pPrefs = DocTest::Host().GetASManager();
    for (const wchar_t* pszUrl : {L"file:///etc/passwd", L"javascript:alert(1)", L"ssh://host/"})
    {
        pPrefs->RegisterVariable(L"PM_HOME_URL")->SetString(pszUrl);
        ExpectLinkBox();
        m_starter.StartHomeUrl();
        ASSERT_FALSE(m_aShown.empty());
        EXPECT_EQ(m_aShown.back(), CDebugStarter::NotWebAddressText(pszUrl));
    }
    EXPECT_TRUE(m_shell.m_aOpened.empty());
    EXPECT_TRUE(m_preparative.m_aCalls.empty());
    EXPECT_FALSE(m_session.IsRunning());
}

// Which PHP files are no pages of their own (F5 on one debugs the start page instead): nothing
// outside their PHP blocks, and an "includes" folder or another file that includes them by name.
TEST(DebugStarterPages, AFileIsNoPageWhenItWritesNoMarkupAndOthersIncludeIt)
{
    QM::Testing::CTempFolder folder("qm_pages");
    const std::wstring sRoot = folder.W();
    auto Write = [&](const std::wstring& sName, const std::string& sText)
    {
        const std::wstring sPath = sRoot + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, sText);
        return sPath;
    };
    Write(L"index.php", "<?php\nrequire_once __DIR__ . '/lib/db.php';\ninclude('helpers.php');\n?>\n<html></html>\n");
    Write(L"admin/page.php", "<?php // mentions model.php only in a comment\n");
    const struct
    {
        const wchar_t* szName;
        const char* szText;
        bool bIncluded;
    } aRows[] = {
        {L"lib/db.php", "<?php\nclass Db {}\n", true},
        {L"helpers.php", "\n<?php\nfunction h() { return 1; }\n?>\n", true},
        {L"includes/header.php", "<?php\n$title = 'x';\n", true},
        {L"inc/footer.php", "<?php\n$y = 1;", true},
        {L"model.php", "<?php\nclass Model {}\n", false},             // nobody includes it
        {L"includes/nav.php", "<nav><?php echo 1; ?></nav>\n", false}, // writes markup of its own
        {L"includes/short.php", "<?= 'x' ?>\n", false},
        {L"index.php", nullptr, false},
    };
    for (const auto& row : aRows)
    {
        SCOPED_TRACE(Win::ToUtf8(row.szName));
        const std::wstring sPath = row.szText ? Write(row.szName, row.szText) : sRoot + L"/" + row.szName;
        EXPECT_EQ(CDebugStarter::IsIncludedFile(sPath, sRoot), row.bIncluded);
    }
}
