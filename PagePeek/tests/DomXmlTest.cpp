// The page's live DOM as XML: what the converter keeps, drops and reorders, over real pages.

#include "PagePeek/components/Inspector/DOMElements/HtmlToXmlConverter.h"
#include "PagePeek/tests/DomTestPage.h"
#include "Win/File.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <string>

namespace
{

using namespace DomTest;

class DomXml : public CPageFixture
{
};

struct SXmlCase
{
    const char* pszName;
    const char* pszBody;
    const wchar_t* pszExpected; // a fragment of the document's XML
    const wchar_t* pszAbsent;   // a fragment it must not hold (or null)
};

TEST_F(DomXml, TheDocumentXmlHoldsWhatThePageHas)
{
    const SXmlCase aCases[] = {
        {"a comment among text", "<p id='c'>one<!-- left out -->two</p>", L"<P id=\"c\">onetwo</P>", L"left out"},
        {"a namespace prefix", "<p id='o'>a<o:p>b</o:p></p>", L"<P id=\"o\">a<o:P>b</o:P></P>", nullptr},
        {"a script's text", "<script id='j'>var a = 1 < 2;</script>", L"<SCRIPT id=\"j\">var a = 1 &lt; 2;</SCRIPT>",
         nullptr},
        {"attributes last to first", "<div id='r' title='t' class='k'>x</div>",
         L"<DIV class=\"k\" title=\"t\" id=\"r\">x</DIV>", nullptr},
        {"only specified attributes", "<input id='i'>", L"<INPUT id=\"i\"/>", L"type="},
        {"an element without children", "<p id='e'></p><br id='b'>", L"<P id=\"e\"/><BR id=\"b\"/>", nullptr},
    };
    for (const SXmlCase& testCase : aCases)
    {
        SCOPED_TRACE(testCase.pszName);
        ASSERT_TRUE(LoadHtml(std::string("<html><head></head><body>") + testCase.pszBody + "</body></html>"));
        const std::wstring sXml = Document()->GetDocumentXml();
        EXPECT_NE(sXml.find(testCase.pszExpected), std::wstring::npos) << Win::ToOsPath(sXml);
        if (testCase.pszAbsent)
        {
            EXPECT_EQ(sXml.find(testCase.pszAbsent), std::wstring::npos) << Win::ToOsPath(sXml);
        }
    }
}

TEST_F(DomXml, AStyleSetOnlyByScriptIsTheStyleAttribute)
{
    ASSERT_TRUE(LoadHtml("<html><body><div id='s'>styled</div></body></html>"));
    const auto pDiv = ById(L"s");
    ASSERT_TRUE(pDiv);
    pDiv->SetPixelWidth(40);
    const std::wstring sXml = Document()->GetDocumentXml();
    EXPECT_NE(sXml.find(L"<DIV style=\"width: 40px;\" id=\"s\">styled</DIV>"), std::wstring::npos) << Win::ToOsPath(sXml);
}

TEST(DomXmlConverter, AStyleOnlyInTheInlineStyleIsCopiedAndOtherNodeTypesStopTheirParent)
{
    // As the page bridge serialises a tree: an element whose style attribute was never set but
    // whose inline style was, and a node of a type the conversion does not know.
    auto Text = [](const wchar_t* psz)
    {
        Web::SPageValue node;
        node.eType = Web::SPageValue::EType::Object;
        Web::SPageValue type;
        type.eType = Web::SPageValue::EType::Number;
        type.n = 3;
        node.o[L"t"] = type;
        Web::SPageValue value;
        value.eType = Web::SPageValue::EType::String;
        value.s = psz;
        node.o[L"v"] = value;
        return node;
    };
    Web::SPageValue root;
    root.eType = Web::SPageValue::EType::Object;
    root.o[L"t"].eType = Web::SPageValue::EType::Number;
    root.o[L"t"].n = 1;
    root.o[L"n"].eType = Web::SPageValue::EType::String;
    root.o[L"n"].s = L"DIV";
    root.o[L"s"].eType = Web::SPageValue::EType::String;
    root.o[L"s"].s = L"color: red;";
    root.o[L"c"].eType = Web::SPageValue::EType::Array;
    root.o[L"c"].a.push_back(Text(L"kept"));
    Web::SPageValue unknown;
    unknown.eType = Web::SPageValue::EType::Object;
    unknown.o[L"t"].eType = Web::SPageValue::EType::Number;
    unknown.o[L"t"].n = 7;
    root.o[L"c"].a.push_back(unknown);
    root.o[L"c"].a.push_back(Text(L"after"));

    _xmlDoc* pDocument = nullptr;
    EXPECT_EQ(QM::PagePeek::CHtmlToXmlConverter::Convert(root, &pDocument, true), QM::PagePeek::CHtmlToXmlConverter::Fail);
    ASSERT_NE(pDocument, nullptr);
    const std::wstring sXml = QM::PagePeek::CHtmlToXmlConverter::Serialize(pDocument);
    xmlFreeDoc(pDocument);
    EXPECT_NE(sXml.find(L"<DIV style=\"color: red;\">kept</DIV>"), std::wstring::npos) << Win::ToOsPath(sXml);
}

} // namespace
