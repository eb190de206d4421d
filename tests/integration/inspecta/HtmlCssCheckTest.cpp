// The HTML and CSS checkers on the private documents of the real factories, in the running
// program: small files opened as a user opens them, each checked once, with the findings the
// checkers posted for it ("code line:column-line:column" of the offending name).

#include "tests/integration/inspecta/DocCheckHost.h"

#include "Lib/testing/WordPressKit.h"

#include <boost/signals2/connection.hpp>

#include <filesystem>
#include <map>

namespace
{

using namespace InspectaTest;

class HtmlCssCheck : public DocCheckHost
{
protected:
    VS CheckFile(const std::wstring& sName, const std::string& text)
    {
        const std::shared_ptr<CCADocParser> pDriver = OpenChecked(sName, text);
        EXPECT_NE(pDriver, nullptr) << Win::ToUtf8(sName);
        return pDriver ? CheckNow(*pDriver, PathOf(sName)) : VS{L"no driver"};
    }
};

struct SCase
{
    const wchar_t* pszName;
    const char* pszText;
    VS aFound;
};

TEST_F(HtmlCssCheck, ElementsAndAttributesOfMarkup)
{
    const SCase cases[] = {
        {L"data.html", "<div data-role=\"page\">x</div>\n", {}},
        {L"role2.html", "<div role2=\"page\">x</div>\n", {L"2002 0:5-0:10"}},
        {L"upper.html", "<DIV>x</DIV>\n", {}},
        // The attribute is looked up under the element's name in lower case too.
        {L"upperattr.html", "<DIV CLASS=\"x\" Title=\"t\">y</DIV>\n", {}},
        // Only the outer one of two unknown elements.
        {L"nested.html", "<p>\n<foo><bar>x</bar></foo>\n</p>\n", {L"2001 1:1-1:4"}},
        {L"siblings.html", "<foo></foo><bar></bar>\n", {L"2001 0:1-0:4", L"2001 0:12-0:15"}},
        {L"unknownattr.html", "<foo role2=\"x\"></foo>\n", {L"2001 0:1-0:4"}},
        {L"jdoc.html", "<jdoc:include type=\"modules\" name=\"top\" />\n", {}},
        {L"jdocother.html", "<jdoc:include type=\"modules\" size=\"1\" data-x=\"1\" />\n", {L"2002 0:29-0:33"}},
        // Autonomous custom elements, with attributes of their own; and not the names that are not.
        {L"custom.html", "<my-widget mode=\"a\"><x-y></x-y></my-widget>\n", {}},
        {L"notcustom.html", "<font-face></font-face><mywidget></mywidget><x-></x->\n",
         {L"2001 0:1-0:10", L"2001 0:24-0:32"}},
        // SVG's and MathML's own names inside their elements.
        {L"svg.html",
         "<svg viewBox=\"0 0 10 10\" xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0\"/>"
         "<circle cx=\"5\" cy=\"5\" r=\"2\"/></svg>\n<math><mi>x</mi></math>\n",
         {}},
        // Markup around PHP: the HTML between the PHP blocks.
        {L"page.php", "<?php $a = 1; ?>\n<div title=\"<?php echo $a; ?>\"><dvi></dvi></div>\n", {L"2001 1:32-1:35"}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CheckFile(c.pszName, c.pszText), c.aFound) << Win::ToUtf8(c.pszName);
}

TEST_F(HtmlCssCheck, NamesPluginsRegisterPassInAnyLetterCase)
{
    Component()->Keeper().AddCustomTags({L"CmsBlock"});
    Component()->Keeper().AddCustomAttributes({L"Ng-Bind"});
    EXPECT_EQ(CheckFile(L"plugin.html", "<cmsblock></cmsblock><CMSBLOCK NG-BIND=\"x\"></CMSBLOCK>\n"
                                        "<div ng-bind=\"y\" ng-other=\"z\"></div>\n"),
              VS{L"2002 1:17-1:25"});
}

TEST_F(HtmlCssCheck, PropertiesAndSelectorElementsOfStyleSheets)
{
    const SCase cases[] = {
        {L"keyframes.css", "@keyframes spin {\n  from { top: 0; }\n  to { top: 10px; }\n}\n", {}},
        {L"property.css", "p {\n  colr: red;\n  margin: 0;\n}\n", {L"2502 1:2-1:6"}},
        {L"element.css", "dvi > p, DIV {\n  color: red;\n}\n", {L"2501 0:0-0:3"}},
        {L"page.css", "@page {\n  size: A4;\n}\n", {}},
        {L"custom.css", ":root {\n  --gap: 4px;\n  margin: var(--gap);\n}\n", {}},
        // A style element of a page.
        {L"style.html", "<style>\nb { fnot-size: 1em; }\n</style>\n", {L"2502 1:4-1:13"}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CheckFile(c.pszName, c.pszText), c.aFound) << Win::ToUtf8(c.pszName);
}

TEST_F(HtmlCssCheck, EachCheckerWithFindingsPostsItsOwnBatch)
{
    VS aBatches;
    boost::signals2::scoped_connection added = Manager().sigErrorsAdded.connect(
        [&](const std::wstring&, const std::vector<SCAError>& a) { aBatches.push_back(Texts(a).front()); });
    EXPECT_EQ(CheckFile(L"both.php", "<?php echo 1; ?>\n<dvi><b>x</b></dvi><i frm=\"1\">y</i>\n"
                                     "<style>i { colr: red; }</style>\n"),
              (VS{L"2001 1:1-1:4", L"2002 1:22-1:25", L"2502 2:11-2:15"}));
    // The HTML checker's two findings come as one batch, the CSS checker's after them.
    EXPECT_EQ(aBatches, (VS{L"2001 1:1-1:4", L"2502 2:11-2:15"}));
}

// WordPress's block theme templates, as the theme ships them: what the checks find in them is
// only what is listed here, each with its reason.
TEST_F(HtmlCssCheck, TwentyTwentyThreeTemplatesGiveOnlyTheListedFindings)
{
    QM_NEED_WORDPRESS(wordpress);
    const std::filesystem::path templates = wordpress / "wp-content/themes/twentytwentythree/templates";
    if (!std::filesystem::is_directory(templates))
        GTEST_SKIP() << "the twentytwentythree theme is not installed (tools/common.sh unpacks it)";
    // The HTML tables hold only the ARIA attributes whose values name elements (html-validate's
    // list: aria-controls, aria-labelledby, ...), not aria-hidden: the spacer blocks' divs show it.
    const std::map<std::wstring, VS> expected = {
        {L"tt3-archive.html", {L"2002 15:54-15:65"}},
        {L"tt3-home.html", {L"2002 17:54-17:65", L"2002 29:52-29:63"}},
        {L"tt3-index.html", {L"2002 13:54-13:65"}},
        {L"tt3-search.html", {L"2002 15:54-15:65"}},
    };
    std::size_t nFiles = 0;
    for (const std::filesystem::path& file : QM::SyntaxParser::Testing::FilesEndingWith(templates, {".html"}))
    {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::wstring sName = L"tt3-" + Win::FromUtf8(file.filename().string());
        const auto it = expected.find(sName);
        EXPECT_EQ(CheckFile(sName, text), it == expected.end() ? VS{} : it->second) << file.string();
        ++nFiles;
        Documents().CloseAll()->Close();
        Pump(5);
    }
    EXPECT_GE(nFiles, 9u);
}

} // namespace
