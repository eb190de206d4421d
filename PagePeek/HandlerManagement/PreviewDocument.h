#pragma once
// The preview's object for the document of one frame: it holds the frame's inspector, and the
// inspector adapters of plug-ins, which join the inspector once it is ready.

#include <memory>
#include <vector>

namespace QM::PagePeek
{

class CHTMLCodeInspectingHandler;
class CInspector;
class IInspector;

class CPreviewDocument
{
public:
    CPreviewDocument();
    // The adapters leave the inspector, then it goes.
    virtual ~CPreviewDocument();
    CPreviewDocument(const CPreviewDocument&) = delete;
    CPreviewDocument& operator=(const CPreviewDocument&) = delete;

    // Null while the frame has no inspector.
    virtual IInspector* GetInspector();
    CInspector* GetInspectorImpl() const { return m_pInspector.get(); }
    // Owned from now on; adapters held from now on join it when it is ready.
    void SetInspector(std::unique_ptr<CInspector> pInspector);

    // Keeps the adapter alive as long as this frame lives; it joins the inspector at its
    // sigInspectorReady (at once when the inspector was ready before).
    void HoldInspectorHandler(std::shared_ptr<CHTMLCodeInspectingHandler> pHandler);
    std::size_t GetHeldInspectorHandlerCount() const { return m_vWaiting.size(); }

private:
    std::vector<std::shared_ptr<CHTMLCodeInspectingHandler>> m_vWaiting;
    std::unique_ptr<CInspector> m_pInspector;
    bool m_bReady = false;
};

} // namespace QM::PagePeek
