#pragma once
// Text written into XML: the five characters with a meaning in markup
// ('&', '<', '>', '\'', '"') as their entities, so the text fits both element
// content and attribute values in either quote.

#include <string>
#include <string_view>

namespace QM::XML
{

std::wstring EscapeXml(std::wstring_view sText);
// The same for UTF-8 text.
std::string EscapeXml(std::string_view sText);
// Appends EscapeXml of the text's UTF-8 form to sOut (for markup built in UTF-8 piece by piece).
void AppendEscapedXml(std::string& sOut, std::wstring_view sText);

// Text for an attribute value that every reader gives back as it was written:
// the markup characters as entities (the apostrophe only when bApostrophe is
// set, for writers that leave it as it is), tab, line feed and carriage return
// as character references (a reader turns them into blanks otherwise), and the
// characters XML 1.0 cannot carry at all left out (one of them would make the
// whole file ill-formed).
std::wstring EscapeXmlAttribute(std::wstring_view sText, bool bApostrophe = true);
// Appends the same in UTF-8 to sOut (for markup written in UTF-8 piece by piece).
void AppendEscapedXmlAttribute(std::string& sOut, std::wstring_view sText, bool bApostrophe = true);
// Appends the same to sOut (for wide markup written piece by piece).
void AppendEscapedXmlAttribute(std::wstring& sOut, std::wstring_view sText, bool bApostrophe = true);

// The text as one CDATA section ("<![CDATA[" ... "]]>"), closed after "]]" and opened again
// before ">" wherever the text holds "]]>", so that a reader gives the text back unchanged.
std::wstring WrapInCData(std::wstring_view sText);

} // namespace QM::XML
