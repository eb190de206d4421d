#include "PagePeek/HandlerManagement/PreviewDocument.h"

#include "PagePeek/HandlerManagement/InspectorManager.h"
#include "PagePeek/components/Inspector/Inspector.h"

namespace QM::PagePeek
{

CPreviewDocument::CPreviewDocument() = default;

CPreviewDocument::~CPreviewDocument()
{
    // The adapters may outlive the frame (the inspector manager keeps them until their document
    // closes): they let go of the panes before the panes go.
    for (const std::shared_ptr<CHTMLCodeInspectingHandler>& pHandler : m_vWaiting)
        pHandler->DetachInspector();
    m_pInspector.reset();
}

IInspector* CPreviewDocument::GetInspector()
{
    return m_pInspector.get();
}

void CPreviewDocument::SetInspector(std::unique_ptr<CInspector> pInspector)
{
    for (const std::shared_ptr<CHTMLCodeInspectingHandler>& pHandler : m_vWaiting)
        pHandler->DetachInspector();
    m_pInspector = std::move(pInspector);
    m_bReady = false;
    if (m_pInspector)
        m_pInspector->sigInspectorReady.connect([this] { m_bReady = true; });
}

void CPreviewDocument::HoldInspectorHandler(std::shared_ptr<CHTMLCodeInspectingHandler> pHandler)
{
    if (!pHandler)
        return;
    m_vWaiting.push_back(pHandler);
    if (!m_pInspector)
        return;
    CInspector* pInspector = m_pInspector.get();
    if (m_bReady)
        pHandler->OnInspectorStarted(pInspector);
    else
        m_pInspector->sigInspectorReady.connect(
            [pInspector, pWeak = std::weak_ptr<CHTMLCodeInspectingHandler>(pHandler)]
            {
                if (const std::shared_ptr<CHTMLCodeInspectingHandler> p = pWeak.lock())
                    p->OnInspectorStarted(pInspector);
            });
}

} // namespace QM::PagePeek
