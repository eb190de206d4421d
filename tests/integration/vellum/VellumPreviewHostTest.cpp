// The Vellum template preview in the running program: Vellum.so as the program loads it, a
// fixture site opened as a project, its template files opened in the editor and parsed by the
// real lexer and parser, the sample converters over the plug-in's own builder, and the builder's
// page, map and include tree for the templates as they are in the editor.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Lib/pluginkit/PreviewMap.h"
#include "Quillmere/View/QuillmereView.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Vellum/Components/Theme/VellumPreviewConvertors.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"
#include "Plugins/Vellum/Components/Theme/VellumThemeFilesWnd.h"
#include "Plugins/Vellum/Components/Theme/VellumWebBrowserHandlers.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Messages.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Plugins/Vellum/Components/VellumDocManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/pluginkit/CmsInspectorHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
using VS = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_vellum_preview");

Vellum::CVellumDocManager& Docs()
{
    auto* pPlugin = dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
    return *pPlugin->GetDocManager();
}

Vellum::CVellumThemePreviewBuilder& Builder()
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

// The layout the preview's toolbar would have chosen for every document.
class CChosenLayout final : public Vellum::IVellumLayoutSource
{
public:
    std::wstring GetLayoutOf(QM::SDK::IDocument*) override { return m_sLayout; }
    std::wstring m_sLayout;
};

// The site: a template with an index, overrides of the content views below its "html" folder,
// the site's own content views, a file outside the site and a link to it named like a
// sub-template, and a folder named like one.
const char* const kIndex = "<html>\n"
                           "<head><jdoc:include type=\"head\" /></head>\n"
                           "<body class=\"<?php echo $this->template; ?>\">\n"
                           "<jdoc:include type=\"message\" />\n"
                           "<jdoc:include type=\"modules\" name=\"left\" style=\"xhtml\" />\n"
                           "<jdoc:include type=\"banner\" alt=\"a &amp; b\" />\n"
                           "<div id=\"main\"><jdoc:include type=\"component\" /></div>\n"
                           "<?php echo $this->loadTemplate('item'); ?>\n"
                           "<?php echo JHTML::_('date', $this->item->created, 'Y'); ?>\n"
                           "<?php echo $this->item->title; ?> <?php echo 'Hello'; ?>\n"
                           "<?php foo(); ?>\n"
                           "</body>\n"
                           "</html>\n";

