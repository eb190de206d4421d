// The ZIP reader on archives Python's zipfile makes at run time: the summary record and the
// handle's own checks, the "UT" times over the DOS time, a local header that disagrees with the
// directory, an extra field that cannot be read, ZIP64's end records, and names in UTF-8 and in
// code page 437; and an entry over 4 GiB in an archive this test writes itself (sparse).

#include "Lib/pluginkit/Unzip.h"
#include "Lib/pluginkit/Zip.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace ZipArchiveTests
{

using namespace QM::PluginKit;

struct SArchive
{
    QM::Testing::CTempFolder folder{"qm_zip"};
    HZIPARCHIVE h = nullptr;

    explicit SArchive(const std::string& sCase)
    {
        const std::string sPath = folder.Path() + "/" + sCase + ".zip";
        if (PluginKitTests::MakeZip(sCase, sPath))
            h = OpenZipArchive(Win::FromUtf8(sPath), folder.W() + L"/out");
    }
    ~SArchive()
    {
        if (h)
            CloseZipArchive(h);
    }
};

TEST(ZipArchiveTest, TheSummaryAndTheHandlesOwnChecks)
{
    SArchive zip("release");
    ASSERT_NE(zip.h, nullptr);
    SZipEntry entry;
    ASSERT_EQ(GetZipEntry(zip.h, -1, &entry), kZipOk);
    EXPECT_EQ(entry.nIndex, 5);
    EXPECT_TRUE(entry.sName.empty());
    EXPECT_EQ(entry.nUncompressedSize, 0u);
    EXPECT_EQ(GetZipEntryCount(zip.h), 5);
    EXPECT_EQ(GetZipEntryCount(nullptr), -1);
    EXPECT_EQ(GetZipEntry(zip.h, 5, &entry), kZipBadArguments);
    EXPECT_EQ(GetZipEntry(zip.h, -2, &entry), kZipBadArguments);
    EXPECT_EQ(GetZipEntry(nullptr, 0, &entry), kZipBadArguments);
    EXPECT_EQ(CloseZipArchive(nullptr), kZipBadArguments);
    // A handle of another kind, as the reader's state starts with its kind tag.
    SZipHandleKind other;
    other.nKind = 2;
    auto* pOther = reinterpret_cast<HZIPARCHIVE>(&other);
    EXPECT_EQ(GetZipEntry(pOther, 0, &entry), kZipWrongHandle);
    EXPECT_EQ(ExtractZipEntry(pOther, 0, L"x"), kZipWrongHandle);
    EXPECT_EQ(CloseZipArchive(pOther), kZipWrongHandle);
    EXPECT_EQ(ReopenZipArchive(zip.h, L"/nonexistent.zip"), kZipSecondOpen);

    ASSERT_EQ(GetZipEntry(zip.h, 0, &entry), kZipOk);
    EXPECT_EQ(entry.sName, L"drupal-8.0.0/");
    EXPECT_TRUE(entry.IsDirectory());
    ASSERT_EQ(GetZipEntry(zip.h, 2, &entry), kZipOk);
    EXPECT_EQ(entry.sName, L"drupal-8.0.0/core/lib/Drupal.php");
    EXPECT_EQ(entry.nPosixMode & 07777, 0600u);
    EXPECT_EQ(entry.nAttributes, kZipAttrNormal);
    EXPECT_EQ(entry.nMethod, 8);

    // What is no ZIP archive gives no handle.
    std::uint32_t nResult = 0;
    EXPECT_EQ(OpenZipArchive(Win::FromUtf8(zip.folder.Path() + "/none.zip"), L"/tmp", &nResult), nullptr);
    EXPECT_EQ(nResult, kZipCannotOpen);
    const std::string sText = zip.folder.Path() + "/page.html";
    FILE* pFile = std::fopen(sText.c_str(), "w");
    std::fputs("<html>An error page saved as the archive</html>", pFile);
    std::fclose(pFile);
    EXPECT_EQ(OpenZipArchive(Win::FromUtf8(sText), L"/tmp", &nResult), nullptr);
    EXPECT_EQ(nResult, kZipNotZip);
}

TEST(ZipArchiveTest, RecordsAreReadAsTheFormatLaysThemDown)
{
    {
        SArchive zip("ut");
        ASSERT_NE(zip.h, nullptr);
        SZipEntry dos, ut;
        ASSERT_EQ(GetZipEntry(zip.h, 0, &dos), kZipOk);
        ASSERT_EQ(GetZipEntry(zip.h, 1, &ut), kZipOk);
        EXPECT_EQ(ut.LastWriteUnix(), 1600000000) << "the UT block wins";
        EXPECT_EQ(dos.nLastWriteTime, dos.nAccessTime);
        EXPECT_EQ(dos.nLastWriteTime, dos.nCreationTime);
        std::tm tm{};
        tm.tm_year = 90;
        tm.tm_mon = 1;
        tm.tm_mday = 3;
        tm.tm_hour = 4;
        tm.tm_min = 5;
        tm.tm_sec = 6;
        tm.tm_isdst = -1;
        EXPECT_EQ(dos.LastWriteUnix(), std::int64_t(std::mktime(&tm))) << "the DOS time as local time";
    }
    {
        SArchive zip("names");
        ASSERT_NE(zip.h, nullptr);
        SZipEntry utf8, cp437;
        ASSERT_EQ(GetZipEntry(zip.h, 0, &utf8), kZipOk);
        ASSERT_EQ(GetZipEntry(zip.h, 1, &cp437), kZipOk);
        EXPECT_EQ(utf8.sName, L"caf\u00e9-\u65e5\u672c.txt");
        EXPECT_EQ(cp437.sName, L"caf\u00e9.txt");
    }
    {
        SArchive zip("method");
        ASSERT_NE(zip.h, nullptr);
        SZipEntry entry;
        EXPECT_EQ(GetZipEntry(zip.h, 0, &entry), kZipLocalHeader);
    }
    {
        SArchive zip("short-extra");
        ASSERT_NE(zip.h, nullptr);
        SZipEntry entry;
        EXPECT_EQ(GetZipEntry(zip.h, 0, &entry), kZipExtraField);
    }
    {
        // More entries than 16 bits count: the ZIP64 end records give the count and the offset.
        SArchive zip("many");
        ASSERT_NE(zip.h, nullptr);
        EXPECT_EQ(GetZipEntryCount(zip.h), 70000);
        SZipEntry last;
        ASSERT_EQ(GetZipEntry(zip.h, 69999, &last), kZipOk);
        EXPECT_EQ(last.sName, L"f/69999");
    }
}

} // namespace ZipArchiveTests

