#pragma once
// For the tests of a framework's site creator (CFrameworkSiteCreator with the framework's
// traits), driven by an answers record as the wizard drives it: the loopback TLS fixture server
// standing in for the release's host and the signed download index, stub releases made at test
// time, a real MariaDB of the test program's own, and the creator's worker and progress window
// offscreen. The steps every framework shares (the sources in their order, hashes, kept
// archives, Cancel) are tested once here and run with each framework's traits.

#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PluginKitTests
{

namespace fs = std::filesystem;
using VS = std::vector<std::string>;

// The answers of a run, as the wizard gives them.
class CSiteAnswers final : public QM::PluginKit::IFrameworkSiteAnswers
{
public:
    QM::PluginKit::SFrameworkSiteAnswers GetSiteAnswers() const override { return m_answers; }
    QM::PluginKit::SFrameworkSiteAnswers m_answers;
};

// What a framework's creator tests need to know of it.
struct SFrameworkUnderTest
{
    // The release's package and version ("emberline", "3.0.0"), the setting key of its fixed
    // address ("Emberline"), the plug-in's data folder ("EmberlineData") and its kept archives
    // below the per-user data folder ("Plugins/Emberline/kept").
    std::string sPackage;
    std::string sVersion;
    std::wstring sSettingKey;
    std::string sDataFolder;
    std::string sKeptFolder;
    // The first step's caption and the head of the error when no source gave a release.
    std::string sDownloadCaption;
    std::wstring sCannotDownload;
    // A stub release's archive (its top folder included) made below sWork, carrying sMarker.
    std::function<std::string(const std::string& sWork, const std::string& sName, const std::string& sMarker)>
        fnMakeRelease;
    // The marker of the release unpacked into a site; empty when none is there.
    std::function<std::string(const std::string& sSite)> fnMarkerOf;
    // The framework's own answers added to the shared ones (a base URL, security values).
    std::function<void(QM::PluginKit::SFrameworkSiteAnswers&)> fnAddAnswers;
};

inline QM::Testing::CMariaDbServer& SiteServer()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

// The fixture: a program folder trusting the test's index key, a table of known releases (as
// shipped: no hash), and a fresh fixture server serving the fixed release at
// /archive/<version>.zip and the index's at /index/<package>-<version>.zip.
template <class TCreator> class CFrameworkCreatorTest : public ::testing::Test
{
protected:
    explicit CFrameworkCreatorTest(SFrameworkUnderTest framework) : m_framework(std::move(framework)) {}

    void SetUp() override
    {
        ASSERT_TRUE(SiteServer().IsRunning());
        ASSERT_EQ(sodium_init() >= 0, true);
        crypto_sign_keypair(m_public, m_secret);
        unsetenv("QM_PLUGIN_FOLDER");
        QM::Testing::UseUserDataFolder(m_data.Path());
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());
        m_release = m_framework.fnMakeRelease(m_work.Path(), "release", "the fixed release");
        m_indexRelease = m_framework.fnMakeRelease(m_work.Path(), "indexed", "the index's release");
        Put(m_program.Path() + "/Plugins/trusted-keys",
            "# the fixture index's key\n" +
                QM::DbgChannel::ToHex(std::string(reinterpret_cast<char*>(m_public), sizeof m_public)) +
                "\n");
        KnowRelease("");
        StartServer();
        m_creator.Init(&m_app, &m_answers);
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    std::string FixedPath() const { return "/archive/" + m_framework.sVersion + ".zip"; }
    std::string IndexedPath() const
    {
        return "/index/" + m_framework.sPackage + "-" + m_framework.sVersion + ".zip";
    }
    std::string KeptName(const std::string& sHash) const
    {
        return m_framework.sPackage + "-" + m_framework.sVersion + "-" + sHash + ".zip";
    }

    // A fresh fixture server (its log empty) serving both releases and the index.
    void StartServer()
    {
        m_pServer.reset();
        m_pServer = std::make_unique<QM::Testing::CFixtureHttpServer>(
            QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        m_pServer->ServeFile(FixedPath(), m_release);
        m_pServer->ServeFile(IndexedPath(), m_indexRelease);
        ServeIndex(HashOf(m_indexRelease));
        m_app.m_store.Put(m_framework.sSettingKey, L"ReleaseUrl", m_pServer->Url(FixedPath()));
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
    }
    // The plug-in's table of known releases with that hash for the version (empty: as shipped).
    void KnowRelease(const std::string& sHash)
    {
        Put(m_program.Path() + "/Plugins/" + m_framework.sDataFolder + "/releases.xml",
            "<releases><release name=\"" + m_framework.sPackage + "\" version=\"" + m_framework.sVersion +
                "\" sha256=\"" + sHash + "\"/></releases>");
    }
    // The signed index, its entry vouching for that hash.
    void ServeIndex(const std::string& sHash)
    {
        const std::string sIndex =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <" + m_framework.sPackage + " link=\"" +
            m_framework.sPackage + "-" + m_framework.sVersion + ".zip\" size=\"" +
            std::to_string(m_indexRelease.size()) + "\" sha256=\"" + sHash + "\"/>\n</root>\n";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()),
                             sIndex.size(), m_secret);
        m_pServer->ServeFile("/index/frameworks.xml", sIndex);
        m_pServer->ServeFile("/index/frameworks.xml.sig",
                             std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }
    std::string Site(const std::string& sName = "site") const { return m_work.Path() + "/" + sName; }
    // Sound answers for a site with a database of its own, named from sTag.
    QM::PluginKit::SFrameworkSiteAnswers Answers(const std::string& sTag) const
    {
        QM::PluginKit::SFrameworkSiteAnswers a;
        a.sDbHost = Win::FromUtf8(SiteServer().Address());
        a.sDbPort = std::to_wstring(SiteServer().Port());
        a.sDbName = Win::FromUtf8("qm_" + m_framework.sPackage.substr(0, 2) + "_" + sTag);
        a.sDbUser = Win::FromUtf8("qm_" + m_framework.sPackage.substr(0, 2) + "u_" + sTag);
        a.sDbPassword = L"secret-" + Win::FromUtf8(sTag);
        a.sRootName = L"qm_admin";
        a.sRootPassword = Win::FromUtf8(SiteServer().AdminPassword());
        a.bUseDb = true;
        if (m_framework.fnAddAnswers)
            m_framework.fnAddAnswers(a);
        return a;
    }
    std::wstring Create(const std::string& sSite)
    {
        fs::create_directories(sSite);
        return Failure([&] { m_creator.Create(Win::FromUtf8(sSite)); });
    }
    // The paths the fixture server was asked for.
    VS Requested() const
    {
        VS a;
        for (const auto& request : m_pServer->Requests())
            a.push_back(request.sTarget);
        return a;
    }
    std::vector<fs::path> KeptArchives() const
    {
        std::vector<fs::path> a;
        const fs::path kept = fs::path(m_data.Path()) / m_framework.sKeptFolder;
        if (fs::exists(kept))
            for (const auto& entry : fs::directory_iterator(kept))
                a.push_back(entry.path());
        return a;
    }

    // Each source that cannot give a verified release is passed over for the next: an error
    // page, a wrong hash and no hash at all fall through to the index; a wrong hash there to the
    // kept archive of a hash the run expects; with nothing left, the framework's "Cannot
    // download" with each source's reason.
    void ExpectEachFailingSourceFallsThroughToTheNext()
    {
        struct SCase
        {
            const char* pszName;
            std::function<void()> fnArrange;
            const char* pszMarker; // nullptr: the run fails
            VS aRequested;
        };
        const VS aIndexed = {"/index/frameworks.xml", "/index/frameworks.xml.sig", IndexedPath()};
        const auto fixedThenIndexed = [&]
        {
            VS a{FixedPath()};
            a.insert(a.end(), aIndexed.begin(), aIndexed.end());
            return a;
        };
        const std::vector<SCase> aCases = {
            {"error page",
             [&]
             {
                 KnowRelease(HashOf(m_release));
                 m_pServer->AddStatus(FixedPath(), 404, "<h1>gone</h1>");
             },
             "the index's release", fixedThenIndexed()},
            {"wrong hash", [&] { KnowRelease(HashOf(m_indexRelease + "x")); }, "the index's release",
             fixedThenIndexed()},
            {"no hash", [&] { KnowRelease(""); }, "the index's release", aIndexed},
            {"kept archive",
             [&]
             {
                 KnowRelease(HashOf(m_release));
                 m_app.m_store.Put(m_framework.sSettingKey, L"ReleaseUrl",
                                   L"ftp://127.0.0.1/" + Win::FromUtf8(FixedPath()));
                 ServeIndex(HashOf("not the release"));
                 Put(m_data.Path() + "/" + m_framework.sKeptFolder + "/" + KeptName(HashOf(m_release)),
                     m_release);
             },
             "the fixed release", aIndexed},
            {"nothing",
             [&]
             {
                 KnowRelease(HashOf(m_release));
                 m_pServer->AddStatus(FixedPath(), 500, "down");
                 ServeIndex(HashOf("not the release"));
             },
             nullptr, fixedThenIndexed()},
        };
        int n = 0;
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(c.pszName);
            // A fresh server each time, and no kept archive of an earlier case.
            fs::remove_all(m_data.Path() + "/" + m_framework.sKeptFolder);
            StartServer();
            CProgressWindows windows;
            m_answers.m_answers = Answers("src" + std::to_string(n));
            m_answers.m_answers.bUseDb = false;
            c.fnArrange();
            const std::string sSite = Site("src" + std::to_string(n++));
            const std::wstring sError = Create(sSite);
            if (c.pszMarker)
            {
                EXPECT_EQ(sError, L"(no error)");
                EXPECT_EQ(m_framework.fnMarkerOf(sSite), std::string("<?php // ") + c.pszMarker + "\n");
            }
            else
            {
                EXPECT_EQ(sError.rfind(m_framework.sCannotDownload + L"\n", 0), 0u) << Win::ToUtf8(sError);
                EXPECT_EQ(m_framework.fnMarkerOf(sSite), "");
                EXPECT_TRUE(fs::is_empty(sSite)) << "nothing unpacked";
            }
            EXPECT_EQ(Requested(), c.aRequested);
        }
    }

    // A refused grant ends the run with the server's text after "Grant error:: " and no password;
    // no account of any host is made in its stead. The release unpacked before it stays in Site().
    void ExpectARefusedGrantIsReportedAndWidensNothing()
    {
        const std::string sHost = SiteServer().Address();
        const std::string sWeak = "qm_" + m_framework.sPackage.substr(0, 2) + "_weak";
        SiteServer().Sql("CREATE USER '" + sWeak + "'@'" + sHost +
                         "' IDENTIFIED BY 'weak'; GRANT CREATE USER ON *.* TO '" + sWeak + "'@'" + sHost +
                         "';");
        CProgressWindows windows;
        m_answers.m_answers = Answers("grant");
        m_answers.m_answers.sRootName = Win::FromUtf8(sWeak);
        m_answers.m_answers.sRootPassword = L"weak";
        const std::wstring sError = Create(Site());
        EXPECT_EQ(sError.rfind(L"Critical error: Grant error:: ", 0), 0u) << Win::ToUtf8(sError);
        EXPECT_EQ(sError.find(L"secret-grant"), std::wstring::npos) << "no password in the message";
        EXPECT_EQ(SiteServer().Sql("SELECT COUNT(*) FROM mysql.user WHERE User = '" +
                                   Win::ToUtf8(m_answers.m_answers.sDbUser) + "' AND Host = '%';"),
                  "0\n");
        EXPECT_NE(m_framework.fnMarkerOf(Site()), "") << "what was written stays";
    }

    // Cancel while the release trickles in ends the run with "Cancelled": no download of that
    // run is left, neither a temporary file nor a kept archive, nothing reached the site folder,
    // and no further source was asked.
    void ExpectCancelDuringTheDownloadLeavesNoDownloadBehind()
    {
        const std::string sSlow(8u << 20, 'z');
        KnowRelease(HashOf(sSlow));
        m_pServer->AddTrickle(FixedPath(), sSlow, 16384, 20);
        CProgressWindows windows;
        bool bCancelled = false;
        const std::wstring sCaption = Win::FromUtf8(m_framework.sDownloadCaption);
        windows.m_fnWatch = [&bCancelled, sCaption](QM::PluginKit::COperationProgressCtrl& window)
        {
            if (!bCancelled && window.GetWindowText() == sCaption && window.GetPerMille() >= 10)
            {
                bCancelled = true;
                window.ClickButton(Win::IDCANCEL);
            }
        };
        m_answers.m_answers = Answers("cancel");
        EXPECT_EQ(Create(Site()), L"Critical error: Cancelled");
        EXPECT_TRUE(bCancelled);
        EXPECT_TRUE(KeptArchives().empty());
        EXPECT_TRUE(fs::is_empty(Site()));
        EXPECT_EQ(Requested(), (VS{FixedPath()})) << "no further source after Cancel";
        for (const auto& entry : fs::recursive_directory_iterator(m_data.Path() + "/Plugins"))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
    }

    SFrameworkUnderTest m_framework;
    QM::Testing::CTempFolder m_data{"qm_fwcreate_data"};
    QM::Testing::CTempFolder m_program{"qm_fwcreate_program"};
    QM::Testing::CTempFolder m_work{"qm_fwcreate"};
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_pServer;
    CSiteApplication m_app;
    CSiteAnswers m_answers;
    TCreator m_creator;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    std::string m_release, m_indexRelease;
};

} // namespace PluginKitTests
