// The inspector's content nodes: what each class says of itself, which elements the HTML nodes
// accept, the bind keys, the buffer rules' order, the dumps and what a rule takes with it when it
// goes.

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/tests/SemanticTreeMaker.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace QM::PagePeek;
using InspectorTest::CSemanticTreeMaker;

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

// A buffer rule with its two sort keys and its order key.
std::shared_ptr<CBufferCSSRule> Rule(int nSpecificity, int nPosition, int nOrderKey = 0)
{
    auto pRule = std::make_shared<CBufferCSSRule>(std::shared_ptr<CHtmlStyleSheetRuleWrap>(), 0);
    pRule->SetSpecificity(nSpecificity);
    pRule->SetIndexInSheet(nPosition);
    pRule->SetOrderKey(nOrderKey);
    return pRule;
}

// A buffer declaration with its name and value.
CBufferCSSProperty* Declaration(const std::wstring& sName, const std::wstring& sValue)
{
    return CBufferCSSProperty::Make(sName, sValue, 0, 7);
}

TEST(InspectorNodes, EveryClassNamesItselfItsContentFamilyAndItsCSSPart)
{
    CSemanticTreeMaker maker;
    const CodePosition element = maker.Add(nullptr, QM::SyntaxParser::XML_ELEMENT, L"div", 0, 0, 10, 0);
    const CodePosition rule = maker.Add(nullptr, QM::SyntaxParser::GENERIC_NODE, L"a", 0, 1, 5, 1);
    auto* pDynProperty = new CDynCSSCodeProperty(rule);
    auto* pStaticProperty = new CStaticCSSCodeProperty(rule);
    struct SCase
    {
        std::shared_ptr<IContentNode> pNode;
        const wchar_t* pszMeta;
        const wchar_t* pszContentMeta;
        int nCSSType; // -1: no CSS part
    };
    const std::vector<SCase> cases = {
        {std::make_shared<CHTMLDOMContentNode>(nullptr, 1), L"CHTMLDOMContentNode", L"CHTMLDOMContent", -1},
        {std::make_shared<CHTMLCodeContentNode>(element, 0), L"CHTMLCodeContentNode", L"CHTMLCodeContent", -1},
        {std::make_shared<CBufferCSSSectionNode>(SPageElementId{}, 0, 0), L"CBufferCSSSectionNode",
         L"CBufferCSSCodeContent", 5},
        {Rule(0, 0), L"CBufferCSSRule", L"CBufferCSSCodeContent", 1},
        {std::make_shared<CBufferCSSProperty>(1, 0, 0), L"CBufferCSSProperty", L"CBufferCSSCodeContent", 2},
        {std::make_shared<CBufferPropertyName>(nullptr, 3, 0), L"CBufferPropertyName", L"CBufferCSSCodeContent", 3},
        {std::make_shared<CBufferPropertyValue>(nullptr, 3, 0), L"CBufferPropertyValue", L"CBufferCSSCodeContent",
         4},
        {std::make_shared<CDynCSSCodeContentNode>(0), L"CDynCSSCodeContentNode", L"CDynCSSCodeContent", 5},
        {std::make_shared<CDynCSSCodeRules>(0), L"CDynCSSCodeRules", L"CDynCSSCodeContent", 0},
        {std::make_shared<CDynCSSCodeRule>(rule), L"CDynCSSCodeRule", L"CDynCSSCodeContent", 1},
        {std::make_shared<CDynCSSCodeProperty>(rule), L"CDynCSSCodeProperty", L"CDynCSSCodeContent", 2},
        {std::make_shared<CDynCSSCodePropertyName>(rule, pDynProperty), L"CDynCSSCodePropertyName",
         L"CDynCSSCodeContent", 3},
        {std::make_shared<CDynCSSCodePropertyValue>(rule), L"CDynCSSCodePropertyValue", L"CDynCSSCodeContent", 4},
        {std::make_shared<CStaticCSSCodeNode>(0), L"CStaticCSSCodeNode", L"CStaticCSSCodeContent", 5},
        {std::make_shared<CStaticCSSCodeRules>(0), L"CStaticCSSCodeRules", L"CStaticCSSCodeContent", 0},
        {std::make_shared<CStaticCSSCodeRule>(rule), L"CStaticCSSCodeRule", L"CStaticCSSCodeContent", 1},
        {std::make_shared<CStaticCSSCodeProperty>(rule), L"CStaticCSSCodeProperty", L"CStaticCSSCodeContent", 2},
        {std::make_shared<CStaticCSSCodePropertyName>(rule, pStaticProperty), L"CStaticCSSCodePropertyName",
         L"CStaticCSSCodeContent", 3},
        {std::make_shared<CStaticCSSCodePropertyValue>(rule), L"CStaticCSSCodePropertyValue",
         L"CStaticCSSCodeContent", 4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Narrow(c.pszMeta));
        EXPECT_EQ(c.pNode->GetNodeMetaType(), c.pszMeta);
        auto* pImpl = dynamic_cast<CContentNodeImpl*>(c.pNode.get());
        ASSERT_NE(pImpl, nullptr);
        EXPECT_EQ(pImpl->GetContentMetaType(), c.pszContentMeta);
        EXPECT_EQ(pImpl->GetShownFlag(), 0);
        const bool bDom = std::wstring(c.pszMeta) == L"CHTMLDOMContentNode";
        EXPECT_EQ(c.pNode->GetNodeName(), bDom ? L"HTMLDOMContentNode" : L"");
        auto* pCSS = dynamic_cast<CCSSNode*>(c.pNode.get());
        ASSERT_EQ(pCSS != nullptr, c.nCSSType != -1);
        if (pCSS)
        {
            EXPECT_EQ(pCSS->GetCSSNodeType(), c.nCSSType);
            EXPECT_EQ(pCSS->GetValidity(), QM::Base::kValidAlive);
        }
    }
    delete pDynProperty;
    delete pStaticProperty;
}

