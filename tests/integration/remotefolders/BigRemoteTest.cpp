// Large remote files through the component as the program loads it: a download goes to disk as
// it arrives (the process does not hold the file), and one that breaks off leaves the old file.

#include "Lib/testing/PumpUntil.h"
#include "Wanderbox/Components/RemoteClient.h"
#include "tests/integration/remotefolders/RemoteHost.h"

#include <fstream>

namespace
{

using namespace RemoteTest;
namespace fs = std::filesystem;

// The resident set of this process in bytes, as the kernel counts it.
long long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string sLine;
    while (std::getline(status, sLine))
        if (sLine.rfind("VmRSS:", 0) == 0)
            return std::atoll(sLine.c_str() + 6) * 1024;
    return 0;
}

class BigRemote : public CRemoteFixture
{
};

// 100 MB come down while the user-interface thread samples the resident set: it grows by far
// less than the file (a download held in memory grew it by more than the file's size).
TEST_F(BigRemote, AHundredMegabyteDownloadStreamsToDisk)
{
    CFtpServer server;
    constexpr std::size_t kSize = 100u << 20;
    {
        fs::create_directories(server.Root() / "www");
        std::ofstream out(server.Root() / "www" / "big.bin", std::ios::binary);
        std::string sBlock(1 << 20, '\0');
        for (std::size_t i = 0; i < kSize / sBlock.size(); ++i)
        {
            for (std::size_t j = 0; j < sBlock.size(); j += 4096)
                sBlock[j] = char(i + j / 4096);
            out.write(sBlock.data(), std::streamsize(sBlock.size()));
        }
    }
    QM::Explorer::IExplorerSession* pSession = Session(Ftp(server));
    ASSERT_NE(pSession, nullptr);
    QM::Testing::CTempFolder local("qm_bigremote_local");
    const fs::path project = fs::path(local.Path()) / "project";
    WriteBytes(project / "big.bin", "the old content");

    const long long nBefore = ResidentBytes();
    long long nPeak = nBefore;
    pSession->Download({{W(project), L"", 1}, {W(project / "big.bin"), L"/www/big.bin", 0}});
    QElapsedTimer timer;
    timer.start();
    while (m_aReports.empty() && timer.elapsed() < 240000)
    {
        QM::Testing::PumpPass();
        nPeak = std::max(nPeak, ResidentBytes());
        QM::Testing::Pump(5);
    }
    ASSERT_EQ(m_aReports.size(), 1u) << "the download did not end";
    EXPECT_EQ(m_aReports[0].Failed(), 0u) << Win::ToUtf8(QM::Wanderbox::ReportSummary(m_aReports[0]));
    EXPECT_EQ(fs::file_size(project / "big.bin"), kSize);
    EXPECT_TRUE(ReadBytes(project / "big.bin") == ReadBytes(server.Root() / "www" / "big.bin"));
    RecordProperty("resident_growth_bytes", std::to_string(nPeak - nBefore));
    EXPECT_LT(nPeak - nBefore, 32ll << 20) << "resident growth in bytes";
    for (const auto& entry : fs::directory_iterator(project))
        EXPECT_EQ(entry.path().filename(), "big.bin") << "nothing beside the file";
}

// The server stops sending in the middle of a file that is there locally already: the stall
// time ends the download with a failure, the old file keeps its bytes and no temporary file is
// left beside it.
TEST_F(BigRemote, ADownloadThatBreaksOffLeavesTheOldFile)
{
    CFtpServer server({L"--stall"});
    WriteBytes(server.Root() / "www" / "page.php", std::string(4 << 20, 'n'));
    QM::Testing::CTempFolder local("qm_bigremote_local");
    const fs::path project = fs::path(local.Path()) / "project";
    WriteBytes(project / "page.php", "the old content");
    QM::Wanderbox::CRemoteClient client(Ftp(server), CWanderboxComponent::KnownHostsFile(), nullptr,
                                        QM::Wanderbox::SClientTimes{5000, 2});
    const STransferReport report =
        QM::Wanderbox::RunDownload(client, {{W(project), L"", 1}, {W(project / "page.php"), L"/www/page.php", 0}}, nullptr);
    ASSERT_EQ(report.aEntries.size(), 2u);
    EXPECT_FALSE(report.aEntries[1].bOk);
    EXPECT_FALSE(report.aEntries[1].sReason.empty());
    EXPECT_EQ(ReadBytes(project / "page.php"), "the old content");
    for (const auto& entry : fs::directory_iterator(project))
        EXPECT_EQ(entry.path().filename(), "page.php") << "nothing beside the file";
}

} // namespace
