// The Volt lexer against Twig's lexer (Debian's php-twig, run by php over the same templates):
// the two template languages share the three delimiters and the token classes, so over the
// fixtures every construct's opener and closer, and every name, number, string and bracket or
// punctuation mark in it, must agree. Left out by definition: whitespace-control dashes (no
// token in Twig), backslash escapes in strings (Volt has none) and "#" comments inside tags
// (the fixtures use neither); Volt in script and style elements, which the markup lexer leaves
// to JavaScript and CSS while Twig sees no markup at all.

#include "tests/integration/raptorix/VoltKit.h"

#include "Lib/testing/RunTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <set>
#include <sstream>

using namespace VoltTesting;

namespace
{

// One construct: its opener with the line it ends on (from 1), then its tokens, then its closer.
using Construct = std::vector<std::string>;

struct STemplate
{
    std::vector<Construct> aConstructs;
    std::vector<int> aLines; // the opener's line of each construct
};

bool IsPunct(char ch)
{
    return std::strchr("()[]{}?:.,|", ch) != nullptr;
}

// The lines strictly inside script and style elements.
std::set<int> ForeignLines(const std::wstring& sText)
{
    std::set<int> lines;
    for (const wchar_t* szTag : {L"script", L"style"})
    {
        const std::wstring sOpen = std::wstring(L"<") + szTag, sClose = std::wstring(L"</") + szTag;
        for (std::size_t n = sText.find(sOpen); n != std::wstring::npos; n = sText.find(sOpen, n + 1))
        {
            const std::size_t nEnd = sText.find(sClose, n);
            if (nEnd == std::wstring::npos)
                break;
            const int nFirst = PointOf(sText, n).y + 1, nLast = PointOf(sText, nEnd).y + 1;
            for (int nLine = nFirst + 1; nLine < nLast; ++nLine)
                lines.insert(nLine);
        }
    }
    return lines;
}

std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

STemplate OurTokens(const std::wstring& sText)
{
    static const QM::PluginKit::CTemplateKeywords keywords(L"" QM_VOLT_KEYWORDS, 1);
    auto pDoc = MakeVolt(sText, &keywords);
    pDoc->Parse();
    const SVoltRegions& r = VoltRegions().m_regions;
    std::vector<std::size_t> aLineStarts{0};
    for (std::size_t n = 0; n < sText.size(); ++n)
        if (sText[n] == L'\n')
            aLineStarts.push_back(n + 1);
    auto offsetOf = [&](const QM::Base::CTextPoint& pt) { return aLineStarts.at(pt.y) + pt.x; };
    auto textOf = [&](const SRegionSeen& s)
    {
        const std::size_t a = offsetOf(s.ptStart), b = offsetOf(s.ptEnd);
        return Narrow(sText.substr(a, b - a));
    };
    STemplate t;
    Construct* pOpen = nullptr;
    std::size_t nStringFrom = 0;
    for (const SRegionSeen& s : pDoc->Stored())
    {
        const std::string sRegion = Trim(textOf(s));
        if (s.pRegion == r.m_pStart)
        {
            t.aConstructs.push_back({sRegion == "{{" ? "VAR_START" : "BLOCK_START"});
            t.aLines.push_back(s.ptEnd.y + 1);
            pOpen = &t.aConstructs.back();
            continue;
        }
        if (!pOpen)
            continue;
        if (s.pRegion == r.m_pEnd)
        {
            // Twig numbers a closer by the line the blanks before it begin on.
            std::size_t nAt = offsetOf(s.ptEnd) - 2;
            while (nAt > 0 && std::wcschr(L" \t\n", sText[nAt - 1]))
                --nAt;
            pOpen->push_back((sRegion == "}}" ? "VAR_END " : "BLOCK_END ") + std::to_string(PointOf(sText, nAt).y + 1));
            pOpen = nullptr;
        }
        else if (s.pRegion == r.m_pVariable || s.pRegion == r.m_pFunction || s.pRegion == r.m_pFilter ||
                 s.pRegion == r.m_pKeyWord)
            pOpen->push_back("NAME " + sRegion);
        else if (s.pRegion == r.m_pNumber)
            pOpen->push_back("NUMBER " + sRegion);
        else if (s.pRegion == r.m_pStringOpen)
            nStringFrom = offsetOf(s.ptEnd);
        else if (s.pRegion == r.m_pStringClose)
        {
            // Everything between the quotes, whichever regions hold its blanks.
            const std::size_t nTo = offsetOf(s.ptEnd) - 1;
            std::string sValue = Narrow(sText.substr(nStringFrom, nTo - nStringFrom));
            for (std::size_t n = 0; (n = sValue.find('\n', n)) != std::string::npos;)
                sValue.replace(n, 1, "\\n");
            pOpen->push_back("STRING " + sValue);
        }
        else if (s.pRegion == r.m_pOpenBracket || s.pRegion == r.m_pCloseBracket || s.pRegion == r.m_pBase)
            for (char ch : sRegion)
                if (IsPunct(ch))
                    pOpen->push_back(std::string("PUNCTUATION ") + ch);
    }
    return t;
}

// Twig's tokens of each file, by the file's name.
std::map<std::string, STemplate> TwigTokens(const std::vector<std::string>& aFiles,
                                            const std::map<std::string, std::set<int>>& foreign)
{
    std::vector<std::wstring> aArgs{L"php", L"" QM_TWIG_TOKENS};
    for (const std::string& sFile : aFiles)
        aArgs.push_back(Win::FromUtf8(sFile));
    std::istringstream out(QM::Testing::RunTool(aArgs, L"/tmp"));
    std::map<std::string, STemplate> templates;
    STemplate* pTemplate = nullptr;
    const std::set<int>* pForeign = nullptr;
    Construct* pOpen = nullptr;
    for (std::string sLine; std::getline(out, sLine);)
    {
        if (sLine.rfind("file ", 0) == 0)
        {
            const std::string sName = std::filesystem::path(sLine.substr(5)).filename().string();
            pTemplate = &templates[sName];
            pForeign = &foreign.at(sName);
            continue;
        }
        EXPECT_NE(sLine.rfind("error ", 0), 0u) << sLine;
        const std::size_t nTab1 = sLine.find('\t'), nTab2 = sLine.find('\t', nTab1 + 1);
        if (!pTemplate || nTab2 == std::string::npos)
            continue;
        const std::string sType = sLine.substr(0, nTab1), sValue = sLine.substr(nTab2 + 1);
        const int nLine = std::stoi(sLine.substr(nTab1 + 1, nTab2 - nTab1 - 1));
        if (pForeign->count(nLine))
            continue;
        if (sType == "VAR_START" || sType == "BLOCK_START")
        {
            pTemplate->aConstructs.push_back({sType});
            pTemplate->aLines.push_back(nLine);
            pOpen = &pTemplate->aConstructs.back();
        }
        else if (!pOpen)
            continue;
        else if (sType == "VAR_END" || sType == "BLOCK_END")
        {
            pOpen->push_back(sType + " " + std::to_string(nLine));
            pOpen = nullptr;
        }
        else if (sType == "OPERATOR")
        {
            // Word operators (in, not, and, is ...) are names to Volt.
            if (!sValue.empty() && std::isalpha(static_cast<unsigned char>(sValue[0])))
                pOpen->push_back("NAME " + sValue);
        }
        else if (sType == "NAME" || sType == "NUMBER" || sType == "STRING" || sType == "PUNCTUATION")
            pOpen->push_back(sType + " " + sValue);
    }
    return templates;
}

std::string Join(const Construct& c)
{
    std::string s;
    for (const std::string& t : c)
        s += (s.empty() ? "" : " | ") + t;
    return s;
}

} // namespace