namespace ZipArchiveTests
{

namespace
{

void Put16(std::string& s, std::uint32_t n)
{
    s += char(n & 0xff);
    s += char((n >> 8) & 0xff);
}
void Put32(std::string& s, std::uint32_t n)
{
    Put16(s, n & 0xffff);
    Put16(s, n >> 16);
}
void Put64(std::string& s, std::uint64_t n)
{
    Put32(s, std::uint32_t(n));
    Put32(s, std::uint32_t(n >> 32));
}

// The CRC-32 of n zero bytes, without reading them: a megabyte's, doubled and joined.
std::uint32_t CrcOfZeros(std::uint64_t n)
{
    const std::string sBlock(1 << 20, '\0');
    uLong nResult = crc32(0L, Z_NULL, 0);
    uLong nPower = crc32(0L, reinterpret_cast<const Bytef*>(sBlock.data()), uInt(sBlock.size()));
    std::uint64_t nPowerLength = sBlock.size();
    std::uint64_t nBlocks = n / sBlock.size();
    for (; nBlocks; nBlocks >>= 1)
    {
        if (nBlocks & 1)
            nResult = crc32_combine64(nResult, nPower, z_off64_t(nPowerLength));
        nPower = crc32_combine64(nPower, nPower, z_off64_t(nPowerLength));
        nPowerLength *= 2;
    }
    const std::uint64_t nRest = n % sBlock.size();
    return std::uint32_t(crc32(nResult, reinterpret_cast<const Bytef*>(sBlock.data()), uInt(nRest)));
}

// A ZIP64 archive written here, the way the format lays it down: a stored entry of zeros longer
// than 32 bits count (its sizes in the extra block of its local header and of the directory, its
// data a hole in a sparse file), then a small stored entry whose local header lies past 4 GiB,
// the directory after it, and the ZIP64 end records. Empty when the file system keeps no holes.
struct SHugeZip
{
    static constexpr std::uint64_t kBig = (4ull << 30) + 5;
    std::uint64_t nTailOffset = 0;
    std::string sPath;

