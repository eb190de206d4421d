#pragma once
// CSS sections made by hand as the CSS panel fillers leave them: each rule over a rule wrap of
// its own (so that every rule has a bind key of its own), with its inherit-from tag, selector,
// declarations as the page or a file writes them, and the place it comes from.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace InspectorTest
{

struct SRuleFacts
{
    std::wstring sInheritFrom;
    std::wstring sSelector;
    // Name and value, blanks as written.
    std::vector<std::pair<std::wstring, std::wstring>> aDeclarations;
    std::wstring sReference = {};
    int nLine = 0;
    int nColumn = 0;
    std::wstring sStoredText = {};
};

inline std::shared_ptr<QM::PagePeek::CBufferCSSRule> MakeRule(const SRuleFacts& facts, int nOrder)
{
    using namespace QM::PagePeek;
    auto pRule = std::make_shared<CBufferCSSRule>(
        std::shared_ptr<CHtmlStyleSheetRuleWrap>(std::make_shared<CCodeStyleSheetRuleWrap>(nullptr, nullptr)),
        0);
    pRule->SetOriginText(facts.sInheritFrom);
    pRule->SetSelector(facts.sSelector);
    pRule->SetSourceHRef(facts.sReference);
    pRule->SetSourceLine(facts.nLine);
    pRule->SetSourceColumn(facts.nColumn);
    pRule->SetCurrentStyleText(facts.sStoredText);
    pRule->SetOrderKey(nOrder);
    for (const auto& [sName, sValue] : facts.aDeclarations)
        pRule->AddProperty(CBufferCSSProperty::Make(sName, sValue));
    return pRule;
}

// A section of the element with that source index, the rules in the order given.
inline std::shared_ptr<QM::PagePeek::CBufferCSSSectionNode>
MakeSection(const std::vector<SRuleFacts>& aRules, int nSourceIndex = 1, long long hElement = 1)
{
    using namespace QM::PagePeek;
    auto pSection = std::make_shared<CBufferCSSSectionNode>(SPageElementId{hElement, 1}, nSourceIndex, 0);
    int nOrder = 0;
    for (const SRuleFacts& facts : aRules)
        pSection->AddRule(MakeRule(facts, nOrder++));
    return pSection;
}

} // namespace InspectorTest
