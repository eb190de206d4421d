// The element-handler reader (what handlers hear, in which order, and how a
// broken document is reported) and the attribute escaper the cache writers use.

#include "Lib/xml/XmlSaxParser.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace QM::XML
{
namespace
{

// Writes every start and end it hears as one line; with bUtf8 it hears the
// values in UTF-8 and decodes them itself.
class CRecorder : public IXmlElementHandler
{
public:
    explicit CRecorder(std::wstring sTag = L"", bool bUtf8 = false) : m_sTag(std::move(sTag)), m_bUtf8(bUtf8) {}

    bool TakesUtf8Values() const override { return m_bUtf8; }
    IXmlElementHandler* OnElementStart(const SXmlElement& element) override
    {
        std::wstring sLine = m_sTag + L"+" + std::to_wstring(element.m_nDepth) + L" " + element.m_sName;
        EXPECT_EQ(element.m_aUtf8Values.size(), m_bUtf8 ? element.m_aAttributes.size() : 0u);
        for (std::size_t i = 0; i < element.m_aAttributes.size(); ++i)
        {
            const auto& [sName, sValue] = element.m_aAttributes[i];
            std::wstring sHeard = sValue;
            if (m_bUtf8)
            {
                EXPECT_EQ(sValue, L"");
                EXPECT_EQ(element.GetUtf8Attribute(sName), element.m_aUtf8Values[i]);
                AppendAttributeValue(element.m_aUtf8Values[i], sHeard);
            }
            sLine += L" " + sName + L"=[" + sHeard + L"]";
        }
        m_aLines.push_back(sLine);
        auto it = m_children.find(element.m_sName);
        return it == m_children.end() ? nullptr : it->second;
    }
    void OnElementEnd(const SXmlElement& element) override
    {
        EXPECT_TRUE(element.m_aAttributes.empty());
        m_aLines.push_back(m_sTag + L"-" + std::to_wstring(element.m_nDepth) + L" " + element.m_sName);
        if (element.m_sName == m_sThrowAt)
            throw std::runtime_error("handler gave up");
    }

    std::wstring m_sTag;
    bool m_bUtf8;
    std::wstring m_sThrowAt;
    std::map<std::wstring, IXmlElementHandler*> m_children;
    std::vector<std::wstring> m_aLines;
};

using CLines = std::vector<std::wstring>;

// A handler hears values made wide, or in UTF-8 to decode itself; each
// handler as it asked, also where one hands the children to another.
class HandlersHear : public ::testing::TestWithParam<bool>
{
};

TEST_P(HandlersHear, ElementsWithDepthNamesAndAttributesInOrder)
{
    CRecorder top(L"", GetParam());
    CRecorder inner(L"inner", !GetParam());
    top.m_children[L"table"] = &inner;
    const std::wstring sLong(250, L'n');
    const std::wstring sCut(199, L'n');
    CXmlSaxParser::Parse(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                         L"<root z=\"1\" a=\"2\" m=\"\">text<!-- c --><table k=\"&amp;&#38;&lt;&#10;x&#9;y\">"
                         L"<row v=\"Gr\u00f6\u00dfe \U0001F600\"/></table><" +
                             sLong + L" " + sLong + L"='q'/><p:e xmlns:p=\"urn:x\" p:at=\"1\"/></root>",
                         true, &top);
    EXPECT_EQ(top.m_aLines, (CLines{L"+1 root z=[1] a=[2] m=[]", L"+2 table k=[&&<\nx\ty]", L"+2 " + sCut +
                                        L" " + sCut + L"=[q]", L"-2 " + sCut, L"+2 e at=[1]", L"-2 e", L"-1 root"}));
    // The nested handler hears the children and the end of the element that chose it.
    EXPECT_EQ(inner.m_aLines, (CLines{L"inner+3 row v=[Gr\u00f6\u00dfe \U0001F600]", L"inner-3 row", L"inner-2 table"}));
}

INSTANTIATE_TEST_SUITE_P(XmlSaxParserTest, HandlersHear, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InUtf8" : "Wide"; });

TEST(XmlSaxParserTest, ElementRecordsAndAttributeLookup)
{
    // libxml2 never hands on an attribute without a name; the record leaves one out all the same.
    const unsigned char szName[] = "element";
    const unsigned char szA[] = "a";
    const unsigned char szEmpty[] = "";
    const unsigned char szValues[] = "12";
    const unsigned char* aAttributes[] = {szA,    nullptr, nullptr, szValues,     szValues + 1,
                                          szEmpty, nullptr, nullptr, szValues + 1, szValues + 2,
                                          szA,    nullptr, nullptr, szValues + 1, szValues + 2};
    SXmlElement element;
    Detail::FillElement(szName, 3, aAttributes, element);
    EXPECT_EQ(element.m_sName, L"element");
    ASSERT_EQ(element.m_aAttributes.size(), 2u);
    EXPECT_EQ(element.GetAttribute(L"a"), L"1");
    EXPECT_EQ(element.GetAttribute(L"A"), L"");
    EXPECT_EQ(element.GetAttribute(L""), L"");
    EXPECT_EQ(element.m_aAttributes[1].second, L"2");
}

// A file is read a piece at a time, and a name the reader hands on again at
// the same place of a record is not decoded again: over a document of many
// pieces whose elements change their names and their attributes' names and
// number from one to the next, every record must still say what the text says.
TEST(XmlSaxParserTest, LargeDocumentsReadInPiecesKeepEveryNameAndValue)
{
    const std::wstring aElements[] = {L"row", L"cell", L"r\u00e9ihe"};
    const std::wstring aAttributes[] = {L"a", L"b", L"\u4e2d", L"node"};
    std::mt19937 random(20261219);
    std::wstring sDocument = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n";
    CLines expected{L"+1 table"};
    for (int i = 0; i < 16000; ++i)
    {
        const std::wstring& sName = aElements[i % 3];
        std::wstring sTag = L"<" + sName;
        std::wstring sLine = L"+2 " + sName;
        // Zero to four of the names, in any order.
        std::vector<std::wstring> aNames(std::begin(aAttributes), std::end(aAttributes));
        std::shuffle(aNames.begin(), aNames.end(), random);
        aNames.resize(random() % 5);
        for (const std::wstring& sAttribute : aNames)
        {
            const std::wstring sValue = std::to_wstring(i) + L"\u00fc" + (i % 5 == 0 ? L"&" : L"") + L"\U0001F600";
            sTag += L" " + sAttribute + L"=\"" + EscapeXmlAttribute(sValue, true) + L"\"";
            sLine += L" " + sAttribute + L"=[" + sValue + L"]";
        }
        sDocument += sTag + L"/>\n";
        expected.push_back(sLine);
        expected.push_back(L"-2 " + sName);
    }
    sDocument += L"</table>";
    expected.push_back(L"-1 table");

    QM::Testing::CTempFolder folder("qm_sax");
    const std::wstring sPath = folder.W() + L"/large.xml";
    Win::WriteFileAtomic(sPath, Win::ToUtf8(sDocument));
    // Several of the pieces the reader takes.
    ASSERT_GT(Win::GetFileSize(sPath), 1u << 19);
    for (const bool bText : {false, true})
        for (const bool bUtf8 : {false, true})
        {
            SCOPED_TRACE(bText ? "from the text" : "from the file");
            SCOPED_TRACE(bUtf8 ? "values in UTF-8" : "wide values");
            CRecorder handler(L"", bUtf8);
            CXmlSaxParser::Parse(bText ? sDocument : sPath, bText, &handler);
            EXPECT_EQ(handler.m_aLines, expected);
        }
}

TEST(XmlSaxParserTest, FaultsAreReportedWithTheSource)
{
    QM::Testing::CTempFolder folder("qm_sax");
    const std::wstring sBroken = folder.W() + L"/broken.xml";
    Win::WriteFileAtomic(sBroken, "<a><b x=\"1\"></a>");
    CRecorder handler;
    try
    {
        CXmlSaxParser::Parse(sBroken, false, &handler);
        FAIL() << "a malformed file parsed";
    }
    catch (const CXmlError& e)
    {
        const std::wstring sMessage = e.GetMessage();
        EXPECT_NE(sMessage.find(L"mismatch"), std::wstring::npos) << Win::ToUtf8(sMessage);
        EXPECT_NE(sMessage.find(L" \r\nFILE: " + sBroken), std::wstring::npos) << Win::ToUtf8(sMessage);
    }
    // What came before the fault was heard.
    EXPECT_EQ(handler.m_aLines, (CLines{L"+1 a", L"+2 b x=[1]"}));

    const std::wstring sMissing = folder.W() + L"/missing.xml";
    try
    {
        CXmlSaxParser::Parse(sMissing, false, &handler);
        FAIL() << "a missing file parsed";
    }
    catch (const CXmlError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"FILE: " + sMissing), std::wstring::npos);
    }
    EXPECT_THROW(CXmlSaxParser::Parse(L"", true, &handler), CXmlError);
    EXPECT_THROW(CXmlSaxParser::Parse(L"<a/>", true, nullptr), QM::Base::CAccessViolation);

    // A handler's exception ends the read and comes out as it was thrown.
    CRecorder thrower;
    thrower.m_sThrowAt = L"b";
    EXPECT_THROW(CXmlSaxParser::Parse(L"<a><b/><c/></a>", true, &thrower), std::runtime_error);
    EXPECT_EQ(thrower.m_aLines, (CLines{L"+1 a", L"+2 b", L"-2 b"}));
}

TEST(XmlSaxParserTest, ExternalEntitiesAreNotLoaded)
{
    QM::Testing::CTempFolder folder("qm_sax");
    const std::wstring sSecret = folder.W() + L"/secret.xml";
    Win::WriteFileAtomic(sSecret, "<leak/>");
    const std::wstring sDoc = folder.W() + L"/doc.xml";
    Win::WriteFileAtomic(sDoc, "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + Win::ToUtf8(sSecret) +
                                   "\"><!ENTITY y \"inner\">]><a v=\"&y;\">&x;</a>");
    CRecorder handler;
    CXmlSaxParser::Parse(sDoc, false, &handler);
    EXPECT_EQ(handler.m_aLines, (CLines{L"+1 a v=[&y;]", L"-1 a"}));
}

struct SEscapeCase
{
    std::wstring sText;
    bool bApostrophe;
    std::wstring sEscaped;
};

TEST(XmlEscapeAttributeTest, EscapesWhatAReaderWouldChangeAndDropsWhatXmlCannotCarry)
{
    const SEscapeCase aCases[] = {
        {L"a&b<c>d\"e'f", true, L"a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {L"it's", false, L"it's"},
        {L"it's", true, L"it&apos;s"},
        {L"\t", true, L"&#9;"},
        {L"one\ntwo\r\n", true, L"one&#10;two&#13;&#10;"},
        {std::wstring(L"a\x01" L"b\x0b\x1f" L"c") + wchar_t(0xDC80) + L"\uFFFE", true, L"abc"},
        {L"Gr\u00f6\u00dfe \u4e2d \U0001F600", true, L"Gr\u00f6\u00dfe \u4e2d \U0001F600"},
        {L"", true, L""},
        // Plain runs longer than the writer copies at a time, an entity on either side of the
        // seam and right at it, and the end of the text at a seam.
        {std::wstring(256, L'a') + L"&" + std::wstring(255, L'b') + L"\"" + std::wstring(600, L'c') + L"\u00e9<", true,
         std::wstring(256, L'a') + L"&amp;" + std::wstring(255, L'b') + L"&quot;" + std::wstring(600, L'c') + L"\u00e9&lt;"},
        {std::wstring(512, L'x'), false, std::wstring(512, L'x')},
    };
    for (const SEscapeCase& c : aCases)
    {
        EXPECT_EQ(EscapeXmlAttribute(c.sText, c.bApostrophe), c.sEscaped) << Win::ToUtf8(c.sEscaped);
        // The UTF-8 form, appended to markup written before it, is the same text.
        std::string sUtf8 = "<a v=\"";
        AppendEscapedXmlAttribute(sUtf8, c.sText, c.bApostrophe);
        EXPECT_EQ(sUtf8, "<a v=\"" + Win::ToUtf8(c.sEscaped)) << Win::ToUtf8(c.sEscaped);
    }

    // What the escaper writes, the reader gives back.
    const std::wstring sValue = L"<&>'\"\tline\nnext\r\u00e9";
    CRecorder handler;
    CXmlSaxParser::Parse(L"<a v=\"" + EscapeXmlAttribute(sValue) + L"\"/>", true, &handler);
    EXPECT_EQ(handler.m_aLines.front(), L"+1 a v=[" + sValue + L"]");
}

// The escaper copies plain characters several at a time: random texts, mostly plain runs with
// every kind of character the escaper treats otherwise at every place within them, escape as a
// character-at-a-time escaper written here escapes them, in both string kinds and both apostrophe
// modes.
TEST(XmlEscapeAttributeTest, RandomTextsEscapeAsOneCharacterAtATime)
{
    const auto Reference = [](std::wstring_view sText, bool bApostrophe)
    {
        std::wstring sOut;
        for (const wchar_t ch : sText)
        {
            const auto c = static_cast<std::uint32_t>(ch);
            if (ch == L'&')
                sOut += L"&amp;";
            else if (ch == L'<')
                sOut += L"&lt;";
            else if (ch == L'>')
                sOut += L"&gt;";
            else if (ch == L'"')
                sOut += L"&quot;";
            else if (ch == L'\'' && bApostrophe)
                sOut += L"&apos;";
            else if (ch == L'\t' || ch == L'\n' || ch == L'\r')
                sOut += L"&#" + std::to_wstring(c) + L";";
            else if (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
                continue;
            else
                sOut += ch;
        }
        return sOut;
    };
    const wchar_t aOther[] = {L'&', L'<', L'>', L'"', L'\'', L'\t', L'\n', L'\r', 0x01, 0x1F, 0x7F, 0x80,
                              0xE9, 0xD800, 0xDC80, 0xFFFE, 0x4E2D, 0x1F600, 0x110000, static_cast<wchar_t>(-1),
                              L' ', L'~', L'\0'};
    std::mt19937 random(1341);
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        std::wstring sText;
        const int nLength = std::uniform_int_distribution<int>(0, nRound % 10 == 0 ? 700 : 40)(random);
        const int nOtherPercent = std::uniform_int_distribution<int>(0, 30)(random);
        for (int i = 0; i < nLength; ++i)
            sText += std::uniform_int_distribution<int>(0, 99)(random) < nOtherPercent
                         ? aOther[std::uniform_int_distribution<std::size_t>(0, std::size(aOther) - 1)(random)]
                         : static_cast<wchar_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(random));
        for (const bool bApostrophe : {true, false})
        {
            const std::wstring sExpected = Reference(sText, bApostrophe);
            std::wstring sWide = L"v=";
            AppendEscapedXmlAttribute(sWide, sText, bApostrophe);
            ASSERT_EQ(sWide, L"v=" + sExpected) << "round " << nRound;
            std::string sUtf8 = "v=";
            AppendEscapedXmlAttribute(sUtf8, sText, bApostrophe);
            ASSERT_EQ(sUtf8, "v=" + Win::ToUtf8(sExpected)) << "round " << nRound;
        }
    }
}

// A value read as the document holds it gives what libxml2 gives of the same value in a
// document, and is refused exactly where libxml2 finds the document not well-formed.
TEST(XmlRawAttributeTest, ReadsAValueAsLibxml2ReadsItAndRefusesWhatItRefuses)
{
    const std::string aValues[] = {
        "plain text", "", "a&amp;b&lt;c&gt;d&apos;e&quot;f", "&#10;&#9;&#13;", "&#x41;&#x4e2d;&#65;&#0065;",
        "&#x1F600;", "&#X41;", "&#0;", "&#1;", "&#xD800;", "&#x110000;", "&#xFFFE;", "&#99999999999;", "&#;",
        "&#x;", "&unknown;", "& alone", "&amp", "a<b", "a>b", "line\nnext", "tab\there", "cr\r\nlf", "cr\ronly",
        "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80",
        "\xf4\x90\x80\x80", "\xef\xbf\xbe", "\xe4\xb8", "\x80", "\xff", "ctl\x01", "del\x7f", "&#127;",
        "'single'", "&#38;#38;", "&amp;amp;",
    };
    for (const std::string& sValue : aValues)
    {
        SCOPED_TRACE(sValue);
        std::wstring sRaw;
        const bool bRaw = AppendRawAttributeValue(sValue, sRaw);
        bool bLibxml = true;
        // The document goes to libxml2 as its bytes, through a file: a text would be made wide
        // (and bytes that are no UTF-8 made something else) before libxml2 saw it.
        QM::Testing::CTempFolder folder("qm_rawvalue");
        const std::wstring sPath = folder.W() + L"/v.xml";
        Win::WriteFileAtomic(sPath, "<a v=\"" + sValue + "\"/>");
        CRecorder fromFile(L"", true);
        try
        {
            CXmlSaxParser::Parse(sPath, false, &fromFile);
        }
        catch (const CXmlError&)
        {
            bLibxml = false;
        }
        EXPECT_EQ(bRaw, bLibxml);
        if (bRaw && bLibxml)
        {
            EXPECT_EQ(L"+1 a v=[" + sRaw + L"]", fromFile.m_aLines.front());
        }
    }
}

// A value goes after what the text held, and one that is not well-formed leaves the text with
// what came before its fault.
TEST(XmlRawAttributeTest, AppendsAfterTheTextAndKeepsWhatCameBeforeAFault)
{
    const struct
    {
        const char* szValue;
        bool bWellFormed;
        const wchar_t* szText;
    } aCases[] = {
        {"a&amp;b\r\nc\xc3\xa9", true, L"pre:a&b c\u00e9"},
        {"", true, L"pre:"},
        {"ab<c", false, L"pre:ab"},
        {"x&bad;y", false, L"pre:x"},
        {"\xc3\xa9\xff", false, L"pre:\u00e9"},
        {"tab\tctl\x01", false, L"pre:tab ctl"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szValue);
        std::wstring sText = L"pre:";
        EXPECT_EQ(AppendRawAttributeValue(c.szValue, sText), c.bWellFormed);
        EXPECT_EQ(sText, c.szText);
    }
}

// Plain characters are widened a block at a time and everything else a byte at a time: a seeded
// run of values made of pieces (plain runs shorter than a block, so that alone each is read byte
// by byte, references, breaks, characters beyond ASCII, and now and then one that is not
// well-formed) reads as its pieces read one after the other, up to and with the first fault.
TEST(XmlRawAttributeTest, AValueReadsAsItsPiecesReadOneByOne)
{
    const std::string aOthers[] = {"&amp;", "&lt;", "&quot;", "&#10;", "&#x4e2d;", "\n", "\r\n", "\t",
                                   "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\x7f", " "};
    const std::string aFaults[] = {"<", "\x01", "&bad;", "\xff", "&", "\xc3"};
    std::mt19937 random(20270101);
    int nWellFormed = 0;
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        std::string sValue;
        std::wstring sExpected = L"pre:";
        bool bExpected = true;
        for (int nPieces = static_cast<int>(random() % 24); nPieces > 0; --nPieces)
        {
            std::string sPiece;
            const unsigned nKind = random() % 100;
            if (nKind < 70)
                for (unsigned n = 1 + random() % 15; n > 0; --n)
                {
                    char c = static_cast<char>(0x20 + random() % 0x60);
                    sPiece += c == '&' || c == '<' ? 'x' : c;
                }
            else if (nKind < 99)
                sPiece = aOthers[random() % std::size(aOthers)];
            else
                sPiece = aFaults[random() % std::size(aFaults)];
            sValue += sPiece;
            if (bExpected)
                bExpected = AppendRawAttributeValue(sPiece, sExpected);
        }
        std::wstring sText = L"pre:";
        ASSERT_EQ(AppendRawAttributeValue(sValue, sText), bExpected) << "round " << nRound << ": " << sValue;
        ASSERT_EQ(sText, sExpected) << "round " << nRound << ": " << sValue;
        nWellFormed += bExpected ? 1 : 0;
    }
    // Both kinds came up often.
    EXPECT_GT(nWellFormed, 1000);
    EXPECT_LT(nWellFormed, 2900);
}

} // namespace
} // namespace QM::XML