class CPreviewSite
{
public:
    CPreviewSite()
    {
        Write("libraries/vellum/version.php", "<?php\nfinal class VVersion { public $RELEASE = '1.5'; }\n");
        Write("configuration.php", "<?php\nclass VEzoder { public $db = 'vellum'; }\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        Write("images/M_images/emailButton.png", "png");
        Write("templates/t1/index.php", kIndex);
        Write("templates/t1/index_item.php", "<p class=\"item\"><?php echo $this->item->text; ?></p>\n");
        Write("templates/t1/html/com_content/article/default.php",
              "<div class=\"article\"><?php echo $this->item->title; ?>\n<?php echo $this->loadTemplate('item'); ?></div>\n");
        Write("templates/t1/html/com_content/article/default_item.php", "<p>override <?php echo $this->item->text; ?></p>\n");
        Write("templates/t1/html/com_content/category/default.php", "<div class=\"cat\"><jdoc:include type=\"component\" /></div>\n");
        // Named like the frontpage view's sub-template override, but a folder.
        std::filesystem::create_directories(File("templates/t1/html/com_content/frontpage/default_item.php"));
        Write("components/com_content/views/frontpage/tmpl/default.php",
              "<div class=\"blog\"><?php echo $this->params->get('page_title'); ?>\n<?php echo $this->loadTemplate('item'); ?></div>\n");
        Write("components/com_content/views/frontpage/tmpl/default_item.php", "<h2><?php echo $this->item->title; ?></h2>\n");
        Write("components/com_content/views/article/tmpl/default.php", "<div class=\"site-article\"><?php echo $this->item->title; ?></div>\n");
        Write("components/com_content/views/section/tmpl/default.php", "<div class=\"section\"><?php echo $this->item->section; ?></div>\n");
        std::ofstream(m_folder.Path() + "/outside.php") << "<p><?php echo $this->item->toc; ?></p>\n";
        std::filesystem::create_symlink(m_folder.Path() + "/outside.php", File("templates/t1/html/com_content/article/default_secret.php"));
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::filesystem::path path(File(sRelative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sText;
    }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    std::wstring Folder() const { return Win::FromUtf8(m_folder.Path() + "/site"); }
    std::wstring Outside() const { return Win::FromUtf8(m_folder.Path() + "/outside.php"); }

private:
    QM::Testing::CTempFolder m_folder{"qm_vellum_preview"};
};

// A file open in the editor once the consumers stored its records.
class CTemplateView : public HostTest::CParsedView
{
public:
    explicit CTemplateView(const std::wstring& sPath) : CParsedView(::Host(), sPath), m_sPath(sPath)
    {
        EXPECT_TRUE(PumpUntil([&] { return Docs().GetJDocKeeper()->Has(m_sPath) && Docs().GetBlocksKeeper()->Has(m_sPath); }, 20000))
            << "a complete pass over " << Narrow(m_sPath);
    }
    const std::wstring& Path() const { return m_sPath; }
    std::wstring Text() const { return Edit()->GetDocBuffer()->GetText(L"\n"); }
    void Replace(CTextPoint from, CTextPoint to, const std::wstring& sText) const
    {
        QM::Editor::IDocBuffer& buffer = *Edit()->GetDocBuffer();
        QM::Editor::CTextIterator a = buffer.Begin(), b = buffer.Begin();
        a.SetPos(from);
        b.SetPos(to);
        if (from != to)
            buffer.DeleteText(a, b);
        if (!sText.empty())
            buffer.InsertText(a, sText);
    }

private:
    std::wstring m_sPath;
};

class VellumPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Vellum Plugin"), nullptr) << "Vellum.so from the program's Plugins/";
        Project().OpenProject(m_site.Path("site.qmpprj"));
        ASSERT_TRUE(Docs().IsSite());
        Builder().SetLayoutSource(&m_layout);
        m_layout.m_sLayout = L"frontpage";
    }
    void TearDown() override
    {
        Builder().SetLayoutSource(nullptr);
        m_aViews.clear();
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump();
    }
    const CTemplateView& Open(const std::wstring& sPath)
    {
        m_aViews.push_back(std::make_unique<CTemplateView>(sPath));
        return *m_aViews.back();
    }
    // Every file of the site the preview renders, parsed as the editor parses it.
    void OpenTheSite()
    {
        for (const char* szFile : {"templates/t1/index_item.php", "templates/t1/html/com_content/article/default.php",
                                   "templates/t1/html/com_content/article/default_item.php",
                                   "templates/t1/html/com_content/category/default.php",
                                   "components/com_content/views/frontpage/tmpl/default.php",
                                   "components/com_content/views/frontpage/tmpl/default_item.php",
                                   "components/com_content/views/article/tmpl/default.php",
                                   "components/com_content/views/section/tmpl/default.php"})
            Open(m_site.Path(szFile));
        Open(m_site.Outside());
    }
    std::wstring BuildOf(const std::wstring& sPath)
    {
        std::wstring sPage;
        Builder().Build(sPage, sPath);
        return sPage;
    }

    CPreviewSite m_site;
    CChosenLayout m_layout;
    std::vector<std::unique_ptr<CTemplateView>> m_aViews;
};

// ---- The converters ---------------------------------------------------------------------------

using VellumConv = VellumPreviewTest;

TEST_F(VellumConv, MemberChainsGiveTheirSampleTexts)
{
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    BuildOf(index.Path());
    const std::wstring sBase = L"file://" + m_site.Folder();
    const std::wstring sTemplate = sBase + L"/templates/t1";
    struct SCase
    {
        VS aChain;
        std::wstring sOut;
    };
    const SCase aCases[] = {
        {{L"this", L"baseurl"}, sBase},
        {{L"this", L"template"}, L"t1"},
        {{L"this", L"item", L"title"}, L"ITEM TITLE"},
        {{L"this", L"item", L"text"}, L"ITEM TEXT"},
        {{L"this", L"item", L"readmore_link"}, L"ITEM READMORE LINK"},
        {{L"this", L"item", L"event", L"afterDisplayTitle"}, L"EVENT AfterDispalyTitle"},
        {{L"this", L"item", L"section"}, L"ITEM SECTION"},
        {{L"this", L"item", L"category"}, L"ITEM CATEGORY"},
        {{L"this", L"item", L"urls"}, L"ITEM URLS"},
        {{L"this", L"item", L"toc"}, L"ITEM TOC"},
        {{L"this", L"item", L"event", L"afterDisplayContent"}, L"EVENT AfterDispalyContent"},
        {{L"link", L"title"}, L"LINK TITLE"},
        // The listed chains compare exactly; an unlisted chain ending in a URL name gives it.
        {{L"this", L"Item", L"title"}, L""},
        {{L"item", L"title"}, L""},
        {{L"this", L"item", L"title", L"x"}, L""},
        {{L"site", L"myBaseUrl"}, sBase},
        {{L"this", L"TemplateURL"}, sTemplate},
        {{L"this", L"params"}, L""},
        {{}, L""},
    };
    Vellum::CVellumEchoMemberConvertor convertor(&Builder());
    for (const SCase& c : aCases)
        EXPECT_EQ(Narrow(convertor.Convert(c.aChain)), Narrow(c.sOut)) << Narrow(c.aChain.empty() ? L"" : c.aChain.back());
}

TEST_F(VellumConv, MethodCallsGiveTheirSampleTexts)
{
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    BuildOf(index.Path());
    const std::wstring sBase = L"file://" + m_site.Folder();
    const std::wstring sEmail = L"<a href=\"\" title=\"E-mail\"><img src=\"" + sBase +
                                L"/images/M_images/emailButton.png\" alt=\"E-mail\"/></a>";
    struct SCase
    {
        VS aPath;
        VS aArgs;
        std::wstring sOut;
    };
    const SCase aCases[] = {
        {{L"JHTML", L"_"}, {L"'date'", L"$this->item->created", L"'Y'"}, L"01&nbsp;January&nbsp;2000&nbsp;01:00"},
        {{L"JHTML", L"_"}, {L"'date'"}, L"01&nbsp;January&nbsp;2000&nbsp;01:00"},
        {{L"JHTML", L"_"}, {L"'icon.email'", L"$this->item"}, sEmail},
        {{L"JHTML", L"_"}, {L"\"icon.email\""}, sEmail},
        {{L"JHTML", L"_"}, {L"'icon.pdf'"},
         L"<a href=\"\" title=\"PDF\"><img src=\"" + sBase + L"/images/M_images/pdf_button.png\" alt=\"PDF\"/></a>"},
        {{L"JHTML", L"_"}, {L"'icon.print_popup'"},
         L"<a href=\"\" title=\"Print\"><img src=\"" + sBase + L"/images/M_images/printButton.png\" alt=\"Print\"/></a>"},
        {{L"JHTML", L"_"}, {L"'icon.edit'"},
         L"<a href=\"\" title=\"Edit\"><img src=\"" + sBase + L"/images/M_images/edit.png\" alt=\"Edit\"/></a>"},
        {{L"JHTML", L"_"}, {L"'grid.sort'", L"'Title'"}, L"JHTML::grid.sort"},
        // Template text shown as text is escaped, once.
        {{L"JHTML", L"_"}, {L"'a&amp;<b>'"}, L"JHTML::a&amp;amp;&lt;b&gt;"},
        {{L"JHTML", L"_"}, {}, L""},
        {{L"this", L"params", L"get"}, {L"'page_title'"}, L"PAGE TITLE"},
        {{L"this", L"params", L"get"}, {L"\"page_title\"", L"'x'"}, L"PAGE TITLE"},
        {{L"this", L"params", L"get"}, {L"'show_title'"}, L""},
        {{L"this", L"params", L"get"}, {}, L""},
        {{L"this", L"pagination", L"getPagesCounter"}, {}, L"$this-&gt;pagination-&gt;getPagesCounter()"},
        {{L"this", L"pagination", L"getPagesLinks"}, {}, L"$this-&gt;pagination-&gt;getPagesLinks()"},
        {{L"mainframe", L"getTemplate"}, {}, L"t1"},
        {{L"this", L"getBaseURL"}, {}, sBase + L"/"},
        {{L"uri", L"templateUrl"}, {}, sBase + L"/templates/t1/"},
        {{L"this", L"loadTemplate"}, {}, L""},
        {{L"this", L"loadtemplate"}, {L"'item'"}, L""},
        {{L"this", L"escape"}, {L"$x"}, L""},
        {{}, {L"'date'"}, L""},
    };
    Vellum::CVellumEchoMethodConvertor convertor(&Builder(), &Host().Get());
    for (const SCase& c : aCases)
        EXPECT_EQ(Narrow(convertor.Convert(c.aPath, c.aArgs)), Narrow(c.sOut))
            << Narrow(c.aPath.empty() ? L"" : c.aPath.back()) << " " << Narrow(c.aArgs.empty() ? L"" : c.aArgs.front());
}

// A sub-template comes from the template's override of the view, else from the site's own view
// file, else from beside the file being rendered, else it is nothing. A folder named like a
// candidate is passed over; a file outside the site, reached by ".." or by a link, is never read.
TEST_F(VellumConv, LoadTemplateFindsTheOverrideThenTheSiteViewThenTheFileBeside)
{
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    Vellum::CVellumEchoMethodConvertor convertor(&Builder(), &Host().Get());
    const auto LoadTemplate = [&](const std::wstring& sFrom, const wchar_t* szName)
    {
        BuildOf(sFrom);
        return Narrow(convertor.Convert({L"this", L"loadTemplate"}, {szName}));
    };
    const std::wstring sOverride = m_site.Path("templates/t1/html/com_content/article/default.php");
    const std::wstring sSiteArticle = m_site.Path("components/com_content/views/article/tmpl/default.php");
    const std::wstring sFrontpage = m_site.Path("components/com_content/views/frontpage/tmpl/default.php");
    EXPECT_EQ(LoadTemplate(sOverride, L"'item'"), "<p>override ITEM TEXT</p>\n");
    // Built on its own, the site's view knows no template and has no sub-template of its own.
    EXPECT_EQ(LoadTemplate(sSiteArticle, L"\"item\""), "");
    EXPECT_EQ(LoadTemplate(sFrontpage, L"'item'"), "<h2>ITEM TITLE</h2>\n");
    EXPECT_EQ(LoadTemplate(index.Path(), L"'item'"), "<p class=\"item\">ITEM TEXT</p>\n");
    EXPECT_EQ(LoadTemplate(index.Path(), L"'missing'"), "");
    EXPECT_EQ(LoadTemplate(sOverride, L"'missing'"), "");
    // The outside file is open and parsed, also through the link, so only the site's bounds keep
    // it out of the page.
    const CTemplateView& link = Open(m_site.Path("templates/t1/html/com_content/article/default_secret.php"));
    ASSERT_FALSE(Docs().GetBlocksKeeper()->GetBlocks(m_site.Outside()).empty());
    ASSERT_FALSE(Docs().GetBlocksKeeper()->GetBlocks(link.Path()).empty());
    EXPECT_EQ(LoadTemplate(sOverride, L"'secret'"), "") << "a link out of the site";
    // The name joins the file's own name ("default_.."): the rest climbs to the file outside.
    EXPECT_EQ(LoadTemplate(sOverride, L"'../../../../../../../../outside'"), "");
    EXPECT_EQ(LoadTemplate(index.Path(), L"'../../../../../outside'"), "");
}

TEST_F(VellumConv, StatementsGiveModuleBoxesTheirOwnTextOrTheContentArea)
{
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    BuildOf(index.Path());
    const auto Statement = [](std::map<std::wstring, std::wstring> aAttributes)
    {
        Vellum::SJDocStatement statement;
        for (const auto& [sName, sValue] : aAttributes)
        {
            Vellum::SJDocAttribute attribute;
            attribute.m_name = sName;
            attribute.m_value = sValue;
            statement.m_attributes[sName] = attribute;
        }
        return statement;
    };
    struct SCase
    {
        std::map<std::wstring, std::wstring> aAttributes;
        const char* szOut;
    };
    const SCase aCases[] = {
        {{{L"type", L"modules"}, {L"name", L"left"}}, "<div><h3>Module at Pos left</h3> Module Content</div>"},
        {{{L"type", L"modules"}, {L"name", L"a&b<c"}, {L"style", L"xhtml"}},
         "<div><h3>Module at Pos a&amp;b&lt;c</h3> Module Content</div>"},
        {{{L"type", L"modules"}}, "&lt;jdoc:include type=&quot;modules&quot;&gt;"},
        {{{L"type", L"message"}}, "&lt;jdoc:include type=&quot;message&quot;&gt;"},
        {{{L"type", L"head"}}, " "},
        {{{L"type", L"Head"}}, "&lt;jdoc:include type=&quot;Head&quot;&gt;"},
        {{}, "&lt;jdoc:include&gt;"},
        // The attributes in the order of their names; a value's "&" and "<" escaped once.
        {{{L"type", L"banner"}, {L"alt", L"a &amp; b < c"}},
         "&lt;jdoc:include alt=&quot;a &amp;amp; b &lt; c&quot; type=&quot;banner&quot;&gt;"},
        {{{L"Type", L"modules"}, {L"name", L"left"}}, "&lt;jdoc:include Type=&quot;modules&quot; name=&quot;left&quot;&gt;"},
    };
    Vellum::CVellumJDocConvertor convertor(&Builder());
    for (const SCase& c : aCases)
        EXPECT_EQ(Narrow(convertor.Convert(Statement(c.aAttributes))), c.szOut);
}

// The content area is the template's override of the layout's view, else the site's view, else
// a heading; a view that holds the content area itself shows it once.
TEST_F(VellumConv, TheContentAreaFollowsEachLayout)
{
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    Vellum::SJDocStatement component;
    component.m_attributes[L"type"].m_name = L"type";
    component.m_attributes[L"type"].m_value = L"component";
    Vellum::CVellumJDocConvertor convertor(&Builder());
    const char* const kHeading = "<h1 class=\"componentheading\">JDoc Component</h1><div class=\"blog\"></div>";
    const std::pair<const wchar_t*, std::string> aCases[] = {
        {L"frontpage", "<div class=\"blog\">PAGE TITLE\n<h2>ITEM TITLE</h2>\n</div>\n"},
        {L"article", "<div class=\"article\">ITEM TITLE\n<p>override ITEM TEXT</p>\n</div>\n"},
        {L"category", "<div class=\"cat\"><span>JDoc Statement</span></div>\n"},
        {L"section", "<div class=\"section\">ITEM SECTION</div>\n"},
        {L"archive", kHeading},
    };
    for (const auto& [szLayout, sOut] : aCases)
    {
        m_layout.m_sLayout = szLayout;
        BuildOf(index.Path());
        ASSERT_EQ(Builder().GetLayout(), szLayout);
        EXPECT_EQ(Narrow(convertor.Convert(component)), sOut) << Narrow(szLayout);
    }
    // No layout chosen is the front page.
    m_layout.m_sLayout.clear();
    BuildOf(index.Path());
    EXPECT_EQ(Builder().GetLayout(), L"frontpage");
}

// ---- The builder ------------------------------------------------------------------------------

using VellumPreview = VellumPreviewTest;

// The offset of a (column, line) place in a text whose lines end with "\n"; npos past its end.
std::size_t OffsetOf(const std::wstring& sText, const CTextPoint& pt)
{
    std::size_t nStart = 0;
    for (int y = 0; y < pt.y; ++y)
    {
        nStart = sText.find(L'\n', nStart);
        if (nStart == std::wstring::npos)
            return nStart;
        ++nStart;
    }
    const std::size_t nLineEnd = std::min(sText.find(L'\n', nStart), sText.size());
    return nStart + pt.x <= nLineEnd ? nStart + pt.x : std::wstring::npos;
}

std::wstring Stretch(const std::wstring& sText, const CTextPoint& from, const CTextPoint& to)
{
    const std::size_t a = OffsetOf(sText, from), b = OffsetOf(sText, to);
    if (a == std::wstring::npos || b == std::wstring::npos || b < a)
        return L"<outside>";
    return sText.substr(a, b - a);
}

std::string Point(const CTextPoint& pt)
{
    return "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
}

// What must hold of a build's map over its page and its source: the entries cover the page in
// order, each starting where the one before ended, none empty; a copied entry's page text is its
// source text and its anchor its start; a generated one stands for a whole record of the source
// with an anchor inside it; and the copied stretches and the records cover the source in order
// (a silent block that gives nothing has no entry).
void ExpectMapTrue(const std::wstring& sPage, const std::wstring& sSource, const std::vector<SPreviewMapEntry>& aEntries,
                   const std::vector<Vellum::SPreviewRecord>& aRecords)
{
    CTextPoint page(0, 0), source(0, 0);
    std::size_t nRecord = 0;
    const auto SkipSilentTo = [&](const CTextPoint& target)
    {
        while (source != target && nRecord < aRecords.size() && aRecords[nRecord].Start() == source)
            source = aRecords[nRecord++].End();
    };
    for (std::size_t n = 0; n < aEntries.size(); ++n)
    {
        const SPreviewMapEntry& e = aEntries[n];
        const std::string sWhere = "entry " + std::to_string(n) + " page " + Point(e.m_pageStart) + "-" + Point(e.m_pageEnd);
        ASSERT_EQ(e.m_pageStart, page) << sWhere;
        ASSERT_LT(e.m_pageStart, e.m_pageEnd) << sWhere;
        const std::wstring sPageText = Stretch(sPage, e.m_pageStart, e.m_pageEnd);
        ASSERT_NE(sPageText, L"<outside>") << sWhere;
        page = e.m_pageEnd;
        if (e.m_nKind == SPreviewMapEntry::Copied)
        {
            SkipSilentTo(e.m_sourceStart);
            EXPECT_EQ(e.m_sourceStart, source) << sWhere;
            EXPECT_EQ(e.m_anchor, e.m_sourceStart) << sWhere;
            EXPECT_EQ(Narrow(sPageText), Narrow(Stretch(sSource, e.m_sourceStart, e.m_sourceEnd))) << sWhere;
            source = e.m_sourceEnd;
            continue;
        }
        ASSERT_EQ(e.m_nKind, SPreviewMapEntry::Generated) << sWhere;
        // A later output of the record just rendered, or the first of the next one.
        const bool bSameRecord = n > 0 && aEntries[n - 1].m_nKind == SPreviewMapEntry::Generated && nRecord > 0 &&
                                 aRecords[nRecord - 1].Start() == e.m_sourceStart && source == aRecords[nRecord - 1].End();
        if (!bSameRecord)
        {
            SkipSilentTo(e.m_sourceStart);
            ASSERT_LT(nRecord, aRecords.size()) << sWhere << " stands for no record";
            ASSERT_EQ(aRecords[nRecord].Start(), source) << sWhere;
            source = aRecords[nRecord++].End();
        }
        EXPECT_EQ(e.m_sourceStart, aRecords[nRecord - 1].Start()) << sWhere;
        EXPECT_EQ(e.m_sourceEnd, aRecords[nRecord - 1].End()) << sWhere;
        EXPECT_TRUE(e.m_sourceStart <= e.m_anchor && e.m_anchor < e.m_sourceEnd) << sWhere << " anchor " << Point(e.m_anchor);
    }
    CTextPoint end(0, 0);
    for (const wchar_t ch : sSource)
        end = ch == L'\n' ? CTextPoint(0, end.y + 1) : CTextPoint(end.x + 1, end.y);
    SkipSilentTo(end);
    EXPECT_EQ(OffsetOf(sPage, page), sPage.size()) << "the last entry ends the page";
    EXPECT_EQ(source, end) << "the stretches cover the source";
    EXPECT_EQ(nRecord, aRecords.size()) << "every record is passed";
}

std::string Describe(const Vellum::SPreviewFileNode& node, const std::wstring& sSite)
{
    std::string s = Narrow(node.m_sPath.substr(std::min(node.m_sPath.size(), sSite.size() + 1)));
    if (!node.m_aChildren.empty())
    {
        s += "[";
        for (std::size_t n = 0; n < node.m_aChildren.size(); ++n)
            s += (n ? " " : "") + Describe(node.m_aChildren[n], sSite);
        s += "]";
    }
    return s;
}

TEST_F(VellumPreview, TheFixtureTemplateBuildsToItsPageWithATrueMapAndItsIncludeTree)
{
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    int nBuilt = 0;
    const boost::signals2::scoped_connection built = Builder().sigBuilt.connect([&] { ++nBuilt; });
    const std::wstring sPage = BuildOf(index.Path());
    EXPECT_EQ(nBuilt, 1);
    EXPECT_EQ(Narrow(sPage), "<html>\n"
                             "<head> </head>\n"
                             "<body class=\"t1\">\n"
                             "&lt;jdoc:include type=&quot;message&quot;&gt;\n"
                             "<div><h3>Module at Pos left</h3> Module Content</div>\n"
                             "&lt;jdoc:include alt=&quot;a &amp;amp; b&quot; type=&quot;banner&quot;&gt;\n"
                             "<div id=\"main\"><div class=\"blog\">PAGE TITLE\n<h2>ITEM TITLE</h2>\n</div>\n</div>\n"
                             "<p class=\"item\">ITEM TEXT</p>\n\n"
                             "01&nbsp;January&nbsp;2000&nbsp;01:00\n"
                             "ITEM TITLE Hello\n"
                             "<span>PHP Block</span>\n"
                             "</body>\n"
                             "</html>\n");
    const std::vector<Vellum::SPhpBlock> aBlocks = Docs().GetBlocksKeeper()->GetBlocks(index.Path());
    const std::vector<Vellum::SJDocStatement> aStatements = Docs().GetJDocKeeper()->GetStatements(index.Path());
    ASSERT_EQ(aBlocks.size(), 6u);
    ASSERT_EQ(aStatements.size(), 5u);
    const std::vector<SPreviewMapEntry> aEntries = Builder().GetMapEntries();
    ExpectMapTrue(sPage, index.Text(), aEntries, Vellum::MergeBlocksAndStatements(aBlocks, aStatements));
    // The anchors: a statement's at the end of its tag name, a member chain's at its member, a
    // method call's at its arguments, a string's and a placeholder's at the block's start.
    const auto EntryOf = [&](const wchar_t* szPageText)
    {
        for (const SPreviewMapEntry& e : aEntries)
            if (Stretch(sPage, e.m_pageStart, e.m_pageEnd) == szPageText)
                return e;
        ADD_FAILURE() << "no entry for " << Narrow(szPageText);
        return SPreviewMapEntry();
    };
    EXPECT_EQ(EntryOf(L"<div><h3>Module at Pos left</h3> Module Content</div>").m_anchor, CTextPoint(13, 4));
    EXPECT_EQ(EntryOf(L"t1").m_anchor, CTextPoint(31, 2));
    EXPECT_EQ(EntryOf(L"01&nbsp;January&nbsp;2000&nbsp;01:00").m_anchor, CTextPoint(20, 8));
    EXPECT_EQ(EntryOf(L"Hello").m_anchor, CTextPoint(34, 9));
    const SPreviewMapEntry placeholder = EntryOf(L"<span>PHP Block</span>");
    EXPECT_EQ(placeholder.m_anchor, CTextPoint(0, 10));
    EXPECT_EQ(placeholder.m_sourceEnd, CTextPoint(15, 10));
    EXPECT_EQ(Builder().GetTemplateName(), L"t1");
    EXPECT_EQ(Builder().GetTemplateFolder(), m_site.Path("templates/t1"));
    EXPECT_EQ(Builder().GetTemplateUrl(), L"file://" + m_site.Path("templates/t1"));
    EXPECT_EQ(Builder().GetCurrentFile(), index.Path());
    const std::wstring sSite = m_site.Folder();
    EXPECT_EQ(Describe(Builder().GetIncludeTree(), sSite),
              "[components/com_content/views/frontpage/tmpl/default.php[components/com_content/views/frontpage/tmpl/"
              "default_item.php] templates/t1/index_item.php]");
    EXPECT_EQ(Builder().GetIncludeTree().m_aChildren.at(0).m_sName, L"default.php");
    // With the article layout the override and its own sub-template are what the page holds.
    m_layout.m_sLayout = L"article";
    EXPECT_NE(BuildOf(index.Path()).find(L"<div class=\"article\">ITEM TITLE\n<p>override ITEM TEXT</p>\n</div>"),
              std::wstring::npos);
    EXPECT_EQ(nBuilt, 2);
    EXPECT_EQ(Describe(Builder().GetIncludeTree(), sSite),
              "[templates/t1/html/com_content/article/default.php[templates/t1/html/com_content/article/default_item.php] "
              "templates/t1/index_item.php]");
}

// The files the page pulls in need not be open: a file no consumer has read is parsed from disk
// for the build; one open in the editor is rendered from its text there, unsaved changes included.
TEST_F(VellumPreview, IncludedFilesComeFromDiskOrFromTheirOpenDocument)
{
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    const std::wstring sItem = m_site.Path("components/com_content/views/frontpage/tmpl/default_item.php");
    ASSERT_FALSE(Docs().GetBlocksKeeper()->Has(sItem));
    std::wstring sPage = BuildOf(index.Path());
    EXPECT_NE(sPage.find(L"<div id=\"main\"><div class=\"blog\">PAGE TITLE\n<h2>ITEM TITLE</h2>\n</div>\n</div>\n"
                         L"<p class=\"item\">ITEM TEXT</p>\n"),
              std::wstring::npos)
        << Narrow(sPage);
    EXPECT_EQ(Describe(Builder().GetIncludeTree(), m_site.Folder()),
              "[components/com_content/views/frontpage/tmpl/default.php[components/com_content/views/frontpage/tmpl/"
              "default_item.php] templates/t1/index_item.php]");
    const CTemplateView& item = Open(sItem);
    item.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<em>edited</em>");
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const auto aBlocks = Docs().GetBlocksKeeper()->GetBlocks(sItem);
            return aBlocks.size() == 1 && aBlocks[0].m_start == CTextPoint(19, 0);
        },
        20000))
        << "the pass after the edit";
    sPage = BuildOf(index.Path());
    EXPECT_NE(sPage.find(L"PAGE TITLE\n<em>edited</em><h2>ITEM TITLE</h2>\n</div>"), std::wstring::npos) << Narrow(sPage);
}

