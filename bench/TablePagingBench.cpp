// The table object behind the data grid paging a large table on a MariaDB server of its own on
// loopback, each figure beside the mariadb client asked for the same page
// (`mariadb -N -B -e 'SELECT * FROM t ORDER BY id LIMIT o,100'`, started by this program: its
// process start and connect are in its time), for a table of 10^6 and one of 10^7 rows (id
// primary key and 8 columns of text, decimal, date, utf8mb4 text, NULLs, made with
// seq_1_to_N):
//   - the first page of 100 rows shown in an offscreen grid, from a new connection (the
//     client's time includes its connect too) and on a connection already open (as from the
//     tree); target under 200 ms at both sizes and at most 1.2 times the client's time;
//   - the page at offset 900,000 shown by a refresh there (reached as a user does: pages of
//     10,000 rows to that depth, then the page size of 100);
//   - 50 "next" moves from there (continued after the last key, not by an offset), each against
//     the client's `LIMIT o,100` of the same page; target: at most 1.2 times the first page on
//     the open connection;
//   - the peak resident memory of each table's run (reset before it): the same at both sizes.
// Prints the build type, the load averages and the medians; exits 1 when a target is missed.
// Then runs the Google Benchmark cases of the first page and of a "next" at depth over the
// 10^6-row table (--benchmark_filter picks them, as every Google Benchmark does).
//
//   bench_tablepaging [RUNS] [--rows=1000000,10000000] [--benchmark_...]

#include "Lib/testing/MariaDbServer.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Quillmere/DBGrid/DBGridImpl.h"
#include "Quillmere/DBGrid/GridControl.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include "bench/BenchSupport.h"
#include "bench/MariaDbClient.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

extern char** environ;

namespace
{

using QM::Bench::Median;
using QM::Bench::Milliseconds;

constexpr int kPage = 100;
constexpr std::int64_t kDepth = 900000;
constexpr int kWalkPage = 10000;
constexpr int kNexts = 50;

QM::Testing::CMariaDbServer* g_pServer = nullptr;
std::string g_sDatabase;

DbDesk::SSQLConnectionInfo AdminInfo()
{
    DbDesk::SSQLConnectionInfo info;
    info.UserName = L"qm_admin";
    info.Password = Win::FromUtf8(g_pServer->AdminPassword());
    info.Host = L"127.0.0.1";
    info.Port = std::to_wstring(g_pServer->Port());
    info.Database = Win::FromUtf8(g_sDatabase);
    return info;
}

std::unique_ptr<DbDesk::CSQLConnectionThread> OpenConnection()
{
    auto p = std::make_unique<DbDesk::CSQLConnectionThread>(AdminInfo(), DbDesk::SSQLTLSSettings(),
                                                            DbDesk::SSQLConnectOptions(), nullptr);
    p->Open(true, __LINE__);
    return p;
}

// The offscreen grid the table shows its page in.
struct SGrid
{
    Win::CWnd parent;
    CGridControl* pControl = nullptr;

    SGrid()
    {
        parent.Create(nullptr, 0, Win::RECT{0, 0, 1200, 800}, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, L"grid");
        pControl = new CGridControl(&parent, nullptr);
        pControl->Move(0, 0, 1180, 780);
        QApplication::processEvents();
    }
    ~SGrid() { parent.DestroyWindow(); }
    SGrid(const SGrid&) = delete;
    SGrid& operator=(const SGrid&) = delete;

