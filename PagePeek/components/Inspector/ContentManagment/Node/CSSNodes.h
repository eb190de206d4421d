#pragma once
// The CSS part of the CSS nodes of the three families (buffer, dynamic, static): a list of rules,
// a rule, a declaration, its name and its value, and the content node above the rules. Ownership
// runs from the top: a content node holds its rules node, a rules list its rules (shared: binders
// and highlighters may hold a rule too), a rule owns its declarations, a declaration its name
// and value. The back pointer of a name to its declaration is plain.

#include "Interface/Base/IBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

enum ECSSNodeType
{
    CSS_RULES = 0,
    CSS_RULE = 1,
    CSS_PROPERTY = 2,
    CSS_PROPERTY_NAME = 3,
    CSS_PROPERTY_VALUE = 4,
    CSS_CONTENT_NODE = 5,
};

class CCSSNode
{
public:
    // Called from every CSS part's destructor once its word reads "destroyed", before its memory
    // goes: tests see what an owner's destruction takes with it.
    using DestroyHook = std::function<void(const CCSSNode&)>;

    explicit CCSSNode(int nType) : m_nCSSType(nType) {}
    CCSSNode(const CCSSNode&) = delete;
    CCSSNode& operator=(const CCSSNode&) = delete;
    virtual ~CCSSNode()
    {
        m_nValid = QM::Base::kValidDestroyed;
        if (DestroyHook& hook = Hook())
            hook(*this);
    }

    virtual int GetCSSNodeType() { return m_nCSSType; }
    int GetValidity() const { return m_nValid; }
    int GetType() const { return m_nCSSType; }

    static void SetDestroyHook(DestroyHook hook) { Hook() = std::move(hook); }

private:
    static DestroyHook& Hook()
    {
        static DestroyHook s_hook;
        return s_hook;
    }

    int m_nValid = QM::Base::kValidAlive;
    int m_nCSSType;
};

template <class TRule> class CCSSRules : public CCSSNode
{
public:
    using RulePtr = std::shared_ptr<TRule>;

    CCSSRules() : CCSSNode(CSS_RULES) {}
    // "Rules:", then each rule followed by a line break and the indent.
    virtual std::wstring Dump(std::wstring sIndent)
    {
        std::wstring s = L"Rules:\r\n";
        for (const RulePtr& pRule : m_vRules)
            s += pRule->Dump(sIndent) + L"\r\n" + sIndent;
        return s;
    }
    void AddRule(RulePtr pRule) { m_vRules.push_back(std::move(pRule)); }
    const std::vector<RulePtr>& GetRules() const { return m_vRules; }

protected:
    std::vector<RulePtr> m_vRules;
};

template <class TProperty> class CCSSRule : public CCSSNode
{
public:
    CCSSRule() : CCSSNode(CSS_RULE) {}
    ~CCSSRule() override
    {
        for (TProperty* pProperty : m_vProperties)
            delete pProperty;
    }
    // The selector, then the declarations in braces; the indent is not used.
    virtual std::wstring Dump(std::wstring sIndent)
    {
        std::wstring s = m_sSelector + L"\r\n{\r\n";
        for (TProperty* pProperty : m_vProperties)
            s += pProperty->Dump(sIndent);
        return s + L"}\r\n";
    }

    const std::wstring& GetSelector() const { return m_sSelector; }
    void SetSelector(std::wstring sSelector) { m_sSelector = std::move(sSelector); }
    // The text of the rule's declarations, as the change writers send it back.
    const std::wstring& GetRuleText() const { return m_sRuleText; }
    void SetRuleText(std::wstring sText) { m_sRuleText = std::move(sText); }
    // The rule owns the declaration from here on.
    void AddProperty(TProperty* pProperty) { m_vProperties.push_back(pProperty); }
    // Every declaration goes.
    void ClearProperties()
    {
        for (TProperty* pProperty : m_vProperties)
            delete pProperty;
        m_vProperties.clear();
    }
    const std::vector<TProperty*>& GetProperties() const { return m_vProperties; }

protected:
    std::wstring m_sRuleText;
    std::wstring m_sSelector;
    std::vector<TProperty*> m_vProperties;
};

template <class TName, class TValue> class CCSSProperty : public CCSSNode
{
public:
    CCSSProperty() : CCSSNode(CSS_PROPERTY) {}
    ~CCSSProperty() override
    {
        delete m_pName;
        delete m_pValue;
    }
    // "name:value;" read from the parts, which stay the declaration's.
    virtual std::wstring Dump(std::wstring sIndent)
    {
        std::wstring s = m_pName ? m_pName->Dump(sIndent) : std::wstring();
        s += L":";
        if (m_pValue)
            s += m_pValue->Dump(sIndent);
        return s + L";";
    }

    TName* GetName() const { return m_pName; }
    TValue* GetValue() const { return m_pValue; }
    // The declaration owns what it is given and deletes what it held before.
    void SetName(TName* pName)
    {
        if (pName != m_pName)
            delete m_pName;
        m_pName = pName;
    }
    void SetValue(TValue* pValue)
    {
        if (pValue != m_pValue)
            delete m_pValue;
        m_pValue = pValue;
    }

protected:
    TName* m_pName = nullptr;
    TValue* m_pValue = nullptr;
};

class CCSSPropertyName : public CCSSNode
{
public:
    explicit CCSSPropertyName(CCSSNode* pOwner) : CCSSNode(CSS_PROPERTY_NAME), m_pOwner(pOwner) {}
    virtual std::wstring Dump(std::wstring) { return m_sName; }

    // The declaration the name belongs to (not owned).
    CCSSNode* GetOwner() const { return m_pOwner; }
    const std::wstring& GetText() const { return m_sName; }
    void SetText(std::wstring sName) { m_sName = std::move(sName); }

protected:
    CCSSNode* m_pOwner;
    std::wstring m_sName;
};

class CCSSPropertyValue : public CCSSNode
{
public:
    CCSSPropertyValue() : CCSSNode(CSS_PROPERTY_VALUE) {}
    virtual std::wstring Dump(std::wstring) { return m_sValue; }

    const std::wstring& GetText() const { return m_sValue; }
    void SetText(std::wstring sValue) { m_sValue = std::move(sValue); }

protected:
    std::wstring m_sValue;
};

// The CSS of a code content's node: its rules node, made with it, and a caption.
template <class TRules> class CCSSContentNode : public CCSSNode
{
public:
    CCSSContentNode() : CCSSNode(CSS_CONTENT_NODE), m_pRules(std::make_shared<TRules>()) {}
    virtual std::wstring Dump(std::wstring sIndent) { return m_pRules->Dump(sIndent); }

    const std::shared_ptr<TRules>& GetRules() const { return m_pRules; }
    const std::wstring& GetCaption() const { return m_sCaption; }
    void SetCaption(std::wstring sCaption) { m_sCaption = std::move(sCaption); }

protected:
    std::shared_ptr<TRules> m_pRules;
    std::wstring m_sCaption;
};

} // namespace QM::PagePeek
