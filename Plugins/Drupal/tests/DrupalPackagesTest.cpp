// Drupal 7 and Drupal 8 releases brought into new site folders from the loopback TLS fixture
// server standing in for Drupal's file server, its project page and a signed download index:
// each version takes its sources in their order, the first whose hash matches serves, an error
// page, a wrong hash or a missing hash falls through to the index without writing into the site,
// a kept archive serves the next site without a request (and never another version's), and the
// chosen theme's shipped archive is added whichever source served.

#include "Plugins/Drupal/Components/DrupalPackages.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/tests/ThreadsApplication.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DrupalPackagesTests
{

using PluginKitTests::CSiteApplication;

using QM::Testing::CFixtureHttpServer;
using VS = std::vector<std::string>;

std::string ReadAll(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Warnings(const QM::PluginKit::SAcquireResult& result)
{
    std::string s;
    for (const std::wstring& sWarning : result.aWarnings)
        s += Win::ToUtf8(sWarning) + "\n";
    return s;
}

std::string HashOf(const std::string& bytes)
{
    return QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(bytes));
}

// The progress windows show (offscreen) and end by themselves; each caption is recorded, and
// any question is answered No.
class CWindowsSeen
{
public:
    CWindowsSeen()
    {
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (request.eKind == Win::EDialogKind::MessageBox)
                {
                    m_aQuestions.push_back(request.sText);
                    return Win::SDialogAnswer{Win::IDNO, {}};
                }
                m_aCaptions.push_back(Win::ToUtf8(request.sCaption));
                return std::nullopt;
            });
    }
    ~CWindowsSeen() { Win::SetDialogResponder(m_previous); }
    VS m_aCaptions;
    std::vector<std::wstring> m_aQuestions;

private:
    Win::DialogResponder m_previous;
};

