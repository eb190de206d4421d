// The wizard's formats without a browser: the page files of a real wizard object against golden
// files, the controls' exchange and result lines, the escaping of what plug-ins hand over, and
// pages without a body.

#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardTestSupport.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlParser.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

using WizardTest::CFakeBody;
using WizardTest::Page;
using WizardTest::Wizard;

std::string ReadBytes(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Replace(std::string& s, const std::string& sFrom, const std::string& sTo)
{
    for (std::size_t n = s.find(sFrom); n != std::string::npos; n = s.find(sFrom, n + sTo.size()))
        s.replace(n, sFrom.size(), sTo);
}

class WizardFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.m_sDataFolder = m_data.W() + L"/";
        m_app.m_sProgramFolder = L"/opt/quillmere/";
    }
    std::unique_ptr<CHtmlWizard> Make(const std::wstring& sWizard)
    {
        return std::make_unique<CHtmlWizard>(&m_app, sWizard, &m_handler);
    }
    std::string File(const std::string& sName) const { return ReadBytes(m_data.Path() + "/" + sName); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> aNames;
        for (const auto& entry : std::filesystem::directory_iterator(m_data.Path()))
            aNames.push_back(entry.path().filename().string());
        std::sort(aNames.begin(), aNames.end());
        return aNames;
    }

    QM::Testing::CTempFolder m_data{"qm_wizard"};
    QM::Testing::CFakeApplication m_app;
    WizardTest::CRecordingHandler m_handler;
};

const std::wstring kThreePages = Wizard(
    L"New Site", {Page(L"Welcome", L"<p>Start</p>", L"<control type=\"checkbox\" name=\"agree\" value=\"1\"/>",
                       L"header=\"Welcome\" headercolor=\"#FFFFFF\" subheader=\"A new site\" subheadercolor=\"#C0C0C0\" "
                       L"img=\"logo.png\" background=\"band.png\""),
                  Page(L"Settings", L"<p>Name: <input type=\"text\" name=\"site\"></p>\n<p>Ünïcode ✓</p>",
                       L"<control type=\"text\" name=\"site\" value=\"demo\"/>",
                       L"header=\"Settings\" headercolor=\"#FFEA00\" subheader=\"Name the site\" subheadercolor=\"#FFFFFF\" "
                       L"img=\"/usr/share/pictures/settings.png\" background=\"file:///usr/share/pictures/band.png\""),
                  Page(L"Done", L"<p>Ready</p>")});

// The five files of the middle page of a three-page wizard, with the data folder and the picture
// folder in place of their paths. QM_WRITE_GOLDEN=1 writes them afresh into the source tree.
TEST_F(WizardFormats, PageFilesMatchTheGoldenFiles)
{
    const auto pWizard = Make(kThreePages);
    ASSERT_EQ(pWizard->GetPageFiles().size(), 3u);
    const std::string sGolden = std::string(QM_WIZARD_GOLDEN_DIR) + "/";
    for (const char* pszFile : {"WizPage1.html", "WizPage1frame1.html", "WizPage1frame2.html", "WizPage1frame3.html",
                                "WizPage1frame4.html"})
    {
        std::string sText = File(pszFile);
        Replace(sText, m_data.Path() + "/", "@DATA@/");
        Replace(sText, "/opt/quillmere/Data/Wizard/", "@PICTURES@/");
        if (std::getenv("QM_WRITE_GOLDEN"))
            std::ofstream(sGolden + pszFile, std::ios::binary) << sText;
        EXPECT_EQ(sText, ReadBytes(sGolden + pszFile)) << pszFile;
    }
}

// A page without a picture gets an empty picture cell in its header: an IMG without a source
// shows the engine's broken-picture sign.
TEST_F(WizardFormats, AHeaderWithoutAPictureHasNoImage)
{
    const auto pWizard = Make(kThreePages);
    ASSERT_EQ(pWizard->GetPageFiles().size(), 3u);
    const std::string sWithout = File("WizPage2frame1.html");
    EXPECT_EQ(sWithout.find("<IMG"), std::string::npos);
    EXPECT_NE(sWithout.find("ALIGN=\"right\" HEIGHT=\"90\"></TD>"), std::string::npos);
    EXPECT_NE(File("WizPage0frame1.html").find("<IMG SRC=\"logo.png\" HEIGHT=\"90\" WIDTH=\"302\">"), std::string::npos);
}

