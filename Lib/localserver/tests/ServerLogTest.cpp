// The built-in server's standard error as the reader turns it into lines: PHP's messages with
// their file and line and the lines that go on from them, without the server's own lines (the
// log is what PHP 8.2's "php -S" wrote for a page with a warning and one with a fatal error).
#include "Lib/localserver/ServerLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using QM::Base::CServerLogReader;

namespace
{

std::vector<std::wstring> Texts(const std::vector<CServerLogReader::SLine>& aLines, std::vector<bool>* pErrors = nullptr)
{
    std::vector<std::wstring> aTexts;
    for (const auto& line : aLines)
    {
        aTexts.push_back(line.sText);
        if (pErrors)
            pErrors->push_back(line.bError);
    }
    return aTexts;
}

} // namespace

TEST(ServerLogTest, OnlyPhpsMessagesAndTheirStackTracesPassWithoutTheirTimeStamps)
{
    const std::string sLog =
        "[Wed Dec 30 14:39:14 2026] PHP 8.2.37 Development Server (http://127.0.0.1:38556) started\n"
        "[Wed Dec 30 14:39:15 2026] 127.0.0.1:35336 Accepted\n"
        "[Wed Dec 30 14:39:15 2026] PHP Warning:  Undefined variable $undefined in /s/warn.php on line 3\n"
        "[Wed Dec 30 14:39:15 2026] 127.0.0.1:35336 [200]: GET /warn.php\n"
        "[Wed Dec 30 14:39:15 2026] 127.0.0.1:35336 Closing\n"
        "[Wed Dec 30 14:39:15 2026] PHP Fatal error:  Uncaught Error: Call to undefined function f() in /s/fatal.php:2\r\n"
        "Stack trace:\n"
        "#0 {main}\n"
        "  thrown in /s/fatal.php on line 2\n"
        "[Wed Dec 30 14:39:15 2026] 127.0.0.1:35350 [500]: GET /fatal.php - Uncaught Error: Call to undefined function f() in /s/fatal.php:2\n"
        "Stack trace:\n"
        "#0 {main}\n"
        "[Wed Dec 30 14:39:16 2026] PHP Deprecated:  strlen(): Passing null in /s/\xC3\xA9t\xC3\xA9.php on line 9\n";
    CServerLogReader reader;
    std::vector<bool> aErrors;
    // Bytes as the pipe gives them: a line may end in the next read.
    std::vector<CServerLogReader::SLine> aLines = reader.Add(sLog.substr(0, 200));
    const std::vector<CServerLogReader::SLine> aRest = reader.Add(sLog.substr(200));
    aLines.insert(aLines.end(), aRest.begin(), aRest.end());
    EXPECT_EQ(Texts(aLines, &aErrors),
              (std::vector<std::wstring>{
                  L"PHP Warning:  Undefined variable $undefined in /s/warn.php on line 3",
                  L"PHP Fatal error:  Uncaught Error: Call to undefined function f() in /s/fatal.php:2",
                  L"Stack trace:", L"#0 {main}", L"  thrown in /s/fatal.php on line 2",
                  L"PHP Deprecated:  strlen(): Passing null in /s/\u00e9t\u00e9.php on line 9"}));
    EXPECT_EQ(aErrors, (std::vector<bool>{false, true, true, true, true, false}));
    // A line without its end waits.
    EXPECT_TRUE(reader.Add("[Wed Dec 30 14:39:17 2026] PHP Notice:  x in /s/n.php on line 1").empty());
    EXPECT_EQ(Texts(reader.Add("\n")), std::vector<std::wstring>{L"PHP Notice:  x in /s/n.php on line 1"});
}
