#pragma once
// The SQL lexer as the plug-in's documents run it, over a plain text reader: the parser the base
// parser constructor makes around a new SQL states system, edits told to it as the parser
// document tells them, and the regions shown one per word by their role.

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/Parser/SQLStates.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Synx/Parser/tests/ParserKit.h"
#include "tools/lexdump_sql/SqlParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace SqlLexTest
{

using namespace QM::SyntaxParser;
using DbDesk::CSQLRegionKeeper;
using DbDesk::CSQLStatesSystem;

// The generated keyword file of the tree.
inline std::wstring RealKeywords()
{
    const std::string s = QM_SQLKW_FILE;
    return std::wstring(s.begin(), s.end());
}

inline CSQLRegionKeeper& Keeper()
{
    return DbDesk::Tools::SqlRegions();
}

// A language parser around a new SQL lexer, as CBaseParserConstructor::CreateParser makes it; the
// tree's generated keywords unless told.
class CSqlParser : public DbDesk::Tools::CSqlParser
{
public:
    explicit CSqlParser(const std::wstring& sKeywords = RealKeywords()) : DbDesk::Tools::CSqlParser(sKeywords) {}
};

struct SRegion
{
    const ISynRegion* pRegion;
    QM::Base::CTextPoint ptStart, ptEnd;
    bool operator==(const SRegion&) const = default;
};

class CRegionList : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& r) override
    {
        m_aSeen.push_back({r.m_pRegion, r.m_ptStart, r.m_ptEnd});
        return false;
    }
    std::wstring GetHandlerName() override { return L"RegionList"; }
    std::vector<SRegion> m_aSeen;
};

struct SSqlText : Testing::TParsedText<CSqlParser>
{
    explicit SSqlText(const std::wstring& sText, const std::wstring& sKeywords = RealKeywords())
        : TParsedText(sText, sKeywords)
    {
    }
    std::vector<SRegion> Stored()
    {
        CRegionList list;
        parser.ReplayCache(&list);
        return list.m_aSeen;
    }
};

inline std::string Narrow(const std::wstring& s)
{
    std::string out;
    for (wchar_t ch : s)
        out += ch < 0x80 ? char(ch) : '?';
    return out;
}

// Role"text" per region, the text from the region's start (its leading blanks) to its end; a
// line break shows as \n.
inline std::string Format(const std::wstring& sText, const std::vector<SRegion>& aSeen, std::size_t nFrom = 0,
                          std::size_t nCount = std::string::npos)
{
    const DbDesk::SSQLRegionSet& r = Keeper().GetRegionSet();
    const std::map<const ISynRegion*, std::string> labels = {
        {r.m_pKeyword, "Keyword"},   {r.m_pBase, "Base"},           {r.m_pSeparator, "Sep"},
        {r.m_pStringOpen, "SOpen"},  {r.m_pString, "Str"},          {r.m_pStringClose, "SClose"},
        {r.m_pCommentOpen, "COpen"}, {r.m_pCommentClose, "CClose"}, {r.m_pComment, "Cmt"}};
    std::ostringstream os;
    for (std::size_t i = nFrom; i < aSeen.size() && i - nFrom < nCount; ++i)
    {
        if (os.tellp() > 0)
            os << ' ';
        const auto it = labels.find(aSeen[i].pRegion);
        os << (it == labels.end() ? std::string("?") : it->second) << '"';
        const std::size_t a = Testing::OffsetOf(sText, aSeen[i].ptStart), b = Testing::OffsetOf(sText, aSeen[i].ptEnd);
        for (wchar_t ch : sText.substr(a, b > a ? b - a : 0))
            os << (ch == L'\n' ? std::string("\\n") : Narrow(std::wstring(1, ch)));
        os << '"';
    }
    return os.str();
}

inline std::string Dump(const std::wstring& sText, const std::wstring& sKeywords = RealKeywords())
{
    SSqlText doc(sText, sKeywords);
    doc.parser.Parse(true);
    return Format(sText, doc.Stored());
}

inline std::wstring ReadFixture(const std::string& sName)
{
    std::string sPath = QM_SQL_FIXTURES;
    sPath += '/';
    sPath += sName;
    std::ifstream in(sPath, std::ios::binary);
    EXPECT_TRUE(in.good()) << sPath;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring w;
    for (unsigned char ch : s)
        w += wchar_t(ch); // the fixtures are ASCII
    return w;
}

} // namespace SqlLexTest
