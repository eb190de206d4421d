#include "Lib/xml/XmlParser.h"
#include "Lib/xml/XmlEscape.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

using QM::XML::CXmlError;
using QM::XML::CXmlParser;

namespace
{

// The message a CXmlError carries for a given text.
std::wstring XmlMessage(const std::wstring& text)
{
    return L"Xml exception: " + text;
}

// Runs f and returns the message of the CXmlError it throws (or a marker).
template <class F> std::wstring ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const CXmlError& e)
    {
        return e.GetMessage();
    }
    catch (...)
    {
        return L"<other exception>";
    }
    return L"<no exception>";
}

class CXmlParserFileTest : public ::testing::Test
{
protected:
    std::wstring In(const std::wstring& name) const { return m_sDir + L"/" + name; }
    std::wstring Put(const std::wstring& name, const std::string& bytes) const
    {
        Win::WriteFileAtomic(In(name), bytes);
        return In(name);
    }

    QM::Testing::CTempFolder m_temp{"qm-xml"};
    std::wstring m_sDir = m_temp.W();
};

const wchar_t* const kLanguages = LR"(<?xml version="1.0"?>
<LanguageSupport version="2">
  <lang name="English" file="en.xml"/>
  <lang name="Deutsch" file="de.xml"><note q="a&quot;b&lt;c">Gr&#252;&#223;e &amp; <b>mehr</b></note></lang>
  <!--list ends-->
  <raw><![CDATA[x<y]]></raw>
</LanguageSupport>)";

TEST(CXmlParser, SelectsTextOrMarkupOfTheFirstNode)
{
    CXmlParser parser;
    parser.Load(kLanguages, false);

    struct SCase
    {
        const wchar_t* xpath;
        bool text;
        const wchar_t* expected;
    };
    const SCase cases[] = {
        // Attributes: the value as text, name="value" as markup.
        {L"/LanguageSupport/lang/@name", true, L"English"},
        {L"/LanguageSupport/lang/@name", false, L"name=\"English\""},
        {L"/LanguageSupport/lang[@name='Deutsch']/@file", true, L"de.xml"},
        {L"//note/@q", true, L"a\"b<c"},
        {L"//note/@q", false, L"q=\"a&quot;b&lt;c\""},
        // Elements: all descendant text, or the element as written.
        {L"//note", true, L"Gr\u00fc\u00dfe & mehr"},
        {L"//note", false, L"<note q=\"a&quot;b&lt;c\">Gr\u00fc\u00dfe &amp; <b>mehr</b></note>"},
        {L"/LanguageSupport/lang", false, L"<lang name=\"English\" file=\"en.xml\"/>"},
        // Relative expressions start at the root element, not at the document node.
        {L"lang[2]/@name", true, L"Deutsch"},
        {L"@version", true, L"2"},
        {L"LanguageSupport", true, L""},
        // Other kinds of node.
        {L"comment()", true, L"list ends"},
        {L"comment()", false, L"<!--list ends-->"},
        {L"raw/text()", true, L"x<y"},
        {L"raw", false, L"<raw><![CDATA[x<y]]></raw>"},
        // Nothing selected.
        {L"/nothing/here", true, L""},
        {L"lang[@name='Klingon']", false, L""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.xpath));
        const std::wstring result = parser.GetNodeString(c.xpath, c.text);
        EXPECT_EQ(result, c.expected);
        if (c.text)
        {
            EXPECT_EQ(parser.GetNodeText(c.xpath), result);
        }
    }
    // "." is the root element itself.
    const std::wstring root = parser.GetNodeString(L".", false);
    EXPECT_EQ(root.rfind(L"<LanguageSupport version=\"2\">", 0), 0u) << Win::ToUtf8(root);
    EXPECT_EQ(root.substr(root.size() - 18), L"</LanguageSupport>");
}

TEST(CXmlParser, GetNodeStringsAppendsInDocumentOrder)
{
    CXmlParser parser;
    parser.Load(kLanguages, false);

    std::vector<std::wstring> out{L"kept"};
    parser.GetNodeStrings(out, L"lang/@name", true);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"kept", L"English", L"Deutsch"}));

    parser.GetNodeStrings(out, L"//lang/@file", false);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"kept", L"English", L"Deutsch", L"file=\"en.xml\"",
                                              L"file=\"de.xml\""}));

    parser.GetNodeStrings(out, L"lang[3]", true);
    parser.GetNodeStrings(out, L"/other/lang", false);
    EXPECT_EQ(out.size(), 5u);

    // A union comes back in document order, whatever the order of its terms.
    std::vector<std::wstring> names;
    parser.GetNodeStrings(names, L"//b | lang[1]/@name | //note/@q", true);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"English", L"a\"b<c", L"mehr"}));
}

