// The plug-in's parsers' passes on a worker thread while the user-interface thread resets and
// reads the property tables, as a document's background parse meets a project closing, member
// completion or the completion handler: no access to a table goes unguarded, and every read sees
// a whole table.
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxStructures/Tree.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Plugins/Emberline/Components/SemanticParser/EMSemanticParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::SSemanticTreeNode;
using QM::SyntaxParser::SStateRegion;

const wchar_t* const kText = L"<?php\nclass Blog {\nfunction f() {\n$this->benchmark =& load_class('Benchmark');\n}}\n";

// The PHP semantic parser's tree of that text: the class around the function around the line.
class CTreeOnly final : public QM::SyntaxParser::ISemanticParserBase
{
public:
    explicit CTreeOnly(const QM::SyntaxParser::CDefRegions& regions)
    {
        const auto root = m_tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
        const auto blog = m_tree.append_child(root, SSemanticTreeNode(L"Blog", regions.m_pPhp->m_pClass->m_pName, 6, 1, 2, 4));
        m_tree.append_child(blog, SSemanticTreeNode(L"f", regions.m_pPhp->m_pFunction->m_pName, 9, 2, 1, 4));
    }
    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    QM::SyntaxParser::tree<SSemanticTreeNode>* GetSemanticTree() override { return &m_tree; }
    std::wstring GetLanguage() override { return L"PHP"; }

private:
    QM::SyntaxParser::tree<SSemanticTreeNode> m_tree;
};

SStateRegion Region(QM::SyntaxParser::ISynRegion* pKind, int x1, int x2, int y = 3)
{
    SStateRegion region;
    region.m_ptStart = CTextPoint(x1, y);
    region.m_ptEnd = CTextPoint(x2, y);
    region.m_pRegion = pKind;
    return region;
}

TEST(EmberlineTablesRace, PassesOnAWorkerWhileTheTablesAreResetAndRead)
{
    QM::SyntaxParser::CDefRegions regions;
    const QM::SyntaxParser::SPhpRegions& php = *regions.m_pPhp;
    // $this->benchmark =& load_class('Benchmark');
    const std::vector<SStateRegion> aRegions = {
        Region(php.m_pVar->m_pName, 0, 5),         Region(php.m_pBase->m_pArrow, 5, 7),
        Region(php.m_pBase->m_pWord, 7, 16),       Region(php.m_pBase->m_pAssign, 17, 18),
        Region(php.m_pBase->m_pBase, 18, 20),      Region(php.m_pFunction->m_pCall, 20, 30),
        Region(php.m_pBase->m_pOpenBracket, 30, 31), Region(php.m_pBase->m_pStringBegin, 31, 32),
        Region(php.m_pBase->m_pString, 32, 41)};
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(kText);
    CTreeOnly phpParser(regions);
    auto pClasses = std::make_shared<CEMClassPropertiesTable>();
    auto pObjects = std::make_shared<CEMObjectPropertiesTable>();
    CEMLoadClassSP parser(&regions, &phpParser, pClasses);

    constexpr int kRounds = 1000;
    std::atomic<bool> bBad{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                const QM::SyntaxParser::SChangedRange full;
                if (!parser.OnParseBegin(full, pReader))
                    bBad = true;
                for (const SStateRegion& region : aRegions)
                    parser.OnRegion(region);
                parser.OnParseEnd();
                pObjects->SetFileEntry(L"/site/Blog.php", {{L"this", {{L"cache", L"Cache"}}}});
            }
        });
    for (int i = 0; i < kRounds; ++i)
    {
        pClasses->ResetToDefaults();
        const TEMPropertyMap blog = pClasses->GetProperties(L"Blog");
        if (!blog.empty() && blog != TEMPropertyMap{{L"benchmark", L"Benchmark"}})
            bBad = true;
        pClasses->WithProperties(L"Controller", [&](const TEMPropertyMap& map) { bBad = bBad || map.size() != 7; });
        pObjects->ResetToDefaults();
        pObjects->MergeIntoThis({{L"database", L"DB"}});
        const TEMVariablesMap entry = pObjects->GetFileEntry(L"/site/Blog.php");
        if (entry.at(L"this").size() < 29)
            bBad = true;
    }
    worker.join();
    EXPECT_FALSE(bBad) << "a read saw a table half made";
    // One more pass after the last reset registers the property again.
    ASSERT_TRUE(parser.OnParseBegin(QM::SyntaxParser::SChangedRange(), pReader));
    for (const SStateRegion& region : aRegions)
        parser.OnRegion(region);
    parser.OnParseEnd();
    EXPECT_EQ(pClasses->GetProperties(L"Blog"), (TEMPropertyMap{{L"benchmark", L"Benchmark"}}));
    ASSERT_EQ(parser.GetRecords().size(), 1u);
    EXPECT_EQ(parser.GetRecords()[0], (CEMLoadClassSP::SRecord{CTextPoint(7, 3), CTextPoint(16, 3), L"benchmark", L"Benchmark", 1}));
}

