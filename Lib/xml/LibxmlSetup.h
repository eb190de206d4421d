#pragma once
// What both XML readers set up the same way in libxml2 (for their sources only).

#include "Lib/xml/LibxmlApi.h"

namespace QM::XML::Detail
{

// libxml2 opened and its global tables made (once for the process); CXmlError when the library
// cannot be opened.
inline void InitLibxml()
{
    Libxml();
}

// Reading options for every document. Documents come from outside (projects,
// downloads, plug-in data), so nothing is fetched: no network, no external
// DTD, and no entity substitution by the parser, because substitution is what
// makes libxml2 load external entities. No XML_PARSE_HUGE: libxml2's own
// limits on depth, text size and entity amplification stay in force.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Faults are reported by the readers themselves, so libxml2's own report is
// swallowed here rather than printed on stderr or passed to a handler someone
// else may have installed for the thread.
inline void IgnoreStructuredError(void*, xmlErrorPtr) {}

// A SAX2 handler that hears elements alone (startElementNs and endElementNs, for the reader to
// set): no text, comments or instructions, and no error reports, libxml2's own included; the
// rest of libxml2's SAX2 defaults (entity declarations, the internal subset) stay as they are.
inline void PrepareElementSax(xmlSAXHandler& sax)
{
    sax = xmlSAXHandler{};
    Libxml().xmlSAXVersion(&sax, 2);
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.cdataBlock = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
    sax.serror = IgnoreStructuredError;
    sax.error = nullptr;
    sax.warning = nullptr;
}

} // namespace QM::XML::Detail
