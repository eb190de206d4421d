#include "Stepper/Components/Communicator/CommunicatorImpl.h"

#include "Stepper/Components/Communicator/LayerSockets.h"

#include "Win/CodePage.h"

#include <cerrno>

namespace QM::Stepper
{

std::string SWideWireCodec::ToWire(const std::wstring& sText)
{
    return Win::ToUtf8(sText);
}

std::wstring SWideWireCodec::FromWire(const std::string& sBytes)
{
    return Win::FromUtf8(sBytes);
}

CCommunicatorImpl::CCommunicatorImpl() : CCommunicatorT(LayerSocketFactory()) {}

CCommunicatorImpl::CCommunicatorImpl(std::shared_ptr<QM::DbgChannel::IByteStream> pConnection)
    : CCommunicatorT(LayerSocketFactory(), std::move(pConnection))
{
}

CCommunicatorImpl::~CCommunicatorImpl() = default;

QM::DbgChannel::EHandshake CCommunicatorImpl::Authenticate(const std::string& sKey, int nTimeoutMs)
{
    return QM::DbgChannel::RunIdeHandshake(Channel(), sKey, &LayerRandom, nTimeoutMs);
}

CDebugListener::CDebugListener() = default;

CDebugListener::~CDebugListener()
{
    Close();
}

int CDebugListener::Listen(int nPort, int nBacklog)
{
    std::shared_ptr<QM::DbgChannel::IByteListener> pListener;
    const int nError = LayerSocketFactory()->Listen(nPort, nBacklog, pListener);
    if (nError != 0)
        return nError;
    std::shared_ptr<QM::DbgChannel::IByteListener> pOld;
    {
        std::lock_guard lock(m_mutex);
        pOld = std::exchange(m_pListener, pListener);
    }
    if (pOld)
        pOld->Close();
    return 0;
}

int CDebugListener::GetPort() const
{
    std::lock_guard lock(m_mutex);
    return m_pListener ? m_pListener->GetPort() : 0;
}

std::unique_ptr<CCommunicatorImpl> CDebugListener::Accept(int& nError)
{
    std::shared_ptr<QM::DbgChannel::IByteListener> pListener;
    {
        std::lock_guard lock(m_mutex);
        pListener = m_pListener;
    }
    if (!pListener)
    {
        nError = EINVAL;
        return nullptr;
    }
    std::shared_ptr<QM::DbgChannel::IByteStream> pConnection;
    nError = pListener->Accept(pConnection);
    if (nError != 0)
        return nullptr;
    return std::make_unique<CCommunicatorImpl>(std::move(pConnection));
}

void CDebugListener::Close()
{
    std::shared_ptr<QM::DbgChannel::IByteListener> pListener;
    {
        std::lock_guard lock(m_mutex);
        pListener = std::move(m_pListener);
    }
    if (pListener)
        pListener->Close();
}

} // namespace QM::Stepper
