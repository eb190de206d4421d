// Files and folders: CFile, the file-system functions and the atomic write.

#include "Win/File.h"
#include "Win/AtomicFileWriter.h"
#include "Win/CodePage.h"
#include "Win/FolderListing.h"
#include "Win/Folders.h"
#include "Win/MappedFile.h"
#include "Win/Path.h"
#include "Win/RegularFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Win;

namespace
{

std::vector<std::wstring> Names(const std::vector<SDirEntry>& entries)
{
    std::vector<std::wstring> names;
    for (const SDirEntry& e : entries)
        names.push_back(e.sName);
    return names;
}

// The raw names in a folder, as the OS gives them.
std::vector<std::string> RawNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t OpenDescriptorCount()
{
    return RawNames("/proc/self/fd").size();
}

// Each test gets a fresh folder, removed (recursively) afterwards.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string tmpl = ToOsPath(GetTempFolder()) + "/qmpl-file-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_sDir = FromOsPath(tmpl);
        m_sOsDir = tmpl;
    }
    void TearDown() override
    {
        if (!m_sDir.empty())
        {
            RemoveFolder(m_sDir, true);
            EXPECT_FALSE(FileExists(m_sDir));
        }
    }
    std::wstring In(const std::wstring& name) const { return m_sDir + L"/" + name; }
    std::string OsIn(const std::string& name) const { return m_sOsDir + "/" + name; }

    static void Put(const std::wstring& path, std::string_view bytes)
    {
        CFile f(path, CFile::EMode::CreateTruncate);
        f.Write(bytes);
        f.Close();
    }

    std::wstring m_sDir;
    std::string m_sOsDir;
};

} // namespace

TEST_F(FileTest, OpenErrorsNameThePathAndTheCause)
{
    const std::wstring missing = In(L"missing.txt");
    CFile f;
    try
    {
        f.Open(missing, CFile::EMode::Read);
        FAIL() << "opened a missing file";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(e.GetPath(), missing);
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open '" + OsIn("missing.txt") + "' for reading: No such file or directory");
    }
    EXPECT_FALSE(f.IsOpen());

    // Read-write needs an existing file and must not create one.
    try
    {
        CFile rw(missing, CFile::EMode::ReadWrite);
        FAIL() << "opened a missing file for reading and writing";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
    }
    EXPECT_FALSE(FileExists(missing));

    // Writing into a folder that does not exist.
    try
    {
        CFile w(In(L"no/such/folder.txt"), CFile::EMode::CreateTruncate);
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open '" + OsIn("no/such/folder.txt") + "' for writing: No such file or directory");
    }

    // A folder is not a file, for reading too (Linux would let open() succeed).
    try
    {
        CFile r(m_sDir, CFile::EMode::Read);
        FAIL() << "opened a folder for reading";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), EISDIR);
        EXPECT_EQ(e.GetPath(), m_sDir);
    }

    // A failed open leaves no descriptor behind.
    const std::size_t nOpen = OpenDescriptorCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(CFile(m_sDir, CFile::EMode::Read), CFileError);
    EXPECT_EQ(OpenDescriptorCount(), nOpen);
}

// The whole file whatever its length says: read into the string in one go when the length is
// right, grown when there is more, and a file under /proc that says 0 read to its end.
TEST_F(FileTest, ReadWholeFileReadsEveryByteAroundItsBufferSizes)
{
    for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65536),
                                std::size_t(65537), std::size_t(300001)})
    {
        SCOPED_TRACE(n);
        std::string bytes(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>('a' + i * 7 % 26);
        const std::wstring path = In(L"whole.bin");
        Put(path, bytes);
        EXPECT_EQ(ReadWholeFile(path), bytes);
        std::string regular = "before";
        EXPECT_TRUE(ReadRegularFile(path, regular));
        EXPECT_EQ(regular, bytes);
    }
    const std::string status = ReadWholeFile(L"/proc/self/status");
    EXPECT_EQ(status.rfind("Name:", 0), 0u);
    EXPECT_NE(status.find("VmSize"), std::string::npos);
    std::string regular;
    EXPECT_TRUE(ReadRegularFile(L"/proc/self/status", regular));
    EXPECT_EQ(regular.rfind("Name:", 0), 0u);
}

// A search of many files reads only regular ones: a folder, a FIFO (whose open would wait for a
// writer), a missing file and a path the OS cannot take read nothing, leave the bytes as they
// were and no descriptor open.
TEST_F(FileTest, ReadRegularFileReadsNothingButRegularFilesAndNeverWaits)
{
    const std::wstring fifo = In(L"pipe");
    ASSERT_EQ(::mkfifo(Win::ToUtf8(fifo).c_str(), 0600), 0);
    const std::size_t nOpen = OpenDescriptorCount();
    for (const std::wstring& path : {m_sDir, fifo, In(L"missing.txt"), In(std::wstring(L"a\0b", 3))})
    {
        SCOPED_TRACE(Win::ToUtf8(path));
        std::string bytes = "kept";
        EXPECT_FALSE(ReadRegularFile(path, bytes));
        EXPECT_EQ(bytes, "kept");
    }
    EXPECT_EQ(OpenDescriptorCount(), nOpen);
    ::unlink(Win::ToUtf8(fifo).c_str());
}