TEST(CXmlParser, NamespacesAndTheDocumentNode)
{
    CXmlParser parser;
    parser.Load(L"<p:r xmlns:p=\"urn:p&amp;q\" xmlns=\"urn:d\"><i>one</i></p:r>", false);
    // Namespace nodes: the URI as text, the declaration as markup.
    EXPECT_EQ(parser.GetNodeString(L"namespace::p", true), L"urn:p&q");
    EXPECT_EQ(parser.GetNodeString(L"namespace::p", false), L"xmlns:p=\"urn:p&amp;q\"");
    // Elements in a namespace are reached by their local names.
    EXPECT_EQ(parser.GetNodeText(L"*[local-name()='i']"), L"one");
    // "/" is the document node: its text is the root's, its markup the whole document.
    EXPECT_EQ(parser.GetNodeText(L"/"), L"one");
    const std::wstring whole = parser.GetNodeString(L"/", false);
    EXPECT_EQ(whole.rfind(L"<?xml", 0), 0u) << Win::ToUtf8(whole);
    EXPECT_NE(whole.find(L" xmlns=\"urn:d\"><i>one</i></p:r>"), std::wstring::npos) << Win::ToUtf8(whole);
}

// Markup added to several nodes reaches each of them whole, whatever it holds (namespaces, the
// "xml" prefix, entities of its own DTD), and the document stays sound for later edits; markup
// that does not parse changes nothing.
TEST(CXmlParser, AddedMarkupReachesEveryNodeAndTheDocumentStaysSound)
{
    const wchar_t* const aMarkup[] = {
        L"<e a=\"1&amp;2\"><c>t</c><!--n--></e>",
        L"<q:e xmlns:q=\"urn:q\" q:a=\"v\"><q:c/></q:e>",
        L"<e xml:lang=\"de\">x</e>",
        L"<!DOCTYPE e [<!ENTITY w \"word\">]><e>&w;</e>",
    };
    for (const wchar_t* pszMarkup : aMarkup)
    {
        CXmlParser parser;
        parser.Load(L"<r><s/><s/><t/></r>", false);
        ASSERT_TRUE(parser.AddXmlToNodes(L"s", pszMarkup)) << Win::ToUtf8(pszMarkup);
        ASSERT_TRUE(parser.AddUtf8XmlToNodes(L"t", Win::ToUtf8(pszMarkup))) << Win::ToUtf8(pszMarkup);
        std::vector<std::wstring> aAdded;
        parser.GetNodeStrings(aAdded, L"*/*", false);
        ASSERT_EQ(aAdded.size(), 3u) << Win::ToUtf8(pszMarkup);
        EXPECT_EQ(aAdded[0], aAdded[1]);
        EXPECT_EQ(aAdded[0], aAdded[2]);
        EXPECT_EQ(parser.GetNodeText(L"t/*"), parser.GetNodeText(L"s[1]/*")) << Win::ToUtf8(pszMarkup);
        // What it writes reads back and writes the same again; removing the added nodes leaves
        // the original.
        CXmlParser reread;
        reread.Load(Win::FromUtf8(parser.ToBytes()), false);
        EXPECT_EQ(reread.ToBytes(), parser.ToBytes());
        ASSERT_TRUE(parser.RemoveNodes(L"*/*"));
        EXPECT_EQ(parser.GetNodeXml(L"."), L"<r><s/><s/><t/></r>");
    }

    CXmlParser parser;
    parser.Load(L"<r><s/></r>", false);
    EXPECT_FALSE(parser.AddXmlToNodes(L"s", L"<e>"));
    EXPECT_FALSE(parser.AddXmlToNodes(L"missing", L"<e/>"));
    EXPECT_EQ(parser.GetNodeXml(L"."), L"<r><s/></r>");
}

