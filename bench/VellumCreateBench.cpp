// A Vellum site made by the site creator against the tools doing the same bulk work by hand: a
// package of the WordPress tree (QM_WORDPRESS_CACHE, some 2,600 files) with a Vellum installer
// whose vellum.sql holds 100,000 rows, zipped at run time and served with its hash by a loopback
// TLS download page; a MariaDB server of its own. Each turn makes one site with the creator (the
// kept archive after the first turn: no download), then runs `unzip -q pkg.zip -d dir` and
// `mariadb db < vellum.sql` into a fresh folder and database. Prints the build type, the load, the
// medians and their ratio (target at most 1.0); exits 1 when the target is missed.
//
//   bench_vellum_create [--rows=N] [--runs=R]     (defaults 100000 and 5)
#include "Lib/pluginkit/tests/ProgressWindows.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/MariaDbServer.h"
#include "Plugins/Vellum/Components/Project/VellumProjectCreator.h"
#include "Plugins/Vellum/tests/VellumStubPackage.h"
#include "Win/CodePage.h"

#include "bench/BenchSupport.h"

#include "Win/Gui/App.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    long nRows = 100000;
    int nRuns = 5;
    for (int i = 1; i < argc; ++i)
    {
        const std::string s = argv[i];
        if (s.rfind("--rows=", 0) == 0)
            nRows = std::atol(s.c_str() + 7);
        else if (s.rfind("--runs=", 0) == 0)
            nRuns = std::max(1, std::atoi(s.c_str() + 7));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QM_TEST_OFFLINE", "1", 1);
    Win::CApp app(argc, argv);
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());
    const char* pszWordPress = std::getenv("QM_WORDPRESS_CACHE");
    const std::string sWordPress = std::string(pszWordPress ? pszWordPress : "") + "/usr/share/wordpress";
    if (!fs::is_directory(sWordPress))
    {
        std::fprintf(stderr, "no WordPress tree at %s\n", sWordPress.c_str());
        return 2;
    }
    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    server.Sql("SET GLOBAL innodb_buffer_pool_size = 268435456;");

    char szFolder[] = "/tmp/qm_bench_vellum.XXXXXX";
    if (!mkdtemp(szFolder))
        return 2;
    const std::string sWork = szFolder;
    std::string sRows;
    for (long nRow = 0; nRow < nRows; ++nRow)
    {
        if (nRow % 1000 == 0)
            sRows += nRow ? ";\nINSERT INTO `#__content` (`id`, `n`, `title`) VALUES\n"
                          : "INSERT INTO `#__content` (`id`, `n`, `title`) VALUES\n";
        else
            sRows += ",\n";
        sRows += "(" + std::to_string(100 + nRow) + ", " + std::to_string(nRow % 97) + ", 'article " +
                 std::to_string(nRow) + " of the bench; it\\'s long enough')";
    }
    sRows += ";\n";
    const std::string sPackage = VellumTests::MakePackage(
        sWork, "pkg", false, "bench",
        [&](const std::string& sRoot)
        {
            fs::copy(sWordPress, sRoot,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                         fs::copy_options::skip_symlinks);
            PluginKitTests::Put(sRoot + "/installation/sql/mysql/vellum.sql",
                                VellumTests::VellumSql(false, sRows));
        });
    const std::string sZip = sWork + "/pkg.zip";
    const std::string sSql = sWork + "/pkg/installation/sql/mysql/vellum.sql";
    std::size_t nFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sWork + "/pkg"))
        nFiles += entry.is_regular_file() ? 1 : 0;
    std::printf("files=%zu rows=%ld zip_mb=%.1f sql_mb=%.1f\n", nFiles, nRows,
                double(sPackage.size()) / (1 << 20), double(fs::file_size(sSql)) / (1 << 20));

    QM::Testing::CFixtureHttpServer files(QM::Testing::CFixtureHttpServer::ETransport::Tls);
    if (!files.IsUp())
        return 2;
    setenv("QM_TEST_CA_FILE", files.CaFile().c_str(), 1);
    files.ServeFile("/files/Vellum_3.4.1-Stable-Full_Package.zip", sPackage);
    files.ServeFile("/download",
                    "<a href=\"files/Vellum_3.4.1-Stable-Full_Package.zip\">Vellum</a> SHA-256: " +
                        PluginKitTests::HashOf(sPackage));
    setenv("QM_USER_DATA", (sWork + "/data").c_str(), 1);
    PluginKitTests::CSiteApplication site;
    site.m_sProgramFolder = Win::FromUtf8(sWork + "/program");
    site.m_store.Put(L"Vellum", L"DownloadPage", files.Url("/download"));
    site.m_store.Put(L"Vellum", L"FileServer", L"https://" + files.HostAndPort());
    Vellum::CVellumProjectCreator creator;
    creator.Init(&site);
    // The progress window shows offscreen as it does on a screen.
    PluginKitTests::CProgressWindows windows;

    const std::vector<std::string> aClient = {"--no-defaults", "-h" + server.Address(),
                                              "-P" + std::to_string(server.Port()), "-uqm_admin",
                                              "--default-character-set=utf8mb4"};
    const std::vector<std::string> aEnv = QM::Bench::EnvironmentWith("MYSQL_PWD", server.AdminPassword());
    std::vector<double> aOurs, aTheirs;
    for (int nRun = 0; nRun <= nRuns; ++nRun)
    {
        const std::string sTag = std::to_string(nRun);
        Vellum::SVellumSiteValues v;
        v.sDbHost = Win::FromUtf8(server.Address());
        v.sDbPort = std::to_wstring(server.Port());
        v.nDbPort = server.Port();
        v.sDbName = Win::FromUtf8("qm_bench_vl_" + sTag);
        v.sDbUser = Win::FromUtf8("qm_bench_vlu_" + sTag);
        v.sDbPassword = L"bench-pw";
        v.sRootName = L"qm_admin";
        v.sRootPassword = Win::FromUtf8(server.AdminPassword());
        v.sTablePrefix = L"jos_";
        v.sAdminLogin = L"Admin";
        v.sAdminPassword = v.sConfirmPassword = L"admin-pw";
        v.sSiteName = L"Bench";
        v.sSecret = L"Qm7rWx2KpLd9TnZb";
        v.sVellumVersion = L"3.x";
        const std::string sSite = sWork + "/site" + sTag;
        fs::create_directories(sSite);
        double fOurs = 0;
        try
        {
            fOurs = QM::Bench::Milliseconds([&] { creator.Run(Win::FromUtf8(sSite), v); }) / 1000;
        }
        catch (const QM::Base::CException& e)
        {
            std::fprintf(stderr, "the creator failed: %s\n", Win::ToUtf8(e.GetMessage()).c_str());
            return 2;
        }
        const std::string sCount =
            server.Sql("SELECT COUNT(*) FROM `qm_bench_vl_" + sTag + "`.`jos_content`;");

        const std::string sTheirsDb = server.NewDatabase("qm_bench_vl_theirs");
        const std::string sTheirsDir = sWork + "/theirs" + sTag;
        const QM::Bench::SToolRun unzip =
            QM::Bench::RunTool({"unzip", "-q", sZip, "-d", sTheirsDir}, {}, "/dev/null");
        std::vector<std::string> aArgs = {"mariadb"};
        aArgs.insert(aArgs.end(), aClient.begin(), aClient.end());
        aArgs.push_back(sTheirsDb);
        const std::string sTheirsSql = sTheirsDir + "/installation/sql/mysql/vellum.sql";
        // The client knows no "#__": the dump it reads has the prefix put in, as the creator does.
        std::string sPrefixed = PluginKitTests::Read(sTheirsSql);
        for (std::size_t n = sPrefixed.find("#__"); n != std::string::npos; n = sPrefixed.find("#__", n))
            sPrefixed.replace(n, 3, "jos_");
        PluginKitTests::Put(sTheirsSql + ".prefixed", sPrefixed);
        const QM::Bench::SToolRun import =
            QM::Bench::RunTool(aArgs, aEnv, "/dev/null", sTheirsSql + ".prefixed");
        if (!unzip.bOk || !import.bOk)
        {
            std::fprintf(stderr, "unzip or mariadb failed\n");
            return 2;
        }
        std::printf("run %d%s: ours_s=%.2f unzip_s=%.2f mariadb_s=%.2f rows=%s", nRun,
                    nRun ? "" : " (download, not counted)", fOurs, unzip.fSeconds, import.fSeconds,
                    sCount.c_str());
        if (nRun > 0)
        {
            aOurs.push_back(fOurs);
            aTheirs.push_back(unzip.fSeconds + import.fSeconds);
        }
        server.Sql("DROP DATABASE `qm_bench_vl_" + sTag + "`;\nDROP DATABASE `" + sTheirsDb + "`;");
        fs::remove_all(sSite);
        fs::remove_all(sTheirsDir);
    }
    const double fOurs = QM::Bench::Median(aOurs), fTheirs = QM::Bench::Median(aTheirs);
    const double fRatio = fTheirs > 0 ? fOurs / fTheirs : 0;
    std::printf("site ours_s=%.2f unzip+mariadb_s=%.2f ratio=%.3f (target 1.0)\n", fOurs, fTheirs, fRatio);
    fs::remove_all(sWork);
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    return fRatio <= 1.0 ? 0 : 1;
}