TEST_F(FileTest, ModesTruncateAppendAndKeep)
{
    const std::wstring path = In(L"modes.txt");
    Put(path, "hello");
    {
        CFile f(path, CFile::EMode::Append);
        // Append writes at the end wherever the position was moved.
        f.Seek(0, CFile::ESeek::Begin);
        f.Write(std::string_view(" world"));
    }
    EXPECT_EQ(ReadWholeFile(path), "hello world");

    {
        CFile f(path, CFile::EMode::ReadWrite); // keeps the content, starts at 0
        EXPECT_EQ(f.GetLength(), 11u);
        f.Write(std::string_view("HE"));
        char buf[3] = {};
        EXPECT_EQ(f.Read(buf, 3), 3u);
        EXPECT_EQ(std::string(buf, 3), "llo");
    }
    EXPECT_EQ(ReadWholeFile(path), "HEllo world");

    Put(path, "x"); // CreateTruncate empties an existing file
    EXPECT_EQ(ReadWholeFile(path), "x");

    {
        CFile f(In(L"new.log"), CFile::EMode::Append); // Append creates a missing file
        f.Write(std::string_view("1"));
    }
    EXPECT_EQ(ReadWholeFile(In(L"new.log")), "1");

    // The read mode reads only.
    CFile r(path, CFile::EMode::Read);
    try
    {
        r.Write(std::string_view("y"));
        FAIL() << "wrote through a read-only file";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), EBADF);
        EXPECT_EQ(e.GetPath(), path);
    }
}

TEST_F(FileTest, SeekLengthAndPosition)
{
    const std::wstring path = In(L"seek.bin");
    CFile f(path, CFile::EMode::CreateTruncate);
    f.Write(std::string_view("0123456789"));
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    f.Close();

    f.Open(path, CFile::EMode::Read);
    EXPECT_EQ(f.GetFilePath(), path);
    EXPECT_EQ(f.Seek(-3, CFile::ESeek::End), 7u);
    char buf[100] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 3u); // short only at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.Seek(2, CFile::ESeek::Begin), 2u);
    EXPECT_EQ(f.Seek(3, CFile::ESeek::Current), 5u);
    EXPECT_EQ(f.GetPosition(), 5u);
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "56");
    try
    {
        f.Seek(-1, CFile::ESeek::Begin);
        FAIL() << "seeked before the start";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), EINVAL);
    }
    f.Close();

    // Writing past the end fills the gap with zeros; SetLength cuts.
    f.Open(path, CFile::EMode::ReadWrite);
    f.Seek(12, CFile::ESeek::Begin);
    f.Write(std::string_view("!"));
    EXPECT_EQ(f.GetLength(), 13u);
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    f.Flush();
    f.Close();
    EXPECT_EQ(ReadWholeFile(path), "0123");

    // Calls on a closed file are errors, not crashes.
    EXPECT_FALSE(f.IsOpen());
    f.Close(); // closing twice is harmless
    EXPECT_THROW(f.Read(buf, 1), CFileError);
    EXPECT_THROW(f.GetLength(), CFileError);
}

TEST_F(FileTest, WriteErrorsAreThrownWithThePath)
{
    CFile f(L"/dev/full", CFile::EMode::CreateTruncate);
    try
    {
        f.Write(std::string(100, 'x'));
        FAIL() << "a write to /dev/full succeeded";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOSPC);
        EXPECT_EQ(std::string(e.what()), "Cannot write '/dev/full': No space left on device");
    }
}

TEST_F(FileTest, DescriptorsAreOwnedAndNotInherited)
{
    const std::wstring path = In(L"fd.txt");
    Put(path, "abc");
    int fd = -1;
    {
        CFile a(path, CFile::EMode::Read);
        fd = a.GetHandle();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);

        CFile b(std::move(a));
        EXPECT_FALSE(a.IsOpen());
        EXPECT_EQ(b.GetHandle(), fd);
        EXPECT_EQ(b.GetFilePath(), path);

        CFile c;
        c = std::move(b);
        char buf[3];
        EXPECT_EQ(c.Read(buf, 3), 3u);
    }
    // Only the last owner closed it, and it did.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST_F(FileTest, QueriesAndTimes)
{
    const std::wstring file = In(L"f.txt");
    Put(file, "12345");
    CreateFolder(In(L"d"), false);
    ASSERT_EQ(symlink("nowhere", OsIn("dangling").c_str()), 0);
    ASSERT_EQ(symlink("d", OsIn("dirlink").c_str()), 0);

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(IsFile(file));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_TRUE(FileExists(In(L"d")));
    EXPECT_TRUE(IsDirectory(In(L"d")));
    EXPECT_FALSE(IsFile(In(L"d")));
    EXPECT_TRUE(IsDirectory(In(L"dirlink")));
    EXPECT_FALSE(FileExists(In(L"dangling")));
    EXPECT_FALSE(FileExists(In(L"missing")));
    EXPECT_FALSE(FileExists(L""));
    EXPECT_FALSE(FileExists(file + L'\0' + L"x")); // a NUL would cut the name short

    EXPECT_EQ(GetFileSize(file), 5u);
    EXPECT_THROW(GetFileSize(In(L"missing")), CFileError);

    // A time with nanoseconds comes back exactly.
    const timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, OsIn("f.txt").c_str(), times, 0), 0);
    const auto expected =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(1700000000) + std::chrono::nanoseconds(123456789)));
    EXPECT_EQ(GetModificationTime(file), expected);
    try
    {
        GetModificationTime(In(L"missing"));
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(e.GetPath(), In(L"missing"));
    }
}

