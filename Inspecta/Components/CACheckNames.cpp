#include "Inspecta/Components/CACheckNames.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IHtmlACItemsKeeper.h"
#include "Win/CharType.h"

namespace QM::Inspecta
{

namespace
{

void AddTexts(std::set<std::wstring>& names, const QM::SyntaxParser::CACItemList& aItems)
{
    for (const auto& pItem : aItems)
        if (pItem)
            names.insert(pItem->GetText());
}

} // namespace

std::shared_ptr<const SCACheckNames> ReadCheckNames(QM::SyntaxParser::ICodeStructure* pStructure)
{
    auto pNames = std::make_shared<SCACheckNames>();
    SCACheckNames& names = *pNames;
    std::set<std::wstring> elements;
    if (QM::SyntaxParser::ICSACItemsGetter* pGetter = pStructure ? pStructure->GetMembersGetter() : nullptr)
    {
        QM::SyntaxParser::CACItemList aTags;
        pGetter->CollectCSSTags(aTags);
        AddTexts(elements, aTags);
        QM::SyntaxParser::CACItemList aProperties;
        pGetter->CollectCSSAttributes(aProperties);
        AddTexts(names.cssProperties, aProperties);
    }
    names.bComplete = !elements.empty();
    names.cssElements = elements;
    if (!elements.empty())
        names.cssElements.insert({L"from", L"to"});
    names.cssProperties.insert(L"size");

    if (QM::SyntaxParser::IHtmlACItemsKeeper* pAttributes = pStructure ? pStructure->GetHtmlACItemsKeeper() : nullptr)
        for (const std::wstring& sElement : elements)
        {
            std::set<std::wstring>& allowed = names.attributesOf[Win::ToLowerCase(sElement)];
            for (QM::SyntaxParser::IHtmlACItem* pItem : pAttributes->GetAttributes(sElement))
                if (pItem)
                    allowed.insert(pItem->GetName());
        }
    names.htmlElements = std::move(elements);
    // A template tag of the CMS plug-ins, and the two elements whose contents are SVG and MathML
    // (the HTML standard's own elements, missing from its element list).
    names.htmlElements.insert({L"jdoc:include", L"svg", L"math"});
    return pNames;
}

} // namespace QM::Inspecta
