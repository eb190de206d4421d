// The SQL dump and the table exports against the program's MariaDB server: the default dump of
// a database in the order it is written, the DROP TABLE option, NULL and numbers, values that
// must survive (a quote, a backslash, NUL, an emoji, every byte in a BLOB, a table name with a
// backtick) imported back with the mariadb client and compared by CHECKSUM TABLE, a CSV export
// read back by Python's csv module, the text export's columns, a row limit after skipped rows,
// and the failures: a file that cannot be made, a cancelled run (no file, the old one whole).
#include "Plugins/MySQL/Components/SQLScriptCreator.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"
#include "Win/File.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <tuple>
#include <sstream>

namespace DbDesk::Testing
{

namespace
{

std::string Root(const std::string& s)
{
    bool bOk = false;
    std::string sOut = Server().Sql(s, &bOk);
    EXPECT_TRUE(bOk) << sOut;
    return sOut;
}

std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& s, const std::string& sPart)
{
    std::size_t n = 0;
    for (std::size_t i = s.find(sPart); i != std::string::npos; i = s.find(sPart, i + 1))
        ++n;
    return n;
}

} // namespace

class SQLDump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        ASSERT_TRUE(m_dir.isValid());
        m_sDb = Server().NewDatabase("qm_dump");
        m_creator.m_source = AdminInfo(m_sDb);
    }
    std::string Path(const char* pszName) const { return m_dir.filePath(QString::fromUtf8(pszName)).toStdString(); }
    // The export into the file; false as RunExport.
    bool ToFile(const std::string& sPath)
    {
        m_creator.m_nOutput = 1;
        m_creator.m_sFileName = Win::FromUtf8(sPath);
        return m_creator.RunExport();
    }

    QTemporaryDir m_dir;
    std::string m_sDb;
    CSQLScriptCreator m_creator;
};

TEST_F(SQLDump, TheDefaultDumpIsWrittenInItsOrder)
{
    Root("CREATE TABLE `" + m_sDb + "`.a (id INT PRIMARY KEY, name VARCHAR(10), price DECIMAL(6,2));"
         "INSERT INTO `" + m_sDb + "`.a VALUES (1, 'x', 2.50), (2, NULL, NULL);"
         "CREATE TABLE `" + m_sDb + "`.b (n INT);");
    ASSERT_TRUE(m_creator.RunExport()) << Win::ToUtf8(m_creator.GetMessage());
    const std::string s = Win::ToUtf8(m_creator.GetText());
    const std::string sHead = "\n# Host     : 127.0.0.1\n# Port     : " + std::to_string(Server().Port()) +
                              "\n# Database\t: " + m_sDb + "\n\nSET NAMES utf8mb4;\n\nSET FOREIGN_KEY_CHECKS=0;\n\n"
                              "CREATE DATABASE `" + m_sDb + "`;\n\nUSE `" + m_sDb + "`;\n\n";
    ASSERT_EQ(s.substr(0, sHead.size()), sHead);
    const std::size_t nA = s.find("#\n# Structure for the `a` table\n#\n\n\nCREATE TABLE `a`(");
    const std::size_t nB = s.find("#\n# Structure for the `b` table\n#\n\n\nCREATE TABLE `b`(");
    const std::string sData = "#\n# Data for the `a` table\n#\n\n\n"
                              "INSERT INTO `a` (`id`, `name`, `price`) VALUES\n (1, 'x', 2.50);\n\nCOMMIT;\n\n"
                              "INSERT INTO `a` (`id`, `name`, `price`) VALUES\n (2, NULL, NULL);\n\n\n";
    const std::size_t nData = s.find(sData);
    ASSERT_NE(nA, std::string::npos) << s;
    ASSERT_NE(nB, std::string::npos) << s;
    ASSERT_NE(nData, std::string::npos) << s;
    EXPECT_LT(nA, nB);
    EXPECT_LT(nB, nData);
    EXPECT_EQ(s.find("Data for the `b`"), std::string::npos) << "a table without rows has no data block";
    EXPECT_EQ(s.substr(nData + sData.size()), "SET FOREIGN_KEY_CHECKS=1;\n");
    EXPECT_EQ(Count(s, "DROP TABLE"), 0u);

    // With the option each structure block drops its table first; without the checks option
    // neither the first nor the restoring line is written.
    m_creator.m_bDropTables = 1;
    m_creator.m_bNoForeignKeyChecks = 0;
    ASSERT_TRUE(m_creator.RunExport());
    const std::string sDrop = Win::ToUtf8(m_creator.GetText());
    EXPECT_NE(sDrop.find("DROP TABLE IF EXISTS `a`;\n\n\nCREATE TABLE `a`("), std::string::npos);
    EXPECT_NE(sDrop.find("DROP TABLE IF EXISTS `b`;\n\n\nCREATE TABLE `b`("), std::string::npos);
    EXPECT_EQ(Count(sDrop, "FOREIGN_KEY_CHECKS"), 0u);
}