TEST(InspectorNodes, HtmlNodesStandOnlyForElements)
{
    CSemanticTreeMaker maker;
    const CodePosition top = maker.Add(nullptr, QM::SyntaxParser::XML_ELEMENT, L"body", 0, 0, 40, 3);
    const struct
    {
        int nKind;
        bool bAccepted;
    } kinds[] = {
        {QM::SyntaxParser::XML_CLOSE_TAG, false},        {QM::SyntaxParser::XML_ELEMENT, true},
        {QM::SyntaxParser::XML_EMPTY_ELEMENT, true},     {QM::SyntaxParser::XML_CLOSED_ELEMENT, true},
        {QM::SyntaxParser::XML_UNMATCHED_CLOSE, false},  {QM::SyntaxParser::XML_START_TAG, false},
        {QM::SyntaxParser::XML_COMPLETE_START_TAG, false}, {QM::SyntaxParser::XML_TAG_NAME, false},
        {QM::SyntaxParser::XML_VOID_ELEMENT, true},      {QM::SyntaxParser::XML_ATTRIBUTE, false},
        {QM::SyntaxParser::XML_ATTRIBUTE_VALUE, false},
    };
    for (const auto& k : kinds)
    {
        const CodePosition position = maker.Add(top, k.nKind, L"p", 1, 1, 9, 1);
        if (k.bAccepted)
        {
            CHTMLCodeContentNode node(position, 0);
            EXPECT_EQ(node.GetCodeIterator(), position) << k.nKind;
            EXPECT_EQ(node.GetBindKey(), reinterpret_cast<ContentBindKey>(&position->data)) << k.nKind;
            EXPECT_EQ(node.Dump(L"  "), L"p  ") << "the name, then the indent";
        }
        else
            EXPECT_THROW(CHTMLCodeContentNode(position, 0), CNotValidWrapedElementException) << k.nKind;
    }
    EXPECT_THROW(CHTMLCodeContentNode(nullptr, 0), CNotValidWrapedElementException) << "no position";
    // A root stands for nothing: an empty position is fine, and so is any kind.
    CHTMLCodeContentNode root(nullptr, 1);
    EXPECT_TRUE(root.IsRoot());
    EXPECT_EQ(root.GetBindKey(), 0u);
    CHTMLCodeContentNode skipping(top, 0, true);
    EXPECT_TRUE(skipping.SkipsChildren());
    EXPECT_EQ(skipping.GetBindKey(), CHTMLCodeContentNode(top, 0).GetBindKey()) << "the flag is not part of the key";

    EXPECT_THROW(CHTMLDOMContentNode(nullptr, 0), CNotValidWrapedElementException);
    CHTMLDOMContentNode domRoot(nullptr, 1);
    EXPECT_EQ(domRoot.GetBindKey(), 0u);
    EXPECT_EQ(domRoot.Dump(L"    "), L"");
    EXPECT_THROW(domRoot.GetElement(), CNotValidWrapedElementException);
    try
    {
        CHTMLDOMContentNode bad(nullptr, 0);
        ADD_FAILURE() << "no throw";
    }
    catch (const CNotValidWrapedElementException& e)
    {
        EXPECT_EQ(e.GetFormat(), L"Not valid wraped element of IContentNode:\r\n%s\r\n");
        EXPECT_EQ(e.GetMessage(), L"Not valid wraped element of IContentNode:\r\n\r\n");
    }
}

