#pragma once
// The XML of the debugger's messages: escaping of attribute values and a strict reader of the
// small documents the two ends exchange (elements with attributes, text, CDATA sections, the
// five predefined entities and numeric character references; no declaration, DTD, comment or
// processing instruction). The reader never reaches outside the text it is given.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::DbgChannel
{

// & < > " ' as entities; every other byte as it is (UTF-8 passes unchanged).
std::string EscapeXml(std::string_view text);
// The inverse of EscapeXml, and numeric references (decimal and hex) as UTF-8. False for a
// malformed or unknown reference, or a code point that XML does not allow.
bool UnescapeXml(std::string_view text, std::string& out);

// A file name, the bytes the system names the file by, as an attribute value that both ends read
// back to those bytes: EscapeXml's entities; tab, line feed and carriage return as character
// references (a reader turns them into blanks otherwise); and each byte that is not part of a
// character XML can carry (bytes that are not UTF-8, the other control characters) as the
// character reference of U+10FF00 plus the byte. A character of that range in the name goes byte
// by byte the same way, so that every name comes back as it was.
std::string EscapeFileName(std::string_view name);
// The bytes of a file name as a reader gives its attribute (references resolved, in UTF-8): each
// character of U+10FF00 to U+10FFFF back to its byte; everything else as it is.
std::string UnescapeFileName(std::string_view text);

struct SXmlElement
{
    std::string sName;
    std::vector<std::pair<std::string, std::string>> aAttributes; // unescaped values, in order
    std::vector<SXmlElement> aChildren;
    std::string sText; // the text of the element and its descendants, unescaped, CDATA included
    // Where the element stands in the document: its whole markup, and its content between the
    // start tag and the end tag (empty for an empty-element tag).
    std::size_t nBegin = 0, nEnd = 0;
    std::size_t nContentBegin = 0, nContentEnd = 0;

    // The value of the attribute, or nullptr when the element has none of that name.
    const std::string* FindAttribute(std::string_view name) const;
};

// Elements nested deeper than this are refused, so a hostile text cannot exhaust the stack.
constexpr int kMaxXmlDepth = 32;

// Reads a document of exactly one root element, with nothing but white space around it. False
// with a short reason when the text is not such a document.
bool ParseXml(std::string_view text, SXmlElement& root, std::string& sError);

} // namespace QM::DbgChannel
