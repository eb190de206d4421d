#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include <algorithm>
#include <cwctype>

namespace QM::PagePeek
{

namespace
{

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

constexpr int kElementNode = 1;

} // namespace

CHtmlElementWraped::Element CHtmlElementIE::Wrap(CPageLink::Handle h) const
{
    return h ? std::make_shared<CHtmlElementIE>(m_element.With(h)) : Element();
}

int CHtmlElementIE::ReadInt(int nLine, const wchar_t* pszProperty) const
{
    return int(m_element.Get(kSource, nLine, pszProperty).AsInt());
}

int CHtmlElementIE::GetOffsetWidth() { return ReadInt(__LINE__, L"offsetWidth"); }
int CHtmlElementIE::GetOffsetHeight() { return ReadInt(__LINE__, L"offsetHeight"); }
int CHtmlElementIE::GetOffsetLeft() { return ReadInt(__LINE__, L"offsetLeft"); }
int CHtmlElementIE::GetOffsetTop() { return ReadInt(__LINE__, L"offsetTop"); }

namespace
{

Win::RECT RectOf(const Web::SPageValue& rect)
{
    if (rect.a.size() != 4)
        return Win::RECT{0, 0, 0, 0};
    return Win::RECT{int(rect.a[0].n), int(rect.a[1].n), int(rect.a[2].n), int(rect.a[3].n)};
}

} // namespace

Win::RECT CHtmlElementIE::GetBoundingRect()
{
    return RectOf(m_element.Read(kSource, __LINE__, L"rect", {m_element.GetHandle()}));
}

void CHtmlElementIE::PlaceFrame(CHtmlElementWraped& frame, const Win::RECT& client, bool bLooseDtd, bool bBody,
                                bool bScroll)
{
    // The agent reads the element's rectangle, the scroll position and the page's extent where
    // it places the frame: a read from here would wait for the engine's paint of the last change.
    m_element.Queue(L"frame", {frame.GetNative(), m_element.GetHandle(), (long long)client.left, (long long)client.top,
                               (long long)client.right, (long long)client.bottom, bLooseDtd, bBody, bScroll});
}

CHtmlElementWraped::Element CHtmlElementIE::GetOffsetParent()
{
    return Wrap(m_element.Read(kSource, __LINE__, L"rel", {m_element.GetHandle(), std::wstring(L"offsetParent")}).AsInt());
}

// The pixel lengths are those of the inline style.
bool CHtmlElementIE::SetPixel(const wchar_t* pszProperty, int n)
{
    m_element.Queue(L"setstyle", {m_element.GetHandle(), std::wstring(pszProperty), std::to_wstring(n) + L"px"});
    return true;
}

int CHtmlElementIE::GetPixel(int nLine, const wchar_t* pszProperty) const
{
    return LeadingInt(m_element.Read(kSource, nLine, L"inline", {m_element.GetHandle(), std::wstring(pszProperty)}).AsString());
}

bool CHtmlElementIE::SetPixelWidth(int n) { return SetPixel(L"width", n); }
bool CHtmlElementIE::SetPixelHeight(int n) { return SetPixel(L"height", n); }
bool CHtmlElementIE::SetPixelLeft(int n) { return SetPixel(L"left", n); }
bool CHtmlElementIE::SetPixelTop(int n) { return SetPixel(L"top", n); }
int CHtmlElementIE::GetPixelWidth() { return GetPixel(__LINE__, L"width"); }
int CHtmlElementIE::GetPixelHeight() { return GetPixel(__LINE__, L"height"); }

bool CHtmlElementIE::SetPosition(int nLeft, int nTop)
{
    SetPixelLeft(nLeft);
    return SetPixelTop(nTop);
}

bool CHtmlElementIE::SetSize(int nWidth, int nHeight)
{
    SetPixelWidth(nWidth);
    return SetPixelHeight(nHeight);
}

bool CHtmlElementIE::AppendChild(const Element& pChild)
{
    if (!pChild || !m_element.Live())
        return false;
    m_element.Queue(L"append", {m_element.GetHandle(), pChild->GetNative()});
    return true;
}

bool CHtmlElementIE::InsertBefore(const Element& pNew, const Element& pReference)
{
    if (!pNew || !pReference || !m_element.Live())
        return false;
    m_element.Queue(L"insert", {m_element.GetHandle(), pNew->GetNative(), pReference->GetNative()});
    return true;
}

void CHtmlElementIE::RemoveChild(const Element& pChild)
{
    if (pChild)
        m_element.Queue(L"remove", {pChild->GetNative()});
}

std::vector<CPageLink::Handle> CHtmlElementIE::GetChildrenCollection()
{
    std::vector<CPageLink::Handle> aChildren;
    for (const Web::SPageValue& h : m_element.Read(kSource, __LINE__, L"children", {m_element.GetHandle()}).a)
        aChildren.push_back(h.AsInt());
    return aChildren;
}

std::vector<CHtmlElementWraped::Element> CHtmlElementIE::GetElementsByTagName(const std::wstring& sTag)
{
    std::vector<Element> aElements;
    for (const Web::SPageValue& h : m_element.Read(kSource, __LINE__, L"byTag", {m_element.GetHandle(), sTag}).a)
        if (Element p = Wrap(h.AsInt()))
            aElements.push_back(std::move(p));
    return aElements;
}

CHtmlElementWraped::Element CHtmlElementIE::GetFirstElementByTagName(const std::wstring& sTag)
{
    const std::vector<Element> aElements = GetElementsByTagName(sTag);
    return aElements.empty() ? Element() : aElements.front();
}

int CHtmlElementIE::GetChildrenCount()
{
    return int(m_element.Read(kSource, __LINE__, L"children", {m_element.GetHandle()}).a.size());
}

CHtmlElementWraped::Element CHtmlElementIE::GetChildElement(int nIndex)
{
    return Wrap(GetChildNative(nIndex));
}

CHtmlElementWraped::Element CHtmlElementIE::GetBody()
{
    const Web::SPageValue bodies = m_element.Read(kSource, __LINE__, L"byTag", {0LL, std::wstring(L"BODY")});
    return bodies.a.empty() ? Element() : Wrap(bodies.a.front().AsInt());
}

CHtmlElementWraped::Element CHtmlElementIE::CreateHighlighter()
{
    Web::CPageBridge* pBridge = m_element.Live();
    if (!pBridge)
        return {};
    // Made by the page's agent and not put into the page: the DOM pane's highlighter places it.
    // The mouse goes through it: it lies over the element, whose second click turns on hover
    // tracking and whose hover the page must report as the element's.
    const CPageLink::Handle h = pBridge->Create(L"span");
    pBridge->Queue(L"attr", {h, std::wstring(L"class"), std::wstring(L"ElementHighLighter")});
    pBridge->Queue(L"style", {h, std::wstring(L"position: absolute; z-index: 2147483647; overflow: hidden; "
                                              L"border: #3875d7 solid 2px; pointer-events: none;")});
    return std::make_shared<CHtmlElementIE>(m_element.With(h), L"SPAN");
}

std::wstring CHtmlElementIE::GetTagName()
{
    // The tag name as the page has it, also for elements the page added itself (a table's TBODY).
    if (m_sTag.empty())
    {
        const Web::CPageBridge* pBridge = m_element.Live();
        if (!pBridge || !pBridge->KnowsTag(m_element.GetHandle(), m_sTag))
            m_sTag = m_element.Get(kSource, __LINE__, L"tagName").AsString();
    }
    return m_sTag;
}

bool CHtmlElementIE::KnownAttribute(const std::wstring& sName, std::wstring& sValue) const
{
    const Web::CPageBridge* pBridge = m_element.Live();
    return pBridge && pBridge->KnowsAttribute(m_element.GetHandle(), sName, sValue);
}

int CHtmlElementIE::GetPaddingLeft()
{
    return LeadingInt(m_element.Read(kSource, __LINE__, L"computed", {m_element.GetHandle(), std::wstring(L"padding-left"), nullptr}).AsString());
}

int CHtmlElementIE::GetPaddingTop()
{
    return LeadingInt(m_element.Read(kSource, __LINE__, L"computed", {m_element.GetHandle(), std::wstring(L"padding-top"), nullptr}).AsString());
}

int CHtmlElementIE::GetScrollLeft() { return ReadInt(__LINE__, L"scrollLeft"); }
int CHtmlElementIE::GetScrollTop() { return ReadInt(__LINE__, L"scrollTop"); }
int CHtmlElementIE::GetScrollWidth() { return ReadInt(__LINE__, L"scrollWidth"); }
int CHtmlElementIE::GetScrollHeight() { return ReadInt(__LINE__, L"scrollHeight"); }

int CHtmlElementIE::GetNodeType()
{
    const Web::SPageValue type = m_element.Get(kSource, __LINE__, L"nodeType");
    return type.IsNull() ? 3 : int(type.AsInt());
}

std::wstring CHtmlElementIE::GetPosition()
{
    const std::wstring sPosition =
        m_element.Read(kSource, __LINE__, L"inline", {m_element.GetHandle(), std::wstring(L"position")}).AsString();
    return sPosition.empty() ? L"static" : sPosition;
}

CPageLink::Handle CHtmlElementIE::ParentHandle(int nLine) const
{
    CPageLink::Handle hParent = 0;
    const Web::CPageBridge* pBridge = m_element.Live();
    if (pBridge && pBridge->KnowsParent(m_element.GetHandle(), hParent))
        return hParent; // 0 under the document itself: no parent element
    return m_element.Read(kSource, nLine, L"rel", {m_element.GetHandle(), std::wstring(L"parentElement")}).AsInt();
}

CHtmlElementWraped::Element CHtmlElementIE::GetParentElement()
{
    return Wrap(ParentHandle(__LINE__));
}

CHtmlElementWraped::Element CHtmlElementIE::GetNextSibling()
{
    const CPageLink::Handle hParent = ParentHandle(__LINE__);
    if (!hParent)
        throw 0;
    const std::vector<Web::SPageValue> aChildren = m_element.Read(kSource, __LINE__, L"children", {hParent}).a;
    for (std::size_t i = 0; i + 1 < aChildren.size(); ++i)
        if (aChildren[i].AsInt() == m_element.GetHandle())
            return Wrap(aChildren[i + 1].AsInt());
    // The last child (or no longer a child): the integer exception the walks stop at.
    throw 0;
}

CHtmlElementWraped::Element CHtmlElementIE::GetPreviousSibling()
{
    const CPageLink::Handle hParent = ParentHandle(__LINE__);
    if (!hParent)
        return {};
    const std::vector<Web::SPageValue> aChildren = m_element.Read(kSource, __LINE__, L"children", {hParent}).a;
    for (std::size_t i = 1; i < aChildren.size(); ++i)
        if (aChildren[i].AsInt() == m_element.GetHandle())
            return Wrap(aChildren[i - 1].AsInt());
    return {};
}

std::wstring CHtmlElementIE::GetClassName()
{
    std::wstring sClass;
    if (KnownAttribute(L"class", sClass))
        return sClass;
    return m_element.Get(kSource, __LINE__, L"className").AsString();
}

CHtmlDomDocumentWrap* CHtmlElementIE::GetDocument()
{
    if (!m_element.Live())
        return nullptr;
    return new CHtmlDomDocumentWrapIE(GetNativeDocument());
}

CPageLink CHtmlElementIE::GetNativeDocument()
{
    return m_element.Live() ? m_element.With(0) : CPageLink();
}

void CHtmlElementIE::SetAttributes(const std::map<std::wstring, std::wstring>& attributes)
{
    for (const auto& [sName, sValue] : attributes)
        m_element.Queue(L"attr", {m_element.GetHandle(), sName, sValue});
}

void CHtmlElementIE::SetAttribute(const std::wstring& sName, const std::wstring& sValue)
{
    if (sName == L"class")
        m_element.Queue(L"setprop", {m_element.GetHandle(), std::wstring(L"className"), sValue});
    else if (EqualNoCase(sName, L"id"))
        m_element.Queue(L"setprop", {m_element.GetHandle(), std::wstring(L"id"), sValue});
    else
        m_element.Queue(L"attr", {m_element.GetHandle(), sName, sValue});
}

std::wstring CHtmlElementIE::GetAttribute(const std::wstring& sName)
{
    for (const auto& [sSourceName, sValue] : m_aSourceAttributes)
        if (EqualNoCase(sSourceName, sName))
            return sValue;
    if (EqualNoCase(sName, L"class"))
        return GetClassName();
    std::wstring sValue;
    if (KnownAttribute(sName, sValue))
        return sValue;
    if (EqualNoCase(sName, L"id"))
        return m_element.Get(kSource, __LINE__, L"id").AsString();
    // The page gives every attribute's value as text.
    return m_element.Read(kSource, __LINE__, L"getattr", {m_element.GetHandle(), sName}).AsString();
}

void CHtmlElementIE::SetInnerHTML(const std::wstring& sText)
{
    m_element.Queue(L"html", {m_element.GetHandle(), sText});
}

std::wstring CHtmlElementIE::GetInnerHTML()
{
    return m_element.Get(kSource, __LINE__, L"innerHTML").AsString();
}

CHtmlDomNodeWrap* CHtmlElementIE::GetDOMNode()
{
    return m_element.Live() ? new CHtmlDomNodeIE(m_element) : nullptr;
}

int CHtmlElementIE::GetSourceIndex()
{
    // The wrapper of an older document names nothing: it reads as one.
    if (m_nSourceIndex >= 0 && m_element.Live())
        return m_nSourceIndex;
    return int(m_element.Read(kSource, __LINE__, L"sourceIndex", {m_element.GetHandle()}).AsInt());
}

CStyleWrap* CHtmlElementIE::GetStyle()
{
    return m_element.Live() ? new CStyleIE(m_element) : nullptr;
}

CCurrentStyleWrap* CHtmlElementIE::GetCurrentStyle()
{
    return m_element.Live() ? new CCurrentStyleIE(m_element) : nullptr;
}

CHtmlStyleElementWraped* CHtmlElementIE::AsStyleElement()
{
    return GetTagName() == L"STYLE" ? new CHtmlStyleElementIE(m_element) : nullptr;
}

CHtmlLinkElementWraped* CHtmlElementIE::AsLinkElement()
{
    return GetTagName() == L"LINK" ? new CHtmlLinkElementIE(m_element) : nullptr;
}

CHtmlStyleSheetWrap* CHtmlStyleElementIE::GetStyleSheet()
{
    const CPageLink& element = GetLink();
    const CPageLink::Handle hSheet = element.Read(kSource, __LINE__, L"rel", {element.GetHandle(), std::wstring(L"sheet")}).AsInt();
    if (!hSheet)
        return nullptr;
    return new CHtmlStyleSheetIE(element.With(hSheet), element.Read(kSource, __LINE__, L"get", {hSheet, std::wstring(L"href")}).AsString());
}

bool CHtmlLinkElementIE::SetDisabled(bool bDisabled)
{
    m_element.Queue(L"setprop", {m_element.GetHandle(), std::wstring(L"disabled"), bDisabled});
    return true;
}

bool CHtmlLinkElementIE::IsDisabled()
{
    return m_element.Get(CHtmlElementIE::kSource, __LINE__, L"disabled").AsBool();
}

bool CHtmlElementIE::SetDisabled(bool bDisabled)
{
    m_element.Queue(L"setprop", {m_element.GetHandle(), std::wstring(L"disabled"), bDisabled});
    return true;
}

bool CHtmlElementIE::IsDisabled()
{
    return m_element.Get(kSource, __LINE__, L"disabled").AsBool();
}

bool CHtmlElementIE::IsFirstChild()
{
    const CPageLink::Handle hParent = ParentHandle(__LINE__);
    if (!hParent)
        return false;
    const std::vector<Web::SPageValue> aChildren = m_element.Read(kSource, __LINE__, L"children", {hParent}).a;
    return !aChildren.empty() && aChildren.front().AsInt() == m_element.GetHandle();
}

CPageLink::Handle CHtmlElementIE::GetChildNative(int nIndex)
{
    const std::vector<Web::SPageValue> aNodes = m_element.Read(kSource, __LINE__, L"nodes", {m_element.GetHandle()}).a;
    const int nLength = int(aNodes.size());
    if (nIndex < 0 || nIndex > nLength - 1)
        return 0;
    // The skip counter carries over between calls, so indices 0, 1, 2, ... in turn enumerate
    // the element children past the text and comment nodes between them.
    auto examined = [&](int n) { return n < nLength ? aNodes[std::size_t(n)].a : std::vector<Web::SPageValue>(); };
    for (;;)
    {
        const std::vector<Web::SPageValue> node = examined(nIndex + m_nSkip);
        const int nType = node.size() == 2 ? int(node[1].AsInt()) : 0;
        if (nType == kElementNode) // a comment is no element either
            return node[0].AsInt();
        if (nIndex + m_nSkip >= nLength)
            return 0;
        ++m_nSkip;
    }
}

bool CHtmlDomNodeIE::AppendChild(CHtmlDomNodeWrap* pNode)
{
    if (!pNode || !m_node.Live())
        return false;
    m_node.Queue(L"append", {m_node.GetHandle(), pNode->GetNative()});
    return true;
}

void CHtmlDomNodeIE::InsertBefore(CHtmlDomNodeWrap* pNew, CHtmlDomNodeWrap* pReference)
{
    if (!pNew)
        throw QM::Base::CCriticalError(std::string("SUCCEEDED(hr)"), __LINE__, kSource);
    m_node.Queue(L"insert", {m_node.GetHandle(), pNew->GetNative(), pReference ? pReference->GetNative() : 0LL});
}

CHtmlDomNodeWrap* CHtmlDomNodeIE::GetPreviousSibling()
{
    const CPageLink::Handle h =
        m_node.Read(kSource, __LINE__, L"rel", {m_node.GetHandle(), std::wstring(L"previousSibling")}).AsInt();
    return h ? new CHtmlDomNodeIE(m_node.With(h)) : nullptr;
}

CHtmlElementWraped* CHtmlDomNodeIE::GetElement()
{
    if (m_node.Live() && m_node.Get(kSource, __LINE__, L"nodeType").AsInt() != kElementNode)
        throw QM::Base::CCriticalError(std::string("SUCCEEDED(hr)"), __LINE__, kSource);
    return new CHtmlElementIE(m_node);
}

CHtmlDomNodeWrap* CHtmlDomNodeIE::GetChild(int nIndex)
{
    const std::vector<Web::SPageValue> aNodes = m_node.Read(kSource, __LINE__, L"nodes", {m_node.GetHandle()}).a;
    if (nIndex < 0 || nIndex > int(aNodes.size()) - 1 || aNodes[std::size_t(nIndex)].a.size() != 2)
        return nullptr;
    return new CHtmlDomNodeIE(m_node.With(aNodes[std::size_t(nIndex)].a[0].AsInt()));
}

} // namespace QM::PagePeek
