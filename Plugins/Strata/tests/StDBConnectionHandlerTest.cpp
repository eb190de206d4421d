// The Strata project's databases.yml as the database connection is read from it: the lines after
// "all:", the MySQL dsn's host, port and database, the user and password lines, and the file
// itself read as UTF-8 whatever its line ends.

#include "Plugins/Strata/Components/StDBConnectionHandler.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using QM::DbDesk::SSQLConnectionInfo;
using Strata::CStDBConnectionHandler;

// The lines of a text, split at line feeds.
std::vector<std::wstring> Lines(const std::wstring& sText)
{
    std::vector<std::wstring> aLines;
    std::size_t nStart = 0;
    for (std::size_t nEnd; (nEnd = sText.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
        aLines.push_back(sText.substr(nStart, nEnd - nStart));
    if (nStart < sText.size())
        aLines.push_back(sText.substr(nStart));
    return aLines;
}

struct SCase
{
    const char* szWhat;
    const wchar_t* szText;
    bool bFound;
    SSQLConnectionInfo expected; // UserName, Password, Host, Port, Alias, Database
};

TEST(StDBConnectionHandler, TheLinesAfterAllGiveTheConnectionAsTheFrameworkWritesIt)
{
    const std::vector<SCase> aCases = {
        {"the usual file, a null password emptied",
         L"all:\n  doctrine:\n    class: stDoctrineDatabase\n    param:\n"
         L"      dsn: 'mysql:host=dbhost;dbname=jobs'\n      username: root\n      password: null\n",
         true, {L"root", L"", L"dbhost", L"", L"", L"jobs"}},
        {"a positive port is cut off the host",
         L"all:\n  dsn: mysql:host=dbhost:3307;dbname=jobs\n  username: u\n", true,
         {L"u", L"", L"dbhost", L"3307", L"", L"jobs"}},
        {"what is no number stays part of the host",
         L"all:\n  dsn: mysql:host=dbhost:x;dbname=jobs\n  username: u\n", true,
         {L"u", L"", L"dbhost:x", L"", L"", L"jobs"}},
        {"a port of 0 or below is no port", L"all:\n  dsn: mysql:host=h:0;dbname=d\n  username: u\n", true,
         {L"u", L"", L"h:0", L"", L"", L"d"}},
        {"only the lower-case null is emptied", L"all:\n dsn: mysql:host=h;dbname=d\n username: u\n password: Null\n",
         true, {L"u", L"Null", L"h", L"", L"", L"d"}},
        {"quotes and blanks: the user keeps its quotes, the host and database stop at a quote",
         L"all:\n  dsn: \"mysql:host=h;dbname=d\"\n  username:   \"root\"  \n  password: 'p w'\n", true,
         {L"\"root\"", L"'p w'", L"h", L"", L"", L"d"}},
        {"an indented all: opens nothing", L"  all:\n  dsn: mysql:host=h;dbname=d\n  username: u\n", false, {}},
        {"no all: at all", L"prod:\n  dsn: mysql:host=h;dbname=d\n  username: u\n", false, {}},
        {"lines before all: take no part", L"username: early\nall:\n  dsn: mysql:host=h;dbname=d\n", true,
         {L"", L"", L"h", L"", L"", L"d"}},
        {"another driver is skipped", L"all:\n  dsn: pgsql:host=pg;dbname=other\n  username: u\n", false, {}},
        {"another driver, then a MySQL dsn",
         L"all:\n  dsn: pgsql:host=pg;dbname=other\n  dsn: mysql:host=my;dbname=mine\n  username: u\n", true,
         {L"u", L"", L"my", L"", L"", L"mine"}},
        {"a line with both keys sets the user only",
         L"all:\n  dsn: mysql:host=h;dbname=d\n  password: first\n  username: a password: b\n", true,
         {L"a password: b", L"first", L"h", L"", L"", L"d"}},
        {"later lines replace, a port no later line gives stays, sections after all: take part",
         L"all:\n  dsn: mysql:host=one:3310;dbname=d1\n  username: u1\ndev:\n  dsn: mysql:host=two;dbname=d2\n"
         L"  username: u2\n",
         true, {L"u2", L"", L"two", L"3310", L"", L"d2"}},
        {"a MySQL dsn without dbname gives no database", L"all:\n  dsn: mysql:host=h\n  username: u\n", false, {}},
    };
    for (const SCase& c : aCases)
    {
        SSQLConnectionInfo info{L"stale", L"stale", L"stale", L"1", L"stale", L"stale"};
        EXPECT_EQ(CStDBConnectionHandler::ExtractDatabasesYml(Lines(c.szText), info), c.bFound) << c.szWhat;
        if (c.bFound)
            EXPECT_EQ(info, c.expected) << c.szWhat;
        else
            EXPECT_EQ(info, SSQLConnectionInfo{}) << c.szWhat << ": nothing of an earlier reading stays";
    }
}

TEST(StDBConnectionHandler, TheFileIsReadAsUtf8WithCrLfOrLfLineEnds)
{
    QM::Testing::CTempFolder folder("qm_strata_yml");
    const std::string sPath = folder.Path() + "/databases.yml";
    const std::wstring sPassword = L"p\u00e4ssw\u00f6rt\u20ac";
    for (const char* szEnd : {"\r\n", "\n"})
    {
        const std::string sEnd = szEnd;
        std::ofstream(sPath, std::ios::binary)
            << "all:" << sEnd << "  doctrine:" << sEnd << "    param:" << sEnd
            << "      dsn: 'mysql:host=127.0.0.1:3306;dbname=j\xC3\xB6" "bs'" << sEnd << "      username: r\xC3\xBC" "t"
            << sEnd << "      password: " << Win::ToUtf8(sPassword) << sEnd;
        CStDBConnectionHandler handler(nullptr);
        ASSERT_TRUE(handler.ParseDatabasesYml(Win::FromUtf8(sPath))) << (sEnd.size() == 2 ? "CR LF" : "LF");
        EXPECT_EQ(handler.GetConnectionInfo(),
                  (SSQLConnectionInfo{L"r\u00fct", sPassword, L"127.0.0.1", L"3306", L"", L"j\u00f6bs"}))
            << "no CR left at a line's end, the letters as written";
    }
    // A file that names no connection leaves nothing of the one before.
    std::ofstream(sPath, std::ios::binary) << "all:\n  dsn: pgsql:host=h;dbname=d\n";
    CStDBConnectionHandler handler(nullptr);
    std::ofstream(folder.Path() + "/good.yml", std::ios::binary) << "all:\n  dsn: mysql:host=h;dbname=d\n  username: u\n";
    ASSERT_TRUE(handler.ParseDatabasesYml(Win::FromUtf8(folder.Path() + "/good.yml")));
    EXPECT_FALSE(handler.ParseDatabasesYml(Win::FromUtf8(sPath)));
    EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{});
    EXPECT_FALSE(handler.ParseDatabasesYml(Win::FromUtf8(folder.Path() + "/missing.yml")));
    // A database without a user is no connection the database plug-in could log in with.
    std::ofstream(sPath, std::ios::binary) << "username: early\nall:\n  dsn: mysql:host=h;dbname=d\n";
    EXPECT_FALSE(handler.ParseDatabasesYml(Win::FromUtf8(sPath)));
    EXPECT_EQ(handler.GetConnectionInfo(), SSQLConnectionInfo{});
}

} // namespace
