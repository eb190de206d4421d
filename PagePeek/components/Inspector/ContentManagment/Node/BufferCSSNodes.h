#pragma once
// The nodes of the buffer CSS contents: a section per element from the selected one up through
// its ancestors, holding the rules that reach the element from the page's style sheets (or the
// CSS documents open in the editor) and from its inline style; each rule owns its declarations,
// each declaration its name and value.

#include "PagePeek/components/Inspector/ContentManagment/Node/CSSNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/ContentNode.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CHtmlElementWraped;
class CHtmlStyleSheetRuleWrap;
class CBufferCSSProperty;

// A page element as a section knows it: its handle on the page and the document generation the
// handle belongs to. A handle names one element within one generation only, so both are compared:
// a section made for an element of an earlier page is never taken for a later element that got
// the same number.
struct SPageElementId
{
    long long m_hElement = 0;
    unsigned m_nGeneration = 0;

    bool operator==(const SPageElementId&) const = default;
    bool IsEmpty() const { return m_hElement == 0; }
    // One integer for both: the generation above the handle's 40 bits (a page hands out handles
    // one by one from 1, so a handle never reaches them).
    ContentBindKey Key() const
    {
        return (ContentBindKey(m_nGeneration) << 40) | (ContentBindKey(m_hElement) & ((ContentBindKey(1) << 40) - 1));
    }
};
// The identity of the element the wrapper names; empty for none.
SPageElementId PageElementIdOf(CHtmlElementWraped* pElement);

class CBufferPropertyName : public CContentNodeImpl, public CCSSPropertyName
{
public:
    CBufferPropertyName(CBufferCSSProperty* pOwner, ContentBindKey nBindKey, int nRoot);
    std::wstring GetNodeMetaType() override { return L"CBufferPropertyName"; }
    // The key of the declaration it was converted from.
    ContentBindKey GetBindKey() override { return m_nBindKey; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSPropertyName::Dump(sIndent); }

private:
    ContentBindKey m_nBindKey;
};

class CBufferPropertyValue : public CContentNodeImpl, public CCSSPropertyValue
{
public:
    CBufferPropertyValue(CBufferCSSProperty* pOwner, ContentBindKey nBindKey, int nRoot)
        : CContentNodeImpl(nRoot, L"CBufferCSSCodeContent"), m_pOwner(pOwner), m_nBindKey(nBindKey)
    {
    }
    std::wstring GetNodeMetaType() override { return L"CBufferPropertyValue"; }
    ContentBindKey GetBindKey() override { return m_nBindKey; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSPropertyValue::Dump(sIndent); }
    // The declaration it belongs to (not owned).
    CBufferCSSProperty* GetOwner() const { return m_pOwner; }

private:
    CBufferCSSProperty* m_pOwner;
    ContentBindKey m_nBindKey;
};

class CBufferCSSProperty : public CContentNodeImpl, public CCSSProperty<CBufferPropertyName, CBufferPropertyValue>
{
public:
    // The CSS text splitter passes its important flag and 0.
    CBufferCSSProperty(int nImportant, int nSecond, int nRoot)
        : CContentNodeImpl(nRoot, L"CBufferCSSCodeContent"), m_aWords{nImportant, nSecond, 0}
    {
    }
    std::wstring GetNodeMetaType() override { return L"CBufferCSSProperty"; }
    ContentBindKey GetBindKey() override { return 0; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSProperty::Dump(sIndent); }

    // A new declaration owning its name and value, both with the key.
    static CBufferCSSProperty* Make(const std::wstring& sName, const std::wstring& sValue, int nImportant = 0,
                                    ContentBindKey nKey = 0);

    bool IsImportant() const { return m_aWords[0] != 0; }
    // The three words the fillers keep with the declaration: the important flag and two more.
    int GetWord(int nIndex) const { return m_aWords[nIndex]; }
    void SetWord(int nIndex, int nValue) { m_aWords[nIndex] = nValue; }

private:
    int m_aWords[3];
};

// A rule that reaches a section's element, over a rule of a style sheet or over the element's
// inline style. What it keeps, in the words of the fillers and change writers that use it, and
// (after "=") in the words of the node model: the selector text; the body text = the rule text
// (GetRuleText); the current style text = the written text, what the CSS change writer last
// wrote back; the reference = the source href (SetSourceHRef); the source line, source column
// and a further source value = the three link words to the rule's place in the source; the
// specificity (1000000 for the inline style); the index in sheet = the position; the order key =
// the rule id (index in sheet + 10000 x the sheet's index; -1 for the inline style); the resolved
// file path = the further text; and the origin text.
class CBufferCSSRule : public CContentNodeImpl, public CCSSRule<CBufferCSSProperty>
{
public:
    // A rule of a style sheet: its source line and column start at -1.
    CBufferCSSRule(std::shared_ptr<CHtmlStyleSheetRuleWrap> pSheetRule, int nRoot);
    // The inline style of the element: its source column starts at -1.
    CBufferCSSRule(std::shared_ptr<CHtmlElementWraped> pElement, int nRoot);

