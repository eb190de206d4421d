// lexdump: prints every region a lexer makes of a file, one per line, as
// "LINE:COL-LINE:COL NAME" (lines and columns from 0, columns in characters,
// ends exclusive; NAME is the region's key, "Language:Name"), in the order the
// re-parse cache keeps them. For comparing a lexer with expected output and
// with other tools.
//
//   lexdump --lang NAME FILE
//   lexdump --list

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"
#include "Win/CodePage.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

using namespace QM::SyntaxParser;

namespace
{

class CPrinter : public IStateRegionHandler
{
public:
    explicit CPrinter(std::ostream& out) : m_out(out) {}

    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_out << region.m_ptStart.y << ':' << region.m_ptStart.x << '-' << region.m_ptEnd.y << ':'
              << region.m_ptEnd.x << ' ' << (region.m_pRegion ? Win::ToUtf8(region.m_pRegion->GetKey()) : "?")
              << '\n';
        return false;
    }
    std::wstring GetHandlerName() override { return L"lexdump"; }

private:
    std::ostream& m_out;
};

int Usage()
{
    std::cerr << "usage: lexdump --lang NAME FILE\n       lexdump --list\n";
    return 2;
}

void List()
{
    for (const LexDump::SLexer& lexer : LexDump::GetLexers())
        std::cout << lexer.m_sName << "\t" << lexer.m_sDescription << '\n';
}

std::string LexerNames()
{
    std::string s;
    for (const LexDump::SLexer& lexer : LexDump::GetLexers())
        s += (s.empty() ? "" : ", ") + lexer.m_sName;
    return s;
}

// The file's bytes; false when it cannot be read (missing, a folder, unreadable).
bool ReadFile(const char* sPath, std::string& sBytes)
{
    try
    {
        std::ifstream file(sPath, std::ios::binary);
        if (!file)
            return false;
        sBytes.assign(std::istreambuf_iterator<char>(file), {});
        return !file.bad();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list")
    {
        List();
        return 0;
    }
    if (argc != 4 || std::string(argv[1]) != "--lang")
        return Usage();
    const LexDump::SLexer* pLexer = LexDump::FindLexer(argv[2]);
    if (!pLexer)
    {
        std::cerr << "lexdump: no lexer \"" << argv[2] << "\" (there are: " << LexerNames() << ")\n";
        return 1;
    }
    std::string sBytes;
    if (!ReadFile(argv[3], sBytes))
    {
        std::cerr << "lexdump: cannot read " << argv[3] << '\n';
        return 1;
    }

    // Everything is printed only once the whole file is lexed: an error leaves no half output.
    std::ostringstream out;
    try
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(Win::FromUtf8(sBytes));
        CParserBase parser(pReader, pLexer->m_fnMake());
        parser.Parse(true);
        CPrinter printer(out);
        parser.ReplayCache(&printer);
    }
    catch (const QM::Base::CException& e)
    {
        std::cerr << "lexdump: " << argv[3] << ": " << Win::ToUtf8(e.GetText()) << '\n';
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "lexdump: " << argv[3] << ": " << e.what() << '\n';
        return 1;
    }
    std::cout << out.str();
    return 0;
}