// The menu's filler row keeps the menu 124 pixels high for fewer than four pages; every page's
// own menu marks that page.
TEST_F(WizardFormats, MenuFillerAndCurrentPage)
{
    const struct
    {
        int nPages;
        const char* pszFiller; // the filler row, or null for none
    } aCases[] = {{1, "<TR><TD HEIGHT=\"92\"></TD></TR>"},
                  {2, "<TR><TD HEIGHT=\"60\"></TD></TR>"},
                  {3, "<TR><TD HEIGHT=\"28\"></TD></TR>"},
                  {4, nullptr},
                  {5, nullptr}};
    for (const auto& test : aCases)
    {
        std::vector<std::wstring> aPages;
        for (int i = 0; i < test.nPages; ++i)
            aPages.push_back(Page(L"P" + std::to_wstring(i), L"body"));
        const auto pWizard = Make(Wizard(L"W", aPages));
        for (int i = 0; i < test.nPages; ++i)
        {
            const std::string sMenu = File("WizPage" + std::to_string(i) + "frame2.html");
            if (test.pszFiller)
                EXPECT_NE(sMenu.find(test.pszFiller), std::string::npos) << test.nPages << " pages";
            else
                EXPECT_EQ(sMenu.find("<TR><TD HEIGHT="), std::string::npos) << test.nPages << " pages";
            const std::string sCurrent = "<FONT ID=\"menuhref" + std::to_string(i) + "\" COLOR=\"#FFEA00\"";
            EXPECT_NE(sMenu.find(sCurrent), std::string::npos) << "page " << i << " of " << test.nPages;
            EXPECT_EQ(sMenu.find("#FFEA00"), sMenu.rfind("#FFEA00")) << "one current page";
            EXPECT_NE(sMenu.find("ms.gif"), std::string::npos);
        }
    }
}

// What each kind of control reads from a page, reports in the result, and puts back.
TEST_F(WizardFormats, ControlsExchangeAndResultLines)
{
    using SElement = CFakeBody::SElement;
    const struct
    {
        const wchar_t* pszType;
        const wchar_t* pszName;
        const wchar_t* pszValue;
        std::vector<SElement> aPage;
        std::wstring sLines; // after reading the page
    } aCases[] = {
        {L"checkbox", L"c", L"0", {{L"c", L"", true}}, L"<control name=\"c\" value=\"-1\" type=\"checkbox\"/>\n"},
        {L"checkbox", L"c", L"1", {{L"c", L"", false}}, L"<control name=\"c\" value=\"0\" type=\"checkbox\"/>\n"},
        // Found by name when no element has the identifier.
        {L"checkbox", L"c", L"", {{L"x", L"c", true}}, L"<control name=\"c\" value=\"-1\" type=\"checkbox\"/>\n"},
        {L"radio", L"r", L"", {{L"", L"r", false, true}, {L"", L"r", true, true}}, L"<control name=\"r\" value=\"1\" type=\"radio\"/>\n"},
        {L"radio", L"r", L"0", {{L"", L"r", false, true}, {L"", L"r", false, true}}, L"<control name=\"r\" value=\"-1\" type=\"radio\"/>\n"},
        {L"text", L"a&b", L"", {{L"a&b", L"", false, false, std::wstring(L"x < y & \"z\"")}},
         L"<control name=\"a&amp;b\" value=\"x &lt; y &amp; &quot;z&quot;\" type=\"text\"/>\n"},
        // A missing value reads as empty; "file" and "password" report as text.
        {L"password", L"p", L"secret", {{L"p", L""}}, L"<control name=\"p\" value=\"\" type=\"text\"/>\n"},
        {L"file", L"f", L"", {{L"f", L"", false, false, std::wstring(L"/tmp/a b")}}, L"<control name=\"f\" value=\"/tmp/a b\" type=\"text\"/>\n"},
        {L"list", L"l", L"ignored", {{L"l", L"", false, false, std::nullopt, {{L"one", false}, {L"two", false}}}}, L""},
        {L"list", L"l", L"", {{L"l", L"", false, false, std::nullopt, {{L"one", true}, {L"two", false}, {L"three", true}}}},
         L"<control name=\"l\" value=\"one\" type=\"list\"/>\n<control name=\"l\" value=\"three\" type=\"list\"/>\n"},
        {L"href", L"h", L"x", {{L"h", L""}}, L""},
        // An element the page lacks keeps the start value.
        {L"checkbox", L"gone", L"1", {}, L"<control name=\"gone\" value=\"1\" type=\"checkbox\"/>\n"},
        {L"text", L"gone", L"kept", {}, L"<control name=\"gone\" value=\"kept\" type=\"text\"/>\n"},
    };
    const auto aPrototypes = MakeControlPrototypes(nullptr);
    for (const auto& test : aCases)
    {
        const std::wstring sCase = std::wstring(test.pszType) + L" " + test.pszName + L" " + test.pszValue;
        auto pControl = CreateControl(aPrototypes, test.pszType, test.pszName, test.pszValue, nullptr);
        ASSERT_TRUE(pControl) << Win::ToUtf8(sCase);
        CFakeBody body;
        for (const SElement& element : test.aPage)
            body.Add(element);
        SDataExchange dx{true, &body};
        pControl->Exchange(dx);
        EXPECT_EQ(pControl->Serialize(), test.sLines) << Win::ToUtf8(sCase);
    }
    // Type words are exact.
    for (const wchar_t* pszType : {L"Text", L"CHECKBOX", L"select", L""})
        EXPECT_FALSE(CreateControl(aPrototypes, pszType, L"n", L"", nullptr)) << Win::ToUtf8(pszType);
}

