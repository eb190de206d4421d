#pragma once
// What the engine's tests run it with: php-cli loading the built engine from a private ini in a
// 0700 temporary folder, and a test IDE built on the channel code, which listens, proves the key
// and reads the stop reports into records.

#include "Lib/dbgchannel/Channel.h"
#include "Lib/dbgchannel/Handshake.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::Stepper::Engine::Test
{

// The built engine and the php-cli to load it; empty when the engine is not built.
const std::string& EnginePath();
const std::string& PhpBinary();
// GTEST_SKIP()s the test when there is no engine.
#define QM_REQUIRE_ENGINE()                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        if (::QM::Stepper::Engine::Test::EnginePath().empty())                                               \
            GTEST_SKIP() << "the PHP debugger engine is not built (no php-config of PHP 8.2)";                \
    } while (false)

// The key the tests set up, as the ini holds it (64 hex digits).
extern const char kKeyHex[];

// A private folder (mode 0700) with the run's php.ini and fixture scripts; removed at the end.
class CPhpFolder
{
public:
    CPhpFolder();
    ~CPhpFolder();
    CPhpFolder(const CPhpFolder&) = delete;
    CPhpFolder& operator=(const CPhpFolder&) = delete;

    const std::string& Path() const { return m_sPath; }
    // Writes a file in the folder; returns its path.
    std::string Write(const std::string& sName, const std::string& sText) const;
    // The ini: the engine (unless bEngine is false), and the lines given.
    void WriteIni(const std::vector<std::string>& aLines, bool bEngine = true) const;
    // The ini for a run against the IDE at nPort with the test key.
    void WriteIniFor(int nPort) const { WriteIni({"qmport=" + std::to_string(nPort), std::string("qmkey=") + kKeyHex}); }

private:
    std::string m_sPath;
};

struct SPhpResult
{
    int nExit = -1;
    std::string sOut;
    std::string sErr;
    bool bTimedOut = false;
};

// php-cli running in the background with the folder's ini (-c) and only its conf.d scanned.
class CPhpProcess
{
public:
    CPhpProcess(const CPhpFolder& folder, const std::vector<std::string>& aArguments);
    ~CPhpProcess();
    // Waits for the end (killing it after nTimeoutMs).
    SPhpResult Wait(int nTimeoutMs = 20000);
    // Asks the program and every process it started to end, then waits for it.
    SPhpResult Stop();
    int Pid() const { return m_nPid; }

private:
    const CPhpFolder& m_folder;
    int m_nPid = -1;
    std::string m_sOutFile, m_sErrFile;
};

// Runs php to its end.
SPhpResult RunPhp(const CPhpFolder& folder, const std::vector<std::string>& aArguments, int nTimeoutMs = 20000);

struct SRecord
{
    std::string sName;
    std::string sType;
    std::string sValue;
    std::string sId; // empty without one
    bool bTruncated = false;
    std::vector<SRecord> aChildren;

    const SRecord* Find(const std::string& sChild) const;
    std::vector<std::string> Names() const;
};

struct SFrame
{
    std::string sName;
    std::string sFile;
    long nLine = 0;
    bool bGlobals = false;
    SRecord variables; // its children are the frame's records
};

struct SStop
{
    std::string sFile;
    long nLine = 0;
    std::vector<SFrame> aFrames;
    std::string sText; // the report as it came
};

// Reads a stop report; false (with the reason in sError) when it is not one.
bool ParseStopReport(const std::string& sText, SStop& stop, std::string& sError);

// The IDE: listens on 127.0.0.1 at a free port and takes one engine connection after another.
class CTestIde
{
public:
    // Listens at nPort (0: a free one); Port() is 0 when that port is taken.
    explicit CTestIde(int nPort = 0);
    ~CTestIde();
    int Port() const { return m_nPort; }

    // Waits for the engine to connect and proves the key (the test key, or the one given in hex).
    bool Accept(int nTimeoutMs = 10000);
    QM::DbgChannel::EHandshake Handshake(const std::string& sKeyHex = kKeyHex);
    // Accept and Handshake, then answers the version message with the first command.
    bool Start(const std::string& sWord, const std::vector<std::pair<std::string, int>>& aBreakpoints = {});

    // The next message; bOk false when the connection closed or nothing came in time.
    std::string Receive(bool& bOk, int nTimeoutMs = 10000);
    // The next message, which must be a stop report.
    SStop ReceiveStop(int nTimeoutMs = 10000);
    // Expects <debugger state="EndScript"/>.
    bool ReceiveEndScript(int nTimeoutMs = 10000);
    void Send(const std::string& sText);
    // Several messages in one write, so that they arrive together.
    void SendTogether(const std::vector<std::string>& aTexts);
    void Step(const std::string& sWord, const std::vector<std::pair<std::string, int>>& aBreakpoints = {});
    // Closes the connection, but keeps listening.
    void Disconnect();
    bool Connected() const { return m_pChannel != nullptr; }
    // Whether the engine has closed its end (nothing but the end of the stream waits).
    bool PeerClosed(int nTimeoutMs = 5000);

    static std::string Breakpoints(const std::vector<std::pair<std::string, int>>& aBreakpoints);

private:
    int m_nListener = -1;
    int m_nPort = 0;
    int m_nConnection = -1; // the descriptor under m_pChannel
    std::unique_ptr<QM::DbgChannel::CChannel> m_pChannel;
};

// One script in a folder whose ini points at a test IDE, running in php.
struct SDebugScript
{
    CPhpFolder folder;
    CTestIde ide;
    std::string sScript;
    CPhpProcess php;
    SDebugScript(const std::string& sName, const std::string& sText)
        : sScript(Prepare(folder, ide, sName, sText)), php(folder, {sScript})
    {
    }
    // Answers the stop with "continue" and expects the end of the script, with its output and exit 0.
    void ContinueToEnd(const std::string& sOutput);

private:
    static std::string Prepare(const CPhpFolder& folder, const CTestIde& ide, const std::string& sName,
                               const std::string& sText)
    {
        folder.WriteIniFor(ide.Port());
        return folder.Write(sName, sText);
    }
};

// A port nothing listens at, which no other process is given while this one runs.
int FreePort();
// A GET of the path from a web server at 127.0.0.1:nPort: the whole response, empty on a failure.
std::string HttpGet(int nPort, const std::string& sPath);
// Waits until something accepts connections at the port.
bool WaitForListener(int nPort, int nTimeoutMs = 10000);

// Base64 as the records carry it.
std::string DecodeBase64(const std::string& sText);

} // namespace QM::Stepper::Engine::Test
