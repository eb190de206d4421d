#include "PagePeek/HandlerManagement/PreviewDocument.h"

#include "PagePeek/HandlerManagement/InspectorManager.h"

namespace QM::PagePeek
{

CPreviewDocument::CPreviewDocument() = default;

CPreviewDocument::~CPreviewDocument() = default;

IInspector* CPreviewDocument::GetInspector()
{
    return m_pInspector;
}

void CPreviewDocument::HoldInspectorHandler(std::shared_ptr<CHTMLCodeInspectingHandler> pHandler)
{
    if (pHandler)
        m_vWaiting.push_back(std::move(pHandler));
}

} // namespace QM::PagePeek