class DrupalPackages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsUp());
        ASSERT_GE(sodium_init(), 0);
        setenv("QM_TEST_CA_FILE", m_server.CaFile().c_str(), 1);
        unsetenv("QM_PLUGIN_FOLDER");
        QM::Testing::UseUserDataFolder(m_data.Path());
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());

        ASSERT_TRUE(PluginKitTests::MakeZip("release7", m_work.Path() + "/d7.zip"));
        ASSERT_TRUE(PluginKitTests::MakeZip("release", m_work.Path() + "/d8.zip"));
        ASSERT_TRUE(PluginKitTests::MakeZip("theme", m_work.Path() + "/theme.zip"));
        m_d7 = ReadAll(m_work.Path() + "/d7.zip");
        m_d8 = ReadAll(m_work.Path() + "/d8.zip");
        // The index's Drupal 7 is another archive of the same layout than the file server's.
        ASSERT_TRUE(PluginKitTests::MakeZip("release7b", m_work.Path() + "/d7b.zip"));
        m_d7Index = ReadAll(m_work.Path() + "/d7b.zip");
        const std::string sBase = Win::ToUtf8(m_server.Url(""));
        m_server.ServeFile("/files/projects/drupal-7.41.zip", m_d7);
        m_server.ServeFile("/project/drupal", "<ul><li><a href=\"" + sBase +
                                                  "/project/drupal/releases/8.0.0\">8.0.0</a> <dl><dt>SHA-256</dt><dd>" +
                                                  HashOf(m_d8) + "</dd></dl></li></ul>");
        m_server.ServeFile("/files/projects/drupal-8.0.0.zip", m_d8);
        m_server.ServeFile("/index/drupal-7.x.zip", m_d7);
        m_server.ServeFile("/index/drupal-8.1.zip", m_d8);
        ServeIndex(HashOf(m_d7), HashOf(m_d8));

        std::filesystem::create_directories(m_program.Path() + "/Plugins/DrupalData/Drupal7/Src/themes");
        std::filesystem::create_directories(m_program.Path() + "/Plugins/DrupalData/Drupal8/Src/themes");
        std::filesystem::copy_file(m_work.Path() + "/theme.zip",
                                   m_program.Path() + "/Plugins/DrupalData/Drupal7/Src/themes/fixturetheme.zip");
        std::filesystem::copy_file(m_work.Path() + "/theme.zip",
                                   m_program.Path() + "/Plugins/DrupalData/Drupal8/Src/themes/fixturetheme.zip");
        KnowRelease("7.41", HashOf(m_d7));
        std::ofstream(m_program.Path() + "/Plugins/trusted-keys")
            << "# the fixture index's key\n" << QM::DbgChannel::ToHex(m_sPublic) << "\n";

        m_app.m_store.Put(L"Plugins\\Drupal", L"CmsSite", m_server.Url(""));
        m_app.m_store.Put(L"Plugins\\Drupal", L"FileServer", m_server.Url(""));
        m_app.m_store.Put(L"Plugins\\Frameworks", L"IndexUrl", m_server.Url("/index/frameworks.xml"));
    }
    void TearDown() override { unsetenv("QM_TEST_CA_FILE"); }

    // The index with those hashes for its two packages, signed by the key the program lists.
    void ServeIndex(const std::string& sHash7, const std::string& sHash8)
    {
        const std::string sIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                   "  <drupal7 link=\"drupal-7.x.zip\" sha256=\"" + sHash7 + "\"/>\n"
                                   "  <drupal81 link=\"drupal-8.1.zip\" size=\"" + std::to_string(m_d8.size()) +
                                   "\" sha256=\"" + sHash8 + "\"/>\n</root>\n";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()), sIndex.size(),
                             m_secret);
        m_server.ServeFile("/index/frameworks.xml", sIndex);
        m_server.ServeFile("/index/frameworks.xml.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }
    // The fixture's table of known releases: that version's hash, or none.
    void KnowRelease(const std::string& sVersion, const std::string& sHash)
    {
        std::ofstream(m_program.Path() + "/Plugins/DrupalData/releases.xml")
            << "<releases>" +
                   (sHash.empty() ? std::string()
                                  : "<release name=\"drupal\" version=\"" + sVersion + "\" sha256=\"" + sHash + "\"/>") +
                   "</releases>";
    }
    Drupal::SPackageRequest Request(const std::wstring& sTheme = L"fixturetheme")
    {
        Drupal::SPackageRequest request;
        request.pApp = &m_app;
        request.sTheme = sTheme;
        request.sProjectFile = L"site.qmproj";
        return request;
    }
    std::wstring Site(const std::string& sName) const { return Win::FromUtf8(m_work.Path() + "/" + sName); }
    VS Targets() const
    {
        VS aTargets;
        for (const QM::Testing::SLoggedRequest& request : m_server.Requests())
            aTargets.push_back(request.sTarget);
        return aTargets;
    }
    std::string Tree(const std::string& sSite) const
    {
        std::string s;
        for (const std::string& sPath : PluginKitTests::ListTree(m_work.Path() + "/" + sSite))
            s += sPath + " ";
        return s;
    }

    QM::Testing::CTempFolder m_data{"qm_dplpkg_data"};
    QM::Testing::CTempFolder m_program{"qm_dplpkg_program"};
    QM::Testing::CTempFolder m_work{"qm_dplpkg"};
    CFixtureHttpServer m_server{CFixtureHttpServer::ETransport::Tls};
    CSiteApplication m_app;
    std::string m_d7, m_d7Index, m_d8;
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES] = {};
    std::string m_sPublic = [this]
    {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        if (sodium_init() < 0)
            ADD_FAILURE() << "libsodium";
        crypto_sign_keypair(pk, m_secret);
        return std::string(reinterpret_cast<char*>(pk), sizeof pk);
    }();
};

const char kD7Tree[] = "includes/ includes/bootstrap.inc index.php themes/ themes/bartik/ themes/bartik/bartik.info "
                       "themes/fixturetheme/ themes/fixturetheme/fixturetheme.info themes/fixturetheme/page.tpl.php ";

