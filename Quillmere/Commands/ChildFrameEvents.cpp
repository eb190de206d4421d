#include "Quillmere/Commands/ChildFrameEvents.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IView.h"

using QM::SDK::IChildFrame;

IChildFrame* CAppChildFrameEvents::GetActiveFrame()
{
    // The active view's frame needs the view's child-frame getter, which the document views
    // bring; until then there is no frame to follow.
    return nullptr;
}

IChildFrameEvents::CViewSignal* CAppChildFrameEvents::GetViewCreatedSignal()
{
    return QM::Base::IsAlive(m_pApp) ? &m_pApp->sigViewCreated : nullptr;
}

IChildFrame* CAppChildFrameEvents::GetFrameOfView(QM::SDK::IView* pView)
{
    return QM::Base::IsAlive(pView) ? pView->GetChildFrame() : nullptr;
}

IChildFrameEvents::CFrameSignal* CAppChildFrameEvents::GetActivatedSignal(IChildFrame* pFrame)
{
    return QM::Base::IsAlive(pFrame) ? &pFrame->sigActivated : nullptr;
}

IChildFrameEvents::CFrameSignal* CAppChildFrameEvents::GetDestroyedSignal(IChildFrame* pFrame)
{
    return QM::Base::IsAlive(pFrame) ? &pFrame->sigDestroyed : nullptr;
}