TEST(InspectorNodes, BindKeysNameWhatEachNodeStandsFor)
{
    CSemanticTreeMaker maker;
    const CodePosition rule = maker.Add(nullptr, QM::SyntaxParser::GENERIC_NODE, L"a", 0, 0, 5, 0);
    const auto nRuleKey = reinterpret_cast<ContentBindKey>(&rule->data);
    EXPECT_EQ(CDynCSSCodeRule(rule).GetBindKey(), nRuleKey);
    EXPECT_EQ(CStaticCSSCodeRule(rule).GetBindKey(), nRuleKey);
    CStaticCSSCodeProperty property(rule);
    EXPECT_EQ(CStaticCSSCodePropertyName(rule, &property).GetBindKey(), nRuleKey);
    CDynCSSCodeContentNode dynNode(1);
    EXPECT_EQ(dynNode.GetBindKey(), reinterpret_cast<ContentBindKey>(&dynNode)) << "the node itself";
    EXPECT_EQ(CStaticCSSCodeNode(1).GetBindKey(), 0u) << "no position";
    EXPECT_EQ(CStaticCSSCodeRules(0).GetBindKey(), 0u);
    try
    {
        CDynCSSCodeRules(0).GetBindKey();
        ADD_FAILURE() << "no throw";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: FALSE");
    }
    EXPECT_EQ(CBufferCSSProperty(1, 0, 0).GetBindKey(), 0u);
    EXPECT_EQ(CBufferPropertyName(nullptr, 1234, 0).GetBindKey(), 1234u);
    EXPECT_EQ(CBufferPropertyValue(nullptr, 99, 0).GetBindKey(), 99u);

    // A rule is known by the sheet rule it shows, else by the element whose inline style it is;
    // its link words start at -1 where the rule's place in the source is still to be found.
    CBufferCSSRule inlineRule(std::shared_ptr<CHtmlElementWraped>(), 0);
    EXPECT_EQ(inlineRule.GetBindKey(), 0u);
    EXPECT_EQ(inlineRule.GetSourceLine(), 0);
    EXPECT_EQ(inlineRule.GetSourceColumn(), -1);
    CBufferCSSRule sheetRule(std::shared_ptr<CHtmlStyleSheetRuleWrap>(), 0);
    EXPECT_EQ(sheetRule.GetSourceLine(), -1);
    EXPECT_EQ(sheetRule.GetSourceColumn(), -1);
    EXPECT_EQ(sheetRule.GetFurtherSourceValue(), 0);
    EXPECT_EQ(sheetRule.GetOrderKey(), 0);

    // A section is known by its element's handle together with the page generation.
    const struct
    {
        SPageElementId a, b;
        bool bSame;
    } ids[] = {
        {{5, 1}, {5, 1}, true},
        {{5, 1}, {5, 2}, false},
        {{5, 1}, {6, 1}, false},
        {{1, 2}, {(1LL << 40) + 1, 1}, false},
        {{0, 0}, {0, 0}, true},
    };
    for (const auto& c : ids)
    {
        const ContentBindKey a = CBufferCSSSectionNode(c.a, 0, 0).GetBindKey();
        const ContentBindKey b = CBufferCSSSectionNode(c.b, 0, 0).GetBindKey();
        EXPECT_EQ(a == b, c.bSame) << c.a.m_hElement << "/" << c.a.m_nGeneration << " " << c.b.m_hElement << "/"
                                   << c.b.m_nGeneration;
        EXPECT_EQ(c.a == c.b, c.bSame);
    }
    EXPECT_EQ(CBufferCSSSectionNode(SPageElementId{}, 0, 1).GetBindKey(), 0u) << "a root section";
    EXPECT_TRUE(PageElementIdOf(nullptr).IsEmpty());
}

