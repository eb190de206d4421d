// known_hosts in OpenSSH's form: what the program writes is what ssh-keygen finds for the same
// server (port 22 and another port), and what OpenSSH writes, hashed or not, is read.

#include "Lib/helpers/Base64.h"
#include "Lib/testing/TempFolder.h"
#include "Wanderbox/Components/KnownHosts.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using namespace QM::Wanderbox;

struct SKey
{
    std::string sType;
    std::string blob;
};

class KnownHosts : public ::testing::Test
{
protected:
    std::string Path(const char* pszName) const { return m_folder.Path() + "/" + pszName; }
    std::wstring File() const { return Win::FromUtf8(Path("known_hosts")); }

    // A real key of ssh-keygen's, as its public line gives it.
    SKey MakeKey(const char* pszType, const char* pszName)
    {
        const Win::SProcessResult made =
            Run({L"ssh-keygen", L"-q", L"-t", Win::FromUtf8(pszType), L"-N", L"", L"-f", Win::FromUtf8(Path(pszName))});
        EXPECT_EQ(made.nExitCode, 0) << made.sErr;
        std::ifstream in(Path(pszName) + ".pub");
        std::string sCode;
        SKey key;
        in >> key.sType >> sCode;
        key.blob = QM::Base64::DecodeLenient(Win::FromUtf8(sCode));
        return key;
    }
    static Win::SProcessResult Run(std::vector<std::wstring> aArgs)
    {
        Win::SProcessOptions options;
        options.aArgs = std::move(aArgs);
        options.bPipeStdout = true;
        options.bPipeStderr = true;
        return Win::RunProcess(options);
    }
    // Whether ssh-keygen finds a line for the name OpenSSH gives the server.
    bool KeygenFinds(const std::wstring& sName) const
    {
        const Win::SProcessResult found = Run({L"ssh-keygen", L"-F", sName, L"-f", File()});
        return found.nExitCode == 0 && !found.sOut.empty();
    }

    QM::Testing::CTempFolder m_folder{"qm_knownhosts"};
};

TEST_F(KnownHosts, WrittenAsOpenSshWritesAndFindsThem)
{
    const SKey ed = MakeKey("ed25519", "ed");
    const SKey rsa = MakeKey("rsa", "rsa");
    EXPECT_EQ(KnownHostsName("Example.ORG", 22), "example.org");
    EXPECT_EQ(KnownHostsName("127.0.0.1", 2222), "[127.0.0.1]:2222");
    EXPECT_EQ(KnownHostsName("::1", 2222), "[::1]:2222");

    // A file that does not end its last line gets a line break before the new one.
    Win::WriteFileAtomic(File(), "# kept\nother.example ssh-ed25519 AAAA");
    AddKnownHost(File(), "example.org", 22, ed.sType, ed.blob);
    AddKnownHost(File(), "127.0.0.1", 2222, rsa.sType, rsa.blob);
    const std::string sText = Win::ReadWholeFile(File());
    EXPECT_EQ(sText.rfind("# kept\nother.example ssh-ed25519 AAAA\nexample.org ssh-ed25519 ", 0), 0u) << sText;
    EXPECT_NE(sText.find("\n[127.0.0.1]:2222 ssh-rsa "), std::string::npos) << sText;

    // ssh finds each where it looks for it, and the one of port 2222 not for port 22.
    EXPECT_TRUE(KeygenFinds(L"example.org"));
    EXPECT_TRUE(KeygenFinds(L"[127.0.0.1]:2222"));
    EXPECT_FALSE(KeygenFinds(L"127.0.0.1"));
    EXPECT_FALSE(KeygenFinds(L"[example.org]:2222"));

    const struct
    {
        const char* pszHost;
        int nPort;
        const SKey* pKey;
        EHostKeyMatch eMatch;
    } aCases[] = {
        {"example.org", 22, &ed, EHostKeyMatch::Known},
        {"EXAMPLE.org", 22, &ed, EHostKeyMatch::Known},
        {"example.org", 2222, &ed, EHostKeyMatch::Unknown},
        {"127.0.0.1", 2222, &rsa, EHostKeyMatch::Known},
        {"127.0.0.1", 22, &rsa, EHostKeyMatch::Unknown},
        {"127.0.0.1", 2223, &rsa, EHostKeyMatch::Unknown},
        // another key of a known type: changed; a type not known yet: unknown
        {"example.org", 22, &rsa, EHostKeyMatch::Unknown},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CheckKnownHosts(File(), c.pszHost, c.nPort, c.pKey->sType, c.pKey->blob), c.eMatch)
            << c.pszHost << ":" << c.nPort << " " << c.pKey->sType;
    const SKey ed2 = MakeKey("ed25519", "ed2");
    EXPECT_EQ(CheckKnownHosts(File(), "example.org", 22, ed2.sType, ed2.blob), EHostKeyMatch::Changed);
    EXPECT_EQ(CheckKnownHosts(File(), "127.0.0.1", 2222, rsa.sType, std::string(rsa.blob).append("x")),
              EHostKeyMatch::Changed);
    // No file: nothing known.
    EXPECT_EQ(CheckKnownHosts(Win::FromUtf8(Path("none")), "example.org", 22, ed.sType, ed.blob), EHostKeyMatch::Unknown);
}

