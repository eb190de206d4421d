// bench_sqllex: the SQL lexer of the MySQL plug-in on a dump and on a script.
//   1. A table of N rows (10^6 by default, --rows=N; the shape of the table-paging bench: an id
//      key and 8 columns of text, decimal, date, utf8mb4 text with NULLs, made with seq_1_to_N on
//      a MariaDB server of the bench's own) written out by mariadb-dump, then lexed by our parser
//      (a full parse with the region store, every region counted by a live consumer, no
//      colorizer) and by Debian's `pygmentize -l mysql -f raw -o /dev/null`, in turns; it prints
//      both times, both throughputs and their ratio (target: at least 20 times pygments').
//   2. A script of 20,000 lines, parsed once, then one character typed and removed again in its
//      middle, 200 times: the time of each range re-parse with the statement tracker served after
//      it, as an SQL document's parser runs it (target: under 16 ms at the 99th percentile).
// It exits 1 when a target is missed.
//
//   bench_sqllex [--rows=N] [--runs=R]

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/Parser/SQLStates.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocSemanticParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "bench/BenchSupport.h"
#include "tools/lexdump_sql/SqlParser.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{

using namespace QM::SyntaxParser;
using QM::Bench::Median;
using QM::Bench::Milliseconds;
using QM::Bench::Percentile;

using DbDesk::Tools::CSqlParser;

DbDesk::CSQLRegionKeeper& Regions()
{
    return DbDesk::Tools::SqlRegions();
}

class CCounter : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& r) override
    {
        ++m_nRegions;
        m_nKeywords += r.m_pRegion == Regions().GetRegionSet().m_pKeyword ? 1 : 0;
        return false;
    }
    std::wstring GetHandlerName() override { return L"counter"; }
    long long m_nRegions = 0;
    long long m_nKeywords = 0;
};

