// The Vellum template preview's build in the running program (offscreen): a Vellum site opened
// through the program's project manager, its templates opened in the editor and parsed by the
// real lexer and parser with the plug-in's consumers, then the plug-in's own preview builder
// turning each into its page (CVellumDocManager's builder, as the preview asks it). Two templates:
// the fixture's index.php (statements of every type, the content area rendered from the site's
// view with its sub-template, a sub-template beside it) and a large one, that body repeated to
// 5,000 lines with 1,000 PHP blocks. Each build is timed in turns with php-cli rendering the same
// template (`php -d auto_prepend_file=stubs.php <template>`, the stub prelude defining the view
// object, the classes and the functions the template calls, so that PHP does the comparable job
// of turning the template into HTML; the process from its start to its exit).
//
//   bench_preview FOLDER [RUNS]
//
// The site is made in FOLDER/site. Prints "index_ms=... php_index_ms=... large_ms=...
// php_large_ms=... large_lines=... large_blocks=..." (medians of RUNS) and exits 1 when a page
// came out wrong.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Plugins/Vellum/Components/VellumDocManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include "bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

using QM::Bench::Median;
using QM::Bench::Milliseconds;

namespace
{

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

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

// The fixture's body: 25 lines, 5 PHP blocks, statements of every kind.
const char* const kBody = "<div class=\"moduletable\">\n"
                          "<jdoc:include type=\"modules\" name=\"left\" style=\"xhtml\" />\n"
                          "</div>\n"
                          "<div id=\"content\">\n"
                          "<h2 class=\"contentheading\"><?php echo $this->item->title; ?></h2>\n"
                          "<p class=\"createdate\"><?php echo JHTML::_('date', $this->item->created, 'Y'); ?></p>\n"
                          "<p class=\"heading\"><?php echo $this->params->get('page_title'); ?></p>\n"
                          "<div class=\"text\">\n"
                          "<?php echo $this->item->text; ?>\n"
                          "</div>\n"
                          "<p class=\"foot\"><?php echo 'Read more'; ?></p>\n"
                          "</div>\n"
                          "<jdoc:include type=\"message\" />\n"
                          "<table class=\"layout\">\n"
                          "<tr>\n"
                          "<td class=\"left\">Left column</td>\n"
                          "<td class=\"main\">Main column</td>\n"
                          "<td class=\"right\">Right column</td>\n"
                          "</tr>\n"
                          "</table>\n"
                          "<ul class=\"menu\">\n"
                          "<li><a href=\"#\">Home</a></li>\n"
                          "<li><a href=\"#\">About</a></li>\n"
                          "</ul>\n"
                          "<hr />\n";

const char* const kStubs = "<?php\n"
                           "class VellumStubItem { public $title = 'ITEM TITLE'; public $text = 'ITEM TEXT'; public $created = 0; }\n"
                           "class VellumStubParams { function get($n) { return $n === 'page_title' ? 'PAGE TITLE' : ''; } }\n"
                           "class JHTML { static function _($n, ...$a) { return $n === 'date' ? "
                           "'01&nbsp;January&nbsp;2000&nbsp;01:00' : 'JHTML::' . $n; } }\n"
                           "class VellumStubView {\n"
                           "  public $template = 't1'; public $baseurl = 'file:///site'; public $item; public $params;\n"
                           "  private $file;\n"
                           "  function __construct($file) { $this->file = $file; $this->item = new VellumStubItem();\n"
                           "    $this->params = new VellumStubParams(); }\n"
                           "  function loadTemplate($n) { $f = preg_replace('/\\.php$/', '_' . $n . '.php', $this->file);\n"
                           "    if (!is_file($f)) return ''; ob_start(); include $f; return ob_get_clean(); }\n"
                           "  function render() { include $this->file; }\n"
                           "}\n"
                           "(new VellumStubView($_SERVER['SCRIPT_FILENAME']))->render();\n"
                           "exit(0);\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_preview FOLDER [RUNS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path site = std::filesystem::path(argv[1]) / "site";
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    Win::CApp gui(argc, argv);

