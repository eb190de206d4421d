// The ZIP reader on archives Python's zipfile makes at run time: the summary record and the
// handle's own checks, the "UT" times over the DOS time, a local header that disagrees with the
// directory, an extra field that cannot be read, ZIP64's end records, and names in UTF-8 and in
// code page 437.

#include "Lib/pluginkit/Zip.h"
#include "Lib/pluginkit/tests/ZipFixtures.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <string>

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
