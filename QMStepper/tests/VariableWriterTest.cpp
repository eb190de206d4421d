// The texts of the variable records, apart from any interpreter.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/VariableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QM::Stepper::Engine
{

TEST(VariableWriter, DoubleText)
{
    const struct
    {
        double value;
        const char* pszText;
    } table[] = {
        {1e20, "1.e+20"},
        {123456.5, "123456.5"},
        {100, "100."},
        {0, "0."},
        {1e-6, "1.e-06"},
        {1e-5, "0.00001"},
        {1.0 / 3, "0.3333333333"},
        {12345678901.0, "1.23456789e+10"},
        {-2.5, "-2.5"},
        {1234567890.0, "1234567890."},
        {0.000123456789012, "0.000123456789"},
        {9.999999999996, "10."},
        {1e100, "1.e+100"},
        {-1.5e-300, "-1.5e-300"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& row : table)
        EXPECT_EQ(FormatDouble(row.value), row.pszText) << row.value;
}

TEST(VariableWriter, RecordsFollowTheGrammar)
{
    std::string sOut;
    CRecordWriter writer(sOut);
    writer.Open("a", "ARRAY", "", -5);
    writer.Simple("[0]", "LONG", "1");
    writer.Seriated("[1]", -5);
    writer.Close();
    writer.Truncated("deep", "OBJECT", "C", 7);
    EXPECT_EQ(sOut, "\n<variable name =\"YQ==\" type = \"ARRAY\" value =\"\" id=\"-5\">\n"
                    "\n<variable name =\"WzBd\" type = \"LONG\" value =\"MQ==\"/>\n"
                    "\n<variable name =\"WzFd\" type = \"SERIATED\" value =\"U0VSSUFURUQ=\" id=\"-5\"/>\n"
                    "</variable>"
                    "\n<variable name =\"ZGVlcA==\" type = \"OBJECT\" value =\"Qw==\" id=\"7\" truncated=\"1\"/>\n");

    std::string sElement;
    AppendFunctionStart(sElement, "f", "/tmp/a&b.php", 12, true);
    sElement += "R";
    AppendFunctionEnd(sElement);
    EXPECT_EQ(sElement, "<function name=\"f\" filename=\"/tmp/a&amp;b.php\" line=\"12\" globals=\"TRUE\">"
                        "<![CDATA[<variables>\nR\n</variables> ]]>\n</function>\n");

    std::string sSmall;
    CRecordWriter budget(sSmall, 100);
    EXPECT_TRUE(budget.HasRoom());
    EXPECT_EQ(budget.RoomLeft(), 75u);
    budget.Simple(std::string(100, 'n'), "NULL", "NULL");
    EXPECT_FALSE(budget.HasRoom());
    EXPECT_EQ(budget.RoomLeft(), 0u);
}

// Records cut where the budget ran out keep their children and get the mark in their own tags;
// a record that still had room is left as it is.
TEST(VariableWriter, CutRecordsAreMarkedInPlace)
{
    std::string sOut = "<function>";
    CRecordWriter writer(sOut, 150);
    writer.Open("a", "ARRAY", "", 1);
    writer.OpenThis("C");
    EXPECT_TRUE(writer.RoomForChild());
    writer.Simple("x", "STRING", std::string(60, 'v'));
    EXPECT_FALSE(writer.RoomForChild());
    EXPECT_FALSE(writer.RoomForChild()); // asked again: one mark
    writer.Close();
    EXPECT_FALSE(writer.RoomForChild());
    writer.Close();
    writer.Simple("s", "STRING", "", true);
    writer.Finish();
    EXPECT_EQ(sOut, "<function>"
                    "\n<variable name =\"YQ==\" type = \"ARRAY\" value =\"\" id=\"1\" truncated=\"1\">\n"
                    "\n<variable name =\"dGhpcw==\" type = \"OBJECT\" value =\"Qw==\" truncated=\"1\">\n"
                    "\n<variable name =\"eA==\" type = \"STRING\" value =\"dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2dnZ2\"/>\n"
                    "</variable></variable>"
                    "\n<variable name =\"cw==\" type = \"STRING\" value =\"\" truncated=\"1\"/>\n");
}

} // namespace QM::Stepper::Engine
