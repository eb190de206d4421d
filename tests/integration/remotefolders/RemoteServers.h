#pragma once
// Real servers on loopback for the remote-folder tests, each started by the test that needs it
// and stopped with it: an FTP server of pyftpdlib over a folder of the test's own, and OpenSSH's
// sshd serving SFTP from a configuration made in a temporary folder.

#include "Lib/testing/ReservedPort.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Process.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <pwd.h>

namespace RemoteTest
{

inline std::string Source(const char* pszName)
{
    return std::string(QM_REMOTE_TEST_SOURCE) + "/" + pszName;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Listens(int nPort)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(nPort));
    return socket.waitForConnected(200);
}

// A port nobody listens on now: bound to port 0 and let go.
inline int FreePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

inline std::string UserName()
{
    const passwd* pw = ::getpwuid(::getuid());
    return pw ? pw->pw_name : "root";
}

class CFtpServer
{
public:
    static constexpr const char* kUser = "webmaster";
    static constexpr const char* kPassword = "p\xc3\xa4ss word";

    // Flags: "--slow", "--hostile". A password of its own keeps a test's secret apart from the
    // ones other tests of the program stored.
    explicit CFtpServer(std::vector<std::wstring> aFlags = {}, const char* pszPassword = kPassword)
    {
        std::filesystem::create_directories(Root());
        Win::SProcessOptions options;
        options.aArgs = {L"/usr/bin/python3", Win::FromUtf8(Source("ftp_server.py")), Win::FromUtf8(Root().string()),
                         Win::FromUtf8(kUser), Win::FromUtf8(pszPassword)};
        options.aArgs.insert(options.aArgs.end(), aFlags.begin(), aFlags.end());
        options.bPipeStdout = true;
        m_process.Start(options);
        std::string sOut;
        QElapsedTimer timer;
        timer.start();
        while (sOut.find('\n') == std::string::npos && timer.elapsed() < 15000)
            if (!m_process.ReadOutput(&sOut, nullptr, 200))
                break;
        if (sOut.rfind("PORT ", 0) == 0)
            m_nPort = std::atoi(sOut.c_str() + 5);
        EXPECT_GT(m_nPort, 0) << "the FTP server did not start: " << sOut;
    }
    ~CFtpServer() { m_process.Kill(); }
    int Port() const { return m_nPort; }
    std::filesystem::path Root() const { return std::filesystem::path(m_folder.Path()) / "root"; }
    void Kill() { m_process.Kill(); }

private:
    QM::Testing::CTempFolder m_folder;
    Win::CProcess m_process;
    int m_nPort = 0;
};

class CSftpServer
{
public:
    // sExtraConfig: lines added to sshd_config (a key type the server accepts, its login grace
    // time).
    explicit CSftpServer(std::string sExtraConfig = {}) : m_sExtraConfig(std::move(sExtraConfig))
    {
        std::filesystem::create_directories(Root());
        std::filesystem::create_directories("/run/sshd"); // sshd's privilege separation, as root
        KeyGen("host_a");
        KeyGen("host_b");
        KeyGen("client");
        std::filesystem::copy_file(Dir() / "client.pub", Dir() / "authorized_keys");
        Start("host_a");
    }
    ~CSftpServer() { m_pProcess->Kill(); }

    // Stops the server and starts it again on the same port with the other host key.
    void Restart(const char* pszHostKey)
    {
        m_pProcess->Kill();
        m_pProcess->Wait(5000);
        Start(pszHostKey);
    }
    int Port() const { return m_nPort; }
    std::filesystem::path Root() const { return Dir() / "root"; }
    std::wstring ClientKey() const { return Win::FromUtf8((Dir() / "client").string()); }
    std::filesystem::path Dir() const { return m_folder.Path(); }

    // A client key of the type given ("rsa", "ed25519", "ecdsa"), encrypted with the passphrase
    // when there is one, and taken by the server when bAuthorize.
    std::wstring MakeClientKey(const char* pszName, const char* pszType, const std::string& sPassphrase,
                               bool bAuthorize = true)
    {
        KeyGen(pszName, pszType, sPassphrase);
        if (bAuthorize)
            std::ofstream(Dir() / "authorized_keys", std::ios::app) << ReadBytes(Dir() / (std::string(pszName) + ".pub"));
        return Win::FromUtf8((Dir() / pszName).string());
    }

private:
    void KeyGen(const char* pszName, const char* pszType = "ed25519", const std::string& sPassphrase = {})
    {
        Win::SProcessOptions options;
        options.aArgs = {L"ssh-keygen", L"-q", L"-t", Win::FromUtf8(pszType), L"-N", Win::FromUtf8(sPassphrase), L"-f",
                         Win::FromUtf8((Dir() / pszName).string())};
        options.bPipeStderr = true;
        const Win::SProcessResult result = Win::RunProcess(options);
        ASSERT_EQ(result.nExitCode, 0) << result.sErr;
    }
    // sshd on the port (one held for this test process at the first start, so no other program is
    // given it before sshd binds it; a restart keeps it). Up means the pid file, which sshd writes
    // once it listens, and a connection.
    void Start(const char* pszHostKey)
    {
        if (m_nPort == 0)
            m_nPort = QM::Testing::ReservedPort();
        const std::filesystem::path pidFile = Dir() / "sshd.pid";
        const std::filesystem::path log = Dir() / "sshd.log";
        std::error_code ec;
        std::filesystem::remove(pidFile, ec);
        const std::filesystem::path config = Dir() / "sshd_config";
        std::ofstream(config) << "Port " << m_nPort << "\n"
                              << "ListenAddress 127.0.0.1\n"
                              << "HostKey " << (Dir() / pszHostKey).string() << "\n"
                              << "AuthorizedKeysFile " << (Dir() / "authorized_keys").string() << "\n"
                              << "PidFile " << pidFile.string() << "\n"
                              << "UsePAM no\nStrictModes no\nPermitRootLogin yes\nPasswordAuthentication yes\n"
                              << "KbdInteractiveAuthentication no\nLogLevel ERROR\n"
                              << "Subsystem sftp internal-sftp\n"
                              << m_sExtraConfig;
        Win::SProcessOptions options;
        options.aArgs = {L"/usr/sbin/sshd", L"-D", L"-E", Win::FromUtf8(log.string()), L"-f",
                         Win::FromUtf8(config.string()), L"-p", std::to_wstring(m_nPort)};
        m_pProcess = std::make_unique<Win::CProcess>();
        m_pProcess->Start(options);
        QElapsedTimer timer;
        timer.start();
        const auto Up = [&] { return std::filesystem::exists(pidFile) && Listens(m_nPort); };
        while (m_pProcess->IsRunning() && !Up() && timer.elapsed() < 10000)
            ::usleep(50000);
        EXPECT_TRUE(m_pProcess->IsRunning() && Up()) << "sshd did not start on port " << m_nPort << ": "
                                                     << ReadBytes(log);
    }

    std::string m_sExtraConfig;
    QM::Testing::CTempFolder m_folder;
    std::unique_ptr<Win::CProcess> m_pProcess;
    int m_nPort = 0;
};

} // namespace RemoteTest
