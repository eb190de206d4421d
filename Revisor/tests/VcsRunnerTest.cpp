// The runner with the real tools: git, Mercurial and Subversion on repositories each test makes
// in a folder of its own, with the commands built as the menu builds them. Commit messages that a
// shell or an option parser would take apart reach the history exactly as typed.

#include "Revisor/Components/VcsCommand.h"
#include "Revisor/Components/VcsRunner.h"
#include "Lib/testing/RunTool.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{

using namespace QM::Revisor;
using VS = std::vector<std::wstring>;
namespace fs = std::filesystem;

// A home of the tests' own, with a user name and e-mail for git and Mercurial.
class CHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_pHome = std::make_unique<QM::Testing::CTempFolder>("qm_vcs_home");
        setenv("HOME", m_pHome->Path().c_str(), 1);
        unsetenv("GIT_DIR");
        unsetenv("HGRCPATH");
        setenv("LANG", "C.UTF-8", 1);
        std::ofstream(m_pHome->Path() + "/.gitconfig")
            << "[user]\n\tname = Test User\n\temail = test@example.org\n[init]\n\tdefaultBranch = main\n";
        std::ofstream(m_pHome->Path() + "/.hgrc") << "[ui]\nusername = Test User <test@example.org>\n";
    }
    void TearDown() override { m_pHome.reset(); }

private:
    std::unique_ptr<QM::Testing::CTempFolder> m_pHome;
};
const ::testing::Environment* const g_pHome = ::testing::AddGlobalTestEnvironment(new CHome);

bool Have(const wchar_t* pszProgram)
{
    return Win::FindProgram(pszProgram).has_value();
}

#define REQUIRE_TOOL(name)                                                                                 \
    if (!Have(name))                                                                                       \
    GTEST_SKIP() << "the program " << Win::ToUtf8(name) << " is not installed (tools/common.sh installs it)"

using QM::Testing::RunTool;

void WriteFile(const std::wstring& sPath, const std::string& sBytes)
{
    fs::create_directories(fs::path(Win::ToUtf8(sPath)).parent_path());
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << sBytes;
}

class VcsRun : public ::testing::Test
{
protected:
    VcsRun()
        : m_runner(
              [this](const VS& aLines, int nKind)
              {
                  std::lock_guard lock(m_mutex);
                  for (const std::wstring& s : aLines)
                      m_lines.emplace_back(s, nKind);
              })
    {
    }

    // Queues the operation as the menu does and, unless told not to, waits for its end.
    void Run(EVcsKind eKind, const std::wstring& sTool, const std::wstring& sOperation, const std::wstring& sTemplate,
             const std::wstring& sSelected, const std::wstring* pMessage = nullptr, bool bWait = true)
    {
        const SVcsRequest request{sOperation, sTemplate, sTool, m_sWork, sSelected, 0};
        ASSERT_EQ(AsksForMessage(eKind, request), pMessage != nullptr) << Win::ToUtf8(sTemplate);
        SVcsCommand command = ComposeCommand(eKind, request, pMessage);
        ASSERT_EQ(command.sError, L"");
        SVcsJob job{sOperation, command.sText, command.aArgs, m_sWork, command.aEnvironment, command.nMessageFileArg,
                    pMessage ? *pMessage : std::wstring()};
        m_runner.Queue(std::move(job));
        if (bWait)
            WaitIdle();
    }
    void WaitIdle()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!m_runner.IsIdle() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(m_runner.IsIdle());
    }
    VS Lines()
    {
        std::lock_guard lock(m_mutex);
        VS a;
        for (const auto& [s, n] : m_lines)
            a.push_back(s);
        return a;
    }
    std::string AllOutput()
    {
        std::string s;
        for (const std::wstring& line : Lines())
            s += Win::ToUtf8(line) + "\n";
        return s;
    }
    bool HasLine(const std::wstring& sLine)
    {
        const VS a = Lines();
        return std::find(a.begin(), a.end(), sLine) != a.end();
    }
    std::wstring Path(const std::wstring& sName) const { return m_sWork + L"/" + sName; }
    // A Subversion repository of the test's own with a checkout of it as the working copy; the
    // repository's folder.
    std::wstring MakeSvnWorkingCopy()
    {
        const std::wstring sRepo = m_folder.W() + L"/repo";
        RunTool({L"svnadmin", L"create", sRepo}, m_folder.W());
        RunTool({L"svn", L"checkout", L"-q", L"file://" + sRepo, m_sWork}, m_folder.W());
        return sRepo;
    }

    QM::Testing::CTempFolder m_folder{"qm_vcs_run"};
    std::wstring m_sWork = m_folder.W() + L"/work";
    std::mutex m_mutex;
    std::vector<std::pair<std::wstring, int>> m_lines;
    CVcsRunner m_runner;
};