// What the listing tells of each kind of entry, and one look at a path for a file's stamp, say
// what the separate queries say: a regular file (through a link too) has a stamp, a folder, a
// dangling link or a pipe has none.
TEST_F(FileTest, TheListingAndOneLookAtAFileAgreeWithTheSeparateQueries)
{
    Put(In(L"file"), "12345");
    const timespec aTimes[2] = {{1700000000, 5}, {1700000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, OsIn("file").c_str(), aTimes, 0), 0);
    CreateFolder(In(L"folder"), false);
    ASSERT_EQ(symlink("file", OsIn("filelink").c_str()), 0);
    ASSERT_EQ(symlink("folder", OsIn("folderlink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", OsIn("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(OsIn("pipe").c_str(), 0600), 0);
    const struct
    {
        const wchar_t* szName;
        bool bIsFile;
        bool bIsFolder;
    } aCases[] = {
        {L"file", true, false},       {L"filelink", true, false},  {L"folder", false, true},
        {L"folderlink", false, true}, {L"dangling", false, false}, {L"pipe", false, false},
    };
    const std::vector<SDirEntry> entries = ListDirectory(m_sDir);
    ASSERT_EQ(entries.size(), std::size(aCases));
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(ToUtf8(c.szName));
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const SDirEntry& e) { return e.sName == c.szName; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->bIsFile, c.bIsFile);
        EXPECT_EQ(it->bIsFolder, c.bIsFolder);
        EXPECT_EQ(it->bIsFile, IsFile(In(c.szName)));
        std::uint64_t nSize = 7;
        std::chrono::system_clock::time_point tModified;
        EXPECT_EQ(GetFileStamp(In(c.szName), nSize, tModified), c.bIsFile);
        if (c.bIsFile)
        {
            EXPECT_EQ(nSize, 5u);
            EXPECT_EQ(nSize, it->nSize);
            EXPECT_EQ(tModified, GetModificationTime(In(c.szName)));
            EXPECT_EQ(tModified, it->tModified);
        }
        else
            EXPECT_EQ(nSize, 7u);
    }
    std::uint64_t nSize = 0;
    std::chrono::system_clock::time_point tModified;
    for (const std::wstring& sPath : {In(L"missing"), std::wstring(), In(L"file") + L'\0' + L"x"})
        EXPECT_FALSE(GetFileStamp(sPath, nSize, tModified)) << ToUtf8(sPath);
}

TEST_F(FileTest, CreateFolder)
{
    try
    {
        CreateFolder(In(L"a/b/c"), false);
        FAIL() << "created a folder without its parents";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
    }
    EXPECT_FALSE(FileExists(In(L"a")));

    CreateFolder(In(L"a/b/c/"), true);
    EXPECT_TRUE(IsDirectory(In(L"a/b/c")));
    CreateFolder(In(L"a/b/c"), true); // existing: fine
    CreateFolder(In(L"a/b"), false);
    CreateFolder(In(L"x//y/../z"), true);
    EXPECT_TRUE(IsDirectory(In(L"x/y")));
    EXPECT_TRUE(IsDirectory(In(L"x/z")));

    Put(In(L"file"), "");
    try
    {
        CreateFolder(In(L"file"), true);
        FAIL() << "a file passed for a folder";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), EEXIST);
    }
    EXPECT_THROW(CreateFolder(In(L"file/sub"), true), CFileError); // a file in the way of the chain
}

TEST_F(FileTest, RemoveNeverFollowsLinksOutOfTheTree)
{
    // Outside the tree: a folder and a file that links inside point at.
    CreateFolder(In(L"outside/keep"), true);
    Put(In(L"outside/keep/precious.txt"), "keep me");

    CreateFolder(In(L"tree/sub/deeper"), true);
    Put(In(L"tree/top.txt"), "1");
    Put(In(L"tree/sub/deeper/leaf.txt"), "2");
    ASSERT_EQ(symlink(OsIn("outside/keep").c_str(), OsIn("tree/sub/dirlink").c_str()), 0);
    ASSERT_EQ(symlink(OsIn("outside/keep/precious.txt").c_str(), OsIn("tree/filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", OsIn("tree/dangling").c_str()), 0);

    // Not recursive: a full folder stays whole.
    try
    {
        RemoveFolder(In(L"tree"), false);
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOTEMPTY);
    }
    EXPECT_TRUE(IsFile(In(L"tree/top.txt")));

    // A link to a folder is not a folder to empty.
    try
    {
        RemoveFolder(In(L"tree/sub/dirlink"), true);
        FAIL() << "removed through a link";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOTDIR);
    }

    RemoveFolder(In(L"tree"), true);
    EXPECT_FALSE(FileExists(In(L"tree")));
    EXPECT_EQ(ReadWholeFile(In(L"outside/keep/precious.txt")), "keep me");
    EXPECT_THROW(RemoveFolder(In(L"tree"), true), CFileError);

    // RemoveFile takes a link away, not what it names.
    ASSERT_EQ(symlink(OsIn("outside/keep/precious.txt").c_str(), OsIn("link2").c_str()), 0);
    RemoveFile(In(L"link2"));
    EXPECT_TRUE(IsFile(In(L"outside/keep/precious.txt")));
    try
    {
        RemoveFile(In(L"link2"));
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(std::string(e.what()), "Cannot remove '" + OsIn("link2") + "': No such file or directory");
    }
    EXPECT_THROW(RemoveFile(In(L"outside")), CFileError); // a folder is not a file
}