TEST_F(SQLDump, ValuesThatMustSurviveComeBackEqual)
{
    // Every byte value once in the BLOB; text with a quote, a backslash, NUL and an emoji.
    std::string sAllBytes = "0x";
    for (int i = 0; i < 256; ++i)
    {
        static const char kHex[] = "0123456789ABCDEF";
        sAllBytes += kHex[i >> 4];
        sAllBytes += kHex[i & 15];
    }
    const std::string sTables =
        "CREATE TABLE `" + m_sDb + "`.`we``ird` (id INT PRIMARY KEY, s VARCHAR(40) CHARACTER SET utf8mb4, bin BLOB,"
        " d DECIMAL(12,2), dt DATETIME, n INT) ENGINE=InnoDB;"
        "INSERT INTO `" + m_sDb + "`.`we``ird` VALUES"
        " (1, 'it''s a \\\\ back\\0slash', " + sAllBytes + ", -12.50, '2026-12-31 10:11:12', NULL),"
        " (2, 'emoji \xF0\x9F\x98\x80 and \xC3\xA9', '', 0, NULL, 7), (3, NULL, NULL, NULL, NULL, NULL);";
    Root(sTables);
    m_creator.m_bCreateDatabase = 0;
    const std::string sFile = Path("dump.sql");
    ASSERT_TRUE(ToFile(sFile)) << Win::ToUtf8(m_creator.GetMessage());
    std::string sDump = ReadFile(sFile);
    EXPECT_NE(sDump.find("X'000102"), std::string::npos) << "the blob is a hex literal";
    EXPECT_EQ(sDump.find('\r'), std::string::npos) << "line feeds only";

    // Into a fresh database: the dump's USE pointed there.
    const std::string sFresh = Server().NewDatabase("qm_dump_back");
    const std::string sUse = "USE `" + m_sDb + "`;";
    ASSERT_NE(sDump.find(sUse), std::string::npos);
    sDump.replace(sDump.find(sUse), sUse.size(), "USE `" + sFresh + "`;");
    Root(sDump);
    const auto checksum = [](const std::string& sDb)
    {
        const std::string s = Root("CHECKSUM TABLE `" + sDb + "`.`we``ird`;");
        return s.substr(s.find('\t') + 1);
    };
    EXPECT_EQ(checksum(sFresh), checksum(m_sDb));
    EXPECT_EQ(Root("SELECT HEX(bin) = HEX(" + sAllBytes + "), s <=> 'it''s a \\\\ back\\0slash' FROM `" + sFresh +
                   "`.`we``ird` WHERE id = 1;"),
              "1\t1\n");
}

TEST_F(SQLDump, TheCsvExportIsReadBackCellForCell)
{
    Root("CREATE TABLE `" + m_sDb + "`.people (id INT, name VARCHAR(40));"
         "INSERT INTO `" + m_sDb + "`.people VALUES (1, 'plain'), (2, 'say \"hi\"; bye'), (3, 'two\\nlines'),"
         " (4, NULL), (5, 'caf\xC3\xA9');");
    m_creator.m_sTable = L"people";
    m_creator.m_nFormat = 1;
    const std::string sFile = Path("people.csv");
    ASSERT_TRUE(ToFile(sFile)) << Win::ToUtf8(m_creator.GetMessage());
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), delimiter=';'):\n"
                                 "    print('|'.join(c.replace('\\n', '<LF>') for c in row))\n"),
                  QString::fromStdString(sFile)});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().toStdString(),
              "id|name\n1|plain\n2|say \"hi\"; bye\n3|two<LF>lines\n4|Null\n5|caf\xC3\xA9\n");
}

TEST_F(SQLDump, TheTextExportLinesUpItsColumns)
{
    Root("CREATE TABLE `" + m_sDb + "`.t (id INT, word VARCHAR(20), k INT);"
         "INSERT INTO `" + m_sDb + "`.t VALUES (1, 'a', 10), (22, 'longer word', NULL), (333, '\xC3\xA9t\xC3\xA9', 3);");
    m_creator.m_sTable = L"t";
    m_creator.m_nFormat = 0;
    ASSERT_TRUE(m_creator.RunExport()) << Win::ToUtf8(m_creator.GetMessage());
    // Each column starts where the widest value before it ends, and eight blanks more.
    // (NULL is written as "Null", and counts as four characters.)
    const auto field = [](const std::wstring& s, std::size_t nWidth) { return s + std::wstring(nWidth - s.size() + 8, L' '); };
    std::wstring sExpected;
    for (const auto& [a, b, c] : {std::tuple{L"id", L"word", L"k"}, std::tuple{L"1", L"a", L"10"},
                                  std::tuple{L"22", L"longer word", L"Null"}, std::tuple{L"333", L"\u00e9t\u00e9", L"3"}})
        sExpected += field(a, 3) + field(b, 11) + field(c, 4) + L"\n";
    EXPECT_EQ(m_creator.GetText(), sExpected);
}

