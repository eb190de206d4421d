// Lexing PHP documents as the editor does: every file named on the command
// line (or listed, one path a line, in the file after "-l") is read and decoded
// block by block (into a text buffer kept from file to file) and lexed through the lexer of PHP documents (markup, PHP,
// JavaScript and CSS joined) by a language parser with its region store: a full
// parse, as when a document is opened or its whole text replaced. Prints the files, the bytes, the
// wall-clock seconds the lexing took (reading and decoding not counted) and the processor time of the
// whole run; bench/phplex.sh compares the whole run with Kate's highlighter on the same files. With -d it also prints a digest of every stored region (range,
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
#include "Win/Heap.h"
#include "Win/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// Reads the file and decodes it into sText (emptied first), a block of bytes
// at a time through one small buffer: a file of many megabytes then costs its
// text, not its bytes as well. A character whose bytes a block cuts is
// decoded with the next block. False when the file cannot be read.
bool ReadText(const std::string& sPath, std::wstring& sText, std::size_t& nBytes)
{
    constexpr std::size_t kBlock = std::size_t(1) << 16;
    static char s_aBlock[kBlock + 4];
    sText.clear();
    nBytes = 0;
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Every byte gives at most one character: the text never moves while it grows.
    if (bOk)
        sText.reserve(std::size_t(st.st_size));
    std::size_t nHeld = 0; // bytes of a cut character carried over to the next block
    while (bOk)
    {
        const ssize_t n = ::read(fd, s_aBlock + nHeld, kBlock);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            bOk = n == 0;
            break;
        }
        nBytes += std::size_t(n);
        std::size_t nEnd = nHeld + std::size_t(n);
        // The last character's lead byte, and whether all its bytes are here.
        std::size_t nLead = nEnd;
        while (nLead > 0 && nEnd - nLead < 4 && (static_cast<unsigned char>(s_aBlock[nLead - 1]) & 0xC0) == 0x80)
            --nLead;
        std::size_t nKeep = 0;
        if (nLead > 0)
        {
            const unsigned char b = static_cast<unsigned char>(s_aBlock[nLead - 1]);
            const std::size_t nLength = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (nEnd - (nLead - 1) < nLength)
                nKeep = nEnd - (nLead - 1);
        }
        Win::AppendFromUtf8(std::string_view(s_aBlock, nEnd - nKeep), sText);
        std::memmove(s_aBlock, s_aBlock + nEnd - nKeep, nKeep);
        nHeld = nKeep;
    }
    if (nHeld)
        Win::AppendFromUtf8(std::string_view(s_aBlock, nHeld), sText); // cut short: decoded as it is
    ::close(fd);
    return bOk;
}

} // namespace

int main(int argc, char** argv)
{
    // As the editor's main does: files of every size are decoded and lexed one after the other.
    Win::PrepareHeap();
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
    // Lexing is timed by the wall clock, file by file: the processor-time clocks
    // are system calls, and two a file would add their own cost to the run the
    // script times. The processor time of the whole run is read once, at the end.
    double dSeconds = 0;
    // One parser, as one document whose whole text is replaced file after file.
    auto pReader = std::make_shared<CSimpleReader>();
    CParserBase parser(pReader, new CXmlPhpParser(&regions, false));
    // One buffer for the text, kept from file to file.
    std::wstring sText;
    std::size_t nBytes = 0;
    CDigest digest;
    for (const std::string& sPath : aPaths)
    {
        std::size_t nSize = 0;
        if (!ReadText(sPath, sText, nSize))
        {
            std::cerr << "bench_phplex: cannot read " << sPath << '\n';
            return 1;
        }
        nBytes += nSize;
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
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (bDigest)
            digest.Add(parser.GetImpl()->GetCache().GetStore());
    }
    std::cout << aPaths.size() << " files, " << nBytes << " bytes, lexed in " << dSeconds << " s wall, "
              << double(std::clock()) / CLOCKS_PER_SEC << " s processor for the whole run";
    if (nErrors)
        std::cout << ", " << nErrors << " failed";
    if (bDigest)
        std::cout << ", regions digest " << std::hex << digest.Get() << std::dec;
    std::cout << '\n';
    return nErrors ? 1 : 0;
}
