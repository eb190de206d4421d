#pragma once
// A page element and a page node as the inspector reads and changes them, over the page bridge.
// Changes are queued and reach the page with the next read; every other read asks the page.
// Besides the live element, the wrapper carries what the element's source code says about it
// (its style attribute text and its attribute list), which attribute queries consult first.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"
#include "PagePeek/components/Inspector/DOMElements/PageLink.h"
#include "Win/Types.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::PagePeek
{

class CHtmlDomDocumentWrap;
class CHtmlDomNodeWrap;
class CStyleWrap;
class CCurrentStyleWrap;
class CHtmlStyleSheetWrap;
class CHtmlStyleElementWraped;
class CHtmlLinkElementWraped;

// What the source code says about an element: where its "style" attribute's value lies in the
// code tree of the page source and in which edit view, that value as written, and the
// attributes as the source gives them. The page builder records them while it binds the
// element to its source node; attribute queries look at the source list first.
class CHTMLElementStyleCode
{
public:
    using CodePosition = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>::iterator;

    CHTMLElementStyleCode() = default;
    CHTMLElementStyleCode(const CHTMLElementStyleCode&) = default;
    CHTMLElementStyleCode& operator=(const CHTMLElementStyleCode&) = default;
    ~CHTMLElementStyleCode() { ClearStyleCode(); }

    // Records the style value's code-tree node, the life of the tree it is a node of (its
    // content's CCodeContentImpl::GetTreeLife, or the builder's own for a value mapped from a
    // template), its place as the node gives it now, the view it is shown in and its text.
    void SetStyleCode(CodePosition position, std::weak_ptr<const void> treeLife, QM::Editor::IViewEdit* pEditView,
                      const std::wstring& sText)
    {
        m_stylePosition = position;
        m_styleTreeLife = std::move(treeLife);
        m_pStyleView = pEditView;
        m_sStyleText = sText;
        m_nHasStyle = 1;
        m_styleStart = position ? position->data.m_ptStart : QM::Base::CTextPoint(-1, -1);
        m_styleEnd = position ? position->data.m_ptEnd : QM::Base::CTextPoint(-1, -1);
        m_nStyleColumn = position ? m_styleStart.x : -1;
    }
    void AddSourceAttribute(const std::wstring& sName, const std::wstring& sValue)
    {
        m_aSourceAttributes.emplace_back(sName, sValue);
    }
    // Forgets the source attributes and the style text.
    void ClearStyleCode()
    {
        m_aSourceAttributes.clear();
        m_sStyleText.clear();
    }
    // Null once that tree is gone: the wrapper outlives the build that made it (the CSS pane's
    // section keeps its element until the next selection), and the source's next parse is
    // copied into the old tree's nodes (a kept node then stands for another node of the new
    // text) and frees those it needs no more.
    CodePosition GetStylePosition() const { return m_styleTreeLife.expired() ? nullptr : m_stylePosition; }
    // Whether the value has a place in its view's text, and that place: its node's while the
    // node's tree lives, else where the build found it or the rule changer last wrote it.
    bool HasStylePlace() const { return m_styleStart.y >= 0; }
    QM::Base::CTextPoint GetStyleStart() const
    {
        const CodePosition node = GetStylePosition();
        return node ? node->data.m_ptStart : m_styleStart;
    }
    QM::Base::CTextPoint GetStyleEnd() const
    {
        const CodePosition node = GetStylePosition();
        return node ? node->data.m_ptEnd : m_styleEnd;
    }
    void SetStylePlace(const QM::Base::CTextPoint& start, const QM::Base::CTextPoint& end)
    {
        m_styleStart = start;
        m_styleEnd = end;
    }
    QM::Editor::IViewEdit* GetStyleView() const { return m_pStyleView; }
    const std::wstring& GetStyleText() const { return m_sStyleText; }
    // The value as the rule changer wrote it.
    void SetStyleText(const std::wstring& sText) { m_sStyleText = sText; }
    bool HasStyle() const { return m_nHasStyle != 0; }
    int GetStyleColumn() const { return m_nStyleColumn; }
    const std::vector<std::pair<std::wstring, std::wstring>>& GetSourceAttributes() const { return m_aSourceAttributes; }

protected:
    CodePosition m_stylePosition = nullptr;
    std::weak_ptr<const void> m_styleTreeLife;
    QM::Base::CTextPoint m_styleStart{-1, -1};
    QM::Base::CTextPoint m_styleEnd{-1, -1};
    QM::Editor::IViewEdit* m_pStyleView = nullptr;
    std::wstring m_sStyleText;
    int m_nHasStyle = 0;
    int m_nStyleColumn = -1;
    std::vector<std::pair<std::wstring, std::wstring>> m_aSourceAttributes;
};

class CHtmlElementWraped : public CHTMLElementStyleCode
{
public:
    using Element = std::shared_ptr<CHtmlElementWraped>;
    virtual ~CHtmlElementWraped() = default;
    virtual int GetOffsetWidth() = 0;
    virtual int GetOffsetHeight() = 0;
    virtual int GetOffsetLeft() = 0;
    virtual int GetOffsetTop() = 0;
    virtual Win::RECT GetBoundingRect() = 0;
    // Places the frame (an element CreateHighlighter made) around this element where the page
    // lays it out when the queued commands run: 2 pixels outside it in page coordinates, a
    // BODY's (bBody) over the whole page, inside the page's scrollable extent and off the scroll
    // bars, which the view's client rectangle tells; bLooseDtd for a page of the transitional
    // document type; with bScroll the page scrolls to show the element. Queued: nothing is asked
    // of the page.
    virtual void PlaceFrame(CHtmlElementWraped& frame, const Win::RECT& client, bool bLooseDtd, bool bBody,
                            bool bScroll) = 0;
    virtual Element GetOffsetParent() = 0;
    virtual bool SetPixelWidth(int n) = 0;
    virtual bool SetPixelHeight(int n) = 0;
    virtual bool SetPixelLeft(int n) = 0;
    virtual bool SetPixelTop(int n) = 0;
    virtual int GetPixelWidth() = 0;
    virtual int GetPixelHeight() = 0;
    virtual bool SetPosition(int nLeft, int nTop) = 0;
    virtual bool SetSize(int nWidth, int nHeight) = 0;
    virtual bool AppendChild(const Element& pChild) = 0;
    virtual bool InsertBefore(const Element& pNew, const Element& pReference) = 0;
    virtual void RemoveChild(const Element& pChild) = 0;
    // The element's handle on its page.
    virtual CPageLink::Handle GetNative() = 0;
    // The handles of the element's element children, in order.
    virtual std::vector<CPageLink::Handle> GetChildrenCollection() = 0;
    virtual std::vector<Element> GetElementsByTagName(const std::wstring& sTag) = 0;
    virtual Element GetFirstElementByTagName(const std::wstring& sTag) = 0;
    virtual int GetChildrenCount() = 0;
    virtual Element GetChildElement(int nIndex) = 0;
    virtual Element GetBody() = 0;
    virtual Element CreateHighlighter() = 0;
    virtual std::wstring GetTagName() = 0;
    virtual int GetPaddingLeft() = 0;
    virtual int GetPaddingTop() = 0;
    virtual int GetLeftPadding() = 0;
    virtual int GetTopPadding() = 0;
    virtual int GetScrollLeft() = 0;
    virtual int GetScrollTop() = 0;
    virtual int GetScrollWidth() = 0;
    virtual int GetScrollHeight() = 0;
    virtual int GetNodeType() = 0;
    virtual std::wstring GetPosition() = 0;
    virtual Element GetParentElement() = 0;
    virtual Element GetNextSibling() = 0;
    virtual Element GetPreviousSibling() = 0;
    virtual std::wstring GetClassName() = 0;
    virtual CHtmlDomDocumentWrap* GetDocument() = 0;
    // The element's document on its page (an empty link when the element names nothing).
    virtual CPageLink GetNativeDocument() = 0;
    virtual void SetAttributes(const std::map<std::wstring, std::wstring>& attributes) = 0;
    virtual void SetAttribute(const std::wstring& sName, const std::wstring& sValue) = 0;
    virtual std::wstring GetAttribute(const std::wstring& sName) = 0;
    virtual void SetInnerHTML(const std::wstring& sText) = 0;
    virtual std::wstring GetInnerHTML() = 0;
    virtual CHtmlDomNodeWrap* GetDOMNode() = 0;
    virtual int GetSourceIndex() = 0;
    virtual int GetElementIndex() = 0;
    virtual CStyleWrap* GetStyle() = 0;
    virtual CCurrentStyleWrap* GetCurrentStyle() = 0;
    // The element's STYLE or LINK face; null for another element.
    virtual CHtmlStyleElementWraped* AsStyleElement() = 0;
    virtual CHtmlLinkElementWraped* AsLinkElement() = 0;
    virtual bool SetDisabled(bool bDisabled) = 0;
    virtual bool IsDisabled() = 0;
    virtual CHtmlDomDocumentWrap* GetOwnerDocument() = 0;
    virtual CHtmlElementWraped* Clone() = 0;
    virtual bool IsFirstChild() = 0;
    virtual int ReservedClassHook(const std::wstring& sClassName) = 0;
    // The handle of the element child at nIndex (see the skip counter); 0 for none.
    virtual CPageLink::Handle GetChildNative(int nIndex) = 0;
};

class CHtmlElementIE : public CHtmlElementWraped
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\HtmlElementWraped";
    static constexpr const char* kHighlighterClass = "ElementHighLighter";

    // sTag: the element's tag when the maker knows it. What the page bridge's own commands
    // made (the tag of an element it created, the attributes it set, the parent it put an
    // element into) is answered without asking the page.
    explicit CHtmlElementIE(CPageLink element, std::wstring sTag = {})
        : m_element(std::move(element)), m_sTag(std::move(sTag))
    {
    }

    int GetOffsetWidth() override;
    int GetOffsetHeight() override;
    int GetOffsetLeft() override;
    int GetOffsetTop() override;
    Win::RECT GetBoundingRect() override;
    void PlaceFrame(CHtmlElementWraped& frame, const Win::RECT& client, bool bLooseDtd, bool bBody,
                    bool bScroll) override;
    Element GetOffsetParent() override;
    bool SetPixelWidth(int n) override;
    bool SetPixelHeight(int n) override;
    bool SetPixelLeft(int n) override;
    bool SetPixelTop(int n) override;
    int GetPixelWidth() override;
    int GetPixelHeight() override;
    bool SetPosition(int nLeft, int nTop) override;
    bool SetSize(int nWidth, int nHeight) override;
    bool AppendChild(const Element& pChild) override;
    bool InsertBefore(const Element& pNew, const Element& pReference) override;
    void RemoveChild(const Element& pChild) override;
    CPageLink::Handle GetNative() override { return m_element.GetHandle(); }
    std::vector<CPageLink::Handle> GetChildrenCollection() override;
    std::vector<Element> GetElementsByTagName(const std::wstring& sTag) override;
    Element GetFirstElementByTagName(const std::wstring& sTag) override;
    int GetChildrenCount() override;
    Element GetChildElement(int nIndex) override;
    Element GetBody() override;
    Element CreateHighlighter() override;
    std::wstring GetTagName() override;
    int GetPaddingLeft() override;
    int GetPaddingTop() override;
    int GetLeftPadding() override { return GetPaddingLeft(); }
    int GetTopPadding() override { return GetPaddingTop(); }
    int GetScrollLeft() override;
    int GetScrollTop() override;
    int GetScrollWidth() override;
    int GetScrollHeight() override;
    int GetNodeType() override;
    std::wstring GetPosition() override;
    Element GetParentElement() override;
    Element GetNextSibling() override;
    Element GetPreviousSibling() override;
    std::wstring GetClassName() override;
    CHtmlDomDocumentWrap* GetDocument() override;
    CPageLink GetNativeDocument() override;
    void SetAttributes(const std::map<std::wstring, std::wstring>& attributes) override;
    void SetAttribute(const std::wstring& sName, const std::wstring& sValue) override;
    std::wstring GetAttribute(const std::wstring& sName) override;
    void SetInnerHTML(const std::wstring& sText) override;
    std::wstring GetInnerHTML() override;
    CHtmlDomNodeWrap* GetDOMNode() override;
    int GetSourceIndex() override;
    int GetElementIndex() override { return GetSourceIndex(); }
    CStyleWrap* GetStyle() override;
    CCurrentStyleWrap* GetCurrentStyle() override;
    CHtmlStyleElementWraped* AsStyleElement() override;
    CHtmlLinkElementWraped* AsLinkElement() override;
    bool SetDisabled(bool bDisabled) override;
    bool IsDisabled() override;
    CHtmlDomDocumentWrap* GetOwnerDocument() override { return GetDocument(); }
    CHtmlElementWraped* Clone() override { return new CHtmlElementIE(m_element, m_sTag); }
    bool IsFirstChild() override;
    int ReservedClassHook(const std::wstring&) override { return 0; }
    CPageLink::Handle GetChildNative(int nIndex) override;

    int GetSkipCount() const { return m_nSkip; }
    const CPageLink& GetLink() const { return m_element; }
    // The element's document-order index as its maker learnt it for the current document:
    // GetSourceIndex answers it without asking the page.
    void KeepSourceIndex(int nIndex) { m_nSourceIndex = nIndex; }

private:
    Element Wrap(CPageLink::Handle h) const;
    // An attribute the page bridge knows without asking the page.
    bool KnownAttribute(const std::wstring& sName, std::wstring& sValue) const;
    // The parent element's handle, known or asked for; 0 for none.
    CPageLink::Handle ParentHandle(int nLine) const;
    int ReadInt(int nLine, const wchar_t* pszProperty) const;
    bool SetPixel(const wchar_t* pszProperty, int n);
    int GetPixel(int nLine, const wchar_t* pszProperty) const;

    CPageLink m_element;
    std::wstring m_sTag;
    int m_nSkip = 0;
    int m_nSourceIndex = -1;
};

