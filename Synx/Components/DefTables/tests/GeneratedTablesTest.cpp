// The committed tables of the program's Data folder, read by the real readers: each reads
// whole, without a report, and holds facts known of PHP 8.2, the browser's DOM and Node.js.
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/xml/XmlParser.h"
#include "Synx/Components/DefTables/JSDefTables.h"
#include "Synx/Components/DefTables/JSDomACXmlReader.h"
#include "Synx/Components/DefTables/PhpACXMLReader.h"
#include "Synx/Components/DefTables/PhpDefTables.h"
#include "Synx/Components/DefTables/PhpFunctionParamValueKeeper.h"
#include "Synx/Components/DefTables/PhpNameRegistry.h"
#include "Win/File.h"

#include <algorithm>

using namespace DefTablesTest;
using namespace QM::SyntaxParser;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

const char* const kGenerated[] = {"php_ac.xml",  "phpdoc_ac.xml", "js_ac.xml",     "jsdeftypes_ac.xml",
                                  "dhtml_ac.xml", "js_dom_ac.xml", "nodejs_ac.xml"};

class GeneratedTablesTest : public CCommittedTablesFixture
{
protected:
    GeneratedTablesTest() : CCommittedTablesFixture({std::begin(kGenerated), std::end(kGenerated)}) {}

    // "__GLOBAL__" made as the code structure makes it.
    CNode* MakeGlobal(CTree& tree) const
    {
        return tree.InsertRootFromNode(tree.GetRoot(),
                                       SSemanticTreeNode(L"__GLOBAL__", m_regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, 34),
                                       L"");
    }
    static const CNode* Child(const CNode* pParent, const std::wstring& sName, const ISynRegion* pRegion = nullptr)
    {
        for (const CNode* c = pParent->first_child; c; c = c->next_sibling)
            if (c->data.m_sName == sName && (!pRegion || c->data.m_pRegion == pRegion))
                return c;
        return nullptr;
    }
};

TEST_F(GeneratedTablesTest, EveryTableIsWellFormed)
{
    for (const char* pszFile : kGenerated)
    {
        QM::XML::CXmlParser parser;
        EXPECT_NO_THROW(parser.LoadFile(Source(pszFile))) << pszFile;
    }
}

TEST_F(GeneratedTablesTest, ThePhpTableHoldsTheKnownClassesFunctionsAndVariables)
{
    CTree tree;
    const CNode* pGlobal = MakeGlobal(tree);
    CPhpNameRegistry registry(&m_factory, &m_regions);
    CPhpACXMLReader reader(&tree, &m_regions, &registry);
    reader.Load(&m_app);
    EXPECT_TRUE(Boxes().empty());
    const SPhpRegions& php = *m_regions.m_pPhp;

    const CNode* pJsonEncode = Child(pGlobal, L"json_encode", php.m_pGlobal->m_pFuncName);
    ASSERT_NE(pJsonEncode, nullptr);
    EXPECT_FALSE(pJsonEncode->data.m_Info.Params().empty());

    const CNode* pIterator = Child(pGlobal, L"ArrayIterator", php.m_pClass->m_pName);
    ASSERT_NE(pIterator, nullptr);
    const std::vector<std::wstring> aBases = pIterator->data.m_Info.Bases();
    EXPECT_NE(std::find(aBases.begin(), aBases.end(), L"Countable"), aBases.end());

    const CNode* pDateTime = Child(pGlobal, L"DateTime", php.m_pClass->m_pName);
    ASSERT_NE(pDateTime, nullptr);
    const CNode* pFormat = Child(pDateTime, L"format", php.m_pFunction->m_pName);
    ASSERT_NE(pFormat, nullptr);
    EXPECT_FALSE(pFormat->data.m_Info.ReturnType().empty());

    // Variables are named without "$", as the code model names those of the user's code.
    ASSERT_NE(Child(pGlobal, L"_SERVER", php.m_pVar->m_pName), nullptr);
    const std::vector<std::wstring>* pKeys = registry.FindArrayKeys(L"_SERVER");
    ASSERT_NE(pKeys, nullptr);
    EXPECT_NE(std::find(pKeys->begin(), pKeys->end(), L"REQUEST_URI"), pKeys->end());
    EXPECT_TRUE(registry.GetClassNames().count(L"ArrayIterator"));
    EXPECT_TRUE(registry.GetConstantNames().count(L"JSON_PRETTY_PRINT"));
}