TEST_F(SQLDump, ATableExportTakesTheRowsAfterTheSkippedOnesUpToItsLimit)
{
    Root("USE `" + m_sDb + "`; CREATE TABLE seq (id INT PRIMARY KEY) SELECT seq AS id FROM seq_1_to_1500;");
    m_creator.m_sTable = L"seq";
    m_creator.m_nFormat = 2;
    m_creator.m_nSkipRows = 100;
    m_creator.m_nRowsMode = 1;
    ASSERT_TRUE(m_creator.RunExport()) << Win::ToUtf8(m_creator.GetMessage());
    const std::string s = Win::ToUtf8(m_creator.GetText());
    EXPECT_EQ(s.substr(0, 30), "#\n# Data for the `seq` table\n#") << "a table export has no header";
    EXPECT_EQ(Count(s, "INSERT INTO"), 1000u);
    EXPECT_NE(s.find("VALUES\n (101);"), std::string::npos);
    EXPECT_NE(s.find("VALUES\n (1100);"), std::string::npos);
    EXPECT_EQ(s.find("VALUES\n (1101);"), std::string::npos);
    // All rows without the limit.
    m_creator.m_nRowsMode = 0;
    m_creator.m_nSkipRows = 0;
    ASSERT_TRUE(m_creator.RunExport());
    EXPECT_EQ(Count(Win::ToUtf8(m_creator.GetText()), "INSERT INTO"), 1500u);
}

TEST_F(SQLDump, AFailedOrCancelledRunLeavesNoFileAndTheOldOneWhole)
{
    Root("USE `" + m_sDb + "`; CREATE TABLE t (id INT) SELECT seq AS id FROM seq_1_to_2000;");
    // A folder that does not exist: the error names the path, nothing is written.
    const std::string sNowhere = Path("no/such/folder/dump.sql");
    EXPECT_FALSE(ToFile(sNowhere));
    EXPECT_NE(m_creator.GetMessage().find(Win::FromUtf8(sNowhere)), std::wstring::npos)
        << Win::ToUtf8(m_creator.GetMessage());

    // Cancelled in the middle of the rows: a failed run, the file as it was, no temporary left.
    const std::string sFile = Path("old.sql");
    {
        std::ofstream(sFile) << "the old dump";
    }
    // (The first report comes with the first percent of the rows.)
    m_creator.m_fnProgress = [this](int) { m_creator.Cancel(); };
    EXPECT_FALSE(ToFile(sFile));
    EXPECT_EQ(m_creator.GetMessage(), L"Export cancelled.");
    EXPECT_LT(m_creator.GetDoneSteps(), 2000);
    EXPECT_EQ(ReadFile(sFile), "the old dump");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.sql")});

    // The same object runs again to the end.
    m_creator.m_fnProgress = nullptr;
    ASSERT_TRUE(ToFile(sFile)) << Win::ToUtf8(m_creator.GetMessage());
    EXPECT_EQ(Count(ReadFile(sFile), "INSERT INTO"), 2000u);
}

TEST_F(SQLDump, ProgressIsReportedAsItMovesAtMostEvery50Milliseconds)
{
    Root("USE `" + m_sDb + "`; CREATE TABLE big (id INT PRIMARY KEY) SELECT seq AS id FROM seq_1_to_200000;");
    std::vector<std::pair<std::chrono::steady_clock::time_point, int>> aPosts;
    m_creator.m_fnProgress = [&](int n) { aPosts.emplace_back(std::chrono::steady_clock::now(), n); };
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ToFile(Path("big.sql"))) << Win::ToUtf8(m_creator.GetMessage());
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_GE(aPosts.size(), 2u);
    // The end of the run says 100 at once; before it, a post for every percent would be a
    // hundred, where the window needs no more than it can show.
    EXPECT_EQ(aPosts.back().second, 100);
    aPosts.pop_back();
    EXPECT_LE(aPosts.size(), std::size_t(1 + took / std::chrono::milliseconds(50)));
    for (std::size_t i = 1; i < aPosts.size(); ++i)
    {
        EXPECT_GT(aPosts[i].second, aPosts[i - 1].second);
        EXPECT_GE(aPosts[i].first - aPosts[i - 1].first, std::chrono::milliseconds(50));
    }
}

} // namespace DbDesk::Testing
