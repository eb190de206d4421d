#include "Quillmere/Commands/MultiCommand.h"

#include "Quillmere/Commands/ChildFrameEvents.h"

#include <boost/bind/bind.hpp>

using QM::SDK::IChildFrame;

CMultiCommandManager::CMultiCommandManager(const std::vector<QM::SDK::SHotKey>& vHotKeys,
                                           const std::wstring& sCaption, Win::HICON hIcon,
                                           Win::CBitmap* pBitmap, const std::wstring& sCommandName,
                                           IChildFrameEvents* pEvents)
    : m_vHotKeys(vHotKeys), m_sCaption(sCaption), m_hIcon(hIcon), m_pBitmap(pBitmap),
      m_sCommandName(sCommandName), m_pEvents(pEvents)
{
    if (!m_pEvents)
        return;
    // Without an active view (or when asking fails) the multi-command simply starts with no
    // current frame; the next activation sets one.
    try
    {
        if (IChildFrame* pFrame = m_pEvents->GetActiveFrame())
        {
            m_pCurrent = pFrame;
            Follow(pFrame);
        }
    }
    catch (...)
    {
    }
    if (IChildFrameEvents::CViewSignal* pSignal = m_pEvents->GetViewCreatedSignal())
        pSignal->connect(boost::bind(&CMultiCommandManager::OnViewCreated, this, boost::placeholders::_1));
}

CMultiCommandManager::~CMultiCommandManager() = default;

void CMultiCommandManager::Follow(IChildFrame* pFrame)
{
    using boost::placeholders::_1;
    if (!pFrame || !m_setFollowed.insert(pFrame).second)
        return;
    // Bound to this trackable object, so the connections end with the multi-command.
    if (IChildFrameEvents::CFrameSignal* pActivated = m_pEvents->GetActivatedSignal(pFrame))
        pActivated->connect(boost::bind(&CMultiCommandManager::SetCurrentFrame, this, _1));
    if (IChildFrameEvents::CFrameSignal* pDestroyed = m_pEvents->GetDestroyedSignal(pFrame))
        pDestroyed->connect(boost::bind(&CMultiCommandManager::OnFrameDestroyed, this, _1));
}

void CMultiCommandManager::OnViewCreated(QM::SDK::IView* pView)
{
    if (!m_pEvents)
        return;
    if (IChildFrame* pFrame = m_pEvents->GetFrameOfView(pView))
        Follow(pFrame);
}

void CMultiCommandManager::SetCurrentFrame(IChildFrame* pFrame)
{
    m_pCurrent = pFrame;
}

void CMultiCommandManager::OnFrameDestroyed(IChildFrame* pFrame)
{
    // Forgotten whether or not it had a handler: a frame made later may get its address, and
    // must then be followed (and heard) as the new frame it is.
    m_setFollowed.erase(pFrame);
    if (m_pCurrent == pFrame)
        m_pCurrent = nullptr;
    const auto it = m_mapHandlers.find(pFrame);
    if (it == m_mapHandlers.end())
        return;
    QM::SDK::IMultiCommandHandler* pHandler = it->second;
    m_mapHandlers.erase(it);
    pHandler->Detach();
}

void CMultiCommandManager::AddHandler(IChildFrame* pKey, QM::SDK::IMultiCommandHandler* pHandler)
{
    if (!pHandler || pHandler->GetCommandName() != m_sCommandName)
        throw QM::SDK::CNoMatchCommandClassException();
    m_mapHandlers.emplace(pKey, pHandler); // an earlier handler of the frame stays
    if (!m_pEvents || !pKey)
        return;
    // The frame's view may have come before this multi-command (a frame makes its toolbars as
    // it opens): its handler brings the frame in, so that its activations count, and so does
    // the activation it already has.
    Follow(pKey);
    try
    {
        if (m_pEvents->GetActiveFrame() == pKey)
            m_pCurrent = pKey;
    }
    catch (...)
    {
    }
}

QM::SDK::IMultiCommandHandler* CMultiCommandManager::CurrentHandler() const
{
    const auto it = m_mapHandlers.find(m_pCurrent);
    return it == m_mapHandlers.end() ? nullptr : it->second;
}

void CMultiCommandManager::Execute(int nArg)
{
    if (QM::SDK::IMultiCommandHandler* pHandler = CurrentHandler())
        pHandler->Execute(m_pCurrent, nArg);
}

void CMultiCommandManager::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (QM::SDK::IMultiCommandHandler* pHandler = CurrentHandler())
        pHandler->UpdateUI(m_pCurrent, pCmdUI);
}

void CMultiCommandManager::Release()
{
    // The handlers belong to their frames and are not told.
    m_mapHandlers.clear();
    delete this;
}