    std::wstring GetNodeMetaType() override { return L"CBufferCSSRule"; }
    // The style-sheet rule's wrapper, else the element's (their addresses).
    ContentBindKey GetBindKey() override;
    std::wstring Dump(std::wstring sIndent) override { return CCSSRule::Dump(sIndent); }

    std::shared_ptr<CHtmlStyleSheetRuleWrap> GetSheetRule() const { return m_pSheetRule; }
    std::shared_ptr<CHtmlElementWraped> GetInlineStyle() const { return m_pInlineElement; }

    void SetSourceHRef(std::wstring sHRef) { m_sReference = std::move(sHRef); }
    const std::wstring& GetReference() const { return m_sReference; }
    const std::wstring& GetCurrentStyleText() const { return m_sCurrentStyleText; }
    void SetCurrentStyleText(std::wstring s) { m_sCurrentStyleText = std::move(s); }
    const std::wstring& GetOriginText() const { return m_sOriginText; }
    void SetOriginText(std::wstring s) { m_sOriginText = std::move(s); }
    int GetSourceLine() const { return m_nSourceLine; }
    void SetSourceLine(int n) { m_nSourceLine = n; }
    int GetSourceColumn() const { return m_nSourceColumn; }
    void SetSourceColumn(int n) { m_nSourceColumn = n; }
    int GetFurtherSourceValue() const { return m_nFurtherSourceValue; }
    void SetFurtherSourceValue(int n) { m_nFurtherSourceValue = n; }
    int GetSpecificity() const { return m_nSpecificity; }
    void SetSpecificity(int n) { m_nSpecificity = n; }
    int GetIndexInSheet() const { return m_nIndexInSheet; }
    void SetIndexInSheet(int n) { m_nIndexInSheet = n; }
    int GetOrderKey() const { return m_nOrderKey; }
    void SetOrderKey(int n) { m_nOrderKey = n; }
    // The rule id of a sheet's rule: its index in the sheet + this x the sheet's place in the page.
    static constexpr int kSheetStep = 10000;
    // The sheet's place in the page (-1 for the inline style).
    int GetSheetPlace() const { return m_nOrderKey < 0 ? -1 : m_nOrderKey / kSheetStep; }
    const std::wstring& GetResolvedFilePath() const { return m_sResolvedFilePath; }
    void SetResolvedFilePath(std::wstring s) { m_sResolvedFilePath = std::move(s); }

private:
    std::wstring m_sReference;
    std::shared_ptr<CHtmlStyleSheetRuleWrap> m_pSheetRule;
    std::shared_ptr<CHtmlElementWraped> m_pInlineElement;
    std::wstring m_sCurrentStyleText;
    std::wstring m_sOriginText;
    int m_nSourceLine = 0;
    int m_nSourceColumn = -1;
    int m_nFurtherSourceValue = 0;
    int m_nSpecificity = 0;
    int m_nIndexInSheet = 0;
    int m_nOrderKey = 0;
    std::wstring m_sResolvedFilePath;
};

// A section's rules, in the order they are shown.
class CBufferCSSRules
{
public:
    using RulePtr = std::shared_ptr<CBufferCSSRule>;

    CBufferCSSRules() = default;
    CBufferCSSRules(const CBufferCSSRules&) = delete;
    CBufferCSSRules& operator=(const CBufferCSSRules&) = delete;
    virtual ~CBufferCSSRules() = default;
    virtual std::wstring Dump(std::wstring sIndent);

    // Appended unless a rule of its batch (those added since the last sort) has its order key;
    // inline styles (-1) are always appended.
    void AddRule(RulePtr pRule);
    // From index nFrom on (the rules before stay where they are), the more specific rules first,
    // of equal specificity the later in their sheet; rules equal in both keep their order.
    void SortRules(int nFrom);
    std::vector<RulePtr> GetRules() const { return m_vRules; }

protected:
    std::vector<RulePtr> m_vRules;
    std::size_t m_nBatchStart = 0;
};

class CBufferCSSSectionNode : public CContentNodeImpl, public CCSSNode, public CBufferCSSRules
{
public:
    CBufferCSSSectionNode(SPageElementId element, int nSourceIndex, int nRoot)
        : CContentNodeImpl(nRoot, L"CBufferCSSCodeContent"), CCSSNode(CSS_CONTENT_NODE), m_element(element),
          m_nSourceIndex(nSourceIndex)
    {
    }

    std::wstring GetNodeMetaType() override { return L"CBufferCSSSectionNode"; }
    // The element's identity on its page.
    ContentBindKey GetBindKey() override { return m_element.Key(); }
    // A line break, the indent, the caption, the rules with the indent, the indent, a rule of
    // eleven hyphens.
    std::wstring Dump(std::wstring sIndent) override;

    const SPageElementId& GetElementId() const { return m_element; }
    int GetSourceIndex() const { return m_nSourceIndex; }
    std::wstring GetCaption() const { return m_sCaption; }
    void SetCaption(std::wstring sCaption) { m_sCaption = std::move(sCaption); }

private:
    SPageElementId m_element;
    std::wstring m_sCaption;
    int m_nSourceIndex;
};

} // namespace QM::PagePeek
