// The Blogstead theme preview's build in the running program (offscreen): a Blogstead site opened
// through the program's project manager, a classic theme's files opened in the editor and parsed
// by the real lexer and parser with the plug-in's theme parser, then the plug-in's own preview
// builder turning index.php (which pulls in its header, its sidebar of lists and its footer with
// the theme's include tags) and a large theme file (a
// theme body repeated to 5,000 lines with 1,200 PHP blocks) into their pages. Each build is timed
// in turns with php-cli rendering the same file (`php -n -d auto_prepend_file=stubs.php <file>`,
// the stub prelude defining the template tags the theme calls to print fixed texts; the process
// from its start to its exit).
//
//   bench_bx_preview FOLDER [RUNS]
//
// The site is made in FOLDER/site. Prints "index_ms=... php_index_ms=... large_ms=...
// php_large_ms=... large_lines=... large_blocks=..." (medians of RUNS) and exits 1 when a page
// came out wrong.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePreviewBuilder.h"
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

// The loop of a classic theme: 25 lines, 6 PHP blocks.
const char* const kBody = "<div class=\"post\">\n"
                          "<?php while ( have_posts() ) : the_post(); ?>\n"
                          "<h2 class=\"title\"><?php the_title(); ?></h2>\n"
                          "<p class=\"meta\">Posted on <?php the_time( 'l, F jS, Y' ); ?></p>\n"
                          "<div class=\"entry\">\n"
                          "<p>Lorem ipsum dolor sit amet.</p>\n"
                          "</div>\n"
                          "<p class=\"tags\"><?php the_title( '<em>', '</em>' ); ?></p>\n"
                          "<p class=\"more\"><?php my_loop(); ?></p>\n"
                          "<?php endwhile; ?>\n"
                          "</div>\n"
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
                          "<hr />\n"
                          "<p>End of post</p>\n"
                          "<hr />\n";

