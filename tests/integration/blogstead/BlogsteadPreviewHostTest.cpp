// The Blogstead theme preview's builder in the running program: Blogstead.so as the program loads
// it, a classic fixture theme in a site opened as a project, its files open in the editor and
// parsed by the real lexer and parsers, and the page and map the plug-in's own builder makes of
// them, edits typed after opening included.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/pluginkit/PreviewMap.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/BlogsteadComponent.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePreviewBuilder.h"
#include "Plugins/Blogstead/Components/Theme/BXWebBrowserHandlers.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/pluginkit/CmsInspectorHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::PluginKit::SPreviewMapEntry;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_blogstead_preview");

Blogstead::CBXDocManager& Docs()
{
    auto* pPlugin = dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
    return *pPlugin->GetDocManager();
}

Blogstead::CBXThemePreviewBuilder& Builder()
{
    return Docs().GetPreviewBuilder();
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

std::string Narrow(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

const char* const kIndex = "<?php include( 'header.php' ); ?>\n"
                           "<div id=\"content\">\n"
                           "<?php while ( have_posts() ) : the_post(); ?>\n"
                           "<h2><a href=\"#\" title=\"<?php my_attr(); ?>\"><?php the_title(); ?></a></h2>\n"
                           "<?php my_loop(); ?>\n"
                           "<?php endwhile; ?>\n"
                           "</div>\n"
                           "<?php include 'sidebar.php'; ?>\n"
                           "<?php include( 'footer.php' ); ?>\n";

// A site with a classic theme: index, header, sidebar and footer (which includes itself and the
// index), a stylesheet, an image, and a PHP file outside every theme folder.
class CPreviewSite
{
public:
    CPreviewSite()
    {
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        Write("wp-content/themes/classic/index.php", kIndex);
        Write("wp-content/themes/classic/header.php",
              "<html>\n<head><title><?php the_title(); ?></title></head>\n<body>\n");
        Write("wp-content/themes/classic/sidebar.php",
              "<ul id=\"side\"><?php unknown_widget(); ?></ul>\n<?php include 'plain.php'; ?>\n");
        // Markup only: no PHP block at all.
        Write("wp-content/themes/classic/plain.php", "<p>plain</p>\n");
        Write("wp-content/themes/classic/footer.php",
              "<p>footer</p><?php include 'footer.php'; ?><?php include 'index.php'; ?>\n</body>\n</html>\n");
        Write("wp-content/themes/classic/style.css", "body { color: #333; }\n");
        Write("wp-content/themes/classic/images/logo.png", "png");
        Write("wp-content/themes/classic/single.php", "<p><?php the_title(); ?></p>\n");
        Write("loose.php", "<b><?php the_title(); ?></b>\n");
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::filesystem::path path(File(sRelative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sText;
    }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }

private:
    QM::Testing::CTempFolder m_folder{"qm_blogstead_preview"};
};

class CThemeView : public HostTest::CParsedView
{
public:
    explicit CThemeView(const std::wstring& sPath) : CParsedView(::Host(), sPath), m_sPath(sPath)
    {
        EXPECT_TRUE(PumpUntil([&] { return Docs().GetBlocksKeeper()->Has(m_sPath); }, 20000))
            << "a complete pass over " << Narrow(m_sPath);
    }
    const std::wstring& Path() const { return m_sPath; }
    std::wstring Text() const { return Edit()->GetDocBuffer()->GetText(L"\n"); }

private:
    std::wstring m_sPath;
};

// The text of a stretch given by (column, line) places in a text whose lines end at "\n".
std::wstring Stretch(const std::wstring& sText, const CTextPoint& from, const CTextPoint& to)
{
    auto offset = [&](const CTextPoint& pt)
    {
        std::size_t n = 0;
        for (int y = 0; y < pt.y; ++y)
            n = sText.find(L'\n', n) + 1;
        return n + pt.x;
    };
    const std::size_t nFrom = offset(from), nTo = offset(to);
    return nTo > nFrom ? sText.substr(nFrom, nTo - nFrom) : std::wstring();
}

// Whether the place lies in the text (a column up to its line's end).
bool InText(const std::wstring& sText, const CTextPoint& pt)
{
    std::size_t nLine = 0;
    for (int y = 0; y < pt.y; ++y)
    {
        nLine = sText.find(L'\n', nLine);
        if (nLine == std::wstring::npos)
            return false;
        ++nLine;
    }
    const std::size_t nEnd = sText.find(L'\n', nLine);
    return pt.x >= 0 && nLine + pt.x <= (nEnd == std::wstring::npos ? sText.size() : nEnd);
}

// What holds for every build: the entries follow each other through the whole page, and each
// copied stretch is the source text of its range, in source order.
void ExpectAWholeMap(const std::wstring& sPage, const std::wstring& sSource, const std::vector<SPreviewMapEntry>& aMap)
{
    CTextPoint page(0, 0), source(0, 0);
    for (const SPreviewMapEntry& entry : aMap)
    {
        EXPECT_EQ(entry.m_pageStart, page) << "entries follow each other";
        page = entry.m_pageEnd;
        if (entry.m_nKind != SPreviewMapEntry::Copied)
            continue;
        EXPECT_FALSE(entry.m_sourceStart < source) << "copied stretches in source order";
        EXPECT_TRUE(InText(sSource, entry.m_sourceStart) && InText(sSource, entry.m_sourceEnd))
            << "a copied stretch of the text as it is, at (" << entry.m_sourceEnd.x << ", " << entry.m_sourceEnd.y << ")";
        source = entry.m_sourceEnd;
        EXPECT_EQ(Narrow(Stretch(sPage, entry.m_pageStart, entry.m_pageEnd)),
                  Narrow(Stretch(sSource, entry.m_sourceStart, entry.m_sourceEnd)));
    }
    EXPECT_EQ(Narrow(Stretch(sPage, page, CTextPoint(1 << 20, 1 << 20))), "") << "the map reaches the page's end";
}

class BlogsteadPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Blogstead Plugin"), nullptr) << "Blogstead.so from the program's Plugins/";
        Project().OpenProject(m_site.Path("site.qmpprj"));
        ASSERT_TRUE(Docs().IsSiteOpen());
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump();
    }
    std::wstring BuildOf(const std::wstring& sPath)
    {
        std::wstring sPage;
        Builder().Build(sPage, sPath);
        return sPage;
    }
    CPreviewSite m_site;
};

using BlogsteadPreview = BlogsteadPreviewTest;

TEST_F(BlogsteadPreview, TheClassicIndexBuildsWithSamplesPlaceholdersAndItsIncludesOnce)
{
    const CThemeView view(m_site.Path("wp-content/themes/classic/index.php"));
    int nBuilt = 0;
    boost::signals2::scoped_connection c = Builder().sigBuilt.connect([&] { ++nBuilt; });
    const std::wstring sPage = BuildOf(view.Path());
    EXPECT_EQ(nBuilt, 1);
    const std::string s = Narrow(sPage);
    // The header, the sidebar and the footer are not open: read from disk and parsed for the
    // build. The footer's include of itself and of the index print nothing, so each of those
    // blocks shows its placeholder.
    const std::string sExpected = "<html>\n<head><title>Current Post Title</title></head>\n<body>\n\n"
                                  "<div id=\"content\">\n"
                                  "<div>PHP Block</div>\n"
                                  "<h2><a href=\"#\" title=\" PHP Block \">Current Post Title</a></h2>\n"
                                  "<div>PHP Block</div>\n"
                                  "\n"
                                  "</div>\n"
                                  "<ul id=\"side\"><div>PHP Block</div></ul>\n<p>plain</p>\n\n\n"
                                  "<p>footer</p><div>PHP Block</div><div>PHP Block</div>\n</body>\n</html>\n\n";
    EXPECT_EQ(s, sExpected);
    EXPECT_EQ(Narrow(Builder().GetThemeFolder()), m_site.File("wp-content/themes/classic"));
    EXPECT_EQ(Narrow(Builder().GetThemeUrl()), "file://" + m_site.File("wp-content/themes/classic"));

    const std::vector<SPreviewMapEntry> aMap = Builder().GetMapEntries();
    ExpectAWholeMap(sPage, view.Text(), aMap);
    // The title's output stands for its call: the call's range, the anchor after its "(".
    const std::size_t nTitle = sExpected.find("\">Current") + 2;
    const CTextPoint title(static_cast<int>(nTitle - sExpected.rfind('\n', nTitle) - 1), 6);
    const std::string sLine = "<h2><a href=\"#\" title=\"<?php my_attr(); ?>\"><?php the_title(); ?></a></h2>";
    const int nCall = static_cast<int>(sLine.find("the_title"));
    bool bFound = false;
    for (const SPreviewMapEntry& entry : aMap)
        if (entry.m_nKind == SPreviewMapEntry::Generated && entry.m_pageStart == title)
        {
            bFound = true;
            // The parser's name region may hold the blank before the name.
            std::wstring sCall = Stretch(view.Text(), entry.m_sourceStart, entry.m_sourceEnd);
            sCall.erase(0, sCall.find_first_not_of(L' '));
            EXPECT_EQ(Narrow(sCall), "the_title()");
            EXPECT_EQ(entry.m_anchor, CTextPoint(nCall + 10, 3));
            EXPECT_EQ(Narrow(Stretch(sPage, entry.m_pageStart, entry.m_pageEnd)), "Current Post Title");
        }
    EXPECT_TRUE(bFound) << "an entry for the title's output";
    // The whole include is one generated entry of the include's call.
    EXPECT_EQ(aMap.front().m_nKind, SPreviewMapEntry::Generated);
    EXPECT_EQ(aMap.front().m_pageEnd, CTextPoint(0, 3));
}

TEST_F(BlogsteadPreview, PathsWithoutADocumentOrAStoreEntryBuildEmptyAndFillInAfterTheParse)
{
    const CThemeView view(m_site.Path("loose.php"));
    EXPECT_EQ(Narrow(BuildOf(view.Path())), "<b>Current Post Title</b>\n");
    // Outside every theme folder the folder is the file's own path.
    EXPECT_EQ(Narrow(Builder().GetThemeFolder()), m_site.File("loose.php"));
    EXPECT_EQ(Builder().GetMapEntries().size(), 3u);

    // A file without PHP is its own text.
    {
        const CThemeView plain(m_site.Path("wp-content/themes/classic/plain.php"));
        EXPECT_EQ(Narrow(BuildOf(plain.Path())), "<p>plain</p>\n");
    }
    // No open document: nothing, and no map of the build before.
    EXPECT_EQ(BuildOf(m_site.Path("wp-content/themes/classic/sidebar.php")), L"");
    EXPECT_TRUE(Builder().GetMapEntries().empty());

    // The store has nothing of the file until its next complete pass.
    Docs().GetBlocksKeeper()->Erase(view.Path());
    EXPECT_EQ(BuildOf(view.Path()), L"");
    EXPECT_TRUE(Builder().GetMapEntries().empty());
    view.WaitForTheParse();
    EXPECT_TRUE(PumpUntil([&] { return BuildOf(view.Path()) == L"<b>Current Post Title</b>\n"; }, 20000))
        << "the page after the next pass; now " << Narrow(BuildOf(view.Path()));
}

TEST_F(BlogsteadPreview, AnEditSinceTheLastPassShiftsThePageAndTheNextPassPutsItRight)
{
    const CThemeView view(m_site.Path("loose.php"));
    // Typed text that moves the block and a deletion that makes the stored block end past the
    // text: the build takes the stored places, clamped, and loses no text.
    view.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<i>new</i>\n<p>");
    std::wstring sPage = BuildOf(view.Path());
    ExpectAWholeMap(sPage, view.Text(), Builder().GetMapEntries());
    view.WaitForTheParse();
    EXPECT_TRUE(PumpUntil([&] { return BuildOf(view.Path()) == L"<i>new</i>\n<p><b>Current Post Title</b>\n"; }, 20000))
        << "the page after the next pass; now " << Narrow(BuildOf(view.Path()));

    view.Replace(CTextPoint(0, 1), CTextPoint(0, 2), L"");
    sPage = BuildOf(view.Path());
    ExpectAWholeMap(sPage, view.Text(), Builder().GetMapEntries());
    EXPECT_NE(sPage.find(L"<i>new</i>"), std::wstring::npos) << Narrow(sPage);
}

// A seeded run of edits to a theme file made of pieces, each with what the page shows of it:
// after each edit a build keeps the map whole, and after the next pass the page is the model's.
TEST_F(BlogsteadPreview, ARandomRunOfEditsBuildsThePagesAModelGives)
{
    struct SPiece
    {
        const wchar_t* szSource;
        const wchar_t* szPage;
    };
    const std::vector<SPiece> aPieces = {
        {L"<p>text</p>", L"<p>text</p>"},
        {L"\n", L"\n"},
        {L"<?php the_title(); ?>", L"Current Post Title"},
        {L"<?php the_title( '<h1>', '</h1>' ); my_loop(); ?>", L"<h1>Current Post Title</h1>"},
        {L"<?php my_loop(); ?>", L"<div>PHP Block</div>"},
        {L"<?php endif; ?>", L""},
        {L"<a title=\"<?php my_attr(); ?>\">", L"<a title=\" PHP Block \">"},
    };
    m_site.Write("wp-content/themes/classic/random.php", "<p>start</p>\n");
    const CThemeView view(m_site.Path("wp-content/themes/classic/random.php"));
    std::vector<std::size_t> aModel;
    std::mt19937 random(195);
    auto source = [&]
    {
        std::wstring s;
        for (std::size_t n : aModel)
            s += aPieces[n].szSource;
        return s;
    };
    auto page = [&]
    {
        std::wstring s;
        for (std::size_t n : aModel)
            s += aPieces[n].szPage;
        return s;
    };
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        // Replace the whole text by the model's after one piece is put in or taken out.
        if (aModel.empty() || random() % 3 != 0)
            aModel.insert(aModel.begin() + random() % (aModel.size() + 1), random() % aPieces.size());
        else
            aModel.erase(aModel.begin() + random() % aModel.size());
        QM::Editor::IDocBuffer& buffer = *view.Edit()->GetDocBuffer();
        const QM::Editor::CTextIterator begin = buffer.Begin();
        const int nLast = begin.GetLinesCount() - 1;
        view.Replace(CTextPoint(0, 0), CTextPoint(begin.GetLineLength(nLast), nLast), source());
        const std::wstring sAhead = BuildOf(view.Path());
        ExpectAWholeMap(sAhead, view.Text(), Builder().GetMapEntries());
        view.WaitForTheParse();
        ASSERT_TRUE(PumpUntil([&] { return BuildOf(view.Path()) == page(); }, 20000))
            << "step " << nStep << ": the page of " << Narrow(source()) << "\nis " << Narrow(BuildOf(view.Path()))
            << "\nnot " << Narrow(page());
        ExpectAWholeMap(BuildOf(view.Path()), view.Text(), Builder().GetMapEntries());
    }
}

