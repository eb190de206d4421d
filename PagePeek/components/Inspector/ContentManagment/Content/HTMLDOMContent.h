#pragma once
// The element tree of the page shown in the browser pane: each node wraps one page element.

#include "PagePeek/components/Inspector/ContentManagment/Content/ContentBase.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CHtmlDomDocumentWrap;
class CHTMLDOMContentNavigator;

class CHTMLDOMContent : public CContentBase, public CContentStorage<CHTMLDOMContentNode>
{
public:
    // The navigator of the DOM pane and the maker's owner object are kept for the maker, never
    // used nor freed here.
    CHTMLDOMContent(CHTMLDOMContentNavigator* pNavigator, void* pOwner);

    void CreateRootNode() override;
    std::shared_ptr<IContentNode> GetRootNode() override { return FirstNode(); }
    std::wstring Dump() override { return DumpTree(); }
    std::wstring GetContentMetaType() override { return L"CHTMLDOMContent"; }
    bool IsEmpty() override { return IsTreeEmpty(); }

    // The page's document; an empty pointer empties it.
    void SetDocument(std::shared_ptr<CHtmlDomDocumentWrap> pDocument) { m_pDocument = std::move(pDocument); }
    std::shared_ptr<CHtmlDomDocumentWrap> GetDocument() const { return m_pDocument; }
    CHTMLDOMContentNavigator* GetNavigator() const { return m_pNavigator; }
    void* GetOwner() const { return m_pOwner; }
    const std::wstring& GetDocTypeText() const { return m_sDocType; }
    void SetDocTypeText(std::wstring sText) { m_sDocType = std::move(sText); }

private:
    std::shared_ptr<CHtmlDomDocumentWrap> m_pDocument;
    CHTMLDOMContentNavigator* m_pNavigator;
    void* m_pOwner;
    std::wstring m_sDocType;
};

} // namespace QM::PagePeek
