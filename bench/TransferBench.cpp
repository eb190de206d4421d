// Uploads a folder's files over one connection as the remote-folder component does, for
// bench/transfer.sh: the same client and transfer list as Upload, without the host's windows.
//
// Usage: bench_transfer ftp|sftp HOST PORT USER PASSWORD KEYFILE LOCAL_FOLDER REMOTE_ROOT
// Prints the seconds the list took and exits 1 when an entry failed.

#include "Wanderbox/Components/RemoteClient.h"
#include "Wanderbox/Components/Transfers.h"
#include "Win/CodePage.h"

#include <chrono>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 9)
    {
        std::cerr << "usage: bench_transfer ftp|sftp HOST PORT USER PASSWORD KEYFILE LOCAL_FOLDER REMOTE_ROOT\n";
        return 2;
    }
    QM::Wanderbox::SConnection c;
    c.eProtocol = std::string(argv[1]) == "sftp" ? QM::Wanderbox::EProtocol::Sftp : QM::Wanderbox::EProtocol::Ftp;
    c.sHost = Win::FromUtf8(argv[2]);
    c.nPort = std::atoi(argv[3]);
    c.sUser = Win::FromUtf8(argv[4]);
    c.sPassword = Win::FromUtf8(argv[5]);
    c.sKeyFile = Win::FromUtf8(argv[6]);
    const std::filesystem::path local = argv[7];
    const std::wstring sRoot = QM::Wanderbox::WithSlash(Win::FromUtf8(argv[8]));

    // The list the upload command makes: the root first, then each folder before its files.
    std::vector<QM::Explorer::STransferEntry> aList{{sRoot, sRoot, 1}};
    std::vector<std::filesystem::path> aPaths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(local))
        aPaths.push_back(entry.path());
    std::sort(aPaths.begin(), aPaths.end());
    for (const auto& path : aPaths)
        aList.push_back({Win::FromUtf8(path.string()),
                         sRoot + Win::FromUtf8(std::filesystem::relative(path, local).string()),
                         std::filesystem::is_directory(path) ? 1 : 0});

    QM::Wanderbox::CRemoteClient client(c, Win::FromUtf8(std::string(std::getenv("HOME")) + "/.ssh/known_hosts"),
                                        [](const std::wstring&, const std::wstring&) { return true; });
    const auto tStart = std::chrono::steady_clock::now();
    const QM::Wanderbox::STransferReport report = QM::Wanderbox::RunUpload(client, aList, {});
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::cout << dSeconds << "\n";
    if (report.Failed() > 0)
    {
        std::cerr << Win::ToUtf8(QM::Wanderbox::ReportSummary(report)) << "\n";
        return 1;
    }
    return 0;
}
