// The creator's framework step over stub releases the test packs with tar: the release brought into
// the project from the loopback TLS server's download page (its hash from the table of known releases), the signed index's entry
// or the archive kept in this run, each verified before it is unpacked, checked aside and copied;
// and the framework's generator run by the real php-cli from an argument vector.

#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Plugins/Brisk/tests/BriskFixtureArchives.h"
#include "Win/CodePage.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <random>
#include <thread>
#include <vector>

namespace BriskFrameworkTests
{

using Brisk::CBriskProjectCreator;
using PluginKitTests::HashOf;

class BriskCreatorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_public, m_secret);
        QM::Testing::UseUserDataFolder(m_data.Path());
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());
        Put(m_program.Path() + "/Plugins/trusted-keys",
            QM::DbgChannel::ToHex(std::string(reinterpret_cast<char*>(m_public), sizeof m_public)) + "\n");
        m_basic = Read(m_archives.Basic("brisk-basic-9.tgz", "page basic 9"));
        m_basicIndex = Read(m_archives.Basic("index-basic.tgz", "index basic 9"));
        m_brisk1 = Read(m_archives.Brisk1("brisk-1.1.99.tar.gz", "page 1.1.99"));
        m_advanced = Read(m_archives.Advanced("brisk-advanced-9.tgz"));
        KnowReleases({{"brisk2b", "9", HashOf(m_basic)}, {"brisk", "1.1.99", HashOf(m_brisk1)},
                      {"brisk2a", "9", HashOf(m_advanced)}});
        m_pServer = std::make_unique<QM::Testing::CFixtureHttpServer>(QM::Testing::CFixtureHttpServer::ETransport::Tls);
        ASSERT_TRUE(m_pServer->IsUp());
        setenv("QM_TEST_CA_FILE", m_pServer->CaFile().c_str(), 1);
        m_pServer->ServeFile("/files/brisk-basic-9.tgz", m_basic);
        m_pServer->ServeFile("/files/brisk-1.1.99.tar.gz", m_brisk1);
        m_pServer->ServeFile("/files/brisk-advanced-9.tgz", m_advanced);
        m_pServer->ServeFile("/index/brisk-basic-9.tgz", m_basicIndex);
        ServePage();
        ServeIndex(HashOf(m_basicIndex));
        const std::wstring sHost = L"https://" + m_pServer->HostAndPort();
        m_app.m_store.Put(L"Brisk", L"SiteUrl", sHost);
        m_app.m_store.Put(L"Brisk", L"FileHost", sHost);
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_pServer->Url("/index/frameworks.xml"));
        m_creator.Init(&m_app, &m_wizard, nullptr);
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    void KnowReleases(const std::vector<std::array<std::string, 3>>& aReleases)
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<releases>\n";
        for (const auto& [sName, sVersion, sHash] : aReleases)
            s += "  <release name=\"" + sName + "\" version=\"" + sVersion + "\" sha256=\"" + sHash + "\"/>\n";
        Put(m_program.Path() + "/Plugins/BriskData/releases.xml", s + "</releases>\n");
    }
    // The page's links in the order a real page has them: a link of each template after others.
    void ServePage()
    {
        const std::string sBase = "https://" + Win::ToUtf8(m_pServer->HostAndPort());
        m_pServer->AddStatus("/download/", 200,
                             "<html><body>\n<a href=\"/\">Home</a>\n<ul>\n"
                             "<li><a class=\"dl\" href=\"" + sBase + "/files/brisk-1.1.99.tar.gz\">Brisk 1.1.99</a></li>\n"
                             "<li><a href=\"" + sBase + "/files/brisk-basic-9.tgz\">Basic template</a></li>\n"
                             "<li><a href=\"" + sBase + "/files/brisk-advanced-9.tgz\">Advanced template</a></li>\n"
                             "</ul>\n</body></html>\n");
    }
    // The signed index: the basic template without a size, the others with theirs.
    void ServeIndex(const std::string& sBasicHash)
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                   "  <brisk2b link=\"brisk-basic-9.tgz\" sha256=\"" + sBasicHash + "\"/>\n"
                                   "  <brisk2a link=\"brisk-advanced-9.tgz\" size=\"" + std::to_string(m_advanced.size()) +
                                   "\" sha256=\"" + HashOf(m_advanced) + "\"/>\n"
                                   "  <brisk link=\"brisk-1.1.99.tar.gz\" size=\"" + std::to_string(m_brisk1.size()) +
                                   "\" sha256=\"" + HashOf(m_brisk1) + "\"/>\n</root>\n";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()), sIndex.size(),
                             m_secret);
        m_pServer->ServeFile("/index/frameworks.xml", sIndex);
        m_pServer->ServeFile("/index/frameworks.xml.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }
    VS Requested() const
    {
        VS a;
        for (const auto& request : m_pServer->Requests())
            a.push_back(request.sTarget);
        return a;
    }
    // "0" basic, "1" advanced, "2" Brisk 1.1, as the Version page's buttons give them.
    void Choose(const wchar_t* pszButton)
    {
        m_wizard.ResetValues();
        m_wizard.SetValue(L"briskver", pszButton);
    }
    std::wstring Obtain(const std::string& sSite, const Win::CStopFlag& stop = Win::CStopFlag())
    {
        fs::create_directories(sSite);
        QM::PluginKit::SWorkReports reports;
        reports.fnStep = [this](const std::wstring& sCaption, std::uint64_t)
        {
            m_aSteps.push_back(Win::ToUtf8(sCaption));
            if (sCaption == L"Downloading Brisk")
                m_bDownloading = true;
        };
        reports.fnProgress = [](std::uint64_t, std::uint64_t) {};
        return PluginKitTests::Failure([&] { m_creator.ObtainFramework(Win::FromUtf8(sSite), stop, reports); });
    }
    std::string Site(const std::string& sName) const { return m_work.Path() + "/" + sName; }
    std::string StateFolder() const { return m_data.Path() + "/Plugins/Brisk"; }
    // What the plug-in's state folder holds besides its kept archives: no unpacking is left.
    VS Leftovers() const
    {
        VS a;
        for (const std::string& s : Tree(StateFolder()))
            if (s.rfind("kept/", 0) != 0)
                a.push_back(s);
        return a;
    }
    VS Kept() const
    {
        VS a;
        for (const std::string& s : Tree(StateFolder() + "/kept"))
            a.push_back(s);
        return a;
    }

    QM::Testing::CTempFolder m_data{"qm_bkcdata"};
    QM::Testing::CTempFolder m_program{"qm_bkcprog"};
    QM::Testing::CTempFolder m_work{"qm_bkcwork"};
    CFixtureArchives m_archives{m_work.Path()};
    PluginKitTests::CSiteApplication m_app;
    std::unique_ptr<QM::Testing::CFixtureHttpServer> m_pServer;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES]{};
    std::string m_basic, m_basicIndex, m_brisk1, m_advanced;
    Brisk::CBriskProjectWizard m_wizard;
    CBriskProjectCreator m_creator;
    VS m_aSteps;
    std::atomic<bool> m_bDownloading{false};
};