// Messages a shell, an option parser or the "[path]" rule would take apart.
const VS& HardMessages()
{
    static const VS aMessages{
        L"say \"hi\" and 'bye'",
        L"first line\nsecond line\n\nlast",
        L"-n leading dash",
        L"--amend",
        L"fix [path] here",
        L"$(touch pwned) `touch pwned` ; touch pwned",
        L"Grüße, 日本語 ✓",
    };
    return aMessages;
}

// File names of every kind the menu may be used on.
const VS& HardNames()
{
    static const VS aNames{L"-n.php", L"--help", L"a b.php", L"x\"y'.php", L"Grüße.php", L"日本/ä.php", L"*.php", L"x@y.php"};
    return aNames;
}

void ExpectNoPwned(const std::string& sRoot)
{
    for (const auto& entry : fs::recursive_directory_iterator(sRoot))
        EXPECT_NE(entry.path().filename().string(), "pwned") << entry.path();
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(VcsRun, GitAddCommitRemovePullPush)
{
    REQUIRE_TOOL(L"git");
    const std::wstring sGit = *Win::FindProgram(L"git");
    const std::wstring sRemote = m_folder.W() + L"/remote.git";
    RunTool({L"git", L"init", L"-q", L"--bare", sRemote}, m_folder.W());
    RunTool({L"git", L"clone", L"-q", sRemote, m_sWork}, m_folder.W());

    // Every name is added and committed as itself, one commit per message.
    for (const std::wstring& sName : HardNames())
        WriteFile(Path(sName), "<?php\n");
    for (const std::wstring& sName : HardNames())
        Run(EVcsKind::Git, sGit, L"add", L"add -v [path]", Path(sName));
    const std::string sStaged = RunTool({L"git", L"-c", L"core.quotepath=off", L"diff", L"--cached", L"--name-only", L"-z"}, m_sWork);
    for (const std::wstring& sName : HardNames())
        EXPECT_NE(sStaged.find(Win::ToUtf8(sName) + '\0'), std::string::npos) << Win::ToUtf8(sName);
    for (const std::wstring& sMessage : HardMessages())
    {
        WriteFile(Path(L"x@y.php"), Win::ToUtf8(sMessage));
        Run(EVcsKind::Git, sGit, L"commit", L"commit [path]", L"", &sMessage);
        EXPECT_EQ(RunTool({L"git", L"log", L"-1", L"--format=%B"}, m_sWork), Win::ToUtf8(sMessage) + "\n\n")
            << AllOutput();
    }
    EXPECT_EQ(RunTool({L"git", L"status", L"--porcelain"}, m_sWork), "");
    const std::string sTracked = RunTool({L"git", L"ls-files", L"-z"}, m_sWork);
    for (const std::wstring& sName : HardNames())
        EXPECT_NE(sTracked.find(Win::ToUtf8(sName) + '\0'), std::string::npos) << Win::ToUtf8(sName);

    // A commit of one file takes only that file.
    WriteFile(Path(L"-n.php"), "one");
    WriteFile(Path(L"a b.php"), "two");
    const std::wstring sOne = L"only the dash file";
    Run(EVcsKind::Git, sGit, L"commit", L"commit [path]", Path(L"-n.php"), &sOne);
    EXPECT_EQ(RunTool({L"git", L"show", L"--name-only", L"--format=", L"HEAD"}, m_sWork), "-n.php\n");
    RunTool({L"git", L"checkout", L"-q", L"--", L"a b.php"}, m_sWork);

    Run(EVcsKind::Git, sGit, L"remove", L"rm -r [path]", Path(L"--help"));
    EXPECT_FALSE(fs::exists(Win::ToUtf8(Path(L"--help"))));
    Run(EVcsKind::Git, sGit, L"push", L"push", L"");
    EXPECT_EQ(RunTool({L"git", L"rev-parse", L"main"}, sRemote), RunTool({L"git", L"rev-parse", L"HEAD"}, m_sWork));

    // Someone else pushes; pull brings it.
    const std::wstring sOther = m_folder.W() + L"/other";
    RunTool({L"git", L"clone", L"-q", sRemote, sOther}, m_folder.W());
    WriteFile(sOther + L"/new.php", "new");
    RunTool({L"git", L"add", L"new.php"}, sOther);
    RunTool({L"git", L"commit", L"-q", L"-m", L"from the other side"}, sOther);
    RunTool({L"git", L"push", L"-q"}, sOther);
    Run(EVcsKind::Git, sGit, L"pull", L"pull -v \"origin\"", L"");
    EXPECT_TRUE(fs::exists(Win::ToUtf8(Path(L"new.php")))) << AllOutput();
    ExpectNoPwned(m_folder.Path());
}

TEST_F(VcsRun, MercurialAddCommitRemovePullPush)
{
    REQUIRE_TOOL(L"hg");
    const std::wstring sHg = *Win::FindProgram(L"hg");
    const std::wstring sRemote = m_folder.W() + L"/remote";
    RunTool({L"hg", L"init", sRemote}, m_folder.W());
    RunTool({L"hg", L"clone", L"-q", sRemote, m_sWork}, m_folder.W());
    VS aNames = HardNames();
    aNames.push_back(L"glob:x.php");
    for (const std::wstring& sName : aNames)
    {
        WriteFile(Path(sName), "<?php\n");
        Run(EVcsKind::Mercurial, sHg, L"add", L"add [path]", Path(sName));
    }
    for (const std::wstring& sMessage : HardMessages())
    {
        WriteFile(Path(L"x@y.php"), Win::ToUtf8(sMessage));
        Run(EVcsKind::Mercurial, sHg, L"commit", L"commit [path]", L"", &sMessage);
        EXPECT_EQ(RunTool({L"hg", L"log", L"-l1", L"--template", L"{desc}"}, m_sWork), Win::ToUtf8(sMessage)) << AllOutput();
    }
    const std::string sTracked = RunTool({L"hg", L"files", L"-0"}, m_sWork);
    for (const std::wstring& sName : aNames)
        EXPECT_NE(sTracked.find(Win::ToUtf8(sName) + '\0'), std::string::npos) << Win::ToUtf8(sName) << AllOutput();
    Run(EVcsKind::Mercurial, sHg, L"remove", L"rm [path]", Path(L"-n.php"));
    EXPECT_FALSE(fs::exists(Win::ToUtf8(Path(L"-n.php"))));
    const std::wstring sRemoved = L"removed";
    Run(EVcsKind::Mercurial, sHg, L"commit", L"commit [path]", L"", &sRemoved);
    Run(EVcsKind::Mercurial, sHg, L"push", L"push", L"");
    EXPECT_EQ(RunTool({L"hg", L"log", L"-l1", L"--template", L"{desc}"}, sRemote), "removed") << AllOutput();

    const std::wstring sOther = m_folder.W() + L"/other";
    RunTool({L"hg", L"clone", L"-q", sRemote, sOther}, m_folder.W());
    WriteFile(sOther + L"/new.php", "new");
    RunTool({L"hg", L"add", L"-q", L"new.php"}, sOther);
    RunTool({L"hg", L"commit", L"-q", L"-m", L"other"}, sOther);
    RunTool({L"hg", L"push", L"-q"}, sOther);
    Run(EVcsKind::Mercurial, sHg, L"pull", L"pull -u", L"");
    EXPECT_TRUE(fs::exists(Win::ToUtf8(Path(L"new.php")))) << AllOutput();
    ExpectNoPwned(m_folder.Path());
}

TEST_F(VcsRun, SubversionAddCommitRemoveUpdate)
{
    REQUIRE_TOOL(L"svn");
    REQUIRE_TOOL(L"svnadmin");
    const std::wstring sSvn = *Win::FindProgram(L"svn");
    const std::wstring sRepo = MakeSvnWorkingCopy();
    for (const std::wstring& sName : HardNames())
        WriteFile(Path(sName), "<?php\n");
    // Subversion adds a file only in a folder it knows: the new folder is added with its file.
    for (const std::wstring& sName : HardNames())
        Run(EVcsKind::Svn, sSvn, L"add", L"add [path]", Path(sName == L"日本/ä.php" ? L"日本" : sName));
    for (const std::wstring& sMessage : HardMessages())
    {
        WriteFile(Path(L"a b.php"), Win::ToUtf8(sMessage));
        Run(EVcsKind::Svn, sSvn, L"commit", L"commit [path]", L"", &sMessage);
        const std::string sLog = RunTool({L"svn", L"log", L"-l1", L"--xml", L"file://" + sRepo}, m_folder.W());
        std::string sEscaped = Win::ToUtf8(sMessage);
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}})
            for (std::size_t n = sEscaped.find(from); n != std::string::npos; n = sEscaped.find(from, n + to.size()))
                sEscaped.replace(n, from.size(), to);
        EXPECT_NE(sLog.find("<msg>" + sEscaped + "</msg>"), std::string::npos) << sLog << AllOutput();
    }
    const std::string sList = RunTool({L"svn", L"list", L"-R", L"file://" + sRepo}, m_folder.W());
    for (const std::wstring& sName : HardNames())
        EXPECT_NE(sList.find(Win::ToUtf8(sName) + "\n"), std::string::npos) << Win::ToUtf8(sName) << sList;
    Run(EVcsKind::Svn, sSvn, L"remove", L"delete [path]", Path(L"x@y.php"));
    EXPECT_FALSE(fs::exists(Win::ToUtf8(Path(L"x@y.php")))) << AllOutput();

    // Another working copy commits; update brings it.
    const std::wstring sOther = m_folder.W() + L"/other";
    RunTool({L"svn", L"checkout", L"-q", L"file://" + sRepo, sOther}, m_folder.W());
    WriteFile(sOther + L"/new.php", "new");
    RunTool({L"svn", L"add", L"-q", sOther + L"/new.php"}, sOther);
    RunTool({L"svn", L"commit", L"-q", L"-m", L"other", sOther}, sOther);
    Run(EVcsKind::Svn, sSvn, L"update", L"update [path]", L"");
    EXPECT_TRUE(fs::exists(Win::ToUtf8(Path(L"new.php")))) << AllOutput();
    ExpectNoPwned(m_folder.Path());
}

