// The "SQL" bar's tree (an offscreen window) in a headless host against a MariaDB server of its
// own on loopback:
//   - BuildTree over 200 stored connections (none connected, so no server is asked), target
//     50 ms;
//   - connecting a database of 5,000 tables (made with seq_1_to_5000 and a prepared statement)
//     until its table items are in the tree, target 1 s, against `mariadb -N -e 'SHOW TABLES' db`
//     run by this program on the same server (connect, list, print), target at most 1.5 times it;
//   - and, for the tree's own share of that, BuildTree over 5,000 items (no server).
// Prints the build type, the load averages and the medians; exits 1 when a target is missed.
//
//   bench_dbtree [RUNS]

#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/MariaDbServer.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"

#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using QM::Bench::Median;
using QM::Bench::Milliseconds;

int main(int argc, char** argv)
{
    const int nRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp gui(argc, argv);
    std::printf("build=%s load_start=%s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());

    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
    {
        std::fprintf(stderr, "no MariaDB server\n");
        return 2;
    }
    const std::string sDb = server.NewDatabase("qm_bench_tree");
    server.Sql("USE `" + sDb + "`;\n"
               "DELIMITER //\n"
               "CREATE PROCEDURE make_tables() BEGIN\n"
               "  FOR r IN (SELECT seq FROM seq_1_to_5000) DO\n"
               "    SET @s = CONCAT('CREATE TABLE t', LPAD(r.seq, 4, '0'), ' (a INT)');\n"
               "    PREPARE st FROM @s; EXECUTE st; DEALLOCATE PREPARE st;\n"
               "  END FOR;\n"
               "END//\n"
               "DELIMITER ;\n"
               "CALL make_tables();\n");

    QM::Testing::CFakeApplication app;
    DbDesk::CSQLConnectionStore store;
    store.Init(&app, nullptr);
    DbDesk::CDbDeskViewCtrl bar;
    bar.Create(nullptr);
    bar.Init(&app, nullptr, &store);

    // 200 stored connections, 20 labels of 10 databases.
    for (int i = 0; i < 200; ++i)
    {
        DbDesk::SSQLConnectionInfo info;
        info.UserName = L"qm_admin";
        info.Password = Win::FromUtf8(server.AdminPassword());
        info.Host = L"127.0.0.1";
        info.Port = std::to_wstring(server.Port());
        info.Alias = L"label" + std::to_wstring(i / 10);
        info.Database = i == 0 ? Win::FromUtf8(sDb) : L"db" + std::to_wstring(i);
        bar.AddStoredConnection(info, {});
    }
    std::vector<double> aBuild;
    for (int i = 0; i < nRuns; ++i)
        aBuild.push_back(Milliseconds([&] { bar.BuildTree(); }));
    const int nItems = bar.GetCount();
    // The tree's own share of a listing: 5,000 database items under one label, no server.
    {
        DbDesk::CDbDeskViewCtrl big;
        big.Create(nullptr);
        DbDesk::CSQLConnectionStore bigStore;
        bigStore.Init(&app, nullptr);
        big.Init(&app, nullptr, &bigStore);
        for (int i = 0; i < 5000; ++i)
        {
            DbDesk::SSQLConnectionInfo info;
            info.Host = L"h";
            info.Alias = L"one";
            info.Database = L"t" + std::to_wstring(i);
            big.AddStoredConnection(info, {});
        }
        std::printf("items_5000_ms=%.1f\n", Milliseconds([&] { big.BuildTree(); }));
    }

    std::vector<double> aConnect, aTool;
    int nTables = 0;
    for (int i = 0; i < nRuns; ++i)
    {
        Win::HTREEITEM hDb = bar.GetChildItem(bar.GetRootItem());
        bar.SelectItem(hDb);
        aConnect.push_back(Milliseconds([&] { bar.ConnectSelected(); }));
        nTables = 0;
        for (Win::HTREEITEM h = bar.GetChildItem(hDb); h; h = bar.GetNextSiblingItem(h))
            ++nTables;
        bar.OnDisconnect();
        const std::string sCommand = "mariadb --no-defaults -h127.0.0.1 -P" + std::to_string(server.Port()) +
                                     " -uqm_admin -p'" + server.AdminPassword() + "' -N -e 'SHOW TABLES' " + sDb +
                                     " > /dev/null";
        aTool.push_back(Milliseconds([&] { (void)std::system(sCommand.c_str()); }));
    }
    const double fBuild = Median(aBuild), fConnect = Median(aConnect), fTool = Median(aTool);
    const double fRatio = fTool > 0 ? fConnect / fTool : 0;
    std::printf("build_tree_ms=%.2f items=%d (200 connections, target 50)\n", fBuild, nItems);
    std::printf("connect_list_ms=%.1f tables=%d mariadb_cli_ms=%.1f ratio=%.2f (targets 1000 ms, 1.5)\n", fConnect,
                nTables, fTool, fRatio);
    std::printf("load_end=%s\n", QM::Bench::LoadAverages().c_str());
    return fBuild <= 50 && fConnect <= 1000 && fRatio <= 1.5 && nTables == 5000 ? 0 : 1;
}