TEST_F(FileTest, RenameReplacesAndRefusesOtherFileSystems)
{
    Put(In(L"a"), "new");
    Put(In(L"b"), "old");
    RenameFile(In(L"a"), In(L"b"));
    EXPECT_FALSE(FileExists(In(L"a")));
    EXPECT_EQ(ReadWholeFile(In(L"b")), "new");

    try
    {
        RenameFile(In(L"a"), In(L"c"));
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(std::string(e.what()),
                  "Cannot rename '" + OsIn("a") + "' to '" + OsIn("c") + "': No such file or directory");
    }

    // /proc is always a file system of its own: nothing is copied, the file stays.
    try
    {
        RenameFile(In(L"b"), L"/proc/qmpl-rename-test");
        FAIL() << "renamed across file systems";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), EXDEV);
    }
    EXPECT_EQ(ReadWholeFile(In(L"b")), "new");
}

TEST_F(FileTest, ListDirectoryWithAndWithoutWildcard)
{
    Put(In(L"b.so"), "12");
    Put(In(L"a.so"), "1");
    Put(In(L"a.so.1"), "");
    Put(In(L"x.SO"), "");
    Put(In(L"README"), "");
    CreateFolder(In(L"plug.so"), false);
    Put(In(L"plug.so/inner.so"), "");
    ASSERT_EQ(symlink("b.so", OsIn("c.so").c_str()), 0);

    const std::vector<SDirEntry> all = ListDirectory(m_sDir);
    EXPECT_EQ(Names(all), (std::vector<std::wstring>{L"README", L"a.so", L"a.so.1", L"b.so", L"c.so",
                                                     L"plug.so", L"x.SO"}));
    for (const SDirEntry& e : all)
    {
        EXPECT_EQ(e.bIsFolder, e.sName == L"plug.so") << ToUtf8(e.sName);
        EXPECT_EQ(e.tModified, GetModificationTime(In(e.sName))) << ToUtf8(e.sName);
    }
    EXPECT_EQ(all[3].nSize, 2u); // b.so
    EXPECT_EQ(all[4].nSize, 2u); // c.so: the link is followed

    EXPECT_EQ(Names(ListDirectory(m_sDir, L"*.so")),
              (std::vector<std::wstring>{L"a.so", L"b.so", L"c.so", L"plug.so"}));
    EXPECT_EQ(Names(ListDirectory(m_sDir, L"?.so*")),
              (std::vector<std::wstring>{L"a.so", L"a.so.1", L"b.so", L"c.so"}));
    EXPECT_EQ(ListDirectory(m_sDir, L"*.*").size(), all.size()); // README too, as on Windows
    EXPECT_TRUE(ListDirectory(m_sDir, L"*.dll").empty());

    EXPECT_THROW(ListDirectory(In(L"missing")), CFileError);
    try
    {
        ListDirectory(In(L"README"));
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOTDIR);
    }
}

