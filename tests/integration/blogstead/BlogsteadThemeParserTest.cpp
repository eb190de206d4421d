// The theme parser over real parses: theme files of a site written to a folder and parsed through
// the code model's file parse (the parse worker, the real lexer, one document per file), the
// parser made for each document as the plug-in makes it, and what the blocks store then holds.

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePhpParser.h"
#include "tests/integration/blogstead/BlogsteadThemeRun.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Blogstead::CThemeRun;
using Blogstead::SBXFuncCall;
using Blogstead::SBXPhpBlock;
using Blogstead::TPoint;

// A file's blocks, one word-list each, " / " between them: "tag:" for a block in a tag, then its
// calls as name(arg|arg), a value as =value.
std::string Describe(const std::vector<SBXPhpBlock>& aBlocks)
{
    std::string s;
    for (std::size_t n = 0; n < aBlocks.size(); ++n)
    {
        const SBXPhpBlock& block = aBlocks[n];
        if (n)
            s += " / ";
        if (block.m_nInTag)
            s += "tag:";
        std::string sCalls;
        for (const SBXFuncCall& call : block.m_calls)
        {
            if (!sCalls.empty())
                sCalls += " ";
            if (call.m_nKind == SBXFuncCall::Value)
            {
                sCalls += "=" + Win::ToUtf8(call.m_sValue);
                continue;
            }
            sCalls += Win::ToUtf8(call.m_sName) + "(";
            for (std::size_t i = 0; i < call.m_args.size(); ++i)
                sCalls += (i ? "|" : "") + Win::ToUtf8(call.m_args[i]);
            sCalls += ")";
        }
        s += sCalls;
    }
    return s;
}

struct SFragment
{
    std::string sText;
    std::string sBlocks;
};

TEST(BlogsteadThemeParser, FragmentsGiveTheirBlocksCallsAndArguments)
{
    QM::Testing::CTempFolder root("qm_bxtheme");
    const std::string sSite = root.Path() + "/site";
    const std::string sTheme = "site/wp-content/themes/t/";
    root.Write(sTheme + "images/a b.png", "png");
    // Outside the site, where a value climbing up the folders would reach.
    root.Write("outside/secret.txt", "secret");
    const std::string sImage = Win::ToUtf8(Win::Path::FileUrlOfPath(Win::FromUtf8(sSite + "/wp-content/themes/t/images/a b.png")));
    ASSERT_NE(sImage.find("a%20b.png"), std::string::npos) << sImage;
    const std::vector<SFragment> aFragments = {
        {"<?php the_title(); the_content(); ?>", "the_title() the_content()"},
        {"<p><?php query_posts('cat=1&showposts=5, 6'); ?></p>", "query_posts('cat=1&showposts=5, 6')"},
        {"<?php the_title('<h2>', '</h2>'); the_date(my_format('df', 2)); ?>",
         "the_title('<h2>'|'</h2>') the_date(my_format('df', 2))"},
        {"<?php the_title($a['x'], ''); f(, 'x'); g(array(1, 2), [3, 4]); ?>",
         "the_title($a['x']|'') f('x') g(array(1, 2)|[3, 4])"},
        {"<?php get_header(); ?>\n<div>\n<?php get_footer(); ?>", "get_header() / get_footer()"},
        {"<?php include( get_template_directory() . '/x.php' ); ?>", "include(/x.php)"},
        {"<?php require_once MY_DIR . '/a.php'; get_sidebar(); ?>", "require_once(/a.php) get_sidebar()"},
        // No semicolon before "?>": the include is dropped; so is a call open at the block's end.
        {"<?php include 'footer.php' ?>\n<?php the_title( ?>\n<?php the_ID(); ?>", " /  / the_ID()"},
        {"<?php if ( my_check() ) : ?>x<?php endif; ?>", "my_check() / "},
        // The usual style: no closing "?>"; the completed calls stay, the open one goes.
        {"<?php\nget_header();\nthe_post();\nthe_title(", "get_header() the_post()"},
        {"<div class=\"<?php sticky_class(); ?>\">x</div> <?php the_ID(); ?>", "tag:sticky_class() / the_ID()"},
        {"<img src=\"<?php bloginfo('template_url'); ?>/images/a b.png\" alt=\"\">", "tag:=" + sImage},
        {"<img src=\"<?php echo X ?>/../../../../../outside/secret.txt\">", "tag:"},
        {"<img src=\"<?php bloginfo('template_url'); ?>/images/none.png\">", "tag:bloginfo('template_url')"},
        // Only a value of "src" names a file.
        {"<img alt=\"<?php bloginfo('template_url'); ?>/images/a b.png\">", "tag:bloginfo('template_url')"},
    };
    std::vector<std::string> aPaths;
    for (std::size_t i = 0; i < aFragments.size(); ++i)
        aPaths.push_back(root.Write(sTheme + "f" + std::to_string(i) + ".php", aFragments[i].sText));
    CThemeRun run(Win::FromUtf8(sSite));
    run.Parse(Win::FromUtf8(sSite));
    ASSERT_EQ(run.Parsers(), aFragments.size());
    for (std::size_t i = 0; i < aFragments.size(); ++i)
    {
        ASSERT_TRUE(run.m_pStore->Has(Win::FromUtf8(aPaths[i]))) << aFragments[i].sText;
        EXPECT_EQ(Describe(run.m_pStore->Get(Win::FromUtf8(aPaths[i]))), aFragments[i].sBlocks) << aFragments[i].sText;
    }
}