// A Subversion template that brings its own message (-m or --message) asks for none: the message
// written in the template is the one committed, and the selected path is still the one committed.
TEST_F(VcsRun, SubversionTemplateWithItsOwnMessageCommitsIt)
{
    REQUIRE_TOOL(L"svn");
    REQUIRE_TOOL(L"svnadmin");
    const std::wstring sSvn = *Win::FindProgram(L"svn");
    const std::wstring sRepo = MakeSvnWorkingCopy();
    for (const wchar_t* pszName : {L"one.php", L"two.php"})
    {
        WriteFile(Path(pszName), "<?php\n");
        Run(EVcsKind::Svn, sSvn, L"add", L"add [path]", Path(pszName));
    }
    struct SCase
    {
        const wchar_t* pszTemplate;
        const wchar_t* pszFile;
        const char* pszLogged;
    };
    for (const SCase& c : {SCase{L"commit -m \"short form\" [path]", L"one.php", "short form"},
                           SCase{L"commit --message \"long form, 'quoted'\" [path]", L"two.php", "long form, 'quoted'"}})
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszTemplate));
        Run(EVcsKind::Svn, sSvn, L"commit", c.pszTemplate, Path(c.pszFile));
        const std::string sLog = RunTool({L"svn", L"log", L"-l1", L"-v", L"--xml", L"file://" + sRepo}, m_folder.W());
        EXPECT_NE(sLog.find(std::string("<msg>") + c.pszLogged + "</msg>"), std::string::npos) << sLog << AllOutput();
        EXPECT_NE(sLog.find(std::string("/") + Win::ToUtf8(c.pszFile) + "</path>"), std::string::npos) << sLog;
    }
    EXPECT_EQ(RunTool({L"svn", L"status", L"-q"}, m_sWork), "");
}