// A listing one entry at a time gives what ListDirectory gives, in its order, and tells which
// entries are themselves links; each entry is looked at when it is asked for, not when the names
// were read: one removed meanwhile is passed over, one changed is told as it is now, one added
// is not listed.
TEST_F(FileTest, AFolderListingGivesTheListingsEntriesAndLooksAtEachWhenItsTurnComes)
{
    Put(In(L"file"), "12345");
    CreateFolder(In(L"folder"), false);
    ASSERT_EQ(symlink("file", OsIn("filelink").c_str()), 0);
    ASSERT_EQ(symlink("folder", OsIn("folderlink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", OsIn("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(OsIn("pipe").c_str(), 0600), 0);
    const int fd = open(OsIn("caf\xFF.php").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    Put(In(L"b.php"), "");

    const std::vector<SDirEntry> listed = ListDirectory(m_sDir);
    ASSERT_EQ(listed.size(), 8u);
    CFolderListing listing(m_sDir);
    std::vector<std::wstring> aLinks;
    std::size_t i = 0;
    SDirEntry entry;
    for (bool bIsLink = false; listing.Next(entry, &bIsLink); ++i)
    {
        ASSERT_LT(i, listed.size());
        SCOPED_TRACE(ToUtf8(entry.sName));
        EXPECT_EQ(entry.sName, listed[i].sName);
        EXPECT_EQ(entry.bIsFile, listed[i].bIsFile);
        EXPECT_EQ(entry.bIsFolder, listed[i].bIsFolder);
        EXPECT_EQ(entry.nSize, listed[i].nSize);
        EXPECT_EQ(entry.tModified, listed[i].tModified);
        if (bIsLink)
            aLinks.push_back(entry.sName);
    }
    EXPECT_EQ(i, listed.size());
    EXPECT_EQ(aLinks, (std::vector<std::wstring>{L"dangling", L"filelink", L"folderlink"}));
    EXPECT_FALSE(listing.Next(entry));

    // Changes between the reading of the names and the looks.
    CFolderListing later(m_sDir);
    RemoveFile(In(L"b.php"));
    RemoveFile(In(L"file"));
    CreateFolder(In(L"file"), false);
    Put(In(L"folderlink2"), "");
    RemoveFile(In(L"pipe"));
    Put(In(L"pipe"), "1234567");
    std::map<std::wstring, std::pair<bool, std::uint64_t>> seen; // name: folder, size
    while (later.Next(entry))
        seen[entry.sName] = {entry.bIsFolder, entry.nSize};
    EXPECT_EQ(seen.count(L"b.php"), 0u);
    EXPECT_EQ(seen.count(L"folderlink2"), 0u);
    EXPECT_EQ(seen[L"file"], std::make_pair(true, std::uint64_t(0)));
    EXPECT_EQ(seen[L"filelink"], std::make_pair(true, std::uint64_t(0))); // leads to the folder now
    EXPECT_EQ(seen[L"pipe"], std::make_pair(false, std::uint64_t(7)));
    EXPECT_EQ(seen.size(), 7u);

    // A wildcard, a move, and folders that cannot be listed.
    CFolderListing php(m_sDir, L"*.php");
    ASSERT_TRUE(php.Next(entry));
    EXPECT_EQ(ToOsPath(entry.sName), "caf\xFF.php");
    CFolderListing moved(std::move(php));
    EXPECT_FALSE(php.Next(entry));
    EXPECT_FALSE(moved.Next(entry));
    for (const auto& [sPath, nCode] : {std::pair{In(L"missing"), ENOENT}, std::pair{In(L"pipe"), ENOTDIR}})
        try
        {
            CFolderListing failed(sPath);
            ADD_FAILURE() << ToUtf8(sPath);
        }
        catch (const CFileError& e)
        {
            EXPECT_EQ(e.Code(), nCode) << ToUtf8(sPath);
            EXPECT_EQ(e.GetPath(), sPath);
        }
}

// Entries removed, added, turned into folders and grown between the looks of a listing, in
// seeded random orders: each look gives the next name read at the start that is still there,
// as it is at that moment (a model of the folder kept beside it).
TEST_F(FileTest, AFolderListingFollowsTheFolderAsItChangesBetweenItsLooks)
{
    std::mt19937 random(4093);
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        const std::wstring sFolder = In(L"r" + std::to_wstring(nRound));
        CreateFolder(sFolder, false);
        // name: size, or -1 for a folder
        std::map<std::wstring, long> model;
        const auto Name = [&] { return L"n" + std::to_wstring(random() % 60); };
        const auto Make = [&](const std::wstring& sName, long nSize)
        {
            if (nSize < 0)
                CreateFolder(sFolder + L"/" + sName, false);
            else
                Put(sFolder + L"/" + sName, std::string(std::size_t(nSize), 'x'));
            model[sName] = nSize;
        };
        const auto Remove = [&](const std::wstring& sName)
        {
            if (model.at(sName) < 0)
                RemoveFolder(sFolder + L"/" + sName, false);
            else
                RemoveFile(sFolder + L"/" + sName);
            model.erase(sName);
        };
        for (int n = int(random() % 40); n > 0; --n)
            if (const std::wstring sName = Name(); !model.count(sName))
                Make(sName, random() % 5 == 0 ? -1 : long(random() % 50));

        std::vector<std::wstring> aRead;
        for (const auto& [sName, nSize] : model)
            aRead.push_back(sName);
        CFolderListing listing(sFolder);
        std::size_t nNext = 0;
        for (;;)
        {
            for (int nChanges = int(random() % 4); nChanges > 0; --nChanges)
            {
                const std::wstring sName = Name();
                const auto it = model.find(sName);
                if (it == model.end())
                    Make(sName, random() % 4 == 0 ? -1 : long(random() % 50));
                else if (random() % 2 == 0)
                    Remove(sName);
                else
                {
                    Remove(sName);
                    Make(sName, random() % 2 == 0 ? -1 : long(random() % 50));
                }
            }
            while (nNext < aRead.size() && !model.count(aRead[nNext]))
                ++nNext;
            SDirEntry entry;
            const bool bGot = listing.Next(entry);
            ASSERT_EQ(bGot, nNext < aRead.size()) << nRound;
            if (!bGot)
                break;
            const long nSize = model.at(aRead[nNext]);
            EXPECT_EQ(entry.sName, aRead[nNext]) << nRound;
            EXPECT_EQ(entry.bIsFolder, nSize < 0) << nRound;
            EXPECT_EQ(entry.bIsFile, nSize >= 0) << nRound;
            EXPECT_EQ(entry.nSize, std::uint64_t(std::max(nSize, 0L))) << nRound;
            ++nNext;
        }
    }
}

// An open folder answers by name with the times the listing tells, links and all, and for
// nothing outside it.
TEST_F(FileTest, OpenFolderAnswersAsTheListingDoes)
{
    Put(In(L"a.php"), "1");
    CreateFolder(In(L"sub"), false);
    Put(In(L"sub/inner.php"), "");
    ASSERT_EQ(symlink("a.php", OsIn("link.php").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", OsIn("dangling").c_str()), 0);
    const timespec aTimes[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, OsIn("dangling").c_str(), aTimes, AT_SYMLINK_NOFOLLOW), 0);

    COpenFolder folder(m_sDir);
    ASSERT_TRUE(folder.IsOpen());
    for (const SDirEntry& entry : ListDirectory(m_sDir))
    {
        std::chrono::system_clock::time_point tModified;
        EXPECT_TRUE(folder.GetModificationTime(entry.sName, tModified)) << ToUtf8(entry.sName);
        EXPECT_EQ(tModified, entry.tModified) << ToUtf8(entry.sName);
    }
    std::chrono::system_clock::time_point tUnused;
    for (const wchar_t* pszName : {L"missing.php", L"", L".", L"..", L"sub/inner.php", L"/etc/passwd"})
        EXPECT_FALSE(folder.GetModificationTime(pszName, tUnused)) << ToUtf8(pszName);

    COpenFolder moved(std::move(folder));
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_TRUE(moved.GetModificationTime(L"a.php", tUnused));
    for (const std::wstring& sPath : {In(L"missing"), In(L"a.php"), std::wstring()})
        EXPECT_FALSE(COpenFolder(sPath).IsOpen()) << ToUtf8(sPath);
}

TEST(FileWildcardTest, MatchWildcard)
{
    struct SCase
    {
        const wchar_t* pszPattern;
        const wchar_t* pszName;
        bool bMatch;
    };
    const SCase cases[] = {
        {L"*.so", L"a.so", true},
        {L"*.so", L"a.so.1", false},
        {L"*.so", L".so", true},
        {L"*.txt", L"a.TXT", false},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"a*b*c", L"aXbYbZc", true},
        {L"a*b*c", L"aXbYbZ", false},
        {L"a*b", L"ab", true},
        {L"**a", L"bba", true},
        {L"*", L"", true},
        {L"", L"", true},
        {L"", L"a", false},
        {L"a*", L"a", true},
        {L"*.*", L"README", true},
        {L"*.?", L"x.c", true},
        {L"*.?", L"x.cc", false},
        {L"\u00e9*", L"\u00e9t\u00e9", true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MatchWildcard(c.pszPattern, c.pszName), c.bMatch)
            << ToUtf8(c.pszPattern) << " ~ " << ToUtf8(c.pszName);
}

TEST_F(FileTest, NamesThatAreNotUtf8RoundTrip)
{
    // Made through the raw OS call: a name no UTF-8 decoder accepts as it stands.
    const std::string rawName = "caf\xFF\xC3(.txt";
    const int fd = open(OsIn(rawName).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "raw", 3), 3);
    close(fd);

    const std::vector<SDirEntry> entries = ListDirectory(m_sDir);
    ASSERT_EQ(entries.size(), 1u);
    const std::wstring name = entries[0].sName;
    EXPECT_EQ(name.substr(0, 3), L"caf");
    EXPECT_EQ(ToOsPath(name), rawName);
    EXPECT_EQ(ListDirectory(m_sDir, L"caf*.txt").size(), 1u);

    CFile f(In(name), CFile::EMode::Read);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "raw");
    f.Close();
    EXPECT_EQ(ReadWholeFile(In(name)), "raw");
    EXPECT_TRUE(IsFile(In(name)));

    // The other way: a name made from escaped bytes reaches the disk as those bytes.
    const std::wstring madeName = std::wstring(L"x") + wchar_t(0xDCFE) + L".bin";
    WriteFileAtomic(In(madeName), "made");
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{rawName, "x\xFE.bin"}));
    RenameFile(In(madeName), In(name));
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{rawName}));
    EXPECT_EQ(ReadWholeFile(In(name)), "made");
    RemoveFile(In(name));
    EXPECT_TRUE(RawNames(m_sOsDir).empty());
}

