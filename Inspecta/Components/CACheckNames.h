#pragma once
// The names the HTML and CSS checks take for known: the code model's HTML element names (its
// members getter's element list), the attributes its HTML tables allow on each element, and its
// CSS property names. Read once on the user-interface thread, where the code model's tables live,
// and shared unchanged by every check thread: a check never asks the code model itself.

#include <map>
#include <memory>
#include <set>
#include <string>

namespace QM::SyntaxParser
{
class ICodeStructure;
}

namespace QM::Inspecta
{

struct SCACheckNames
{
    // The element names as the lists give them (lower case), with "jdoc:include" and the two
    // elements of foreign content, "svg" and "math".
    std::set<std::wstring> htmlElements;
    // For each element of the HTML tables (its name lower-cased): the attributes allowed on it,
    // the global and event attributes among them.
    std::map<std::wstring, std::set<std::wstring>> attributesOf;
    // The element names a selector may name: the HTML element names, and "from" and "to" of the
    // keyframe rules when there are any.
    std::set<std::wstring> cssElements;
    // The property names of the CSS table, and "size" (the page rule's).
    std::set<std::wstring> cssProperties;

    // Whether the code model's element list had names: before its definition tables are read
    // it has none, and the names are read again for the next check.
    bool bComplete = false;
};

// Reads the names from the code model; empty lists where it has none. User-interface thread.
std::shared_ptr<const SCACheckNames> ReadCheckNames(QM::SyntaxParser::ICodeStructure* pStructure);

} // namespace QM::Inspecta