TEST(InspectorNodes, BufferRulesKeepOneRulePerOrderKeyInABatchAndSortTheTailBySpecificityThenPosition)
{
    CBufferCSSRules rules;
    rules.AddRule(Rule(0, 3, 20003));
    rules.AddRule(Rule(5, 4, 20003));
    ASSERT_EQ(rules.GetRules().size(), 1u) << "a second rule of one sheet place is the same rule";
    EXPECT_EQ(rules.GetRules()[0]->GetIndexInSheet(), 3) << "the first stays";
    rules.AddRule(Rule(1000000, 0, -1));
    rules.AddRule(Rule(1000000, 0, -1));
    EXPECT_EQ(rules.GetRules().size(), 3u) << "inline styles are all kept";
    rules.AddRule(nullptr);
    EXPECT_EQ(rules.GetRules().size(), 3u);
    // A sort closes the batch: the same rule applying to an ancestor too is listed in its batch.
    rules.SortRules(0);
    rules.AddRule(Rule(0, 3, 20003));
    rules.AddRule(Rule(0, 3, 20003));
    EXPECT_EQ(rules.GetRules().size(), 4u) << "once more in the next batch, and once only";

    using Keys = std::vector<std::pair<int, int>>;
    const struct
    {
        Keys in;
        int nFrom;
        Keys out;
    } sorts[] = {
        {{{0, 5}, {0, 1}, {10, 0}, {1000000, 0}, {10, 3}}, 2, {{0, 5}, {0, 1}, {1000000, 0}, {10, 3}, {10, 0}}},
        {{{0, 5}, {0, 1}, {10, 0}, {1000000, 0}, {10, 3}}, 0, {{1000000, 0}, {10, 3}, {10, 0}, {0, 5}, {0, 1}}},
        {{{1, 1}, {2, 2}}, 2, {{1, 1}, {2, 2}}},
        {{{1, 1}, {2, 2}}, 7, {{1, 1}, {2, 2}}},
        {{{1, 1}, {2, 2}}, -3, {{2, 2}, {1, 1}}},
        {{}, 0, {}},
    };
    for (const auto& c : sorts)
    {
        CBufferCSSRules list;
        int nId = 0;
        for (const auto& [nSpecificity, nPosition] : c.in)
            list.AddRule(Rule(nSpecificity, nPosition, ++nId));
        list.SortRules(c.nFrom);
        Keys out;
        for (const auto& pRule : list.GetRules())
            out.emplace_back(pRule->GetSpecificity(), pRule->GetIndexInSheet());
        EXPECT_EQ(out, c.out) << "from " << c.nFrom;
    }
    // Rules equal in both keys keep the order they were added in.
    CBufferCSSRules equal;
    for (int nId = 1; nId <= 40; ++nId)
        equal.AddRule(Rule(nId % 2 ? 10 : 20, 0, nId));
    equal.SortRules(0);
    std::vector<int> aOrder;
    for (const auto& pRule : equal.GetRules())
        aOrder.push_back(pRule->GetOrderKey());
    std::vector<int> aExpected;
    for (int nId = 2; nId <= 40; nId += 2)
        aExpected.push_back(nId);
    for (int nId = 1; nId <= 40; nId += 2)
        aExpected.push_back(nId);
    EXPECT_EQ(aOrder, aExpected);

    // Of equal weight, a later sheet's rule comes first whatever its place in its sheet, as the
    // page's cascade has it (a style block after a linked sheet wins over the sheet's later rule).
    CBufferCSSRules sheets;
    const int nStep = CBufferCSSRule::kSheetStep;
    for (const auto& [nSpecificity, nPosition, nId] :
         {std::tuple{1, 4, 4}, {1, 0, nStep}, {1, 2, 2 * nStep + 2}, {5, 1, 1}, {1, 3, nStep + 3}})
        sheets.AddRule(Rule(nSpecificity, nPosition, nId));
    sheets.SortRules(0);
    std::vector<int> aIds;
    for (const auto& pRule : sheets.GetRules())
        aIds.push_back(pRule->GetOrderKey());
    EXPECT_EQ(aIds, (std::vector<int>{1, 2 * nStep + 2, nStep + 3, nStep, 4}));
}