TEST_F(WizardFormats, ControlsPutTheirValuesIntoThePage)
{
    const auto aPrototypes = MakeControlPrototypes(nullptr);
    CFakeBody body;
    const auto eCheck = body.Add({L"c", L""});
    const auto eOff = body.Add({L"off", L"", true});
    const auto eRadio0 = body.Add({L"", L"r", false, true});
    const auto eRadio1 = body.Add({L"", L"r", false, true});
    const auto eText = body.Add({L"t", L"", false, false, std::wstring(L"old")});
    const auto eList = body.Add({L"l", L"", false, false, std::nullopt, {{L"one", false}, {L"two", false}, {L"one", false}}});
    SDataExchange toPage{false, &body};
    // A start value "1" shows the box checked, "65536" does not (only the low 16 bits count).
    CreateControl(aPrototypes, L"checkbox", L"c", L"1", nullptr)->Exchange(toPage);
    CreateControl(aPrototypes, L"checkbox", L"off", L"65536", nullptr)->Exchange(toPage);
    // An empty value shows the first radio button checked.
    CreateControl(aPrototypes, L"radio", L"r", L"", nullptr)->Exchange(toPage);
    CreateControl(aPrototypes, L"text", L"t", L"new & <fresh>", nullptr)->Exchange(toPage);
    EXPECT_TRUE(body.At(eCheck).bChecked);
    EXPECT_FALSE(body.At(eOff).bChecked);
    EXPECT_TRUE(body.At(eRadio0).bChecked);
    EXPECT_FALSE(body.At(eRadio1).bChecked);
    EXPECT_EQ(body.At(eText).value, std::optional<std::wstring>(L"new & <fresh>"));

    // A list selects again every option whose text was chosen, deselecting none.
    auto pList = CreateControl(aPrototypes, L"list", L"l", L"", nullptr);
    CFakeBody chosen;
    chosen.Add({L"l", L"", false, false, std::nullopt, {{L"one", true}, {L"two", false}}});
    SDataExchange fromPage{true, &chosen};
    pList->Exchange(fromPage);
    body.At(eList).aOptions[1].bSelected = true;
    pList->Exchange(toPage);
    EXPECT_TRUE(body.At(eList).aOptions[0].bSelected);
    EXPECT_TRUE(body.At(eList).aOptions[1].bSelected);
    EXPECT_TRUE(body.At(eList).aOptions[2].bSelected);

    // A radio index outside the buttons touches none.
    CFakeBody radios;
    radios.Add({L"", L"q", true, true});
    CreateControl(aPrototypes, L"radio", L"q", L"5", nullptr)->Exchange(toPage = {false, &radios});
    EXPECT_TRUE(radios.At(1).bChecked);
}

