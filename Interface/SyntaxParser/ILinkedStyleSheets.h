#pragma once
// The style sheets HTML pages link: the code structure keeps which page links which
// sheet, and opens a sheet it sees for the first time so that its selectors are known.

#include <string>

namespace QM::SyntaxParser
{

class ILinkedStyleSheets
{
public:
    // sLink as written in the page, resolved against the page's folder.
    virtual void AddLinkedStyleSheet(const std::wstring& sDocPath, const std::wstring& sLink) = 0;

protected:
    virtual ~ILinkedStyleSheets() = default;
};

} // namespace QM::SyntaxParser