const char* const kStubs = "<?php\n"
                           "function have_posts() { static $n = 0; return $n++ % 2 == 0; }\n"
                           "function the_post() {}\n"
                           "function the_title($b = '', $a = '') { echo $b, 'Current Post Title', $a; }\n"
                           "function the_time($f = '') { echo date($f, 1231147815); }\n"
                           "function my_loop() {}\n"
                           // The theme's parts from the theme's folder, as the CMS takes them.
                           "function bx_part($f) { include dirname($_SERVER['SCRIPT_FILENAME']) . '/' . $f; }\n"
                           "function get_header() { bx_part('header.php'); }\n"
                           "function get_sidebar() { bx_part('sidebar.php'); }\n"
                           "function get_footer() { bx_part('footer.php'); }\n"
                           "function wp_list_pages($a = '') { echo str_repeat('<li><a href=\"\" title=\"Page\">Page</a></li>', 8); }\n"
                           "function wp_list_categories($a = '') { echo str_repeat('<li><a href=\"\">Category</a>(1)</li>', 8); }\n"
                           "function wp_get_archives($a = '') { echo str_repeat('<li><a href=\"\">January 2009</a></li>', 4); }\n"
                           "function wp_tag_cloud($a = '') { echo str_repeat('<a href=\"\" style=\"font-size: 8pt\">Tag</a>', 5); }\n"
                           "function get_search_form() { echo '<form method=\"get\" id=\"searchform\" action=\"\"></form>'; }\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_bx_preview FOLDER [RUNS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path site = std::filesystem::path(argv[1]) / "site";
    const int nRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    Win::CApp gui(argc, argv);

    WriteFile(site / "site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    const std::filesystem::path theme = site / "wp-content/themes/classic";
    WriteFile(theme / "header.php", "<html>\n<head><title><?php the_title(); ?></title></head>\n<body>\n");
    WriteFile(theme / "footer.php", "<p class=\"footer\">footer</p>\n</body>\n</html>\n");
    WriteFile(theme / "style.css", "body { color: #333; }\n");
    WriteFile(theme / "sidebar.php", "<div id=\"sidebar\">\n<ul><?php wp_list_pages( 'title_li=' ); ?></ul>\n"
                                     "<?php wp_list_categories( 'show_count=1' ); ?>\n<ul><?php wp_get_archives( 'type=monthly' ); ?></ul>\n"
                                     "<?php wp_tag_cloud(); ?>\n<?php get_search_form(); ?>\n</div>\n");
    WriteFile(theme / "index.php", std::string("<?php get_header(); ?>\n") + kBody + "<?php get_sidebar(); ?>\n<?php get_footer(); ?>\n");
    std::string sLarge = "<html>\n<body>\n";
    int nLargeLines = 2;
    for (int n = 0; n < 200; ++n)
        sLarge += kBody, nLargeLines += 25;
    WriteFile(theme / "large.php", sLarge + "</body>\n</html>\n");
    WriteFile(std::filesystem::path(argv[1]) / "stubs.php", kStubs);

    HostTest::CRunningHost host("qm_bench_bx_preview");
    CQuillmereApp& program = host.Get();
    auto* pPlugin = dynamic_cast<Blogstead::CBlogsteadComponent*>(program.GetPlugin(L"Blogstead Plugin"));
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&program);
    if (!pPlugin || !pProject)
    {
        std::fprintf(stderr, "the program has no Blogstead plug-in or project manager\n");
        return 1;
    }
    Blogstead::CBXDocManager& docs = *pPlugin->GetDocManager();
    pProject->OpenProject(Win::FromUtf8((site / "site.qmpprj").string()));
    if (!pProject->IsOpened() || !docs.IsSiteOpen())
    {
        std::fprintf(stderr, "the site did not open as a Blogstead site\n");
        return 1;
    }
    // The header, sidebar and footer stay closed: the builder reads them from disk at each build.
    for (const char* szFile : {"index.php", "large.php"})
    {
        const std::wstring sPath = Win::FromUtf8((theme / szFile).string());
        if (!program.GetDocManager()->OpenAndShowDocument(sPath, nullptr) ||
            !PumpUntil([&] { return docs.GetBlocksKeeper()->HasItems(sPath); }))
        {
            std::fprintf(stderr, "%s was not opened and parsed\n", szFile);
            return 1;
        }
    }
    Blogstead::CBXThemePreviewBuilder& builder = docs.GetPreviewBuilder();
    const std::wstring sIndex = Win::FromUtf8((theme / "index.php").string());
    const std::wstring sLargePath = Win::FromUtf8((theme / "large.php").string());
    const std::size_t nLargeBlocks = docs.GetBlocksKeeper()->Get(sLargePath).size();

    const std::vector<std::string> aEnv = QM::Bench::EnvironmentWith("LC_ALL", "C");
    const std::string sStubs = "auto_prepend_file=" + (std::filesystem::path(argv[1]) / "stubs.php").string();
    std::vector<double> aIndex, aLarge, aPhpIndex, aPhpLarge;
    std::wstring sPage;
    bool bPagesRight = true;
    for (int i = 0; i < nRuns; ++i)
    {
        for (const auto& [pPath, pTimes, pPhpTimes, szFile] :
             {std::tuple{&sIndex, &aIndex, &aPhpIndex, "index.php"}, std::tuple{&sLargePath, &aLarge, &aPhpLarge, "large.php"}})
        {
            const QM::Bench::SToolRun php =
                QM::Bench::RunTool({"php", "-n", "-d", sStubs, (theme / szFile).string()}, aEnv, "/dev/null");
            if (!php.bOk)
            {
                std::fprintf(stderr, "php -d %s %s failed\n", sStubs.c_str(), szFile);
                return 1;
            }
            pPhpTimes->push_back(php.fSeconds * 1000);
            pTimes->push_back(Milliseconds([&] { builder.Build(sPage, *pPath); }));
            bPagesRight = bPagesRight && sPage.find(L"Current Post Title") != std::wstring::npos &&
                          sPage.find(L"<?php") == std::wstring::npos && !builder.GetMapEntries().empty();
        }
    }
    builder.Build(sPage, sIndex);
    const bool bIndexRight = sPage.find(L"<title>Current Post Title</title>") != std::wstring::npos &&
                             sPage.find(L"<p class=\"footer\">footer</p>") != std::wstring::npos &&
                             sPage.find(L"title=\"Root_Page1\"") != std::wstring::npos &&
                             sPage.find(L"id=\"searchform\"") != std::wstring::npos;
    program.GetDocManager()->CloseAll()->Close();
    pProject->CloseProject(false);
    Win::CApp::PumpMessages();
    host.Stop();

    std::printf("index_ms=%.3f php_index_ms=%.3f large_ms=%.3f php_large_ms=%.3f large_lines=%d large_blocks=%zu\n",
                Median(aIndex), Median(aPhpIndex), Median(aLarge), Median(aPhpLarge), nLargeLines + 2, nLargeBlocks);
    std::fflush(stdout);
    if (!bPagesRight || !bIndexRight)
    {
        std::fprintf(stderr, "a page came out wrong\n");
        return 1;
    }
    return 0;
}