// A program written by the test stands where TortoiseSVN would: it records its arguments.
TEST_F(VcsRun, TortoiseSvnGetsTheCommandAndThePath)
{
    fs::create_directories(Win::ToUtf8(m_sWork));
    const std::wstring sTool = m_folder.W() + L"/tortoise";
    const std::wstring sRecord = m_folder.W() + L"/args.txt";
    WriteFile(sTool, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + Win::ToUtf8(sRecord) + "\"\n");
    fs::permissions(Win::ToUtf8(sTool), fs::perms::owner_all);
    Run(EVcsKind::TortoiseSvn, sTool, L"commit", L"/command:commit /path:\"[path]\"", Path(L"a b.php"));
    std::ifstream in(Win::ToUtf8(sRecord));
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "/command:commit\n/path:" + Win::ToUtf8(Path(L"a b.php")) + "\n");
    // It prints nothing: the output shows only the command.
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(VcsRun, OutputArrivesWholeInOrderAndFailuresSaySo)
{
    fs::create_directories(Win::ToUtf8(m_sWork));
    const std::wstring sTool = m_folder.W() + L"/lines";
    WriteFile(sTool, "#!/bin/sh\n"
                     "if [ \"$1\" = fail ]; then echo 'fatal: no' >&2; exit 3; fi\n"
                     "if [ \"$1\" = stdin ]; then cat; echo read-done; exit 0; fi\n"
                     "i=0; while [ $i -lt 100000 ]; do echo \"   line $i\"; echo; i=$((i+1)); done\n");
    fs::permissions(Win::ToUtf8(sTool), fs::perms::owner_all);
    Run(EVcsKind::TortoiseSvn, sTool, L"add", L"many", L"");
    VS aLines = Lines();
    ASSERT_EQ(aLines.size(), 100001u);
    for (int i = 0; i < 100000; i += 9973)
        EXPECT_EQ(aLines[std::size_t(i) + 1], L"line " + std::to_wstring(i));
    EXPECT_EQ(aLines.back(), L"line 99999");

    m_lines.clear();
    Run(EVcsKind::TortoiseSvn, sTool, L"add", L"fail", L"");
    EXPECT_EQ(Lines(), (VS{L"\"" + sTool + L"\" fail", L"fatal: no", L"add: exited with status 3"}));

    // Standard input is empty: a tool that reads it ends at once.
    m_lines.clear();
    Run(EVcsKind::TortoiseSvn, sTool, L"add", L"stdin", L"");
    EXPECT_EQ(Lines(), (VS{L"\"" + sTool + L"\" stdin", L"read-done"}));

    m_lines.clear();
    Run(EVcsKind::TortoiseSvn, m_folder.W() + L"/missing", L"add", L"x", L"");
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1].rfind(L"add: cannot start the tool", 0), 0u);
}