// Fields are read at each selected node, in document order; an expression that does not
// compile fails, unless nothing is selected to read it at.
TEST(CXmlParser, GetNodeFieldsReadsEachFieldAtEachNode)
{
    CXmlParser parser;
    parser.Load(L"<r xmlns:p=\"urn:p\"><f n=\"a\" c=\"1\"/><f n=\"b\"/><f c=\"3\">x</f></r>", false);
    std::vector<std::vector<std::wstring>> aRows{{L"kept"}};
    parser.GetNodeFields(aRows, L"f", {L"@n", L"@c", L".", L"namespace::p"});
    EXPECT_EQ(aRows, (std::vector<std::vector<std::wstring>>{{L"kept"},
                                                             {L"a", L"1", L"", L"urn:p"},
                                                             {L"b", L"", L"", L"urn:p"},
                                                             {L"", L"3", L"x", L"urn:p"}}));
    EXPECT_THROW(parser.GetNodeFields(aRows, L"f", {L"@n", L"@@"}), CXmlError);
    EXPECT_THROW(parser.GetNodeFields(aRows, L"f", {L"count(.)"}), CXmlError);
    EXPECT_EQ(aRows.size(), 4u);
    parser.GetNodeFields(aRows, L"g", {L"@@"});
    EXPECT_EQ(aRows.size(), 4u);
}

// Escaping while appending UTF-8 gives what escaping the UTF-8 form gives, for every kind of
// character a path can hold.
TEST(CXmlParser, AppendEscapedXmlMatchesEscapingTheUtf8)
{
    const std::wstring aTexts[] = {
        L"",
        L"/home/u/R&D/a<b>'c\".php",
        L"/srv/caf\u00e9/\u65e5\u672c&\u00e9\U0001F600;x",
        std::wstring(L"/bytes/") + wchar_t(0xDC80 + 0xE9) + L"&" + wchar_t(0xDCFF),
        std::wstring(L"lone ") + wchar_t(0xD800) + L"<",
        L"\t\n\r&&",
    };
    for (const std::wstring& sText : aTexts)
    {
        std::string sOut = "kept:";
        QM::XML::AppendEscapedXml(sOut, sText);
        EXPECT_EQ(sOut, "kept:" + QM::XML::EscapeXml(Win::ToUtf8(sText))) << Win::ToUtf8(sText);
    }
}

TEST(CXmlParser, MalformedDocumentsFail)
{
    const wchar_t* const documents[] = {
        L"",
        L"   ",
        L"not xml at all",
        L"<a>",
        L"<a></b>",
        L"<a/><b/>",
        L"<a x='1' x='2'/>",
        L"<?xml version=\"1.0\"?>",
        L"<a>&undefined;</a>",
        L"<a>\u0001</a>",
        L"<p:a/>", // undeclared prefix: not namespace-well-formed
    };
    for (const wchar_t* doc : documents)
    {
        SCOPED_TRACE(Win::ToUtf8(doc));
        CXmlParser parser;
        EXPECT_EQ(ErrorOf([&] { parser.Load(doc, false); }), XmlMessage(L"Invalid xml format"));
    }
}

TEST(CXmlParser, ErrorsCarryTheirSourceLocation)
{
    CXmlParser parser;
    try
    {
        parser.Load(L"<a>", false);
        FAIL() << "no exception";
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Xml exception: Invalid xml format");
        EXPECT_NE(e.GetFile().find("XmlParser.cpp"), std::string::npos);
        EXPECT_GT(e.GetLine(), 0);
    }
}

TEST(CXmlParser, FailedLoadLeavesNoDocument)
{
    CXmlParser parser;
    // Nothing loaded yet: there is no root element to select from.
    EXPECT_NE(ErrorOf([&] { parser.GetNodeText(L"/a"); }), L"<no exception>");
    EXPECT_NE(ErrorOf([&] { parser.GetNodeText(L"/a"); }), L"<other exception>");

    parser.Load(L"<a>first</a>", false);
    EXPECT_EQ(parser.GetNodeText(L"/a"), L"first");
    parser.Load(L"<b>second</b>", false);
    EXPECT_EQ(parser.GetNodeText(L"/a"), L"");
    EXPECT_EQ(parser.GetNodeText(L"/b"), L"second");

    EXPECT_EQ(ErrorOf([&] { parser.Load(L"<b>broken", false); }), XmlMessage(L"Invalid xml format"));
    std::vector<std::wstring> out;
    EXPECT_NE(ErrorOf([&] { parser.GetNodeStrings(out, L"/b", true); }), L"<no exception>");
    EXPECT_TRUE(out.empty());
}

