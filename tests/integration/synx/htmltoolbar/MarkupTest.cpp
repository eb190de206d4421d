// The HTML toolbar's markup commands of the running program, taken from its command storage and
// run on real views of real-size pages (HTML, and PHP with a page after its code), each run one
// undo step: "text with selection | command | result with selection".
#include "tests/integration/synx/htmltoolbar/HtmlToolbarKit.h"

#include "Win/Gui/Responder.h"

using namespace HtmlTbKit;

namespace
{

struct SMarkupCase
{
    const char* szWhat;
    EPage ePage;
    const wchar_t* szBefore;
    const wchar_t* szCommand;
    const wchar_t* szAfter;
    int nRuns = 1;
    // The image dialog's answer, relative to the test's folder (the page is site/page.html).
    const wchar_t* szImage = nullptr;
};

const SMarkupCase kMarkupCases[] = {
    // Simple markup.
    {"Break at the caret, the caret after it", EPage::Html, L"<p>a|b</p>", L"Break", L"<p>a<br/>|b</p>"},
    {"Break on a selection goes before it, the caret at its start", EPage::Html, L"<p>[Hello]</p>", L"Break",
     L"<p>|<br/>Hello</p>"},
    {"Paragraph around a selection of two lines", EPage::Php, L"[one\ntwo]", L"Paragraph", L"|<p>one\ntwo</p>"},
    {"H3 at the caret", EPage::Html, L"|", L"H3", L"<h3>|</h3>"},
    {"Anchor at the caret", EPage::Php, L"x|", L"Anchor", L"x<a href=\"\">|</a>"},
    {"Sup, only in the command storage", EPage::Html, L"x[2]", L"Sup", L"x|<sup>2</sup>"},
    {"Image Box leaves the caret in the src value", EPage::Html, L"|", L"Image Box",
     L"<input type=\"image\" src=\"|\" />"},
    // Markup with line breaks: a carriage return and line feed are one position, so the caret
    // lands right after the opening markup.
    {"Definition List puts the caret inside the dt element", EPage::Html, L"|", L"Definition List",
     L"<dl>\n\t<dt>|</dt>\n\t<dd></dd>\n</dl>"},
    {"Script puts the caret after the comment opener", EPage::Php, L"|", L"Script",
     L"<script type=\"text/javascript\">\n<!--|\n\t\n//-->\n</script>"},
    {"Image Map puts the caret after shape=", EPage::Html, L"|", L"Image Map",
     L"<map>\n\t<area shape=|\"\" href=\"\">\n</map>"},
    {"Frame puts the caret after the first src=", EPage::Html, L"|", L"Frame",
     L"<frameset>\n\t<frame src=|\"\" name=\"\" />\n\t<frame src=\"\" name=\"\" />\n</frameset>"},
    // Toggling at the caret, by the element structure.
    {"Bold inside b removes both tags", EPage::Html, L"<p><b>x|y</b></p>", L"Bold", L"<p>x|y</p>"},
    {"Bold inside i inserts b", EPage::Html, L"<p><i>x|y</i></p>", L"Bold", L"<p><i>x<b>|</b>y</i></p>"},
    {"Strong inside strong removes it", EPage::Php, L"<p><strong>x|y</strong></p>", L"Strong", L"<p>x|y</p>"},
    {"Strong inside b inserts strong", EPage::Html, L"<p><b>x|y</b></p>", L"Strong",
     L"<p><b>x<strong>|</strong>y</b></p>"},
    {"Bold with a class is taken off whole", EPage::Html, L"<p><b class=\"x\">te|xt</b></p>", L"Bold",
     L"<p>te|xt</p>"},
    {"Div takes off the innermost div over two lines", EPage::Html, L"<div>\n<div id=\"a\">x|</div>\n</div>", L"Div",
     L"<div>\nx|\n</div>"},
    // Toggling on a selection.
    {"Bold on a selection holding the tags", EPage::Html, L"[<b>x</b>]", L"Bold", L"[x]"},
    {"Bold on the text between the tags", EPage::Html, L"<b>[x]</b>", L"Bold", L"[x]"},
    {"Strong between its tags wraps again: the widened text holds no whole tag", EPage::Html,
     L"<strong>[x]</strong>", L"Strong", L"<strong>|<strong>x</strong></strong>"},
    {"Bold on plain text wraps it", EPage::Php, L"a [word] b", L"Bold", L"a |<b>word</b> b"},
    {"Bold next to other markup takes nothing away that is not its tags", EPage::Html, L"<i>[x]</i>", L"Bold",
     L"<i>|<b>x</b></i>"},
    // Overwriting.
    {"Non-breaking space twice leaves one, selected", EPage::Html, L"a[bc]d", L"Non-breaking space",
     L"a[&nbsp;]d", 2},
    {"Non-breaking space at the caret", EPage::Html, L"a|d", L"Non-breaking space", L"a&nbsp;|d"},
    // Lists.
    {"Unordered List after six blanks indents by a tab and two blanks", EPage::Html, L"      |", L"Unordered List",
     L"      <ul>\n\t  \t<li>|</li>\n\t  </ul>"},
    {"Ordered List after a tab", EPage::Php, L"\t|", L"Ordered List", L"\t<ol>\n\t\t<li>|</li>\n\t</ol>"},
    {"Unordered List on two lines and a final line feed gives two items", EPage::Html, L"[a\nb\n]",
     L"Unordered List", L"|<ul>\n\t<li>a</li>\n\t<li>b</li>\n</ul>"},
    {"List Box with nothing selected puts the caret in the name", EPage::Html, L"|", L"List Box",
     L"<select name=\"|\"></select>"},
    {"List Box on lines gives options", EPage::Html, L"[red\ngreen]", L"List Box",
     L"|<select>\n\t<option>red</option>\n\t<option>green</option>\n</select>"},
    // Images, the page at site/page.html.
    {"Image in the page's folder", EPage::Html, L"|", L"Image", L"<img src=\"img/a.png\" alt=\"\" />|", 1,
     L"site/img/a.png"},
    {"Image in another folder", EPage::Html, L"|", L"Image", L"<img src=\"../other/a.png\" alt=\"\" />|", 1,
     L"other/a.png"},
    {"Image in a folder whose path holds the page's folder further down", EPage::Php, L"|", L"Image",
     L"<img src=\"../other/site/img/a.png\" alt=\"\" />|", 1, L"other/site/img/a.png"},
    {"Image whose name has a blank, a quote, a hash and a percent sign", EPage::Html, L"|", L"Image",
     L"<img src=\"img/my%20%22best%22%20%231%25.png\" alt=\"\" />|", 1, L"site/img/my \"best\" #1%.png"},
    {"Image on a selected attribute value", EPage::Html, L"<img src[=\"old.png\"] />", L"Image",
     L"<img src=\"img/a.png\"| />", 1, L"site/img/a.png"},
    {"Image on other selected text replaces it with a tag", EPage::Html, L"[picture]", L"Image",
     L"<img src=\"img/a.png\" alt=\"\" />|", 1, L"site/img/a.png"},
    {"Image cancelled changes nothing", EPage::Html, L"a|b", L"Image", L"a|b", 1, L""},
};

class MarkupCommands : public CHtmlTbFixture
{
protected:
    void RunCase(const SMarkupCase& c, bool bReadOnly)
    {
        SCOPED_TRACE(c.szWhat);
        const std::wstring sName = c.ePage == EPage::Php ? L"site/page.php" : L"site/page.html";
        SPage page;
        CQuillmereDoc* pHost = OpenCase(sName, c.ePage, c.szBefore, page);
        ASSERT_NE(pHost, nullptr);
        const std::wstring sOriginal = PlainText(pHost);
        if (bReadOnly)
            MakeReadOnly(pHost, page.nLine, page.nLine + int(std::count(c.szBefore, c.szBefore + wcslen(c.szBefore), L'\n')));
        QM::SDK::ICommand* pCommand = CommandOf(c.szCommand);
        ASSERT_NE(pCommand, nullptr) << Utf8(c.szCommand);
        for (int i = 0; i < c.nRuns; ++i)
        {
            if (c.szImage && *c.szImage)
                m_responder.PushPaths({m_folder.W() + L"/" + c.szImage});
            else if (c.szImage)
                m_responder.Push(Win::IDCANCEL);
            pCommand->Execute(0);
            DocTest::Pump(5);
        }
        const std::wstring sExpected = bReadOnly ? std::wstring(c.szBefore) : std::wstring(c.szAfter);
        EXPECT_EQ(Utf8(MarkedCase(pHost, page)), Utf8(sExpected));
        if (!bReadOnly && PlainText(pHost) != sOriginal)
        {
            // Each run is one step.
            for (int i = 0; i < c.nRuns; ++i)
                Undo(pHost);
            EXPECT_EQ(PlainText(pHost) == sOriginal, true) << "undo did not bring the page back";
        }
        EXPECT_EQ(m_responder.GetPendingCount(), 0u);
        CloseAll();
    }
};

} // namespace

