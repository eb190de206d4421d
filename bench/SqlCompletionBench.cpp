// SQL completion in an SQL file of the running host (offscreen) with the MySQL plug-in it loads
// and the shipped sql_keys.xml, against a MariaDB server of its own: a database of 2,000 tables of
// 30 columns connected in the "SQL" bar, a script of 5,000 lines open in a view, and the SQL
// document handler's CollectItems at four carets in the middle of it:
//   - "SELECT * FROM " (the tables), "SELECT a FROM t WHERE ", "UPDATE t SET " and "users." (a
//     table's fields);
// each asked RUNS times (300 by default), its 50th and 99th percentile printed against the target
// of 20 ms at the 99th, then as Google Benchmark cases. Then WordPress's wp-includes/class-wpdb.php
// (QM_WORDPRESS) with a query string after its class: a keystroke after "SELECT * FROM " in it, the
// SQL handler's share of the request at most 10 ms at the 99th percentile, and PHP's list in plain
// code, in turns with and without the SQL handler, at most 5 % slower with it (medians). Prints the
// build type and the load averages; exits 1 when a case is over its target or offers nothing.
//
//   bench_sqlcompletion [--runs=N] [benchmark flags]

#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocACHandler.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kTables = 2000;
constexpr int kColumns = 30;
constexpr int kLines = 5000;
constexpr double kTargetMs = 20;

struct SProbe
{
    const char* szName;
    const char* szLine; // the caret stands before its ";"
    int nLine = 0;
    int nColumn = 0;
};

SProbe g_aProbes[] = {
    {"select_from", "SELECT * FROM ;"},
    {"select_where", "SELECT a FROM t0001 WHERE ;"},
    {"update_set", "UPDATE t0002 SET ;"},
    {"table_fields", "SELECT * FROM users WHERE users.;"},
};

std::shared_ptr<DbDesk::CSQLDocACHandler> g_pHandler;

std::size_t Collect(const SProbe& probe)
{
    QM::SyntaxParser::TACItems aItems;
    g_pHandler->CollectItems(aItems, probe.nColumn, probe.nLine);
    return aItems.size();
}

void BM_Collect(benchmark::State& state, const SProbe* pProbe)
{
    std::size_t n = 0;
    for (auto _ : state)
        n = Collect(*pProbe);
    state.counters["items"] = double(n);
}

// A script of many small statements with the probes in its middle.
std::string Script()
{
    std::string s = "-- a long script\n";
    int nLine = 1;
    const int nProbesAt = kLines / 2;
    while (nLine < kLines)
    {
        if (nLine == nProbesAt)
            for (SProbe& probe : g_aProbes)
            {
                probe.nLine = nLine++;
                probe.nColumn = int(std::strlen(probe.szLine)) - 1;
                s += std::string(probe.szLine) + "\n";
            }
        const int n = nLine % kTables + 1;
        char szLine[160];
        std::snprintf(szLine, sizeof szLine, "SELECT c01, c02 FROM t%04d WHERE c03 = %d ORDER BY c04;\n", n, nLine);
        s += szLine;
        ++nLine;
    }
    return s;
}