TEST(CXmlParser, BadExpressionsFail)
{
    CXmlParser parser;
    parser.Load(kLanguages, false);
    const wchar_t* const expressions[] = {
        L"lang[",
        L"///",
        L"",
        L"undeclared:lang",
        L"count(lang)", // a number, not nodes
        L"string(@version)",
    };
    for (const wchar_t* xpath : expressions)
    {
        SCOPED_TRACE(Win::ToUtf8(xpath));
        const std::wstring message = ErrorOf([&] { parser.GetNodeString(xpath, true); });
        EXPECT_EQ(message.rfind(L"Xml exception: ", 0), 0u) << Win::ToUtf8(message);
        EXPECT_GT(message.size(), std::wstring(L"Xml exception: ").size());

        std::vector<std::wstring> out{L"kept"};
        EXPECT_NE(ErrorOf([&] { parser.GetNodeStrings(out, xpath, false); }), L"<no exception>");
        EXPECT_EQ(out, std::vector<std::wstring>{L"kept"});
    }
}

TEST(CXmlParser, NonAsciiTextRoundTrips)
{
    const std::wstring sample = L"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \U0001F600 \u00e9";
    CXmlParser parser;
    // An encoding named in the text no longer applies once the text is characters.
    parser.Load(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"" + sample + L"\">" + sample +
                    L"</r>",
                false);
    EXPECT_EQ(parser.GetNodeText(L"/r"), sample);
    EXPECT_EQ(parser.GetNodeText(L"@a"), sample);
    // Markup keeps the characters themselves, not character references.
    EXPECT_EQ(parser.GetNodeString(L"/r", false), L"<r a=\"" + sample + L"\">" + sample + L"</r>");
    // Character references decode to the same characters.
    parser.Load(L"<r>&#x41F;&#1088;&#x1F600;</r>", false);
    EXPECT_EQ(parser.GetNodeText(L"."), L"\u041f\u0440\U0001F600");
    // Selecting by a non-ASCII value works.
    parser.Load(L"<r><i n=\"\u4e16\">yes</i><i n=\"x\">no</i></r>", false);
    EXPECT_EQ(parser.GetNodeText(L"i[@n='\u4e16']"), L"yes");
}

TEST(CXmlParser, InternalEntitiesExpandAndTheDtdIsAccepted)
{
    CXmlParser parser;
    parser.Load(LR"(<?xml version="1.0"?>
<!DOCTYPE r [
  <!ELEMENT r ANY>
  <!ENTITY co "Quill&amp;Co">
  <!ENTITY full "&co; Ltd">
  <!ENTITY only "&co;?">
]>
<r a="&full;!" b="&only;">&full; <i>&co;</i></r>)",
                false);
    EXPECT_EQ(parser.GetNodeText(L"/r"), L"Quill&Co Ltd Quill&Co");
    EXPECT_EQ(parser.GetNodeText(L"@a"), L"Quill&Co Ltd!");
    EXPECT_EQ(parser.GetNodeText(L"@b"), L"Quill&Co?"); // an entity met only in attributes
    EXPECT_EQ(parser.GetNodeText(L"i[.='Quill&Co']"), L"Quill&Co");
    // The reader sees the expanded characters everywhere: in markup, and as
    // one text node where a reference sat between two pieces of text.
    EXPECT_EQ(parser.GetNodeString(L"i", false), L"<i>Quill&amp;Co</i>");
    EXPECT_EQ(parser.GetNodeString(L"@a", false), L"a=\"Quill&amp;Co Ltd!\"");
    EXPECT_EQ(parser.GetNodeText(L"text()"), L"Quill&Co Ltd ");
    parser.Load(L"<!DOCTYPE r [<!ENTITY e \"<b>bold</b>\">]><r>x&e;y&e;z</r>", false);
    std::vector<std::wstring> pieces;
    parser.GetNodeStrings(pieces, L"text() | b", false);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"x", L"<b>bold</b>", L"y", L"<b>bold</b>", L"z"}));
}