TEST(InspectorNodes, DumpsOfASectionARuleAndADeclaration)
{
    CBufferCSSSectionNode section(SPageElementId{12, 1}, 4, 0);
    section.SetCaption(L"DIV#main");
    auto pRule = Rule(10, 0, 1);
    pRule->SetSelector(L"div.a");
    pRule->AddProperty(Declaration(L"color", L"red"));
    pRule->AddProperty(Declaration(L"margin", L"0 auto"));
    section.AddRule(pRule);
    const std::wstring sIndent = L">>";
    EXPECT_EQ(section.Dump(sIndent), L"\r\n>>DIV#main Rules:\r\n>>div.a\r\n{\r\ncolor:red;margin:0 auto;}\r\n\r\n>>>>-----------");
    EXPECT_EQ(section.GetSourceIndex(), 4);

    // The static family's rules list has no indent after its title.
    CStaticCSSCodeNode staticNode(1);
    auto pStatic = std::make_shared<CStaticCSSCodeRule>(nullptr);
    pStatic->SetSelector(L"p");
    staticNode.GetRules()->AddRule(pStatic);
    EXPECT_EQ(staticNode.Dump(L"_"), L"Rules:\r\np\r\n{\r\n}\r\n\r\n_");

    // Dumping reads the declaration's parts and leaves them to it.
    CBufferCSSProperty* pDeclaration = pRule->GetProperties()[0];
    CBufferPropertyName* pName = pDeclaration->GetName();
    CBufferPropertyValue* pValue = pDeclaration->GetValue();
    const std::wstring sFirst = pDeclaration->Dump(L"");
    EXPECT_EQ(sFirst, L"color:red;");
    EXPECT_EQ(pDeclaration->Dump(L""), sFirst);
    EXPECT_EQ(pDeclaration->GetName(), pName);
    EXPECT_EQ(pDeclaration->GetValue(), pValue);
    EXPECT_EQ(pName->GetText(), L"color");
    EXPECT_EQ(pValue->GetText(), L"red");
    EXPECT_EQ(pName->GetOwner(), static_cast<CCSSNode*>(pDeclaration));
    EXPECT_EQ(pValue->GetOwner(), pDeclaration);
    // A declaration without its parts yet dumps as the separators alone.
    EXPECT_EQ(CBufferCSSProperty(0, 0, 0).Dump(L""), L":;");
}

TEST(InspectorNodes, ARuleTakesItsDeclarationsTheirNamesAndValuesWithIt)
{
    std::map<int, std::vector<int>> destroyed; // CSS type -> validity words seen
    CCSSNode::SetDestroyHook([&](const CCSSNode& node) { destroyed[node.GetType()].push_back(node.GetValidity()); });
    {
        auto pRule = Rule(0, 0, 1);
        pRule->AddProperty(Declaration(L"color", L"red"));
        pRule->AddProperty(Declaration(L"top", L"0"));
        CBufferCSSSectionNode section(SPageElementId{3, 1}, 0, 0);
        section.AddRule(pRule);
        pRule.reset();
        EXPECT_TRUE(destroyed.empty()) << "the section still holds the rule";

        CDynCSSCodeRule dynRule(nullptr);
        auto* pDyn = new CDynCSSCodeProperty(nullptr);
        pDyn->SetName(new CDynCSSCodePropertyName(nullptr, pDyn));
        pDyn->SetName(new CDynCSSCodePropertyName(nullptr, pDyn)); // the first name goes at once
        EXPECT_EQ(destroyed[CSS_PROPERTY_NAME].size(), 1u);
        pDyn->SetValue(new CDynCSSCodePropertyValue(nullptr));
        dynRule.AddProperty(pDyn);
    }
    CCSSNode::SetDestroyHook(nullptr);
    // Two buffer rules' worth and one dynamic one, with a section and a rule each.
    EXPECT_EQ(destroyed[CSS_PROPERTY].size(), 3u);
    EXPECT_EQ(destroyed[CSS_PROPERTY_NAME].size(), 4u);
    EXPECT_EQ(destroyed[CSS_PROPERTY_VALUE].size(), 3u);
    EXPECT_EQ(destroyed[CSS_RULE].size(), 2u);
    EXPECT_EQ(destroyed[CSS_CONTENT_NODE].size(), 1u);
    for (const auto& [nType, aWords] : destroyed)
        for (int nWord : aWords)
            EXPECT_EQ(nWord, QM::Base::kValidDestroyed) << nType;
}

TEST(InspectorNodes, DynamicNamesAndValuesKeepTheirRange)
{
    CDynCSSCodePropertyName name(nullptr, nullptr);
    EXPECT_EQ(name.GetRange(), SCodeRange{});
    name.SetRange(4, 1, 9, 1);
    EXPECT_EQ(name.GetRange(), (SCodeRange{4, 1, 9, 1}));
    CDynCSSCodePropertyValue value(nullptr);
    value.SetRange(11, 1, 14, 2);
    EXPECT_EQ(value.GetRange(), (SCodeRange{11, 1, 14, 2}));
    CDynCSSCodeContentNode node(1);
    node.SetCaption(L"BODY");
    EXPECT_EQ(node.GetCaption(), L"BODY");
    EXPECT_EQ(node.GetRules()->GetCSSNodeType(), CSS_RULES);
}

} // namespace