// Names, values, page names, header texts, colours and picture paths a plug-in hands over reach
// the page files and the result as text, never as markup.
TEST_F(WizardFormats, WhatPluginsHandOverIsEscaped)
{
    const std::wstring sTricky = L"a&amp;b &lt;i&gt; &quot;q&quot; &apos;s&apos;"; // a&b <i> "q" 's' in XML
    const std::wstring sQuote = L"#FFF&quot; onload=&quot;alert(1)";
    const auto pWizard = Make(Wizard(
        L"T", {Page(sTricky, L"<b>kept as written</b>",
                    L"<control type=\"checkbox\" name=\"" + sTricky + L"\" value=\"1\"/>"
                    L"<control type=\"radio\" name=\"" + sTricky + L"\" value=\"0\"/>"
                    L"<control type=\"text\" name=\"t\" value=\"line&#10;two&#9;tab &amp; &lt;\"/>",
                    L"header=\"" + sTricky + L"\" subheader=\"&lt;script&gt;x()&lt;/script&gt;\" headercolor=\"" + sQuote +
                        L"\" subheadercolor=\"" + sQuote + L"\" img=\"" + sQuote + L"\" background=\"" + sQuote + L"\"")}));
    const std::string sHeader = File("WizPage0frame1.html");
    const std::string sMenu = File("WizPage0frame2.html");
    for (const std::string* pText : {&sHeader, &sMenu})
    {
        EXPECT_EQ(pText->find("<i>"), std::string::npos);
        EXPECT_EQ(pText->find("<script>"), std::string::npos);
        EXPECT_EQ(pText->find("onload=\""), std::string::npos);
    }
    EXPECT_NE(sHeader.find("a&amp;b &lt;i&gt; &quot;q&quot; &apos;s&apos;"), std::string::npos);
    EXPECT_NE(sHeader.find("&lt;script&gt;x()&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(sHeader.find("COLOR=\"#FFF&quot; onload=&quot;alert(1)\""), std::string::npos);
    EXPECT_NE(sMenu.find(">a&amp;b &lt;i&gt; &quot;q&quot; &apos;s&apos;</FONT>"), std::string::npos);
    // The body stays as the plug-in wrote it (after the byte-order mark).
    EXPECT_EQ(File("WizPage0frame3.html"), "\xEF\xBB\xBF<b>kept as written</b>");

    // The result reads back whole: every name and value as the plug-in or the user gave it.
    const std::wstring sResult = pWizard->BuildResult();
    QM::XML::CXmlParser result;
    ASSERT_NO_THROW(result.Load(sResult, false)) << Win::ToUtf8(sResult);
    std::vector<std::vector<std::wstring>> aControls;
    result.GetNodeFields(aControls, L"/root/page/control", {L"@name", L"@value", L"@type"});
    const std::vector<std::vector<std::wstring>> aExpected = {{L"a&b <i> \"q\" 's'", L"1", L"checkbox"},
                                                              {L"a&b <i> \"q\" 's'", L"0", L"radio"},
                                                              {L"t", L"line\ntwo\ttab & <", L"text"}};
    EXPECT_EQ(aControls, aExpected);
}

// A page without a body gets no files, no menu entry and no page in the result; the pages after
// it keep their own controls under the indices the wizard shows.
TEST_F(WizardFormats, PageWithoutBodyIsLeftOut)
{
    const auto pWizard = Make(Wizard(
        L"T", {Page(L"First", L"one", L"<control type=\"text\" name=\"a\" value=\"1\"/>"),
               L"<page name=\"Empty\"><control type=\"text\" name=\"b\" value=\"2\"/><file path=\"/no/such/file\"/></page>",
               Page(L"Third", L"three", L"<control type=\"text\" name=\"c\" value=\"3\"/>")}));
    ASSERT_EQ(pWizard->GetPageFiles().size(), 2u);
    EXPECT_EQ(pWizard->GetPageFiles()[1], m_data.W() + L"/WizPage1.html");
    const std::string sMenu = File("WizPage1frame2.html");
    EXPECT_EQ(sMenu.find("Empty"), std::string::npos);
    EXPECT_NE(sMenu.find("<FONT ID=\"menuhref1\" COLOR=\"#FFEA00\" SIZE=\"5\">Third</FONT>"), std::string::npos);
    EXPECT_NE(sMenu.find(Win::ToUtf8(L"file://localhost" + m_data.W() + L"/WizPage1.html")), std::string::npos);
    EXPECT_EQ(File("WizPage1frame3.html"), "\xEF\xBB\xBFthree");
    EXPECT_EQ(pWizard->BuildResult(), L"<root>\n<page>\n<control name=\"a\" value=\"1\" type=\"text\"/>\n</page>\n"
                                      L"<page>\n<control name=\"c\" value=\"3\" type=\"text\"/>\n</page>\n</root>");
    EXPECT_EQ(Files().size(), 10u);
}