class CHtmlStyleElementWraped
{
public:
    virtual ~CHtmlStyleElementWraped() = default;
    virtual CHtmlStyleSheetWrap* GetStyleSheet() = 0;
};

class CHtmlStyleElementIE : public CHtmlStyleElementWraped, public CHtmlElementIE
{
public:
    explicit CHtmlStyleElementIE(CPageLink element) : CHtmlElementIE(std::move(element), L"STYLE") {}
    CHtmlStyleSheetWrap* GetStyleSheet() override;
};

class CHtmlLinkElementWraped
{
public:
    virtual ~CHtmlLinkElementWraped() = default;
    virtual bool SetDisabled(bool bDisabled) = 0;
    virtual bool IsDisabled() = 0;
};

class CHtmlLinkElementIE : public CHtmlLinkElementWraped
{
public:
    explicit CHtmlLinkElementIE(CPageLink element) : m_element(std::move(element)) {}
    bool SetDisabled(bool bDisabled) override;
    bool IsDisabled() override;

private:
    CPageLink m_element;
};

class CHtmlDomNodeWrap
{
public:
    virtual ~CHtmlDomNodeWrap() = default;
    virtual bool AppendChild(CHtmlDomNodeWrap* pNode) = 0;
    virtual void InsertBefore(CHtmlDomNodeWrap* pNew, CHtmlDomNodeWrap* pReference) = 0;
    virtual CHtmlDomNodeWrap* GetPreviousSibling() = 0;
    virtual CPageLink::Handle GetNative() = 0;
    virtual CHtmlElementWraped* GetElement() = 0;
    virtual CHtmlDomNodeWrap* GetChild(int nIndex) = 0;
};

class CHtmlDomNodeIE : public CHtmlDomNodeWrap
{
public:
    static constexpr const char* kSource = "components\\Inspector\\DOMElements\\HtmlDomNodeWrap";
    explicit CHtmlDomNodeIE(CPageLink node) : m_node(std::move(node)) {}
    bool AppendChild(CHtmlDomNodeWrap* pNode) override;
    void InsertBefore(CHtmlDomNodeWrap* pNew, CHtmlDomNodeWrap* pReference) override;
    CHtmlDomNodeWrap* GetPreviousSibling() override;
    CPageLink::Handle GetNative() override { return m_node.GetHandle(); }
    CHtmlElementWraped* GetElement() override;
    CHtmlDomNodeWrap* GetChild(int nIndex) override;

private:
    CPageLink m_node;
};

} // namespace QM::PagePeek