TEST_F(FileTest, PathsTheOsCannotTakeAreRefused)
{
    const std::wstring withNul(L"a\0b", 3);
    const std::wstring withSurrogate = std::wstring(L"a") + wchar_t(0xD800);
    for (const std::wstring& bad : {withNul, withSurrogate})
    {
        try
        {
            CFile f(In(bad), CFile::EMode::CreateTruncate);
            FAIL() << "opened a path the OS cannot take";
        }
        catch (const CFileError& e)
        {
            EXPECT_EQ(e.Code(), EINVAL);
        }
        EXPECT_THROW(WriteFileAtomic(In(bad), "x"), CFileError);
        EXPECT_THROW(CreateFolder(In(bad), true), CFileError);
    }
    EXPECT_TRUE(RawNames(m_sOsDir).empty()); // nothing was made under a cut-off or replaced name
}

TEST_F(FileTest, ReadWholeFile)
{
    const std::string bytes("a\0b\xFF\r\n", 6);
    Put(In(L"bin"), bytes);
    EXPECT_EQ(ReadWholeFile(In(L"bin")), bytes);

    std::string big(200000, 'q');
    big[123456] = 'Z';
    Put(In(L"big"), big);
    EXPECT_EQ(ReadWholeFile(In(L"big")), big);
    Put(In(L"empty"), "");
    EXPECT_EQ(ReadWholeFile(In(L"empty")), "");

    // Files that report no length still have content.
    EXPECT_NE(ReadWholeFile(L"/proc/self/status").find("Name:"), std::string::npos);

    // A folder and a missing file are refused with the path and the cause, leaving no descriptor
    // open.
    CreateFolder(In(L"folder"), false);
    const std::size_t nOpen = OpenDescriptorCount();
    for (const auto& [sPath, nCode] : {std::pair{In(L"missing"), ENOENT}, std::pair{In(L"folder"), EISDIR}})
        try
        {
            ReadWholeFile(sPath);
            ADD_FAILURE() << ToUtf8(sPath);
        }
        catch (const CFileError& e)
        {
            EXPECT_EQ(e.Code(), nCode) << ToUtf8(sPath);
            EXPECT_EQ(e.GetPath(), sPath);
            EXPECT_NE(std::string(e.what()).find("for reading"), std::string::npos) << e.what();
        }
    EXPECT_EQ(OpenDescriptorCount(), nOpen);
}

