// Blogstead theme pages in the running program: Blogstead.so as the program loads it, fixture
// themes in a site opened as a project, files open in the editor and parsed by the real parsers,
// and the pages the plug-in's own preview builder makes of them: the list and site converters
// over a theme file's calls as PHP writes them, the header, sidebar, footer and search form
// pulled in by their tags (WordPress's own classic theme files among them when the package is
// there), and Go to Definition on an include tag opening the file behind it.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePreviewBuilder.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Messages.h"
#include "Win/Path.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_blogstead_includes");

Blogstead::CBlogsteadComponent& Plugin()
{
    return *dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
}

Blogstead::CBXThemePreviewBuilder& Builder()
{
    return Plugin().GetDocManager()->GetPreviewBuilder();
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

std::string Narrow(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

const char* const kPlaceholder = "<div>PHP Block</div>";
const char* const kSearchForm =
    "<form method=\"get\" id=\"searchform\" action=\"\"><label class=\"hidden\" for=\"s\">Search for:</label><div>"
    "<input type=\"text\" value=\"\" name=\"s\" id=\"s\"/><input type=\"submit\" id=\"searchsubmit\" value=\"Search\"/></div></form>";

// A site with a classic theme split into its parts, a theme named "default" beside it, a theme
// with none of its own parts, themes whose parts include each other or reach out of the site,
// and a file outside the site.
class CIncludesSite
{
public:
    CIncludesSite()
    {
        Write("site/site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        Write("site/wp-content/themes/classic/index.php",
              "<?php get_header(); ?>\n"
              "<div id=\"content\"><?php wp_list_pages( 'title_li=&depth=1' ); ?></div>\n"
              "<?php get_sidebar(); ?>\n"
              "<?php get_footer(); ?>\n");
        Write("site/wp-content/themes/classic/header.php",
              "<html>\n<head><title><?php bloginfo( 'name' ); ?><?php wp_title( '|', true, 'left' ); ?></title>\n"
              "<link rel=\"stylesheet\" href=\"<?php bloginfo( 'stylesheet_url' ); ?>\" />\n</head>\n<body>\n");
        Write("site/wp-content/themes/classic/header-shop.php", "<header id=\"shop\"><?php bloginfo( 'description' ); ?></header>\n");
        Write("site/wp-content/themes/classic/shop.php", "<?php get_header( 'shop' ); ?><?php get_sidebar( 'none' ); ?>\n");
        Write("site/wp-content/themes/classic/sidebar.php",
              "<ul id=\"side\"><?php wp_get_archives( 'type=yearly&limit=2' ); ?></ul>\n<?php get_search_form(); ?>\n");
        // The footer pulls itself in: the inner call prints nothing.
        Write("site/wp-content/themes/classic/footer.php", "<p>footer</p><?php get_footer(); ?>\n</body>\n</html>\n");
        Write("site/wp-content/themes/classic/style.css", "body { color: #333; }\n");
        Write("site/wp-content/themes/default/header.php", "<h1>default header</h1>\n");
        Write("site/wp-content/themes/default/searchform.php", "<form id=\"default-form\"></form>\n");
        Write("site/wp-content/themes/bare/index.php", "<?php get_header(); ?><?php get_search_form(); ?><?php get_footer(); ?>\n");
        // A theme with its own search form, rendered with its calls.
        Write("site/wp-content/themes/formed/index.php", "<?php get_search_form(); ?>\n");
        Write("site/wp-content/themes/formed/searchform.php", "<form id=\"own\"><?php bloginfo( 'name' ); ?></form>");
        // header.php pulls in the sidebar, which pulls in the header again.
        Write("site/wp-content/themes/loop/index.php", "<?php get_header(); ?>\n");
        Write("site/wp-content/themes/loop/header.php", "<h1>head</h1><?php get_sidebar(); ?>");
        Write("site/wp-content/themes/loop/sidebar.php", "<aside>side</aside><?php get_header(); ?>");
        // Names from the theme's text that lead out of the site, through ".." and through a link.
        Write("outside.php", "<p>secret</p>\n");
        Write("site/wp-content/themes/escape/index.php",
              "<?php get_header( '/../../../../../outside' ); ?>\n<?php get_sidebar(); ?>\n<?php get_footer( '../../../../../outside' ); ?>\n");
        std::filesystem::create_directories(File("site/wp-content/themes/escape/header-"));
        std::filesystem::create_directories(File("site/wp-content/themes/escape/footer-.."));
        std::filesystem::create_symlink(File("outside.php"), File("site/wp-content/themes/escape/sidebar.php"));
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::filesystem::path path(File(sRelative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sText;
    }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    std::wstring Theme(const std::string& sRelative) const { return Path("site/wp-content/themes/" + sRelative); }

private:
    QM::Testing::CTempFolder m_folder{"qm_blogstead_includes"};
};

class CThemeView : public HostTest::CParsedView
{
public:
    explicit CThemeView(const std::wstring& sPath) : CParsedView(::Host(), sPath), m_sPath(sPath)
    {
        EXPECT_TRUE(PumpUntil([&] { return Plugin().GetDocManager()->GetBlocksKeeper()->Has(m_sPath); }, 20000))
            << "a complete pass over " << Narrow(m_sPath);
    }
    const std::wstring& Path() const { return m_sPath; }

private:
    std::wstring m_sPath;
};

// A call and what it prints.
struct SPageRow
{
    std::string sCall;
    std::string sOutput;
};

class BlogsteadThemePages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Blogstead Plugin"), nullptr) << "Blogstead.so from the program's Plugins/";
        Project().OpenProject(m_site.Path("site/site.qmpprj"));
        ASSERT_TRUE(Plugin().GetDocManager()->IsSiteOpen());
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump();
    }
    std::string PageOf(const std::wstring& sPath)
    {
        const CThemeView view(sPath);
        std::wstring sPage;
        Builder().Build(sPage, sPath);
        return Narrow(sPage);
    }
    // Each row's call on a line of its own in a theme file, as PHP writes it; the page's lines
    // are what each call prints (the placeholder for nothing).
    void ExpectRows(const std::string& sFile, const std::vector<SPageRow>& aRows)
    {
        std::string sSource;
        for (const SPageRow& row : aRows)
            sSource += "<?php " + row.sCall + "; ?>\n";
        m_site.Write("site/wp-content/themes/classic/" + sFile, sSource);
        std::istringstream page(PageOf(m_site.Theme("classic/" + sFile)));
        std::string sLine;
        for (const SPageRow& row : aRows)
        {
            std::getline(page, sLine);
            EXPECT_EQ(sLine, row.sOutput.empty() ? kPlaceholder : row.sOutput) << row.sCall;
        }
    }
    std::string ThemeUrl(const std::string& sTheme) const { return "file://" + m_site.File("site/wp-content/themes/" + sTheme); }

    CIncludesSite m_site;
};

// ---- The converters over a theme file's calls -------------------------------------------------

using BlogsteadConvPage = BlogsteadThemePages;

std::string PageLi(const std::string& sTitle, const std::string& sAfter = "")
{
    return "<li><a href=\"\" title=\"" + sTitle + "\">" + sTitle + "</a>" + sAfter + "</li>";
}

std::string CategoryA(const std::string& sName)
{
    return "<a href=\"\" title=\"iew all posts filed under " + sName + "\">" + sName + "</a>";
}

TEST_F(BlogsteadConvPage, ListCallsOfAThemeFilePrintThePagesAndCategories)
{
    const std::string sTop = PageLi("Root_Page1") + PageLi("Root_Page2") + PageLi("Root_Page3");
    const std::string sAllPages =
        "<li><a href=\"\" title=\"Root_Page1\">Root_Page1</a><ul><li><a href=\"\" title=\"Child_Page1\">Child_Page1</a><ul>"
        "<li><a href=\"\" title=\"Child_Page11\">Child_Page11</a><ul>" +
        PageLi("Child_Page111") + "</ul></li></ul></li>" + PageLi("Child_Page2") + PageLi("Child_Page3") + "</ul></li>" +
        PageLi("Root_Page2") + PageLi("Root_Page3");
    std::string sFlatPages;
    for (const char* sz : {"Root_Page1", "Child_Page1", "Child_Page11", "Child_Page111", "Child_Page2", "Child_Page3", "Root_Page2", "Root_Page3"})
        sFlatPages += PageLi(sz);
    const std::string sCategories =
        "<li>" + CategoryA("Root_Category1") + "<ul><li>" + CategoryA("Child_Category1") + "<ul><li>" + CategoryA("Child_Category11") +
        "<ul><li>" + CategoryA("Child_Category111") + "</li></ul></li></ul></li><li>" + CategoryA("Child_Category2") + "</li><li>" +
        CategoryA("Child_Category3") + "</li></ul></li><li>" + CategoryA("Root_Category2") + "</li><li>" + CategoryA("Root_Category3") + "</li>";
    std::string sFlatCategories, sCounted;
    for (const auto& [szName, szCount] : std::vector<std::pair<const char*, const char*>>{
             {"Root_Category1", "5"}, {"Child_Category1", "2"}, {"Child_Category11", "1"}, {"Child_Category111", "1"},
             {"Child_Category2", "3"}, {"Child_Category3", "0"}, {"Root_Category2", "7"}, {"Root_Category3", "2"}})
    {
        sFlatCategories += "<li>" + CategoryA(szName) + "</li>";
        sCounted += CategoryA(szName) + "(" + szCount + ")<br />";
    }
    ExpectRows("lists.php",
               {
                   {"wp_list_pages()", "<li>Pages<ul>" + sAllPages + "</ul></li>"},
                   {"wp_list_pages( 'depth=1' )", "<li>Pages<ul>" + sTop + "</ul></li>"},
                   {"wp_list_pages( \"depth=1&title_li=Our pages\" )", "<li>Our pages<ul>" + sTop + "</ul></li>"},
                   {"wp_list_pages( 'title_li=' )", sAllPages},
                   // Keys the preview does not read change nothing.
                   {"wp_list_pages( 'title_li=&sort_column=menu_order&exclude=3,4' )", sAllPages},
                   {"wp_list_pages( 'hierarchical=0&title_li=null' )", sFlatPages},
                   {"wp_list_pages( 'depth=1&title_li=&show_date=modified' )",
                    PageLi("Root_Page1", "April 1, 2009") + PageLi("Root_Page2", "April 8, 2009") + PageLi("Root_Page3", "April 10, 2009")},
                   // Only a quoted first argument is read.
                   {"wp_list_pages( array( 'depth' => 1 ) )", "<li>Pages<ul>" + sAllPages + "</ul></li>"},
                   {"wp_list_pages( $args )", "<li>Pages<ul>" + sAllPages + "</ul></li>"},
                   {"wp_list_pages( 'depth=' . $n )", "<li>Pages<ul>" + sAllPages + "</ul></li>"},
                   {"wp_page_menu( 'show_home=1&depth=1&menu_class=nav' )",
                    "<div class=\"nav\"><ul><li><a href=\"\">Home</a></li>" + sTop + "</ul></div>"},
                   {"wp_page_menu( 'depth=1&sort_column=post_title' )", "<div class=\"menu\"><ul>" + sTop + "</ul></div>"},
                   {"wp_dropdown_pages( 'depth=1&name=page&show_option_none=None' )",
                    "<select name=\"page\" id=\"page\"><option >None</option><option >Root_Page1</option><option >Root_Page2</option>"
                    "<option >Root_Page3</option></select>"},
                   {"wp_list_categories()", "Categories<ul>" + sCategories + "</ul>"},
                   {"wp_list_categories( 'title_li=&exclude=2&orderby=name' )", "<ul>" + sCategories + "</ul>"},
                   {"wp_list_categories( 'title_li=<h2>Topics</h2>&hierarchical=0' )", "<h2>Topics</h2><ul>" + sFlatCategories + "</ul>"},
                   {"wp_list_categories( 'style=none&show_count=1' )", sCounted},
                   {"wp_list_categories( 'echo=0' )", ""},
                   {"wp_dropdown_categories( 'show_count=1&hierarchical=0&depth=1' )",
                    "<select name='cat' id='cat'><option>1</option><option >Root_Category1&nbsp;&nbsp;(5)</option>"
                    "<option >Root_Category2&nbsp;&nbsp;(7)</option><option >Root_Category3&nbsp;&nbsp;(2)</option></select>"},
               });
}

TEST_F(BlogsteadConvPage, SiteCallsOfAThemeFilePrintTheSampleSite)
{
    const std::string sUrl = ThemeUrl("classic");
    const std::string sComment = "<li><img alt='' src='' height='32' width='32'/><p>";
    const std::string sCited = "</p><p><cite>Comment by <a href=''>CommentAuthor</a>January 01, 2009 @ <a href=''>1:43 pm</a></cite></p></li>";
    ExpectRows("site.php",
               {
                   {"bloginfo( 'name' )", "Weblog Name"},
                   {"bloginfo( 'stylesheet_url' )", sUrl + "/style.css"},
                   {"bloginfo( 'template_directory' )", sUrl},
                   {"bloginfo( 'url' )", ""},
                   {"wp_title( '&raquo;', true, 'right' )", "Hello world!&raquo;"},
                   {"wp_title( '-', false )", ""},
                   {"wp_loginout()", "<a href=\"\">Log out</a>"},
                   {"wp_register( '<p>', '</p>' )", "<p><a href=\"\">Register</a></p>"},
                   {"wp_link_pages( array( 'before' => '<div>' ) )",
                    "<p>Pages:<a href=\"\">1</a><a href=\"\">2</a><a href=\"\">3</a><a href=\"\">4</a></p>"},
                   {"wp_link_pages( 'next_or_number=next&before=&after=' )", "<a href=\"\">Previous page</a><a href=\"\">Next page</a>"},
                   {"wp_list_authors( 'optioncount=1&exclude_admin=0' )",
                    "<li><a href=\"\" title=\"Posts by Admin\"/>Admin</a>(3)</li><li><a href=\"\" title=\"Posts byAuthor1\" >Author1</a>(5)</li>"
                    "<li><a href=\"\" title=\"Posts byAuthor2\" >Author2</a>(8)</li><li><a href=\"\" title=\"Posts byAuthor4\" >Author4</a>(1)</li>"},
                   {"wp_list_bookmarks( 'categorize=0&title_li=&before=<p>&after=</p>' )",
                    "<p><a href=\"\">Bookmark1</a></p><p><a href=\"\">Bookmark2</a></p><p><a href=\"\">Bookmark3</a></p>"
                    "<p><a href=\"\">Bookmark4</a></p><p><a href=\"\">Bookmark5</a></p><p><a href=\"\">Bookmark6</a></p>"},
                   {"wp_get_archives( 'type=yearly&limit=2&format=custom&after=<br />' )",
                    "<a href='' name='2006'>2006</a><br /><a href='' name='2007'>2007</a><br />"},
                   {"wp_tag_cloud( 'format=list&orderby=count&order=DESC&number=2' )",
                    "<ul><li><a href=\"\" style='font-size: 18pt'>Tag4</a></li><li><a href=\"\" style='font-size: 16pt'>Tag3</a></li></ul>"},
                   {"wp_list_comments( 'type=pingback' )",
                    "<h2> Comments:</h2><ol>" + sComment + "Comment 6(pingback)" + sCited + sComment + "Comment 7(pingback)" + sCited + "</ol>"},
               });
}

// ---- Theme includes ---------------------------------------------------------------------------

using BlogsteadIncludes = BlogsteadThemePages;

TEST_F(BlogsteadIncludes, TheIndexRendersWithItsHeaderSidebarAndFooterInside)
{
    const std::string sPage = PageOf(m_site.Theme("classic/index.php"));
    EXPECT_EQ(sPage, "<html>\n<head><title>Weblog Name|Hello world!</title>\n<link rel=\"stylesheet\" href=\"" + ThemeUrl("classic") +
                         "/style.css\" />\n</head>\n<body>\n\n"
                         "<div id=\"content\">" +
                         PageLi("Root_Page1") + PageLi("Root_Page2") + PageLi("Root_Page3") +
                         "</div>\n"
                         "<ul id=\"side\"><li><a href='' name='2006'>2006</a></li><li><a href='' name='2007'>2007</a></li></ul>\n" +
                         kSearchForm + "\n\n"
                         "<p>footer</p>" +
                         kPlaceholder + "\n</body>\n</html>\n\n");
    // A named part first, the plain one when there is no named one.
    EXPECT_EQ(PageOf(m_site.Theme("classic/shop.php")),
              "<header id=\"shop\">Weblog Description</header>\n<ul id=\"side\"><li><a href='' name='2006'>2006</a></li>"
              "<li><a href='' name='2007'>2007</a></li></ul>\n" +
                  std::string(kSearchForm) + "\n\n");
}

TEST_F(BlogsteadIncludes, PartsComeFromTheDefaultThemeTheSearchFormFromTheThemeAlone)
{
    // No header of its own: the default theme's; no search form of its own: the built-in one,
    // though the default theme has one; no footer anywhere: the placeholder.
    EXPECT_EQ(PageOf(m_site.Theme("bare/index.php")), "<h1>default header</h1>\n" + std::string(kSearchForm) + kPlaceholder + "\n");
    EXPECT_EQ(PageOf(m_site.Theme("formed/index.php")), "<form id=\"own\">Weblog Name</form>\n");
    // The header pulls in the sidebar, which pulls in the header: rendered once.
    EXPECT_EQ(PageOf(m_site.Theme("loop/index.php")), "<h1>head</h1><aside>side</aside>" + std::string(kPlaceholder) + "\n");
}

TEST_F(BlogsteadIncludes, APartLyingOutsideTheSiteRendersNothing)
{
    EXPECT_EQ(PageOf(m_site.Theme("escape/index.php")), std::string(kPlaceholder) + "\n" + kPlaceholder + "\n" + kPlaceholder + "\n");
}

// A seeded run of theme parts that pull each other in: at each step the header, sidebar and
// footer (plain and named) exist or not and each holds a few include tags; the index's page is,
// build after build, what a model of the lookup and of the once-per-chain rule gives.
TEST_F(BlogsteadIncludes, ARandomRunOfPartsPullingEachOtherInBuildsThePagesAModelGives)
{
    struct STag
    {
        const char* szCall;
        std::vector<std::string> aNames;
    };
    const std::vector<STag> aTags = {
        {"get_header()", {"header.php"}},
        {"get_header( 'a' )", {"header-a.php", "header.php"}},
        {"get_sidebar()", {"sidebar.php"}},
        {"get_footer()", {"footer.php"}},
        {"get_footer( \"b\" )", {"footer-b.php", "footer.php"}},
    };
    const std::vector<std::string> aParts = {"header.php", "header-a.php", "sidebar.php", "footer.php", "footer-b.php"};
    // The theme named default beside it has a header and no other part.
    const std::map<std::string, std::string> kDefault = {{"header.php", "<h1>default header</h1>\n"}};
    const std::string sIndex = "<?php get_header(); ?><?php get_header( 'a' ); ?><?php get_sidebar(); ?><?php get_footer( \"b\" ); ?>";
    m_site.Write("site/wp-content/themes/rand/index.php", sIndex);
    const CThemeView view(m_site.Theme("rand/index.php"));
    std::mt19937 random(196);
    for (int nStep = 0; nStep < 30; ++nStep)
    {
        // Each part: present or not, its marker and its tags (by index into aTags).
        std::map<std::string, std::vector<std::size_t>> parts;
        for (const std::string& sPart : aParts)
        {
            const std::filesystem::path path = m_site.File("site/wp-content/themes/rand/" + sPart);
            std::filesystem::remove(path);
            if (random() % 4 == 0)
                continue;
            std::vector<std::size_t>& aCalls = parts[sPart];
            std::string sText = "<i>" + sPart + "</i>";
            for (std::size_t n = random() % 3; n > 0; --n)
            {
                aCalls.push_back(random() % aTags.size());
                sText += std::string("<?php ") + aTags[aCalls.back()].szCall + "; ?>";
            }
            m_site.Write("site/wp-content/themes/rand/" + sPart, sText);
        }
        // The model: the first name the theme has, else the default theme's; a file already on
        // the chain prints nothing, and a block that prints nothing shows the placeholder.
        std::function<std::string(const std::string&, std::vector<std::string>&)> render;
        const auto tag = [&](std::size_t nTag, std::vector<std::string>& aChain) -> std::string
        {
            std::string sOut;
            for (const std::string& sName : aTags[nTag].aNames)
                if (parts.count(sName))
                {
                    sOut = render("rand/" + sName, aChain);
                    break;
                }
                else if (kDefault.count(sName))
                {
                    sOut = std::find(aChain.begin(), aChain.end(), "default/" + sName) == aChain.end() ? kDefault.at(sName) : "";
                    break;
                }
            return sOut.empty() ? kPlaceholder : sOut;
        };
        render = [&](const std::string& sFile, std::vector<std::string>& aChain) -> std::string
        {
            if (std::find(aChain.begin(), aChain.end(), sFile) != aChain.end())
                return {};
            aChain.push_back(sFile);
            std::string sOut;
            if (sFile == "rand/index.php")
                for (std::size_t n : {0, 1, 2, 4})
                    sOut += tag(n, aChain);
            else
            {
                sOut = "<i>" + sFile.substr(5) + "</i>";
                for (std::size_t n : parts.at(sFile.substr(5)))
                    sOut += tag(n, aChain);
            }
            aChain.pop_back();
            return sOut;
        };
        std::vector<std::string> aChain;
        const std::string sModel = render("rand/index.php", aChain);
        std::wstring sPage;
        Builder().Build(sPage, view.Path());
        std::string sParts;
        for (const auto& [sPart, aCalls] : parts)
        {
            sParts += " " + sPart + ":";
            for (std::size_t n : aCalls)
                sParts += std::string(" ") + aTags[n].szCall;
        }
        ASSERT_EQ(Narrow(sPage), sModel) << "step " << nStep << ", parts" << sParts;
    }
}

// WordPress's own classic theme files (its theme-compat folder) as a theme: the index pulls in
// its header, sidebar and footer, embed.php its named header and footer.
TEST_F(BlogsteadIncludes, WordPressClassicThemeFilesRenderTheirParts)
{
    std::string sCompat;
    for (const std::string& s : {std::string("/usr/share/wordpress"),
                                 std::string(std::getenv("QM_WORDPRESS_CACHE") ? std::getenv("QM_WORDPRESS_CACHE") : "") + "/usr/share/wordpress",
                                 std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.cache/quillmere/wordpress/usr/share/wordpress"})
        if (std::filesystem::is_regular_file(s + "/wp-includes/theme-compat/sidebar.php"))
        {
            sCompat = s + "/wp-includes/theme-compat";
            break;
        }
    if (sCompat.empty())
        GTEST_SKIP() << "no wordpress package (tools/common.sh unpacks it into QM_WORDPRESS_CACHE)";
    const std::filesystem::path theme = m_site.File("site/wp-content/themes/compat");
    std::filesystem::create_directories(theme);
    for (const auto& entry : std::filesystem::directory_iterator(sCompat))
        std::filesystem::copy_file(entry.path(), theme / entry.path().filename());
    m_site.Write("site/wp-content/themes/compat/index.php",
                 "<?php get_header(); ?>\n<main id=\"main\"></main>\n<?php get_sidebar(); ?>\n<?php get_footer(); ?>\n");
    const std::string sPage = PageOf(m_site.Theme("compat/index.php"));
    for (const std::string& sPart : {std::string("<main id=\"main\"></main>"), std::string("Weblog Name"), std::string("Weblog Description"),
                                     ThemeUrl("compat") + "/style.css", std::string(kSearchForm),
                                     std::string("<li><a href='' name='January 2009'>January 2009</a></li>"),
                                     std::string("<li class=\"linkcat\"><h2>Category1</h2><ul><li><a href=\"\">Bookmark1</a></li>"),
                                     std::string("<li><a href=\"\">Register</a></li>"), std::string("<li><a href=\"\">Log out</a></li>")})
        EXPECT_NE(sPage.find(sPart), std::string::npos) << sPart << "\nin\n" << sPage;
    // The header comes first, the footer's closing tags last, and no PHP is left.
    EXPECT_LT(sPage.find("<head"), sPage.find("<main id=\"main\">"));
    EXPECT_LT(sPage.find(kSearchForm), sPage.rfind("</body>"));
    EXPECT_EQ(sPage.find("<?php"), std::string::npos);
    EXPECT_EQ(sPage.find("?>"), std::string::npos);

    // get_header( 'embed' ) takes header-embed.php, not header.php.
    const std::string sEmbed = PageOf(m_site.Theme("compat/embed.php"));
    EXPECT_NE(sEmbed.find("<body"), std::string::npos) << sEmbed;
    EXPECT_EQ(sEmbed.find("<div id=\"page\">"), std::string::npos) << "the plain header's markup: " << sEmbed;
    EXPECT_EQ(sEmbed.find("<?php"), std::string::npos);
}

// ---- Go to Definition on an include tag -------------------------------------------------------

QM::PagePeek::IWebBrowserComponent* Browser()
{
    return std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(Host().Get().GetComponent(L"IWebBrowserComponent")).get();
}

bool InspectorStarted()
{
    try
    {
        QM::PagePeek::IInspector* pInspector = Browser() ? Browser()->GetCurrentInspector() : nullptr;
        return pInspector && pInspector->IsStarted();
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

CChildFrame* FrameOf(QM::SDK::IDocument* pDocument)
{
    QM::SDK::IView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    return pView ? dynamic_cast<CChildFrame*>(pView->GetChildFrame()) : nullptr;
}

// Alt and an arrow, as the frame's window gets them: the next or the previous of the frame's
// modes (the code, the preview, the inspector).
void AltArrow(QM::SDK::IDocument* pDocument, bool bRight)
{
    Win::MSG msg{};
    msg.message = Win::WM_SYSKEYDOWN;
    msg.wParam = bRight ? Win::VK_RIGHT : Win::VK_LEFT;
    if (CChildFrame* pFrame = FrameOf(pDocument))
        pFrame->PreTranslateMessage(&msg);
    Pump(0);
}

int AskGoTo(const std::wstring& sWord)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(Host().Get().GetComponent(L"IParserComponent"));
    return pParser ? pParser->sigGoToDefinition(sWord) : -1;
}

std::wstring ActivePath()
{
    QM::SDK::IDocument* pActive = Host().Get().GetDocManager()->GetActiveDocument();
    return pActive ? pActive->GetPathName() : std::wstring();
}

// The frame's modes from the code: the preview, then the inspector.
::testing::AssertionResult StartInspector(QM::SDK::IDocument* pDocument)
{
    AltArrow(pDocument, true);
    Pump(100);
    AltArrow(pDocument, true);
    if (PumpUntil([] { return InspectorStarted(); }, 20000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the frame's inspector after Alt+Right twice";
}

TEST_F(BlogsteadIncludes, GoToDefinitionOnAnIncludeTagOpensItsFileWhileTheInspectorRuns)
{
    const CThemeView view(m_site.Theme("classic/index.php"));
    view.Doc()->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Win::PathsEqual(ActivePath(), view.Path()); }, 10000)) << "the index active";
    // Without the inspector the word is the CMS's function: no file opens.
    EXPECT_FALSE(InspectorStarted());
    EXPECT_EQ(AskGoTo(L"get_sidebar"), 0);
    EXPECT_TRUE(Win::PathsEqual(ActivePath(), view.Path()));

    // The frame's inspector, reached through its modes.
    ASSERT_TRUE(StartInspector(view.Doc()));

    EXPECT_EQ(AskGoTo(L"the_title"), 0);
    EXPECT_EQ(AskGoTo(L"get_Sidebar"), 0);
    EXPECT_TRUE(Win::PathsEqual(ActivePath(), view.Path())) << Narrow(ActivePath());
    EXPECT_EQ(AskGoTo(L"get_sidebar"), 1);
    EXPECT_EQ(Narrow(ActivePath()), m_site.File("site/wp-content/themes/classic/sidebar.php"));
}

// The program's own command, as F12 runs it.
QM::SDK::ICommand* GoToDefinitionCommand()
{
    return Host().Get().GetMainFrame()->GetCommandsStorage()->FindCommand(L"Go To Definition");
}

TEST_F(BlogsteadIncludes, GoToDefinitionOnATagTypedAfterOpeningOpensTheFooter)
{
    m_site.Write("site/wp-content/themes/classic/single.php", "<p>single</p>\n");
    const CThemeView view(m_site.Theme("classic/single.php"));
    view.Doc()->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Win::PathsEqual(ActivePath(), view.Path()); }, 10000));
    view.Caret(CTextPoint(0, 1));
    auto* pView = dynamic_cast<CQuillmereView*>(view.Doc()->GetActiveView());
    ASSERT_NE(pView, nullptr);
    QTest::keyClicks(pView->GetWidget(), QStringLiteral("<?php get_footer(); ?>"));
    Pump();
    const std::wstring sText = view.Edit()->GetDocBuffer()->GetText(L"\n");
    const std::size_t nWord = sText.find(L"get_footer");
    ASSERT_NE(nWord, std::wstring::npos) << Narrow(sText);
    view.Caret(CTextPoint(static_cast<int>(nWord - sText.find(L'\n') - 1) + 4, 1));
    ASSERT_TRUE(StartInspector(view.Doc()));
    ASSERT_NE(GoToDefinitionCommand(), nullptr);
    GoToDefinitionCommand()->Execute(0);
    EXPECT_TRUE(PumpUntil([&] { return Narrow(ActivePath()) == m_site.File("site/wp-content/themes/classic/footer.php"); }, 10000))
        << "footer.php active, not " << Narrow(ActivePath());
}

TEST_F(BlogsteadIncludes, GoToDefinitionOnTheSearchFormOfAThemeWithoutOneOpensTheDefaultThemes)
{
    const CThemeView view(m_site.Theme("bare/index.php"));
    view.Doc()->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Win::PathsEqual(ActivePath(), view.Path()); }, 10000));
    ASSERT_TRUE(StartInspector(view.Doc()));
    EXPECT_EQ(AskGoTo(L"get_search_form"), 1);
    EXPECT_EQ(Narrow(ActivePath()), m_site.File("site/wp-content/themes/default/searchform.php"));
}

TEST_F(BlogsteadIncludes, GoToDefinitionFindsNothingOutsideTheSite)
{
    // The escaping theme's sidebar is a link to a file outside the site; it has no footer, nor
    // has any folder above it inside the site.
    const CThemeView view(m_site.Theme("escape/index.php"));
    view.Doc()->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Win::PathsEqual(ActivePath(), view.Path()); }, 10000));
    ASSERT_TRUE(StartInspector(view.Doc()));
    EXPECT_EQ(AskGoTo(L"get_sidebar"), 0);
    EXPECT_EQ(AskGoTo(L"get_footer"), 0);
    EXPECT_TRUE(Win::PathsEqual(ActivePath(), view.Path())) << Narrow(ActivePath());
}

} // namespace
