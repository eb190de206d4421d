#include "PagePeek/components/Inspector/DOMElements/HtmlToXmlConverter.h"

#include "Lib/xml/LibxmlApi.h"
#include "Win/CodePage.h"
#include "Web/PageBridge.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cwctype>

namespace QM::PagePeek
{

using QM::XML::Detail::Libxml;

namespace
{

std::string Utf8(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

enum ENodeType
{
    kElement = 1,
    kText = 3,
    kComment = 8
};

// The element's name with its namespace prefix (what comes before ":") in lower case, since the
// engine upper-cases an HTML document's tag names; an "html:" prefix is dropped; a plain name
// stays as it is.
std::wstring QualifiedName(const std::wstring& sTag)
{
    const std::size_t nColon = sTag.find(L':');
    if (nColon == std::wstring::npos || nColon == 0)
        return sTag;
    std::wstring sScope = sTag.substr(0, nColon);
    for (wchar_t& c : sScope)
        c = wchar_t(std::towlower(c));
    if (sScope == L"html")
        return sTag.substr(nColon + 1);
    return sScope + L":" + sTag.substr(nColon + 1);
}

} // namespace

CHtmlToXmlConverter::EStatus CHtmlToXmlConverter::Convert(const Web::SPageValue& node, xmlDoc** ppDocument, bool bDeep)
{
    *ppDocument = nullptr;
    xmlDoc* pDocument = Libxml().xmlNewDoc(X("1.0"));
    if (!pDocument)
        return Fail;
    xmlNode* pNode = nullptr;
    const EStatus eStatus = ConvertNode(pDocument, node, &pNode, bDeep);
    if (pNode)
    {
        Libxml().xmlDocSetRootElement(pDocument, pNode);
        *ppDocument = pDocument;
    }
    else
        Libxml().xmlFreeDoc(pDocument);
    return eStatus;
}

CHtmlToXmlConverter::EStatus CHtmlToXmlConverter::ConvertNode(xmlDoc* pDocument, const Web::SPageValue& node,
                                                              xmlNode** ppNode, bool bDeep)
{
    *ppNode = nullptr;
    switch (node[L"t"].AsInt())
    {
    case kElement:
        return ConvertElement(pDocument, node, ppNode, bDeep);
    case kText:
        return ConvertText(pDocument, node, ppNode);
    case kComment:
        return False;
    default:
        return Fail;
    }
}

CHtmlToXmlConverter::EStatus CHtmlToXmlConverter::ConvertElement(xmlDoc* pDocument, const Web::SPageValue& node,
                                                                 xmlNode** ppNode, bool bDeep)
{
    *ppNode = nullptr;
    const std::wstring sTag = node[L"n"].AsString();
    if (node[L"t"].AsInt() != kElement || sTag.empty())
        return InvalidArg;
    xmlNode* pElement = Libxml().xmlNewDocNode(pDocument, nullptr, X(Utf8(QualifiedName(sTag))), nullptr);
    if (!pElement)
        return Fail;
    CopyAttributes(node, pElement);
    EStatus eStatus = Ok;
    if (bDeep)
        eStatus = ConvertChildren(pDocument, node, pElement);
    *ppNode = pElement;
    return eStatus;
}

void CHtmlToXmlConverter::CopyAttributes(const Web::SPageValue& node, xmlNode* pElement)
{
    // Copied from the page's last attribute to its first, so that the element's XML, and the
    // inspector's tree read from it, show the attribute set last at the top.
    const std::vector<Web::SPageValue>& aAttributes = node[L"a"].a;
    for (auto it = aAttributes.rbegin(); it != aAttributes.rend(); ++it)
    {
        if (it->a.size() != 2)
            continue;
        const std::string sName = Utf8(it->a[0].AsString());
        if (sName.empty() || Libxml().xmlValidateName(X(sName), 0) != 0)
            continue; // a name XML cannot hold (the page's parser is more lenient)
        Libxml().xmlSetProp(pElement, X(sName), X(Utf8(it->a[1].AsString())));
    }
    // A style set only by script is in the inline style, not in an attribute.
    if (!Libxml().xmlHasProp(pElement, X("style")))
    {
        const std::wstring sStyle = node[L"s"].AsString();
        if (!sStyle.empty())
            Libxml().xmlSetProp(pElement, X("style"), X(Utf8(sStyle)));
    }
}

CHtmlToXmlConverter::EStatus CHtmlToXmlConverter::ConvertChildren(xmlDoc* pDocument, const Web::SPageValue& node,
                                                                  xmlNode* pElement)
{
    const Web::SPageValue& children = node[L"c"];
    if (children.a.empty() && node[L"t"].AsInt() == kElement)
    {
        xmlNode* pText = nullptr;
        const EStatus eStatus = ConvertElementText(pDocument, node, &pText);
        if (pText)
            Libxml().xmlAddChild(pElement, pText);
        return eStatus;
    }
    for (const Web::SPageValue& child : children.a)
    {
        xmlNode* pChild = nullptr;
        EStatus eStatus = Ok;
        switch (child[L"t"].AsInt())
        {
        case kElement:
            eStatus = ConvertElement(pDocument, child, &pChild, true);
            break;
        case kText:
            eStatus = ConvertText(pDocument, child, &pChild);
            break;
        case kComment:
            continue;
        default:
            eStatus = Fail;
            break;
        }
        if (pChild)
            Libxml().xmlAddChild(pElement, pChild);
        if (eStatus < 0)
            return eStatus;
    }
    return Ok;
}

CHtmlToXmlConverter::EStatus CHtmlToXmlConverter::ConvertElementText(xmlDoc* pDocument, const Web::SPageValue& node,
                                                                     xmlNode** ppNode)
{
    *ppNode = nullptr;
    const std::wstring sText = node[L"x"].AsString();
    if (sText.empty())
        return Ok; // an empty text node would only turn <br/> into <br></br>
    *ppNode = Libxml().xmlNewDocText(pDocument, X(Utf8(sText)));
    return *ppNode ? Ok : Fail;
}

CHtmlToXmlConverter::EStatus CHtmlToXmlConverter::ConvertText(xmlDoc* pDocument, const Web::SPageValue& node,
                                                              xmlNode** ppNode)
{
    *ppNode = nullptr;
    const Web::SPageValue& value = node[L"v"];
    if (value.eType != Web::SPageValue::EType::String)
        return Ok;
    *ppNode = Libxml().xmlNewDocText(pDocument, X(Utf8(value.s)));
    return *ppNode ? Ok : Fail;
}

std::wstring CHtmlToXmlConverter::Serialize(xmlDoc* pDocument)
{
    if (!pDocument)
        return {};
    xmlChar* pText = nullptr;
    int nSize = 0;
    Libxml().xmlDocDumpMemoryEnc(pDocument, &pText, &nSize, "UTF-8");
    std::string sText(pText ? reinterpret_cast<const char*>(pText) : "", pText ? std::size_t(nSize) : 0);
    Libxml().Free(pText);
    return Win::FromUtf8(sText);
}

std::wstring CHtmlToXmlConverter::ToXml(const Web::SPageValue& root)
{
    xmlDoc* pDocument = nullptr;
    Convert(root, &pDocument, true);
    const std::wstring sXml = Serialize(pDocument);
    if (pDocument)
        Libxml().xmlFreeDoc(pDocument);
    return sXml;
}

} // namespace QM::PagePeek
