// A classic theme's template tags as the preview prints them: the theme's files parsed through the
// code model's file parse with the theme parser the plug-in makes, and every call the parser
// recorded converted by the converter the registry finds for its name, with the argument texts
// exactly as the parser cut them from the PHP.

#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Win/CodePage.h"
#include "tests/integration/blogstead/BlogsteadThemeRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Blogstead;

// The builder's part the include statements need, over the blocks store: an included file prints
// what its own calls print, and a file already being printed prints nothing.
class CStoreRenderer : public IBXIncludeRenderer
{
public:
    CStoreRenderer(std::shared_ptr<CBXPhpBlocksKeeper> pStore, std::wstring sSite, std::wstring sTheme)
        : m_pStore(std::move(pStore)), m_sSite(std::move(sSite)), m_sTheme(std::move(sTheme))
    {
        RegisterAllConvertors(m_registry, {this, m_pStore});
    }
    std::wstring GetThemeFolder() const override { return m_sTheme; }
    std::wstring GetSiteFolder() const override { return m_sSite; }
    std::wstring GetThemeUrl() const override { return L"file://" + m_sTheme; }
    void RenderInclude(std::wstring& sHtml, const std::wstring& sPath) override
    {
        for (const std::wstring& sOpen : m_aOpen)
            if (sOpen == sPath)
                return;
        for (const auto& [sName, sOutput] : Calls(sPath))
            sHtml += sOutput;
    }
    // Each call of the file that has a converter, with what it prints.
    std::vector<std::pair<std::wstring, std::wstring>> Calls(const std::wstring& sPath)
    {
        m_aOpen.push_back(sPath);
        std::vector<std::pair<std::wstring, std::wstring>> aCalls;
        for (const SBXPhpBlock& block : m_pStore->Get(sPath))
            for (const SBXFuncCall& call : block.m_calls)
                if (const auto pConvertor = m_registry.Find(call.m_sName); pConvertor && call.m_nKind == SBXFuncCall::Call)
                    aCalls.emplace_back(call.m_sName, pConvertor->Convert(call));
        m_aOpen.pop_back();
        return aCalls;
    }

private:
    std::shared_ptr<CBXPhpBlocksKeeper> m_pStore;
    std::wstring m_sSite, m_sTheme;
    CBXConvertorsRegistry m_registry;
    std::vector<std::wstring> m_aOpen;
};

TEST(BlogsteadThemeConvert, AClassicThemeFilePrintsItsTagsWithTheArgumentsItWrites)
{
    const QM::Testing::CTempFolder root("qm_bxconv");
    const std::string sTheme = "site/wp-content/themes/classic/";
    const std::string sIndex = root.Write(sTheme + "index.php", R"(<?php get_header(); ?>
<?php while ( have_posts() ) : the_post(); ?>
<article id="post-<?php the_ID(); ?>" class="<?php sticky_class(); ?>">
  <?php the_title( '<h2 class="entry-title">', '</h2>' ); ?>
  <p class="meta"><?php the_time( 'l, F jS, Y \a\t g:i a' ); ?> &middot; <?php the_author(); ?></p>
  <?php the_content(); ?>
  <?php edit_post_link( __( 'Edit', 'classic' ), '<span class="edit">', '</span>' ); ?>
  <?php comments_popup_link( __( 'No comments', 'classic' ), __( 'One comment', 'classic' ), __( '% comments', 'classic' ) ); ?>
  <?php the_tags( '<ul class="tags"><li>', '</li><li>', '</li></ul>' ); ?>
</article>
<?php endwhile; ?>
<nav><?php next_post_link( '%link &raquo;', 'Next' ); ?> <?php previous_post_link(); ?></nav>
<?php require_once get_template_directory() . '/inc/meta.php'; ?>
<?php include 'missing.php'; ?>
<ul><?php wp_list_pages( "depth=1&title_li=" ); ?></ul>
<?php
the_date( 'Y', '<h3>', '</h3>', false );
comment_date( 'd.m.Y' );
)");
    // The included file includes the index again: that round prints nothing.
    root.Write(sTheme + "inc/meta.php", "<?php the_category(); ?>\n<?php include 'index.php'; ?><?php the_date_xml(); ?>");
    CThemeRun run(root.W() + L"/site");
    run.Parse(root.W() + L"/site");
    ASSERT_EQ(run.Parsers(), 2u);

    CStoreRenderer renderer(run.m_pStore, root.W() + L"/site", Win::FromUtf8(root.Path() + "/" + sTheme));
    std::vector<std::string> aPrinted;
    for (const auto& [sName, sOutput] : renderer.Calls(Win::FromUtf8(sIndex)))
        aPrinted.push_back(Win::ToUtf8(sName + L" => " + sOutput));
    const std::vector<std::string> aExpected = {
        // The theme has no header, nor is there a default theme beside it.
        "get_header => ",
        "the_ID => 111",
        "sticky_class => sticky_post_class",
        "the_title => <h2 class=\"entry-title\">Current Post Title</h2>",
        "the_time => Monday, January 5th, 2009 at 9:30 am",
        "the_author => Author's 'Public' Name",
        "the_content => This is the content of the current post",
        "edit_post_link => <span class=\"edit\"><a href=\"\">Edit</a></span>",
        "comments_popup_link => <a href=\"\">10 comments</a>",
        "the_tags => <ul class=\"tags\"><li><a href=\"\">Tag1</a></li><li><a href=\"\">Tag2</a></li></ul>",
        "next_post_link => Next &raquo;",
        "previous_post_link => &laquo; <a href=\"\">Title of the Previous Post</a>",
        "require_once => <a href=\"\" title=\"View all posts in Root_Category1\" rel=\"category\">Root_Category1</a>2009-01-05",
        "include => ",
        "wp_list_pages => <li><a href=\"\" title=\"Root_Page1\">Root_Page1</a></li><li><a href=\"\" title=\"Root_Page2\">Root_Page2</a>"
        "</li><li><a href=\"\" title=\"Root_Page3\">Root_Page3</a></li>",
        // The echo argument is false; the file ends inside its block and keeps its calls.
        "the_date => ",
        "comment_date => 05.01.2009",
    };
    EXPECT_EQ(aPrinted, aExpected);
}

} // namespace
