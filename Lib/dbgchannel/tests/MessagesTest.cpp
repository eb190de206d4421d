#include "Lib/dbgchannel/Messages.h"
#include "Lib/dbgchannel/XmlText.h"

#include <gtest/gtest.h>

using namespace QM::DbgChannel;

// Every message kind byte for byte, both spacings of the command messages included.
TEST(WireMessages, GoldenTexts)
{
    const std::string sBps = BuildBreakpoint("/srv/www/index.php", 12) + BuildBreakpoint("/srv/www/lib/a.php", 3);
    const std::string sCallStack =
        "<function name=\"MAIN\" filename=\"/srv/www/index.php\" line=\"12\" globals=\"TRUE\">"
        "<![CDATA[<variables>\n\n</variables> ]]>\n</function>\n";
    const struct
    {
        const char* pszKind;
        std::string sBuilt;
        std::string sGolden;
    } table[] = {
        {"version", BuildVersion(), "<version v=\"2.0.0\"/>"},
        {"version with nonce", BuildVersion("00112233445566778899aabbccddeeff"),
         "<version v=\"2.0.0\" nonce=\"00112233445566778899aabbccddeeff\"/>"},
        {"stop report", BuildStopReport("/srv/www/index.php", 12, sCallStack),
         "<bp filename=\"/srv/www/index.php\" linenum=\"12\">\n" + sCallStack + "</bp>\n"},
        {"end of script", BuildEndScript(), "<debugger state=\"EndScript\"/>"},
        {"goodbye", BuildGoodbye(), ""},
        {"breakpoint element", BuildBreakpoint("/srv/www/index.php", 12),
         "<bp filename=\"/srv/www/index.php\" line=\"12\"/>\n"},
        {"first command", BuildFirstCommand("stepinto", sBps),
         "<root command = \"stepinto\"><bp filename=\"/srv/www/index.php\" line=\"12\"/>\n"
         "<bp filename=\"/srv/www/lib/a.php\" line=\"3\"/>\n</root>"},
        {"first command from the home address", BuildFirstCommand("Continue", ""),
         "<root command = \"Continue\"></root>"},
        {"later request", BuildLaterRequestCommand(sBps),
         "<root command =\"continue\"><bp filename=\"/srv/www/index.php\" line=\"12\"/>\n"
         "<bp filename=\"/srv/www/lib/a.php\" line=\"3\"/>\n</root>"},
        {"step", BuildStepCommand("stepover", ""), "<root command =\"stepover\"></root>"},
        {"break request", BuildBreakRequest(), "<root command =\"breakrequest\"/>"},
        {"stop request", BuildStopRequest(), "<root command =\"stoprequest\"/>"},
        {"IDE's auth", BuildAuth("0a0b", "cafe"), "<auth nonce=\"0a0b\" mac=\"cafe\"/>"},
        {"engine's auth", BuildAuth("", "beef"), "<auth mac=\"beef\"/>"},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.sBuilt, row.sGolden) << row.pszKind;
}

// Each message read back gives its kind and its pieces.
TEST(WireMessages, ReaderOfEveryKind)
{
    std::string sError;
    SMessage m;
    ASSERT_TRUE(ReadMessage("", m, sError));
    EXPECT_EQ(m.eKind, EMessageKind::Goodbye);

    ASSERT_TRUE(ReadMessage(BuildVersion("ab"), m, sError));
    EXPECT_EQ(m.eKind, EMessageKind::Version);
    EXPECT_EQ(m.sVersion, "2.0.0");
    EXPECT_EQ(m.sNonce, "ab");
    ASSERT_TRUE(ReadMessage(BuildVersion(), m, sError));
    EXPECT_EQ(m.sNonce, "");

    const std::string sCallStack = "<function name=\"f\" filename=\"/a.php\" line=\"2\" globals=\"FALSE\">"
                                   "<![CDATA[<variables>\n<variable name =\"YQ==\" type = \"LONG\" value =\"MQ==\"/>\n"
                                   "\n</variables> ]]>\n</function>\n";
    ASSERT_TRUE(ReadMessage(BuildStopReport("/a.php", 7, sCallStack), m, sError)) << sError;
    EXPECT_EQ(m.eKind, EMessageKind::StopReport);
    EXPECT_EQ(m.sFile, "/a.php");
    EXPECT_EQ(ParseLineNumber(m.sLine), 7);
    EXPECT_EQ(m.sCallStack, sCallStack);

    ASSERT_TRUE(ReadMessage(BuildEndScript(), m, sError));
    EXPECT_EQ(m.eKind, EMessageKind::EndScript);

    // Both spacings of the command, as the IDE has always written them.
    for (const std::string& sCommand :
         {BuildFirstCommand("stepover", BuildBreakpoint("/x.php", 4)), BuildStepCommand("stepover", BuildBreakpoint("/x.php", 4)),
          std::string("<root command=\"stepover\">\n  <bp filename=\"/x.php\" line=\"4\"/>\n</root>")})
    {
        ASSERT_TRUE(ReadMessage(sCommand, m, sError)) << sCommand;
        EXPECT_EQ(m.eKind, EMessageKind::Command);
        EXPECT_EQ(m.sCommand, "stepover");
        ASSERT_EQ(m.aBreakpoints.size(), 1u);
        EXPECT_EQ(m.aBreakpoints[0].sFile, "/x.php");
        EXPECT_EQ(m.aBreakpoints[0].sLine, "4");
    }
    ASSERT_TRUE(ReadMessage(BuildBreakRequest(), m, sError));
    EXPECT_EQ(m.sCommand, "breakrequest");
    EXPECT_TRUE(m.aBreakpoints.empty());

    ASSERT_TRUE(ReadMessage(BuildAuth("n2", "m1"), m, sError));
    EXPECT_EQ(m.eKind, EMessageKind::Auth);
    EXPECT_EQ(m.sNonce, "n2");
    EXPECT_EQ(m.sMac, "m1");

    ASSERT_TRUE(ReadMessage("<something/>", m, sError));
    EXPECT_EQ(m.eKind, EMessageKind::Unknown);
    EXPECT_FALSE(ReadMessage("<root command=\"x\">", m, sError));
    EXPECT_FALSE(sError.empty());
}