// A mapped file holds the file's bytes, around page sizes; an empty file maps to none; a missing
// file, a folder and a file over the limit are refused with the path and the cause, leaving no
// descriptor open; a file replaced whole while it is mapped (as the program writes its files)
// leaves the mapping as it was.
TEST_F(FileTest, AMappedFileHoldsTheBytesAndOutlivesTheFilesReplacement)
{
    for (const std::size_t n : {std::size_t(1), std::size_t(4095), std::size_t(4096), std::size_t(300001)})
    {
        SCOPED_TRACE(n);
        std::string bytes(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>('a' + i * 7 % 26);
        Put(In(L"mapped.bin"), bytes);
        EXPECT_EQ(CMappedFile(In(L"mapped.bin"), n).GetBytes(), bytes);
    }
    Put(In(L"empty"), "");
    EXPECT_TRUE(CMappedFile(In(L"empty"), 0).GetBytes().empty());

    const std::size_t nOpen = OpenDescriptorCount();
    const auto Refused = [](const std::wstring& path, std::size_t nMost) -> int
    {
        try
        {
            CMappedFile mapped(path, nMost);
        }
        catch (const CFileError& e)
        {
            EXPECT_EQ(e.GetPath(), path);
            return e.Code();
        }
        return 0;
    };
    EXPECT_EQ(Refused(In(L"missing"), 100), ENOENT);
    EXPECT_EQ(Refused(m_sDir, 100), EISDIR);
    Put(In(L"large"), std::string(101, 'x'));
    EXPECT_EQ(Refused(In(L"large"), 100), EFBIG);
    EXPECT_EQ(OpenDescriptorCount(), nOpen);

    Put(In(L"index.xml"), std::string(10000, 'o'));
    CMappedFile mapped(In(L"index.xml"), 10000);
    WriteFileAtomic(In(L"index.xml"), "new");
    CMappedFile moved(std::move(mapped));
    EXPECT_TRUE(mapped.GetBytes().empty());
    EXPECT_EQ(moved.GetBytes(), std::string(10000, 'o'));
    EXPECT_EQ(OpenDescriptorCount(), nOpen);
}

TEST_F(FileTest, WriteFileAtomicReplacesAndKeepsPermissions)
{
    const std::wstring target = In(L"settings.xml");
    WriteFileAtomic(target, "first");
    EXPECT_EQ(ReadWholeFile(target), "first");

    ASSERT_EQ(chmod(OsIn("settings.xml").c_str(), 0640), 0);
    WriteFileAtomic(target, "second");
    EXPECT_EQ(ReadWholeFile(target), "second");
    struct stat st = {};
    ASSERT_EQ(stat(OsIn("settings.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    WriteFileAtomic(target, "");
    EXPECT_EQ(ReadWholeFile(target), "");
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{"settings.xml"})); // no temporary left

    // A link stays a link; the file it names gets the content.
    CreateFolder(In(L"real"), false);
    WriteFileAtomic(In(L"real/conf"), "old");
    ASSERT_EQ(symlink("real/conf", OsIn("conflink").c_str()), 0);
    WriteFileAtomic(In(L"conflink"), "via link");
    struct stat lst = {};
    ASSERT_EQ(lstat(OsIn("conflink").c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(ReadWholeFile(In(L"real/conf")), "via link");
    EXPECT_EQ(RawNames(OsIn("real")), (std::vector<std::string>{"conf"}));
}

// Content written a piece at a time replaces the file at the commit and not before; a writer
// given up on (an exception on the way) leaves the old file and no temporary.
TEST_F(FileTest, AnAtomicWriterReplacesTheFileOnlyAtItsCommit)
{
    const std::wstring target = In(L"cache.xml");
    WriteFileAtomic(target, "old");
    ASSERT_EQ(chmod(OsIn("cache.xml").c_str(), 0640), 0);
    {
        CAtomicFileWriter writer(target);
        writer.Write("new ");
        writer.Write(std::string(300000, 'x'));
        EXPECT_EQ(ReadWholeFile(target), "old");
    }
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{"cache.xml"}));

    std::string expected;
    CAtomicFileWriter writer(target);
    for (const std::string& piece : {std::string("a"), std::string(), std::string(70000, 'b'), std::string("c")})
    {
        writer.Write(piece);
        expected += piece;
    }
    writer.Commit();
    EXPECT_EQ(ReadWholeFile(target), expected);
    struct stat st = {};
    ASSERT_EQ(stat(OsIn("cache.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Committed once: more is refused and the file stays.
    EXPECT_THROW(writer.Write("d"), CFileError);
    EXPECT_THROW(writer.Commit(), CFileError);
    EXPECT_EQ(ReadWholeFile(target), expected);
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{"cache.xml"}));

    // A folder where the file would go: the rename at the commit fails, the temporary goes.
    CreateFolder(In(L"folder"), false);
    CAtomicFileWriter blocked(In(L"folder"));
    blocked.Write("x");
    EXPECT_THROW(blocked.Commit(), CFileError);
    EXPECT_TRUE(IsDirectory(In(L"folder")));
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{"cache.xml", "folder"}));
}

TEST_F(FileTest, WriteFileAtomicFailureKeepsTheOldFile)
{
    const std::size_t nOpen = OpenDescriptorCount();

    // The target is a folder: the rename fails after the data was written.
    CreateFolder(In(L"target"), false);
    Put(In(L"target/inside"), "old");
    try
    {
        WriteFileAtomic(In(L"target"), "new");
        FAIL() << "replaced a folder";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.GetPath(), In(L"target"));
        EXPECT_NE(std::string(e.what()).find(OsIn("target")), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWholeFile(In(L"target/inside")), "old");
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{"target"}));

    // The folder does not exist.
    try
    {
        WriteFileAtomic(In(L"nowhere/file.txt"), "new");
        FAIL();
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(e.GetPath(), In(L"nowhere/file.txt"));
    }
    EXPECT_FALSE(FileExists(In(L"nowhere")));

    // A path that ends in a separator names a folder.
    EXPECT_THROW(WriteFileAtomic(In(L"dir/"), "x"), CFileError);

    // A read-only folder (root writes anyway, so only for other users).
    if (geteuid() != 0)
    {
        CreateFolder(In(L"ro"), false);
        WriteFileAtomic(In(L"ro/file"), "old");
        ASSERT_EQ(chmod(OsIn("ro").c_str(), 0500), 0);
        EXPECT_THROW(WriteFileAtomic(In(L"ro/file"), "new"), CFileError);
        ASSERT_EQ(chmod(OsIn("ro").c_str(), 0700), 0);
        EXPECT_EQ(ReadWholeFile(In(L"ro/file")), "old");
        EXPECT_EQ(RawNames(OsIn("ro")), (std::vector<std::string>{"file"}));
    }
    EXPECT_EQ(OpenDescriptorCount(), nOpen);
}