// Drupal 7 from the file server's fixed address (its hash from the known releases), the theme
// added; the next site from the kept archive without a request; then Drupal 8 from the project
// page's release, never from the Drupal 7 archive, with its own theme folder.
TEST_F(DrupalPackages, EachVersionTakesItsFirstSourceAndTheNextSiteTheKeptArchive)
{
    CWindowsSeen windows;
    const QM::PluginKit::SAcquireResult first = Drupal::AcquireDrupal7Package(Request(), Site("one"));
    ASSERT_TRUE(first.bOk) << Warnings(first);
    EXPECT_EQ(first.nSource, 0);
    EXPECT_EQ(Targets(), VS{"/files/projects/drupal-7.41.zip"});
    EXPECT_EQ(Tree("one"), kD7Tree);
    EXPECT_EQ(windows.m_aCaptions, (VS{"Downloading Drupal", "Unpacking files", "Unpacking theme"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(
        m_data.Path() + "/Plugins/Drupal/kept/drupal-7.41-" + HashOf(m_d7) + ".zip"));

    const QM::PluginKit::SAcquireResult second = Drupal::AcquireDrupal7Package(Request(), Site("two"));
    ASSERT_TRUE(second.bOk);
    EXPECT_TRUE(second.bFromKept);
    EXPECT_EQ(Targets().size(), 1u) << "no request for the second site";
    EXPECT_EQ(Tree("two"), kD7Tree);

    const QM::PluginKit::SAcquireResult eight = Drupal::AcquireDrupal8Package(Request(), Site("eight"));
    ASSERT_TRUE(eight.bOk) << Warnings(eight);
    EXPECT_EQ(eight.nSource, 0);
    EXPECT_FALSE(eight.bFromKept);
    EXPECT_EQ(Targets(), (VS{"/files/projects/drupal-7.41.zip", "/project/drupal", "/files/projects/drupal-8.0.0.zip"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_work.Path() + "/eight/core/lib/Drupal.php"));
    EXPECT_FALSE(std::filesystem::exists(m_work.Path() + "/eight/includes")) << "nothing of Drupal 7";
    EXPECT_TRUE(std::filesystem::is_regular_file(m_work.Path() + "/eight/themes/fixturetheme/page.tpl.php"));
    EXPECT_TRUE(std::filesystem::is_regular_file(
        m_data.Path() + "/Plugins/Drupal/kept/drupal-8.0.0-" + HashOf(m_d8) + ".zip"));
    EXPECT_TRUE(windows.m_aQuestions.empty());
}

// The first source fails in each of its ways; the index serves, the site holds the release with
// the theme and nothing of what failed, and the index's archive is kept.
TEST_F(DrupalPackages, AFailingFirstSourceFallsThroughToTheIndexWithoutWritingIntoTheSite)
{
    CWindowsSeen windows;
    const std::string sIndexHash7 = HashOf(m_d7Index);
    m_server.ServeFile("/index/drupal-7.x.zip", m_d7Index);
    ServeIndex(sIndexHash7, HashOf(m_d8));
    struct SCase
    {
        const char* szWhat;
        std::function<void()> fnBreak;
        std::wstring sWarning;
    };
    const SCase aCases[] = {
        {"another archive than the known hash", [&] { m_server.ServeFile("/files/projects/drupal-7.41.zip", m_d8); },
         L""},
        {"an error page", [&] { m_server.AddStatus("/files/projects/drupal-7.41.zip", 404, "<html>Gone</html>"); },
         L""},
        {"no hash anywhere", [&] { KnowRelease("7.41", ""); }, L"No checksum for drupal 7.41"},
    };
    int nSite = 0;
    for (const SCase& c : aCases)
    {
        c.fnBreak();
        const std::string sSite = "site" + std::to_string(++nSite);
        const QM::PluginKit::SAcquireResult result = Drupal::AcquireDrupal7Package(Request(), Site(sSite));
        ASSERT_TRUE(result.bOk) << c.szWhat << "\n" << Warnings(result);
        EXPECT_EQ(result.nSource, 1) << c.szWhat;
        EXPECT_EQ(Tree(sSite), kD7Tree) << c.szWhat;
        ASSERT_FALSE(result.aWarnings.empty()) << c.szWhat;
        if (!c.sWarning.empty())
        {
            EXPECT_EQ(result.aWarnings.front(), c.sWarning) << c.szWhat;
        }
        EXPECT_EQ(ReadAll(m_data.Path() + "/Plugins/Drupal/kept/drupal-7-" + sIndexHash7 + ".zip"), m_d7Index)
            << c.szWhat;
    }
    // Only the index's archive is kept: neither the error page nor the wrong archive.
    VS aKept;
    for (const auto& entry : std::filesystem::directory_iterator(m_data.Path() + "/Plugins/Drupal/kept"))
        aKept.push_back(entry.path().filename().string());
    EXPECT_EQ(aKept, VS{"drupal-7-" + sIndexHash7 + ".zip"});

    // Drupal 8: a project page without a hash is passed over for the index's drupal81.
    m_server.ServeFile("/project/drupal", "<a href=\"" + Win::ToUtf8(m_server.Url("")) +
                                              "/project/drupal/releases/8.0.0\">8.0.0</a>");
    const QM::PluginKit::SAcquireResult eight = Drupal::AcquireDrupal8Package(Request(), Site("eight"));
    ASSERT_TRUE(eight.bOk);
    EXPECT_EQ(eight.nSource, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(m_work.Path() + "/eight/themes/fixturetheme/fixturetheme.info"));
    EXPECT_EQ(Targets().back(), "/index/drupal-8.1.zip");
}

// A theme with no shipped archive leaves the release's themes as they are; a theme name that
// could reach outside the themes folder is refused with a warning, the release still unpacked;
// and no source that works leaves the folder as the project manager made it.
TEST_F(DrupalPackages, ThemesOnlyByTheirShippedArchiveAndNoWorkingSourceLeavesTheFolderAsItWas)
{
    CWindowsSeen windows;
    const QM::PluginKit::SAcquireResult plain = Drupal::AcquireDrupal7Package(Request(L"garland"), Site("plain"));
    ASSERT_TRUE(plain.bOk) << Warnings(plain);
    EXPECT_EQ(Tree("plain"), "includes/ includes/bootstrap.inc index.php themes/ themes/bartik/ themes/bartik/bartik.info ");
    const QM::PluginKit::SAcquireResult odd = Drupal::AcquireDrupal7Package(Request(L"../../x"), Site("odd"));
    ASSERT_TRUE(odd.bOk);
    ASSERT_FALSE(odd.aWarnings.empty());
    EXPECT_NE(odd.aWarnings.back().find(L"is no theme name"), std::wstring::npos);
    EXPECT_EQ(Tree("odd"), "includes/ includes/bootstrap.inc index.php themes/ themes/bartik/ themes/bartik/bartik.info ");

    m_server.AddStatus("/files/projects/drupal-8.0.0.zip", 404, "<html>Gone</html>");
    m_server.AddStatus("/index/drupal-8.1.zip", 500, "<html>Broken</html>");
    std::filesystem::create_directories(m_work.Path() + "/none");
    std::ofstream(m_work.Path() + "/none/site.qmproj") << "project";
    const QM::PluginKit::SAcquireResult none = Drupal::AcquireDrupal8Package(Request(), Site("none"));
    EXPECT_FALSE(none.bOk);
    EXPECT_EQ(none.aWarnings.size(), 2u);
    EXPECT_EQ(Tree("none"), "site.qmproj ");
    EXPECT_TRUE(windows.m_aQuestions.empty());
}

// Cancel in the download's window ends the acquisition there: no later source is tried, nothing
// reaches the site and no partial archive is kept.
TEST_F(DrupalPackages, CancelInTheDownloadWindowTriesNoFurtherSource)
{
    const Win::DialogResponder previous = Win::SetDialogResponder(
        [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            if (request.sCaption == L"Downloading Drupal")
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            return Win::SDialogAnswer{Win::IDNO, {}};
        });
    const QM::PluginKit::SAcquireResult result = Drupal::AcquireDrupal7Package(Request(), Site("cancelled"));
    Win::SetDialogResponder(previous);
    EXPECT_FALSE(result.bOk);
    EXPECT_TRUE(result.bStopped);
    for (const std::string& sTarget : Targets())
        EXPECT_EQ(sTarget, "/files/projects/drupal-7.41.zip") << "neither the index nor its archive";
    EXPECT_EQ(Tree("cancelled"), "");
    for (const auto& entry : std::filesystem::directory_iterator(m_data.Path() + "/Plugins/Drupal/kept"))
        ADD_FAILURE() << "kept: " << entry.path();
}

} // namespace DrupalPackagesTests
