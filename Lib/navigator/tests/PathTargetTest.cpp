// From the text of a clicked link to the navigator's target: percent escapes, addresses,
// paths relative to the document, and what the desktop is finally asked to open.

#include "Lib/navigator/PathTarget.h"

#include "Lib/navigator/PathNavigator.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using QM::SDK::CFileLink;
using QM::SDK::ETargetKind;
using QM::SDK::MakePathTarget;
using VS = std::vector<std::wstring>;

namespace
{

const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

} // namespace

TEST(PercentDecodingTest, DecodesOnceAsUtf8Bytes)
{
    struct SCase
    {
        std::wstring sIn;
        bool bValid;
        std::wstring sOut;
    };
    const SCase aCases[] = {
        {L"a%20b", true, L"a b"},
        {L"%41%62", true, L"Ab"},
        {L"%2541", true, L"%41"},                 // an encoded "%" is not a second escape
        {L"%252e%252e/etc", true, L"%2e%2e/etc"}, // so a double-encoded ".." stays harmless
        {L"%2e%2e/etc", true, L"../etc"},         // (a plain escape of ".." is just "..")
        {L"caf%C3%A9.php", true, L"caf\u00e9.php"},
        {L"%c3%a9", true, L"\u00e9"},             // lower-case digits too
        {L"\u00e9%20x", true, L"\u00e9 x"},       // text that is not an escape keeps its characters
        {L"100%", false, L"100%"},
        {L"a%2", false, L"a%2"},
        {L"%zz.php", false, L"%zz.php"},
        {L"%%41", false, L"%A"},
        {L"", true, L""},
    };
    for (const SCase& c : aCases)
    {
        std::wstring sOut;
        EXPECT_EQ(Win::Path::DecodePercentEscapes(c.sIn, sOut), c.bValid) << Win::ToUtf8(c.sIn);
        EXPECT_EQ(sOut, c.sOut) << Win::ToUtf8(c.sIn);
    }
}

class PathTargetTest : public ::testing::Test
{
protected:
    std::wstring File(const std::wstring& sRelative, mode_t nMode = 0644)
    {
        const std::wstring sPath = m_sFolder + L"/" + sRelative;
        std::filesystem::create_directories(std::filesystem::path(Win::ToUtf8(sPath)).parent_path());
        Win::WriteFileAtomic(sPath, "x");
        ::chmod(Win::ToUtf8(sPath).c_str(), nMode);
        return sPath;
    }

    QM::Testing::CTempFolder m_temp{"qm_pathtarget"};
    std::wstring m_sFolder = m_temp.W();
    std::wstring m_sDocument = m_sFolder + L"/site/index.php";
};