using BriskCreator = BriskCreatorFixture;

// Brisk 2.0 basic from the page's link: the template's content lands in the project folder itself,
// kept under its package, release and hash; a second basic site takes the kept archive without a
// request, and a 1.1 site after it downloads its own, into the project's "framework" folder.
TEST_F(BriskCreator, ThePagesLinkServesAndAKeptArchiveServesTheSameTemplateOnly)
{
    Choose(L"0");
    EXPECT_EQ(Obtain(Site("shop")), L"(no error)");
    EXPECT_EQ(Read(Site("shop") + "/VERSION"), "page basic 9");
    EXPECT_EQ(Tree(Site("shop")), (VS{"VERSION", "config/", "config/db.php", "config/params.php", "config/web.php",
                                      "web/", "web/index.php"}));
    EXPECT_EQ(Requested(), (VS{"/download/", "/files/brisk-basic-9.tgz"}));
    EXPECT_EQ(Kept(), (VS{"brisk2b-9-" + HashOf(m_basic) + ".tar.gz"}));
    EXPECT_EQ(Leftovers(), VS{}) << "the private folder is gone";
    EXPECT_EQ(Win::ToUtf8(m_creator.GetTargetFolder()), Site("shop"));
    EXPECT_EQ(m_aSteps, (VS{"Downloading Brisk", "Unpacking files", "Copying files"}));

    Choose(L"0");
    EXPECT_EQ(Obtain(Site("second")), L"(no error)");
    EXPECT_EQ(Read(Site("second") + "/VERSION"), "page basic 9");
    EXPECT_EQ(Requested().size(), 2u) << "the kept archive served without a request";

    Choose(L"2");
    EXPECT_EQ(Obtain(Site("old")), L"(no error)");
    EXPECT_EQ(Read(Site("old") + "/framework/VERSION"), "page 1.1.99");
    EXPECT_TRUE(fs::is_regular_file(Site("old") + "/framework/briskc.php"));
    EXPECT_FALSE(fs::exists(Site("old") + "/config")) << "never the basic template's archive";
    EXPECT_EQ(Requested(), (VS{"/download/", "/files/brisk-basic-9.tgz", "/download/", "/files/brisk-1.1.99.tar.gz"}));
    EXPECT_EQ(Win::ToUtf8(m_creator.GetTargetFolder()), Site("old") + "/framework");
}