// ---- Theme files in the preview and the inspector ---------------------------------------------

using BlogsteadWB = BlogsteadPreviewTest;

Blogstead::CBXThemeWBManager* WBManager()
{
    auto* pPlugin = dynamic_cast<Blogstead::CBlogsteadComponent*>(Host().Get().GetPlugin(L"Blogstead Plugin"));
    return pPlugin ? pPlugin->GetWBManager() : nullptr;
}

// The files below the site's folder, each with its size: what the preview may not change.
std::vector<std::string> Listing(const std::string& sFolder)
{
    std::vector<std::string> a;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sFolder))
        a.push_back(entry.path().string() + (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : ""));
    std::sort(a.begin(), a.end());
    return a;
}

CTextPoint PlaceOf(const std::wstring& sPage, const std::wstring& sWhat)
{
    const std::size_t n = sPage.find(sWhat);
    EXPECT_NE(n, std::wstring::npos) << Narrow(sWhat) << " in " << Narrow(sPage);
    if (n == std::wstring::npos)
        return CTextPoint(-1, -1);
    const std::size_t nLine = sPage.rfind(L'\n', n);
    return CTextPoint(static_cast<int>(nLine == std::wstring::npos ? n : n - nLine - 1),
                      static_cast<int>(std::count(sPage.begin(), sPage.begin() + static_cast<std::ptrdiff_t>(n), L'\n')));
}

