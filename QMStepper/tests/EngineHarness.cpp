#include "QMStepper/tests/EngineHarness.h"

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"

#include "Lib/dbgchannel/Frame.h"
#include "Lib/dbgchannel/Messages.h"
#include "Lib/dbgchannel/XmlText.h"
#include "Lib/helpers/Base64.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QM::Stepper::Engine::Test
{

using QM::DbgChannel::EFrame;
using QM::DbgChannel::EHandshake;

const char kKeyHex[] = "8f0e2a6b4c1d39e75a02b6c8d4e1f30718293a4b5c6d7e8f9012a3b4c5d6e7f8";

const std::string& EnginePath()
{
    static const std::string s(QM_TEST_PHP_ENGINE);
    return s;
}

const std::string& PhpBinary()
{
    static const std::string s(QM_TEST_PHP_BINARY);
    return s;
}

namespace
{

std::string ReadFile(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// --- the folder and the process ---

CPhpFolder::CPhpFolder()
{
    char szTemplate[] = "/tmp/qm-engine-XXXXXX";
    const char* pszPath = ::mkdtemp(szTemplate); // mode 0700
    EXPECT_NE(pszPath, nullptr);
    m_sPath = pszPath ? pszPath : "/tmp";
    std::filesystem::create_directory(m_sPath + "/conf.d");
}

CPhpFolder::~CPhpFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_sPath, error);
}

std::string CPhpFolder::Write(const std::string& sName, const std::string& sText) const
{
    const std::string sPath = m_sPath + "/" + sName;
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
    return sPath;
}

void CPhpFolder::WriteIni(const std::vector<std::string>& aLines, bool bEngine) const
{
    std::string sText;
    if (bEngine)
        sText += "extension=" + EnginePath() + "\n";
    for (const std::string& sLine : aLines)
        sText += sLine + "\n";
    Write("php.ini", sText);
}

CPhpProcess::CPhpProcess(const CPhpFolder& folder, const std::vector<std::string>& aArguments) : m_folder(folder)
{
    static int s_nRun = 0;
    const std::string sRun = std::to_string(++s_nRun);
    m_sOutFile = folder.Path() + "/out" + sRun + ".txt";
    m_sErrFile = folder.Path() + "/err" + sRun + ".txt";

    std::vector<std::string> aArgs{PhpBinary(), "-c", folder.Path()};
    aArgs.insert(aArgs.end(), aArguments.begin(), aArguments.end());
    std::vector<char*> argv;
    for (std::string& s : aArgs)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<std::string> aEnv;
    for (char** p = environ; *p; ++p)
        if (std::strncmp(*p, "PHP_INI_SCAN_DIR=", 17) != 0 && std::strncmp(*p, "PHPRC=", 6) != 0)
            aEnv.emplace_back(*p);
    aEnv.push_back("PHP_INI_SCAN_DIR=" + folder.Path() + "/conf.d");
    std::vector<char*> envp;
    for (std::string& s : aEnv)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_sOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_sErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Its own process group: a web server started with workers forks them, and they must end
    // with it rather than outlive the test.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t nPid = -1;
    const int nError = ::posix_spawn(&nPid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(nError, 0) << "cannot start " << argv[0];
    m_nPid = nError == 0 ? int(nPid) : -1;
}

CPhpProcess::~CPhpProcess()
{
    if (m_nPid > 0)
    {
        // The group while its leader is not yet reaped, so the number cannot name another group.
        ::kill(-m_nPid, SIGKILL);
        ::waitpid(m_nPid, nullptr, 0);
    }
}

SPhpResult CPhpProcess::Stop()
{
    if (m_nPid > 0)
        ::kill(-m_nPid, SIGTERM);
    return Wait();
}

SPhpResult CPhpProcess::Wait(int nTimeoutMs)
{
    SPhpResult result;
    if (m_nPid <= 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    int nStatus = 0;
    for (;;)
    {
        const pid_t n = ::waitpid(m_nPid, &nStatus, WNOHANG);
        if (n == m_nPid)
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(-m_nPid, SIGKILL);
            ::waitpid(m_nPid, &nStatus, 0);
            result.bTimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_nPid = -1;
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    result.sOut = ReadFile(m_sOutFile);
    result.sErr = ReadFile(m_sErrFile);
    return result;
}

SPhpResult RunPhp(const CPhpFolder& folder, const std::vector<std::string>& aArguments, int nTimeoutMs)
{
    CPhpProcess process(folder, aArguments);
    return process.Wait(nTimeoutMs);
}

// --- the stop report ---

std::string DecodeBase64(const std::string& sText)
{
    return QM::Base64::DecodeLenient(std::wstring(sText.begin(), sText.end()));
}

const SRecord* SRecord::Find(const std::string& sChild) const
{
    for (const SRecord& child : aChildren)
        if (child.sName == sChild)
            return &child;
    return nullptr;
}

std::vector<std::string> SRecord::Names() const
{
    std::vector<std::string> a;
    for (const SRecord& child : aChildren)
        a.push_back(child.sName);
    return a;
}

namespace
{

std::string Attribute(const QM::DbgChannel::SXmlElement& element, const char* pszName)
{
    const std::string* p = element.FindAttribute(pszName);
    return p ? *p : std::string();
}

void ReadRecords(const QM::DbgChannel::SXmlElement& element, SRecord& parent)
{
    for (const auto& child : element.aChildren)
    {
        SRecord record;
        record.sName = DecodeBase64(Attribute(child, "name"));
        record.sType = Attribute(child, "type");
        record.sValue = DecodeBase64(Attribute(child, "value"));
        record.sId = Attribute(child, "id");
        record.bTruncated = Attribute(child, "truncated") == "1";
        ReadRecords(child, record);
        parent.aChildren.push_back(std::move(record));
    }
}

} // namespace

bool ParseStopReport(const std::string& sText, SStop& stop, std::string& sError)
{
    QM::DbgChannel::SMessage message;
    if (!QM::DbgChannel::ReadMessage(sText, message, sError))
        return false;
    if (message.eKind != QM::DbgChannel::EMessageKind::StopReport)
    {
        sError = "not a stop report: " + sText.substr(0, 200);
        return false;
    }
    stop.sText = sText;
    stop.sFile = message.sFile;
    stop.nLine = QM::DbgChannel::ParseLineNumber(message.sLine);
    QM::DbgChannel::SXmlElement stack;
    if (!QM::DbgChannel::ParseXml("<stack>" + message.sCallStack + "</stack>", stack, sError))
        return false;
    for (const auto& function : stack.aChildren)
    {
        SFrame frame;
        frame.sName = Attribute(function, "name");
        frame.sFile = Attribute(function, "filename");
        frame.nLine = QM::DbgChannel::ParseLineNumber(Attribute(function, "line"));
        frame.bGlobals = Attribute(function, "globals") == "TRUE";
        QM::DbgChannel::SXmlElement variables;
        if (!QM::DbgChannel::ParseXml(function.sText, variables, sError))
            return false;
        ReadRecords(variables, frame.variables);
        stop.aFrames.push_back(std::move(frame));
    }
    return true;
}

// --- the IDE ---

CTestIde::CTestIde(int nPort)
{
    m_nListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int nOn = 1;
    ::setsockopt(m_nListener, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(nPort));
    if (::bind(m_nListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        EXPECT_NE(nPort, 0) << std::strerror(errno);
        return;
    }
    EXPECT_EQ(::listen(m_nListener, 5), 0);
    socklen_t n = sizeof address;
    ::getsockname(m_nListener, reinterpret_cast<sockaddr*>(&address), &n);
    m_nPort = ntohs(address.sin_port);
}

CTestIde::~CTestIde()
{
    m_pChannel.reset();
    ::close(m_nListener);
}

bool CTestIde::Accept(int nTimeoutMs)
{
    pollfd p{m_nListener, POLLIN, 0};
    if (::poll(&p, 1, nTimeoutMs) != 1)
        return false;
    const int fd = ::accept4(m_nListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    m_nConnection = fd;
    m_pChannel = std::make_unique<QM::DbgChannel::CChannel>(nullptr, WrapSocket(fd));
    return true;
}

EHandshake CTestIde::Handshake(const std::string& sKeyHex)
{
    const auto key = QM::DbgChannel::ParseKey(sKeyHex);
    return QM::DbgChannel::RunIdeHandshake(*m_pChannel, key ? *key : std::string(32, 'x'), &EngineRandom);
}

bool CTestIde::Start(const std::string& sWord, const std::vector<std::pair<std::string, int>>& aBreakpoints)
{
    if (!Accept() || Handshake() != EHandshake::Passed)
        return false;
    Send(QM::DbgChannel::BuildFirstCommand(sWord, Breakpoints(aBreakpoints)));
    return true;
}

void SDebugScript::ContinueToEnd(const std::string& sOutput)
{
    ide.Step("continue");
    EXPECT_TRUE(ide.ReceiveEndScript());
    const SPhpResult result = php.Wait();
    EXPECT_EQ(result.sOut, sOutput);
    EXPECT_EQ(result.nExit, 0);
}

std::string CTestIde::Breakpoints(const std::vector<std::pair<std::string, int>>& aBreakpoints)
{
    std::string s;
    for (const auto& [sFile, nLine] : aBreakpoints)
        s += QM::DbgChannel::BuildBreakpoint(sFile, nLine);
    return s;
}

std::string CTestIde::Receive(bool& bOk, int nTimeoutMs)
{
    bOk = false;
    if (!m_pChannel)
        return {};
    EFrame eFrame;
    std::string s = m_pChannel->Receive(nTimeoutMs, eFrame);
    bOk = eFrame == EFrame::Message;
    return s;
}

SStop CTestIde::ReceiveStop(int nTimeoutMs)
{
    SStop stop;
    bool bOk;
    const std::string sText = Receive(bOk, nTimeoutMs);
    std::string sError;
    EXPECT_TRUE(bOk) << "no stop report came";
    if (bOk)
    {
        EXPECT_TRUE(ParseStopReport(sText, stop, sError)) << sError << "\n" << sText.substr(0, 2000);
    }
    return stop;
}

bool CTestIde::ReceiveEndScript(int nTimeoutMs)
{
    bool bOk;
    const std::string sText = Receive(bOk, nTimeoutMs);
    EXPECT_EQ(sText, QM::DbgChannel::BuildEndScript());
    return bOk && sText == QM::DbgChannel::BuildEndScript();
}

void CTestIde::Send(const std::string& sText)
{
    if (m_pChannel)
        m_pChannel->Send(sText);
}

void CTestIde::SendTogether(const std::vector<std::string>& aTexts)
{
    std::string sBytes;
    for (const std::string& sText : aTexts)
        sBytes += QM::DbgChannel::FrameHeader(std::int32_t(sText.size())) + sText;
    ASSERT_TRUE(m_pChannel);
    EXPECT_EQ(::send(m_nConnection, sBytes.data(), sBytes.size(), MSG_NOSIGNAL), ssize_t(sBytes.size()));
}

void CTestIde::Step(const std::string& sWord, const std::vector<std::pair<std::string, int>>& aBreakpoints)
{
    Send(QM::DbgChannel::BuildStepCommand(sWord, Breakpoints(aBreakpoints)));
}

void CTestIde::Disconnect()
{
    m_pChannel.reset();
    m_nConnection = -1;
}

bool CTestIde::PeerClosed(int nTimeoutMs)
{
    if (!m_pChannel)
        return true;
    for (;;)
    {
        EFrame eFrame;
        const std::string s = m_pChannel->Receive(nTimeoutMs, eFrame);
        if (eFrame != EFrame::Message)
            return eFrame == EFrame::Failed;
        if (!s.empty())
            ADD_FAILURE() << "unexpected message " << s.substr(0, 200);
    }
}

int FreePort()
{
    // Held by a socket that never listens, with SO_REUSEADDR, until the process ends: php -S, a
    // test IDE or the program's session binds it beside that socket, and the system gives it to
    // no other process meanwhile (a probe closed again would hand it to the next test process that
    // asks). The same as Lib/testing/ReservedPort.h, which the engine's folder may not include.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int nOn = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    const bool bHeld = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn) == 0 &&
                       ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength) == 0;
    EXPECT_TRUE(bHeld) << std::strerror(errno);
    return bHeld ? ntohs(address.sin_port) : 0;
}

namespace
{

int ConnectTo(int nPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(nPort));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string HttpGet(int nPort, const std::string& sPath)
{
    const int fd = ConnectTo(nPort);
    if (fd < 0)
        return {};
    const std::string sRequest = "GET " + sPath + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, sRequest.data(), sRequest.size(), MSG_NOSIGNAL);
    std::string sResponse;
    char buffer[4096];
    for (;;)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        sResponse.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return sResponse;
}

bool WaitForListener(int nPort, int nTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const int fd = ConnectTo(nPort);
        if (fd >= 0)
        {
            ::close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace QM::Stepper::Engine::Test