// A 1.1 project whose path holds "/framework" already takes the framework's content directly.
TEST_F(BriskCreator, ABrisk1ProjectPathHoldingFrameworkTakesTheFrameworkDirectly)
{
    for (const char* pszSite : {"framework", "frameworks/site"})
    {
        SCOPED_TRACE(pszSite);
        Choose(L"2");
        EXPECT_EQ(Obtain(Site(pszSite)), L"(no error)");
        EXPECT_TRUE(fs::is_regular_file(Site(pszSite) + "/briskc.php"));
        EXPECT_FALSE(fs::exists(Site(pszSite) + "/framework"));
        EXPECT_EQ(Win::ToUtf8(m_creator.GetTargetFolder()), Site(pszSite));
    }
}

// The sources in their order: a page that cannot be read, has no fitting link, links another host,
// or links a release the table does not know (or knows by another hash) gives way to the index's
// entry (without a size), which serves; with the index gone too nothing reaches the project folder,
// the state folder holds no unpacking and no kept archive, and the text names every reason.
TEST_F(BriskCreator, ThePagesFailuresFallThroughToTheIndexAndBothGoneIsCannotDownload)
{
    std::string sOther = Win::ToUtf8(m_pServer->Url("/files/brisk-basic-9.tgz"));
    sOther.replace(sOther.find("127.0.0.1"), 9, "localhost");
    const struct
    {
        const char* pszWhat;
        std::function<void()> fnBreak;
    } kCases[] = {
        {"no fitting link", [&] { m_pServer->AddStatus("/download/", 200, "<a href=\"https://x/brisk-basic.zip\">x</a>"); }},
        {"another host", [&] { m_pServer->AddStatus("/download/", 200, "<a href=\"" + sOther + "\">basic</a>"); }},
        {"plain http", [&] {
             m_pServer->AddStatus("/download/", 200, "<a href=\"http://" + Win::ToUtf8(m_pServer->HostAndPort()) +
                                                    "/files/brisk-basic-9.tgz\">basic</a>");
         }},
        {"an unknown release", [&] { KnowReleases({}); }},
        {"a changed byte", [&] { KnowReleases({{"brisk2b", "9", HashOf(m_basic + "x")}}); }},
        {"page not found", [&] { m_pServer->AddStatus("/download/", 404, "<h1>Not Found</h1>"); }},
    };
    int n = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        ServePage();
        KnowReleases({{"brisk2b", "9", HashOf(m_basic)}});
        c.fnBreak();
        Choose(L"0");
        const std::string sSite = Site("fall" + std::to_string(++n));
        EXPECT_EQ(Obtain(sSite), L"(no error)");
        EXPECT_EQ(Read(sSite + "/VERSION"), "index basic 9") << "the index's release";
        EXPECT_EQ(Requested().back(), "/index/brisk-basic-9.tgz");
        EXPECT_EQ(Leftovers(), VS{});
        m_creator = CBriskProjectCreator();
        m_creator.Init(&m_app, &m_wizard, nullptr);
        fs::remove_all(StateFolder() + "/kept");
    }

    m_pServer->AddStatus("/download/", 500, "<h1>Broken</h1>");
    m_pServer->AddStatus("/index/frameworks.xml", 404, "<h1>Not Found</h1>");
    Choose(L"0");
    const std::wstring sText = Obtain(Site("none"));
    EXPECT_EQ(sText.rfind(L"Critical error: Cannot download Brisk\n", 0), 0u) << Win::ToUtf8(sText);
    EXPECT_NE(sText.find(L"No verified download index to take brisk2b from"), std::wstring::npos);
    EXPECT_EQ(Tree(Site("none")), VS{});
    EXPECT_EQ(Leftovers(), VS{});
    EXPECT_EQ(Kept(), VS{});
}

