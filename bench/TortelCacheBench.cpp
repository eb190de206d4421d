// The Tortel project cache in the running program (offscreen): a Tortel project opened through
// the program's own project manager, its two stores given 50,000 names in 5,000 groups (2,500
// models' behaviours, 2,500 controllers' helpers, ten names each), then the plug-in's own cache
// manager writing them into the project file's "torteldata" element (Save, as the project's close
// does) and reading them back (the element taken from the project manager as the project opens,
// then Load, as the project parse's start does). Between the two the project is closed and opened
// again, and the program's own run must bring all 50,000 names back from the file.
//
//   bench_tortel_cache FOLDER [RUNS]
//
// The project is made in FOLDER/site (its file FOLDER/site/site.qmpprj stays after the run). Each
// read is timed in turns with `xmllint --noout` over the project file (a whole process, from its
// start to its exit). Prints "write_ms=... read_ms=... xmllint_ms=... names=... file_bytes=..."
// (medians of RUNS) and exits 1 when the program did not read every name back.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include "bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using QM::Bench::Median;
using QM::Bench::Milliseconds;

namespace
{

constexpr int kGroups = 2500;
constexpr int kNames = 10;
constexpr std::size_t kAllNames = std::size_t(2) * kGroups * kNames;

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

std::size_t NamesIn(const TTortelGroups& groups)
{
    std::size_t n = 0;
    for (const auto& [sGroup, aNames] : groups)
        n += aNames.size();
    return n;
}

std::size_t StoredNames(CTortelDocManager& docs)
{
    return NamesIn(docs.GetBehaviourStore().CopyAll()) + NamesIn(docs.GetHelperStore().CopyAll());
}

// Waits (pumping the interface thread's events) until fn holds or about a minute has passed.
template <class F> bool PumpUntil(F fn)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fn())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Win::CApp::PumpMessages(10);
    }
    return true;
}

