#pragma once
// The page's HTML code as the HTML pane shows it: a node per element of the source's semantic
// tree, read in XML mode so that attributes have nodes of their own.

#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CHTMLCodeContent : public CCodeContentOver<CCodeContentFly, CHTMLCodeContentNode>
{
public:
    // The maker's owner object is kept for it, never used here.
    explicit CHTMLCodeContent(void* pOwner) : m_pOwner(pOwner) { m_sName = L"HTMLCodeContent"; }

    void CreateRootNode() override;
    std::wstring GetContentMetaType() override { return L"CHTMLCodeContent"; }
    // CNotValidWrapedElementException for a position on no element.
    std::shared_ptr<CContentNodeImpl> CreateNode(CodePosition position) override;

    void* GetOwner() const { return m_pOwner; }
    // The text of the document type the code starts with ("html" of "<!DOCTYPE html>"), as its
    // filler last found it; empty for none.
    const std::wstring& GetDocTypeText() const { return m_sDocType; }
    void SetDocTypeText(std::wstring sText) { m_sDocType = std::move(sText); }

private:
    void* m_pOwner;
    std::wstring m_sDocType;
};

} // namespace QM::PagePeek