// A page's body from its files: read in the ANSI code page, line by line, each line ending in
// "\n"; a file that cannot be read adds nothing, and content, when there is some, wins.
TEST_F(WizardFormats, BodyFromFiles)
{
    QM::Testing::CTempFolder source{"qm_wizard_src"};
    std::ofstream(source.Path() + "/a.html", std::ios::binary) << "<p>a</p>\r\n<p>\xC3\xA9</p>";
    std::ofstream(source.Path() + "/b.html", std::ios::binary) << "<p>b</p>\n";
    const std::wstring sFiles = L"<file path=\"" + source.W() + L"/a.html\"/><file path=\"" + source.W() +
                                L"/missing.html\"/><file path=\"" + source.W() + L"/b.html\"/>";
    const auto pWizard = Make(Wizard(L"T", {L"<page name=\"F\">" + sFiles + L"</page>",
                                            L"<page name=\"G\"><content>inline</content>" + sFiles + L"</page>"}));
    EXPECT_EQ(File("WizPage0frame3.html"), "\xEF\xBB\xBF<p>a</p>\n<p>\xC3\xA9</p>\n<p>b</p>\n");
    EXPECT_EQ(File("WizPage1frame3.html"), "\xEF\xBB\xBFinline");
}

TEST_F(WizardFormats, BadPagesDocumentIsTheReadersError)
{
    try
    {
        Make(L"<root name=\"x\"><page>");
        FAIL() << "no error";
    }
    catch (const QM::XML::CXmlError& error)
    {
        EXPECT_NE(error.GetText().find(L"Invalid xml format"), std::wstring::npos) << Win::ToUtf8(error.GetText());
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(WizardFormats, FilesGoWithTheWizard)
{
    auto pWizard = Make(kThreePages);
    EXPECT_EQ(Files().size(), 15u);
    EXPECT_EQ(pWizard->GetFrameFiles().size(), 12u);
    pWizard.reset();
    EXPECT_TRUE(Files().empty());
}

// A handler's new description of a page replaces its controls, keeping the values of those whose
// new value is empty, and its body; the header, menu and footer stay.
TEST_F(WizardFormats, UpdatePageKeepsEnteredValues)
{
    const auto pWizard = Make(Wizard(
        L"T", {Page(L"One", L"first", L"<control type=\"text\" name=\"a\" value=\"\"/><control type=\"checkbox\" name=\"b\" value=\"0\"/>"
                                      L"<control type=\"list\" name=\"l\"/>"),
               Page(L"Two", L"second")}));
    CFakeBody entered;
    entered.Add({L"a", L"", false, false, std::wstring(L"typed")});
    entered.Add({L"b", L"", true});
    entered.Add({L"l", L"", false, false, std::nullopt, {{L"x", true}}});
    SDataExchange dx{true, &entered};
    for (const auto& pControl : pWizard->GetPageControls(0))
        pControl->Exchange(dx);
    const std::string sMenu = File("WizPage0frame2.html");

    pWizard->UpdatePage(L"<page name=\"One\"><control type=\"text\" name=\"a\" value=\"\"/>"
                        L"<control type=\"checkbox\" name=\"b\" value=\"0\"/><control type=\"list\" name=\"l\"/>"
                        L"<control type=\"text\" name=\"new\" value=\"\"/><content>rebuilt</content></page>");
    EXPECT_EQ(pWizard->BuildResult(), L"<root>\n<page>\n<control name=\"a\" value=\"typed\" type=\"text\"/>\n"
                                      L"<control name=\"b\" value=\"0\" type=\"checkbox\"/>\n"
                                      L"<control name=\"new\" value=\"\" type=\"text\"/>\n</page>\n<page>\n</page>\n</root>");
    EXPECT_EQ(File("WizPage0frame3.html"), "\xEF\xBB\xBFrebuilt");
    EXPECT_EQ(File("WizPage0frame2.html"), sMenu);

    // An unknown page name changes nothing.
    pWizard->UpdatePage(L"<page name=\"Nine\"><content>x</content></page>");
    EXPECT_EQ(File("WizPage0frame3.html"), "\xEF\xBB\xBFrebuilt");
}

} // namespace
