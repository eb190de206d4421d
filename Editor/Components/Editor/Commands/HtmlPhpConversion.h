#pragma once
// HTML to PHP output statements and back: the text of "HTML To PHP" and
// "PHP To HTML".

#include <string>

namespace QM::Editor
{

// The text as PHP statements of the construct ("print" or "echo"): one
// `construct "text";` for the whole text, or with bWholeBlock false one
// `construct "line\n";` and a line break per line (the part after the last
// line break too, even when empty). Inside the double-quoted strings "\",
// '"' and "$" are escaped, so that the generated PHP prints the text as it
// stands and never runs what looks like a variable or a call in it.
std::wstring ConvertHtmlToPhp(const std::wstring& sText, const std::wstring& sConstruct, bool bWholeBlock);

// Every `print "..." ;` or `echo "...";` statement in the text becomes the
// text of its string, unescaped in one left-to-right pass ("\n" pairs are
// dropped; "\\", "\"", "\$" and "\'" give their second character); the text
// between statements stays. sConstruct is not used.
std::wstring ConvertPhpToHtml(const std::wstring& sText, const std::wstring& sConstruct);

} // namespace QM::Editor