TEST(CXmlParser, EntityBombsFailInsteadOfExpanding)
{
    // The classic exponential bomb: a billion "lol"s from a kilobyte.
    std::wstring bomb = L"<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
    {
        const std::wstring prev = i == 1 ? L"lol" : L"lol" + std::to_wstring(i - 1);
        bomb += L"<!ENTITY lol" + std::to_wstring(i) + L" \"";
        for (int k = 0; k < 10; ++k)
            bomb += L"&" + prev + L";";
        bomb += L"\">\n";
    }
    bomb += L"]>\n<lolz>&lol9;</lolz>";

    // A quadratic one: many references to one large entity. The parser lets
    // it through when it does not substitute; reading its text would produce
    // gigabytes.
    const std::wstring big(100000, L'A');
    std::wstring refs;
    for (int i = 0; i < 30000; ++i)
        refs += L"&a;";
    const std::wstring quadratic = L"<!DOCTYPE r [<!ENTITY a \"" + big + L"\">]>\n<r>" + refs + L"</r>";
    const std::wstring quadraticInAttribute =
        L"<!DOCTYPE r [<!ENTITY a \"" + big + L"\">]>\n<r v=\"" + refs + L"\"/>";
    // Nested through elements inside entities.
    const std::wstring nested = L"<!DOCTYPE r [<!ENTITY a \"" + big +
                                L"\"><!ENTITY b \"<x>&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;</x>\">]>\n<r>" +
                                std::wstring(L"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;") + L"</r>";

    // Nested entities met only inside an attribute value.
    std::wstring attrRefs;
    for (int i = 0; i < 2000; ++i)
        attrRefs += L"&c;";
    const std::wstring nestedInAttribute = L"<!DOCTYPE r [<!ENTITY a \"" + std::wstring(1000, L'B') +
                                           L"\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                           L"<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<r v=\"" +
                                           attrRefs + L"\"/>";

    const std::wstring* const documents[] = {&bomb, &quadratic, &quadraticInAttribute, &nested,
                                             &nestedInAttribute};
    for (const std::wstring* doc : documents)
    {
        CXmlParser parser;
        EXPECT_EQ(ErrorOf([&] { parser.Load(*doc, false); }), XmlMessage(L"Invalid xml format"))
            << Win::ToUtf8(doc->substr(0, 60));
    }
}

TEST_F(CXmlParserFileTest, ExternalEntitiesAndDtdsAreNeverRead)
{
    const std::wstring secret = Put(L"secret.txt", "TOPSECRET");
    const std::wstring dtd =
        Put(L"evil.dtd", "<!ENTITY leak \"TOPSECRET\">\n<!ATTLIST r d CDATA \"TOPSECRET\">\n");
    const std::string secretUrl = "file://" + Win::ToOsPath(secret);
    const std::string dtdUrl = "file://" + Win::ToOsPath(dtd);

    struct SCase
    {
        std::string doc;
        bool loads; // else it fails as malformed, which is as safe
    };
    const SCase cases[] = {
        // An external general entity used in content.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + secretUrl + "\">]>\n<r>&xxe;</r>",
         true},
        {"<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n<r>&xxe;</r>", true},
        // The same by a relative path, resolved against the document's own folder.
        {"<!DOCTYPE r [<!ENTITY xxe SYSTEM \"secret.txt\">]>\n<r>&xxe;</r>", true},
        // An external DTD (with a default attribute and an entity).
        {"<!DOCTYPE r SYSTEM \"" + dtdUrl + "\">\n<r>&leak;</r>", true},
        // An external parameter entity pulled into the internal subset: the
        // entity it would declare stays undeclared, which libxml2 rejects.
        {"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]>\n<r>&leak;</r>", false},
        {"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]>\n<r/>", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.doc);
        const std::wstring file = Put(L"doc.xml", c.doc);
        for (bool fromFile : {true, false})
        {
            CXmlParser parser;
            const std::wstring error = ErrorOf(
                [&]
                {
                    if (fromFile)
                        parser.LoadFile(file);
                    else
                        parser.Load(Win::FromUtf8(c.doc), false);
                });
            if (!c.loads)
            {
                EXPECT_EQ(error, XmlMessage(L"Invalid xml format"));
                continue;
            }
            // The document loads (a document type declaration is accepted),
            // and nothing of the outside files appears in it.
            ASSERT_EQ(error, L"<no exception>");
            const std::wstring markup = parser.GetNodeString(L"/r", false);
            EXPECT_EQ(parser.GetNodeText(L"/r"), L"");
            EXPECT_EQ(markup.find(L"TOPSECRET"), std::wstring::npos) << Win::ToUtf8(markup);
            EXPECT_EQ(markup.find(L"root:"), std::wstring::npos) << Win::ToUtf8(markup);
            // No default attribute from the external DTD either.
            EXPECT_EQ(parser.GetNodeText(L"/r/@d"), L"");
        }
    }
}

