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

} // namespace QM::XML
