#include "Quillmere/Commands/ChildFrameEvents.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"

using QM::SDK::IChildFrame;

IChildFrame* CAppChildFrameEvents::GetActiveFrame()
{
    QM::SDK::IMainFrame* pMain = QM::Base::IsAlive(m_pApp) ? m_pApp->GetMainFrame() : nullptr;
    return pMain ? pMain->GetActiveChildFrame() : nullptr;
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
