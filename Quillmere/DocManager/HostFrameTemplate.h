#pragma once
// What the main frame needs of the host's document template to show a document in a second
// window ("Clone to other view"): a new frame for an open document, made visible.

namespace Win
{
class CWnd;
}

namespace QM::SDK
{

class IChildFrame;
class IDocument;
class IStandartView;

class IHostFrameTemplate
{
public:
    // A new frame with a view of the document, after its initial update (shown and active);
    // null when none could be made.
    virtual IChildFrame* CreateFrameFor(IDocument* pDocument) = 0;
    // A text view with a document of its own inside a frame whose document is another kind:
    // the document is saved by the frame's document. The view is a child of pParent, after its
    // initial update; null when none could be made (a template without text views).
    virtual IStandartView* CreateAuxiliaryView(IChildFrame* /*pFrame*/, Win::CWnd* /*pParent*/)
    {
        return nullptr;
    }

protected:
    virtual ~IHostFrameTemplate() = default;
};

} // namespace QM::SDK