// A verified archive that is unsafe, damaged or of another layout never reaches the project: the
// next source serves, and an archive that is no release of the template is not kept.
TEST_F(BriskCreator, AnUnsafeOrWrongArchiveOfAKnownHashNeverReachesTheProject)
{
    const std::string sTree = m_archives.Fresh("bad");
    Put(sTree + "/brisk-2/config/web.php", "<?php\n");
    Put(m_work.Path() + "/evil.php", "<?php // evil\n");
    fs::create_directories(sTree + "/brisk-2/x");
    const std::string sUnsafe =
        Read(m_archives.Pack(sTree, "unsafe.tgz", "czf", {"brisk-2", "brisk-2/x/../../../evil.php"}, true));
    const std::string sOther = Read(m_archives.Brisk1("other.tgz", "not basic"));
    for (const std::string* pArchive : {&sUnsafe, &sOther})
    {
        m_pServer->ServeFile("/files/brisk-basic-9.tgz", *pArchive);
        KnowReleases({{"brisk2b", "9", HashOf(*pArchive)}});
        Choose(L"0");
        const std::string sSite = Site(pArchive == &sUnsafe ? "unsafe" : "other");
        EXPECT_EQ(Obtain(sSite), L"(no error)");
        EXPECT_EQ(Read(sSite + "/VERSION"), "index basic 9");
        EXPECT_FALSE(fs::exists(sSite + "/framework"));
        EXPECT_FALSE(fs::exists(m_work.Path() + "/../evil.php"));
        EXPECT_EQ(Leftovers(), VS{});
    }
    VS aKept{"brisk2b-9-" + HashOf(sUnsafe) + ".tar.gz", "brisk2b-9-" + HashOf(m_basicIndex) + ".tar.gz"};
    std::sort(aKept.begin(), aKept.end());
    EXPECT_EQ(Kept(), aKept)
        << "the damaged archive is kept (it is what the table vouches for), the wrong layout is not";
}

// Cancel while the archive trickles in ends the step with "Cancelled" and leaves nothing behind.
TEST_F(BriskCreator, CancelDuringTheDownloadLeavesNothing)
{
    m_pServer->AddTrickle("/files/brisk-basic-9.tgz", m_basic + std::string(1 << 20, '\0'), 4096, 50);
    KnowReleases({{"brisk2b", "9", HashOf(m_basic + std::string(1 << 20, '\0'))}});
    Choose(L"0");
    Win::CStopFlag stop;
    std::thread canceller(
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < end && !m_bDownloading)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop.Set();
        });
    EXPECT_EQ(Obtain(Site("cancelled"), stop), L"Critical error: Cancelled");
    canceller.join();
    EXPECT_EQ(Tree(Site("cancelled")), VS{});
    EXPECT_EQ(Leftovers(), VS{});
    EXPECT_EQ(Kept(), VS{});
}

