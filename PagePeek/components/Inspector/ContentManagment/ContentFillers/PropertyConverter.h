#pragma once
// Turns the declarations of a CSS rule of a code tree into property nodes of a content's rule.
// The CSS code fillers and the code side of the element's CSS share it; each makes its own node
// classes. The contents that rules may come from are listed by their address, so that a rule of
// a style sheet file and a rule of the CSS pane's text are told apart.

#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CSSNodes.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

template <class TProperty, class TPropertyName, class TPropertyValue> class CPropertyConverter
{
public:
    virtual ~CPropertyConverter() = default;

    // The first listed content whose address is exactly the text (letter case counts: file
    // paths on Linux differ by it); null for none.
    CCSSCodeContent* FindContentByHRef(const std::wstring& sHRef) const
    {
        for (CCSSCodeContent* pContent : m_aContents)
            if (pContent && pContent->GetHRef() == sHRef)
                return pContent;
        return nullptr;
    }

    // The rule's body text and its declarations, read from the code tree of the content at that
    // address. The declarations stop at the first name without a value: what follows a broken
    // declaration is not what the browser reads either. Returns the body's node (the end when
    // the rule has none: the body text is then empty and there are no properties).
    template <class TRule>
    CodePosition ConvertProperties(const std::shared_ptr<TRule>& pRule, CodePosition ruleCode,
                                   const std::wstring& sHRef)
    {
        CCSSCodeContent* pContent = FindContentByHRef(sHRef);
        CodePosition body = nullptr;
        for (CodePosition child = ruleCode ? ruleCode->first_child : nullptr; child && !body;
             child = child->next_sibling)
            if (IsCSSBodyNode(child))
                body = child;
        if (!body || !pContent)
        {
            pRule->SetRuleText({});
            return body;
        }
        pRule->SetRuleText(RangeText(*pContent, body));
        for (int n = 0;; ++n)
        {
            const CodePosition name = NthChild(body, n, IsParamNameNode);
            if (!name)
                break;
            const CodePosition value = NthChild(name, 0, IsParamValueNode);
            if (!value)
                break;
            TProperty* pProperty = CreateProperty(name, pRule.get());
            TPropertyName* pName = CreatePropertyName(name, pProperty);
            pName->SetText(name->data.m_sName);
            TPropertyValue* pValue = CreatePropertyValue(value, pProperty);
            pValue->SetText(value->data.m_sName);
            pProperty->SetName(pName);
            pProperty->SetValue(pValue);
            pRule->AddProperty(pProperty);
        }
        return body;
    }

    // The content's text between the node's start and end, lines joined by "\n", read from
    // its text cache (ask in document order).
    static std::wstring RangeText(CCodeContentFly& content, CodePosition node)
    {
        int nLength = 0;
        const wchar_t* p = content.GetTextRange(node->data.m_ptStart.x, node->data.m_ptStart.y, node->data.m_ptEnd.x,
                                                node->data.m_ptEnd.y, nLength);
        return p ? std::wstring(p, static_cast<std::size_t>(nLength)) : std::wstring();
    }

    // Not owned.
    std::vector<CCSSCodeContent*> m_aContents;

protected:
    virtual TProperty* CreateProperty(CodePosition nameCode, CCSSNode* pRule) = 0;
    virtual TPropertyName* CreatePropertyName(CodePosition nameCode, TProperty* pProperty) = 0;
    virtual TPropertyValue* CreatePropertyValue(CodePosition valueCode, TProperty* pProperty) = 0;

private:
    template <class TPredicate> static CodePosition NthChild(CodePosition parent, int n, TPredicate isMatch)
    {
        for (CodePosition child = parent->first_child; child; child = child->next_sibling)
            if (isMatch(child) && n-- == 0)
                return child;
        return nullptr;
    }
};

} // namespace QM::PagePeek
