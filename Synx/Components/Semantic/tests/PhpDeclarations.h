#pragma once
// The declarations of PHP files in one form, to be compared as sets: as PHP's own tokenizer reads
// them (data/declarations.php run by php-cli) and as a tree of the PHP parser holds them. A class,
// a trait and an enumeration are each a "class" (the parser's trees know no other kind), a
// constant, an enumeration's case and a define()'s constant each a "const"; a property, also one a
// constructor's parameter declares ("private Logger $logger"), a "property" named without its "$".

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/Tree.h"
#include "Win/CodePage.h"
#include "Win/Process.h"

#include <algorithm>
#include <compare>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QM::SyntaxParser::Testing
{

struct SDeclaration
{
    std::string sKind; // class, interface, function, method, const or property
    std::string sOwner;
    std::string sName;
    std::string sFile;
    int nLine = 0; // from 1: the keyword's, a constant's name's

    auto operator<=>(const SDeclaration&) const = default;
};

inline std::string ToString(const SDeclaration& d)
{
    return d.sKind + " " + (d.sOwner.empty() ? "" : d.sOwner + "::") + d.sName + " at " + d.sFile + ":" +
           std::to_string(d.nLine);
}

inline std::filesystem::path DeclarationScript()
{
    return std::filesystem::path(QM_SEMANTIC_DATA) / "declarations.php";
}

// The fixtures of PHP 8 declarations.
inline std::filesystem::path Php8Fixtures()
{
    return std::filesystem::path(QM_SEMANTIC_DATA) / "php8";
}

// What a node of the region is, at the top of the tree or in a class; empty: no declaration.
inline std::string KindOf(const SPhpRegions& php, const ISynRegion* pRegion, bool bTop)
{
    if (bTop && pRegion == php.m_pClass->m_pName)
        return "class";
    if (bTop && pRegion == php.m_pInterface->m_pName)
        return "interface";
    if (pRegion == php.m_pFunction->m_pName)
        return bTop ? "function" : "method";
    if (pRegion == php.m_pBase->m_pWord)
        return "const";
    if (!bTop && pRegion == php.m_pVar->m_pName)
        return "property";
    return {};
}

// A property of the "@property" tags of the class's doc comment, above the class: the model's,
// not PHP's.
inline bool IsDocProperty(const std::string& sKind, int nLine, int nClassLine)
{
    return sKind == "property" && nLine < nClassLine;
}

struct STokenizerRead
{
    std::vector<SDeclaration> aDeclarations;
    // php-cli's failure, or the files it could not parse (it read them token by token).
    std::string sError;
};

// PHP's reading of the files, and of every *.php file below the folders.
inline STokenizerRead TokenizerDeclarations(const std::vector<std::filesystem::path>& aPaths)
{
    Win::SProcessOptions options;
    options.aArgs = {L"php", L"-d", L"memory_limit=1G", Win::FromUtf8(DeclarationScript().string())};
    for (const std::filesystem::path& path : aPaths)
        options.aArgs.push_back(Win::FromUtf8(path.string()));
    options.bPipeStdout = options.bPipeStderr = true;
    const Win::SProcessResult result = Win::RunProcess(options, {}, 600000);
    STokenizerRead read;
    if (result.nExitCode != 0 || !result.sErr.empty())
        read.sError = "php-cli (exit " + std::to_string(result.nExitCode) + "): " + result.sErr;
    std::istringstream lines(result.sOut);
    for (std::string sLine; std::getline(lines, sLine);)
    {
        std::vector<std::string> aFields;
        for (std::size_t nFrom = 0;;)
        {
            const std::size_t nTab = sLine.find('\t', nFrom);
            aFields.push_back(sLine.substr(nFrom, nTab == std::string::npos ? std::string::npos : nTab - nFrom));
            if (nTab == std::string::npos)
                break;
            nFrom = nTab + 1;
        }
        if (aFields.size() != 5)
        {
            read.sError += "a line of no declaration: " + sLine + "\n";
            continue;
        }
        std::string sKind = aFields[0];
        if (sKind == "trait" || sKind == "enum")
            sKind = "class";
        else if (sKind == "case" || sKind == "define")
            sKind = "const";
        read.aDeclarations.push_back({sKind, aFields[1], aFields[2], aFields[3], std::stoi(aFields[4])});
    }
    return read;
}

// The declarations of a file's PHP tree: the classes, interfaces, functions and constants of its
// top, the methods and constants of its classes and interfaces.
inline std::vector<SDeclaration> TreeDeclarations(const tree<SSemanticTreeNode>& t, const SPhpRegions& php,
                                                  const std::string& sFile)
{
    std::vector<SDeclaration> aOut;
    const auto root = t.begin();
    for (auto c = root ? root->first_child : nullptr; c; c = c->next_sibling)
    {
        const std::string sKind = KindOf(php, c->data.m_pRegion, true);
        if (sKind.empty())
            continue;
        const std::string sName = Win::ToUtf8(c->data.m_sName);
        aOut.push_back({sKind, "", sName, sFile, c->data.m_ptStart.y + 1});
        if (sKind != "class" && sKind != "interface")
            continue;
        for (auto m = c->first_child; m; m = m->next_sibling)
            if (const std::string sMember = KindOf(php, m->data.m_pRegion, false);
                !sMember.empty() && !IsDocProperty(sMember, m->data.m_ptStart.y, c->data.m_ptStart.y))
                aOut.push_back({sMember, sName, Win::ToUtf8(m->data.m_sName), sFile, m->data.m_ptStart.y + 1});
    }
    return aOut;
}

struct SComparison
{
    std::size_t nExpected = 0, nFound = 0;
    std::vector<SDeclaration> aMissing, aInvented;
};

// PHP's declarations of a kind against the tree's (each once, however often it is listed).
inline SComparison Compare(const std::vector<SDeclaration>& aExpected, const std::vector<SDeclaration>& aActual,
                           const std::string& sKind)
{
    std::set<SDeclaration> expected, actual;
    for (const SDeclaration& d : aExpected)
        if (d.sKind == sKind)
            expected.insert(d);
    for (const SDeclaration& d : aActual)
        if (d.sKind == sKind)
            actual.insert(d);
    SComparison c;
    c.nExpected = expected.size();
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(c.aMissing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(c.aInvented));
    c.nFound = c.nExpected - c.aMissing.size();
    return c;
}

// The first few of the declarations, one a line.
inline std::string Listed(const std::vector<SDeclaration>& a, std::size_t nAtMost = 20)
{
    std::string s;
    for (std::size_t i = 0; i < a.size() && i < nAtMost; ++i)
        s += "\n  " + ToString(a[i]);
    if (a.size() > nAtMost)
        s += "\n  ... " + std::to_string(a.size() - nAtMost) + " more";
    return s;
}

inline const std::vector<std::string>& DeclarationKinds()
{
    static const std::vector<std::string> aKinds = {"class", "interface", "function", "method", "const", "property"};
    return aKinds;
}

} // namespace QM::SyntaxParser::Testing
