#include "Synx/Components/Semantic/VoidElements.h"

namespace QM::SyntaxParser
{

const std::set<std::wstring>& HtmlEmptyElements()
{
    static const std::set<std::wstring> s_names = {L"area",  L"base",    L"basefont", L"bgsound",
                                                   L"br",    L"col",     L"frame",    L"hr",
                                                   L"img",   L"input",   L"isindex",  L"link",
                                                   L"meta",  L"nextid",  L"param",    L"wbr"};
    return s_names;
}

const std::set<std::wstring>& HtmlVoidElements()
{
    static const std::set<std::wstring> s_names = []
    {
        std::set<std::wstring> names = HtmlEmptyElements();
        names.insert(L"option");
        return names;
    }();
    return s_names;
}

} // namespace QM::SyntaxParser