// A view holding the content area itself renders once: the inner area is the statement's
// placeholder and the tree holds the file once.
TEST_F(VellumPreview, AFileIncludingItselfRendersOnce)
{
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    m_layout.m_sLayout = L"category";
    const std::wstring sPage = BuildOf(index.Path());
    EXPECT_NE(sPage.find(L"<div id=\"main\"><div class=\"cat\"><span>JDoc Statement</span></div>\n</div>"), std::wstring::npos)
        << Narrow(sPage);
    EXPECT_EQ(Describe(Builder().GetIncludeTree(), m_site.Folder()),
              "[templates/t1/html/com_content/category/default.php templates/t1/index_item.php]");
    // Built on its own, the file is the one on the stack.
    const std::wstring sCategory = m_site.Path("templates/t1/html/com_content/category/default.php");
    EXPECT_EQ(Narrow(BuildOf(sCategory)), "<div class=\"cat\"><span>JDoc Statement</span></div>\n");
    EXPECT_TRUE(Builder().GetIncludeTree().m_aChildren.empty());
    ExpectMapTrue(BuildOf(sCategory), m_aViews.at(3)->Text(), Builder().GetMapEntries(),
                  Vellum::MergeBlocksAndStatements(Docs().GetBlocksKeeper()->GetBlocks(sCategory),
                                                   Docs().GetJDocKeeper()->GetStatements(sCategory)));
}

