#include "Lib/xml/XmlParser.h"

#include "Interface/Base/Exception.h"
#include "Lib/xml/LibxmlSetup.h"
#include "Lib/xml/XmlEscape.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace QM::XML
{

namespace
{

const wchar_t* const kInvalidFormat = L"Invalid xml format";
// What a selection on a reader without a document reports: the document has
// no root element to start from.
const wchar_t* const kNoDocument = L"Invalid pointer";

// References to internal entities are expanded in the tree after parsing, once
// CEntityExpansionCheck has bounded how much text that produces.
using Detail::IgnoreStructuredError;
using Detail::InitLibxml;
using Detail::Libxml;
using Detail::kParseOptions;

struct SParserCtxtDeleter
{
    void operator()(xmlParserCtxtPtr p) const { Libxml().xmlFreeParserCtxt(p); }
};
struct SXPathContextDeleter
{
    void operator()(xmlXPathContextPtr p) const { Libxml().xmlXPathFreeContext(p); }
};
struct SXPathObjectDeleter
{
    void operator()(xmlXPathObjectPtr p) const { Libxml().xmlXPathFreeObject(p); }
};
struct SXmlCharDeleter
{
    void operator()(xmlChar* p) const { Libxml().Free(p); }
};
struct SBufferDeleter
{
    void operator()(xmlBufferPtr p) const { Libxml().xmlBufferFree(p); }
};

// The next node of a walk over the element tree below the root, in document
// order, without recursion (a document may be as deep as the parser allows).
xmlNodePtr NextInTree(xmlNodePtr pNode, bool bDescend)
{
    if (bDescend && pNode->type == XML_ELEMENT_NODE && pNode->children)
        return pNode->children;
    while (pNode && !pNode->next)
    {
        pNode = pNode->parent;
        if (pNode && pNode->type != XML_ELEMENT_NODE)
            return nullptr; // back at the document node
    }
    return pNode ? pNode->next : nullptr;
}

// How much text references to internal entities may add to a document. The
// parser stops the classic exponential bombs itself, but without substitution
// it lets through documents whose many references to one large entity would
// blow up once expanded. The rule follows libxml2's own amplification limit: the expanded
// text may be up to ten times the document, with an allowance for small
// documents.
constexpr std::size_t kExpansionRatio = 10;
constexpr std::size_t kExpansionAllowance = 1u << 20;

class CEntityExpansionCheck
{
public:
    CEntityExpansionCheck(xmlDocPtr pDoc, std::size_t nLimit) : m_pDoc(pDoc), m_nLimit(nLimit) {}

    // Whether every entity reference of the document together expands to no
    // more than the limit. Each entity is measured once, so the check is
    // linear in the document and its declarations.
    bool Check()
    {
        std::size_t nTotal = 0;
        xmlNodePtr pNode = Libxml().xmlDocGetRootElement(m_pDoc);
        while (pNode)
        {
            if (pNode->type == XML_ENTITY_REF_NODE)
                nTotal = Add(nTotal, EntitySize(pNode->name, 0));
            else if (pNode->type == XML_ELEMENT_NODE)
                for (xmlAttrPtr pAttr = pNode->properties; pAttr; pAttr = pAttr->next)
                    nTotal = Add(nTotal, RefsInList(pAttr->children, 0));
            if (nTotal > m_nLimit)
                return false;
            pNode = NextInTree(pNode, true);
        }
        return true;
    }

private:
    // Entities and elements nest at most as deep as the parser allows; deeper
    // means a loop the parser did not see, and the whole expansion is refused.
    static constexpr int kMaxDepth = 512;
    static constexpr std::size_t kInProgress = static_cast<std::size_t>(-1);

    std::size_t Add(std::size_t a, std::size_t b) const
    {
        return (a > m_nLimit || b > m_nLimit - a) ? m_nLimit + 1 : a + b;
    }

    // The text a reference to the named entity expands to. Only internal
    // general entities expand; external ones are never loaded and add nothing.
    std::size_t EntitySize(const xmlChar* pName, int nDepth)
    {
        xmlEntityPtr pEntity = Libxml().xmlGetDocEntity(m_pDoc, pName);
        if (!pEntity)
            return 0;
        if (pEntity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
            return 1;
        if (pEntity->etype != XML_INTERNAL_GENERAL_ENTITY)
            return 0;
        auto it = m_sizes.find(pEntity);
        if (it != m_sizes.end())
            return it->second == kInProgress ? m_nLimit + 1 : it->second;
        if (nDepth > kMaxDepth)
            return m_nLimit + 1;

        m_sizes[pEntity] = kInProgress;
        if (!pEntity->children && pEntity->content)
            BuildContent(pEntity);
        const std::size_t nSize = ListSize(pEntity->children, nDepth + 1);
        m_sizes[pEntity] = nSize;
        return nSize;
    }

    // The parser builds an entity's nodes when it meets a reference in
    // content; one met only inside an attribute may still have none. They are
    // built here the way libxml2 builds them for attribute values, so that
    // measuring and expanding both work from the nodes.
    static void BuildContent(xmlEntityPtr pEntity)
    {
        xmlNodePtr pList = Libxml().xmlStringGetNodeList(pEntity->doc, pEntity->content);
        if (!pList)
            return;
        pEntity->children = pList;
        pEntity->owner = 1; // freed with the entity
        for (xmlNodePtr p = pList; p; p = p->next)
        {
            p->parent = reinterpret_cast<xmlNodePtr>(pEntity);
            pEntity->last = p;
        }
    }

    // The size of a node list with every reference in it expanded.
    std::size_t ListSize(xmlNodePtr pList, int nDepth)
    {
        std::size_t nSize = 0;
        for (xmlNodePtr p = pList; p && nSize <= m_nLimit; p = p->next)
        {
            if (p->type == XML_ENTITY_REF_NODE)
                nSize = Add(nSize, EntitySize(p->name, nDepth));
            else
            {
                nSize = Add(nSize, 1);
                if (p->content)
                    nSize = Add(nSize, std::strlen(reinterpret_cast<const char*>(p->content)));
                if (p->type == XML_ELEMENT_NODE)
                {
                    if (nDepth > kMaxDepth)
                        return m_nLimit + 1;
                    nSize = Add(nSize, ListSize(p->children, nDepth + 1));
                    for (xmlAttrPtr pAttr = p->properties; pAttr; pAttr = pAttr->next)
                        nSize = Add(nSize, ListSize(pAttr->children, nDepth + 1));
                }
            }
        }
        return nSize;
    }

    // Only what the references in a list add (an attribute's own text is part
    // of the document already).
    std::size_t RefsInList(xmlNodePtr pList, int nDepth)
    {
        std::size_t nSize = 0;
        for (xmlNodePtr p = pList; p; p = p->next)
            if (p->type == XML_ENTITY_REF_NODE)
                nSize = Add(nSize, EntitySize(p->name, nDepth));
        return nSize;
    }

    xmlDocPtr m_pDoc;
    std::size_t m_nLimit;
    std::unordered_map<xmlEntityPtr, std::size_t> m_sizes;
};

// Puts the node list in place of pOld (which is freed). Returns the first node
// put in, or what follows pOld when the list is empty.
xmlNodePtr ReplaceWithList(xmlNodePtr pOld, xmlNodePtr pList)
{
    if (!pList)
    {
        // Nothing replaces it: continue with its next sibling, or above.
        xmlNodePtr pNext = NextInTree(pOld, false);
        Libxml().xmlUnlinkNode(pOld);
        Libxml().xmlFreeNode(pOld);
        return pNext;
    }
    xmlNodePtr pParent = pOld->parent;
    xmlNodePtr pLast = pList;
    for (xmlNodePtr p = pList; p; p = p->next)
    {
        p->parent = pParent;
        pLast = p;
    }
    pList->prev = pOld->prev;
    pLast->next = pOld->next;
    if (pOld->prev)
        pOld->prev->next = pList;
    else if (pParent)
        pParent->children = pList;
    if (pOld->next)
        pOld->next->prev = pLast;
    else if (pParent)
        pParent->last = pLast;
    pOld->prev = pOld->next = nullptr;
    pOld->parent = nullptr;
    Libxml().xmlFreeNode(pOld);
    return pList;
}

// Replaces every reference to an internal entity by the entity's content, so
// that text, markup and XPath (whose comparisons do not look into references)
// all see the same characters. CEntityExpansionCheck has bounded the result.
// References to external or undeclared entities stay: they have no content,
// since nothing outside the document is ever loaded.
void ExpandInternalEntities(xmlDocPtr pDoc)
{
    bool bExpanded = false;
    xmlNodePtr pNode = Libxml().xmlDocGetRootElement(pDoc);
    while (pNode)
    {
        if (pNode->type == XML_ELEMENT_NODE)
        {
            for (xmlAttrPtr pAttr = pNode->properties; pAttr; pAttr = pAttr->next)
            {
                bool bHasRef = false;
                for (xmlNodePtr p = pAttr->children; p && !bHasRef; p = p->next)
                    bHasRef = p->type == XML_ENTITY_REF_NODE;
                if (!bHasRef)
                    continue;
                std::unique_ptr<xmlChar, SXmlCharDeleter> value(
                    Libxml().xmlNodeListGetString(pDoc, pAttr->children, 1));
                xmlNodePtr pOldChildren = pAttr->children;
                pAttr->children = pAttr->last = nullptr;
                Libxml().xmlFreeNodeList(pOldChildren);
                if (value)
                    Libxml().xmlAddChild(reinterpret_cast<xmlNodePtr>(pAttr), Libxml().xmlNewDocText(pDoc, value.get()));
            }
        }
        else if (pNode->type == XML_ENTITY_REF_NODE)
        {
            xmlEntityPtr pEntity = Libxml().xmlGetDocEntity(pDoc, pNode->name);
            if (pEntity && (pEntity->etype == XML_INTERNAL_GENERAL_ENTITY ||
                            pEntity->etype == XML_INTERNAL_PREDEFINED_ENTITY))
            {
                xmlNodePtr pCopy = nullptr;
                if (pEntity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
                    pCopy = Libxml().xmlNewDocText(pDoc, pEntity->content);
                else if (pEntity->children)
                    pCopy = Libxml().xmlDocCopyNodeList(pDoc, pEntity->children);
                bExpanded = true;
                // The copies are walked in turn: references nested in them expand too.
                pNode = ReplaceWithList(pNode, pCopy);
                continue;
            }
        }
        pNode = NextInTree(pNode, true);
    }

    if (!bExpanded)
        return;
    // Text that an expansion split into pieces is one text node again, as if
    // the document had held the characters themselves.
    for (pNode = Libxml().xmlDocGetRootElement(pDoc); pNode;)
    {
        if (pNode->type == XML_TEXT_NODE && pNode->next && pNode->next->type == XML_TEXT_NODE &&
            pNode->name == pNode->next->name)
        {
            xmlNodePtr pNext = pNode->next;
            Libxml().xmlNodeAddContent(pNode, pNext->content);
            Libxml().xmlUnlinkNode(pNext);
            Libxml().xmlFreeNode(pNext);
            continue;
        }
        pNode = NextInTree(pNode, true);
    }
}

[[noreturn]] void ThrowInvalidFormat()
{
    throw CXmlError(kInvalidFormat, __LINE__, __FILE__);
}

// Parses the bytes; nullptr when they are not a well-formed document.
xmlDocPtr ParseBytes(const std::string& bytes, const char* pUrl, const char* pEncoding, int nExtraOptions)
{
    InitLibxml();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;

    std::unique_ptr<xmlParserCtxt, SParserCtxtDeleter> ctxt(Libxml().xmlNewParserCtxt());
    if (!ctxt)
        throw CXmlError(L"Out of memory", __LINE__, __FILE__);
    ctxt->sax->serror = IgnoreStructuredError;

    xmlDocPtr pDoc = Libxml().xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), pUrl,
                                       pEncoding, kParseOptions | nExtraOptions);
    // A prefix without a declaration makes the document unusable for
    // selections, so namespace errors count as malformed too.
    if (pDoc && (!ctxt->wellFormed || !ctxt->nsWellFormed || !Libxml().xmlDocGetRootElement(pDoc)))
    {
        Libxml().xmlFreeDoc(pDoc);
        pDoc = nullptr;
    }
    if (!pDoc)
        return nullptr;

    const std::size_t nLimit = std::max(kExpansionAllowance, bytes.size() * kExpansionRatio);
    if (!CEntityExpansionCheck(pDoc, nLimit).Check())
    {
        Libxml().xmlFreeDoc(pDoc);
        return nullptr;
    }
    ExpandInternalEntities(pDoc);
    return pDoc;
}

std::wstring FromXmlChars(const xmlChar* p)
{
    return p ? Win::FromUtf8(reinterpret_cast<const char*>(p)) : std::wstring();
}

// libxml2 error texts end with a line feed.
std::wstring ErrorText(const xmlError& error, const wchar_t* pFallback)
{
    std::string sText = error.message ? error.message : "";
    while (!sText.empty() && (sText.back() == '\n' || sText.back() == '\r'))
        sText.pop_back();
    return sText.empty() ? std::wstring(pFallback) : Win::FromUtf8(sText);
}

// The URI of a namespace node. Without entity substitution libxml2 keeps an
// ampersand of a declaration's value as "&#38;" (it writes the value back
// unescaped, so the reference keeps the markup valid); the reader gives the
// character itself.
std::string NamespaceUri(xmlNsPtr pNs)
{
    const std::string_view sHref = pNs->href ? reinterpret_cast<const char*>(pNs->href) : "";
    std::string sUri;
    sUri.reserve(sHref.size());
    for (std::size_t i = 0; i < sHref.size();)
    {
        if (sHref.compare(i, 5, "&#38;") == 0)
        {
            sUri += '&';
            i += 5;
        }
        else
            sUri += sHref[i++];
    }
    return sUri;
}

std::wstring NodeText(xmlNodePtr pNode)
{
    // The namespace nodes XPath returns are xmlNs records dressed as nodes.
    if (pNode->type == XML_NAMESPACE_DECL)
        return Win::FromUtf8(NamespaceUri(reinterpret_cast<xmlNsPtr>(pNode)));
    std::unique_ptr<xmlChar, SXmlCharDeleter> content(Libxml().xmlNodeGetContent(pNode));
    return FromXmlChars(content.get());
}

// The node's markup in UTF-8, as libxml2 writes it.
std::string NodeMarkupBytes(xmlDocPtr pDoc, xmlNodePtr pNode)
{
    if (pNode->type == XML_NAMESPACE_DECL)
    {
        auto pNs = reinterpret_cast<xmlNsPtr>(pNode);
        std::string sMarkup = "xmlns";
        if (pNs->prefix)
            sMarkup += std::string(":") + reinterpret_cast<const char*>(pNs->prefix);
        sMarkup += "=\"";
        sMarkup += EscapeXml(NamespaceUri(pNs));
        sMarkup += '"';
        return sMarkup;
    }

    std::unique_ptr<xmlBuffer, SBufferDeleter> buffer(Libxml().xmlBufferCreate());
    if (!buffer)
        throw CXmlError(L"Out of memory", __LINE__, __FILE__);
    // No indentation added: the markup is the node as the document holds it.
    if (Libxml().xmlNodeDump(buffer.get(), pDoc, pNode, 0, 0) < 0)
        throw CXmlError(L"Cannot serialize the node", __LINE__, __FILE__);
    std::string sMarkup(reinterpret_cast<const char*>(Libxml().xmlBufferContent(buffer.get())),
                        static_cast<std::size_t>(Libxml().xmlBufferLength(buffer.get())));
    // An attribute is written the way it stands inside its element, after a
    // space; its markup is name="value" alone.
    if (pNode->type == XML_ATTRIBUTE_NODE && !sMarkup.empty() && sMarkup.front() == ' ')
        sMarkup.erase(0, 1);
    return sMarkup;
}

std::wstring NodeMarkup(xmlDocPtr pDoc, xmlNodePtr pNode)
{
    return Win::FromUtf8(NodeMarkupBytes(pDoc, pNode));
}

void CollectXPathError(void* pUser, xmlErrorPtr pError)
{
    auto pText = static_cast<std::wstring*>(pUser);
    if (pText->empty() && pError)
        *pText = ErrorText(*pError, L"Invalid XPath expression");
}

using XPathContextPtr = std::unique_ptr<xmlXPathContext, SXPathContextDeleter>;
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, SXPathObjectDeleter>;

// A context for expressions over the document, starting at its root element.
XPathContextPtr NewContext(xmlDocPtr pDoc, std::wstring& sError)
{
    if (!pDoc)
        throw CXmlError(kNoDocument, __LINE__, __FILE__);
    xmlNodePtr pRoot = Libxml().xmlDocGetRootElement(pDoc);
    if (!pRoot)
        throw CXmlError(kNoDocument, __LINE__, __FILE__);
    XPathContextPtr ctxt(Libxml().xmlXPathNewContext(pDoc));
    if (!ctxt)
        throw CXmlError(L"Out of memory", __LINE__, __FILE__);
    ctxt->error = CollectXPathError;
    ctxt->userData = &sError;
    ctxt->node = pRoot;
    return ctxt;
}

struct SXPathCompExprDeleter
{
    void operator()(xmlXPathCompExprPtr p) const { Libxml().xmlXPathFreeCompExpr(p); }
};
using XPathCompExprPtr = std::unique_ptr<xmlXPathCompExpr, SXPathCompExprDeleter>;

// The result of an evaluation, which must be a node set. Never returns nullptr.
XPathObjectPtr RequireNodeSet(xmlXPathObjectPtr pResult, const std::wstring& sError)
{
    XPathObjectPtr result(pResult);
    if (!result)
        throw CXmlError(sError.empty() ? std::wstring(L"Invalid XPath expression") : sError, __LINE__,
                        __FILE__);
    if (result->type != XPATH_NODESET)
        throw CXmlError(L"Expression does not return a DOM node.", __LINE__, __FILE__);
    return result;
}

// Evaluates the expression from the context's node. Never returns nullptr.
XPathObjectPtr Evaluate(xmlXPathContextPtr pCtxt, const std::wstring& xpath, std::wstring& sError)
{
    const std::string sExpr = Win::ToUtf8(xpath);
    return RequireNodeSet(Libxml().xmlXPathEval(reinterpret_cast<const xmlChar*>(sExpr.c_str()), pCtxt), sError);
}

// The expression compiled once, to be evaluated at many nodes. Never returns nullptr.
XPathCompExprPtr Compile(xmlXPathContextPtr pCtxt, const std::wstring& xpath, std::wstring& sError)
{
    const std::string sExpr = Win::ToUtf8(xpath);
    XPathCompExprPtr compiled(Libxml().xmlXPathCtxtCompile(pCtxt, reinterpret_cast<const xmlChar*>(sExpr.c_str())));
    if (!compiled)
        throw CXmlError(sError.empty() ? std::wstring(L"Invalid XPath expression") : sError, __LINE__, __FILE__);
    return compiled;
}

// Evaluates the expression from the root element. Never returns nullptr.
XPathObjectPtr Select(xmlDocPtr pDoc, const std::wstring& xpath)
{
    std::wstring sError;
    XPathContextPtr ctxt = NewContext(pDoc, sError);
    return Evaluate(ctxt.get(), xpath, sError);
}

// The first node of a selection; null when it holds none. A namespace node is the selection's
// own copy: it lives as long as the selection.
xmlNodePtr FirstSelected(const XPathObjectPtr& result)
{
    xmlNodeSetPtr pNodes = result->nodesetval;
    return pNodes && pNodes->nodeNr > 0 ? pNodes->nodeTab[0] : nullptr;
}

} // namespace

CXmlParser::CXmlParser()
{
    InitLibxml();
}

CXmlParser::~CXmlParser()
{
    if (m_pDoc)
        Libxml().xmlFreeDoc(m_pDoc);
}

namespace
{

// What the cut of one element learns as the parser reads the document.
struct SCutState
{
    xmlParserCtxtPtr pCtxt = nullptr;
    std::string_view bytes;
    std::string_view sRoot;
    std::string_view sName;
    int nDepth = 0;
    bool bRootMatches = false;
    // Something the bytes alone cannot answer for: the DOM decides.
    bool bUnsure = false;
    std::size_t nStart = std::string_view::npos;
    std::size_t nEnd = std::string_view::npos;
};

SCutState& CutState(void* pCtx)
{
    return *static_cast<SCutState*>(static_cast<xmlParserCtxtPtr>(pCtx)->_private);
}

void GiveUpCut(SCutState& state)
{
    state.bUnsure = true;
    Libxml().xmlStopParser(state.pCtxt);
}

bool IsName(const xmlChar* p, std::string_view sName)
{
    return p && std::string_view(reinterpret_cast<const char*>(p)) == sName;
}

// Offsets into the bytes hold only while the parser reads them as they stand.
bool ReadsBytesAsTheyStand(xmlParserCtxtPtr pCtxt)
{
    return pCtxt->input && (!pCtxt->input->buf || !pCtxt->input->buf->encoder);
}

void OnCutDocumentType(void* pCtx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    GiveUpCut(CutState(pCtx));
}

void OnCutStart(void* pCtx, const xmlChar* pLocal, const xmlChar*, const xmlChar* pUri, int nNamespaces, const xmlChar**, int,
                int, const xmlChar**)
{
    SCutState& state = CutState(pCtx);
    if (state.bUnsure)
        return;
    ++state.nDepth;
    if (state.nDepth == 1)
    {
        // A namespace in scope of the element would be declared outside its markup.
        if (nNamespaces > 0)
            return GiveUpCut(state);
        state.bRootMatches = !pUri && IsName(pLocal, state.sRoot);
        return;
    }
    if (state.nDepth != 2 || !state.bRootMatches || state.nStart != std::string_view::npos || pUri || !IsName(pLocal, state.sName))
        return;
    // The parser stands at the start tag's ">" or "/>"; its "<" is the last one before (a tag
    // holds no "<", not even in its values).
    const long nAt = Libxml().xmlByteConsumed(state.pCtxt);
    if (!ReadsBytesAsTheyStand(state.pCtxt) || nAt <= 0 || static_cast<std::size_t>(nAt) > state.bytes.size())
        return GiveUpCut(state);
    const std::size_t nLt = state.bytes.rfind('<', static_cast<std::size_t>(nAt) - 1);
    const std::size_t nAfterName = nLt + 1 + state.sName.size();
    if (nLt == std::string_view::npos || state.bytes.compare(nLt + 1, state.sName.size(), state.sName) != 0 ||
        nAfterName >= state.bytes.size() || !(std::strchr(" \t\r\n/>", state.bytes[nAfterName]) && state.bytes[nAfterName]))
        return GiveUpCut(state);
    state.nStart = nLt;
}

void OnCutEnd(void* pCtx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    SCutState& state = CutState(pCtx);
    if (state.bUnsure)
        return;
    if (state.nDepth == 2 && state.nStart != std::string_view::npos && state.nEnd == std::string_view::npos)
    {
        // The parser stands just past the end tag's ">" (or the empty tag's "/>").
        const long nAt = Libxml().xmlByteConsumed(state.pCtxt);
        if (!ReadsBytesAsTheyStand(state.pCtxt) || nAt <= 0 || static_cast<std::size_t>(nAt) <= state.nStart ||
            static_cast<std::size_t>(nAt) > state.bytes.size() || state.bytes[static_cast<std::size_t>(nAt) - 1] != '>')
            return GiveUpCut(state);
        state.nEnd = static_cast<std::size_t>(nAt);
    }
    --state.nDepth;
}

} // namespace

std::optional<std::string> CutChildElement(std::string bytes, std::string_view sRoot, std::string_view sName)
{
    // A byte order mark or UTF-16 would move the parser's offsets off the bytes.
    if (bytes.empty() || bytes.front() != '<' || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    InitLibxml();
    // Only elements and a document type are heard; no document is built.
    xmlSAXHandler sax;
    Detail::PrepareElementSax(sax);
    sax.startDocument = nullptr;
    sax.endDocument = nullptr;
    sax.internalSubset = OnCutDocumentType;
    sax.externalSubset = OnCutDocumentType;
    sax.startElementNs = OnCutStart;
    sax.endElementNs = OnCutEnd;

    // In pieces, as the event reader gives a large document: the parser keeps no copy of it all.
    constexpr std::size_t kPiece = 64 * 1024;
    const std::size_t nFirst = std::min<std::size_t>(4, bytes.size());
    std::unique_ptr<xmlParserCtxt, SParserCtxtDeleter> pCtxt(
        Libxml().xmlCreatePushParserCtxt(&sax, nullptr, bytes.data(), static_cast<int>(nFirst), nullptr));
    if (!pCtxt)
        throw CXmlError(L"Out of memory", __LINE__, __FILE__);
    Libxml().xmlCtxtUseOptions(pCtxt.get(), kParseOptions);
    SCutState state;
    state.pCtxt = pCtxt.get();
    state.bytes = bytes;
    state.sRoot = sRoot;
    state.sName = sName;
    pCtxt->_private = &state;
    for (std::size_t nAt = nFirst; nAt < bytes.size() && !state.bUnsure && pCtxt->wellFormed;)
    {
        const std::size_t nSize = std::min(kPiece, bytes.size() - nAt);
        Libxml().xmlParseChunk(pCtxt.get(), bytes.data() + nAt, static_cast<int>(nSize), 0);
        nAt += nSize;
    }
    if (!state.bUnsure && pCtxt->wellFormed)
        Libxml().xmlParseChunk(pCtxt.get(), nullptr, 0, 1);
    if (pCtxt->myDoc)
    {
        Libxml().xmlFreeDoc(pCtxt->myDoc);
        pCtxt->myDoc = nullptr;
    }
    if (state.bUnsure || !pCtxt->wellFormed || !pCtxt->nsWellFormed || !ReadsBytesAsTheyStand(pCtxt.get()))
        return std::nullopt;
    if (state.nStart == std::string_view::npos)
        return std::string();
    if (state.nEnd == std::string_view::npos)
        return std::nullopt;
    bytes.resize(state.nEnd);
    bytes.erase(0, state.nStart);
    return bytes;
}

void CXmlParser::Load(const std::wstring& source, bool isFile)
{
    // The old document goes first: a failed load leaves the reader empty
    // rather than answering from a document the caller meant to replace.
    if (m_pDoc)
    {
        Libxml().xmlFreeDoc(m_pDoc);
        m_pDoc = nullptr;
    }

    if (isFile)
    {
        std::string bytes;
        try
        {
            bytes = Win::ReadWholeFile(source);
        }
        catch (const Win::CSystemError&)
        {
            // A folder, an unreadable or vanished file: nothing to parse.
            ThrowInvalidFormat();
        }
        // The file's bytes decide their encoding (byte order mark, XML declaration).
        const std::string sUrl = Win::ToUtf8(source);
        m_pDoc = ParseBytes(bytes, sUrl.c_str(), nullptr, 0);
    }
    else
    {
        // The text is already characters: an encoding named in its XML
        // declaration no longer applies.
        m_pDoc = ParseBytes(Win::ToUtf8(source), nullptr, "UTF-8", XML_PARSE_IGNORE_ENC);
    }
    if (!m_pDoc)
        ThrowInvalidFormat();
}

void CXmlParser::LoadLargeText(const std::wstring& text)
{
    if (m_pDoc)
    {
        Libxml().xmlFreeDoc(m_pDoc);
        m_pDoc = nullptr;
    }
    m_pDoc = ParseBytes(Win::ToUtf8(text), nullptr, "UTF-8", XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    if (!m_pDoc)
        ThrowInvalidFormat();
}

void CXmlParser::LoadBytes(const std::string& bytes)
{
    if (m_pDoc)
    {
        Libxml().xmlFreeDoc(m_pDoc);
        m_pDoc = nullptr;
    }
    // The bytes decide their encoding (byte order mark, XML declaration; UTF-8 without).
    m_pDoc = ParseBytes(bytes, nullptr, nullptr, 0);
    if (!m_pDoc)
        ThrowInvalidFormat();
}

void CXmlParser::LoadFile(const std::wstring& path)
{
    if (!Win::FileExists(path))
        throw CXmlError(L"Invalid File Path!!!", __LINE__, __FILE__);
    Load(path, true);
}

std::wstring CXmlParser::GetNodeString(const std::wstring& xpath, bool text) const
{
    const auto result = Select(m_pDoc, xpath);
    xmlNodePtr pNode = FirstSelected(result);
    if (!pNode)
        return std::wstring();
    return text ? NodeText(pNode) : NodeMarkup(m_pDoc, pNode);
}

std::string CXmlParser::GetNodeXmlUtf8(const std::wstring& xpath) const
{
    const auto result = Select(m_pDoc, xpath);
    xmlNodePtr pNode = FirstSelected(result);
    return pNode ? NodeMarkupBytes(m_pDoc, pNode) : std::string();
}

std::wstring CXmlParser::GetNodeText(const std::wstring& xpath) const
{
    return GetNodeString(xpath, true);
}

void CXmlParser::GetNodeStrings(std::vector<std::wstring>& out, const std::wstring& xpath, bool text) const
{
    auto result = Select(m_pDoc, xpath);
    xmlNodeSetPtr pNodes = result->nodesetval;
    if (!pNodes)
        return;
    // Built aside, so that a failure half-way leaves out as it was.
    std::vector<std::wstring> strings;
    strings.reserve(static_cast<std::size_t>(pNodes->nodeNr));
    for (int i = 0; i < pNodes->nodeNr; ++i)
    {
        xmlNodePtr pNode = pNodes->nodeTab[i];
        if (!pNode)
            continue;
        strings.push_back(text ? NodeText(pNode) : NodeMarkup(m_pDoc, pNode));
    }
    out.insert(out.end(), std::make_move_iterator(strings.begin()), std::make_move_iterator(strings.end()));
}

} // namespace QM::XML

namespace QM::XML
{

void CXmlParser::GetNodeFields(std::vector<std::vector<std::wstring>>& out, const std::wstring& xpath,
                               const std::vector<std::wstring>& aFields) const
{
    std::wstring sError;
    XPathContextPtr ctxt = NewContext(m_pDoc, sError);
    XPathObjectPtr result = Evaluate(ctxt.get(), xpath, sError);
    xmlNodeSetPtr pNodes = result->nodesetval;
    if (!pNodes || pNodes->nodeNr <= 0)
        return;
    // Each field is compiled once for all the nodes (a file cache has one node per file).
    std::vector<XPathCompExprPtr> aCompiled;
    aCompiled.reserve(aFields.size());
    for (const std::wstring& sField : aFields)
        aCompiled.push_back(Compile(ctxt.get(), sField, sError));
    // Built aside, so that a failure half-way leaves out as it was.
    std::vector<std::vector<std::wstring>> rows;
    rows.reserve(static_cast<std::size_t>(pNodes->nodeNr));
    for (int i = 0; i < pNodes->nodeNr; ++i)
    {
        xmlNodePtr pNode = pNodes->nodeTab[i];
        if (!pNode)
            continue;
        // Each field is read where the node stands, so the namespaces declared around it apply.
        std::vector<std::wstring> row;
        row.reserve(aFields.size());
        for (const XPathCompExprPtr& pCompiled : aCompiled)
        {
            ctxt->node = pNode;
            XPathObjectPtr field = RequireNodeSet(Libxml().xmlXPathCompiledEval(pCompiled.get(), ctxt.get()), sError);
            xmlNodeSetPtr pField = field->nodesetval;
            row.push_back(pField && pField->nodeNr > 0 && pField->nodeTab[0] ? NodeText(pField->nodeTab[0])
                                                                              : std::wstring());
        }
        rows.push_back(std::move(row));
    }
    out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

} // namespace QM::XML

namespace QM::XML
{

bool CXmlParser::AddXmlToNodes(const std::wstring& xpath, const std::wstring& markup)
{
    return AddUtf8XmlToNodes(xpath, Win::ToUtf8(markup));
}

bool CXmlParser::AddUtf8XmlToNodes(const std::wstring& xpath, const std::string& utf8Markup)
{
    // Without a dictionary every name and text of the parsed nodes is their own, so the nodes
    // can move into this document instead of being copied (the markup can be megabytes).
    xmlDocPtr pSource = ParseBytes(utf8Markup, nullptr, "UTF-8", XML_PARSE_IGNORE_ENC | XML_PARSE_NODICT);
    if (!pSource)
        return false;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> source(pSource, [](xmlDocPtr p) { Libxml().xmlFreeDoc(p); });
    xmlNodePtr pFirst = Libxml().xmlDocGetRootElement(pSource);
    auto result = Select(m_pDoc, xpath);
    xmlNodeSetPtr pNodes = result->nodesetval;
    if (!pFirst || !pNodes || pNodes->nodeNr <= 0)
        return false;
    auto isTarget = [](xmlNodePtr pTarget)
    { return pTarget && (pTarget->type == XML_ELEMENT_NODE || pTarget->type == XML_DOCUMENT_NODE); };
    int nLast = pNodes->nodeNr - 1;
    while (nLast >= 0 && !isTarget(pNodes->nodeTab[nLast]))
        --nLast;
    // Nodes that point into their own document (entities of its DTD, the "xml" namespace it
    // declares on demand) are copied, never moved.
    const bool bMovable = !pSource->intSubset && !pSource->extSubset && !pSource->oldNs;
    for (int i = 0; i <= nLast; ++i)
    {
        xmlNodePtr pTarget = pNodes->nodeTab[i];
        if (!isTarget(pTarget))
            continue;
        if (i == nLast && bMovable)
        {
            Libxml().xmlUnlinkNode(pFirst);
            Libxml().xmlSetTreeDoc(pFirst, m_pDoc);
            if (!Libxml().xmlAddChild(pTarget, pFirst))
            {
                Libxml().xmlFreeNode(pFirst);
                throw CXmlError(L"Cannot append the node", __LINE__, __FILE__);
            }
            break;
        }
        xmlNodePtr pCopy = Libxml().xmlDocCopyNode(pFirst, m_pDoc, 1);
        if (!pCopy)
            throw CXmlError(L"Out of memory", __LINE__, __FILE__);
        if (!Libxml().xmlAddChild(pTarget, pCopy))
        {
            Libxml().xmlFreeNode(pCopy);
            throw CXmlError(L"Cannot append the node", __LINE__, __FILE__);
        }
    }
    return true;
}

bool CXmlParser::RemoveNodes(const std::wstring& xpath)
{
    auto result = Select(m_pDoc, xpath);
    xmlNodeSetPtr pNodes = result->nodesetval;
    if (!pNodes)
        return true;
    xmlNodePtr pRoot = Libxml().xmlDocGetRootElement(m_pDoc);
    // Collected first: freeing a node frees its subtree, which later entries of the set may
    // lie in.
    std::vector<xmlNodePtr> aRemove;
    for (int i = 0; i < pNodes->nodeNr; ++i)
    {
        xmlNodePtr pNode = pNodes->nodeTab[i];
        if (!pNode || pNode == pRoot || pNode->type == XML_NAMESPACE_DECL || pNode->type == XML_DOCUMENT_NODE)
            continue;
        bool bInside = false;
        for (xmlNodePtr pUp = pNode->parent; pUp && !bInside; pUp = pUp->parent)
            bInside = std::find(aRemove.begin(), aRemove.end(), pUp) != aRemove.end();
        if (!bInside)
            aRemove.push_back(pNode);
    }
    for (xmlNodePtr pNode : aRemove)
    {
        if (pNode->type == XML_ATTRIBUTE_NODE)
        {
            Libxml().xmlRemoveProp(reinterpret_cast<xmlAttrPtr>(pNode));
            continue;
        }
        Libxml().xmlUnlinkNode(pNode);
        Libxml().xmlFreeNode(pNode);
    }
    return true;
}

std::string CXmlParser::ToBytes() const
{
    if (!m_pDoc)
        throw CXmlError(L"Not initialized parser", __LINE__, __FILE__);
    xmlChar* pText = nullptr;
    int nSize = 0;
    Libxml().xmlDocDumpFormatMemoryEnc(m_pDoc, &pText, &nSize, "UTF-8", 1);
    if (!pText || nSize < 0)
        throw CXmlError(L"Cannot serialize the document", __LINE__, __FILE__);
    std::unique_ptr<xmlChar, SXmlCharDeleter> text(pText);
    return std::string(reinterpret_cast<const char*>(pText), static_cast<std::size_t>(nSize));
}

void CXmlParser::Save(const std::wstring& path) const
{
    const std::string bytes = ToBytes();
    try
    {
        Win::WriteFileAtomic(path, bytes);
    }
    catch (const Win::CSystemError& e)
    {
        throw CXmlError(L"Cannot write " + path + L": " + Win::FromUtf8(e.what()), __LINE__, __FILE__);
    }
}

} // namespace QM::XML