    explicit SHugeZip(const std::string& sFolder)
    {
        const std::string sBigName = "big/zeros.bin", sTailName = "tail/tail.txt", sTail = "hello";
        std::string head;
        Put32(head, 0x04034b50);
        Put16(head, 45);
        Put16(head, 0);
        Put16(head, 0);
        Put16(head, 0);
        Put16(head, 0x21);
        Put32(head, CrcOfZeros(kBig));
        Put32(head, 0xffffffffu);
        Put32(head, 0xffffffffu);
        Put16(head, std::uint32_t(sBigName.size()));
        Put16(head, 20);
        head += sBigName;
        Put16(head, 0x0001);
        Put16(head, 16);
        Put64(head, kBig);
        Put64(head, kBig);
        nTailOffset = head.size() + kBig;

        std::string tail;
        Put32(tail, 0x04034b50);
        Put16(tail, 10);
        Put16(tail, 0);
        Put16(tail, 0);
        Put16(tail, 0);
        Put16(tail, 0x21);
        const std::uint32_t nTailCrc =
            std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(sTail.data()), uInt(sTail.size())));
        Put32(tail, nTailCrc);
        Put32(tail, std::uint32_t(sTail.size()));
        Put32(tail, std::uint32_t(sTail.size()));
        Put16(tail, std::uint32_t(sTailName.size()));
        Put16(tail, 0);
        tail += sTailName + sTail;

        const std::uint64_t nDirOffset = nTailOffset + tail.size();
        std::string dir;
        const auto Central = [&](const std::string& sName, std::uint32_t nCrc, std::uint64_t nSize,
                                 std::uint64_t nOffset, std::uint16_t nNeeded)
        {
            const bool bBig = nSize >= 0xffffffffu, bFar = nOffset >= 0xffffffffu;
            std::string extra;
            if (bBig || bFar)
            {
                Put16(extra, 0x0001);
                Put16(extra, (bBig ? 16 : 0) + (bFar ? 8 : 0));
                if (bBig)
                {
                    Put64(extra, nSize);
                    Put64(extra, nSize);
                }
                if (bFar)
                    Put64(extra, nOffset);
            }
            Put32(dir, 0x02014b50);
            Put16(dir, (3 << 8) | 45);
            Put16(dir, nNeeded);
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0x21);
            Put32(dir, nCrc);
            Put32(dir, bBig ? 0xffffffffu : std::uint32_t(nSize));
            Put32(dir, bBig ? 0xffffffffu : std::uint32_t(nSize));
            Put16(dir, std::uint32_t(sName.size()));
            Put16(dir, std::uint32_t(extra.size()));
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0);
            Put32(dir, 0100644u << 16);
            Put32(dir, bFar ? 0xffffffffu : std::uint32_t(nOffset));
            dir += sName + extra;
        };
        Central(sBigName, CrcOfZeros(kBig), kBig, 0, 45);
        Central(sTailName, nTailCrc, sTail.size(), nTailOffset, 45);

        std::string end;
        const std::uint64_t nEnd64 = nDirOffset + dir.size();
        Put32(end, 0x06064b50);
        Put64(end, 44);
        Put16(end, (3 << 8) | 45);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, 2);
        Put64(end, 2);
        Put64(end, dir.size());
        Put64(end, nDirOffset);
        Put32(end, 0x07064b50);
        Put32(end, 0);
        Put64(end, nEnd64);
        Put32(end, 1);
        Put32(end, 0x06054b50);
        Put16(end, 0);
        Put16(end, 0);
        Put16(end, 2);
        Put16(end, 2);
        Put32(end, std::uint32_t(dir.size()));
        Put32(end, 0xffffffffu);
        Put16(end, 0);

        const std::string sFile = sFolder + "/huge.zip";
        {
            std::ofstream out(sFile, std::ios::binary);
            out << head;
            out.seekp(std::streamoff(nTailOffset));
            out << tail << dir << end;
            if (!out)
                return;
        }
        struct stat st{};
        // Holes kept: the zeros take no room. Otherwise the test makes nothing of 4 GiB.
        if (::stat(sFile.c_str(), &st) != 0 || std::uint64_t(st.st_size) != nEnd64 + end.size() ||
            std::uint64_t(st.st_blocks) * 512 > (64u << 20))
        {
            std::filesystem::remove(sFile);
            return;
        }
        sPath = sFile;
    }
};

} // namespace