// A file no parser document has: an empty page, map and tree, no template, and the listeners told.
TEST_F(VellumPreview, APathWithoutAParserDocumentBuildsNothingAndClearsTheLastBuild)
{
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    ASSERT_FALSE(BuildOf(index.Path()).empty());
    ASSERT_FALSE(Builder().GetMapEntries().empty());
    ASSERT_FALSE(Builder().GetIncludeTree().m_aChildren.empty());
    int nBuilt = 0;
    const boost::signals2::scoped_connection built = Builder().sigBuilt.connect([&] { ++nBuilt; });
    for (const std::wstring& sPath : {m_site.Path("templates/t1/closed.php"), std::wstring()})
    {
        EXPECT_EQ(BuildOf(sPath), L"");
        EXPECT_TRUE(Builder().GetMapEntries().empty());
        EXPECT_EQ(Builder().GetIncludeTree(), Vellum::SPreviewFileNode());
        EXPECT_EQ(Builder().GetTemplateName(), L"");
        EXPECT_EQ(Builder().GetCurrentFile(), L"");
    }
    EXPECT_EQ(nBuilt, 2);
    // A template without a block or a statement is an empty page.
    m_site.Write("templates/t1/plain.php", "<p>plain</p>\n");
    const CTemplateView& plain = Open(m_site.Path("templates/t1/plain.php"));
    EXPECT_EQ(BuildOf(plain.Path()), L"");
    EXPECT_EQ(nBuilt, 3);
    EXPECT_EQ(Builder().GetTemplateName(), L"t1");
}