// Hashed by ssh-keygen -H, as HashKnownHosts writes them, for port 22 and another port.
TEST_F(KnownHosts, HashedEntriesAreRead)
{
    const SKey ed = MakeKey("ed25519", "ed");
    const SKey ecdsa = MakeKey("ecdsa", "ecdsa");
    AddKnownHost(File(), "example.org", 22, ed.sType, ed.blob);
    AddKnownHost(File(), "127.0.0.1", 40022, ecdsa.sType, ecdsa.blob);
    const Win::SProcessResult hashed = Run({L"ssh-keygen", L"-H", L"-f", File()});
    ASSERT_EQ(hashed.nExitCode, 0) << hashed.sErr;
    const std::string sText = Win::ReadWholeFile(File());
    ASSERT_EQ(sText.find("example.org"), std::string::npos) << sText;
    ASSERT_EQ(sText.find("127.0.0.1"), std::string::npos) << sText;
    EXPECT_EQ(CheckKnownHosts(File(), "example.org", 22, ed.sType, ed.blob), EHostKeyMatch::Known);
    EXPECT_EQ(CheckKnownHosts(File(), "127.0.0.1", 40022, ecdsa.sType, ecdsa.blob), EHostKeyMatch::Known);
    EXPECT_EQ(CheckKnownHosts(File(), "127.0.0.1", 22, ecdsa.sType, ecdsa.blob), EHostKeyMatch::Unknown);
    EXPECT_EQ(CheckKnownHosts(File(), "example.net", 22, ed.sType, ed.blob), EHostKeyMatch::Unknown);
    const SKey ed2 = MakeKey("ed25519", "ed2");
    EXPECT_EQ(CheckKnownHosts(File(), "example.org", 22, ed2.sType, ed2.blob), EHostKeyMatch::Changed);
}

// The forms people write by hand: several names, wildcards, negations, markers, comments.
TEST_F(KnownHosts, PatternsAndMarkersAreReadAsSshReadsThem)
{
    const SKey ed = MakeKey("ed25519", "ed");
    const std::string sCode = QM::Base64::Encode(ed.blob);
    const struct
    {
        std::string sLine;
        const char* pszHost;
        int nPort;
        EHostKeyMatch eMatch;
    } aCases[] = {
        {"alias,example.org,10.0.0.1 ssh-ed25519 " + sCode + " a comment", "example.org", 22, EHostKeyMatch::Known},
        {"*.example.org ssh-ed25519 " + sCode, "www.example.org", 22, EHostKeyMatch::Known},
        {"*.example.org,!bad.example.org ssh-ed25519 " + sCode, "bad.example.org", 22, EHostKeyMatch::Unknown},
        {"web?.example.org ssh-ed25519 " + sCode, "web1.example.org", 22, EHostKeyMatch::Known},
        {"[*.example.org]:2222 ssh-ed25519 " + sCode, "a.example.org", 2222, EHostKeyMatch::Known},
        {"[*.example.org]:2222 ssh-ed25519 " + sCode, "a.example.org", 22, EHostKeyMatch::Unknown},
        {"@revoked * ssh-ed25519 " + sCode, "example.org", 22, EHostKeyMatch::Revoked},
        {"@cert-authority *.example.org ssh-ed25519 " + sCode, "www.example.org", 22, EHostKeyMatch::Unknown},
        {"# example.org ssh-ed25519 " + sCode, "example.org", 22, EHostKeyMatch::Unknown},
        {"  example.org\tssh-ed25519   " + sCode + "\r", "example.org", 22, EHostKeyMatch::Known},
        {"example.org ssh-ed25519", "example.org", 22, EHostKeyMatch::Unknown},
        {"|1|broken ssh-ed25519 " + sCode, "example.org", 22, EHostKeyMatch::Unknown},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(MatchKnownHost(c.sLine + "\n", c.pszHost, c.nPort, ed.sType, ed.blob), c.eMatch) << c.sLine;
}

} // namespace
