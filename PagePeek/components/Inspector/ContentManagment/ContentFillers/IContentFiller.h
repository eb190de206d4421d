#pragma once
// A content filler builds the node tree of one content (its destination) from a source: the
// content's own semantic tree, or the node tree of another content. The content filler manager
// owns the fillers and runs them when their source changed. The operations keep the order the
// fillers are built against.

#include <memory>
#include <string>

namespace QM::PagePeek
{

class IContent;
class IContentNode;

class IContentFiller
{
public:
    virtual ~IContentFiller() = default;
    // Drops the binds the filler made for the nodes of its destination.
    virtual void Unbind() = 0;
    // Clears the destination's tree below its root and fills it again; the root.
    virtual std::shared_ptr<IContentNode> Refill() = 0;
    // The content whose change makes the filler run.
    virtual IContent* GetSourceContent() = 0;
    virtual IContent* GetDestContent() = 0;
    virtual std::wstring GetName() = 0;
    // After every refresh pass of the filler's manager, whether it ran or not.
    virtual void OnRefreshDone() = 0;
    // The path of the document the frame shows; only a filler that reloads from it keeps it.
    virtual void SetDocumentPath(const std::wstring& sPath) = 0;
};

} // namespace QM::PagePeek