// A path without a templates folder is its own template folder, with no name.
TEST_F(VellumPreview, AFileOutsideATemplatesFolderIsItsOwnTemplateFolder)
{
    const std::wstring sPath = m_site.Path("components/com_content/views/section/tmpl/default.php");
    Open(sPath);
    EXPECT_EQ(Narrow(BuildOf(sPath)), "<div class=\"section\">ITEM SECTION</div>\n");
    EXPECT_EQ(Builder().GetTemplateFolder(), sPath);
    EXPECT_EQ(Builder().GetTemplateName(), L"");
}

// Fragments of a template, each a whole construct, with the page text each one gives.
struct SFragment
{
    const wchar_t* szSource;
    const wchar_t* szPage;
    int nBlocks;
    int nStatements;
};

const SFragment kFragments[] = {
    {L"plain text ", L"plain text ", 0, 0},
    {L"two\nlines\n", L"two\nlines\n", 0, 0},
    {L"</p>", L"</p>", 0, 0},
    {L"<?php echo $this->item->title; ?>", L"ITEM TITLE", 1, 0},
    {L"<?php echo 'Hi'; ?>", L"Hi", 1, 0},
    {L"<?php foo(); ?>", L"<span>PHP Block</span>", 1, 0},
    {L"<?php\necho $this->item->text;\n?>", L"ITEM TEXT", 1, 0},
    {L"<jdoc:include type=\"modules\" name=\"left\" />", L"<div><h3>Module at Pos left</h3> Module Content</div>", 0, 1},
    {L"<jdoc:include type=\"message\" />", L"&lt;jdoc:include type=&quot;message&quot;&gt;", 0, 1},
};

// Edits typed into the open template, unsaved, in a seeded random order: after each pass the
// next build is the page of the text as it is now, and its map stays true.
TEST_F(VellumPreview, RandomEditsKeepThePageAndItsMapTrueToTheEditorsText)
{
    m_site.Write("templates/t1/edited.php", "<html>\n");
    const CTemplateView& view = Open(m_site.Path("templates/t1/edited.php"));
    std::mt19937 random(186);
    // The model: the fragments the text holds after its first line, in order.
    std::vector<int> aModel;
    const auto PlaceOf = [&](std::size_t nFragments)
    {
        std::wstring sText = L"<html>\n";
        for (std::size_t n = 0; n < nFragments; ++n)
            sText += kFragments[aModel[n]].szSource;
        const std::size_t nLastBreak = sText.rfind(L'\n');
        return CTextPoint(static_cast<int>(sText.size() - nLastBreak - 1),
                          static_cast<int>(std::count(sText.begin(), sText.end(), L'\n')));
    };
    constexpr int kFragmentKinds = static_cast<int>(std::size(kFragments));
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const bool bInsert = aModel.size() < 3 || random() % 3 != 0;
        const std::size_t nAt = random() % (aModel.size() + (bInsert ? 1 : 0));
        const CTextPoint from = PlaceOf(nAt);
        if (bInsert)
        {
            const int nKind = static_cast<int>(random() % kFragmentKinds);
            view.Replace(from, from, kFragments[nKind].szSource);
            aModel.insert(aModel.begin() + static_cast<std::ptrdiff_t>(nAt), nKind);
        }
        else
        {
            const CTextPoint to = PlaceOf(nAt + 1);
            view.Replace(from, to, L"");
            aModel.erase(aModel.begin() + static_cast<std::ptrdiff_t>(nAt));
        }
        // The records of the text as it is now: each construct's start where the model puts it.
        std::vector<CTextPoint> aBlockStarts, aStatementStarts;
        for (std::size_t n = 0; n < aModel.size(); ++n)
        {
            const SFragment& fragment = kFragments[aModel[n]];
            if (fragment.nBlocks)
                aBlockStarts.push_back(PlaceOf(n));
            if (fragment.nStatements)
                aStatementStarts.push_back(PlaceOf(n));
        }
        const auto Starts = [](const auto& aRecords)
        {
            std::vector<CTextPoint> aStarts;
            for (const auto& record : aRecords)
                aStarts.push_back(record.m_start);
            return aStarts;
        };
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return Starts(Docs().GetBlocksKeeper()->GetBlocks(view.Path())) == aBlockStarts &&
                       Starts(Docs().GetJDocKeeper()->GetStatements(view.Path())) == aStatementStarts;
            },
            20000))
            << "the pass after step " << nStep;
        const std::wstring sPage = BuildOf(view.Path());
        const std::wstring sSource = view.Text();
        if (aBlockStarts.empty() && aStatementStarts.empty())
        {
            EXPECT_EQ(sPage, L"") << "step " << nStep;
            continue;
        }
        const std::vector<Vellum::SPhpBlock> aBlocks = Docs().GetBlocksKeeper()->GetBlocks(view.Path());
        // A block followed by an opening tag is silent: its placeholder is left out.
        std::wstring sExpected = L"<html>\n";
        for (std::size_t n = 0, nBlock = 0; n < aModel.size(); ++n)
        {
            const SFragment& fragment = kFragments[aModel[n]];
            const bool bSilent = fragment.nBlocks && aBlocks.at(nBlock++).m_bSilent;
            sExpected += bSilent && std::wstring(fragment.szPage) == L"<span>PHP Block</span>" ? L"" : fragment.szPage;
        }
        ASSERT_EQ(Narrow(sPage), Narrow(sExpected)) << "step " << nStep;
        const std::vector<Vellum::SJDocStatement> aStatements = Docs().GetJDocKeeper()->GetStatements(view.Path());
        ExpectMapTrue(sPage, sSource, Builder().GetMapEntries(), Vellum::MergeBlocksAndStatements(aBlocks, aStatements));
        if (HasFailure())
            FAIL() << "at step " << nStep;
        // Both lookups find each entry from a place inside it.
        const QM::PluginKit::CPreviewMap map(Builder().GetMapEntries());
        for (std::size_t n = 0; n < map.Entries().size(); ++n)
        {
            const SPreviewMapEntry& e = map.Entries()[n];
            EXPECT_EQ(map.FindByPage(e.m_pageStart), static_cast<int>(n));
            const int nBySource = map.FindBySource(e.m_sourceStart);
            ASSERT_GE(nBySource, 0);
            EXPECT_EQ(map.Entries()[nBySource].m_sourceStart, e.m_sourceStart);
            EXPECT_LE(nBySource, static_cast<int>(n)) << "the first stretch of a construct answers";
        }
        // Past the page's end and the source's end no entry answers.
        EXPECT_EQ(map.FindByPage(map.Entries().back().m_pageEnd), -1);
        EXPECT_EQ(map.FindBySource(CTextPoint(0, static_cast<int>(std::count(sSource.begin(), sSource.end(), L'\n')) + 1)), -1);
    }
}

