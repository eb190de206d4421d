#pragma once
// The page's window, its location, inline, current and computed styles, style sheets and their
// rules, over the page bridge. Style texts set through a wrapper are kept in it: the inspector
// reads back what it set, not the engine's normalised form.

#include "PagePeek/components/Inspector/DOMElements/PageLink.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::PagePeek
{

class CHtmlHandlerBase;

class CHtmlWindowWrap
{
public:
    virtual ~CHtmlWindowWrap() = default;
    virtual void ScrollTo(int nX, int nY) = 0;
    // The handler hears the window's load, as the event "onload" (without a source element),
    // in place of the handler set before; answers "onload". A document written later is
    // another document: its window's handler is set anew.
    virtual std::wstring SetOnLoadHandler(CHtmlHandlerBase* pHandler) = 0;
};

class CHtmlWindowIE : public CHtmlWindowWrap
{
public:
    explicit CHtmlWindowIE(CPageLink document) : m_document(std::move(document)) {}
    void ScrollTo(int nX, int nY) override;
    std::wstring SetOnLoadHandler(CHtmlHandlerBase* pHandler) override;

private:
    CPageLink m_document;
};

class CHtmlLocationWrap
{
public:
    virtual ~CHtmlLocationWrap() = default;
    virtual std::wstring GetHref() = 0;
};

class CHtmlLocationIE : public CHtmlLocationWrap
{
public:
    explicit CHtmlLocationIE(CPageLink document) : m_document(std::move(document)) {}
    std::wstring GetHref() override;

private:
    CPageLink m_document;
};

// One declaration of a style text.
struct SStyleProperty
{
    std::wstring sName;
    std::wstring sValue;
    std::wstring sDeclaration;
    int nReserved = 0;
};

class CStyleWrap
{
public:
    virtual ~CStyleWrap() = default;
    virtual void SetCssText(const std::wstring& sText) = 0;
    virtual std::wstring GetCssText() = 0;
    virtual void GetProperty(int nIndex, SStyleProperty& property) = 0;
};

// An element's inline style.
class CStyleIE : public CStyleWrap
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\StyleWrap";
    explicit CStyleIE(CPageLink element) : m_element(std::move(element)) {}
    void SetCssText(const std::wstring& sText) override;
    std::wstring GetCssText() override { return m_sText; }
    // The declaration at nIndex of the stored text (split at ";"), split into name and value at
    // its first ":" (a value may hold one: a URL with its scheme). Past the end: an empty record.
    void GetProperty(int nIndex, SStyleProperty& property) override;

private:
    CPageLink m_element;
    std::wstring m_sText;
};

class CCurrentStyleWrap
{
public:
    virtual ~CCurrentStyleWrap() = default;
    virtual CStyleWrap* GetStyle() = 0;
};

class CCurrentStyleIE : public CCurrentStyleWrap
{
public:
    explicit CCurrentStyleIE(CPageLink element) : m_element(std::move(element)) {}
    CStyleWrap* GetStyle() override;

private:
    CPageLink m_element;
};

class CComputedStyleWrap
{
public:
    virtual ~CComputedStyleWrap() = default;
    virtual std::wstring GetPosition() = 0;
    virtual std::wstring GetBorderLeftWidth() = 0;
    virtual std::wstring GetBorderTopWidth() = 0;
    virtual int GetPaddingLeft() = 0;
    virtual int GetPaddingTop() = 0;
    virtual int GetMarginLeft() = 0;
    virtual int GetMarginTop() = 0;
};

class CComputedStyleIE : public CComputedStyleWrap
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\ComputedStyleWrap";
    explicit CComputedStyleIE(CPageLink element) : m_element(std::move(element)) {}
    std::wstring GetPosition() override { return Text(__LINE__, L"position"); }
    std::wstring GetBorderLeftWidth() override { return Text(__LINE__, L"border-left-width"); }
    std::wstring GetBorderTopWidth() override { return Text(__LINE__, L"border-top-width"); }
    int GetPaddingLeft() override { return LeadingInt(Text(__LINE__, L"padding-left")); }
    int GetPaddingTop() override { return LeadingInt(Text(__LINE__, L"padding-top")); }
    int GetMarginLeft() override { return LeadingInt(Text(__LINE__, L"margin-left")); }
    int GetMarginTop() override { return LeadingInt(Text(__LINE__, L"margin-top")); }

private:
    std::wstring Text(int nLine, const wchar_t* pszProperty) const;
    CPageLink m_element;
};

class CHtmlStyleSheetRuleWrap;

// A rule of a sheet as the sheet's snapshot gave it: its selector and style texts, read with every
// other rule of the sheet in one question to the page. The rule's wrappers answer from it, and a
// style text set through them is kept in it.
struct SRuleSnapshot
{
    std::wstring sSelector;
    bool bHasStyle = false;
    std::wstring sStyleText;
};

// A sheet's rules as the page answered them in one question, each with its handle: shared by every
// wrapper the document wrapper makes of the sheet in one generation of the page, so that a style
// text set through any of them is what the others read.
struct SSheetSnapshot
{
    bool bRead = false;
    std::vector<std::pair<long long, std::shared_ptr<SRuleSnapshot>>> aRules;
};