TEST(VoltOracle, AgreesWithTwigLexer)
{
    const std::vector<std::string> aNames{"constructs.volt", "layout.volt", "products.volt"};
    std::vector<std::string> aFiles;
    std::map<std::string, std::wstring> texts;
    std::map<std::string, std::set<int>> foreign;
    for (const std::string& sName : aNames)
    {
        aFiles.push_back(std::string(QM_VOLT_FIXTURES) + "/" + sName);
        texts[sName] = ReadFixture(sName);
        foreign[sName] = ForeignLines(texts[sName]);
    }
    const std::map<std::string, STemplate> twig = TwigTokens(aFiles, foreign);
    std::size_t nConstructs = 0;
    for (const std::string& sName : aNames)
    {
        SCOPED_TRACE(sName);
        const STemplate ours = OurTokens(texts[sName]);
        ASSERT_TRUE(twig.count(sName));
        const STemplate& theirs = twig.at(sName);
        EXPECT_EQ(ours.aConstructs.size(), theirs.aConstructs.size());
        for (std::size_t n = 0; n < std::min(ours.aConstructs.size(), theirs.aConstructs.size()); ++n)
        {
            if (ours.aConstructs[n] == theirs.aConstructs[n] && ours.aLines[n] == theirs.aLines[n])
                continue;
            ADD_FAILURE() << sName << ", construct " << n << " on line " << ours.aLines[n] << " (Twig: line "
                          << theirs.aLines[n] << ")\n  Volt: " << Join(ours.aConstructs[n])
                          << "\n  Twig: " << Join(theirs.aConstructs[n]);
            break;
        }
        nConstructs += ours.aConstructs.size();
    }
    // The fixtures hold some hundred and sixty constructs.
    EXPECT_GT(nConstructs, 150u);
}
