#pragma once
// The CSS that applies to the element selected in the page: a section per element from the
// selected one up through its ancestors, each with the rules that reach the element.
// CBufferCSSContent takes them from the page's own style sheets; CBufferCSSCodeContent from the
// CSS documents open in the editor. Both pass the panes' selection on to their fillers.

#include "PagePeek/components/Inspector/ContentManagment/Content/ContentBase.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CBufferCSSContent : public CContentStorage<CBufferCSSSectionNode>, public CContentBase
{
public:
    CBufferCSSContent() { m_sName = L"CBufferCSSContent"; }

    void CreateRootNode() override;
    std::shared_ptr<IContentNode> GetRootNode() override { return FirstNode(); }
    std::wstring Dump() override { return DumpTree(); }
    std::wstring GetContentMetaType() override { return L"CBufferCSSContent"; }
    bool IsEmpty() override { return IsTreeEmpty(); }
    // Every slot, in the order of connection.
    void NotifyBindSelected(std::shared_ptr<CNodeBind> pBind, std::wstring sReason) override
    {
        sigBindSelected(pBind, sReason);
    }

    boost::signals2::signal<void(std::shared_ptr<CNodeBind>, std::wstring)> sigBindSelected;
};

class CBufferCSSCodeContent : public CBufferCSSContent
{
public:
    CBufferCSSCodeContent() { m_sName = L"CBufferCSSCodeContent"; }
    std::wstring GetContentMetaType() override { return L"CBufferCSSCodeContent"; }
};

} // namespace QM::PagePeek
