// bench_lex: lexes template files as a document of their language lexes them, through the real
// parser: the HTML lexer of the parser library with the language's states system attached (as
// the language's document factory attaches it), a full parse per file. Prints the files, the
// bytes and the seconds the lexing took (reading and decoding not counted). With --edit N it
// then makes N one-character edits at seeded random places of the first file (a character
// typed, then deleted again), each followed by the range re-parse the editor runs, and prints
// the median and the 99th percentile of those re-parses. With --components the parse also
// feeds the parts of the language's document that read every full parse (Volt: its bracket
// parser and its code-area parser, over a structures keeper, sharing one walk of each pass's
// regions as in the document), as a document's background
// consumers are fed when the parse runs on the document's own thread. bench/volt_lex.sh runs
// it beside pygments, and with and without --components.
//
//   bench_lex --lang NAME [--edit N] [--components] FILE...
//   bench_lex --list
//
// A language joins by adding a row to Languages().

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/pluginkit/template/GuestPartsJoin.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Plugins/Raptorix/Components/Synx/VoltSemanticParser.h"
#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;

namespace
{

CDefRegions& HostRegions()
{
    static CDefRegions regions;
    return regions;
}

using TParts = std::vector<std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>>;

struct SLanguage
{
    const char* szName;
    const char* szDescription;
    // The language's states system for one document (the parser takes it).
    std::function<CStatesSystemBase*()> fnMake;
    // The parts of its document that read every full parse.
    std::function<TParts()> fnParts;
};

const SVoltRegionSet& VoltRegions()
{
    static const SVoltRegionSet regions;
    return regions;
}

const std::vector<SLanguage>& Languages()
{
    static const std::vector<SLanguage> languages{
        {"volt", "Volt templates (Raptorix): the Volt lexer inside the HTML lexer",
         []
         {
             static const QM::PluginKit::CTemplateKeywords keywords(
                 L"" QM_VOLT_KEYWORDS, QM::SyntaxParser::CKeywordTable::FromRegion(VoltRegions().m_regions.m_pKeyWord));
             return new CVoltStatesSystem(VoltRegions(), &keywords);
         },
         []
         {
             const SVoltRegions& r = VoltRegions().m_regions;
             return TParts{std::make_shared<CommonSemanticBracketParser>(std::vector<ISynRegion*>{r.m_pOpenBracket},
                                                                         std::vector<ISynRegion*>{r.m_pCloseBracket},
                                                                         L"Volt", L"VoltBracketParser"),
                           std::make_shared<CVoltSemanticParser>(VoltRegions()),
                           std::make_shared<QM::PluginKit::CGuestPartsJoin>(
                               L"CVoltPartsJoin", std::vector<std::wstring>{L"VoltBracketParser", L"CVoltSemanticParser"})};
         }},
    };
    return languages;
}

// What the parts ask of their parser document: its reader, its parser and its keeper.
class CPartsDocument : public ISynxDocument
{
public:
    void AddComponent(ComponentPtr pComponent) override { m_aParts.push_back(std::move(pComponent)); }
    ComponentPtr GetComponent(const std::wstring& sName) override
    {
        for (const ComponentPtr& pPart : m_aParts)
            if (pPart->GetComponentName() == sName)
                return pPart;
        return ISynxDocument::GetComponent(sName);
    }
    std::vector<ComponentPtr> GetComponents(const std::wstring& sName) override
    {
        std::vector<ComponentPtr> aFound;
        for (const ComponentPtr& pPart : m_aParts)
            if (pPart->GetComponentName() == sName)
                aFound.push_back(pPart);
        return aFound;
    }
    ISynxStructuresKeeper* GetStructuresKeeper() override { return &m_keeper; }

private:
    std::vector<ComponentPtr> m_aParts;
    CSynxStructuresKeeper m_keeper;
};

// A document's parser: the HTML lexer with the language attached, over a reader of the text;
// with bParts, the language's document parts read its full parses.
struct SDocument
{
    SDocument(const SLanguage& language, const std::wstring& sText, bool bParts = false)
        : pReader(std::make_shared<CSimpleReader>()), pImpl(new CHtmlParser(&HostRegions(), false)),
          pParser(std::make_shared<CParserBase>(pReader, pImpl)), parser(*pParser)
    {
        pReader->SetText(sText);
        CStatesSystemBase* pGuest = language.fnMake();
        pGuest->SetRegionMaker(parser.GetRegionMaker());
        parser.AddStatesSystem(pGuest);
        if (!bParts)
            return;
        // Served while the parse runs, as a document's parse on its own thread serves them.
        parser.SetBackgroundDelivery(false);
        document.AddComponent(pReader);
        document.AddComponent(pParser);
        // Initialised in their order, as the document initialises its components.
        const TParts aParts = language.fnParts();
        for (const auto& pPart : aParts)
            document.AddComponent(pPart);
        for (const auto& pPart : aParts)
            pPart->InitComponent(&document);
    }
    std::shared_ptr<CSimpleReader> pReader;
    CHtmlParser* pImpl;
    std::shared_ptr<CParserBase> pParser;
    CParserBase& parser;
    // Last, so that the parts go first and leave the parser's lists while it lives.
    CPartsDocument document;
};

bool ReadText(const std::string& sPath, std::wstring& sText, std::size_t& nBytes)
{
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return false;
    const std::string sBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nBytes = sBytes.size();
    sText = Win::FromUtf8(sBytes);
    return true;
}

QM::Base::CTextPoint PointOf(const std::vector<std::size_t>& aLineStarts, std::size_t nOffset)
{
    const auto it = std::upper_bound(aLineStarts.begin(), aLineStarts.end(), nOffset);
    const std::size_t nLine = std::size_t(it - aLineStarts.begin()) - 1;
    return QM::Base::CTextPoint(int(nOffset - aLineStarts[nLine]), int(nLine));
}

std::vector<std::size_t> LineStarts(const std::wstring& sText)
{
    std::vector<std::size_t> aStarts{0};
    for (std::size_t n = 0; n < sText.size(); ++n)
        if (sText[n] == L'\n')
            aStarts.push_back(n + 1);
    return aStarts;
}

// N edits of the text, each timed from the edit's report to the parser to the re-parse's end;
// the times in milliseconds.
std::vector<double> TimeEdits(const SLanguage& language, std::wstring sText, int nEdits)
{
    SDocument doc(language, sText);
    doc.parser.Parse(true);
    std::mt19937 random(16);
    std::vector<double> aTimes;
    std::size_t nTyped = std::wstring::npos;
    for (int n = 0; n < nEdits; ++n)
    {
        const std::vector<std::size_t> aStarts = LineStarts(sText);
        if (nTyped == std::wstring::npos)
        {
            // A character typed somewhere.
            nTyped = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
            const QM::Base::CTextPoint from = PointOf(aStarts, nTyped);
            sText.insert(nTyped, 1, L'x');
            doc.pReader->SetText(sText);
            const auto tEdit = std::chrono::steady_clock::now();
            doc.parser.ParseRange(L"x", from, QM::Base::CTextPoint(from.x + 1, from.y), true);
            aTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tEdit).count());
        }
        else
        {
            // And deleted again.
            const QM::Base::CTextPoint from = PointOf(aStarts, nTyped);
            sText.erase(nTyped, 1);
            doc.pReader->SetText(sText);
            const auto tEdit = std::chrono::steady_clock::now();
            doc.parser.ParseRange(L"x", from, QM::Base::CTextPoint(from.x + 1, from.y), false);
            aTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tEdit).count());
            nTyped = std::wstring::npos;
        }
    }
    return aTimes;
}