TEST_F(CXmlParserFileTest, LoadsFilesInTheirOwnEncoding)
{
    struct SCase
    {
        const wchar_t* name;
        std::string bytes;
    };
    // "Привет" in each file's encoding.
    const SCase cases[] = {
        {L"utf8.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82</r>"},
        {L"bom.xml", "\xef\xbb\xbf<r>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82</r>"},
        {L"cp1251.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>\xcf\xf0\xe8\xe2\xe5\xf2</r>"},
        {L"utf16.xml",
         Win::WideToMultiByte(Win::CP_UTF16LE, L"\ufeff<r>\u041f\u0440\u0438\u0432\u0435\u0442</r>")},
        // A non-ASCII file name.
        {L"\u044f\u0437\u044b\u043a \u8a9e.xml", "<r>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82</r>"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.name));
        const std::wstring path = Put(c.name, c.bytes);
        CXmlParser parser;
        parser.LoadFile(path);
        EXPECT_EQ(parser.GetNodeText(L"/r"), L"\u041f\u0440\u0438\u0432\u0435\u0442");
        CXmlParser viaLoad;
        viaLoad.Load(path, true);
        EXPECT_EQ(viaLoad.GetNodeText(L"."), L"\u041f\u0440\u0438\u0432\u0435\u0442");
    }
}

TEST_F(CXmlParserFileTest, FileFailures)
{
    const std::wstring missing = In(L"missing.xml");
    const std::wstring empty = Put(L"empty.xml", "");
    const std::wstring broken = Put(L"broken.xml", "<LanguageSupport><lang name=\"x\">");
    Win::CreateFolder(In(L"folder.xml"), false);

    CXmlParser parser;
    parser.Load(L"<old/>", false);
    // A missing file is reported before any parsing, and the old document stays.
    EXPECT_EQ(ErrorOf([&] { parser.LoadFile(missing); }), XmlMessage(L"Invalid File Path!!!"));
    EXPECT_EQ(parser.GetNodeString(L"/old", false), L"<old/>");

    EXPECT_EQ(ErrorOf([&] { parser.Load(missing, true); }), XmlMessage(L"Invalid xml format"));
    EXPECT_EQ(ErrorOf([&] { parser.LoadFile(empty); }), XmlMessage(L"Invalid xml format"));
    EXPECT_EQ(ErrorOf([&] { parser.LoadFile(broken); }), XmlMessage(L"Invalid xml format"));
    EXPECT_EQ(ErrorOf([&] { parser.LoadFile(In(L"folder.xml")); }), XmlMessage(L"Invalid xml format"));
    EXPECT_EQ(ErrorOf([&] { parser.LoadFile(L""); }), XmlMessage(L"Invalid File Path!!!"));

    // Not a file path: Load(..., true) never treats the text as XML.
    EXPECT_EQ(ErrorOf([&] { parser.Load(L"<r/>", true); }), XmlMessage(L"Invalid xml format"));
}

TEST(CXmlParser, ReadersOnSeveralThreads)
{
    // Each thread has its own reader; libxml2 is initialised once for all.
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &failures]
            {
                for (int i = 0; i < 200; ++i)
                {
                    CXmlParser parser;
                    const std::wstring value = std::to_wstring(t * 1000 + i);
                    parser.Load(L"<r><v n=\"" + value + L"\">" + value + L"</v></r>", false);
                    if (parser.GetNodeText(L"v[@n='" + value + L"']") != value)
                        ++failures[t];
                    if (ErrorOf([&] { parser.Load(L"<r>", false); }) != XmlMessage(L"Invalid xml format"))
                        ++failures[t];
                }
            });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace

