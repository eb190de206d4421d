// A release brought into a site folder by the package acquirer, against the loopback fixture
// server: the first source whose hash matches is unpacked (its layout there), one serving an error
// page or a wrong hash falls through without writing into the site, a source with no hash anywhere
// is skipped with its message, the kept archive serves a second site without a request (and only
// while it hashes right and names this version), and a folder that holds files is asked about.

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/PackageAcquirer.h"
#include "Lib/pluginkit/tests/ThreadsApplication.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace PackageAcquirerTests
{

using QM::PluginKit::CPackageAcquirer;
using QM::PluginKit::FArchiveSource;
using QM::PluginKit::SArchiveOffer;
using QM::Testing::CFixtureHttpServer;

std::string ReadAll(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The progress windows show for real (offscreen) and end by themselves; message boxes take the
// queued answers, and each is recorded.
class CWindowsShow
{
public:
    CWindowsShow()
    {
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (request.eKind != Win::EDialogKind::MessageBox)
                    return std::nullopt;
                m_aQuestions.push_back(request.sText);
                const int nAnswer = m_aAnswers.empty() ? Win::IDCANCEL : m_aAnswers.front();
                if (!m_aAnswers.empty())
                    m_aAnswers.pop_front();
                return Win::SDialogAnswer{nAnswer, {}};
            });
    }
    ~CWindowsShow() { Win::SetDialogResponder(m_previous); }
    std::deque<int> m_aAnswers;
    std::vector<std::wstring> m_aQuestions;

private:
    Win::DialogResponder m_previous;
};

class PackageAcquirer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsUp());
        QM::Testing::UseUserDataFolder(m_data.Path());
        ASSERT_TRUE(PluginKitTests::MakeZip("release", m_work.Path() + "/release.zip"));
        m_release = ReadAll(m_work.Path() + "/release.zip");
        m_sHash = QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(m_release));
        m_server.ServeFile("/files/drupal-8.0.0.zip", m_release);
        m_server.AddStatus("/gone/drupal-8.0.0.zip", 404, "<html><body>Not Found</body></html>");
    }

    // A source of that address with the hash it publishes.
    FArchiveSource Source(const std::string& sPath, std::string sHash) const
    {
        const std::wstring sUrl = m_server.Url(sPath);
        return [sUrl, sHash](std::wstring&)
        {
            SArchiveOffer offer;
            offer.sUrl = sUrl;
            offer.sSha256 = sHash;
            return std::optional<SArchiveOffer>(offer);
        };
    }
    QM::PluginKit::SUnpackPlan Plan(const std::string& sSite) const
    {
        QM::PluginKit::SUnpackPlan plan;
        plan.sTarget = Win::FromUtf8(m_work.Path() + "/" + sSite);
        plan.aLayout = {L"core/lib/Drupal.php"};
        plan.sProjectFile = L"site.qmproj";
        return plan;
    }
    std::size_t Requests() const { return m_server.Requests().size(); }
    CPackageAcquirer Acquirer(const std::wstring& sVersion = L"8.0.0") const
    {
        return CPackageAcquirer(&m_app, L"Fixture", L"drupal", sVersion);
    }

    QM::Testing::CTempFolder m_data{"qm_acquire_data"};
    QM::Testing::CTempFolder m_work{"qm_acquire"};
    CFixtureHttpServer m_server;
    mutable PluginKitTests::CThreadsApplication m_app;
    std::string m_release;
    std::string m_sHash;
};