// Seeded sequences of creations of random templates, the download page and the index each up or
// down, in one run of the program, against a model: a template obtained before in the run comes
// from its kept archive without a request; else the page's link serves when the page is up, else
// the index's entry; with both down nothing reaches the project. What served decides the files.
TEST_F(BriskCreator, RandomSequencesOfCreationsServeFromTheSourceTheModelPredicts)
{
    m_pServer->ServeFile("/index/brisk-advanced-9.tgz", m_advanced);
    m_pServer->ServeFile("/index/brisk-1.1.99.tar.gz", m_brisk1);
    const std::wstring sIndexUrl = m_pServer->Url("/index/frameworks.xml");
    const std::wstring sNoIndex = m_pServer->Url("/gone/frameworks.xml");
    for (const unsigned nSeed : {209u, 7u, 31337u})
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        m_creator = CBriskProjectCreator();
        m_creator.Init(&m_app, &m_wizard, nullptr);
        fs::remove_all(StateFolder() + "/kept");
        // The model: what each package's kept archive holds ("" none yet), by the marker it leaves.
        std::map<std::string, std::string> kept;
        for (int nStep = 0; nStep < 12; ++nStep)
        {
            const int nTemplate = static_cast<int>(random() % 3);
            const bool bPage = random() % 2 == 0, bIndex = random() % 2 == 0;
            SCOPED_TRACE("step " + std::to_string(nStep) + ": template " + std::to_string(nTemplate) +
                         (bPage ? ", page up" : ", page down") + (bIndex ? ", index up" : ", index down"));
            if (bPage)
                ServePage();
            else
                m_pServer->AddStatus("/download/", 404, "<h1>Not Found</h1>");
            m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", bIndex ? sIndexUrl : sNoIndex);
            const char* pszPackage = nTemplate == 0 ? "brisk2b" : nTemplate == 1 ? "brisk2a" : "brisk";
            std::string& sKept = kept[pszPackage];
            const char* pszPageMarker = nTemplate == 0 ? "page basic 9" : nTemplate == 1 ? "advanced" : "page 1.1.99";
            const char* pszIndexMarker = nTemplate == 0 ? "index basic 9" : pszPageMarker;
            const std::string sExpected = !sKept.empty() ? sKept : bPage ? pszPageMarker : bIndex ? pszIndexMarker : "";
            const std::size_t nBefore = Requested().size();
            Choose(nTemplate == 0 ? L"0" : nTemplate == 1 ? L"1" : L"2");
            const std::string sSite = Site("seq" + std::to_string(nSeed) + "-" + std::to_string(nStep));
            const std::wstring sResult = Obtain(sSite);
            const VS aAll = Requested();
            const VS aNew(aAll.begin() + static_cast<std::ptrdiff_t>(nBefore), aAll.end());
            const std::string sMarker = nTemplate == 0   ? Read(sSite + "/VERSION")
                                        : nTemplate == 2 ? Read(sSite + "/framework/VERSION")
                                        : fs::exists(sSite + "/init") ? "advanced"
                                                                      : "";
            EXPECT_EQ(sMarker, sExpected);
            EXPECT_EQ(sResult == L"(no error)", !sExpected.empty()) << Win::ToUtf8(sResult);
            if (!sKept.empty())
                EXPECT_EQ(aNew, VS{}) << "the kept archive serves without a request";
            else if (sExpected.empty())
                EXPECT_EQ(Tree(sSite), VS{});
            else
                EXPECT_EQ(aNew.back().rfind(bPage ? "/files/" : "/index/brisk", 0), 0u) << aNew.back();
            EXPECT_EQ(Leftovers(), VS{});
            if (sKept.empty())
                sKept = sExpected;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The generator

// Whether the process of the pid file runs (a zombie waiting for its parent runs no more).
bool Alive(const std::string& sPidFile)
{
    const std::string sPid = Read(sPidFile);
    if (sPid.empty())
        return false;
    std::ifstream stat("/proc/" + sPid + "/stat");
    std::string sLine;
    if (!std::getline(stat, sLine))
        return false;
    const std::size_t nEnd = sLine.rfind(')');
    return nEnd != std::string::npos && nEnd + 2 < sLine.size() && sLine[nEnd + 2] != 'Z';
}

// The generator's argument vector is exactly the framework's script, "webapp" and the project
// folder (blanks and quotes in the path included, no shell between); "2a" runs init once in the
// project folder; an exit status other than 0 fails the step with it; no interpreter gives the
// three lines.
TEST_F(BriskCreator, TheGeneratorGetsItsArgumentsAsTheyStandAndItsExitStatusCounts)
{
    Choose(L"2");
    const std::string sSite = Site("my 'site' \"x\"");
    ASSERT_EQ(Obtain(sSite), L"(no error)");
    Win::CStopFlag stop;
    EXPECT_EQ(PluginKitTests::Failure([&] { m_creator.GenerateApplication(Win::FromUtf8(sSite), L"/usr/bin/php", stop); }),
              L"(no error)");
    EXPECT_EQ(Read(sSite + "/generator-args"), sSite + "/framework/briskc.php\nwebapp\n" + sSite);
    EXPECT_TRUE(fs::is_regular_file(sSite + "/protected/config/main.php"));

    Choose(L"1");
    ASSERT_EQ(Obtain(Site("adv")), L"(no error)");
    EXPECT_EQ(PluginKitTests::Failure([&] { m_creator.GenerateApplication(Win::FromUtf8(Site("adv")), L"/usr/bin/php", stop); }),
              L"(no error)");
    EXPECT_EQ(Read(Site("adv") + "/init-runs"), "1");
    EXPECT_TRUE(fs::is_regular_file(Site("adv") + "/common/config/main-local.php"));

    m_pServer->ServeFile("/files/brisk-1.1.99.tar.gz", Read(m_archives.Brisk1("failing.tgz", "failing", 2)));
    KnowReleases({{"brisk", "1.1.99", HashOf(Read(m_work.Path() + "/failing.tgz"))}});
    m_creator = CBriskProjectCreator();
    m_creator.Init(&m_app, &m_wizard, nullptr);
    Choose(L"2");
    ASSERT_EQ(Obtain(Site("failing")), L"(no error)");
    EXPECT_EQ(PluginKitTests::Failure([&] { m_creator.GenerateApplication(Win::FromUtf8(Site("failing")), L"/usr/bin/php", stop); }),
              L"Critical error: Cannot generate application: Generator finished with exit code 2");

    const std::wstring sNoPhp = L"Critical error: Cannot generate application\r\nCannot find php.exe\r\nYou must type it "
                                L"in Tools/Preferences/Brisk\r\n";
    for (const std::wstring& sPhp : {std::wstring(), Win::FromUtf8(m_work.Path() + "/no-php")})
        EXPECT_EQ(PluginKitTests::Failure([&] { m_creator.GenerateApplication(Win::FromUtf8(Site("failing")), sPhp, stop); }),
                  sNoPhp);
}

// A stop while the generator sleeps ends it and what it started: when the step returns, neither
// the generator nor its child runs any more.
TEST_F(BriskCreator, CancelDuringTheGeneratorEndsItsWholeProcessGroup)
{
    m_pServer->ServeFile("/files/brisk-1.1.99.tar.gz", Read(m_archives.Brisk1("sleeping.tgz", "sleeping", 0, 300)));
    KnowReleases({{"brisk", "1.1.99", HashOf(Read(m_work.Path() + "/sleeping.tgz"))}});
    Choose(L"2");
    const std::string sSite = Site("sleeping");
    ASSERT_EQ(Obtain(sSite), L"(no error)");
    Win::CStopFlag stop;
    std::thread canceller(
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < end && !fs::exists(sSite + "/child-pid"))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stop.Set();
        });
    EXPECT_EQ(PluginKitTests::Failure([&] { m_creator.GenerateApplication(Win::FromUtf8(sSite), L"/usr/bin/php", stop); }),
              L"Critical error: Cancelled");
    canceller.join();
    ASSERT_TRUE(fs::exists(sSite + "/child-pid")) << "the generator started its child";
    EXPECT_FALSE(Alive(sSite + "/generator-pid"));
    EXPECT_FALSE(Alive(sSite + "/child-pid"));
    EXPECT_FALSE(fs::exists(sSite + "/index.php"));
}

} // namespace BriskFrameworkTests
