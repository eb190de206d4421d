#pragma once
// libxml2's functions, reached through the library opened at the first document read or written
// instead of at the program's start: a start reads no XML, and linked at load time libxml2 cost
// every start its loading, its relocations and some 290 KB of its pages. For the readers here and
// the few other places that build documents with libxml2 itself.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

namespace QM::XML::Detail
{

// Every function of libxml2 the program calls.
#define QM_LIBXML_FUNCTIONS(X)                                                                      \
    X(xmlAddChild)                                                                                 \
    X(xmlBufferContent)                                                                            \
    X(xmlBufferCreate)                                                                             \
    X(xmlBufferFree)                                                                               \
    X(xmlBufferLength)                                                                             \
    X(xmlByteConsumed)                                                                             \
    X(xmlCreatePushParserCtxt)                                                                     \
    X(xmlCtxtGetLastError)                                                                         \
    X(xmlCtxtReadMemory)                                                                           \
    X(xmlCtxtUseOptions)                                                                           \
    X(xmlDocCopyNode)                                                                              \
    X(xmlDocCopyNodeList)                                                                          \
    X(xmlDocDumpFormatMemoryEnc)                                                                   \
    X(xmlDocDumpMemoryEnc)                                                                         \
    X(xmlDocGetRootElement)                                                                        \
    X(xmlDocSetRootElement)                                                                        \
    X(xmlFreeDoc)                                                                                  \
    X(xmlFreeNode)                                                                                 \
    X(xmlFreeNodeList)                                                                             \
    X(xmlFreeParserCtxt)                                                                           \
    X(xmlGetDocEntity)                                                                             \
    X(xmlHasProp)                                                                                  \
    X(xmlInitParser)                                                                               \
    X(xmlNewDoc)                                                                                   \
    X(xmlNewDocNode)                                                                               \
    X(xmlNewDocText)                                                                               \
    X(xmlNewParserCtxt)                                                                            \
    X(xmlNodeAddContent)                                                                           \
    X(xmlNodeDump)                                                                                 \
    X(xmlNodeGetContent)                                                                           \
    X(xmlNodeListGetString)                                                                        \
    X(xmlParseChunk)                                                                               \
    X(xmlRemoveProp)                                                                               \
    X(xmlSAXVersion)                                                                               \
    X(xmlSetProp)                                                                                  \
    X(xmlSetTreeDoc)                                                                               \
    X(xmlStopParser)                                                                               \
    X(xmlStringGetNodeList)                                                                        \
    X(xmlUnlinkNode)                                                                               \
    X(xmlValidateName)                                                                             \
    X(xmlXPathCompiledEval)                                                                        \
    X(xmlXPathCtxtCompile)                                                                         \
    X(xmlXPathEval)                                                                                \
    X(xmlXPathFreeCompExpr)                                                                        \
    X(xmlXPathFreeContext)                                                                         \
    X(xmlXPathFreeObject)                                                                          \
    X(xmlXPathNewContext)

struct SLibxml
{
#define QM_LIBXML_MEMBER(name) decltype(&::name) name = nullptr;
    QM_LIBXML_FUNCTIONS(QM_LIBXML_MEMBER)
#undef QM_LIBXML_MEMBER
    // libxml2's deallocator, a variable of the library (what its xmlFree names).
    xmlFreeFunc* pFree = nullptr;

    void Free(void* p) const { (*pFree)(p); }
};

// The functions, libxml2 opened and its parser initialised at the first call (once for the
// process: the library stays loaded and xmlCleanupParser is never called, since other code in the
// process may still use it). CXmlError when the library or one of its functions cannot be found;
// a later call tries again.
const SLibxml& Libxml();

} // namespace QM::XML::Detail