// Two operations chosen quickly run one after the other; the second says it waits.
TEST_F(VcsRun, RunsQueueOneAfterTheOther)
{
    fs::create_directories(Win::ToUtf8(m_sWork));
    const std::wstring sTool = m_folder.W() + L"/slow";
    WriteFile(sTool, "#!/bin/sh\necho start $1; sleep 0.3; echo end $1\n");
    fs::permissions(Win::ToUtf8(sTool), fs::perms::owner_all);
    Run(EVcsKind::TortoiseSvn, sTool, L"first", L"one", L"", nullptr, false);
    Run(EVcsKind::TortoiseSvn, sTool, L"second", L"two", L"", nullptr, false);
    WaitIdle();
    const VS aLines = Lines();
    const VS aExpected{L"\"" + sTool + L"\" one", L"waiting: second", L"start one", L"end one", L"\"" + sTool + L"\" two",
                       L"start two", L"end two"};
    VS aSorted = aLines;
    // "waiting" is written by the caller while the first run starts: only its place among the
    // first run's lines may differ.
    aSorted.erase(std::remove(aSorted.begin(), aSorted.end(), L"waiting: second"), aSorted.end());
    EXPECT_EQ(aSorted, (VS{aExpected[0], aExpected[2], aExpected[3], aExpected[4], aExpected[5], aExpected[6]}));
    EXPECT_NE(std::find(aLines.begin(), aLines.end(), L"waiting: second"), aLines.end());
}

