#pragma once
// Converts the page's live DOM, as the page bridge serialises it (the "tree" read: elements with
// the attributes set on them, inline style and children, text nodes, comments left out), into a
// libxml2 document: the page as it stands, which may differ from its source (scripts change it,
// the engine repairs bad markup).
//
// Every step answers a status, as the conversion's callers expect: Ok, False for a node that
// yields nothing (a comment), Fail for a node of another type, which stops the conversion of the
// rest of its parent's children (what was converted stays), InvalidArg for a node that is no
// element where one is needed.

#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace Web
{
struct SPageValue;
}

namespace QM::PagePeek
{

class CHtmlToXmlConverter
{
public:
    enum EStatus
    {
        Ok = 0,
        False = 1,
        Fail = -1,
        InvalidArg = -2
    };

    // Makes a new document, converts the node into it and appends the result as the document's
    // child; the caller frees *ppDocument with xmlFreeDoc (null when nothing was made).
    static EStatus Convert(const Web::SPageValue& node, _xmlDoc** ppDocument, bool bDeep);
    static EStatus ConvertNode(_xmlDoc* pDocument, const Web::SPageValue& node, _xmlNode** ppNode, bool bDeep);
    static EStatus ConvertElement(_xmlDoc* pDocument, const Web::SPageValue& node, _xmlNode** ppNode, bool bDeep);
    static void CopyAttributes(const Web::SPageValue& node, _xmlNode* pElement);
    static EStatus ConvertChildren(_xmlDoc* pDocument, const Web::SPageValue& node, _xmlNode* pElement);
    static EStatus ConvertElementText(_xmlDoc* pDocument, const Web::SPageValue& node, _xmlNode** ppNode);
    static EStatus ConvertText(_xmlDoc* pDocument, const Web::SPageValue& node, _xmlNode** ppNode);

    // The document's XML text (libxml2's serialisation); empty for no document.
    static std::wstring Serialize(_xmlDoc* pDocument);
    // The whole conversion of a serialised tree to XML text; empty when nothing was made.
    static std::wstring ToXml(const Web::SPageValue& root);
};

} // namespace QM::PagePeek
