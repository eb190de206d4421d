#pragma once
// The HTML elements that never have content. One table serves two uses: a completion entry
// writes these as empty elements; the element and pair trees treat them, and "option", whose
// end tag may be left out as well, as elements that close by themselves (so that one option
// does not swallow the next). Names in lower case: HTML names ignore case.

#include <set>
#include <string>

namespace QM::SyntaxParser
{

// The 16 elements without content.
const std::set<std::wstring>& HtmlEmptyElements();
// Those and "option": the elements the trees close by themselves.
const std::set<std::wstring>& HtmlVoidElements();

} // namespace QM::SyntaxParser