TEST_F(BlogsteadWB, ThemeFilesOfTheOpenSiteAreTaken)
{
    Blogstead::CBXThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr) << "registered with the preview's inspector manager";
    const std::wstring sThemes = m_site.Path("wp-content/themes/");
    const struct
    {
        std::wstring sPath;
        bool bTaken;
    } aCases[] = {
        {sThemes + L"t1/index.php", true},
        {sThemes + L"t1/parts/loop.php", true},
        {sThemes + L"t1/index.PHP", false},
        {sThemes + L"t1/a.php.bak", false},
        {sThemes + L"old.php/index.php", false},
        {m_site.Path("wp-content/plugins/p/a.php"), false},
        {m_site.Path("loose.php"), false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(pManager->IsTemplateFile(c.sPath), c.bTaken) << Narrow(c.sPath);
    Project().CloseProject(false);
    EXPECT_FALSE(pManager->IsTemplateFile(sThemes + L"t1/index.php")) << "no site open";
}

// A theme file open in the editor: its page lies in the plug-in's private folder (nothing is
// written into the site), is wrapped with the theme's stylesheet, and the inspector maps the
// page's elements to the source and back; a wrapper's element maps to (0, 0); an edit reaches
// the page at the next ApplyChanges after a change was told.
TEST_F(BlogsteadWB, AThemeFileShowsItsPageAndTheInspectorMapsItsElements)
{
    Blogstead::CBXThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    const CThemeView loose(m_site.Path("loose.php"));
    const CThemeView view(m_site.Path("wp-content/themes/classic/single.php"));
    const std::vector<std::string> aBefore = Listing(m_site.File(""));
    EXPECT_FALSE(pManager->AttachDocument(loose.Doc()));
    EXPECT_EQ(pManager->GetPage(), nullptr);
    ASSERT_TRUE(pManager->AttachDocument(view.Doc()));
    std::unique_ptr<QM::PagePeek::IHTMLPreviewHandlerWraper> pPreview(pManager->CreatePreviewHandler(view.Doc()));
    std::unique_ptr<QM::PagePeek::IHTMLInspectorHandlerWraper> pInspector(pManager->CreateInspectorHandler(view.Doc()));
    ASSERT_NE(pPreview, nullptr);
    ASSERT_NE(pInspector, nullptr);
    std::wstring sUrl;
    pPreview->GetPreviewUrl(sUrl);
    const std::wstring sPagePath = pManager->GetPage()->GetTempPath();
    EXPECT_EQ(sUrl, Win::Path::FileUrlOfPath(sPagePath));
    EXPECT_NE(sPagePath.find(L"/Plugins/Blogstead/preview/"), std::wstring::npos) << Narrow(sPagePath);
    EXPECT_NE(sPagePath.find(L"single_qmwptetmp"), std::wstring::npos) << Narrow(sPagePath);
    EXPECT_EQ(Listing(m_site.File("")), aBefore) << "nothing written into the site";

    const std::wstring sPage = pInspector->GetAllText();
    const std::string sTheme = "file://" + m_site.File("wp-content/themes/classic");
    EXPECT_NE(Narrow(sPage).find("<link rel=\"stylesheet\" href=\"" + sTheme + "/style.css\""), std::string::npos)
        << Narrow(sPage);
    const CTextPoint p = PlaceOf(sPage, L"<p>Current Post Title</p>");
    QM::SyntaxParser::CIterator position(-1, -1);
    pInspector->MapToSourcePosition(position, p.x, p.y);
    EXPECT_EQ(position, CTextPoint(2, 0)) << "just after \"<p\" in the source";
    // The wrapper's html element stands in no entry.
    const CTextPoint html = PlaceOf(sPage, L"<html>");
    pInspector->MapToSourcePosition(position, html.x, html.y);
    EXPECT_EQ(position, CTextPoint(0, 0));
    // The caret in the copied "<p>" and in the call both give the paragraph: the call's output
    // holds no element, so the element around its start.
    pInspector->MapFromSourcePosition(position, 1, 0);
    EXPECT_EQ(position, CTextPoint(p.x + 1, p.y)) << "on the paragraph's name";
    pInspector->MapFromSourcePosition(position, 12, 0);
    EXPECT_EQ(position, CTextPoint(p.x + 1, p.y));

    // An edit, told to the inspector, shows after ApplyChanges (and the next pass's blocks).
    view.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<h1>Blog</h1>\n");
    view.WaitForTheParse();
    pInspector->ApplyChanges();
    EXPECT_EQ(pInspector->GetAllText(), sPage) << "no change told: nothing rebuilt";
    pInspector->OnTextChanged(0, nullptr);
    pInspector->ApplyChanges();
    const std::wstring sEdited = pInspector->GetAllText();
    const CTextPoint h1 = PlaceOf(sEdited, L"<h1>Blog</h1>");
    pInspector->MapToSourcePosition(position, h1.x, h1.y);
    EXPECT_EQ(position, CTextPoint(3, 0)) << "just after \"<h1\"";
    EXPECT_EQ(Listing(m_site.File("")), aBefore) << "nothing written into the site";

    pInspector.reset();
    pPreview.reset();
    EXPECT_TRUE(Win::EntryExists(sPagePath)) << "the manager still holds the page";
    EXPECT_FALSE(pManager->AttachDocument(loose.Doc()));
    EXPECT_FALSE(Win::EntryExists(sPagePath)) << "the page goes with the last holder";
}

// ---- The theme file in the inspector -------------------------------------------------------------

class BlogsteadInspect : public BlogsteadPreviewTest, protected CmsInspectorTest::CCmsInspection
{
protected:
    BlogsteadInspect() : CCmsInspection(Host().Get()) {}
};

// A theme file with a call that prints an element, copied markup and a copied inline style, in
// the inspector as the program builds it: the page in the web engine holds the call's sample
// title; a click on the title's element puts the caret just after the call's "("; the caret in
// the copied paragraph frames it; an inline style edited through the inspector's rule changer
// is written into the theme file at the style's own place there, and the page shows it.
TEST_F(BlogsteadInspect, TheThemeFileInTheInspectorShowsItsPageAndMapsPicksTheCaretAndStyleEdits)
{
    const char* const kTitled = "<div id=\"wrap\" style=\"color: red\">\n"
                                "<?php the_title('<h1 id=\"t\">', '</h1>'); ?>\n"
                                "<p id=\"copied\">copied text</p>\n"
                                "</div>\n";
    m_site.Write("wp-content/themes/classic/titled.php", kTitled);
    const std::vector<std::string> aBefore = Listing(m_site.File(""));
    const CThemeView view(m_site.Path("wp-content/themes/classic/titled.php"));
    ASSERT_TRUE(Inspect(view.Doc(), L"Current Post Title"));
    EXPECT_EQ(Script(L"document.getElementById('t') ? document.getElementById('t').innerText : ''"), L"Current Post Title")
        << "the sample title in the page's DOM";
    EXPECT_EQ(Code()->GetAllText().find(L"<?php"), std::wstring::npos) << "no theme code in the page";

    // The title's element: the caret just after "the_title(".
    const std::shared_ptr<QM::PagePeek::CHtmlElementWraped> pTitle = ElementWithId(L"t");
    ASSERT_NE(pTitle, nullptr);
    view.Caret(CTextPoint(0, 3));
    Click(*pTitle);
    const CTextPoint call(static_cast<int>(std::string(kTitled).find("the_title(") - std::string(kTitled).find('\n') - 1 + 10), 1);
    EXPECT_TRUE(PumpUntil([&] { return HostTest::CaretOf(view.Doc()) == call; }, 10000))
        << "the caret at " << HostTest::CaretOf(view.Doc()).x << "," << HostTest::CaretOf(view.Doc()).y << " for "
        << call.x << "," << call.y;
    // The caret in the copied paragraph: the page frames it.
    view.Caret(CTextPoint(4, 2));
    EXPECT_TRUE(PumpUntil([&] { return FramedId() == L"copied"; }, 10000)) << "framed: " << Narrow(FramedId());

    // The wrapper's inline style, copied from the theme: its place is the theme's line 0.
    const std::shared_ptr<QM::PagePeek::CHtmlElementWraped> pWrap = ElementWithId(L"wrap");
    ASSERT_NE(pWrap, nullptr);
    ASSERT_NE(pWrap->GetStylePosition(), nullptr) << "a copied style is written back";
    EXPECT_EQ(pWrap->GetStylePosition()->data.m_ptStart.y, 0) << "the theme's line, not the page's";
    QM::PagePeek::CCSSRuleCodeChanger changer(Storage()->GetHTMLCodeManager()->GetHTMLController(), view.Edit());
    changer.ChangeElementStyle(pWrap.get(), L"{ color: blue }");
    EXPECT_EQ(view.Text().substr(0, view.Text().find(L'\n')), L"<div id=\"wrap\" style=\" color: blue \">") << Narrow(view.Text());
    EXPECT_EQ(view.Text().substr(view.Text().find(L'\n')), std::wstring(Win::FromUtf8(kTitled)).substr(std::string(kTitled).find('\n')))
        << "the rest of the theme file as it was";
    EXPECT_TRUE(PumpUntil([&] { return Script(L"getComputedStyle(document.getElementById('copied')).color") == L"rgb(0, 0, 255)"; },
                          20000))
        << "the page follows the edited theme file: " << Narrow(Code()->GetAllText());
    view.Edit()->GetUndoRedo()->Undo(view.Edit());
    EXPECT_EQ(view.Text(), Win::FromUtf8(kTitled)) << "one undo brings the style back";
    EXPECT_EQ(Listing(m_site.File("")), aBefore) << "nothing written into the site";
    m_pFrame->SwitchToGroup(0);
}

// A theme file opened while its site's project was closed: once the project opens, it gets the
// theme parser and its frame's inspector the built page.
TEST_F(BlogsteadInspect, AThemeFileOpenedBeforeItsSiteIsTakenOnceTheSiteOpens)
{
    Project().CloseProject(false);
    Pump();
    m_site.Write("wp-content/themes/classic/early.php", "<p id=\"early\"><?php the_title(); ?></p>\n");
    const std::wstring sPath = m_site.Path("wp-content/themes/classic/early.php");
    const HostTest::CParsedView early(::Host(), sPath);
    early.Doc()->Activate();
    ASSERT_TRUE(PumpUntil([&] { return UI() && UI()->FindFrameStorageOf(early.Doc()) != nullptr; }, 10000))
        << "the theme file's frame was built";
    EXPECT_FALSE(Docs().GetBlocksKeeper()->Has(sPath)) << "no site: not read";

    Project().OpenProject(m_site.Path("site.qmpprj"));
    ASSERT_TRUE(Docs().IsSiteOpen());
    EXPECT_TRUE(PumpUntil([&] { return Docs().GetBlocksKeeper()->Has(sPath); }, 20000)) << "read as the site's";
    ASSERT_TRUE(Inspect(early.Doc(), L"Current Post Title"));
    EXPECT_EQ(Script(L"document.getElementById('early') ? document.getElementById('early').innerText : ''"), L"Current Post Title");
    m_pFrame->SwitchToGroup(0);
}

} // namespace