namespace
{

// The element as an XML reader sees it: its markup read as a document and written out again.
std::string AsReadBack(const std::string& sMarkup)
{
    if (sMarkup.empty())
        return {};
    CXmlParser document;
    document.LoadBytes(sMarkup);
    return document.GetNodeXmlUtf8(L"/*");
}

// What reading the whole document gives for /project/NAME.
std::string ReadWhole(const std::string& sDocument, const std::wstring& sName)
{
    CXmlParser document;
    document.LoadBytes(sDocument);
    return document.GetNodeXmlUtf8(L"/project/" + sName);
}

} // namespace

// An element cut from a document's bytes is, to an XML reader, the element the whole document
// gives, however the file was written; what the bytes alone cannot answer for is left to the
// whole read, and a document without the element gives nothing.
TEST(CXmlParser, AnElementCutFromTheBytesReadsAsTheWholeDocumentGivesIt)
{
    const std::string sDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string sCache = "<cache>\n<e path=\"caf\xc3\xa9/\xe4\xb8\xad &amp; &lt;x&gt; &quot;q&quot;\" "
                               "data=\"a;b;\xf0\x9f\x98\x80;&#9;&#38;\"/>\n<e path=''/></cache>";
    struct SCase
    {
        std::string sDocument;
        const char* pszWhat;
    };
    const SCase aFound[] = {
        {sDecl + "<project>\n  <settings/>\n  " + sCache + "\n  <errors/>\n</project>\n", "as the project file holds it"},
        {"<project><cache\r\n  a = 'x\ty\r\nz' ><!-- c -->&#233;<![CDATA[<&>]]><?pi x?><e/>\r\n</cache ><cache>second</cache></project>",
         "CR LF, blanks in tags, single quotes, comment, CDATA, PI, a second one"},
        {"<project><cache/></project>", "empty"},
        {"<project><cache></cache></project>", "empty with an end tag"},
        {"<project><cache xmlns:q=\"urn:q\"><q:x q:a=\"1\"/></cache></project>", "a namespace of its own"},
        {"<project a=\"&lt;\"><x><cache>deeper</cache></x><cache>here</cache></project>", "only a child of the root"},
        {"<project><cachex/><cache-y/><cache\n/></project>", "a longer name first"},
    };
    for (const SCase& test : aFound)
    {
        SCOPED_TRACE(test.pszWhat);
        const std::optional<std::string> cut = QM::XML::CutChildElement(test.sDocument, "project", "cache");
        ASSERT_TRUE(cut.has_value());
        ASSERT_FALSE(cut->empty());
        EXPECT_EQ(AsReadBack(*cut), AsReadBack(ReadWhole(test.sDocument, L"cache")));
    }
    EXPECT_EQ(*QM::XML::CutChildElement(aFound[0].sDocument, "project", "cache"), sCache) << "the bytes as they stand";

    const char* aWithout[] = {
        "<project><settings/></project>",
        "<other><cache/></other>",
        "<project><x><cache/></x></project>",
        "<project><cache xmlns=\"urn:d\"/></project>",
        "<project><p:cache xmlns:p=\"urn:p\"/></project>",
    };
    for (const char* pszDocument : aWithout)
    {
        SCOPED_TRACE(pszDocument);
        EXPECT_EQ(QM::XML::CutChildElement(pszDocument, "project", "cache"), std::optional<std::string>(""));
        EXPECT_EQ(ReadWhole(pszDocument, L"cache"), "");
    }

    const std::string aUnanswered[] = {
        "<!DOCTYPE project [<!ENTITY e \"<b/>\">]><project><cache>&e;</cache></project>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><project><cache a=\"caf\xe9\"/></project>",
        "\xef\xbb\xbf<project><cache/></project>",
        std::string("<\0p\0r\0o\0j\0e\0c\0t\0/\0>\0", 20),
        "<project xmlns=\"urn:p\"><cache/></project>",
        "<project xmlns:p=\"urn:p\"><cache/></project>",
        "<project><cache/></project><more/>",
        "<project><cache/>",
        "<project><cache a=\"&nope;\"/></project>",
        "<project><cache><open></cache></project>",
        "",
        "not xml",
    };
    for (const std::string& sDocument : aUnanswered)
    {
        SCOPED_TRACE(sDocument);
        EXPECT_FALSE(QM::XML::CutChildElement(sDocument, "project", "cache").has_value());
    }
}
