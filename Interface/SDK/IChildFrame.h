#pragma once
// A document window of the tabbed interface as components see it.
//
// Only the part that documents and the document manager use is declared so far; the frame's
// toolbars, splitter, commands, grid and list controls and its remaining signals come with the
// child frame itself.

#include "Interface/Base/IBase.h"

#include <boost/signals2/signal.hpp>

namespace QM::SDK
{

class IDocument;
class IMainFrame;
class IStandartView;
class IView;

class IChildFrame : public QM::Base::IBase
{
public:
    boost::signals2::signal<void(IChildFrame*)> sigActivated;
    boost::signals2::signal<void(IChildFrame*)> sigDeactivated;
    // At every activation change of the frame, before it is handled: the Ctrl key's state
    // (non-zero while it is held).
    boost::signals2::signal<void(int)> sigBeforeActivation;
    boost::signals2::signal<void(IChildFrame*)> sigDestroyed;
    boost::signals2::signal<void(IChildFrame*)> sigDestroying;

    virtual void RecalcLayout() = 0;
    // Comes to the front only while the frame is visible (a hidden frame stays hidden).
    virtual void ActivateFrame(int nShow) = 0;
    virtual IStandartView* GetActiveStandartView() = 0;
    virtual IView* GetActiveView() = 0;
    virtual IDocument* GetDocument() = 0;
    virtual void SetActiveView(IView* pView) = 0;
    virtual IMainFrame* GetMainFrame() = 0;
    virtual void SetHideOnClose(bool bHide) = 0;

protected:
    ~IChildFrame() override = default;
};

} // namespace QM::SDK
