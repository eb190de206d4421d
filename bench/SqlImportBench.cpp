// The site creators' dump import against the MariaDB client on a server of its own: a table of
// 10^6 rows x 10 columns (about 150 MB of dump) made with INSERT ... SELECT FROM seq_1_to_N and
// written by mariadb-dump, then imported into fresh databases, in turns, by CMySqlProvisioner
// (the dump streamed through the statement splitter, batches of up to 1 MB) and by
// `mariadb DB < dump.sql`, each checked by CHECKSUM TABLE against the source. Prints the build
// type, the load, the medians, their ratio (target at most 1.0) and the importer's peak resident
// memory (target under 50 MB); exits 1 when a target or a checksum is missed.
//
//   bench_sqlimport [--rows=N] [--runs=R]     (defaults 1000000 and 3)
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/testing/MariaDbServer.h"
#include "Win/CodePage.h"

#include "bench/BenchSupport.h"
#include "bench/TableChecksum.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using QM::Bench::TableChecksum;

int main(int argc, char** argv)
{
    long long nRows = 1000000;
    int nRuns = 3;
    for (int i = 1; i < argc; ++i)
    {
        const std::string s = argv[i];
        if (s.rfind("--rows=", 0) == 0)
            nRows = std::atoll(s.c_str() + 7);
        else if (s.rfind("--runs=", 0) == 0)
            nRuns = std::max(1, std::atoi(s.c_str() + 7));
    }
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());
    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    server.Sql("SET GLOBAL innodb_buffer_pool_size = 268435456;");
    const std::string sSource = server.NewDatabase("qm_bench_import_src");
    server.Sql("USE `" + sSource + "`;\n"
               "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(60) CHARACTER SET utf8mb4,"
               " note VARCHAR(120) CHARACTER SET utf8mb4, price DECIMAL(12,2), made DATETIME, n INT NULL,"
               " data BLOB, flag TINYINT, ratio DOUBLE, code CHAR(8)) ENGINE=InnoDB;\n"
               "INSERT INTO t SELECT seq, CONCAT('n\xC3\xA4me ', seq), CONCAT('it''s; -- \xF0\x9F\x98\x80 note ', seq * 7),"
               " seq / 100, '2026-01-01 00:00:00' + INTERVAL seq SECOND, IF(seq % 3 = 0, NULL, seq),"
               " UNHEX(MD5(seq)), seq % 2, seq / 7, LEFT(MD5(seq), 8) FROM seq_1_to_" + std::to_string(nRows) + ";");
    const std::string sSum = TableChecksum(server, sSource);

    char szFolder[] = "/tmp/qm_bench_import.XXXXXX";
    if (!mkdtemp(szFolder))
        return 2;
    const std::string sDump = std::string(szFolder) + "/dump.sql";
    const std::vector<std::string> aClient = {"--no-defaults", "-h" + server.Address(),
                                              "-P" + std::to_string(server.Port()), "-uqm_admin"};
    const std::vector<std::string> aEnv = QM::Bench::EnvironmentWith("MYSQL_PWD", server.AdminPassword());
    std::vector<std::string> aDumpArgs = {"mariadb-dump"};
    aDumpArgs.insert(aDumpArgs.end(), aClient.begin(), aClient.end());
    aDumpArgs.push_back(sSource);
    if (!QM::Bench::RunTool(aDumpArgs, aEnv, sDump).bOk)
    {
        std::fprintf(stderr, "mariadb-dump failed\n");
        return 2;
    }
    std::printf("rows=%lld dump_mb=%.1f\n", nRows, double(std::filesystem::file_size(sDump)) / (1 << 20));

    std::vector<double> aOurs, aTheirs;
    long nPeakKb = 0;
    bool bSame = true;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        const std::string sOurs = server.NewDatabase("qm_bench_import_ours");
        QM::Bench::ResetPeak();
        try
        {
            aOurs.push_back(QM::Bench::Milliseconds(
                [&]
                {
                    QM::PluginKit::CMySqlProvisioner provisioner;
                    provisioner.Connect(Win::FromUtf8(server.Address()), static_cast<unsigned>(server.Port()),
                                        L"qm_admin", Win::FromUtf8(server.AdminPassword()));
                    provisioner.SelectDatabase(Win::FromUtf8(sOurs));
                    provisioner.ImportSql(Win::FromUtf8(sDump), {});
                }) / 1000);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "the import failed: %s\n", e.what());
            return 2;
        }
        nPeakKb = std::max(nPeakKb, QM::Bench::PeakKb());
        const std::string sTheirs = server.NewDatabase("qm_bench_import_theirs");
        std::vector<std::string> aArgs = {"mariadb"};
        aArgs.insert(aArgs.end(), aClient.begin(), aClient.end());
        aArgs.push_back(sTheirs);
        const QM::Bench::SToolRun theirs = QM::Bench::RunTool(aArgs, aEnv, "/dev/null", sDump);
        if (!theirs.bOk)
        {
            std::fprintf(stderr, "mariadb failed\n");
            return 2;
        }
        aTheirs.push_back(theirs.fSeconds);
        const std::string sOursSum = TableChecksum(server, sOurs), sTheirsSum = TableChecksum(server, sTheirs);
        bSame = bSame && sOursSum == sSum && sTheirsSum == sSum;
        std::printf("run %d: ours_s=%.2f mariadb_s=%.2f checksum source=%s ours=%s mariadb=%s\n", nRun + 1,
                    aOurs.back(), aTheirs.back(), sSum.c_str(), sOursSum.c_str(), sTheirsSum.c_str());
        server.Sql("DROP DATABASE `" + sOurs + "`;\nDROP DATABASE `" + sTheirs + "`;");
    }
    const double fOurs = QM::Bench::Median(aOurs), fTheirs = QM::Bench::Median(aTheirs);
    const double fRatio = fTheirs > 0 ? fOurs / fTheirs : 0;
    std::printf("import ours_s=%.2f mariadb_s=%.2f ratio=%.3f (target 1.0) peak_kb=%ld (target under 51200) "
                "checksums %s\n",
                fOurs, fTheirs, fRatio, nPeakKb, bSame ? "equal" : "DIFFERENT");
    std::remove(sDump.c_str());
    rmdir(szFolder);
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    return fRatio <= 1.0 && nPeakKb < 50 * 1024 && bSame ? 0 : 1;
}
