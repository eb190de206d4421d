#pragma once
// A reader for the XML files the program writes itself (help indexes and data tables generated
// by its own tools): the elements go to a handler exactly as CXmlSaxParser hands them on, but
// the bytes are read here, without libxml2, because such a file only ever holds the plain form
// its writer makes. That form is read strictly: UTF-8, an optional declaration of version 1.0
// and encoding UTF-8, comments, white space between elements, elements whose names and
// attribute names are ASCII without a prefix, attribute values with the five predefined
// entities and character references. A file with anything else (a DOCTYPE, text, CDATA, a
// processing instruction, a namespace, another encoding) or with a fault of any kind goes to
// CXmlSaxParser whole, so that it is read, or its fault reported, exactly as there; the check
// comes before the first element is handed on, so no element is heard twice.

#include "Lib/xml/XmlSaxParser.h"

#include <functional>
#include <string>
#include <string_view>

namespace QM::XML
{

// Reads the file as CXmlSaxParser::Parse(sFile, false, pHandler) does: the same elements in the
// same order with the same names and values, and the same CXmlError for a file that cannot be
// read or is not well-formed.
void ParseWrittenXmlFile(const std::wstring& sFile, IXmlElementHandler* pHandler);
// The same in one reading instead of a check and then a reading, for a handler that keeps what
// it hears apart until the reading ends (a help index's topics): each element is handed on as it
// is read, and where the text turns out not to be of the strict form, fnForget is called, so
// that the handler drops all it heard, before libxml2 reads the file from its start.
void ParseWrittenXmlFile(const std::wstring& sFile, IXmlElementHandler* pHandler, const std::function<void()>& fnForget);

// Reads the text as CXmlSaxParser::Parse(sText, true, pHandler) does (a project file's element
// our own caches wrote): the same elements and the same CXmlError. The text taken whole is freed
// once it is known to be of the strict form, before an element is handed on, so that what the
// handler builds of a large one can have its memory.
void ParseWrittenXmlText(const std::wstring& sText, IXmlElementHandler* pHandler);
void ParseWrittenXmlText(std::wstring&& sText, IXmlElementHandler* pHandler);
// The same for the text's UTF-8 bytes (a project file's element as the project manager reads it),
// without a wide copy: the same elements and the same CXmlError as the wide text gives.
void ParseWrittenUtf8Text(std::string_view sBytes, IXmlElementHandler* pHandler);

namespace Detail
{
// Hands on the elements of a document in the strict form and answers true; answers false, having
// handed on nothing, for any other text.
bool ParseStrictXml(std::string_view sBytes, IXmlElementHandler* pHandler);
} // namespace Detail

} // namespace QM::XML
