// A query window of the running host (offscreen) with the MySQL plug-in it loads, against a
// MariaDB server of its own: "SELECT * FROM big" typed in an SQL file and executed through the
// connection chosen in the window's box, big being 10^6 rows (id primary key and three columns,
// made with seq_1_to_N):
//   - the time from Execute to the first page shown and painted in the result grid, against the
//     mariadb client started by this program for the first page
//     (`mariadb -N -B -e 'SELECT * FROM big LIMIT 100'`, its process start and connect in its
//     time); target: under 300 ms;
//   - the peak resident memory of those runs against the same runs over a table of 10^4 rows:
//     the result is read a page at a time, so it must not grow with the result (target: at most
//     16 MB apart).
// Prints the build type, the load averages, the medians and the ratio; exits 1 when a target is
// missed.
//
//   bench_querywindow [RUNS] [--rows=1000000]

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLDataView.h"
#include "Plugins/MySQL/SQLFileDocImpl.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/DBGrid/DBGridImpl.h"
#include "Quillmere/DBGrid/GridControl.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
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

namespace
{

using QM::Bench::Median;
using QM::Bench::Milliseconds;

constexpr double kTargetMs = 300;
constexpr long kRssSpreadKb = 16 * 1024;
constexpr long long kSmallRows = 10000;

QM::Testing::CMariaDbServer* g_pServer = nullptr;
std::string g_sDatabase;

double ClientMs(const std::string& sTable)
{
    return QM::Bench::MariaDbClientMs(*g_pServer, g_sDatabase, "SELECT * FROM `" + sTable + "` LIMIT 100");
}

void MakeTable(const std::string& sTable, long long nRows)
{
    const double fMs = Milliseconds(
        [&]
        {
            g_pServer->Sql("USE `" + g_sDatabase + "`;\n"
                           "CREATE TABLE `" + sTable + "` (id INT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2),"
                           " note VARCHAR(60) CHARACTER SET utf8mb4);\n"
                           "INSERT INTO `" + sTable + "` SELECT seq, CONCAT('name ', seq), (seq % 100000) / 100,"
                           " CONCAT('Grüße ✓ ', seq) FROM seq_1_to_" + std::to_string(nRows) + ";\n");
        });
    std::printf("table %s: %lld rows made in %.1f s\n", sTable.c_str(), nRows, fMs / 1000);
}

struct SRun
{
    double fFirstPage = 0;
    double fClient = 0;
    long nPeakKb = 0;
    bool bRight = true;
};

// The window's text set to the statement; each run executes it and paints the grid.
SRun RunTable(DbDesk::CSQLFileDocImpl& query, const std::string& sTable, int nRuns)
{
    SRun run;
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(query.GetDocument());
    QM::Editor::IDocBuffer* pBuffer = pText->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator from = pBuffer->Begin(), to = pBuffer->End();
    pBuffer->DeleteText(from, to);
    pBuffer->InsertText(pBuffer->Begin(), Win::FromUtf8("SELECT * FROM " + sTable));
    auto* pGrid = dynamic_cast<CGridControl*>(query.GetDataView()->GetGrid());
    QWidget* pViewport = static_cast<QAbstractScrollArea*>(pGrid->GetGridWindow()->GetWidget())->viewport();
    QApplication::processEvents();
    QM::Bench::ResetPeak();
    std::vector<double> aFirst, aClient;
    for (int i = 0; i < nRuns; ++i)
    {
        aFirst.push_back(Milliseconds(
            [&]
            {
                query.Execute();
                pViewport->repaint();
            }));
        run.bRight = run.bRight && pGrid->GetRowCount() == 100;
        QApplication::processEvents();
        aClient.push_back(ClientMs(sTable));
    }
    run.nPeakKb = QM::Bench::PeakKb();
    run.fFirstPage = Median(aFirst);
    run.fClient = Median(aClient);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    int nRuns = 7;
    long long nRows = 1000000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            nRows = std::max(kSmallRows, std::atoll(argv[i] + 7));
        else if (std::atoi(argv[i]) > 0)
            nRuns = std::atoi(argv[i]);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QM::Testing::CTempFolder home("qm-query-bench");
    setenv("XDG_DATA_HOME", (home.Path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    Win::CApp gui(argc, argv);
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());

    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    g_pServer = &server;
    g_sDatabase = server.NewDatabase("qm_bench_query");
    MakeTable("big", nRows);
    MakeTable("small", kSmallRows);

    const QM::Testing::CTempFolder data("qm-query-bench-data");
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
    info.Database = Win::FromUtf8(g_sDatabase);
    if (!pPlugin->GetDbDeskViewCtrl()->AddConnection(info, true))
    {
        std::fprintf(stderr, "the connection was not made\n");
        return 2;
    }
    const std::string sPath = data.Path() + "/query.sql";
    std::ofstream(sPath) << "";
    QM::SDK::IDocument* pDocument = pApp->GetDocManager()->OpenAndShowDocument(Win::FromUtf8(sPath), nullptr);
    DbDesk::CSQLFileDocImpl* pQuery = pDocument ? pPlugin->GetFileFrames().Find(pDocument) : nullptr;
    if (!pQuery || !pQuery->GetDataView() || !pQuery->GetDataView()->GetConnectionSelector())
    {
        std::fprintf(stderr, "the SQL file did not open as a query window\n");
        return 2;
    }
    const std::wstring sLabel = L"bench:" + info.Database;
    pQuery->GetDataView()->GetConnectionSelector()->SelectItem(sLabel.c_str());
    // Opens the connection once (as the first Execute of a session does), outside the figures.
    if (!pQuery->FindQueryDatabase(true))
    {
        std::fprintf(stderr, "the query window found no database\n");
        return 2;
    }

    const SRun small = RunTable(*pQuery, "small", nRuns);
    const SRun big = RunTable(*pQuery, "big", nRuns);
    const long nSpread = big.nPeakKb - small.nPeakKb;
    const bool bOver = big.fFirstPage > kTargetMs || nSpread > kRssSpreadKb || !big.bRight || !small.bRight;
    std::printf("small %lld rows: first_page_ms=%.1f client_ms=%.1f peak_rss_mb=%.1f\n", kSmallRows,
                small.fFirstPage, small.fClient, small.nPeakKb / 1024.0);
    std::printf("big %lld rows: first_page_ms=%.1f client_ms=%.1f ratio=%.2f peak_rss_mb=%.1f (target first page "
                "under %.0f ms)\n",
                nRows, big.fFirstPage, big.fClient, big.fFirstPage / big.fClient, big.nPeakKb / 1024.0, kTargetMs);
    std::printf("peak_rss_spread_mb=%.1f (target at most %.0f)%s\n", nSpread / 1024.0, kRssSpreadKb / 1024.0,
                bOver ? " OVER" : "");
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    if (auto* pFrame = dynamic_cast<CMainFrame*>(pApp->GetMainFrame()))
        pFrame->CanCloseFrame();
    pApp->ExitInstance();
    pApp.reset();
    return bOver ? 1 : 0;
}
