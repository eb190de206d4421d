// Lexing PHP documents as the editor does: every file named on the command
// line (or listed, one path a line, in the file after "-l") is read, decoded
// (into buffers kept from file to file) and lexed through the lexer of PHP documents (markup, PHP,
// JavaScript and CSS joined) by a language parser with its region store: a full
// parse, as when a document is opened or its whole text replaced. Prints the files, the bytes and the
// seconds the lexing took (decoding not counted); bench/phplex.sh compares the whole run with Kate's
// highlighter on the same files.
//
//   bench_phplex [-l LIST] [FILE...]

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;

int main(int argc, char** argv)
{
    std::vector<std::string> aPaths;
    for (int i = 1; i < argc; ++i)
    {
        const std::string sArg = argv[i];
        if (sArg == "-l" && i + 1 < argc)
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
        std::cerr << "usage: bench_phplex [-l LIST] [FILE...]\n";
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
        sText = Win::FromUtf8(sFile);
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        pReader->SetText(sText);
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
    }
    std::cout << aPaths.size() << " files, " << nBytes << " bytes, lexed in " << dCpu << " s processor, "
              << dSeconds << " s wall";
    if (nErrors)
        std::cout << ", " << nErrors << " failed";
    std::cout << '\n';
    return nErrors ? 1 : 0;
}