// ---- The templates in the preview ----------------------------------------------------------------

using VellumWB = VellumPreviewTest;
using VellumTplFiles = VellumPreviewTest;

Vellum::CVellumThemeWBManager* WBManager()
{
    auto* pPlugin = dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
    return pPlugin ? pPlugin->GetWBManager() : nullptr;
}

// Which files of the open site are templates the preview takes over.
TEST_F(VellumWB, TheSitesTemplatesAndComponentViewsAreTaken)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr) << "registered with the preview's inspector manager";
    EXPECT_TRUE(pManager->IsVellumSite());
    const std::wstring sSite = m_site.Folder();
    const struct
    {
        std::wstring sPath;
        bool bTaken;
    } aCases[] = {
        {sSite + L"/templates/t1/index.php", true},
        {sSite + L"/administrator/templates/a/index.php", true},
        {sSite + L"/components/com_content/views/article/tmpl/default.php", true},
        {sSite + L"/templates/t1/index.php.bak", false},
        {sSite + L"/templates/old.php/index.php", false},
        {sSite + L"/templates/t1/index.html", false},
        {sSite + L"/configuration.php", false},
        {m_site.Outside(), false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(pManager->IsTemplateFile(c.sPath), c.bTaken) << Narrow(c.sPath);
}

// The template open in the editor is attached: its preview page is the builder's page in a
// private file, and the inspector maps the module box to its statement and the copied div back
// to the page; a PHP file that is no template is not taken.
TEST_F(VellumWB, ATemplateShowsItsPageAndTheInspectorMapsItsElements)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    const CTemplateView& outside = *m_aViews[m_aViews.size() - 2];
    ASSERT_EQ(outside.Path(), m_site.Outside());
    EXPECT_FALSE(pManager->AttachDocument(outside.Doc()));
    EXPECT_EQ(pManager->GetPage(), nullptr);
    ASSERT_TRUE(pManager->AttachDocument(index.Doc()));
    std::unique_ptr<QM::PagePeek::IHTMLPreviewHandlerWraper> pPreview(pManager->CreatePreviewHandler(index.Doc()));
    std::unique_ptr<QM::PagePeek::IHTMLInspectorHandlerWraper> pInspector(pManager->CreateInspectorHandler(index.Doc()));
    ASSERT_NE(pPreview, nullptr);
    ASSERT_NE(pInspector, nullptr);
    std::wstring sUrl;
    pPreview->GetPreviewUrl(sUrl);
    const std::wstring sPagePath = pManager->GetPage()->GetTempPath();
    EXPECT_EQ(sUrl, Win::Path::FileUrlOfPath(sPagePath));
    EXPECT_NE(sPagePath.find(L"/Plugins/Vellum/preview/"), std::wstring::npos) << Narrow(sPagePath);
    EXPECT_EQ(sPagePath.find(m_site.Folder()), std::wstring::npos) << "not in the site";
    const std::wstring sPage = pInspector->GetAllText();
    const std::size_t nBox = sPage.find(L"<div><h3>Module at Pos left");
    ASSERT_NE(nBox, std::wstring::npos) << Narrow(sPage);
    std::ifstream in(Narrow(sPagePath), std::ios::binary);
    const std::string sFile((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(sFile, "\xEF\xBB\xBF" + Narrow(sPage));

    // The box's place in the page: its line and column.
    const CTextPoint box(static_cast<int>(nBox - sPage.rfind(L'\n', nBox) - 1),
                         static_cast<int>(std::count(sPage.begin(), sPage.begin() + static_cast<std::ptrdiff_t>(nBox), L'\n')));
    QM::SyntaxParser::CIterator position(-1, -1);
    pInspector->MapToSourcePosition(position, box.x, box.y);
    const std::wstring sLine4 = L"<jdoc:include type=\"modules\" name=\"left\" style=\"xhtml\" />";
    ASSERT_EQ(index.Text().substr(index.Text().find(sLine4), 5), L"<jdoc");
    EXPECT_EQ(position, CTextPoint(13, 4)) << "the statement's anchor: after \"jdoc:include\"";
    pInspector->MapFromSourcePosition(position, 15, 4);
    EXPECT_EQ(position, CTextPoint(box.x + 1, box.y)) << "the statement's place gives the box (its name)";
    // "<div id=\"main\">" on line 6 of the template is copied: a place inside it gives the div.
    pInspector->MapFromSourcePosition(position, 3, 6);
    const std::size_t nMain = sPage.find(L"<div id=\"main\">");
    ASSERT_NE(nMain, std::wstring::npos);
    EXPECT_EQ(position, CTextPoint(static_cast<int>(nMain - sPage.rfind(L'\n', nMain)),
                                   static_cast<int>(std::count(sPage.begin(), sPage.begin() + static_cast<std::ptrdiff_t>(nMain), L'\n'))));
    pInspector.reset();
    pPreview.reset();
    EXPECT_TRUE(Win::EntryExists(sPagePath)) << "the manager still holds the page";
    EXPECT_FALSE(pManager->AttachDocument(outside.Doc()));
    EXPECT_FALSE(Win::EntryExists(sPagePath)) << "the page goes with the last holder";
}

// ---- The template in the inspector --------------------------------------------------------------

// The inspector of a template's frame as the program builds it, shown straight from the code
// (the preview never asked for the page): its panes and its page are the page the builder makes,
// a real click on an element of it puts the template's caret where that element comes from, the
// caret moved into copied markup frames that element, and text typed into the template reaches
// the inspector's page after its parse.
class VellumInspect : public VellumPreviewTest, protected CmsInspectorTest::CCmsInspection
{
protected:
    VellumInspect() : CCmsInspection(Host().Get()) {}
    bool Inspect(const CTemplateView& view, const std::wstring& sText) { return CCmsInspection::Inspect(view.Doc(), sText); }
};

TEST_F(VellumInspect, TheInspectorShowsTheBuiltPageAndMapsPicksAndTheCaretThroughTheTemplate)
{
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    ASSERT_TRUE(Inspect(index, L"Module at Pos left"));
    // The page's source pane reads the builder's page, not the template.
    QM::PagePeek::CHTMLCodeContent* pCode = Storage()->GetHTMLCodeManager()->GetHTMLContent();
    const std::wstring sPage = pCode->GetAllText();
    EXPECT_NE(sPage.find(L"<div><h3>Module at Pos left"), std::wstring::npos) << Narrow(sPage);
    EXPECT_EQ(sPage.find(L"<?php"), std::wstring::npos) << "no template code in the page";
    EXPECT_EQ(Script(L"document.getElementById('main') ? 'y' : 'n'"), L"y") << "the copied div is in the page";

    // A click on the module box: the caret goes to its statement (after "jdoc:include").
    const std::shared_ptr<QM::PagePeek::CHtmlElementWraped> pBox = ElementStarting(L"H3", L"Module at Pos left");
    ASSERT_NE(pBox, nullptr) << Narrow(Script(L"document.body.innerHTML"));
    index.Caret(CTextPoint(0, 0));
    Click(*pBox);
    EXPECT_TRUE(PumpUntil([&] { return HostTest::CaretOf(index.Doc()) == CTextPoint(13, 4); }, 10000))
        << "the caret at " << HostTest::CaretOf(index.Doc()).x << "," << HostTest::CaretOf(index.Doc()).y;

    // The caret put into the copied <div id="main"> (line 6): the page frames that div.
    index.Caret(CTextPoint(3, 6));
    EXPECT_TRUE(PumpUntil([&] { return FramedId() == L"main"; }, 10000)) << "framed: " << Narrow(FramedId());

    // Text typed into the template after it was opened reaches the inspector's page.
    index.Caret(CTextPoint(0, 11));
    auto* pView = dynamic_cast<CQuillmereView*>(index.Doc()->GetActiveView());
    ASSERT_NE(pView, nullptr);
    pView->GetWidget()->activateWindow();
    pView->SetFocus();
    QTest::keyClicks(pView->GetWidget(), QStringLiteral("<p id=\"typed\">Typed after opening</p>"));
    ASSERT_NE(index.Text().find(L"<p id=\"typed\">Typed after opening</p>"), std::wstring::npos) << Narrow(index.Text());
    EXPECT_TRUE(PageShows(L"Typed after opening"));
    // The page follows the last parse of what was typed (the editor closed the tag as it was
    // typed): the line as the template has it now is the page's.
    const std::wstring sText = index.Text();
    const std::size_t nLine = sText.find(L"<p id=\"typed\">");
    const std::wstring sLine = sText.substr(nLine, sText.find(L'\n', nLine) - nLine);
    EXPECT_TRUE(PumpUntil([&] { return pCode->GetAllText().find(sLine) != std::wstring::npos; }, 20000))
        << Narrow(sLine) << " in " << Narrow(pCode->GetAllText());
    // And a click on it finds the place it was typed at.
    const std::shared_ptr<QM::PagePeek::CHtmlElementWraped> pTyped = ElementStarting(L"P", L"Typed after opening");
    ASSERT_NE(pTyped, nullptr);
    Click(*pTyped);
    EXPECT_TRUE(PumpUntil([&] { return HostTest::CaretOf(index.Doc()).y == 11; }, 10000))
        << "the caret at " << HostTest::CaretOf(index.Doc()).x << "," << HostTest::CaretOf(index.Doc()).y;
    m_pFrame->SwitchToGroup(0);
}

// A layout chosen in the "Preview" box while the inspector is shown: the inspector's page shows the
// content area of that view at once.
TEST_F(VellumInspect, ALayoutChosenWhileInspectingShowsItsViewInTheInspectorsPage)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    Builder().SetLayoutSource(&pManager->GetButtons());
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    QM::IBCG::IBCGComboBoxHL* pCombo = pManager->GetButtons().ComboOf(index.Doc());
    ASSERT_NE(pCombo, nullptr);
    const auto Choose = [&](const wchar_t* szLayout)
    {
        ASSERT_TRUE(pCombo->SelectItem(szLayout));
        pCombo->NotifySelection();
    };
    Choose(L"frontpage");
    ASSERT_TRUE(Inspect(index, L"ITEM TITLE"));
    EXPECT_EQ(Script(L"document.querySelector('div.article') ? 'y' : 'n'"), L"n");
    Choose(L"article");
    EXPECT_TRUE(PumpUntil([&] { return Script(L"document.querySelector('div.article') ? 'y' : 'n'") == L"y"; }, 20000))
        << Narrow(Script(L"document.body.innerHTML"));
    EXPECT_NE(Storage()->GetHTMLCodeManager()->GetHTMLContent()->GetAllText().find(L"<div class=\"article\">"),
              std::wstring::npos);
    // The layout chosen last is where the next template's box starts: the first one again.
    Choose(L"frontpage");
    m_pFrame->SwitchToGroup(0);
    Builder().SetLayoutSource(&m_layout);
}

// A template opened while its site's project was closed: its frame is built and no manager takes
// it; once the project opens, the frame gets the layout box and its inspector the built page.
TEST_F(VellumInspect, ATemplateOpenedBeforeItsSiteIsTakenOnceTheSiteOpens)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    Project().CloseProject(false);
    Pump();
    const HostTest::CParsedView early(::Host(), m_site.Path("templates/t1/index.php"));
    early.Doc()->Activate();
    ASSERT_TRUE(PumpUntil([&] { return UI() && UI()->FindFrameStorageOf(early.Doc()) != nullptr; }, 10000))
        << "the template's frame was built";
    EXPECT_EQ(pManager->GetButtons().ComboOf(early.Doc()), nullptr) << "no site: not taken";

    Project().OpenProject(m_site.Path("site.qmpprj"));
    ASSERT_TRUE(Docs().IsSite());
    EXPECT_TRUE(PumpUntil([&] { return pManager->GetButtons().ComboOf(early.Doc()) != nullptr; }, 10000))
        << "the frame's toolbar got the layout box";
    early.WaitForTheParse();
    ASSERT_TRUE(PumpUntil([&] { return Docs().GetJDocKeeper()->Has(early.Doc()->GetPathName()); }, 20000));
    OpenTheSite();
    const CTemplateView index(m_site.Path("templates/t1/index.php"));
    ASSERT_EQ(index.Doc(), early.Doc());
    ASSERT_TRUE(Inspect(index, L"Module at Pos left"));
    m_pFrame->SwitchToGroup(0);
}

