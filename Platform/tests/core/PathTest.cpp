// Path helpers and the system's folders.

#include "Win/Path.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Win;

namespace
{

std::wstring W(const std::string& s)
{
    return FromOsPath(s);
}

std::wstring CurrentFolder()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? W(buf) : std::wstring();
}

// A fresh folder under the temporary folder, removed with everything in it.
class CTempDir
{
public:
    CTempDir()
    {
        std::string tmpl = ToOsPath(GetTempFolder()) + "/qmpl-path-XXXXXX";
        if (mkdtemp(tmpl.data()))
            m_sPath = W(tmpl);
    }
    ~CTempDir()
    {
        if (!m_sPath.empty())
            RemoveFolder(m_sPath, true);
    }
    const std::wstring& Path() const { return m_sPath; }
    std::wstring operator/(const std::wstring& name) const { return m_sPath + L"/" + name; }

private:
    std::wstring m_sPath;
};

// Sets or unsets environment variables for one scope and puts the old values back.
class CEnvScope
{
public:
    ~CEnvScope()
    {
        for (auto it = m_aSaved.rbegin(); it != m_aSaved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const char* pszName, const std::optional<std::string>& value)
    {
        const char* pszOld = getenv(pszName);
        m_aSaved.emplace_back(pszName, pszOld ? std::optional<std::string>(pszOld) : std::nullopt);
        if (value)
            setenv(pszName, value->c_str(), 1);
        else
            unsetenv(pszName);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_aSaved;
};

} // namespace

TEST(PathTest, SplitsWithEitherSeparator)
{
    struct SCase
    {
        const wchar_t* pszPath;
        const wchar_t* pszFileName;
        const wchar_t* pszFolder;
        const wchar_t* pszExtension;
        const wchar_t* pszStripped;
    };
    const SCase cases[] = {
        {L"", L"", L"", L"", L""},
        {L"/", L"", L"/", L"", L"/"},
        {L"a", L"a", L"", L"", L"a"},
        {L"a/", L"", L"a", L"", L"a/"},
        {L"a\\b\\", L"", L"a\\b", L"", L"a\\b\\"},
        {L"a/b.txt", L"b.txt", L"a", L".txt", L"a/b"},
        {L"a\\b.txt", L"b.txt", L"a", L".txt", L"a\\b"},
        {L"Data\\Language\\LangKeeper.xml", L"LangKeeper.xml", L"Data\\Language", L".xml",
         L"Data\\Language\\LangKeeper"},
        {L"/srv\\www/index.php", L"index.php", L"/srv\\www", L".php", L"/srv\\www/index"},
        {L"/x", L"x", L"/", L"", L"/x"},
        {L"\\x", L"x", L"\\", L"", L"\\x"},
        {L"//x", L"x", L"/", L"", L"//x"},
        {L"C:\\x", L"x", L"C:", L"", L"C:\\x"},
        {L"C:\\x.cfg", L"x.cfg", L"C:", L".cfg", L"C:\\x"},
        {L"a//b", L"b", L"a", L"", L"a//b"},
        {L"a.d/b", L"b", L"a.d", L"", L"a.d/b"},
        {L"a.tar.gz", L"a.tar.gz", L"", L".gz", L"a.tar"},
        {L".htaccess", L".htaccess", L"", L"", L".htaccess"},
        {L"dir/.htaccess", L".htaccess", L"dir", L"", L"dir/.htaccess"},
        {L"..", L"..", L"", L"", L".."},
        {L"x/..", L"..", L"x", L"", L"x/.."},
        {L"a.", L"a.", L"", L".", L"a"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(ToUtf8(c.pszPath));
        EXPECT_EQ(Path::FileName(c.pszPath), c.pszFileName);
        EXPECT_EQ(Path::Folder(c.pszPath), c.pszFolder);
        EXPECT_EQ(Path::ExtensionOf(c.pszPath), c.pszExtension);
        EXPECT_EQ(Path::StripExtension(c.pszPath), c.pszStripped);
    }
}

TEST(PathTest, JoinPutsOneSeparatorBetween)
{
    struct SCase
    {
        const wchar_t* pszA;
        const wchar_t* pszB;
        const wchar_t* pszJoined;
    };
    const SCase cases[] = {
        {L"a", L"b", L"a/b"},   {L"a/", L"b", L"a/b"},      {L"a\\", L"b", L"a/b"},
        {L"a//", L"b", L"a/b"}, {L"/", L"b", L"/b"},        {L"\\", L"b", L"/b"},
        {L"", L"b", L"b"},      {L"a", L"", L"a"},          {L"a", L"/b", L"/b"},
        {L"a", L"\\b", L"\\b"}, {L"/a", L"b/c", L"/a/b/c"}, {L"a", L"..\\c", L"a/..\\c"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Path::Join(c.pszA, c.pszB), c.pszJoined) << ToUtf8(c.pszA) << " + " << ToUtf8(c.pszB);
}

TEST(PathTest, NormalizeIsLexicalAndNative)
{
    struct SCase
    {
        const wchar_t* pszPath;
        const wchar_t* pszNormal;
    };
    const SCase cases[] = {
        {L"", L""},
        {L"/", L"/"},
        {L"\\", L"/"},
        {L".", L"."},
        {L"./", L"."},
        {L"a/./b", L"a/b"},
        {L"a//b", L"a/b"},
        {L"//a", L"/a"},
        {L"a/../b", L"b"},
        {L"a/b/..", L"a"},
        {L"a/..", L"."},
        {L"../a", L"../a"},
        {L"a/../../b", L"../b"},
        {L"../../a/..", L"../.."},
        {L"/../a", L"/a"},
        {L"/a/b/", L"/a/b"},
        {L"a\\b\\..\\c\\", L"a/c"},
        {L"C:\\x\\.\\y", L"C:/x/y"},
        {L"...", L"..."},
        {L"a/.b/..c", L"a/.b/..c"},
        // Absolute paths already in their form, and those a character away from it.
        {L"/a", L"/a"},
        {L"/home/u/.cache/..d/.../x.php", L"/home/u/.cache/..d/.../x.php"},
        {L"/a/", L"/a"},
        {L"/a//b", L"/a/b"},
        {L"/a/./b", L"/a/b"},
        {L"/a/.", L"/a"},
        {L"/a/b/..", L"/a"},
        {L"/a/../b", L"/b"},
        {L"/.", L"/"},
        {L"/..", L"/"},
        {L"/a\\b", L"/a/b"},
        {L"\\a/b", L"/a/b"},
        {L"/a/b\\", L"/a/b"},
        {L"/a/.x/y./..z/z..", L"/a/.x/y./..z/z.."},
        {L"/usr/share/wordpress/wp-admin/includes/class-wp-list-table.php/",
         L"/usr/share/wordpress/wp-admin/includes/class-wp-list-table.php"},
        {L"/usr/share/wordpress/wp-admin/includes/../class-wp-list-table.php",
         L"/usr/share/wordpress/wp-admin/class-wp-list-table.php"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Path::Normalize(c.pszPath), c.pszNormal) << ToUtf8(c.pszPath);

    EXPECT_EQ(Path::ToNative(L"a\\b/c\\"), L"a/b/c/");
    EXPECT_EQ(Path::ToNative(L"/plain/path"), L"/plain/path");
}

TEST(PathTest, AbsolutePaths)
{
    EXPECT_TRUE(Path::IsAbsolute(L"/a"));
    EXPECT_TRUE(Path::IsAbsolute(L"\\a"));
    EXPECT_FALSE(Path::IsAbsolute(L""));
    EXPECT_FALSE(Path::IsAbsolute(L"a/b"));
    EXPECT_FALSE(Path::IsAbsolute(L"./a"));
    EXPECT_FALSE(Path::IsAbsolute(L"C:\\a")); // no drive letters here

    EXPECT_EQ(Path::MakeAbsolute(L"b/c", L"/a"), L"/a/b/c");
    EXPECT_EQ(Path::MakeAbsolute(L"../x", L"/a/b/"), L"/a/x");
    EXPECT_EQ(Path::MakeAbsolute(L"Data\\Language\\LangKeeper.xml", L"/opt/qm"),
              L"/opt/qm/Data/Language/LangKeeper.xml");
    EXPECT_EQ(Path::MakeAbsolute(L"/abs/./y", L"/ignored"), L"/abs/y");
    EXPECT_EQ(Path::MakeAbsolute(L"", L"/a/"), L"/a");
    EXPECT_EQ(Path::MakeAbsolute(L"../../..", L"/a"), L"/");
    // A relative or missing base starts at the current folder.
    const std::wstring cwd = CurrentFolder();
    ASSERT_FALSE(cwd.empty());
    EXPECT_EQ(Path::MakeAbsolute(L"x", L""), Path::Normalize(cwd + L"/x"));
    EXPECT_EQ(Path::MakeAbsolute(L"x", L"sub"), Path::Normalize(cwd + L"/sub/x"));
}

TEST(PathTest, PathsEqualFollowsThePlatform)
{
    struct SCase
    {
        const wchar_t* pszA;
        const wchar_t* pszB;
        bool bEqual;
    };
    const SCase cases[] = {
        {L"a/b", L"a\\b", true},
        {L"/a/./b/", L"/a/b", true},
        {L"a/b/../c", L"a/c", true},
        {L"/srv//www", L"\\srv\\www\\", true},
        {L"", L"", true},
        {L"A/b", L"a/b", false}, // case-sensitive, as the file system is
        {L"/a", L"a", false},
        {L"a/b", L"a/b/c", false},
        {L"a/b.php", L"a/b.php ", false},
        // A last component that normalising removes or changes the meaning of.
        {L"/a/b/..", L"/a", true},
        {L"/a/x/.", L"/a/x", true},
        {L"/a/b/", L"/a/b", true},
        {L"c/b/../b", L"c/b", true},
        {L"/a/b/..", L"/a/b", false},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(PathsEqual(c.pszA, c.pszB), c.bEqual) << ToUtf8(c.pszA) << " vs " << ToUtf8(c.pszB);
        EXPECT_EQ(PathsEqual(c.pszB, c.pszA), c.bEqual) << ToUtf8(c.pszB) << " vs " << ToUtf8(c.pszA);
    }
}

TEST(PathTest, PathIsInFolderComparesWholeComponents)
{
    struct SCase
    {
        const wchar_t* pszPath;
        const wchar_t* pszFolder;
        bool bIn;
    };
    const SCase cases[] = {
        {L"/p/proj", L"/p/proj", true},          {L"/p/proj/a.php", L"/p/proj", true},
        {L"/p/proj/a/b", L"/p/proj/", true},     {L"\\p\\proj\\a", L"/p/proj", true},
        {L"/p/proj2", L"/p/proj", false},        {L"/p/proj2/a.php", L"/p/proj", false},
        {L"/p/Proj/a", L"/p/proj", false},       {L"/p/proj/../x", L"/p/proj", false},
        {L"/anything", L"/", true},              {L"/p/proj", L"", false},
        {L"/p", L"/p/proj", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(PathIsInFolder(c.pszPath, c.pszFolder), c.bIn) << ToUtf8(c.pszPath) << " in " << ToUtf8(c.pszFolder);
}

TEST(PathTest, RealPathResolvesLinksAndReportsMissing)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::wstring real = Path::RealPath(dir.Path()); // the temporary folder may itself lie behind a link
    CreateFolder(dir / L"sub", false);
    WriteFileAtomic(dir / L"sub/file.txt", "x");
    ASSERT_EQ(symlink("sub/file.txt", ToOsPath(dir / L"link").c_str()), 0);

    EXPECT_EQ(Path::RealPath(dir / L"link"), real + L"/sub/file.txt");
    EXPECT_EQ(Path::RealPath(dir / L"sub/../sub/./file.txt"), real + L"/sub/file.txt");

    const std::wstring missing = dir / L"sub/none.txt";
    try
    {
        Path::RealPath(missing);
        FAIL() << "no error for a missing path";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(e.GetPath(), missing);
        EXPECT_EQ(std::string(e.what()),
                  "Cannot resolve " + QuotePath(missing) + ": No such file or directory");
    }
}

TEST(FoldersTest, ProgramPathIsThisExecutable)
{
    const std::wstring program = GetProgramPath();
    EXPECT_TRUE(Path::IsAbsolute(program));
    EXPECT_EQ(Path::FileName(program), L"qmpl_core_tests");
    EXPECT_TRUE(IsFile(program));
    EXPECT_EQ(GetProgramFolder(), Path::Folder(program));
    EXPECT_TRUE(IsDirectory(GetProgramFolder()));
}

TEST(FoldersTest, DesktopBaseFoldersFollowTheRulesOfTheDesktop)
{
    const std::string home = "/home/someone";
    CEnvScope env;
    env.Set("HOME", home + "/");
    struct SCase
    {
        std::optional<std::string> value;
        std::string dataHome;
        std::string configHome;
    };
    const SCase cases[] = {
        {"/x/base/", "/x/base", "/x/base"},
        {std::nullopt, home + "/.local/share", home + "/.config"},
        {"", home + "/.local/share", home + "/.config"},
        {"relative/base", home + "/.local/share", home + "/.config"}, // only absolute values count
    };
    for (const SCase& c : cases)
    {
        env.Set("XDG_DATA_HOME", c.value);
        env.Set("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(GetDataHomeFolder(), W(c.dataHome)) << c.value.value_or("(unset)");
        EXPECT_EQ(GetConfigHomeFolder(), W(c.configHome)) << c.value.value_or("(unset)");
    }
}

TEST(FoldersTest, UserDataFolderChoiceAndCreation)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string home = ToOsPath(dir.Path()) + "/home";
    CEnvScope env;
    env.Set("HOME", home);

    struct SCase
    {
        std::optional<std::string> qmUserData;
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    const std::string cwd = ToOsPath(CurrentFolder());
    const SCase cases[] = {
        {"/q/data/", "/x/d", "/q/data"},
        {std::nullopt, "/x/d", "/x/d/Quillmere"},
        {"", "/x/d/", "/x/d/Quillmere"},
        {std::nullopt, std::nullopt, home + "/.local/share/Quillmere"},
        {std::nullopt, "", home + "/.local/share/Quillmere"},
        {std::nullopt, "relative/data", home + "/.local/share/Quillmere"}, // XDG wants absolute paths
        {"rel/data", std::nullopt, cwd + "/rel/data"},
    };
    for (const SCase& c : cases)
    {
        env.Set("QM_USER_DATA", c.qmUserData);
        env.Set("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(GetUserDataFolder(), W(c.expected))
            << "QM_USER_DATA=" << c.qmUserData.value_or("(unset)")
            << " XDG_DATA_HOME=" << c.xdgDataHome.value_or("(unset)");
    }

    // Asking for the name creates nothing; EnsureUserDataFolder creates the
    // whole chain, private to the user, and is content with an existing one.
    env.Set("QM_USER_DATA", std::nullopt);
    env.Set("XDG_DATA_HOME", std::nullopt);
    const std::wstring expected = W(home + "/.local/share/Quillmere");
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_FALSE(FileExists(W(home)));
    EXPECT_EQ(EnsureUserDataFolder(), expected);
    EXPECT_TRUE(IsDirectory(expected));
    struct stat st = {};
    ASSERT_EQ(stat(ToOsPath(expected).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(EnsureUserDataFolder(), expected);

    // A file where the folder should be is an error, not silently accepted.
    env.Set("QM_USER_DATA", ToOsPath(dir / L"plainfile"));
    WriteFileAtomic(dir / L"plainfile", "x");
    EXPECT_THROW(EnsureUserDataFolder(), CSystemError);
}

TEST(FoldersTest, TempFolder)
{
    CEnvScope env;
    env.Set("TMPDIR", "/var/tmp/qm/");
    EXPECT_EQ(GetTempFolder(), L"/var/tmp/qm");
    env.Set("TMPDIR", std::nullopt);
    EXPECT_EQ(GetTempFolder(), L"/tmp");
    env.Set("TMPDIR", "");
    EXPECT_EQ(GetTempFolder(), L"/tmp");
    env.Set("TMPDIR", "relative");
    EXPECT_EQ(GetTempFolder(), L"/tmp");
}

TEST(PathTest, UrlSchemes)
{
    const std::pair<std::wstring, std::wstring> aCases[] = {
        {L"https://example.org/a", L"https"},
        {L"HTTP://x", L"http"},
        {L"mailto:a@b.org", L"mailto"},
        {L"file:///tmp/a", L"file"},
        {L"svn+ssh://h/r", L"svn+ssh"},
        {L"C:\\dir\\a.php", L""},
        {L"/tmp/a:b", L""},
        {L"a.php", L""},
        {L"1http://x", L""},
        {L":x", L""},
        {L"", L""},
    };
    for (const auto& [sPath, sScheme] : aCases)
        EXPECT_EQ(Path::UrlScheme(sPath), sScheme) << ToUtf8(sPath);
}
