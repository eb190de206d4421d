// Lexing PHP documents as the editor does: every file named on the command
// line (or listed, one path a line, in the file after "-l") is read, decoded
// (into buffers kept from file to file) and lexed through the lexer of PHP documents (markup, PHP,
// JavaScript and CSS joined) by a language parser with its region store: a full
// parse, as when a document is opened or its whole text replaced. Prints the files, the bytes and the
// seconds the lexing took (decoding not counted); bench/phplex.sh compares the whole run with Kate's
// highlighter on the same files. With -d it also prints a digest of every stored region (range,
// region, context and the class of the state that made it), so that a change made for speed can be
// shown to leave the lexer's output as it was.
//
//   bench_phplex [-d] [-l LIST] [FILE...]

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/States.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Win/Utf8.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace QM::SyntaxParser;

namespace
{

// FNV-1a over the stored records of the last parse.
class CDigest
{
public:
    void Add(CVectorSenders& store)
    {
        for (int y = 0; y < store.GetLineCount(); ++y)
            for (int x = 0; x < store.GetLineSize(y); ++x)
            {
                const SStoreRecord& record = store.Get(CVectorSenders::Pos(x, y));
                const SStateRegion& region = record.m_region;
                for (int n : {region.m_ptStart.y, region.m_ptStart.x, region.m_ptEnd.y, region.m_ptEnd.x,
                              int(region.m_nContext), int(record.m_bEncloses)})
                    Add(&n, sizeof n);
                const std::wstring sKey = region.m_pRegion ? region.m_pRegion->GetKey() : L"?";
                Add(sKey.data(), sKey.size() * sizeof(wchar_t));
                const char* szState = record.m_pState ? typeid(*record.m_pState).name() : "-";
                Add(szState, std::char_traits<char>::length(szState));
            }
    }
    std::uint64_t Get() const { return m_nHash; }

private:
    void Add(const void* p, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            m_nHash = (m_nHash ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    }

    std::uint64_t m_nHash = 14695981039346656037ull;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> aPaths;
    bool bDigest = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string sArg = argv[i];
        if (sArg == "-d")
            bDigest = true;
        else if (sArg == "-l" && i + 1 < argc)
        {
            std::ifstream list(argv[++i]);
            for (std::string sLine; std::getline(list, sLine);)
                if (!sLine.empty())
                    aPaths.push_back(sLine);
        }
        else
            aPaths.push_back(sArg);
    }
    if (aPaths.empty())
    {
        std::cerr << "usage: bench_phplex [-d] [-l LIST] [FILE...]\n";
        return 2;
    }

    CDefRegions regions;
    std::size_t nErrors = 0;
    double dCpu = 0;
    double dSeconds = 0;
    // One parser, as one document whose whole text is replaced file after file.
    auto pReader = std::make_shared<CSimpleReader>();
    CParserBase parser(pReader, new CXmlPhpParser(&regions, false));
    // One buffer for the bytes and one for the text, kept from file to file.
    std::string sFile;
    std::wstring sText;
    std::size_t nBytes = 0;
    CDigest digest;
    for (const std::string& sPath : aPaths)
    {
        std::ifstream in(sPath, std::ios::binary | std::ios::ate);
        if (!in)
        {
            std::cerr << "bench_phplex: cannot read " << sPath << '\n';
            return 1;
        }
        sFile.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(sFile.data(), static_cast<std::streamsize>(sFile.size()));
        nBytes += sFile.size();
        sText.clear();
        Win::AppendFromUtf8(sFile, sText);
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        // Handed over as the file loader and the background re-parse hand a
        // text to their reader (the buffer comes back empty, with the reader's
        // last block).
        pReader->SetText(std::move(sText));
        try
        {
            parser.Parse(true);
        }
        catch (const std::exception&)
        {
            ++nErrors;
        }
        dCpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (bDigest)
            digest.Add(parser.GetImpl()->GetCache().GetStore());
    }
    std::cout << aPaths.size() << " files, " << nBytes << " bytes, lexed in " << dCpu << " s processor, "
              << dSeconds << " s wall";
    if (nErrors)
        std::cout << ", " << nErrors << " failed";
    if (bDigest)
        std::cout << ", regions digest " << std::hex << digest.Get() << std::dec;
    std::cout << '\n';
    return nErrors ? 1 : 0;
}