class CHtmlStyleSheetWrap
{
public:
    virtual ~CHtmlStyleSheetWrap() = default;
    virtual void SetCssText(const std::wstring& sText) = 0;
    virtual std::wstring GetHref() = 0;
    virtual std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> GetRules() = 0;
    virtual bool SetHref(const std::wstring& sHref) = 0;
};

class CHtmlStyleSheetIE : public CHtmlStyleSheetWrap
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\HtmlStyleSheetWrap";
    // Without a snapshot of the document's the wrapper keeps one of its own.
    CHtmlStyleSheetIE(CPageLink sheet, std::wstring sHref, std::shared_ptr<SSheetSnapshot> pSnapshot = {})
        : m_sheet(std::move(sheet)), m_sHref(std::move(sHref)),
          m_pSnapshot(pSnapshot ? std::move(pSnapshot) : std::make_shared<SSheetSnapshot>())
    {
    }
    void SetCssText(const std::wstring& sText) override;
    std::wstring GetHref() override;
    // Read once (the rules with their selectors and style texts in one question) and kept in the
    // snapshot until the sheet's text is set.
    std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> GetRules() override;
    bool SetHref(const std::wstring& sHref) override;
    // The address as the sheet's maker knows it.
    const std::wstring& GetKnownHref() const { return m_sHref; }
    CPageLink::Handle GetNative() const { return m_sheet.GetHandle(); }

private:
    CPageLink m_sheet;
    std::wstring m_sHref;
    std::shared_ptr<SSheetSnapshot> m_pSnapshot;
    bool m_bRulesRead = false;
    std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> m_aRules;
};

class CCSSStyleRuleWrap
{
public:
    virtual ~CCSSStyleRuleWrap() = default;
    virtual std::wstring GetStyleText() = 0;
    virtual void OnChanged(int, int) {}
    virtual void SetStyleText(const std::wstring& sText) = 0;
    virtual CHtmlStyleSheetWrap* GetParentStyleSheet() = 0;
    virtual CPageLink::Handle GetNativeSheet() = 0;
    virtual std::wstring GetHRef() = 0;
    virtual void SetHRef(const std::wstring& sHref) = 0;
    virtual std::wstring GetSelectorText() = 0;
};

class CCSSStyleRuleIE : public CCSSStyleRuleWrap
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\CSSStyleRuleWrap";
    CCSSStyleRuleIE(CPageLink rule, CPageLink::Handle hSheet, std::wstring sHref, std::wstring sSelector,
                    std::shared_ptr<SRuleSnapshot> pSnapshot = {})
        : m_rule(std::move(rule)), m_hSheet(hSheet), m_sHref(std::move(sHref)), m_sSelector(std::move(sSelector)),
          m_pSnapshot(std::move(pSnapshot))
    {
    }
    std::wstring GetStyleText() override;
    // A declaration list in braces loses them; a text of two characters is set as it is.
    void SetStyleText(const std::wstring& sText) override;
    CHtmlStyleSheetWrap* GetParentStyleSheet() override;
    CPageLink::Handle GetNativeSheet() override { return m_hSheet; }
    std::wstring GetHRef() override { return m_sHref; }
    void SetHRef(const std::wstring& sHref) override { m_sHref = sHref; }
    std::wstring GetSelectorText() override { return m_sSelector; }

private:
    CPageLink m_rule;
    CPageLink::Handle m_hSheet;
    std::wstring m_sHref;
    std::wstring m_sSelector;
    std::shared_ptr<SRuleSnapshot> m_pSnapshot; // null: the page is asked
};

class CHtmlStyleSheetRuleWrap
{
public:
    virtual ~CHtmlStyleSheetRuleWrap() = default;
    virtual void SetSelectorText(const std::wstring& sText) = 0;
    virtual std::wstring GetSelectorText() = 0;
    virtual CCSSStyleRuleWrap* GetStyle() = 0;
    virtual CPageLink::Handle GetNative() = 0;
};

class CHtmlStyleSheetRuleIE : public CHtmlStyleSheetRuleWrap
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\HtmlStyleSheetRuleWrap";
    CHtmlStyleSheetRuleIE(CPageLink rule, CPageLink::Handle hSheet, std::wstring sHref,
                          std::shared_ptr<SRuleSnapshot> pSnapshot = {})
        : m_rule(std::move(rule)), m_hSheet(hSheet), m_sHref(std::move(sHref)), m_pSnapshot(std::move(pSnapshot))
    {
    }
    void SetSelectorText(const std::wstring& sText) override;
    // An empty selector reads as "*".
    std::wstring GetSelectorText() override;
    // The rule's style, owned by this wrapper and made anew at each call.
    CCSSStyleRuleWrap* GetStyle() override;
    CPageLink::Handle GetNative() override { return m_rule.GetHandle(); }

private:
    CPageLink m_rule;
    CPageLink::Handle m_hSheet;
    std::wstring m_sHref;
    std::shared_ptr<SRuleSnapshot> m_pSnapshot; // null: the page is asked
    std::unique_ptr<CCSSStyleRuleIE> m_pStyle;
};

} // namespace QM::PagePeek