    // Paints the page now, as the screen shows it.
    void Paint() { static_cast<QAbstractScrollArea*>(pControl->GetGridWindow()->GetWidget())->viewport()->repaint(); }
    int Rows() { return static_cast<int>(pControl->GetRowCount()); }
};

// The mariadb client printing the page (to /dev/null), its start included.
double ClientMs(const std::string& sTable, std::int64_t nOffset)
{
    return QM::Bench::MariaDbClientMs(*g_pServer, g_sDatabase,
                                      "SELECT * FROM `" + sTable + "` ORDER BY id LIMIT " + std::to_string(nOffset) +
                                          "," + std::to_string(kPage));
}

// The process's peak resident memory since the last reset, kB.


void MakeTable(const std::string& sTable, long long nRows)
{
    const double fMs = Milliseconds(
        [&]
        {
            g_pServer->Sql("USE `" + g_sDatabase + "`;\n"
                           "CREATE TABLE `" + sTable + "` (id INT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2),"
                           " made DATE, note VARCHAR(60) CHARACTER SET utf8mb4, maybe INT NULL, qty INT,"
                           " stamp DATETIME, flag TINYINT);\n"
                           "INSERT INTO `" + sTable + "` SELECT seq, CONCAT('name ', seq), (seq % 100000) / 100,"
                           " '2020-01-01' + INTERVAL (seq % 3650) DAY, CONCAT('Grüße ✓ 😀 ', seq),"
                           " IF(seq % 3 = 0, NULL, seq), seq % 1000, '2024-05-06 07:08:09' + INTERVAL seq SECOND,"
                           " seq % 2 FROM seq_1_to_" + std::to_string(nRows) + ";\n");
        });
    std::printf("table %s: %lld rows made in %.1f s\n", sTable.c_str(), nRows, fMs / 1000);
}

// To the depth as a user gets there: pages of 10,000 rows, then pages of 100 (not read yet).
void WalkToDepth(DbDesk::CSQLTable& table, SGrid& grid)
{
    table.SetPageSize(kWalkPage);
    table.Requery(grid.pControl, 0);
    table.WaitForCount();
    while (table.GetPaging().nOffset < kDepth)
        if (!table.NextPage())
            break;
    table.SetPageSize(kPage);
}

struct SResult
{
    double fFirstNew = 0, fFirstOpen = 0, fClientFirst = 0, fCount = 0, fConnect = 0, fPaint = 0;
    double fDeep = 0, fClientDeep = 0, fWalk = 0;
    double fNext = 0, fNextP95 = 0, fClientNext = 0, fNextPaint = 0;
    long nPeakKb = 0;
    bool bRowsRight = true;
};

// The page shown in a new grid by a new table object on the connection; the count is waited for
// outside the time.
// The time of the paint alone goes to *pPaintMs.
double FirstPage(DbDesk::CSQLConnectionThread& connection, const std::string& sTable, bool& bRight,
                 double* pPaintMs = nullptr)
{
    SGrid grid;
    DbDesk::CSQLTable table(Win::FromUtf8(sTable), Win::FromUtf8(g_sDatabase), &connection, 0);
    table.SetPageSize(kPage);
    double fPaint = 0;
    const double fMs = Milliseconds(
        [&]
        {
            table.Requery(grid.pControl, 0);
            fPaint = Milliseconds([&] { grid.Paint(); });
        });
    if (pPaintMs)
        *pPaintMs = fPaint;
    bRight = bRight && grid.Rows() == kPage;
    table.WaitForCount();
    return fMs;
}

SResult RunTable(const std::string& sTable, long long nRows, int nRuns)
{
    SResult result;
    QM::Bench::ResetPeak();
    std::vector<double> aNew, aOpen, aClient, aCount, aConnect, aPaint;
    for (int i = 0; i < nRuns; ++i)
    {
        // A connect, the table's first page and its paint, as opening a table from a new
        // connection does.
        std::unique_ptr<DbDesk::CSQLConnectionThread> pConnection;
        SGrid grid;
        std::unique_ptr<DbDesk::CSQLTable> pTable;
        aNew.push_back(Milliseconds(
            [&]
            {
                aConnect.push_back(Milliseconds([&] { pConnection = OpenConnection(); }));
                pTable = std::make_unique<DbDesk::CSQLTable>(Win::FromUtf8(sTable), Win::FromUtf8(g_sDatabase),
                                                             pConnection.get(), 0);
                pTable->SetPageSize(kPage);
                pTable->Requery(grid.pControl, 0);
                grid.Paint();
            }));
        result.bRowsRight = result.bRowsRight && grid.Rows() == kPage;
        aCount.push_back(Milliseconds([&] { result.bRowsRight = result.bRowsRight && pTable->WaitForCount() == nRows; }));
        double fPaint = 0;
        aOpen.push_back(FirstPage(*pConnection, sTable, result.bRowsRight, &fPaint));
        aPaint.push_back(fPaint);
        aClient.push_back(ClientMs(sTable, 0));
    }
    result.fFirstNew = Median(aNew);
    result.fFirstOpen = Median(aOpen);
    result.fClientFirst = Median(aClient);
    result.fCount = Median(aCount);
    result.fConnect = Median(aConnect);
    result.fPaint = Median(aPaint);

    auto pConnection = OpenConnection();
    SGrid grid;
    DbDesk::CSQLTable table(Win::FromUtf8(sTable), Win::FromUtf8(g_sDatabase), pConnection.get(), 0);
    result.fWalk = Milliseconds([&] { WalkToDepth(table, grid); });
    std::vector<double> aDeep, aClientDeep;
    for (int i = 0; i < nRuns; ++i)
    {
        aDeep.push_back(Milliseconds(
            [&]
            {
                table.Requery(grid.pControl, 0);
                grid.Paint();
            }));
        result.bRowsRight = result.bRowsRight && table.GetPaging().nOffset == kDepth && grid.Rows() == kPage;
        table.WaitForCount();
        aClientDeep.push_back(ClientMs(sTable, kDepth));
    }
    result.fDeep = Median(aDeep);
    result.fClientDeep = Median(aClientDeep);

    // The moves one after the other, as a user pages; the client's runs for the same pages after
    // them (a deep LIMIT scan between two moves would leave them to a machine it made busy).
    std::vector<double> aNext, aClientNext, aNextPaint;
    std::vector<std::int64_t> aOffsets;
    for (int i = 0; i < kNexts; ++i)
    {
        aNext.push_back(Milliseconds(
            [&]
            {
                table.NextPage();
                aNextPaint.push_back(Milliseconds([&] { grid.Paint(); }));
            }));
        const std::int64_t nOffset = table.GetPaging().nOffset;
        const DbDesk::SSQLCell* pCell = table.FindCell(0, 0);
        const std::int64_t nFirstId = !pCell ? -1
                                      : pCell->value.vt == Win::VT_I8 ? pCell->value.llVal
                                      : pCell->value.vt == Win::VT_I4 ? pCell->value.lVal
                                                                      : -1;
        result.bRowsRight = result.bRowsRight && grid.Rows() == kPage && nFirstId == nOffset + 1;
        aOffsets.push_back(nOffset);
    }
    for (std::int64_t nOffset : aOffsets)
        aClientNext.push_back(ClientMs(sTable, nOffset));
    result.fNext = Median(aNext);
    result.fNextP95 = QM::Bench::Percentile(aNext, 0.95);
    result.fNextPaint = Median(aNextPaint);
    result.fClientNext = Median(aClientNext);
    result.nPeakKb = QM::Bench::PeakKb();
    return result;
}

// Google Benchmark cases over the first table.
std::string g_sBenchTable;

void BM_FirstPageOpenConnection(benchmark::State& state)
{
    auto pConnection = OpenConnection();
    bool bRight = true;
    for (auto _ : state)
        state.SetIterationTime(FirstPage(*pConnection, g_sBenchTable, bRight) / 1000);
    if (!bRight)
        state.SkipWithError("the page did not have 100 rows");
}

void BM_NextAtDepth(benchmark::State& state)
{
    auto pConnection = OpenConnection();
    SGrid grid;
    DbDesk::CSQLTable table(Win::FromUtf8(g_sBenchTable), Win::FromUtf8(g_sDatabase), pConnection.get(), 0);
    WalkToDepth(table, grid);
    table.Requery(grid.pControl, 0);
    table.WaitForCount();
    for (auto _ : state)
    {
        state.SetIterationTime(Milliseconds(
                                   [&]
                                   {
                                       table.NextPage();
                                       grid.Paint();
                                   }) /
                               1000);
        // Back near the depth now and then, outside the time, so that every move is a deep one.
        if (table.GetPaging().nOffset > kDepth + 50000)
        {
            state.PauseTiming();
            table.Requery(grid.pControl, 0);
            table.WaitForCount();
            state.ResumeTiming();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long long> aSizes = {1000000, 10000000};
    int nRuns = 5;
    std::vector<char*> aBenchArgs = {argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        const std::string s = argv[i];
        if (s.rfind("--rows=", 0) == 0)
        {
            aSizes.clear();
            for (std::size_t n = 7; n < s.size();)
            {
                const std::size_t nEnd = std::min(s.find(',', n), s.size());
                aSizes.push_back(std::atoll(s.substr(n, nEnd - n).c_str()));
                n = nEnd + 1;
            }
        }
        else if (s.rfind("--benchmark", 0) == 0)
            aBenchArgs.push_back(argv[i]);
        else
            nRuns = std::max(1, std::atoi(argv[i]));
    }
    for (long long n : aSizes)
        if (n < kDepth + kPage * (kNexts + 1))
        {
            std::fprintf(stderr, "a table needs at least %lld rows for the depth\n",
                         static_cast<long long>(kDepth + kPage * (kNexts + 1)));
            return 2;
        }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp gui(argc, argv);
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());

    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    g_pServer = &server;
    g_sDatabase = server.NewDatabase("qm_bench_paging");
    // The server's own small buffer pool makes loading ten million rows take minutes; the pages
    // are read through it alike for both clients.
    server.Sql("SET GLOBAL innodb_buffer_pool_size = 268435456;");

    bool bMet = true;
    std::vector<long> aPeaks;
    for (long long nRows : aSizes)
    {
        const std::string sTable = "t" + std::to_string(nRows);
        MakeTable(sTable, nRows);
        if (g_sBenchTable.empty())
            g_sBenchTable = sTable;
        const SResult r = RunTable(sTable, nRows, nRuns);
        const double fFirstRatio = r.fClientFirst > 0 ? r.fFirstNew / r.fClientFirst : 0;
        const double fDeepRatio = r.fClientDeep > 0 ? r.fDeep / r.fClientDeep : 0;
        const double fNextRatio = r.fClientNext > 0 ? r.fNext / r.fClientNext : 0;
        const double fNextToFirst = r.fFirstOpen > 0 ? r.fNext / r.fFirstOpen : 0;
        std::printf("rows=%lld first_page_new_connection_ms=%.1f mariadb_cli_ms=%.1f ratio=%.2f"
                    " (targets 200 ms, 1.2)\n",
                    nRows, r.fFirstNew, r.fClientFirst, fFirstRatio);
        std::printf("rows=%lld connect_ms=%.1f first_page_open_connection_ms=%.1f (target 200) of_it_paint_ms=%.1f"
                    " count_after_ms=%.1f\n",
                    nRows, r.fConnect, r.fFirstOpen, r.fPaint, r.fCount);
        std::printf("rows=%lld walk_to_%lld_in_pages_of_%d_ms=%.0f\n", nRows, static_cast<long long>(kDepth),
                    kWalkPage, r.fWalk);
        std::printf("rows=%lld deep_page_refresh_ms=%.1f mariadb_cli_ms=%.1f ratio=%.2f\n", nRows, r.fDeep,
                    r.fClientDeep, fDeepRatio);
        // The table's own share, the paint of the grid aside.
        const double fOwnToFirst =
            r.fFirstOpen - r.fPaint > 0 ? (r.fNext - r.fNextPaint) / (r.fFirstOpen - r.fPaint) : 0;
        std::printf("rows=%lld next_at_depth_ms=%.2f p95=%.2f of_it_paint_ms=%.2f mariadb_cli_ms=%.1f ratio=%.3f"
                    " to_first_page=%.2f (target 1.2) without_paints=%.2f\n",
                    nRows, r.fNext, r.fNextP95, r.fNextPaint, r.fClientNext, fNextRatio, fNextToFirst, fOwnToFirst);
        std::printf("rows=%lld peak_rss_kb=%ld pages_right=%s\n", nRows, r.nPeakKb, r.bRowsRight ? "yes" : "NO");
        std::fflush(stdout);
        aPeaks.push_back(r.nPeakKb);
        bMet = bMet && r.bRowsRight && r.fFirstNew < 200 && r.fFirstOpen < 200 && fFirstRatio <= 1.2 &&
               fNextToFirst <= 1.2;
    }
    if (aPeaks.size() > 1)
    {
        const long nGrowth = *std::max_element(aPeaks.begin(), aPeaks.end()) - aPeaks.front();
        // A page's rows and the client's buffers; nothing that grows with the table.
        std::printf("peak_rss_growth_kb=%ld (target under 4096)\n", nGrowth);
        bMet = bMet && nGrowth < 4096;
    }
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    std::fflush(stdout);

    if (!g_sBenchTable.empty())
    {
        int nBenchArgs = static_cast<int>(aBenchArgs.size());
        benchmark::RegisterBenchmark("FirstPageOpenConnection", BM_FirstPageOpenConnection)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("NextAtDepth900000", BM_NextAtDepth)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&nBenchArgs, aBenchArgs.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return bMet ? 0 : 1;
}
