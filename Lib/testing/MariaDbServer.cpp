#include "Lib/testing/MariaDbServer.h"

#include "Lib/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace QM::Testing
{

namespace
{

std::string RandomPassword()
{
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string s;
    for (int i = 0; i < 20; ++i)
        s += kAlphabet[device() % (sizeof(kAlphabet) - 1)];
    return s;
}

// A port nobody listens on now at the address: the system's choice for a socket bound to port 0.
int FreePort(const std::string& sAddress)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, sAddress.c_str(), &address.sin_addr) != 1)
    {
        close(fd);
        return 0;
    }
    socklen_t n = sizeof(address);
    int nPort = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &n) == 0)
        nPort = ntohs(address.sin_port);
    close(fd);
    return nPort;
}

std::string ReadWhole(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The server program lives in /usr/sbin, which the PATH of an ordinary account may leave out.
std::string ServerProgram()
{
    struct stat st;
    return stat("/usr/sbin/mariadbd", &st) == 0 ? "/usr/sbin/mariadbd" : "mariadbd";
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Starts a program from its argument list with the given standard streams (-1: /dev/null).
pid_t Spawn(const std::vector<std::string>& aArgs, int nIn, int nOut)
{
    std::vector<char*> argv;
    for (const std::string& s : aArgs)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (nIn >= 0)
        posix_spawn_file_actions_adddup2(&actions, nIn, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (nOut >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, nOut, 1);
        posix_spawn_file_actions_adddup2(&actions, nOut, 2);
    }
    else
    {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int nError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return nError == 0 ? pid : -1;
}

// Starts the server so that it ends with the test process: a test stopped by its time limit or
// by a crash runs no destructor, and a server left behind holds memory and a port for the rest of
// the run. The starting thread is the test's own for the server's whole life.
pid_t SpawnServer(const std::vector<std::string>& aArgs)
{
    std::vector<char*> argv;
    for (const std::string& s : aArgs)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only calls that are safe between fork and exec from here on.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    const int nNull = open("/dev/null", O_RDWR);
    if (nNull >= 0)
    {
        dup2(nNull, 0);
        dup2(nNull, 1);
        dup2(nNull, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

} // namespace

CMariaDbServer::CMariaDbServer(bool bTls, std::string sAddress) : m_bTls(bTls), m_sAddress(std::move(sAddress))
{
    std::string sTemplate = TempRoot() + "/qm_mariadb_XXXXXX";
    if (!mkdtemp(sTemplate.data()))
    {
        ADD_FAILURE() << "cannot make the server's folder";
        return;
    }
    m_sFolder = sTemplate;
    m_sAdminPassword = RandomPassword();
    m_sReaderPassword = RandomPassword();
    m_sTlsPassword = RandomPassword();
    if (!Start())
        Stop();
}

CMariaDbServer::~CMariaDbServer()
{
    Stop();
    std::error_code error;
    if (!m_sFolder.empty())
        std::filesystem::remove_all(m_sFolder, error);
}

bool CMariaDbServer::RunTool(const std::vector<std::string>& aArgs, const std::string& sInput,
                             std::string& sOutput) const
{
    int aIn[2], aOut[2];
    if (pipe2(aIn, O_CLOEXEC) != 0)
        return false;
    if (pipe2(aOut, O_CLOEXEC) != 0)
    {
        close(aIn[0]);
        close(aIn[1]);
        return false;
    }
    const pid_t pid = Spawn(aArgs, aIn[0], aOut[1]);
    close(aIn[0]);
    close(aOut[1]);
    if (pid < 0)
    {
        close(aIn[1]);
        close(aOut[0]);
        sOutput = "cannot start " + aArgs[0];
        return false;
    }
    // The statements are short: they fit the pipe while the tool has not read them yet.
    std::thread writer(
        [fd = aIn[1], &sInput]
        {
            std::size_t nDone = 0;
            while (nDone < sInput.size())
            {
                const ssize_t n = write(fd, sInput.data() + nDone, sInput.size() - nDone);
                if (n <= 0)
                    break;
                nDone += static_cast<std::size_t>(n);
            }
            close(fd);
        });
    sOutput.clear();
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(aOut[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        sOutput.append(buffer, static_cast<std::size_t>(n));
    }
    close(aOut[0]);
    writer.join();
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

namespace
{

// What is the same for every server of a test run is made once, in the temporary folder, and each
// server copies it: fnMake makes it in a new folder aside (giving the path of what it made there)
// and it is renamed into place, so that test programs starting at once never copy half of one.
// Another test program may have put its own in place meanwhile: either serves.
bool CopyMadeOnce(const std::string& sShared, const std::string& sTarget,
                  const std::function<std::string(const std::string& sAside, std::string& sOutput)>& fnMake,
                  std::string& sOutput)
{
    std::error_code error;
    if (!std::filesystem::exists(sShared, error))
    {
        std::string sAside = TempRoot() + "/qm_mariadb_make_XXXXXX";
        if (!mkdtemp(sAside.data()))
        {
            sOutput = "cannot make a folder aside for " + sShared;
            return false;
        }
        const std::string sMade = fnMake(sAside, sOutput);
        if (!sMade.empty())
            std::filesystem::rename(sMade, sShared, error);
        std::filesystem::remove_all(sAside, error);
        if (sMade.empty())
            return false;
    }
    std::filesystem::copy(sShared, sTarget, std::filesystem::copy_options::recursive, error);
    if (error)
    {
        sOutput = "cannot copy " + sShared + " to " + sTarget + ": " + error.message();
        return false;
    }
    return true;
}

} // namespace

// What mariadb-install-db makes is the same for every server of this machine's MariaDB, and a
// test run starts one in each of a hundred or so test processes (ctest runs each test in a process
// of its own): it is made once and each server copies it (some 30 MB: a few hundredths of a
// second, against half a second of processor time and a second of waiting for the installer).
// The folder's name carries the account and the server program's size and time, so that another
// MariaDB makes a new one. The redo log is made at the size the server runs with, which it would
// otherwise resize at every start.
bool CMariaDbServer::CopyInstalledData(const std::string& sData, std::string& sOutput) const
{
    struct stat server;
    if (stat(ServerProgram().c_str(), &server) != 0)
        server = {};
    const std::string sInstalled = TempRoot() + "/qm_mariadb_installed_" + std::to_string(geteuid()) + "_" +
                                   std::to_string(server.st_size) + "_" + std::to_string(server.st_mtime) + "_1";
    return CopyMadeOnce(
        sInstalled, sData,
        [this](const std::string& sAside, std::string& sOut) -> std::string
        {
            std::vector<std::string> aInstall = {"mariadb-install-db", "--no-defaults", "--datadir=" + sAside + "/data",
                                                 "--auth-root-authentication-method=socket", "--skip-test-db",
                                                 "--tmpdir=" + sAside, "--innodb-log-file-size=16M"};
            if (RunningAsRoot())
                aInstall.push_back("--user=root");
            return RunTool(aInstall, {}, sOut) ? sAside + "/data" : std::string();
        },
        sOutput);
}

// An RSA key costs openssl a fifth of a second of processor time or more to make, a good part of
// what a TLS server's start costs a test process (ctest starts one in every test of the programs
// that use one): the TLS servers of a run share one key, each signing a certificate of its own
// address with it.
bool CMariaDbServer::CopyTlsKey(const std::string& sKey, std::string& sOutput) const
{
    return CopyMadeOnce(
        TempRoot() + "/qm_mariadb_tls_key_" + std::to_string(geteuid()) + ".pem", sKey,
        [this](const std::string& sAside, std::string& sOut) -> std::string
        {
            const std::string sMade = sAside + "/key.pem";
            return RunTool({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", sMade},
                           {}, sOut)
                       ? sMade
                       : std::string();
        },
        sOutput);
}

bool CMariaDbServer::Start()
{
    const std::string sData = m_sFolder + "/data";
    std::string sOutput;
    // Temporary tables in the server's own folder: the shared temporary folder holds the same names
    // for every server the test programs start at once, and one server's clean-up removes another's.
    const std::string sTmp = m_sFolder + "/tmp";
    std::filesystem::create_directories(sTmp);
    if (!CopyInstalledData(sData, sOutput))
    {
        ADD_FAILURE() << "mariadb-install-db failed:\n" << sOutput;
        return false;
    }
    if (m_bTls)
    {
        std::filesystem::create_directory(m_sFolder + "/tls");
        const std::string sKey = m_sFolder + "/tls/key.pem";
        if (!CopyTlsKey(sKey, sOutput))
        {
            ADD_FAILURE() << "cannot make the server's key:\n" << sOutput;
            return false;
        }
        // One self-signed certificate for the server's address that is its own authority.
        if (!RunTool({"openssl", "req", "-x509", "-key", sKey, "-days", "2", "-subj", "/CN=" + m_sAddress, "-addext",
                      "subjectAltName=IP:" + m_sAddress, "-out", CaFile()},
                     {}, sOutput))
        {
            ADD_FAILURE() << "openssl req failed:\n" << sOutput;
            return false;
        }
    }
    // The port is chosen free, but another program may bind it before the server does: the
    // server then ends at once saying so, and starts again on another.
    bool bUp = false;
    for (int nTry = 0; nTry < 5 && !bUp; ++nTry)
    {
        m_nPort = FreePort(m_sAddress);
        if (m_nPort == 0)
        {
            ADD_FAILURE() << "no free port";
            return false;
        }
        std::vector<std::string> aServer = {ServerProgram(),
                                            "--no-defaults",
                                            "--datadir=" + sData,
                                            "--tmpdir=" + sTmp,
                                            "--socket=" + m_sFolder + "/s",
                                            "--port=" + std::to_string(m_nPort),
                                            "--bind-address=" + m_sAddress,
                                            "--pid-file=" + m_sFolder + "/server.pid",
                                            "--log-error=" + m_sFolder + "/server.log",
                                            "--skip-name-resolve",
                                            "--innodb-buffer-pool-size=16M",
                                            "--innodb-log-file-size=16M",
                                            "--performance-schema=OFF"};
        if (RunningAsRoot())
            aServer.push_back("--user=root");
        if (m_bTls)
        {
            aServer.push_back("--ssl-ca=" + CaFile());
            aServer.push_back("--ssl-cert=" + CaFile());
            aServer.push_back("--ssl-key=" + m_sFolder + "/tls/key.pem");
        }
        std::error_code error;
        std::filesystem::remove(m_sFolder + "/server.log", error);
        m_nPid = SpawnServer(aServer);
        if (m_nPid <= 0)
        {
            m_nPid = 0;
            ADD_FAILURE() << "cannot start mariadbd";
            return false;
        }
        // Ready once root answers over the socket.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool bEnded = false;
        while (std::chrono::steady_clock::now() < deadline)
        {
            int nStatus = 0;
            if (waitpid(m_nPid, &nStatus, WNOHANG) == m_nPid)
            {
                m_nPid = 0;
                bEnded = true;
                break;
            }
            struct stat st;
            if (stat((m_sFolder + "/s").c_str(), &st) == 0 &&
                RunTool({"mariadb", "--no-defaults", "--socket=" + m_sFolder + "/s", "-uroot", "-e", "SELECT 1"}, {},
                        sOutput))
            {
                bUp = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (bUp)
            break;
        const std::string sLog = ReadWhole(m_sFolder + "/server.log");
        if (!bEnded || sLog.find("Address already in use") == std::string::npos)
        {
            ADD_FAILURE() << "mariadbd did not come up:\n" << sLog;
            return false;
        }
    }
    if (!bUp)
    {
        ADD_FAILURE() << "mariadbd found no free port in five tries";
        return false;
    }
    bool bOk = false;
    const std::string sHost = "'@'" + m_sAddress + "'";
    Sql("CREATE USER 'qm_admin" + sHost + " IDENTIFIED BY '" + m_sAdminPassword +
            "';\n"
            "GRANT ALL PRIVILEGES ON *.* TO 'qm_admin" +
            sHost +
            " WITH GRANT OPTION;\n"
            "CREATE DATABASE " +
            std::string(ReaderDatabase()) +
            ";\n"
            "CREATE USER 'qm_reader" +
            sHost + " IDENTIFIED BY '" + m_sReaderPassword +
            "';\n"
            "GRANT SELECT ON " +
            ReaderDatabase() + ".* TO 'qm_reader" + sHost +
            ";\n"
            "CREATE USER 'qm_tls" +
            sHost + " IDENTIFIED BY '" + m_sTlsPassword +
            "' REQUIRE SSL;\n"
            "GRANT ALL PRIVILEGES ON *.* TO 'qm_tls" +
            sHost + ";\n",
        &bOk);
    return bOk;
}

std::string CMariaDbServer::NonLoopbackAddress()
{
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return {};
    std::string sFound;
    for (const ifaddrs* p = pList; p && sFound.empty(); p = p->ifa_next)
    {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET || (p->ifa_flags & IFF_LOOPBACK) ||
            !(p->ifa_flags & IFF_UP))
            continue;
        char sz[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr, sz, sizeof(sz)))
            sFound = sz;
    }
    freeifaddrs(pList);
    return sFound;
}

void CMariaDbServer::Stop()
{
    if (m_nPid <= 0)
        return;
    kill(m_nPid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int nStatus = 0;
    while (waitpid(m_nPid, &nStatus, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, &nStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_nPid = 0;
}

std::string CMariaDbServer::Sql(const std::string& sStatements, bool* pOk) const
{
    std::string sOutput;
    const bool bOk = IsRunning() && RunTool({"mariadb", "--no-defaults", "--socket=" + m_sFolder + "/s", "-uroot",
                                             "--batch", "--skip-column-names", "--raw",
                                             "--default-character-set=utf8mb4"},
                                            sStatements, sOutput);
    if (!bOk)
        ADD_FAILURE() << "the statements failed:\n" << sStatements << "\n" << sOutput;
    if (pOk)
        *pOk = bOk;
    return sOutput;
}

std::string CMariaDbServer::NewDatabase(const std::string& sPrefix)
{
    const std::string sName = sPrefix + "_" + std::to_string(++m_nDatabases);
    Sql("CREATE DATABASE `" + sName + "` CHARACTER SET utf8mb4;");
    return sName;
}

std::vector<long> CMariaDbServer::ConnectionIdsOf(const std::string& sUser) const
{
    std::vector<long> a;
    // The name as a string literal: a quote or backslash in it stays part of the name.
    std::string sLiteral = "'";
    for (const char c : sUser)
    {
        if (c == '\'' || c == '\\')
            sLiteral += '\\';
        sLiteral += c;
    }
    sLiteral += "'";
    std::istringstream lines(
        Sql("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = " + sLiteral + " ORDER BY ID;"));
    for (std::string sLine; std::getline(lines, sLine);)
        if (!sLine.empty())
            a.push_back(std::atol(sLine.c_str()));
    return a;
}

} // namespace QM::Testing
