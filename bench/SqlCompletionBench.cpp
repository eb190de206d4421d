// SQL completion in an SQL file of the running host (offscreen) with the MySQL plug-in it loads
// and the shipped sql_keys.xml, against a MariaDB server of its own: a database of 2,000 tables of
// 30 columns connected in the "SQL" bar, a script of 5,000 lines open in a view, and the SQL
// document handler's CollectItems at four carets in the middle of it:
//   - "SELECT * FROM " (the tables), "SELECT a FROM t WHERE ", "UPDATE t SET " and "users." (a
//     table's fields);
// each asked RUNS times (300 by default), its 50th and 99th percentile printed against the target
// of 20 ms at the 99th, then as Google Benchmark cases. Prints the build type and the load
// averages; exits 1 when a case is over its target or offers nothing.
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

#include <cstdio>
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
    QM::SDK::IDocument* pDocument = pApp->GetDocManager()->OpenAndShowDocument(Win::FromUtf8(sPath), nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    auto pSynx = pDocument ? pParser->GetSynxDocManager()->GetDocument(pDocument) : nullptr;
    if (!pSynx)
    {
        std::fprintf(stderr, "the script did not open as an SQL document\n");
        return 2;
    }
    bool bParsed = false;
    {
        boost::signals2::scoped_connection c =
            pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        pSynx->Parse(true);
        QM::Testing::PumpUntil([&] { return bParsed; }, 60000);
    }
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pSynx->GetComponent(L"IACManager"));
    g_pHandler = std::dynamic_pointer_cast<DbDesk::CSQLDocACHandler>(pManager->FindHandler(L"CSQLDocACHandler"));
    if (!bParsed || !g_pHandler)
    {
        std::fprintf(stderr, "no parse or no SQL completion handler\n");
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
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    // Ended as the user's exit ends it: the frame's close, then the application's.
    g_pHandler.reset();
    pManager.reset();
    pSynx.reset();
    pParser.reset();
    if (auto* pFrame = dynamic_cast<CMainFrame*>(pApp->GetMainFrame()))
        pFrame->CanCloseFrame();
    pApp->ExitInstance();
    pApp.reset();
    return bOver ? 1 : 0;
}
