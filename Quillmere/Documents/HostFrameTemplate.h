#pragma once
// What the main frame needs of the host's document template to show a document in a second
// window ("Clone to other view"): a new frame for an open document, made visible.

namespace QM::SDK
{

class IChildFrame;
class IDocument;

class IHostFrameTemplate
{
public:
    // A new frame with a view of the document, after its initial update (shown and active);
    // null when none could be made.
    virtual IChildFrame* CreateFrameFor(IDocument* pDocument) = 0;

protected:
    virtual ~IHostFrameTemplate() = default;
};

} // namespace QM::SDK
