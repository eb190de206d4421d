// The remote side's texts: which listed names are refused, how a remote path maps into the
// project folder, the listing formats, the addresses.

#include "Wanderbox/Components/Connections.h"
#include "Wanderbox/Components/RemotePaths.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

namespace
{

using namespace QM::Wanderbox;

TEST(RemoteNames, ListedNamesThatLeaveTheFolderOrAreNoNamesAreRefused)
{
    const struct
    {
        std::wstring sName;
        bool bRefused;
    } aCases[] = {
        {L"index.php", false},      {L"a b ü.php", false},   {L"...", false},
        {L".htaccess", false},      {L".", true},            {L"..", true},
        {L"../escape.php", true},   {L"a/b", true},          {L"a\\b", true},
        {std::wstring(L"a\0b", 3), true}, {L"a\rb", true},   {L"a\nb", true},
        {L"", true},                {L"a\tb", true},         {L"a\x1b[2Jb", true},
        {L"a\x7f", true},           {L"\u00a0\u65e5.php", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(!RefusedListedName(c.sName).empty(), c.bRefused) << Win::ToUtf8(c.sName);
}

TEST(RemoteNames, PathsWithLineBreaksAreNotSent)
{
    EXPECT_TRUE(RefusedSentPath(L"/www/a b/ü.php").empty());
    EXPECT_FALSE(RefusedSentPath(L"/www/a\r\nDELE x").empty());
    EXPECT_FALSE(RefusedSentPath(L"/www/a\nb").empty());
    EXPECT_FALSE(RefusedSentPath(std::wstring(L"/a\0b", 4)).empty());
}

TEST(RemoteMapping, OnlyThePartBelowTheRootMapsIntoTheFolder)
{
    const struct
    {
        const wchar_t* pszRemote;
        const wchar_t* pszRoot;
        std::optional<std::wstring> sLocal;
    } aCases[] = {
        {L"/a/b.php", L"/", L"/p/a/b.php"},
        {L"/r/sub/a.php", L"/r/", L"/p/sub/a.php"},
        {L"/r/sub", L"/r", L"/p/sub"},
        {L"/r/", L"/r/", L"/p"},
        {L"//r//sub/a.php", L"/r/", L"/p/sub/a.php"},
        // The root occurring again further on is a folder like any other.
        {L"/r/x/r/a.php", L"/r/", L"/p/x/r/a.php"},
        // Not below the root: the root text elsewhere in the path does not count.
        {L"/x/r/a.php", L"/r/", std::nullopt},
        {L"/rr/a.php", L"/r/", std::nullopt},
        {L"/r/../etc/passwd", L"/r/", std::nullopt},
        {L"/r/./a", L"/r/", std::nullopt},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(MapBelowRoot(c.pszRemote, c.pszRoot, L"/p/"), c.sLocal) << Win::ToUtf8(c.pszRemote);
}

TEST(RemoteListings, MachineListingKeepsBlanksAndSkipsTheFolderItself)
{
    const std::string bytes = "type=cdir;modify=20261219120000; .\r\n"
                              "type=pdir;modify=20261219120000; ..\r\n"
                              "type=dir;modify=20261219120000;perm=el; sub folder\r\n"
                              "Type=File;Size=4;modify=20261219120000;  lead.php\r\n"
                              "type=OS.unix=slink:/x;size=1; link\r\n"
                              "type=file;size=2; \xc3\xbc.php\r\n";
    const std::vector<SListedEntry> aEntries = ParseMachineListing(bytes);
    ASSERT_EQ(aEntries.size(), 4u);
    EXPECT_EQ(aEntries[0].sName, L"sub folder");
    EXPECT_TRUE(aEntries[0].bFolder);
    EXPECT_EQ(aEntries[1].sName, L" lead.php") << "only the one blank after the facts separates";
    EXPECT_FALSE(aEntries[1].bFolder);
    EXPECT_EQ(aEntries[2].sName, L"link");
    EXPECT_FALSE(aEntries[2].bFolder);
    EXPECT_EQ(aEntries[3].sName, L"\u00fc.php");
}

// A name holding CR LF comes over the wire as two lines; the second has no facts and is the
// rest of the first entry's name, which is then refused: it never becomes an entry of its own.
TEST(RemoteListings, AMachineLineWithoutFactsContinuesTheNameBeforeIt)
{
    const std::string bytes = "type=file;size=5; evil\r\nDELE keep.txt\r\n"
                              "type=file;size=1; kept.php\r\n"
                              "no facts at all\r\n"
                              "=x; odd\r\n"
                              "type=cdir; .\r\n"
                              "RMD www\r\n"
                              "type=dir; sub\r\n";
    const std::vector<SListedEntry> aEntries = ParseMachineListing(bytes);
    ASSERT_EQ(aEntries.size(), 3u);
    EXPECT_EQ(aEntries[0].sName, L"evil\r\nDELE keep.txt");
    EXPECT_FALSE(RefusedListedName(aEntries[0].sName).empty());
    EXPECT_EQ(aEntries[1].sName, L"kept.php\r\nno facts at all\r\n=x; odd");
    EXPECT_FALSE(RefusedListedName(aEntries[1].sName).empty());
    EXPECT_EQ(aEntries[2].sName, L"sub");
    EXPECT_TRUE(aEntries[2].bFolder);
}

TEST(RemoteListings, UnixListingOfFtpAndSftp)
{
    const std::string bytes = "total 12\n"
                              "drwxr-xr-x    2 user     group        4096 Dec 19 18:00 .\n"
                              "drwxr-xr-x    2 user     group        4096 Dec 19 18:00 ..\n"
                              "drwxr-xr-x    2 user     group        4096 Dec 19 18:00 sub dir\n"
                              "-rw-r--r--    1 user     group          12 Jan  1  2025 a  b.php\n"
                              "lrwxrwxrwx    1 user     group           5 Dec 19 18:00 l -> a.php\r\n"
                              "-rw-r--r-- 1 1000 1000 3 Dec 19 18:00 \xc3\xa9t\xc3\xa9.css\n"
                              "garbage line\n";
    const std::vector<SListedEntry> aEntries = ParseUnixListing(bytes);
    ASSERT_EQ(aEntries.size(), 4u);
    EXPECT_EQ(aEntries[0].sName, L"sub dir");
    EXPECT_TRUE(aEntries[0].bFolder);
    EXPECT_EQ(aEntries[1].sName, L"a  b.php");
    EXPECT_EQ(aEntries[2].sName, L"l");
    EXPECT_EQ(aEntries[3].sName, L"\u00e9t\u00e9.css");
    EXPECT_FALSE(aEntries[3].bFolder);
}

TEST(RemoteAddresses, PathsAreCodedAndAddressesHoldNoCredentials)
{
    EXPECT_EQ(EncodeUrlPath(L"/www/a b/\u00fc%.php"), "/www/a%20b/%C3%BC%25.php");
    EXPECT_EQ(QuoteForSftp(L"/a \"b\"\\c"), "\"/a \\\"b\\\"\\\\c\"");
    SConnection c;
    c.eProtocol = EProtocol::Sftp;
    c.sHost = L"example.org";
    c.sUser = L"me";
    c.sPassword = L"secret";
    EXPECT_EQ(c.Address(), L"sftp://example.org:22");
    c.eProtocol = EProtocol::Ftp;
    c.nPort = 2121;
    EXPECT_EQ(c.Address(), L"ftp://example.org:2121");
    EXPECT_EQ(FoldersOf(L"/a/b/"), (std::vector<std::wstring>{L"/a", L"/a/b"}));
    EXPECT_EQ(ParentOf(L"/a/b.php"), L"/a/");
    EXPECT_EQ(NameOf(L"/a/b/"), L"b");
    // OpenSSH's own form of a fingerprint: SHA-256, base64 without padding.
    EXPECT_EQ(KeyFingerprint(""), L"SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU");
}

TEST(ConnectionNames, BlankTakenAndTheCreateEntryAreRefused)
{
    std::vector<SConnection> aList(2);
    aList[0].sName = L"site";
    aList[1].sName = L"other";
    EXPECT_TRUE(RefusedConnectionName(aList, L"new").empty());
    EXPECT_TRUE(RefusedConnectionName(aList, L"site", 0).empty()) << "its own name";
    EXPECT_FALSE(RefusedConnectionName(aList, L"site", 1).empty());
    EXPECT_FALSE(RefusedConnectionName(aList, L"   ").empty());
    EXPECT_FALSE(RefusedConnectionName(aList, L"<Create new>").empty());
}

} // namespace
