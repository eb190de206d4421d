// The export writer against the MariaDB tools on a server of its own, in one run: a table of
// 10^6 rows (an id, two VARCHAR of utf8mb4 text, DECIMAL(12,2), DATETIME, a nullable INT and a
// small BLOB) made with INSERT ... SELECT FROM seq_1_to_N.
//   --sql: the dump written to a file by the writer against `mariadb-dump --single-transaction`,
//          both imported into fresh databases with `mariadb` and checked by CHECKSUM TABLE
//          against the source (target: at most 1.2 times mariadb-dump's time, peak resident
//          memory under 100 MB);
//   --csv: the table's CSV export against `mariadb -B -N -e 'SELECT ...'` (target 1.2 times).
// Prints the build type, the load, each time, the ratio and both peaks; exits 1 when a target
// or a checksum is missed.
//
//   bench_dump [--sql|--csv] [--rows=N]
#include "Lib/testing/MariaDbServer.h"
#include "Plugins/MySQL/Components/SQLScriptCreator.h"
#include "Win/CodePage.h"

#include "bench/BenchSupport.h"
#include "bench/TableChecksum.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

QM::Testing::CMariaDbServer* g_pServer = nullptr;

using SRun = QM::Bench::SToolRun;

// A tool of the server with the admin account (the password in its environment), its standard
// output to sOut and its input from sIn when given; its time and peak memory.
SRun Tool(std::vector<std::string> aArgs, const std::string& sOut, const std::string& sIn = {})
{
    return QM::Bench::RunTool(std::move(aArgs), QM::Bench::EnvironmentWith("MYSQL_PWD", g_pServer->AdminPassword()),
                              sOut, sIn);
}

std::vector<std::string> Client(const std::string& sProgram)
{
    return {sProgram, "--no-defaults", "-h127.0.0.1", "-P" + std::to_string(g_pServer->Port()), "-uqm_admin"};
}

std::string Checksum(const std::string& sDatabase)
{
    return QM::Bench::TableChecksum(*g_pServer, sDatabase);
}

// Imports the dump into a fresh database; its checksum.
std::string ImportedChecksum(const std::string& sDump, const std::string& sSource, const char* pszPrefix)
{
    const std::string sFresh = g_pServer->NewDatabase(pszPrefix);
    // The dump names its own database: it is read into the fresh one instead.
    const std::string sEdited = sDump + ".in";
    {
        std::ifstream in(sDump, std::ios::binary);
        std::ofstream out(sEdited, std::ios::binary);
        std::string sLine;
        while (std::getline(in, sLine))
        {
            if (sLine.find("CREATE DATABASE") == 0 || sLine.find("DROP DATABASE") == 0)
                continue;
            if (sLine == "USE `" + sSource + "`;")
                sLine = "USE `" + sFresh + "`;";
            out << sLine << '\n';
        }
    }
    std::vector<std::string> aArgs = Client("mariadb");
    aArgs.push_back(sFresh);
    if (!Tool(aArgs, "/dev/null", sEdited).bOk)
        return "import failed";
    std::remove(sEdited.c_str());
    return Checksum(sFresh);
}

} // namespace