TEST_F(FileTest, WriteFileAtomicFailingMidWriteKeepsTheOldFile)
{
    // The write itself fails after part of the data went out: a file-size
    // limit applies to root as well, which a read-only folder would not.
    // The limit is set in a child process so this one keeps its own.
    const std::wstring target = In(L"doc.php");
    WriteFileAtomic(target, "<?php old();");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try
        {
            WriteFileAtomic(target, std::string(100000, 'n'));
            _exit(10);
        }
        catch (const CFileError& e)
        {
            _exit(e.Code() == EFBIG ? 0 : 11);
        }
        catch (...)
        {
            _exit(12);
        }
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "10: no error, 11: another error, 12: not a CFileError";
    EXPECT_EQ(ReadWholeFile(target), "<?php old();");
    EXPECT_EQ(RawNames(m_sOsDir), (std::vector<std::string>{"doc.php"}));
}

TEST_F(FileTest, SymbolicLinksAreReadAsStoredAndWholeWritesTakeTheWayThePathAllows)
{
    ASSERT_EQ(symlink("../elsewhere/target", OsIn("link").c_str()), 0);
    EXPECT_EQ(ReadSymbolicLink(In(L"link")), L"../elsewhere/target");
    WriteFileAtomic(In(L"plain"), "x");
    EXPECT_THROW(ReadSymbolicLink(In(L"plain")), CFileError);
    EXPECT_THROW(ReadSymbolicLink(In(L"missing")), CFileError);
    // A target longer than a first guess of its length comes back whole.
    const std::string sLong(700, 'a');
    ASSERT_EQ(symlink(sLong.c_str(), OsIn("long").c_str()), 0);
    EXPECT_EQ(ReadSymbolicLink(In(L"long")), std::wstring(700, L'a'));

    WriteWholeFile(In(L"plain"), "new");
    EXPECT_EQ(ReadWholeFile(In(L"plain")), "new");
    CreateFolder(In(L"dir"), false);
    try
    {
        WriteWholeFile(In(L"dir"), "x");
        ADD_FAILURE() << "a folder took a whole-file write";
    }
    catch (const CFileError& e)
    {
        EXPECT_EQ(e.Code(), EISDIR);
    }
}