// The "Preview" box of a template's frame: the five layouts, the one chosen last at the start;
// a confirmed choice renders the content area with that view, and a template opened after starts
// at it; the box goes with its document.
TEST_F(VellumWB, TheLayoutBoxChoosesTheViewOfTheContentArea)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    // The fixture's own layout source stands aside: the box is the builder's.
    Builder().SetLayoutSource(&pManager->GetButtons());
    OpenTheSite();
    const CTemplateView& index = Open(m_site.Path("templates/t1/index.php"));
    QM::IBCG::IBCGComboBoxHL* pCombo = pManager->GetButtons().ComboOf(index.Doc());
    ASSERT_NE(pCombo, nullptr) << "the box in the template frame's mode toolbar";
    EXPECT_EQ(pCombo->GetText(), L"frontpage");
    for (const wchar_t* szLayout : {L"frontpage", L"archive", L"article", L"category", L"section"})
        EXPECT_GE(pCombo->FindItem(szLayout), 0) << Narrow(szLayout);
    const CTemplateView& outside = *m_aViews[m_aViews.size() - 2];
    ASSERT_EQ(outside.Path(), m_site.Outside());
    EXPECT_EQ(pManager->GetButtons().ComboOf(outside.Doc()), nullptr) << "a file outside the site has no box";
    ASSERT_TRUE(pManager->AttachDocument(index.Doc()));
    EXPECT_NE(pManager->GetPage()->Render().find(L"<h2>ITEM TITLE</h2>"), std::wstring::npos) << "the frontpage view";

    int nChanged = 0;
    const boost::signals2::scoped_connection changed =
        pManager->GetButtons().sigLayoutChanged.connect([&] { ++nChanged; });
    ASSERT_TRUE(pCombo->SelectItem(L"article"));
    pCombo->NotifySelection();
    EXPECT_EQ(nChanged, 1);
    EXPECT_EQ(pManager->GetButtons().GetLayout(), L"article");
    EXPECT_EQ(pManager->GetButtons().GetLayoutOf(index.Doc()), L"article");
    const std::wstring sPage = pManager->GetPage()->Render();
    EXPECT_NE(sPage.find(L"<div class=\"article\">"), std::wstring::npos) << Narrow(sPage);

    // A template opened now starts at the layout chosen last.
    m_site.Write("templates/t1/other.php", "<p><jdoc:include type=\"component\" /></p>\n");
    const CTemplateView& other = Open(m_site.Path("templates/t1/other.php"));
    QM::IBCG::IBCGComboBoxHL* pOther = pManager->GetButtons().ComboOf(other.Doc());
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pOther->GetText(), L"article");
    QM::SDK::IDocument* pOtherDoc = other.Doc();
    m_aViews.pop_back();
    Host().Get().GetDocManager()->CloseAll()->Close();
    Pump();
    EXPECT_EQ(pManager->GetButtons().ComboOf(pOtherDoc), nullptr) << "the box goes with its document";
    Builder().SetLayoutSource(&m_layout);
}

