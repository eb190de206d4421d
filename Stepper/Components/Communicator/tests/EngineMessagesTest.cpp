#include "Stepper/Components/Communicator/EngineMessages.h"

#include <gtest/gtest.h>

using namespace QM::Stepper;
using QM::DbgChannel::EMessageKind;

// The engine's messages as the shared builders write them, read with the IDE's XML reader.
TEST(IdeReadsEngineMessages, EveryKind)
{
    SEngineMessage m;
    ASSERT_TRUE(ReadEngineMessage(L"", m));
    EXPECT_EQ(m.eKind, EMessageKind::Goodbye);

    ASSERT_TRUE(ReadEngineMessage(L"<version v=\"2.0.0\" nonce=\"0a1b\"/>", m));
    EXPECT_EQ(m.eKind, EMessageKind::Version);
    EXPECT_EQ(m.sVersion, L"2.0.0");
    EXPECT_EQ(m.sNonce, L"0a1b");

    const std::string sFunction = "<function name=\"MAIN\" filename=\"/srv/a&amp;b.php\" line=\"3\" globals=\"TRUE\">"
                                  "<![CDATA[<variables>\n\n</variables> ]]>\n</function>";
    std::wstring sWide = L"<bp filename=\"/srv/a&amp;b/caf\u00e9.php\" linenum=\"3\">\n";
    const std::wstring sWideFunction(sFunction.begin(), sFunction.end());
    sWide += sWideFunction + L"\n" + sWideFunction + L"\n</bp>\n";
    ASSERT_TRUE(ReadEngineMessage(sWide, m));
    EXPECT_EQ(m.eKind, EMessageKind::StopReport);
    EXPECT_EQ(m.sFile, L"/srv/a&b/caf\u00e9.php");
    EXPECT_EQ(m.nLine, 3);
    EXPECT_EQ(m.sCallStack, sWideFunction + L"\n" + sWideFunction + L"\n");

    ASSERT_TRUE(ReadEngineMessage(L"<debugger state=\"EndScript\"/>", m));
    EXPECT_EQ(m.eKind, EMessageKind::EndScript);
    ASSERT_TRUE(ReadEngineMessage(L"<auth mac=\"ff\"/>", m));
    EXPECT_EQ(m.eKind, EMessageKind::Auth);
    EXPECT_EQ(m.sMac, L"ff");
    ASSERT_TRUE(ReadEngineMessage(L"<other/>", m));
    EXPECT_EQ(m.eKind, EMessageKind::Unknown);
    EXPECT_FALSE(ReadEngineMessage(L"<bp filename=\"a&b\" linenum=\"1\">\n</bp>\n", m)) << "unescaped &";
    EXPECT_FALSE(ReadEngineMessage(L"<version v=\"2.0.0\"", m));
}

TEST(IdeReadsEngineMessages, CommandsInWideText)
{
    EXPECT_EQ(BuildFirstCommand(L"Continue", L"<bp filename=\"/\u00e9.php\" line=\"2\"/>\n"),
              L"<root command = \"Continue\"><bp filename=\"/\u00e9.php\" line=\"2\"/>\n</root>");
    EXPECT_EQ(BuildLaterRequestCommand(L""), L"<root command =\"continue\"></root>");
    EXPECT_EQ(BuildStepCommand(L"stepinto", L""), L"<root command =\"stepinto\"></root>");
    EXPECT_EQ(BuildBreakRequest(), L"<root command =\"breakrequest\"/>");
    EXPECT_EQ(BuildStopRequest(), L"<root command =\"stoprequest\"/>");
}