// The file opened in a view of the host and parsed whole; null when no parser document took it.
std::shared_ptr<QM::SyntaxParser::ISynxDocument> OpenParsed(CQuillmereApp& app, const std::string& sPath)
{
    QM::SDK::IDocument* pDocument = app.GetDocManager()->OpenAndShowDocument(Win::FromUtf8(sPath), nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
    auto pSynx = pDocument ? pParser->GetSynxDocManager()->GetDocument(pDocument) : nullptr;
    if (!pSynx)
        return nullptr;
    bool bParsed = false;
    boost::signals2::scoped_connection c =
        pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
    pSynx->Parse(true);
    return QM::Testing::PumpUntil([&] { return bParsed; }, 60000) ? pSynx : nullptr;
}

// WordPress's class-wpdb.php with a query string after its class, in a view of the host: a
// keystroke in that string (the SQL handler's share of the request: its context test and its
// entries), and PHP's list in plain code with and without the SQL handler, in turns.
bool PhpStrings(CQuillmereApp& app, const std::string& sFolder, int nRuns)
{
    const std::filesystem::path wpdb = QM::Bench::WordPressFile("wp-includes/class-wpdb.php");
    if (wpdb.empty())
    {
        std::printf("php_string: no WordPress (QM_WORDPRESS), skipped\n");
        return false;
    }
    std::ifstream in(wpdb, std::ios::binary);
    std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int nLines = int(std::count(sText.begin(), sText.end(), '\n'));
    sText += "\n$probe = \"SELECT * FROM \";\n$count = strlen($probe);\n";
    const int nProbeLine = nLines + 1;
    const std::string sPath = sFolder + "/class-wpdb.php";
    std::ofstream(sPath, std::ios::binary) << sText;
    auto pSynx = OpenParsed(app, sPath);
    if (!pSynx)
    {
        std::fprintf(stderr, "class-wpdb.php did not open as a PHP document\n");
        return true;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pSynx->GetComponent(L"IACManager"));
    auto pSql = pManager->FindHandler(L"CSQLSemanticACHandler");
    if (!pSql)
    {
        std::fprintf(stderr, "no SQL handler in the PHP document\n");
        return true;
    }
    // The caret after "FROM " of the probe string; plain code in the call on the line after.
    const int x = 22, y = nProbeLine;
    std::size_t nItems = 0;
    std::vector<double> aSql;
    for (int i = 0; i < nRuns; ++i)
        aSql.push_back(QM::Bench::Milliseconds(
            [&]
            {
                QM::SyntaxParser::TACItems aItems;
                if (pSql->IsInContext(x, y))
                    pSql->CollectItemsOnChar(aItems, x, y, L' ');
                nItems = aItems.size();
            }));
    std::vector<double> aWith, aWithout;
    const QM::Base::CTextPoint plain(10, nProbeLine + 1); // in "strlen"
    // PHP's definition tables come at the program's first idle moment: the list waits for them.
    std::size_t nPlain = 0;
    QM::Testing::PumpUntil([&] { return (nPlain = pManager->GetItems(plain).size()) > 1000; }, 30000);
    for (int i = 0; i < nRuns; ++i)
    {
        aWith.push_back(QM::Bench::Milliseconds([&] { pManager->GetItems(plain); }));
        pManager->RemoveHandler(pSql);
        aWithout.push_back(QM::Bench::Milliseconds([&] { pManager->GetItems(plain); }));
        pManager->AddHandler(pSql);
    }
    const double fP99 = QM::Bench::Percentile(aSql, 0.99);
    const double fWith = QM::Bench::Median(aWith), fWithout = QM::Bench::Median(aWithout);
    const double fRatio = fWithout > 0 ? fWith / fWithout : 0;
    const bool bOver = fP99 > 10 || nItems == 0 || fRatio > 1.05;
    std::printf("php_string items=%zu p50_ms=%.2f p99_ms=%.2f (target p99 10)%s\n", nItems,
                QM::Bench::Percentile(aSql, 0.50), fP99, fP99 > 10 || nItems == 0 ? " OVER" : "");
    std::printf("php_plain items=%zu with_sql_ms=%.2f without_sql_ms=%.2f ratio=%.3f (target 1.05)%s\n", nPlain, fWith,
                fWithout, fRatio, fRatio > 1.05 ? " OVER" : "");
    return bOver;
}

} // namespace