// The template files popup's lines: a template never previewed has the empty top line and "There
// is no files"; a file pulled in twice at one level shows once there, and again where a file
// below pulls it in.
TEST_F(VellumWB, TheFilesListShowsWhatTheLastRenderingPulledIn)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    Vellum::CVellumThemeFilesKeeper* pFiles = pManager->GetFilesKeeper();
    ASSERT_NE(pFiles, nullptr);
    using Row = Vellum::CVellumThemeFilesKeeper::SRow;
    const std::wstring sTwice = m_site.Path("templates/t1/twice.php");
    EXPECT_EQ(pFiles->RowsOf(sTwice), (std::vector<Row>{{L"", L"", 0}, {L"There is no files", L"", 1}}));
    m_site.Write("templates/t1/twice.php", "<?php echo $this->loadTemplate('nest_item'); ?>\n"
                                           "<?php echo $this->loadTemplate('nest_item'); ?>\n"
                                           "<?php echo $this->loadTemplate('nest'); ?>\n");
    m_site.Write("templates/t1/twice_nest.php", "<div><?php echo $this->loadTemplate('item'); ?></div>\n");
    m_site.Write("templates/t1/twice_nest_item.php", "<p><?php echo $this->item->text; ?></p>\n");
    const CTemplateView& twice = Open(sTwice);
    ASSERT_TRUE(pManager->AttachDocument(twice.Doc()));
    pManager->GetPage()->Render();
    const std::wstring sItem = m_site.Path("templates/t1/twice_nest_item.php");
    const std::wstring sNest = m_site.Path("templates/t1/twice_nest.php");
    EXPECT_EQ(pFiles->RowsOf(sTwice), (std::vector<Row>{{L"", L"", 0},
                                                        {L"twice_nest_item.php", sItem, 1},
                                                        {L"twice_nest.php", sNest, 1},
                                                        {L"twice_nest_item.php", sItem, 2}}));
    EXPECT_EQ(pFiles->TreeOf(sTwice), Builder().GetIncludeTree()) << "the tree of the last rendering";
}

// The popup over the list: above the point it is given, moved left at the main window's right
// edge, each file's tip its path; a double-click's action opens a file and does nothing on "There
// is no files"; the popup hides when it loses the activation.
TEST_F(VellumTplFiles, ThePopupShowsTheFilesAboveThePointAndOpensOne)
{
    Vellum::CVellumThemeWBManager* pManager = WBManager();
    ASSERT_NE(pManager, nullptr);
    Vellum::CVellumThemeFilesKeeper* pFiles = pManager->GetFilesKeeper();
    m_site.Write("templates/t1/one.php", "<?php echo $this->loadTemplate('part'); ?>\n");
    m_site.Write("templates/t1/one_part.php", "<p><?php echo $this->item->text; ?></p>\n");
    const CTemplateView& one = Open(m_site.Path("templates/t1/one.php"));
    ASSERT_TRUE(pManager->AttachDocument(one.Doc()));
    pManager->GetPage()->Render();
    ASSERT_EQ(Host().Get().GetDocManager()->GetActiveDocument(), one.Doc());
    Win::CWnd* pMain = Win::CApp::Get()->GetMainWnd();
    ASSERT_NE(pMain, nullptr);
    Win::RECT rcFrame = pMain->GetClientRect();
    pMain->ClientToScreen(&rcFrame);

    pFiles->ShowFiles(rcFrame.left + 10, rcFrame.top + 300);
    Vellum::CVellumThemeFilesWndCtr* pPopup = pFiles->GetPopup();
    ASSERT_NE(pPopup, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pPopup->IsWindowVisible(); }, 5000)) << "the popup shown";
    Vellum::CVellumThemeFilesWnd& tree = pPopup->Tree();
    EXPECT_EQ(tree.GetCount(), 2) << "the top line and the file";
    const Win::HTREEITEM hTop = tree.GetRootItem();
    const Win::HTREEITEM hPart = tree.GetChildItem(hTop);
    ASSERT_NE(hPart, nullptr);
    EXPECT_EQ(tree.GetItemText(hPart), L"one_part.php");
    EXPECT_EQ(tree.GetItemToolTip(hPart), m_site.Path("templates/t1/one_part.php")) << "the whole path";
    EXPECT_EQ(tree.GetItemToolTip(hTop), L"");
    // Placed as asked, then moved left to the main window's right edge.
    ASSERT_TRUE(PumpUntil([&] { return pPopup->GetWindowRect().left == rcFrame.left + 10; }, 5000))
        << pPopup->GetWindowRect().left << " for " << rcFrame.left + 10;
    pFiles->ShowFiles(rcFrame.right - 50, rcFrame.top + 300);
    EXPECT_TRUE(PumpUntil([&] { return pPopup->GetWindowRect().right == rcFrame.right; }, 5000))
        << pPopup->GetWindowRect().right << " for " << rcFrame.right;

    // The activation lost: hidden.
    pPopup->SendMessage(Win::WM_ACTIVATE, Win::WA_INACTIVE, 0);
    EXPECT_FALSE(pPopup->IsWindowVisible());

    // A file a template never pulled in: "There is no files", whose double-click does nothing.
    const CTemplateView& plain = Open(m_site.Path("templates/t1/index_item.php"));
    ASSERT_EQ(Host().Get().GetDocManager()->GetActiveDocument(), plain.Doc());
    pFiles->ShowFiles(rcFrame.left + 10, rcFrame.top + 300);
    ASSERT_EQ(tree.GetCount(), 2);
    const Win::HTREEITEM hNone = tree.GetChildItem(tree.GetRootItem());
    EXPECT_EQ(tree.GetItemText(hNone), L"There is no files");
    const int nOpen = Host().Get().GetDocManager()->GetOpenDocumentCount();
    tree.OpenItem(hNone);
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), nOpen);
    EXPECT_TRUE(pPopup->IsWindowVisible());
    // The file of the first list opens.
    pFiles->ShowFiles(rcFrame.left + 10, rcFrame.top + 300);
    const std::wstring sPart = m_site.Path("templates/t1/one_part.php");
    // The manager answers an exception for a path it does not hold.
    const auto IsOpen = [&](const std::wstring& sPath)
    {
        try
        {
            return Host().Get().GetDocManager()->FindDocument(sPath) != nullptr;
        }
        catch (const std::exception&)
        {
            return false;
        }
    };
    EXPECT_FALSE(IsOpen(sPart));
    m_aViews.clear();
    Host().Get().GetDocManager()->CloseAll()->Close();
    Pump();
    const CTemplateView& again = Open(m_site.Path("templates/t1/one.php"));
    ASSERT_EQ(Host().Get().GetDocManager()->GetActiveDocument(), again.Doc());
    pFiles->ShowFiles(rcFrame.left + 10, rcFrame.top + 300);
    tree.OpenItem(tree.GetChildItem(tree.GetRootItem()));
    EXPECT_TRUE(IsOpen(sPart)) << "opened in the editor";
    EXPECT_FALSE(pPopup->IsWindowVisible()) << "hidden after opening";
}

} // namespace
