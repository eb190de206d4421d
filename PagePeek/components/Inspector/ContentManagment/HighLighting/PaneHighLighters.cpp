#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/ScopeExit.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterException.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"
#include "PagePeek/components/Ui/BrowserBase.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::PagePeek
{

// ---- CHTMLCodeContentHighLighter ------------------------------------------------------------

void CHTMLCodeContentHighLighter::HighLight(std::shared_ptr<IContentNode> pNode, const std::wstring&)
{
    // The source pane's own navigation: its caret is where the user put it.
    if (m_pNavigators && m_pOwnNavigator && m_pNavigators->GetInProgress() == m_pOwnNavigator)
        return;
    auto* pCode = dynamic_cast<CHTMLCodeContentNode*>(pNode.get());
    if (!pCode || pCode->GetNodeMetaType() != L"CHTMLCodeContentNode")
        throw CHighLighterException(L"pNewNode->GetNodeMetaType() != CHTMLCodeContentNode", 58, kSource);
    const CodePosition position = pCode->GetCodeIterator();
    if (!position)
        return;
    QM::Editor::IViewEdit* pViewEdit = m_pView ? m_pView->GetViewEdit() : nullptr;
    Check(pViewEdit != nullptr, "pViewEdit != NULL", 71, kSource);
    const QM::SyntaxParser::SSemanticTreeNode& entry = position->data;
    QM::Editor::IDocBuffer* pBuffer = pViewEdit->GetDocBuffer();
    if (entry.m_ptStart.y < 0 || entry.m_ptStart.y >= pBuffer->GetLinesCount())
        return;
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(0, entry.m_ptStart.y);
    // Past the tag's name; a short line ends the caret's way at its end.
    const int nColumn = std::min(entry.m_ptStart.x + int(entry.m_sName.size()) + 2, at.GetCurLineLength());
    at.SetPos(std::max(nColumn, 0), entry.m_ptStart.y);
    SelectRange(QM::Editor::SViewRange(*pViewEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)));
}

void CHTMLCodeContentHighLighter::SelectRange(const QM::Editor::SViewRange& range)
{
    QM::Editor::IViewEdit* pViewEdit = m_pView ? m_pView->GetViewEdit() : nullptr;
    Check(pViewEdit != nullptr, "pViewEdit != NULL", 71, kSource);
    QM::Editor::ITextProcessor* pProcessor = pViewEdit->GetTextProcessor();
    pProcessor->GetSelection()->SetSel(range, true);
    pProcessor->GetVisible()->EnsureSelectionVisible(0);
}

// ---- CHTMLDOMContentHighLighter -------------------------------------------------------------

CHTMLDOMContentHighLighter::~CHTMLDOMContentHighLighter()
{
    m_aRefresh.clear();
}

void CHTMLDOMContentHighLighter::SetContent(CHTMLDOMContent* pContent)
{
    m_pDomContent = pContent;
    CContentHighLighter::SetContent(pContent);
}

void CHTMLDOMContentHighLighter::ConnectRefresh(boost::signals2::signal<void()>& source)
{
    m_aRefresh.emplace_back(source.connect(boost::bind(&CHTMLDOMContentHighLighter::Refresh, this)));
}

void CHTMLDOMContentHighLighter::Refresh()
{
    if (!m_pLastNode)
        return;
    // The frame follows the element where the new layout put it; the reader's place stays.
    m_bRefreshing = true;
    const QM::Base::CScopeExit done([this] { m_bRefreshing = false; });
    HighLight(m_pLastNode, L"");
}

void CHTMLDOMContentHighLighter::RemoveOverlay()
{
    if (!m_pOverlay)
        return;
    const std::shared_ptr<CHtmlElementWraped> pOverlay = std::move(m_pOverlay);
    m_pOverlay.reset();
    if (const std::shared_ptr<CHtmlElementWraped> pParent = std::move(m_pOverlayParent))
        pParent->RemoveChild(pOverlay);
}

void CHTMLDOMContentHighLighter::HighLight(std::shared_ptr<IContentNode> pNode, const std::wstring&)
{
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument =
        m_pDomContent ? m_pDomContent->GetDocument() : nullptr;
    // The old frame's removal, the scroll and the new frame are queued for the page: sent as the
    // highlight ends, whichever way it ends, they show now. Left queued they went with the next
    // question to the page, the next move's, which took the frame out again in the same batch:
    // the page never drew one, and scrolled one move late.
    const QM::Base::CScopeExit send(
        [&]
        {
            if (pDocument)
                pDocument->SendQueued();
        });
    RemoveOverlay();
    const Win::RECT client = m_pView ? m_pView->GetBrowserRect() : Win::RECT{};
    const bool bFromOtherPane =
        !m_bRefreshing && (!m_pNavigators || m_pNavigators->GetInProgress() != m_pOwnNavigator);
    auto* pPageNode = dynamic_cast<CHTMLDOMContentNode*>(pNode.get());
    if (!pPageNode || pPageNode->GetNodeMetaType() != L"CHTMLDOMContentNode")
        throw CHighLighterException(L"pNewNode->GetNodeMetaType() != CHTMLDOMContentNode", 142, kSource);
    const std::shared_ptr<CHtmlElementWraped> pElement = pPageNode->GetElement();
    if (!pElement)
        return;
    const std::wstring sTag = pElement->GetTagName();
    if (CompareNoCase(sTag, L"HTML") == 0 || pElement->GetClassName() == L"ElementHighLighter")
        return;

    const bool bLoose =
        m_pDomContent && m_pDomContent->GetDocTypeText().find(L"loose.dtd") != std::wstring::npos;
    const bool bBody = CompareNoCase(sTag, L"BODY") == 0;
    // The frame is placed where the page lays the element out as the queued commands run, not
    // where the view's paced reports last saw the page (a page written a moment ago still had the
    // last one's size, which cut the frame to nothing). Pointing at the page needs no scroll; a
    // navigation from the source brings the element in.
    m_pOverlay = pElement->CreateHighlighter();
    if (m_pOverlay)
    {
        pElement->PlaceFrame(*m_pOverlay, client, bLoose, bBody, bFromOtherPane);
        if (const std::shared_ptr<CHtmlElementWraped> pParent = pDocument ? pDocument->GetBody() : nullptr)
        {
            pParent->AppendChild(m_pOverlay);
            m_pOverlayParent = pParent;
        }
    }
    m_pLastNode = std::move(pNode);
}

} // namespace QM::PagePeek