// Quitting while a tool runs returns within the bound and ends the tool's process group.
TEST_F(VcsRun, ShutdownDuringARunEndsWithinTheBound)
{
    fs::create_directories(Win::ToUtf8(m_sWork));
    const std::wstring sTool = m_folder.W() + L"/hang";
    WriteFile(sTool, "#!/bin/sh\necho started\nsleep 60 &\nwait\n");
    fs::permissions(Win::ToUtf8(sTool), fs::perms::owner_all);
    Run(EVcsKind::TortoiseSvn, sTool, L"hang", L"x", L"", nullptr, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!HasLine(L"started") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = std::chrono::steady_clock::now();
    m_runner.Shutdown(300);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 3000);
    EXPECT_TRUE(m_runner.IsIdle());
}

// A remote that asks for a password fails at once: there is no terminal to ask on.
TEST_F(VcsRun, PasswordPromptFailsWithoutHanging)
{
    REQUIRE_TOOL(L"git");
    REQUIRE_TOOL(L"python3");
    const std::wstring sGit = *Win::FindProgram(L"git");
    RunTool({L"git", L"init", L"-q", m_sWork}, m_folder.W());
    Win::CProcess server;
    Win::SProcessOptions options;
    options.aArgs = {L"python3", L"-c",
                     L"import http.server,sys\n"
                     L"class H(http.server.BaseHTTPRequestHandler):\n"
                     L"  def do_GET(s):\n"
                     L"    s.send_response(401); s.send_header('WWW-Authenticate','Basic realm=\"x\"');"
                     L" s.send_header('Content-Length','0'); s.end_headers()\n"
                     L"  def log_message(s,*a): pass\n"
                     L"h=http.server.HTTPServer(('127.0.0.1',0),H)\n"
                     L"print(h.server_address[1],flush=True)\n"
                     L"h.serve_forever()\n"};
    options.bPipeStdout = true;
    server.Start(options);
    std::string sPort;
    for (int i = 0; i < 100 && sPort.find('\n') == std::string::npos; ++i)
        server.ReadOutput(&sPort, nullptr, 100);
    ASSERT_NE(sPort.find('\n'), std::string::npos);
    sPort.resize(sPort.find('\n'));
    RunTool({L"git", L"remote", L"add", L"origin", L"http://127.0.0.1:" + Win::FromUtf8(sPort) + L"/repo.git"}, m_sWork);
    // No helper of the user's may answer.
    RunTool({L"git", L"config", L"credential.helper", L""}, m_sWork);
    const auto start = std::chrono::steady_clock::now();
    Run(EVcsKind::Git, sGit, L"pull", L"pull -v \"origin\"", L"");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    const std::string sOutput = AllOutput();
    EXPECT_NE(sOutput.find("terminal prompts disabled"), std::string::npos) << sOutput;
    EXPECT_NE(sOutput.find("pull: exited with status "), std::string::npos) << sOutput;
    server.Kill();
}

} // namespace
