// Opening, reloading and closing a project of a large folder with the real project model, in a
// headless host (an application without windows whose preferences live in memory).
//
//   bench_project_open ROOT [RUNS]
//
// ROOT holds the project's files; the project file bench.qmpprj is written into it. A first open
// and close writes the file cache. Then, RUNS times: 1 % of the files are written to (their
// last-write time moves), the project opens (tree and change check against the cache), reloads
// with nothing changed, and closes (the close writes the cache). Printed: the files of the
// tree, the changed files found, and the median milliseconds of each step, as
// "open_ms=... reload_ms=... close_ms=..." on one line with the bar's figures. The project tree bar (an offscreen window) is then
// filled from the open project ("fill_ms", against "open_ms"), and a reload after one new file
// reports how many items it touched ("reload_touched") and whether the bar was refilled.

#include "bench/BenchSupport.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/testing/FakeApplication.h"
#include "Projectory/Components/ProjectBrowserCtrl.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Gui/App.h"

#include <boost/signals2/shared_connection_block.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using QM::Bench::Median;
using QM::Bench::Milliseconds;

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_project_open ROOT [RUNS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp gui(argc, argv);
    const std::wstring sRoot = Win::FromUtf8(argv[1]);
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::wstring sProject = sRoot + L"/bench.qmpprj";
    Win::WriteFileAtomic(sProject, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"bench\">"
                                   "<settings></settings></project>");

    QM::Testing::CFakeApplication app;
    QM::Projectory::CProjectory model;
    model.Initialise(&app);
    // The file types of a PHP site, as the host's default list holds them.
    app.GetASManager()->GetVariable(L"project_extensions")
        ->SetString(L"*.php;*.inc;*.phtml;*.html;*.htm;*.xml;*.css;*.less;*.scss;*.js;*.json;*.txt;*.sql;"
                    L"*.htaccess;*.engine;*.profile;");

    model.OpenProject(sProject);
    if (!model.IsOpened())
    {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    std::vector<std::wstring> aFiles;
    model.GetFiles(aFiles);
    model.CloseProject(false);

    std::vector<double> aOpen, aReload, aClose;
    std::size_t nChanged = 0;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        // 1 % of the files, a different share each run, written to "later".
        for (std::size_t i = std::size_t(nRun); i < aFiles.size(); i += 100)
        {
            const std::filesystem::path path(Win::ToUtf8(aFiles[i]));
            std::error_code error;
            std::filesystem::last_write_time(
                path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10 + nRun), error);
        }
        aOpen.push_back(Milliseconds([&] { model.OpenProject(sProject); }));
        nChanged = model.GetExternalChanges().aChanged.size();
        aReload.push_back(Milliseconds([&] { model.ReloadProject(); }));
        aClose.push_back(Milliseconds([&] { model.CloseProject(false); }));
    }

    // The bar, as the component connects it.
    QM::Projectory::CProjectBrowserCtrl bar(&model);
    bar.Create(nullptr);
    std::size_t nTouched = 0;
    int nFills = 0;
    auto added = model.sigItemAdded.connect([&](QM::Projectory::IProjectory::sibling_iterator it) { ++nTouched; bar.OnItemAdded(it); });
    auto removed = model.sigItemRemoved.connect([&](QM::Projectory::IProjectory::sibling_iterator it) { ++nTouched; bar.OnItemRemoved(it); });
    auto opened = model.sigProjectOpened.connect([&](QM::Projectory::IProjectory* p) { ++nFills; bar.OnProjectOpened(p); });
    std::vector<double> aFill;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        {
            boost::signals2::shared_connection_block quiet(opened);
            model.OpenProject(sProject);
        }
        aFill.push_back(Milliseconds([&] { bar.OnProjectOpened(&model); }));
        model.CloseProject(false);
    }
    model.OpenProject(sProject);
    const int nFillsBefore = nFills;
    const std::wstring sNew = Win::Path::Folder(aFiles.front()) + L"/bench_new_file.php";
    Win::WriteFileAtomic(sNew, "<?php\n");
    nTouched = 0;
    model.ReloadProject();
    std::printf("files=%zu changed=%zu open_ms=%.1f reload_ms=%.1f close_ms=%.1f items=%d fill_ms=%.1f "
                "reload_touched=%zu reload_refilled=%d\n",
                aFiles.size(), nChanged, Median(aOpen), Median(aReload), Median(aClose), bar.GetCount(), Median(aFill),
                nTouched, nFills - nFillsBefore);
    model.CloseProject(false);
    Win::RemoveFile(sNew);
    Win::RemoveFile(sProject);
    return 0;
}
