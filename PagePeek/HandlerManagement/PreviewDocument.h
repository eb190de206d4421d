#pragma once
// The preview's object for the document of one frame: it holds the frame's inspector. Until the
// inspector is there, the inspector adapters of plug-ins that wait for it are kept here.

#include <memory>
#include <vector>

namespace QM::PagePeek
{

class CHTMLCodeInspectingHandler;
class IInspector;

class CPreviewDocument
{
public:
    CPreviewDocument();
    virtual ~CPreviewDocument();
    CPreviewDocument(const CPreviewDocument&) = delete;
    CPreviewDocument& operator=(const CPreviewDocument&) = delete;

    // Null while the frame has no inspector.
    virtual IInspector* GetInspector();

    // Keeps the adapter alive until the inspector is ready, and as long as this frame lives.
    void HoldInspectorHandler(std::shared_ptr<CHTMLCodeInspectingHandler> pHandler);
    std::size_t GetHeldInspectorHandlerCount() const { return m_vWaiting.size(); }

private:
    IInspector* m_pInspector = nullptr;
    std::vector<std::shared_ptr<CHTMLCodeInspectingHandler>> m_vWaiting;
};

} // namespace QM::PagePeek
