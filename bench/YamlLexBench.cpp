// bench_yamllex: the Strata plug-in's YAML lexer through the parser library's parser, as a YAML
// document's parser runs it without its colorizer: a full parse per file with every region
// counted by a live consumer. Prints the files, the bytes, the regions and the seconds the
// lexing took (reading and decoding not counted). With --edit N it then makes N one-character
// edits in the middle of the first file (a character typed, then deleted again), each followed
// by the range re-parse the editor runs, and prints the median and the 99th percentile of those
// re-parses; it exits 1 when the 99th percentile is 16 ms or more. bench/yamllex.sh runs it
// beside pygments.
//
//   bench_yamllex [--edit N] FILE...

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Reader.h"
#include "tools/lexdump_yaml/YamlParser.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"
#include "bench/BenchSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace QM::SyntaxParser;

class CCounter : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion&) override
    {
        ++m_nRegions;
        return false;
    }
    std::wstring GetHandlerName() override { return L"counter"; }
    long long m_nRegions = 0;
};

bool Read(const char* szPath, std::string& bytes)
{
    std::ifstream in(szPath, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int nEdits = 0;
    std::vector<const char*> aFiles;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--edit") == 0 && i + 1 < argc)
            nEdits = std::atoi(argv[++i]);
        else
            aFiles.push_back(argv[i]);
    }
    if (aFiles.empty())
    {
        std::fprintf(stderr, "usage: bench_yamllex [--edit N] FILE...\n");
        return 2;
    }
    std::vector<std::wstring> aTexts;
    std::size_t nBytes = 0;
    for (const char* szFile : aFiles)
    {
        std::string bytes;
        if (!Read(szFile, bytes))
        {
            std::fprintf(stderr, "bench_yamllex: cannot read %s\n", szFile);
            return 2;
        }
        nBytes += bytes.size();
        aTexts.push_back(Win::FromUtf8(bytes));
    }
    try
    {
        CCounter counter;
        double fMs = 0;
        for (const std::wstring& sText : aTexts)
        {
            auto pReader = std::make_shared<CSimpleReader>();
            pReader->SetText(sText);
            CParserBase parser(pReader, new Strata::Testing::CYamlParser);
            parser.AddLiveConsumer(&counter);
            fMs += QM::Bench::Milliseconds([&] { parser.Parse(true); });
        }
        std::printf("%zu files, %zu bytes, %lld regions lexed in %.4f s\n", aFiles.size(), nBytes,
                    counter.m_nRegions, fMs / 1000);
        if (nEdits <= 0)
            return 0;

        // One character typed in the middle of the first file and deleted again, nEdits times.
        const std::wstring& sText = aTexts.front();
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(sText);
        CParserBase parser(pReader, new Strata::Testing::CYamlParser);
        CCounter live;
        parser.AddLiveConsumer(&live);
        parser.Parse(true);
        std::size_t nMiddle = sText.find(L':', sText.size() / 2);
        if (nMiddle == std::wstring::npos)
            nMiddle = sText.size() / 2;
        int nLine = 0, nColumn = 0;
        for (std::size_t i = 0; i < nMiddle; ++i)
            sText[i] == L'\n' ? (++nLine, nColumn = 0) : ++nColumn;
        std::wstring sEdited = sText;
        std::vector<double> aTimes;
        for (int i = 0; i < nEdits; ++i)
        {
            // A "[" opens a flow sequence that runs to the end of the text until it goes again.
            const bool bInsert = i % 2 == 0;
            if (bInsert)
                sEdited.insert(nMiddle, 1, L'[');
            else
                sEdited.erase(nMiddle, 1);
            pReader->SetText(sEdited);
            const QM::Base::CTextPoint from(nColumn, nLine), to(nColumn + 1, nLine);
            aTimes.push_back(QM::Bench::Milliseconds([&] { parser.ParseRange(L"[", from, to, bInsert); }));
        }
        const double fP99 = QM::Bench::Percentile(aTimes, 0.99);
        std::printf("%d one-character edits in line %d: re-parse p50 %.2f ms, p99 %.2f ms (target under 16 ms)\n",
                    nEdits, nLine, QM::Bench::Percentile(aTimes, 0.5), fP99);
        return fP99 < 16 ? 0 : 1;
    }
    catch (const QM::Base::CException& e)
    {
        std::fprintf(stderr, "bench_yamllex: %s\n", Win::ToUtf8(e.GetText()).c_str());
        return 2;
    }
}