// Opens the project through the program's project manager and waits for the code model's run
// over it (whose start is where the plug-in reads its element).
bool OpenAndWaitForTheRun(QM::Projectory::IProjectory& project, QM::SyntaxParser::ICodeStructure& model,
                          const std::wstring& sFile)
{
    bool bParsed = false;
    const boost::signals2::scoped_connection parsed = model.sigProjectParsed.connect([&bParsed] { bParsed = true; });
    project.OpenProject(sFile);
    return project.IsOpened() && PumpUntil([&] { return bParsed; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_tortel_cache FOLDER [RUNS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path site = std::filesystem::path(argv[1]) / "site";
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    Win::CApp gui(argc, argv);

    // A Tortel project as a checkout lays it out: the framework below lib/Tortel.
    WriteFile(site / "lib/Tortel/tortel.php", "<?php\n// The framework's front.\n");
    WriteFile(site / "app/Model/Post.php", "<?php\nclass Post extends AppModel\n{\n    public $actsAs = array('Tree');\n}\n");
    WriteFile(site / "app/Controller/PostsController.php",
              "<?php\nclass PostsController extends AppController\n{\n    var $helpers = array('Html', 'Form');\n}\n");
    WriteFile(site / "site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    const std::wstring sProjectFile = Win::FromUtf8((site / "site.qmpprj").string());

    HostTest::CRunningHost host("qm_bench_tortel_cache");
    CQuillmereApp& program = host.Get();
    auto* pPlugin = dynamic_cast<CTortelComponent*>(program.GetPlugin(L"Tortel Plugin"));
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&program);
    auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(program.GetComponent(L"IParserComponent").get());
    QM::SyntaxParser::ICodeStructure* pModel = pParser ? pParser->GetCodeStructure() : nullptr;
    if (!pPlugin || !pProject || !pModel)
    {
        std::fprintf(stderr, "the program has no Tortel plug-in, project manager or code model\n");
        return 1;
    }
    CTortelDocManager& docs = pPlugin->GetDocManager();
    CTortelCSManager& cache = docs.GetCache();

    if (!OpenAndWaitForTheRun(*pProject, *pModel, sProjectFile))
    {
        std::fprintf(stderr, "the project did not open, or its run did not end\n");
        return 1;
    }
    // What the parsers of a large project's files would have merged, one class at a time.
    TTortelGroups behaviours;
    TTortelGroups helpers;
    for (int nGroup = 0; nGroup < kGroups; ++nGroup)
    {
        TTortelNames& aBehaviours = behaviours[L"Model" + std::to_wstring(nGroup)];
        TTortelNames& aHelpers = helpers[L"Posts" + std::to_wstring(nGroup) + L"Controller"];
        for (int i = 0; i < kNames; ++i)
        {
            aBehaviours.push_back(L"Behaviour" + std::to_wstring(i) + L"Of" + std::to_wstring(nGroup));
            aHelpers.push_back(L"Helper" + std::to_wstring(i) + L"&Co" + std::to_wstring(nGroup));
        }
    }
    docs.GetBehaviourStore().ReplaceAll(behaviours);
    docs.GetHelperStore().ReplaceAll(helpers);

    // The write: the stores formatted and put into the project file by the project manager.
    std::vector<double> aWrite;
    for (int i = 0; i < nRuns; ++i)
        aWrite.push_back(Milliseconds([&] { cache.Save(); }));
    pProject->CloseProject(false);
    Win::CApp::PumpMessages();

    // Opened again, the program's own run fills the stores from the file alone.
    docs.GetBehaviourStore().Clear();
    docs.GetHelperStore().Clear();
    if (!OpenAndWaitForTheRun(*pProject, *pModel, sProjectFile))
    {
        std::fprintf(stderr, "the project did not open again, or its run did not end\n");
        return 1;
    }
    const std::size_t nAfterOpen = StoredNames(docs);

    // The read: the element taken from the open project's file by the project manager, then the
    // stores made from it; in turns with libxml2's own parse of the same file, so that both meet
    // the same load.
    const std::string sProjectPath = (site / "site.qmpprj").string();
    const std::vector<std::string> aEnv = QM::Bench::EnvironmentWith("LC_ALL", "C");
    std::vector<double> aRead;
    std::vector<double> aXmllint;
    std::size_t nRead = 0;
    for (int i = 0; i < nRuns; ++i)
    {
        const QM::Bench::SToolRun xmllint = QM::Bench::RunTool({"xmllint", "--noout", sProjectPath}, aEnv, "/dev/null");
        if (!xmllint.bOk)
        {
            std::fprintf(stderr, "xmllint --noout %s failed\n", sProjectPath.c_str());
            return 1;
        }
        aXmllint.push_back(xmllint.fSeconds * 1000);
        docs.GetBehaviourStore().Clear();
        docs.GetHelperStore().Clear();
        aRead.push_back(Milliseconds(
            [&]
            {
                cache.OnProjectOpened(pProject);
                cache.Load();
            }));
        nRead = StoredNames(docs);
        if (nRead != kAllNames)
            break;
    }
    pProject->CloseProject(false);
    Win::CApp::PumpMessages();
    host.Stop();

    std::error_code error;
    const auto nBytes = std::filesystem::file_size(site / "site.qmpprj", error);
    std::printf("write_ms=%.2f read_ms=%.2f xmllint_ms=%.2f names=%zu names_after_open=%zu file_bytes=%llu\n",
                Median(aWrite), Median(aRead), Median(aXmllint), nRead, nAfterOpen,
                static_cast<unsigned long long>(error ? 0 : nBytes));
    std::fflush(stdout);
    if (nAfterOpen != kAllNames || nRead != kAllNames)
    {
        std::fprintf(stderr, "names read back: %zu at the open, %zu by the reads (of %zu)\n", nAfterOpen, nRead, kAllNames);
        return 1;
    }
    return 0;
}
