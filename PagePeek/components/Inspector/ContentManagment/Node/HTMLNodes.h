#pragma once
// The nodes of the two HTML panes: a tag of the page's code (over its node in the HTML semantic
// tree) and an element of the page as the browser built it (over its element wrapper).

#include "PagePeek/components/Inspector/ContentManagment/Node/ContentNode.h"

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CHtmlElementWraped;

class CHTMLCodeContentNode : public CCodeContentNode
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Node\\HTMLNodes";

    // A node that is no root needs a position on an element (kinds 1, 2, 3 and 8 of the HTML
    // tree): CNotValidWrapedElementException otherwise. A root takes an empty position.
    CHTMLCodeContentNode(CodePosition position, int nRoot, bool bSkipChildren = false);

    std::wstring GetNodeMetaType() override { return L"CHTMLCodeContentNode"; }
    // The semantic node's name, then the indent.
    std::wstring Dump(std::wstring sIndent) override;
};

class CHTMLDOMContentNode : public CContentNodeImpl
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Node\\HTMLNodes";

    // A node that is no root needs an element: CNotValidWrapedElementException otherwise.
    CHTMLDOMContentNode(std::shared_ptr<CHtmlElementWraped> pElement, int nRoot);

    std::wstring GetNodeMetaType() override { return L"CHTMLDOMContentNode"; }
    // The element's source index, the page's own number for it; 0 without an element.
    ContentBindKey GetBindKey() override;
    // The element's tag name as the page gives it; the indent is not used.
    std::wstring Dump(std::wstring sIndent) override;
    // CNotValidWrapedElementException for a node without an element.
    std::shared_ptr<CHtmlElementWraped> GetElement() const;

private:
    std::shared_ptr<CHtmlElementWraped> m_pElement;
};

} // namespace QM::PagePeek