// Names and paths with the five special characters and non-ASCII text survive the way through a
// message and back; unescaped, such a path made the message malformed.
TEST(WireMessages, EscapeRoundTrip)
{
    const std::string names[] = {
        "/srv/www/a&b.php", "/srv/www/<tag>.php", "/srv/www/\"quoted\" 'single'.php",
        "/srv/www/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.php", "/srv/www/&amp;.php", "/emoji/\xF0\x9F\x90\x98.php",
    };
    for (const std::string& sName : names)
    {
        std::string sError;
        SMessage m;
        ASSERT_TRUE(ReadMessage(BuildStopReport(sName, 1, ""), m, sError)) << sName << ": " << sError;
        EXPECT_EQ(m.sFile, sName);
        ASSERT_TRUE(ReadMessage(BuildFirstCommand("continue", BuildBreakpoint(sName, 9)), m, sError)) << sName;
        ASSERT_EQ(m.aBreakpoints.size(), 1u);
        EXPECT_EQ(m.aBreakpoints[0].sFile, sName);
        std::string sBack;
        ASSERT_TRUE(UnescapeXml(EscapeXml(sName), sBack));
        EXPECT_EQ(sBack, sName);
    }
    EXPECT_EQ(EscapeXml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    std::string sOut;
    ASSERT_TRUE(UnescapeXml("&#65;&#x42;&#xe9;&#x1F418;", sOut));
    EXPECT_EQ(sOut, "AB\xC3\xA9\xF0\x9F\x90\x98");
    for (const char* pszBad : {"&", "&amp", "&nbsp;", "&#;", "&#x;", "&#0;", "&#xD800;", "&#x110000;", "&#12a;"})
        EXPECT_FALSE(UnescapeXml(pszBad, sOut)) << pszBad;
}

TEST(WireMessages, StrictReaderRefusesWhatIsNotOneDocument)
{
    const char* bad[] = {
        "",
        "   ",
        "<a/><b/>",                       // a second root element
        "<a>",                            // unclosed
        "<a></b>",                        // mismatched
        "<a x=\"1\" x=\"2\"/>",           // repeated attribute
        "<a x=1/>",                       // unquoted
        "<a x=\"<\"/>",                   // '<' in a value
        "<a x=\"&bad;\"/>",               // unknown entity
        "<a x=\"1\"y=\"2\"/>",            // no space between attributes
        "<?xml version=\"1.0\"?><a/>",     // declaration
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a><!-- c --></a>",
        "<a>]]></a>",
        "<a><![CDATA[x</a>",
        "text<a/>",
        "<a/>text",
        "< a/>",
    };
    for (const char* pszBad : bad)
    {
        SXmlElement root;
        std::string sError;
        EXPECT_FALSE(ParseXml(pszBad, root, sError)) << pszBad;
    }
    std::string sDeep;
    for (int i = 0; i < kMaxXmlDepth + 1; ++i)
        sDeep += "<a>";
    for (int i = 0; i < kMaxXmlDepth + 1; ++i)
        sDeep += "</a>";
    SXmlElement root;
    std::string sError;
    EXPECT_FALSE(ParseXml(sDeep, root, sError));
    EXPECT_TRUE(ParseXml(sDeep.substr(3, sDeep.size() - 7), root, sError)) << sError;
    ASSERT_TRUE(ParseXml("\n <a x = 'one' y=\"two\">t&lt;<b/>u<![CDATA[<v>]]></a >\n", root, sError)) << sError;
    EXPECT_EQ(root.sText, "t<u<v>");
    EXPECT_EQ(*root.FindAttribute("x"), "one");
    ASSERT_EQ(root.aChildren.size(), 1u);
}

TEST(WireMessages, LineNumbers)
{
    EXPECT_EQ(ParseLineNumber("12"), 12);
    EXPECT_EQ(ParseLineNumber("-3"), -3);
    EXPECT_EQ(ParseLineNumber(""), 0);
    EXPECT_EQ(ParseLineNumber("12a"), 0);
    EXPECT_EQ(ParseLineNumber(" 12"), 0);
    EXPECT_EQ(ParseLineNumber("99999999999999999999999"), 0);
}