int main(int argc, char** argv)
{
    bool bCsv = false;
    long long nRows = 1000000;
    for (int i = 1; i < argc; ++i)
    {
        const std::string s = argv[i];
        if (s == "--csv")
            bCsv = true;
        else if (s == "--sql")
            bCsv = false;
        else if (s.rfind("--rows=", 0) == 0)
            nRows = std::atoll(s.c_str() + 7);
    }
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());
    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    g_pServer = &server;
    server.Sql("SET GLOBAL innodb_buffer_pool_size = 268435456;");
    const std::string sDb = server.NewDatabase("qm_bench_dump");
    const auto made = std::chrono::steady_clock::now();
    server.Sql("USE `" + sDb + "`;\n"
               "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(60) CHARACTER SET utf8mb4,"
               " note VARCHAR(120) CHARACTER SET utf8mb4, price DECIMAL(12,2), made DATETIME, n INT NULL,"
               " data BLOB) ENGINE=InnoDB;\n"
               "INSERT INTO t SELECT seq, CONCAT('n\xC3\xA4me ', seq), CONCAT('it''s \xF0\x9F\x98\x80 note ', seq * 7),"
               " seq / 100, '2026-01-01 00:00:00' + INTERVAL seq SECOND, IF(seq % 3 = 0, NULL, seq),"
               " UNHEX(MD5(seq)) FROM seq_1_to_" + std::to_string(nRows) + ";");
    std::printf("rows=%lld made_s=%.1f\n", nRows,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
    const std::string sSource = Checksum(sDb);

    char szFolder[] = "/tmp/qm_bench_dump.XXXXXX";
    if (!mkdtemp(szFolder))
        return 2;
    const std::string sFolder = szFolder;
    const std::string sOurs = sFolder + (bCsv ? "/ours.csv" : "/ours.sql");
    const std::string sTheirs = sFolder + (bCsv ? "/theirs.csv" : "/theirs.sql");

    DbDesk::CSQLScriptCreator creator;
    creator.m_source.UserName = L"qm_admin";
    creator.m_source.Password = Win::FromUtf8(server.AdminPassword());
    creator.m_source.Host = L"127.0.0.1";
    creator.m_source.Port = std::to_wstring(server.Port());
    creator.m_source.Database = Win::FromUtf8(sDb);
    creator.m_nOutput = 1;
    creator.m_sFileName = Win::FromUtf8(sOurs);
    if (bCsv)
    {
        creator.m_sTable = L"t";
        creator.m_nFormat = 1;
    }
    QM::Bench::ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const bool bOurs = creator.RunExport();
    const double fOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long nOursKb = QM::Bench::PeakKb();
    if (!bOurs)
    {
        std::fprintf(stderr, "the export failed: %s\n", Win::ToUtf8(creator.GetMessage()).c_str());
        return 2;
    }
    SRun theirs;
    if (bCsv)
    {
        std::vector<std::string> aArgs = Client("mariadb");
        for (const char* p : {"-B", "-N", "-e", "SELECT * FROM t"})
            aArgs.emplace_back(p);
        aArgs.push_back(sDb);
        theirs = Tool(aArgs, sTheirs);
    }
    else
    {
        std::vector<std::string> aArgs = Client("mariadb-dump");
        aArgs.emplace_back("--single-transaction");
        aArgs.push_back(sDb);
        theirs = Tool(aArgs, sTheirs);
    }
    if (!theirs.bOk)
    {
        std::fprintf(stderr, "the tool failed\n");
        return 2;
    }
    const double fRatio = theirs.fSeconds > 0 ? fOurs / theirs.fSeconds : 0;
    bool bMet = fRatio <= 1.2;
    std::printf("%s ours_s=%.2f tool_s=%.2f ratio=%.2f (target 1.2) ours_peak_kb=%ld tool_peak_kb=%ld\n",
                bCsv ? "csv" : "sql", fOurs, theirs.fSeconds, fRatio, nOursKb, theirs.nPeakKb);
    if (!bCsv)
    {
        bMet = bMet && nOursKb < 100 * 1024;
        const std::string sOursSum = ImportedChecksum(sOurs, sDb, "qm_bench_ours");
        const std::string sTheirsSum = ImportedChecksum(sTheirs, sDb, "qm_bench_theirs");
        const bool bSame = sOursSum == sSource && sTheirsSum == sSource;
        std::printf("checksum source=%s ours=%s tool=%s %s\n", sSource.c_str(), sOursSum.c_str(), sTheirsSum.c_str(),
                    bSame ? "equal" : "DIFFERENT");
        bMet = bMet && bSame;
    }
    std::remove(sOurs.c_str());
    std::remove(sTheirs.c_str());
    rmdir(szFolder);
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    return bMet ? 0 : 1;
}