    WriteFile(site / "libraries/vellum/version.php", "<?php\nfinal class VVersion { public $RELEASE = '1.5'; }\n");
    WriteFile(site / "site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    const std::string sHead = "<html>\n<head><jdoc:include type=\"head\" /></head>\n<body>\n";
    const std::string sTail = "<div id=\"main\"><jdoc:include type=\"component\" /></div>\n"
                              "<?php echo $this->loadTemplate('item'); ?>\n</body>\n</html>\n";
    WriteFile(site / "templates/t1/index.php", sHead + kBody + sTail);
    WriteFile(site / "templates/t1/index_item.php", "<p class=\"item\"><?php echo $this->item->text; ?></p>\n");
    WriteFile(site / "components/com_content/views/frontpage/tmpl/default.php",
              "<div class=\"blog\"><?php echo $this->params->get('page_title'); ?>\n"
              "<?php echo $this->loadTemplate('item'); ?></div>\n");
    WriteFile(site / "components/com_content/views/frontpage/tmpl/default_item.php",
              "<h2><?php echo $this->item->title; ?></h2>\n");
    std::string sLarge = sHead;
    int nLargeLines = 0;
    for (int n = 0; n < 200; ++n)
        sLarge += kBody, nLargeLines += 25;
    WriteFile(site / "templates/t1/large.php", sLarge + "</body>\n</html>\n");
    WriteFile(std::filesystem::path(argv[1]) / "stubs.php", kStubs);

    HostTest::CRunningHost host("qm_bench_preview");
    CQuillmereApp& program = host.Get();
    auto* pPlugin = dynamic_cast<Vellum::CVellumComponent*>(program.GetPlugin(L"Vellum Plugin"));
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&program);
    if (!pPlugin || !pProject)
    {
        std::fprintf(stderr, "the program has no Vellum plug-in or project manager\n");
        return 1;
    }
    Vellum::CVellumDocManager& docs = *pPlugin->GetDocManager();
    pProject->OpenProject(Win::FromUtf8((site / "site.qmpprj").string()));
    if (!pProject->IsOpened() || !docs.IsSite())
    {
        std::fprintf(stderr, "the site did not open as a Vellum site\n");
        return 1;
    }
    for (const char* szFile : {"templates/t1/index_item.php", "components/com_content/views/frontpage/tmpl/default.php",
                               "components/com_content/views/frontpage/tmpl/default_item.php", "templates/t1/index.php",
                               "templates/t1/large.php"})
    {
        const std::wstring sPath = Win::FromUtf8((site / szFile).string());
        if (!program.GetDocManager()->OpenAndShowDocument(sPath, nullptr) ||
            !PumpUntil([&] { return docs.GetBlocksKeeper()->HasItems(sPath) && docs.GetJDocKeeper()->Has(sPath); }))
        {
            std::fprintf(stderr, "%s was not opened and parsed\n", szFile);
            return 1;
        }
    }
    Vellum::CVellumThemePreviewBuilder& builder = docs.GetPreviewBuilder();
    const std::wstring sIndex = Win::FromUtf8((site / "templates/t1/index.php").string());
    const std::wstring sLargePath = Win::FromUtf8((site / "templates/t1/large.php").string());
    const std::size_t nLargeBlocks = docs.GetBlocksKeeper()->GetBlocks(sLargePath).size();

    const std::vector<std::string> aEnv = QM::Bench::EnvironmentWith("LC_ALL", "C");
    const std::string sStubs = "auto_prepend_file=" + (std::filesystem::path(argv[1]) / "stubs.php").string();
    std::vector<double> aIndex, aLarge, aPhpIndex, aPhpLarge;
    std::wstring sPage;
    bool bPagesRight = true;
    for (int i = 0; i < nRuns; ++i)
    {
        for (const auto& [pPath, pTimes, pPhpTimes, szFile] :
             {std::tuple{&sIndex, &aIndex, &aPhpIndex, "templates/t1/index.php"},
              std::tuple{&sLargePath, &aLarge, &aPhpLarge, "templates/t1/large.php"}})
        {
            const QM::Bench::SToolRun php =
                QM::Bench::RunTool({"php", "-n", "-d", sStubs, (site / szFile).string()}, aEnv, "/dev/null");
            if (!php.bOk)
            {
                std::fprintf(stderr, "php -d %s %s failed\n", sStubs.c_str(), szFile);
                return 1;
            }
            pPhpTimes->push_back(php.fSeconds * 1000);
            pTimes->push_back(Milliseconds([&] { builder.Build(sPage, *pPath); }));
            bPagesRight = bPagesRight && sPage.find(L"ITEM TITLE") != std::wstring::npos &&
                          sPage.find(L"jdoc:include type=\"") == std::wstring::npos && !builder.GetMapEntries().empty();
        }
    }
    const bool bLargeAlone = builder.GetIncludeTree().m_aChildren.empty();
    builder.Build(sPage, sIndex);
    const bool bIndexRight = sPage.find(L"<h2>ITEM TITLE</h2>") != std::wstring::npos &&
                             sPage.find(L"<p class=\"item\">ITEM TEXT</p>") != std::wstring::npos &&
                             builder.GetIncludeTree().m_aChildren.size() == 2;
    program.GetDocManager()->CloseAll()->Close();
    pProject->CloseProject(false);
    Win::CApp::PumpMessages();
    host.Stop();

    std::printf("index_ms=%.3f php_index_ms=%.3f large_ms=%.3f php_large_ms=%.3f large_lines=%d large_blocks=%zu\n",
                Median(aIndex), Median(aPhpIndex), Median(aLarge), Median(aPhpLarge), nLargeLines + 5, nLargeBlocks);
    std::fflush(stdout);
    if (!bPagesRight || !bIndexRight || !bLargeAlone)
    {
        std::fprintf(stderr, "a page came out wrong\n");
        return 1;
    }
    return 0;
}