double Percentile(std::vector<double> aValues, double fShare)
{
    std::sort(aValues.begin(), aValues.end());
    const std::size_t n = std::min(aValues.size() - 1, std::size_t(fShare * double(aValues.size() - 1) + 0.5));
    return aValues[n];
}

int Usage()
{
    std::cerr << "usage: bench_lex --lang NAME [--edit N] [--components] FILE...\n       bench_lex --list\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> aArgs(argv + 1, argv + argc);
    if (aArgs.size() == 1 && aArgs[0] == "--list")
    {
        for (const SLanguage& language : Languages())
            std::cout << language.szName << '\t' << language.szDescription << '\n';
        return 0;
    }
    const SLanguage* pLanguage = nullptr;
    int nEdits = 0;
    bool bParts = false;
    std::vector<std::string> aFiles;
    for (std::size_t n = 0; n < aArgs.size(); ++n)
        if (aArgs[n] == "--lang" && n + 1 < aArgs.size())
        {
            for (const SLanguage& language : Languages())
                if (aArgs[n + 1] == language.szName)
                    pLanguage = &language;
            if (!pLanguage)
            {
                std::cerr << "bench_lex: no language \"" << aArgs[n + 1] << "\" (--list names them)\n";
                return 1;
            }
            ++n;
        }
        else if (aArgs[n] == "--edit" && n + 1 < aArgs.size())
            nEdits = std::max(0, std::atoi(aArgs[++n].c_str()));
        else if (aArgs[n] == "--components")
            bParts = true;
        else
            aFiles.push_back(aArgs[n]);
    if (!pLanguage || aFiles.empty())
        return Usage();

    try
    {
        std::size_t nBytes = 0;
        double fSeconds = 0;
        std::wstring sFirst;
        for (const std::string& sFile : aFiles)
        {
            std::wstring sText;
            std::size_t nFileBytes = 0;
            if (!ReadText(sFile, sText, nFileBytes))
            {
                std::cerr << "bench_lex: cannot read " << sFile << '\n';
                return 1;
            }
            nBytes += nFileBytes;
            SDocument doc(*pLanguage, sText, bParts);
            const auto tStart = std::chrono::steady_clock::now();
            doc.parser.Parse(true);
            fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
            if (bParts)
            {
                // What the parts made of the parse, to show they read it.
                ISynxStructuresKeeper* pKeeper = doc.document.GetStructuresKeeper();
                CBracketTree brackets;
                pKeeper->GetBracketTree(L"Volt", brackets);
                std::fprintf(stderr, "%s: %zu code areas, %zu bracket pairs\n", sFile.c_str(),
                             pKeeper->GetCodeArea(L"Volt")->GetRanges().size(), brackets.size());
            }
            if (sFirst.empty())
                sFirst = std::move(sText);
        }
        std::printf("%zu files, %zu bytes, lexed in %.6f s%s\n", aFiles.size(), nBytes, fSeconds,
                    bParts ? " with the document's parts" : "");
        if (nEdits > 0)
        {
            const std::vector<double> aTimes = TimeEdits(*pLanguage, sFirst, nEdits);
            std::printf("%d one-character edits of %s: re-parse median %.3f ms, p99 %.3f ms, max %.3f ms\n", nEdits,
                        aFiles.front().c_str(), Percentile(aTimes, 0.5), Percentile(aTimes, 0.99),
                        Percentile(aTimes, 1.0));
        }
    }
    catch (const QM::Base::CException& e)
    {
        std::cerr << "bench_lex: " << Win::ToUtf8(e.GetText()) << '\n';
        return 1;
    }
    return 0;
}