TEST_F(MarkupCommands, EachCommandOnTextWithASelection)
{
    for (const SMarkupCase& c : kMarkupCases)
        RunCase(c, false);
}

TEST_F(MarkupCommands, ReadOnlyTextIsLeftAlone)
{
    // The same cases on text the view keeps read-only: nothing changes (an image dialog may
    // still be answered, and its choice is then written nowhere).
    for (const SMarkupCase& c : kMarkupCases)
        if (!c.szImage)
            RunCase(c, true);
}

TEST_F(MarkupCommands, WithoutADocumentNothingRunsAndAnUntitledPageKeepsImagePathsWhole)
{
    CloseAll();
    for (const wchar_t* szCaption : {L"Bold", L"Break", L"Unordered List", L"List Box", L"Non-breaking space"})
    {
        QM::SDK::ICommand* pCommand = CommandOf(szCaption);
        ASSERT_NE(pCommand, nullptr);
        EXPECT_NO_THROW(pCommand->Execute(0));
    }
    // An untitled page has no folder for a path to be relative to.
    DocTest::Manager().NewDocumentWithText(L"html", L"<p></p>\n");
    DocTest::Pump(50);
    CQuillmereDoc* pHost = DocTest::Doc(DocTest::Manager().GetActiveDocument());
    ASSERT_NE(pHost, nullptr);
    Select(pHost, {3, 0}, {3, 0});
    const std::wstring sImage = m_folder.W() + L"/site/img/a.png";
    m_responder.PushPaths({sImage});
    CommandOf(L"Image")->Execute(0);
    DocTest::Pump(5);
    EXPECT_EQ(Utf8(PlainText(pHost)), Utf8(L"<p><img src=\"" + sImage + L"\" alt=\"\" /></p>\n"));
    for (QM::SDK::IDocument* pDocument : DocTest::Manager().GetDocuments())
        if (auto* p = DocTest::Doc(pDocument))
            p->SetModifiedFlag(false);
    CloseAll();
}