TEST_F(GeneratedTablesTest, JsonEncodesFlagsOfferThePrettyPrintFlag)
{
    CPhpFunctionParamValueKeeper keeper;
    keeper.Load(&m_app);
    const std::vector<std::wstring> aFlags = keeper.GetParamValues(L"json_encode", 1);
    EXPECT_NE(std::find(aFlags.begin(), aFlags.end(), L"JSON_PRETTY_PRINT"), aFlags.end());
}

TEST_F(GeneratedTablesTest, TheJavaScriptTablesHoldTheDocumentAndTheConsole)
{
    CTree tree;
    const CNode* pGlobal = MakeGlobal(tree);
    CJSDomACXmlReader(&tree, &m_regions).Load(&m_app);
    EXPECT_TRUE(Boxes().empty());
    const SJsRegions& js = *m_regions.m_pJs;
    const CNode* pDocument = Child(pGlobal, L"DOMDocument", js.m_pFunction->m_pName2);
    ASSERT_NE(pDocument, nullptr);
    const CNode* pById = Child(pDocument, L"getElementById", js.m_pFunction->m_pName);
    ASSERT_NE(pById, nullptr);
    EXPECT_EQ(pById->data.m_Info.ReturnType(), L"DOMElement");
    const CNode* pCollection = Child(pGlobal, L"DOMElementsCollection", js.m_pFunction->m_pName2);
    ASSERT_NE(pCollection, nullptr);
    EXPECT_EQ(pCollection->data.m_Info.Type(), L"DOMElement");
    for (const wchar_t* szClass : {L"DOMElement", L"CanvasRenderingContext2D", L"process", L"module"})
        EXPECT_NE(Child(pGlobal, szClass, js.m_pFunction->m_pName2), nullptr) << Win::ToUtf8(szClass);
    const CNode* pConsole = Child(pGlobal, L"console", js.m_pFunction->m_pName2);
    ASSERT_NE(pConsole, nullptr);
    EXPECT_NE(Child(pConsole, L"log", js.m_pFunction->m_pName), nullptr);
}

TEST_F(GeneratedTablesTest, TheGettersTablesReadWithoutAReport)
{
    CPhpDocCommandsLoader commands(&m_app, &m_factory, &m_regions);
    CJSGlobalsLoader globals(&m_app, &m_factory, &m_regions);
    CJSDefTypesLoader types(&m_app, &m_factory, &m_regions);
    CJSObjectsLoader objects(&m_app, &m_factory, &m_regions);
    CPhpKeywordsLoader keywords(&m_app, &m_factory, &m_regions);
    CJSKeywordsLoader jsKeywords(&m_app, &m_factory, &m_regions);
    EXPECT_TRUE(Boxes().empty());
    const std::vector<std::wstring>& aCommands = commands.GetCommandNames();
    EXPECT_NE(std::find(aCommands.begin(), aCommands.end(), L"param"), aCommands.end());
    EXPECT_TRUE(std::none_of(aCommands.begin(), aCommands.end(), [](const std::wstring& s) { return s.starts_with(L"@"); }));
    EXPECT_TRUE(std::any_of(globals.GetGlobalEntries().begin(), globals.GetGlobalEntries().end(),
                            [&](const SJSNamedEntry& e) { return e.sName == L"parseInt" && e.pRegion == JsFunction(); }));
    ASSERT_TRUE(types.GetTypes().count(L"Array"));
    const auto& aArrayMethods = types.GetTypes().at(L"Array").aMethods;
    EXPECT_NE(std::find(aArrayMethods.begin(), aArrayMethods.end(), L"push"), aArrayMethods.end());
    EXPECT_FALSE(objects.GetObjectEntries().empty());
    EXPECT_FALSE(objects.GetStyleProps().empty());
    EXPECT_FALSE(objects.GetCommonProps().empty());
    EXPECT_TRUE(keywords.GetKeywordSet().count(L"function"));
}

} // namespace
