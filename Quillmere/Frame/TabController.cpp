#include "Quillmere/Frame/TabController.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Logger/Logger.h"
#include "Win/Gui/Messages.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

using QM::SDK::IChildFrame;

CTabController::CTabController(QM::SDK::IApplication* pApp)
{
    if (pApp)
        pApp->sigViewCreated.connect(
            boost::bind(&CTabController::OnViewCreated, this, boost::placeholders::_1));
}

void CTabController::OnViewCreated(QM::SDK::IView* pView)
{
    using boost::placeholders::_1;
    if (!QM::Base::IsAlive(pView))
        return;
    IChildFrame* pFrame = nullptr;
    QM::SDK::IDocument* pDocument = nullptr;
    try
    {
        pFrame = pView->GetChildFrame();
        pDocument = pView->GetDocument();
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    if (!pFrame || std::find(m_aOrder.begin(), m_aOrder.end(), pFrame) != m_aOrder.end())
        return;
    // A companion document saves through another one; its window is that document's.
    if (pDocument && pDocument->IsDelegatedSave())
        return;
    pFrame->sigDestroying.connect(boost::bind(&CTabController::OnFrameDestroying, this, _1));
    pFrame->sigDestroyed.connect(boost::bind(&CTabController::OnFrameDestroyed, this, _1));
    pFrame->sigActivated.connect(boost::bind(&CTabController::OnFrameActivated, this, _1));
    pFrame->sigBeforeActivation.connect(boost::bind(&CTabController::OnBeforeActivation, this, _1));
    if (pDocument && pDocument->IsHiddenClosed())
        return; // connected, but not listed while it stays in the background
    m_aOrder.push_back(pFrame);
}

void CTabController::OnFrameActivated(IChildFrame* pFrame)
{
    if (m_bSwitching || pFrame == m_pLastActivated)
        return;
    const auto it = std::find(m_aOrder.begin(), m_aOrder.end(), pFrame);
    if (it == m_aOrder.end())
        return;
    m_aOrder.erase(it);
    m_aOrder.push_back(pFrame);
    m_pLastActivated = pFrame;
}

void CTabController::OnFrameDestroying(IChildFrame* pFrame)
{
    const auto it = std::find(m_aOrder.begin(), m_aOrder.end(), pFrame);
    if (it == m_aOrder.end())
        return;
    m_aOrder.erase(it);
    if (m_pLastActivated == pFrame)
        m_pLastActivated = nullptr;
    if (m_pSelected == pFrame)
        m_pSelected = nullptr;
    if (m_aOrder.size() < 2)
        return;
    try
    {
        m_nCycle = 1;
        IChildFrame* pNext = m_aOrder.back();
        if (!QM::Base::IsAlive(pNext))
            return;
        pNext->ActivateFrame(Win::SW_SHOW);
        // The closing window's own deactivation must not reorder the list.
        m_bSwitching = true;
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("Tab switch after close failed: ") + e.what());
    }
}

void CTabController::OnFrameDestroyed(IChildFrame*)
{
    m_bSwitching = false;
}

void CTabController::SelectNext()
{
    m_bSwitching = true;
    m_nPending = 1;
    const std::size_t nCount = m_aOrder.size();
    for (std::size_t nTried = 0; nCount >= 2 && nTried < nCount; ++nTried)
    {
        if (++m_nCycle > nCount)
            m_nCycle = 1;
        IChildFrame* pFrame = m_aOrder[nCount - m_nCycle];
        if (!QM::Base::IsAlive(pFrame))
            continue;
        try
        {
            pFrame->ActivateFrame(Win::SW_SHOW);
            m_pSelected = pFrame;
            break;
        }
        catch (const std::exception& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    std::string("Ctrl+Tab activation failed: ") + e.what());
        }
    }
    m_bSwitching = false;
}

void CTabController::CommitSelection()
{
    if (!m_nPending)
        return;
    m_nCycle = 1;
    OnFrameActivated(m_pSelected);
    m_nPending = 0;
}