// The loader parser's full and partial passes replace and add to a file's entry on the worker
// while the user-interface thread reads the entry (the completion handler) and resets "this"
// (a project closing).
TEST(EmberlineTablesRace, LoaderPassesOnAWorkerWhileTheObjectTableIsReadAndReset)
{
    QM::SyntaxParser::CDefRegions regions;
    const QM::SyntaxParser::SPhpRegions& php = *regions.m_pPhp;
    // $this->load->library('email');
    const wchar_t* const szText = L"<?php\nclass Blog {\nfunction f() {\n$this->load->library('email');\n}}\n";
    const std::vector<SStateRegion> aRegions = {
        Region(php.m_pVar->m_pName, 1, 5),          Region(php.m_pBase->m_pArrow, 5, 7),
        Region(php.m_pBase->m_pWord, 7, 11),        Region(php.m_pBase->m_pArrow, 11, 13),
        Region(php.m_pFunction->m_pCall, 13, 20),   Region(php.m_pBase->m_pOpenBracket, 20, 21),
        Region(php.m_pBase->m_pStringBegin, 21, 22), Region(php.m_pBase->m_pString, 22, 27),
        Region(php.m_pBase->m_pStringEnd, 27, 28),  Region(php.m_pBase->m_pCloseBracket, 28, 29)};
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(szText);
    auto pPhpParser = std::make_shared<CTreeOnly>(regions);
    auto pObjects = std::make_shared<CEMObjectPropertiesTable>();
    CEMSemanticParser parser(&regions, pPhpParser, pObjects);

    constexpr int kRounds = 1000;
    std::atomic<bool> bBad{false};
    std::thread worker(
        [&]
        {
            QM::SyntaxParser::SChangedRange partial;
            partial.m_nMode = QM::SyntaxParser::SChangedRange::Inserted;
            partial.m_ptFrom = CTextPoint(0, 3);
            partial.m_ptTo = CTextPoint(0, 4);
            for (int i = 0; i < kRounds; ++i)
            {
                if (!parser.OnParseBegin(i % 2 ? partial : QM::SyntaxParser::SChangedRange(), pReader))
                    bBad = true;
                for (const SStateRegion& region : aRegions)
                    parser.OnRegion(region);
                parser.OnParseEnd();
            }
        });
    for (int i = 0; i < kRounds; ++i)
    {
        const TEMVariablesMap entry = pObjects->GetFileEntry(L"");
        if (entry.at(L"this").size() < 29 || entry.at(L"this").at(L"email") != L"email")
            bBad = true;
        pObjects->ResetToDefaults();
        pObjects->MergeIntoThis({{L"database", L"DB"}});
    }
    worker.join();
    EXPECT_FALSE(bBad) << "a read saw an entry half made";
    EXPECT_EQ(parser.GetVariables(), (TEMVariablesMap{{L"this", {{L"email", L"email"}}}}));
}

} // namespace