// Runs the program (its output to sOut, "" for none kept) and answers whether it ended with 0.
bool Run(std::vector<std::string> aArgs, const std::string& sOut)
{
    std::vector<char*> argv;
    for (std::string& s : aArgs)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sOut.empty() ? "/dev/null" : sOut.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int nStatus = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &nStatus, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// The dump of a table of nRows rows as mariadb-dump writes it.
bool MakeDump(const std::string& sPath, long long nRows)
{
    QM::Testing::CMariaDbServer server(false);
    if (!server.IsRunning())
        return false;
    const std::string sDatabase = server.NewDatabase("qm_sqllex");
    const double fMs = Milliseconds(
        [&]
        {
            server.Sql("USE `" + sDatabase +
                       "`;\nCREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2),"
                       " made DATE, note VARCHAR(60) CHARACTER SET utf8mb4, maybe INT NULL, qty INT,"
                       " stamp DATETIME, flag TINYINT);\n"
                       "INSERT INTO t SELECT seq, CONCAT('name ', seq), (seq % 100000) / 100,"
                       " '2020-01-01' + INTERVAL (seq % 3650) DAY, CONCAT('Grüße ✓ it''s; -- ', seq),"
                       " IF(seq % 3 = 0, NULL, seq), seq % 1000, '2024-05-06 07:08:09' + INTERVAL seq SECOND,"
                       " seq % 2 FROM seq_1_to_" +
                       std::to_string(nRows) + ";\n");
        });
    std::printf("table of %lld rows made in %.1f s\n", nRows, fMs / 1000);
    return Run({"mariadb-dump", "--no-defaults", "--socket=" + server.Folder() + "/s", "-uroot", sDatabase, "t",
                "--result-file=" + sPath},
               "");
}

// The whole text in a parser with a live counter; answers the parse's milliseconds.
double LexOnce(const std::wstring& sText, CCounter& counter)
{
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(sText);
    CParserBase parser(pReader, new CSqlParser);
    parser.AddLiveConsumer(&counter);
    return Milliseconds([&] { parser.Parse(true); });
}

// A script of nLines lines of statements, comments and strings.
std::wstring Script(int nLines)
{
    static const wchar_t* aLines[] = {
        L"-- the orders of one customer",
        L"SELECT o.id, o.total, DATE_FORMAT(o.placed, '%Y-%m-%d') AS day",
        L"  FROM orders o /* newest first */ JOIN customers c ON c.id = o.customer_id",
        L" WHERE c.email = 'o\\'brien@example.org' AND o.total > 10 # big ones",
        L" ORDER BY o.placed DESC;",
        L"UPDATE customers SET notes = CONCAT(notes, \"; seen\") WHERE id = 42;",
        L"INSERT INTO `log` (`at`, `what`) VALUES (NOW(), 'update; done');",
    };
    std::wstring s;
    for (int i = 0; i < nLines; ++i)
        s += std::wstring(aLines[i % std::size(aLines)]) + L"\n";
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    long long nRows = 1000000;
    int nRuns = 3;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            nRows = std::atoll(argv[i] + 7);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            nRuns = std::max(1, std::atoi(argv[i] + 7));
        else
        {
            std::fprintf(stderr, "usage: bench_sqllex [--rows=N] [--runs=R]\n");
            return 2;
        }
    }
    std::printf("bench_sqllex: %s build, load %s\n", QM::Bench::BuildKind(), QM::Bench::LoadAverages().c_str());
    bool bOk = true;

    QM::Testing::CTempFolder folder("qm_sqllex");
    const std::string sDump = folder.Path() + "/dump.sql";
    if (!MakeDump(sDump, nRows))
    {
        std::fprintf(stderr, "no dump: the MariaDB server or mariadb-dump failed\n");
        return 2;
    }
    const std::string sBytes = Win::ReadWholeFile(Win::FromUtf8(sDump));
    const std::wstring sText = Win::FromUtf8(sBytes);
    const double fMb = double(sBytes.size()) / 1e6;
    std::vector<double> aOurs, aPygments;
    CCounter counter;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        counter = CCounter();
        aOurs.push_back(LexOnce(sText, counter));
        aPygments.push_back(Milliseconds(
            [&]
            {
                if (!Run({"/usr/bin/pygmentize", "-l", "mysql", "-f", "raw", "-o", "/dev/null", sDump}, ""))
                {
                    std::fprintf(stderr, "pygmentize failed (Debian's python3-pygments)\n");
                    std::exit(2);
                }
            }));
    }
    const double fOurs = Median(aOurs), fPygments = Median(aPygments);
    const double fRatio = (fMb / fOurs) / (fMb / fPygments);
    std::printf("dump: %.1f MB, %lld regions (%lld keywords)\n", fMb, counter.m_nRegions, counter.m_nKeywords);
    std::printf("  ours      %9.0f ms  %8.1f MB/s (median of %d)\n", fOurs, fMb / fOurs * 1000, nRuns);
    std::printf("  pygments  %9.0f ms  %8.1f MB/s (median of %d, the process from start to exit)\n", fPygments,
                fMb / fPygments * 1000, nRuns);
    std::printf("  ratio %.1f (target at least 20)\n", fRatio);
    bOk = bOk && fRatio >= 20;

    // A one-character edit in the middle of a 20,000-line script.
    const std::wstring sScript = Script(20000);
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(sScript);
    CParserBase parser(pReader, new CSqlParser);
    CCounter live;
    DbDesk::CSQLDocSemanticParser statements(&Regions());
    parser.AddLiveConsumer(&live);
    parser.AddEndConsumer(&statements);
    parser.Parse(true);
    const std::size_t nStatements = statements.GetStatements().size();
    std::size_t nMiddle = sScript.size() / 2;
    nMiddle = sScript.find(L"DATE_FORMAT", nMiddle) + 4;
    int nLine = 0, nColumn = 0;
    for (std::size_t i = 0; i < nMiddle; ++i)
        sScript[i] == L'\n' ? (++nLine, nColumn = 0) : ++nColumn;
    std::wstring sEdited = sScript;
    std::vector<double> aEdits;
    for (int i = 0; i < 200; ++i)
    {
        const bool bInsert = i % 2 == 0;
        if (bInsert)
            sEdited.insert(nMiddle, 1, L'\'');
        else
            sEdited.erase(nMiddle, 1);
        pReader->SetText(sEdited);
        const QM::Base::CTextPoint from(nColumn, nLine), to(nColumn + 1, nLine);
        aEdits.push_back(Milliseconds([&] { parser.ParseRange(L"'", from, to, bInsert); }));
    }
    const double fP99 = Percentile(aEdits, 0.99);
    std::printf("script: 20000 lines, %zu statements; an apostrophe typed and removed in line %d, 200 times:\n",
                nStatements, nLine);
    std::printf("  re-parse p50 %.2f ms, p99 %.2f ms (target under 16 ms at the 99th percentile)\n",
                Percentile(aEdits, 0.5), fP99);
    bOk = bOk && fP99 < 16 && statements.GetStatements().size() == nStatements;
    std::printf("%s\n", bOk ? "all targets met" : "a target was missed");
    return bOk ? 0 : 1;
}
