// The member loaders over trees the real parsers fill from source files, as the project's parse
// fills the code model: PHP classes with their visibility and static words, a typed variable,
// nested SCSS rules, LESS namespaces; so that what the loaders rely on in a tree (regions, names,
// details, where a rule's members hang) is what the parsers make.

#include "tests/integration/synx/factories/FactoryKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/DefTables/tests/DefTablesFixture.h"
#include "Synx/Components/MemberLoaders/MemberLoaders.h"
#include "Synx/Components/MemberLoaders/PhpClassLoader.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace FactoryKit;

namespace
{

std::vector<std::string> Texts(const std::vector<DefTablesTest::SMadeEntry>& aMade)
{
    std::vector<std::string> aTexts;
    for (const auto& entry : aMade)
        aTexts.push_back(entry.sOperation + " " + Win::ToUtf8(entry.sText));
    return aTexts;
}

// The tree as lines of depth and text form, for a failure's message.
std::string Dump(CMemberTree& tree)
{
    std::wstring sText;
    for (auto* n = tree.GetRoot(); n; n = tree.next(n))
        sText += std::wstring(2 * CMemberTree::depth(n), L' ') + n->data.ToText() + L"\n";
    return Win::ToUtf8(sText);
}

class MemberLoadersModelTest : public CFactoryFixture
{
protected:
    // The file parsed into the trees as the project's parse does it.
    void Parse(const std::wstring& sName, const std::string& sText)
    {
        Win::WriteFileAtomic(File(sName), sText);
        ASSERT_NE(m_pManager->GetFileDocument(File(sName), &m_trees), nullptr);
    }
    CDefRegions& Regions() { return *m_component.GetDefRegions(); }

    QM::SyntaxParser::CCodeStructureTrees m_trees;
    DefTablesTest::CRecordingFactory m_factory;
};

TEST_F(MemberLoadersModelTest, PhpClassesAsTheParserReadsThemOfferTheirMembersByLevel)
{
    Parse(L"shop.php", R"(<?php
class Base {
    public $id;
    protected $table;
    private $secret;
    public static $instances;
    const VERSION = 2;
    public function save() {}
    protected function guard() {}
    private function hide() {}
    public static function create() {}
}
class Order extends Base {
    private $lines;
    public function total() {}
}
$cart = new Order();
)");
    CMemberTree& tree = *m_trees.GetPhpTree();
    TClassMembersSignal sig;
    std::vector<std::string> aHeard;
    sig.connect([&](CACItemList&, const std::wstring& sClass) { aHeard.push_back(Win::ToUtf8(sClass)); });
    CPhpClassLoader loader(&tree, &Regions(), &m_factory, &sig);
    ASSERT_EQ(loader.FindClasses(L"Order").size(), 1u) << Dump(tree);

    CACItemList aItems;
    loader.CollectClassMembers(aItems, L"Order", kAccessSelf, false);
    std::vector<std::string> aTexts = Texts(m_factory.Take());
    EXPECT_EQ(std::set<std::string>(aTexts.begin(), aTexts.end()),
              (std::set<std::string>{"phpplain lines", "php total", "phpplain id", "phpplain table", "php instances",
                                     "php save", "php guard", "php create"}))
        << Dump(tree);
    EXPECT_EQ(aHeard, (std::vector<std::string>{"Order", "Base"}));

    loader.CollectClassMembers(aItems, L"Order", kAccessSelf, true);
    aTexts = Texts(m_factory.Take());
    EXPECT_EQ(std::set<std::string>(aTexts.begin(), aTexts.end()), (std::set<std::string>{"php instances", "php create"}));

    loader.CollectClassConstants(aItems, L"Order");
    EXPECT_EQ(Texts(m_factory.Take()), std::vector<std::string>{"php VERSION"}) << Dump(tree);

    // The file's variable takes its type from the `new`.
    loader.CollectVariableMembers(aItems, {}, L"cart");
    aTexts = Texts(m_factory.Take());
    EXPECT_EQ(std::set<std::string>(aTexts.begin(), aTexts.end()),
              (std::set<std::string>{"php total", "phpplain id", "php instances", "php save", "php create"}))
        << Dump(tree);
}

TEST_F(MemberLoadersModelTest, StyleSheetScopesAsTheParsersReadThem)
{
    Parse(L"site.scss", R"($brand: #333;
.page {
    $gap: 4px;
    .title {
        $size: 2em;
        color: red;
    }
}
@mixin pad { padding: 1px; }
@function double($n) { @return $n * 2; }
)");
    Parse(L"site.less", R"(@base: 10px;
#ns {
    .button() { color: red; }
    #badge() { color: blue; }
    .inner {
        .deep() { margin: 0; }
    }
}
.top-mixin() { padding: 0; }
)");
    const ISynRegion* pRule = Regions().m_pCss->m_pBody->m_pBase;
    CMemberTree& scss = *m_trees.GetScssTree();
    CSCSSVariablesLoader variables(&scss, &Regions(), &m_factory);
    CACItemList aItems;
    variables.CollectScope(aItems, {MakeMemberProbe(L".page", pRule), MakeMemberProbe(L".title", pRule)});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"scss size", "scss gap", "scss brand"}))
        << Dump(scss);
    CSCSSMixinLoader mixins(&scss, &Regions(), &m_factory);
    mixins.CollectScope(aItems, {});
    CSCSSUserFunctionLoader functions(&scss, &Regions(), &m_factory);
    functions.CollectScope(aItems, {});
    EXPECT_EQ(Texts(m_factory.Take()), (std::vector<std::string>{"scss pad", "scss double"})) << Dump(scss);

    CMemberTree& less = *m_trees.GetLessTree();
    CLESSMixinLoader lessMixins(&less, &Regions(), &m_factory);
    lessMixins.CollectMixinsByPath(aItems, {}, {L"#ns"});
    std::vector<std::string> aTexts = Texts(m_factory.Take());
    EXPECT_EQ(std::set<std::string>(aTexts.begin(), aTexts.end()), (std::set<std::string>{"less .button", "less #badge", "less .inner"}))
        << Dump(less);
    lessMixins.CollectMixinsByPath(aItems, {}, {L"#ns", L".inner"});
    EXPECT_EQ(Texts(m_factory.Take()), std::vector<std::string>{"less .deep"}) << Dump(less);
}

} // namespace