int main(int argc, char** argv)
{
    int nRuns = 300;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            nRuns = std::max(1, std::atoi(argv[i] + 7));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QM::Testing::CTempFolder home("qm-sqlac-bench");
    setenv("XDG_DATA_HOME", (home.Path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    Win::CApp gui(argc, argv);
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());

    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    const std::string sDb = server.NewDatabase("qm_bench_sqlac");
    std::string sColumns;
    for (int c = 1; c <= kColumns; ++c)
        sColumns += std::string(c > 1 ? ", " : "") + (c < 10 ? "c0" : "c") + std::to_string(c) + " INT";
    server.Sql("USE `" + sDb + "`;\n"
               "DELIMITER //\n"
               "CREATE PROCEDURE make_tables() BEGIN\n"
               "  FOR r IN (SELECT seq FROM seq_1_to_" + std::to_string(kTables - 1) + ") DO\n"
               "    SET @s = CONCAT('CREATE TABLE t', LPAD(r.seq, 4, '0'), ' (" + sColumns + ")');\n"
               "    PREPARE st FROM @s; EXECUTE st; DEALLOCATE PREPARE st;\n"
               "  END FOR;\n"
               "END//\n"
               "DELIMITER ;\n"
               "CALL make_tables();\n"
               "CREATE TABLE users (" + sColumns + ");\n");

    const QM::Testing::CTempFolder data("qm-sqlac-bench-data");
    QM::Testing::UseUserDataFolder(data.Path());
    char szName[] = "quillmere";
    char* aArgv[] = {szName, nullptr};
    auto pApp = std::make_unique<CQuillmereApp>(1, aArgv);
    if (!pApp->InitInstance())
    {
        std::fprintf(stderr, "the host did not start\n");
        return 2;
    }
    auto* pPlugin = static_cast<DbDesk::CMySQLComponent*>(pApp->GetPlugin(L"MySQL Plugin"));
    if (!pPlugin)
    {
        std::fprintf(stderr, "MySQL.so did not load\n");
        return 2;
    }
    DbDesk::SSQLConnectionInfo info;
    info.UserName = L"qm_admin";
    info.Password = Win::FromUtf8(server.AdminPassword());
    info.Host = L"127.0.0.1";
    info.Port = std::to_wstring(server.Port());
    info.Alias = L"bench";
    info.Database = Win::FromUtf8(sDb);
    if (!pPlugin->GetDbDeskViewCtrl()->AddConnection(info, true))
    {
        std::fprintf(stderr, "the connection was not made\n");
        return 2;
    }

    const std::string sPath = data.Path() + "/script.sql";
    std::ofstream(sPath, std::ios::binary) << Script();
    auto pSynx = OpenParsed(*pApp, sPath);
    if (!pSynx)
    {
        std::fprintf(stderr, "the script did not open as an SQL document, or its parse did not end\n");
        return 2;
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pSynx->GetComponent(L"IACManager"));
    g_pHandler = std::dynamic_pointer_cast<DbDesk::CSQLDocACHandler>(pManager->FindHandler(L"CSQLDocACHandler"));
    if (!g_pHandler)
    {
        std::fprintf(stderr, "no SQL completion handler\n");
        return 2;
    }

    bool bOver = false;
    for (const SProbe& probe : g_aProbes)
    {
        // The first request reads the lists from the server; the plug-in keeps them.
        const std::size_t nItems = Collect(probe);
        std::vector<double> aMs;
        for (int i = 0; i < nRuns; ++i)
            aMs.push_back(QM::Bench::Milliseconds([&] { Collect(probe); }));
        const double fP50 = QM::Bench::Percentile(aMs, 0.50), fP99 = QM::Bench::Percentile(aMs, 0.99);
        const bool bCaseOver = fP99 > kTargetMs || nItems == 0;
        bOver = bOver || bCaseOver;
        std::printf("%s items=%zu p50_ms=%.2f p99_ms=%.2f (target p99 %.0f)%s\n", probe.szName, nItems, fP50, fP99,
                    kTargetMs, bCaseOver ? " OVER" : "");
        benchmark::RegisterBenchmark(probe.szName, BM_Collect, &probe)->Unit(benchmark::kMillisecond);
    }
    bOver = PhpStrings(*pApp, data.Path(), nRuns) || bOver;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    // Ended as the user's exit ends it: the frame's close, then the application's.
    g_pHandler.reset();
    pManager.reset();
    pSynx.reset();
    if (auto* pFrame = dynamic_cast<CMainFrame*>(pApp->GetMainFrame()))
        pFrame->CanCloseFrame();
    pApp->ExitInstance();
    pApp.reset();
    return bOver ? 1 : 0;
}