TEST_F(PathTargetTest, AddressParsingTable)
{
    File(L"site/index.php");
    File(L"site/lib/a.php");
    File(L"site/lib/my file.php");
    File(L"site/%41.php");
    File(L"top.php");
    const std::wstring sSite = m_sFolder + L"/site";

    struct SCase
    {
        std::wstring sText;
        bool bValid;
        std::wstring sPath;
        std::wstring sAnchor;
        int bExternal;
    };
    const SCase aCases[] = {
        // Outside addresses go to the desktop as written, escapes and fragment included.
        {L"http://example.org/a%20b#top", true, L"http://example.org/a%20b#top", L"", 1},
        {L"https://example.org/", true, L"https://example.org/", L"", 1},
        {L" HTTPS://example.org/x ", true, L"HTTPS://example.org/x", L"", 1},
        {L"ftp://files.example.org/a.zip", true, L"ftp://files.example.org/a.zip", L"", 1},
        {L"file:///etc/hosts", true, L"file:///etc/hosts", L"", 1},
        {L"mailto:dev@example.org", true, L"mailto:dev@example.org", L"", 1},
        {L"skype:someone", true, L"skype:someone", L"", 1},
        // Relative paths are joined to the document's folder and must exist.
        {L"lib/a.php", true, sSite + L"/lib/a.php", L"", 0},
        {L"./lib/a.php", true, sSite + L"/lib/a.php", L"", 0},
        {L"lib\\a.php", true, sSite + L"/lib/a.php", L"", 0},
        {L" lib/a.php#part ", true, sSite + L"/lib/a.php", L"part", 0},
        {L"lib/my%20file.php", true, sSite + L"/lib/my file.php", L"", 0},
        {L"../top.php", true, m_sFolder + L"/top.php", L"", 0},
        {L"lib/missing.php", true, L"", L"", 0},
        // Decoded once: "%2541" names the file "%41.php", never "A.php".
        {L"%2541.php", true, sSite + L"/%41.php", L"", 0},
        // A double-encoded "../" is a name, not a way out of the folder.
        {L"%252e%252e/top.php", true, L"", L"", 0},
        // An absolute path is not joined to the document's folder.
        {m_sFolder + L"/top.php", true, m_sFolder + L"/top.php", L"", 0},
        {L"/no/such/file.php", true, L"/no/such/file.php", L"", 0},
        {L"C:\\dir\\a.php", true, L"C:\\dir\\a.php", L"", 0},
        {L"x", true, L"x", L"", 0},
        // A bad escape makes the text no target at all.
        {L"lib/a%zz.php", false, L"", L"", 0},
        {L"50%", false, L"", L"", 0},
    };
    for (const SCase& c : aCases)
    {
        CFileLink link;
        link.m_sPath = L"untouched";
        const bool bValid = MakePathTarget(c.sText, ETargetKind::Address, m_sDocument, link);
        const std::string sWhat = Win::ToUtf8(c.sText);
        EXPECT_EQ(bValid, c.bValid) << sWhat;
        if (!bValid)
        {
            EXPECT_EQ(link.m_sPath, L"untouched") << sWhat;
            continue;
        }
        EXPECT_EQ(link.m_sPath, c.sPath) << sWhat;
        EXPECT_EQ(link.m_sAnchor, c.sAnchor) << sWhat;
        EXPECT_EQ(link.m_bExternal, c.bExternal) << sWhat;
        EXPECT_EQ(link.m_nLine, -1);
        EXPECT_EQ(link.m_nColumn, -1);
    }
}

TEST_F(PathTargetTest, OtherKindsAndNoDocument)
{
    File(L"site/lib/a.php");
    CFileLink link;
    ASSERT_TRUE(MakePathTarget(L"a%20b", ETargetKind::Plain, m_sDocument, link));
    EXPECT_EQ(link.m_sPath, L"a%20b");
    ASSERT_TRUE(MakePathTarget(L"lib/a.php", ETargetKind::DocumentRelative, m_sDocument, link));
    EXPECT_EQ(link.m_sPath, m_sFolder + L"/site/lib/a.php");
    ASSERT_TRUE(MakePathTarget(L"x%20y", ETargetKind::Shell, m_sDocument, link));
    EXPECT_EQ(link.m_sPath, L"x y");
    EXPECT_EQ(link.m_bExternal, 1);
    // Without an active document a relative path stays as it is.
    ASSERT_TRUE(MakePathTarget(L"lib/a.php", ETargetKind::Address, L"", link));
    EXPECT_EQ(link.m_sPath, L"lib/a.php");
    EXPECT_FALSE(MakePathTarget(L"%g0", ETargetKind::Shell, m_sDocument, link));
}

// The whole way from a clicked text to the desktop: scripts and executables next to the
// document are found but never run; a page is opened.
TEST_F(PathTargetTest, TheDesktopIsNotAskedToRunAClickedScript)
{
    File(L"site/run.sh", 0755);
    File(L"site/tool", 0755);
    File(L"site/app.desktop");
    const std::wstring sPage = File(L"site/page.html");
    VS aShell;
    const Win::ShellLauncher previous = Win::SetShellLauncher(
        [&aShell](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aShell.push_back(sVerb + L" " + sTarget);
            return true;
        });
    QM::SDK::CPathNavigator* pNavigator = new QM::SDK::CPathNavigator(nullptr);
    for (const wchar_t* pszText : {L"run.sh", L"tool", L"app.desktop", L"page.html", L"https://example.org/"})
    {
        CFileLink link;
        ASSERT_TRUE(MakePathTarget(pszText, ETargetKind::Address, m_sDocument, link));
        ASSERT_FALSE(link.m_sPath.empty()) << Win::ToUtf8(pszText);
        EXPECT_EQ(pNavigator->Navigate(link, 1), 1) << Win::ToUtf8(pszText);
    }
    pNavigator->Release();
    Win::SetShellLauncher(previous);
    EXPECT_EQ(aShell, (VS{L"open " + sPage, L"open https://example.org/"}));
}