TEST_F(PackageAcquirer, TheFirstSourceThatServesTheHashedReleaseIsUnpackedAndKeptForTheNextSite)
{
    CWindowsShow windows;
    const std::vector<FArchiveSource> aSources = {Source("/gone/drupal-8.0.0.zip", m_sHash),
                                                  Source("/files/drupal-8.0.0.zip", std::string(64, 'a')),
                                                  Source("/files/drupal-8.0.0.zip", m_sHash)};
    const QM::PluginKit::SAcquireResult first = Acquirer().Acquire(aSources, Plan("site1"), L"Downloading Drupal");
    ASSERT_TRUE(first.bOk) << (first.aWarnings.empty() ? "" : Win::ToUtf8(first.aWarnings.back()));
    EXPECT_EQ(first.nSource, 2) << "the error page and the wrong hash fell through";
    EXPECT_FALSE(first.bFromKept);
    EXPECT_EQ(first.aWarnings.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(m_work.Path() + "/site1/core/lib/Drupal.php"));
    const std::string sKept = Win::ToUtf8(Acquirer().KeptArchive(m_sHash));
    EXPECT_EQ(ReadAll(sKept), m_release);
    struct stat st{};
    ASSERT_EQ(stat(sKept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the kept archive in its folder: no temporary, no error page.
    EXPECT_EQ(PluginKitTests::ListTree(std::filesystem::path(sKept).parent_path().string()),
              std::vector<std::string>{std::filesystem::path(sKept).filename().string()});

    // A second site: the kept archive, hashed again, serves the first source that names its hash.
    const std::size_t nBefore = Requests();
    const QM::PluginKit::SAcquireResult second = Acquirer().Acquire(aSources, Plan("site2"), L"Downloading Drupal");
    ASSERT_TRUE(second.bOk);
    EXPECT_TRUE(second.bFromKept);
    EXPECT_EQ(second.nSource, 0);
    EXPECT_EQ(Requests(), nBefore) << "no request";
    EXPECT_TRUE(std::filesystem::is_regular_file(m_work.Path() + "/site2/core/lib/Drupal.php"));

    // Another version's acquisition does not take this version's archive.
    const QM::PluginKit::SAcquireResult other =
        Acquirer(L"8.0.1").Acquire({Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("site3"), L"Downloading Drupal");
    EXPECT_TRUE(other.bOk);
    EXPECT_FALSE(other.bFromKept);
    EXPECT_EQ(Requests(), nBefore + 1);

    // A kept archive with a changed byte is not used: the release is fetched again and kept whole.
    {
        std::fstream kept(sKept, std::ios::in | std::ios::out | std::ios::binary);
        kept.seekp(40);
        kept.put('\x7f');
    }
    const QM::PluginKit::SAcquireResult changed =
        Acquirer().Acquire({Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("site4"), L"Downloading Drupal");
    EXPECT_TRUE(changed.bOk);
    EXPECT_FALSE(changed.bFromKept);
    EXPECT_EQ(Requests(), nBefore + 2);
    EXPECT_EQ(ReadAll(sKept), m_release);
    EXPECT_TRUE(windows.m_aQuestions.empty());
}

TEST_F(PackageAcquirer, ASourceWithoutAHashIsSkippedAndAFailingOneWritesNothingIntoTheSite)
{
    CWindowsShow windows;
    const QM::PluginKit::SAcquireResult none = Acquirer().Acquire(
        {Source("/files/drupal-8.0.0.zip", ""), Source("/files/drupal-8.0.0.zip", std::string(64, 'b'))}, Plan("site"),
        L"Downloading Drupal");
    EXPECT_FALSE(none.bOk);
    ASSERT_EQ(none.aWarnings.size(), 2u);
    EXPECT_EQ(none.aWarnings[0], L"No checksum for drupal 8.0.0");
    EXPECT_EQ(Requests(), 1u) << "the source without a hash was not asked";
    EXPECT_FALSE(std::filesystem::exists(m_work.Path() + "/site/core"));

    // The plug-in's table of known releases gives the hash the source does not publish.
    const std::string sTable = m_work.Path() + "/releases.xml";
    std::ofstream(sTable) << "<releases><release name=\"drupal\" version=\"8.0.0\" sha256=\"" + m_sHash +
                                 "\"/></releases>";
    const CPackageAcquirer known(&m_app, L"Fixture", L"drupal", L"8.0.0",
                                 QM::PluginKit::ReadKnownReleases(Win::FromUtf8(sTable), L"Fixture"));
    EXPECT_TRUE(known.Acquire({Source("/files/drupal-8.0.0.zip", "")}, Plan("site"), L"Downloading Drupal").bOk);
}

// An archive its source vouches for that is no release of the package (its layout missing)
// leaves nothing of what it unpacked, is not kept, and the next source serves; what the folder
// held before stays.
TEST_F(PackageAcquirer, AReleaseWithoutItsLayoutLeavesNothingAndTheNextSourceServes)
{
    CWindowsShow windows;
    ASSERT_TRUE(PluginKitTests::MakeZip("no-folders", m_work.Path() + "/other.zip"));
    const std::string sOther = ReadAll(m_work.Path() + "/other.zip");
    const std::string sOtherHash = QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(sOther));
    m_server.ServeFile("/files/other.zip", sOther);
    const std::string sSite = m_work.Path() + "/site";
    std::filesystem::create_directories(sSite);
    std::ofstream(sSite + "/site.qmproj") << "project";

    const QM::PluginKit::SAcquireResult wrongOnly =
        Acquirer().Acquire({Source("/files/other.zip", sOtherHash)}, Plan("site"), L"Downloading Drupal");
    EXPECT_FALSE(wrongOnly.bOk);
    ASSERT_FALSE(wrongOnly.aWarnings.empty());
    EXPECT_NE(wrongOnly.aWarnings.back().find(L"lacks core/lib/Drupal.php"), std::wstring::npos);
    EXPECT_EQ(PluginKitTests::ListTree(sSite), std::vector<std::string>{"site.qmproj"});
    EXPECT_FALSE(std::filesystem::exists(Win::ToUtf8(Acquirer().KeptArchive(sOtherHash))));

    const QM::PluginKit::SAcquireResult result = Acquirer().Acquire(
        {Source("/files/other.zip", sOtherHash), Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("site"),
        L"Downloading Drupal");
    ASSERT_TRUE(result.bOk);
    EXPECT_EQ(result.nSource, 1);
    EXPECT_EQ(PluginKitTests::ListTree(sSite),
              (std::vector<std::string>{"README.txt", "core/", "core/lib/", "core/lib/Drupal.php", "index.php",
                                        "site.qmproj", "sites/", "sites/default/",
                                        "sites/default/default.settings.php"}));
    EXPECT_TRUE(windows.m_aQuestions.empty());
}

// The hash of a kept archive is read a block at a time: an archive of several blocks (and not a
// multiple of one) hashes as its bytes do, so it serves without a request.
TEST_F(PackageAcquirer, AKeptArchiveOfSeveralReadBlocksHashesAsItsBytes)
{
    CWindowsShow windows;
    ASSERT_TRUE(PluginKitTests::MakeZip("release-big", m_work.Path() + "/big.zip"));
    const std::string sBig = ReadAll(m_work.Path() + "/big.zip");
    ASSERT_GT(sBig.size(), 3u << 20);
    const std::string sBigHash = QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(sBig));
    std::filesystem::copy_file(m_work.Path() + "/big.zip", Win::ToUtf8(Acquirer().KeptArchive(sBigHash)));
    const QM::PluginKit::SAcquireResult kept =
        Acquirer().Acquire({Source("/gone/drupal-8.0.0.zip", sBigHash)}, Plan("site"), L"Downloading Drupal");
    ASSERT_TRUE(kept.bOk);
    EXPECT_TRUE(kept.bFromKept);
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(std::filesystem::file_size(m_work.Path() + "/site/core/assets/blob.bin"), (3u << 20) + 12345);
}

TEST_F(PackageAcquirer, AFolderThatHoldsFilesIsAskedAboutAndNoLeavesItUntouched)
{
    CWindowsShow windows;
    const std::string sSite = m_work.Path() + "/busy";
    std::filesystem::create_directories(sSite);
    std::ofstream(sSite + "/index.php") << "<?php // mine\n";
    std::ofstream(sSite + "/site.qmproj") << "project";
    const std::vector<std::string> aBefore = PluginKitTests::ListTree(sSite);
    windows.m_aAnswers = {Win::IDNO};
    const QM::PluginKit::SAcquireResult no =
        Acquirer().Acquire({Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("busy"), L"Downloading Drupal");
    EXPECT_FALSE(no.bOk);
    ASSERT_EQ(windows.m_aQuestions.size(), 1u);
    EXPECT_NE(windows.m_aQuestions[0].find(L"is not empty. Unpack the release into it and replace files of the same names?"),
              std::wstring::npos);
    EXPECT_EQ(PluginKitTests::ListTree(sSite), aBefore);
    EXPECT_EQ(Requests(), 0u);

    // The project file alone is no reason to ask.
    const std::string sFresh = m_work.Path() + "/fresh";
    std::filesystem::create_directories(sFresh);
    std::ofstream(sFresh + "/site.qmproj") << "project";
    EXPECT_TRUE(
        Acquirer().Acquire({Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("fresh"), L"Downloading Drupal").bOk);
    EXPECT_EQ(windows.m_aQuestions.size(), 1u);

    // Yes, but a file stands where the release has a folder: nothing is replaced.
    std::ofstream(sSite + "/sites") << "a file where the release has a folder";
    const std::vector<std::string> aWithFile = PluginKitTests::ListTree(sSite);
    windows.m_aAnswers = {Win::IDYES};
    const QM::PluginKit::SAcquireResult clash =
        Acquirer().Acquire({Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("busy"), L"Downloading Drupal");
    EXPECT_FALSE(clash.bOk);
    ASSERT_FALSE(clash.aWarnings.empty());
    EXPECT_NE(clash.aWarnings.back().find(L"a file and a folder of the same name"), std::wstring::npos);
    EXPECT_EQ(PluginKitTests::ListTree(sSite), aWithFile);
    std::filesystem::remove(sSite + "/sites");

    windows.m_aAnswers = {Win::IDYES};
    EXPECT_TRUE(
        Acquirer().Acquire({Source("/files/drupal-8.0.0.zip", m_sHash)}, Plan("busy"), L"Downloading Drupal").bOk);
    EXPECT_EQ(ReadAll(sSite + "/index.php").substr(0, 14), "<?php echo 1;\n") << "replaced by the release's";
    EXPECT_TRUE(std::filesystem::is_regular_file(sSite + "/core/lib/Drupal.php"));
}

} // namespace PackageAcquirerTests