// An entry past 32 bits and a local header past 4 GiB: the sizes and the offset come from ZIP64's
// extra blocks, the entry past it is written whole (its CRC checked), and the unpacking judges the
// large one by its real size: refused before anything is written.
TEST(ZipArchiveTest, AnEntryOverFourGibibytesIsReadThroughTheZip64Records)
{
    QM::Testing::CTempFolder folder{"qm_zip64"};
    const SHugeZip zip(folder.Path());
    if (zip.sPath.empty())
        GTEST_SKIP() << "the file system keeps no holes: a 4 GiB archive would be written whole";
    HZIPARCHIVE h = OpenZipArchive(Win::FromUtf8(zip.sPath), folder.W() + L"/out");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetZipEntryCount(h), 2);
    SZipEntry big, tail;
    ASSERT_EQ(GetZipEntry(h, 0, &big), kZipOk);
    EXPECT_EQ(big.sName, L"big/zeros.bin");
    EXPECT_EQ(big.nUncompressedSize, SHugeZip::kBig);
    EXPECT_EQ(big.nCompressedSize, SHugeZip::kBig);
    EXPECT_EQ(big.nDataOffset, 30u + 13u + 20u);
    ASSERT_EQ(GetZipEntry(h, 1, &tail), kZipOk);
    EXPECT_EQ(tail.nLocalHeaderOffset, zip.nTailOffset);
    EXPECT_EQ(tail.nDataOffset, zip.nTailOffset + 30 + 13);
    EXPECT_EQ(tail.nUncompressedSize, 5u);
    std::filesystem::create_directories(folder.Path() + "/out/tail");
    EXPECT_EQ(ExtractZipEntry(h, 1, L"tail/tail.txt"), kZipOk);
    std::ifstream in(folder.Path() + "/out/tail/tail.txt", std::ios::binary);
    std::string sRead((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sRead, "hello");
    CloseZipArchive(h);

    // The whole archive with the default limits: the large entry is over the limit of one entry.
    const std::string sSite = folder.Path() + "/site";
    std::filesystem::create_directories(sSite);
    const SUnpackResult all = UnzipArchive(Win::FromUtf8(zip.sPath), Win::FromUtf8(sSite), false, {});
    EXPECT_FALSE(all.bOk);
    EXPECT_EQ(all.sFailedEntry, L"big/zeros.bin") << Win::ToUtf8(all.sReason);
    EXPECT_TRUE(std::filesystem::is_empty(sSite));
    // Only the folder past it: the workers read the entry past 4 GiB.
    const SUnpackResult part = UnzipArchive(Win::FromUtf8(zip.sPath), Win::FromUtf8(sSite), false, L"tail");
    ASSERT_TRUE(part.bOk) << Win::ToUtf8(part.sReason);
    std::ifstream partIn(sSite + "/tail.txt", std::ios::binary);
    std::string sPart((std::istreambuf_iterator<char>(partIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sPart, "hello");
}

} // namespace ZipArchiveTests