TEST(BlogsteadThemeParser, BlocksAndCallsSpanTheirText)
{
    QM::Testing::CTempFolder root("qm_bxtheme");
    const std::string sPath = root.Write("site/wp-content/themes/t/index.php",
                                         "<ul>\n  <?php the_title('<h2>', '</h2>'); ?>\n\t<?php include 'x.php'; ?>");
    CThemeRun run(root.W() + L"/site");
    run.Parse(root.W() + L"/site");
    const std::vector<SBXPhpBlock> aBlocks = run.m_pStore->Get(Win::FromUtf8(sPath));
    ASSERT_EQ(aBlocks.size(), 2u);
    // From the first character that is no blank to the end of "?>".
    EXPECT_EQ(aBlocks[0].m_start, TPoint(2, 1));
    EXPECT_EQ(aBlocks[0].m_end, TPoint(38, 1));
    EXPECT_EQ(aBlocks[1].m_start, TPoint(1, 2));
    ASSERT_EQ(aBlocks[0].m_calls.size(), 1u);
    const SBXFuncCall& call = aBlocks[0].m_calls[0];
    // The name's region holds the blank before it.
    EXPECT_EQ(call.m_start, TPoint(7, 1));
    EXPECT_EQ(call.m_argsStart, TPoint(18, 1)) << "just after the call's own \"(\"";
    EXPECT_EQ(call.m_end, TPoint(34, 1)) << "the end of the closing \")\"";
    ASSERT_EQ(aBlocks[1].m_calls.size(), 1u);
    EXPECT_EQ(aBlocks[1].m_calls[0].m_sName, L"include");
    EXPECT_EQ(aBlocks[1].m_calls[0].m_start, TPoint(6, 2));
}

// A region of a kind the parser never reads, as a pass cut short would leave it.
TEST(BlogsteadThemeParser, AnAbortedPassKeepsTheLastCompleteEntry)
{
    QM::Testing::CTempFolder root("qm_bxtheme");
    const std::string sPath = root.Write("site/wp-content/themes/t/a.php", "<?php the_title(); ?>");
    CThemeRun run(root.W() + L"/site");
    run.Parse(root.W() + L"/site");
    const std::wstring sKey = Win::FromUtf8(sPath);
    const std::vector<SBXPhpBlock> aBefore = run.m_pStore->Get(sKey);
    ASSERT_EQ(Describe(aBefore), "the_title()");
    // A parser whose pass begins and hears no end: the entry it would replace stays.
    Blogstead::CBXThemePhpParser parser(nullptr, run.m_pStore, L"");
    QM::SyntaxParser::SChangedRange range;
    ASSERT_TRUE(parser.OnParseBegin(range, nullptr));
    EXPECT_EQ(run.m_pStore->Get(sKey), aBefore);
    // An entry whose parser goes is dropped only by its own parser.
    run.m_pStore->Erase(sKey, &parser);
    EXPECT_EQ(run.m_pStore->Get(sKey), aBefore);
}

