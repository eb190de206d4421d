#include "QMStepper/QmPhpDebugger/DebuggerImpl/XmlParser.h"

#include "Lib/dbgchannel/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace DC = QM::DbgChannel;

// The IDE's commands as the engine reads them.
TEST(EngineCommandReader, Commands)
{
    const std::string sBps = DC::BuildBreakpoint("/srv/a&b/caf\xC3\xA9.php", 12) + DC::BuildBreakpoint("/srv/x.php", 3);
    const struct
    {
        const char* pszCase;
        std::string sText;
        std::string sCommand;
        std::vector<std::pair<std::string, std::string>> aBreakpoints; // file, line
    } table[] = {
        {"first command's spacing", DC::BuildFirstCommand("stepinto", sBps), "stepinto",
         {{"/srv/a&b/caf\xC3\xA9.php", "12"}, {"/srv/x.php", "3"}}},
        {"later spacing", DC::BuildStepCommand("stepover", sBps), "stepover",
         {{"/srv/a&b/caf\xC3\xA9.php", "12"}, {"/srv/x.php", "3"}}},
        {"later request", DC::BuildLaterRequestCommand(""), "continue", {}},
        {"no spaces, single quotes, references", "<root command='continue'><bp filename='/&#x65e5;.php' line='7'/></root>",
         "continue", {{"/\xE6\x97\xA5.php", "7"}}},
        {"break request", DC::BuildBreakRequest(), "breakrequest", {}},
        {"stop request", DC::BuildStopRequest(), "stoprequest", {}},
        {"the empty root", "<root/>", "", {}},
        {"another root element", "<other command=\"continue\"><bp filename=\"/a.php\" line=\"1\"/></other>", "", {}},
        {"a line that is no number", "<root command =\"continue\"><bp filename=\"/a.php\" line=\"x\"/>\n</root>", "continue",
         {{"/a.php", "x"}}},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.pszCase);
        CXmlDocument doc;
        doc.Load(row.sText, false);
        EXPECT_EQ(doc.GetNodeText("/root/@command"), row.sCommand);
        const std::vector<std::string> aMarkup = doc.GetNodeStrings("/root/bp", false);
        ASSERT_EQ(aMarkup.size(), row.aBreakpoints.size());
        for (std::size_t i = 0; i < aMarkup.size(); ++i)
        {
            // Each bp element's markup is a document of its own.
            CXmlDocument bp;
            bp.Load(aMarkup[i], false);
            EXPECT_EQ(bp.GetNodeText("/bp/@filename"), row.aBreakpoints[i].first);
            EXPECT_EQ(bp.GetNodeText("/bp/@line"), row.aBreakpoints[i].second);
            EXPECT_EQ(DC::ParseLineNumber(bp.GetNodeText("/bp/@line")),
                      row.aBreakpoints[i].second == "x" ? 0 : std::stol(row.aBreakpoints[i].second));
        }
    }
}

TEST(EngineCommandReader, FailuresRaiseXmlError)
{
    const struct
    {
        const char* pszCase;
        std::string sText;
        std::string sPath;
    } table[] = {
        {"the empty text", "", "/root/@command"},
        {"malformed XML", "<root command=\"continue\">", "/root/@command"},
        {"unescaped ampersand", "<root command=\"continue\"><bp filename=\"a&b\" line=\"1\"/></root>", "/root/bp"},
        {"a second root element", "<root command=\"continue\"/><root command=\"stepinto\"/>", "/root/@command"},
        {"a DTD", "<!DOCTYPE root [<!ENTITY x \"continue\">]><root command=\"&x;\"/>", "/root/@command"},
        {"an unknown expression", "<root command=\"continue\"/>", "//bp"},
        {"an expression with a predicate", "<root command=\"continue\"/>", "/root/bp[1]"},
        {"an expression of three steps", "<root command=\"continue\"/>", "/root/bp/@line"},
        {"a relative expression", "<root command=\"continue\"/>", "root/@command"},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.pszCase);
        CXmlDocument doc;
        doc.Load(row.sText, false);
        EXPECT_THROW(doc.GetNodeText(row.sPath), CXmlError);
        EXPECT_THROW(doc.GetNodeStrings(row.sPath, false), CXmlError);
    }
    CXmlDocument never;
    EXPECT_THROW(never.GetNodeText("/root/@command"), CXmlError);
    try
    {
        never.GetNodeText("/root/@command");
    }
    catch (const QM::Stepper::CWorkError& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Xml exception: ", 0), 0u) << e.what();
    }
}

// A failed load leaves no document behind from an earlier one.
TEST(EngineCommandReader, LoadReplacesTheDocument)
{
    CXmlDocument doc;
    doc.Load("<root command=\"stepover\"/>", false);
    EXPECT_EQ(doc.GetNodeText("/root/@command"), "stepover");
    EXPECT_EQ(doc.GetNodeString("/root/@command", false), "command=\"stepover\"");
    doc.Load("<root", false);
    EXPECT_THROW(doc.GetNodeText("/root/@command"), CXmlError);

    const std::string sPath = ::testing::TempDir() + "/command.xml";
    std::ofstream(sPath) << DC::BuildFirstCommand("continue", DC::BuildBreakpoint("/a.php", 2));
    doc.Load(sPath, true);
    EXPECT_EQ(doc.GetNodeText("/root/@command"), "continue");
    EXPECT_EQ(doc.GetNodeStrings("/root/bp", true), std::vector<std::string>{""});
    std::remove(sPath.c_str());
    doc.Load(sPath, true);
    EXPECT_THROW(doc.GetNodeText("/root/@command"), CXmlError);
}

TEST(EngineExceptions, MessagesAndFullText)
{
    const CXmlError e("bad", "XmlParser.cpp", 42);
    EXPECT_STREQ(e.what(), "Xml exception: bad");
    EXPECT_EQ(e.GetFullText(), "Xml exception: badXmlParser.cpp\r\n42");
    const QM::Stepper::CException& base = e;
    EXPECT_EQ(base.GetFile(), "XmlParser.cpp");
    EXPECT_EQ(base.GetLine(), 42);
    const QM::Stepper::CWorkError work("w", "f.cpp", 1);
    EXPECT_EQ(work.GetFullText(), "wf.cpp\r\n1");
}