namespace
{

// Whole passes on a worker set files' entries while the user-interface thread adds to and reads
// others: each thread's entries come out as it wrote them (the table's pool is shared by all of
// them and only the lock's holder may use it).
TEST(EmberlineTablesRace, EntriesSetOnOneThreadWhileAnotherAddsAndReadsComeOutWhole)
{
    CEMObjectPropertiesTable table;
    const TEMPropertyMap defaults = table.GetThis();
    constexpr int kRounds = 3000;
    const auto EntryOf = [](int n)
    {
        return TEMVariablesMap{{L"this", {{L"lib" + std::to_wstring(n), L"Library_" + std::to_wstring(n)}}},
                               {L"other" + std::to_wstring(n % 7), {{L"p", L"Some_longer_class_name"}}}};
    };
    std::thread worker(
        [&]
        {
            for (int n = 0; n < kRounds; ++n)
                table.SetFileEntry(L"/site/worker/file" + std::to_wstring(n % 50) + L".php", EntryOf(n));
        });
    for (int n = 0; n < kRounds; ++n)
    {
        const std::wstring sPath = L"/site/ui/file" + std::to_wstring(n % 50) + L".php";
        table.AddToFileEntry(sPath, EntryOf(n));
        table.GetFileEntry(sPath);
    }
    worker.join();
    for (int n = kRounds - 50; n < kRounds; ++n)
    {
        TEMVariablesMap expected = EntryOf(n);
        expected[L"this"].insert(defaults.begin(), defaults.end());
        EXPECT_EQ(table.GetFileEntry(L"/site/worker/file" + std::to_wstring(n % 50) + L".php"), expected);
    }
    EXPECT_EQ(table.GetFileCount(), 100u);
}

// A pass that finds more records than the parsers keep room for in themselves (a long
// controller), and a second pass over another text after it: each pass's records hold their own
// texts whole, and none of the first pass's is left in the second's.
TEST(EmberlineTablesRace, ManyRecordsInAPassAndThoseOfTheNextPassKeepTheirTexts)
{
    QM::SyntaxParser::CDefRegions regions;
    const QM::SyntaxParser::SPhpRegions& php = *regions.m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    auto pTree = std::make_shared<CTreeOnly>(regions);
    CEMLoadClassSP loadClass(&regions, pTree.get(), std::make_shared<CEMClassPropertiesTable>());
    CEMSemanticParser loader(&regions, pTree, std::make_shared<CEMObjectPropertiesTable>());
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    for (const auto& [sPrefix, nLines] : {std::pair{std::wstring(L"first"), 60}, std::pair{std::wstring(L"then"), 25}})
    {
        SCOPED_TRACE(testing::Message() << nLines << " lines");
        // Each line: $this->NAME =& load_class('CLASS'); $VAR = $this->db->get('t');
        std::wstring sText = L"<?php\n";
        std::vector<SStateRegion> aRegions;
        std::vector<CEMLoadClassSP::SRecord> aLoads;
        std::vector<std::wstring> aVariables;
        for (int y = 1; y <= nLines; ++y)
        {
            const std::wstring sName = sPrefix + L"Property" + std::to_wstring(y);
            const std::wstring sClass = sPrefix + L"LibraryClass" + std::to_wstring(y);
            const std::wstring sVariable = L"$" + sPrefix + L"Rows" + std::to_wstring(y);
            std::wstring sLine = L"$this->" + sName + L" =& load_class('" + sClass + L"'); " + sVariable +
                                 L" = $this->db->get('t');";
            const auto At = [&](QM::SyntaxParser::ISynRegion* pKind, const std::wstring& sPart, std::size_t nFrom = 0)
            {
                const int x = static_cast<int>(sLine.find(sPart, nFrom));
                aRegions.push_back(Region(pKind, x, x + static_cast<int>(sPart.size()), y));
                return static_cast<std::size_t>(x) + sPart.size();
            };
            std::size_t n = At(php.m_pVar->m_pName, L"$this");
            n = At(base.m_pArrow, L"->", n);
            n = At(base.m_pWord, sName, n);
            n = At(base.m_pAssign, L"=", n);
            n = At(base.m_pBase, L"&", n);
            n = At(php.m_pFunction->m_pCall, L"load_class", n);
            n = At(base.m_pOpenBracket, L"(", n);
            n = At(base.m_pStringBegin, L"'", n);
            n = At(base.m_pString, sClass, n);
            n = At(base.m_pStringEnd, L"'", n);
            n = At(base.m_pCloseBracket, L")", n);
            n = At(base.m_pSemicolon, L";", n);
            n = At(php.m_pVar->m_pName, sVariable, n);
            n = At(base.m_pAssign, L"=", n);
            n = At(php.m_pVar->m_pName, L"$this", n);
            n = At(base.m_pArrow, L"->", n);
            n = At(base.m_pWord, L"db", n);
            n = At(base.m_pArrow, L"->", n);
            n = At(php.m_pFunction->m_pCall, L"get", n);
            n = At(base.m_pOpenBracket, L"(", n);
            n = At(base.m_pStringBegin, L"'", n);
            n = At(base.m_pString, L"t", n);
            n = At(base.m_pStringEnd, L"'", n);
            n = At(base.m_pCloseBracket, L")", n);
            At(base.m_pSemicolon, L";", n);
            const int xName = static_cast<int>(sLine.find(sName));
            aLoads.push_back(CEMLoadClassSP::SRecord{CTextPoint(xName, y),
                                                     CTextPoint(xName + static_cast<int>(sName.size()), y),
                                                     std::pmr::wstring(sName), std::pmr::wstring(sClass), 1});
            aVariables.push_back(sVariable);
            sText += sLine + L"\n";
        }
        pReader->SetText(sText);
        for (QM::SyntaxParser::IStateRegionHandler* pParser :
             std::initializer_list<QM::SyntaxParser::IStateRegionHandler*>{&loadClass, &loader})
        {
            ASSERT_TRUE(pParser->OnParseBegin(QM::SyntaxParser::SChangedRange(), pReader));
            for (const SStateRegion& region : aRegions)
                pParser->OnRegion(region);
            pParser->OnParseEnd();
        }
        EXPECT_TRUE(std::equal(loadClass.GetRecords().begin(), loadClass.GetRecords().end(), aLoads.begin(),
                               aLoads.end()))
            << loadClass.GetRecords().size() << " load records";
        std::vector<std::wstring> aAssigned;
        for (const CEMSemanticParser::SResultRecord& record : loader.GetResultRecords())
            aAssigned.emplace_back(record.sVariable);
        EXPECT_EQ(aAssigned, aVariables);
    }
}

} // namespace