TEST(BlogsteadThemeParser, CopiesReadDuringWorkerParsesAreComplete)
{
    QM::Testing::CTempFolder root("qm_bxtheme");
    std::string sText;
    for (int i = 0; i < 400; ++i)
        sText += "<li><?php the_title('<b>', '</b>'); the_permalink(); ?></li>\n";
    std::vector<std::wstring> aPaths;
    for (int i = 0; i < 24; ++i)
        aPaths.push_back(Win::FromUtf8(root.Write("site/wp-content/themes/t/f" + std::to_string(i) + ".php", sText)));
    CThemeRun run(root.W() + L"/site");
    std::atomic<bool> bDone = false;
    std::size_t nRead = 0, nWhole = 0;
    std::string sBad;
    std::thread reader(
        [&]
        {
            while (!bDone)
                for (const std::wstring& sPath : aPaths)
                {
                    const std::vector<SBXPhpBlock> aBlocks = run.m_pStore->Get(sPath);
                    if (aBlocks.empty())
                        continue;
                    ++nRead;
                    if (aBlocks.size() == 400 && Describe({aBlocks.back()}) == "the_title('<b>'|'</b>') the_permalink()")
                        ++nWhole;
                    else if (sBad.empty())
                        sBad = Describe(aBlocks).substr(0, 200);
                }
        });
    for (int i = 0; i < 3; ++i)
        run.Parse(root.W() + L"/site", 4);
    bDone = true;
    reader.join();
    EXPECT_EQ(nRead, nWhole) << "a copy held part of a pass: " << sBad;
    for (const std::wstring& sPath : aPaths)
        EXPECT_EQ(run.m_pStore->Get(sPath).size(), 400u);
}

// Every theme file of the WordPress cache: the parse raises nothing and every recorded place lies
// inside its file's text.
TEST(BlogsteadThemeParser, EveryWordPressThemeFileGivesPlacesInsideItsText)
{
    QM_NEED_WORDPRESS(folder);
    const std::filesystem::path themes = folder / "wp-content/themes";
    if (!std::filesystem::is_directory(themes))
        GTEST_SKIP() << "no themes in " << folder;
    CThemeRun run(Win::FromUtf8(folder.string()));
    run.Parse(Win::FromUtf8(themes.string()));
    const std::vector<std::filesystem::path> aPhp = QM::SyntaxParser::Testing::FilesEndingWith(themes, {".php"});
    ASSERT_FALSE(aPhp.empty());
    std::size_t nBlocks = 0, nCalls = 0;
    for (const std::filesystem::path& path : aPhp)
    {
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(path);
        std::vector<int> aLengths;
        std::size_t nStart = 0;
        for (std::size_t n = sText.find(L'\n'); n != std::wstring::npos; n = sText.find(L'\n', nStart = n + 1))
            aLengths.push_back(static_cast<int>(n - nStart));
        aLengths.push_back(static_cast<int>(sText.size() - nStart));
        const auto Holds = [&](const TPoint& pt)
        { return pt.y >= 0 && pt.x >= 0 && pt.y < static_cast<int>(aLengths.size()) && pt.x <= aLengths[pt.y]; };
        std::ostringstream bad;
        for (const SBXPhpBlock& block : run.m_pStore->Get(Win::FromUtf8(path.string())))
        {
            ++nBlocks;
            if (!Holds(block.m_start) || !Holds(block.m_end) || block.m_end < block.m_start)
                bad << " block(" << block.m_start.x << "," << block.m_start.y << ")";
            for (const SBXFuncCall& call : block.m_calls)
            {
                ++nCalls;
                if (!Holds(call.m_start) || !Holds(call.m_end) || !Holds(call.m_argsStart) || call.m_end < call.m_start)
                    bad << " " << Win::ToUtf8(call.m_sName);
                if (call.m_sName.empty())
                    bad << " a call without a name";
            }
        }
        EXPECT_TRUE(bad.str().empty()) << path << ":" << bad.str();
    }
    EXPECT_GE(nBlocks, aPhp.size()) << "each theme file holds a block at least";
    EXPECT_GT(nCalls, 0u);
}

} // namespace
