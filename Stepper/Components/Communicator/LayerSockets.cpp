#include "Stepper/Components/Communicator/LayerSockets.h"

#include "Win/Error.h"
#include "Win/Random.h"
#include "Win/TcpSocket.h"

namespace QM::Stepper
{

namespace
{

using QM::DbgChannel::IByteListener;
using QM::DbgChannel::IByteStream;

class CLayerStream : public IByteStream
{
public:
    explicit CLayerStream(std::unique_ptr<Win::CTcpConnection> pConnection) : m_pConnection(std::move(pConnection)) {}
    long Read(char* pData, std::size_t nSize) override { return m_pConnection->Read(pData, nSize); }
    long Write(const char* pData, std::size_t nSize) override { return m_pConnection->Write(pData, nSize); }
    int Wait(bool bWrite, int nTimeoutMs) override { return m_pConnection->Wait(bWrite, nTimeoutMs); }
    void Close() override { m_pConnection->Shutdown(); }

private:
    std::unique_ptr<Win::CTcpConnection> m_pConnection;
};

class CLayerListener : public IByteListener
{
public:
    int Listen(int nPort, int nBacklog) { return m_listener.Listen(nPort, nBacklog); }
    int Accept(std::shared_ptr<IByteStream>& pConnection) override
    {
        int nError = 0;
        std::unique_ptr<Win::CTcpConnection> p = m_listener.Accept(nError);
        if (!p)
            return nError;
        pConnection = WrapConnection(std::move(p));
        return 0;
    }
    int GetPort() const override { return m_listener.GetPort(); }
    void Close() override { m_listener.Shutdown(); }

private:
    Win::CTcpListener m_listener;
};

class CLayerSocketFactory : public QM::DbgChannel::ISocketFactory
{
public:
    int Connect(int nPort, std::shared_ptr<IByteStream>& pConnection) override
    {
        int nError = 0;
        std::unique_ptr<Win::CTcpConnection> p = Win::CTcpConnection::Connect(nPort, nError);
        if (!p)
            return nError;
        pConnection = WrapConnection(std::move(p));
        return 0;
    }
    int Listen(int nPort, int nBacklog, std::shared_ptr<IByteListener>& pListener) override
    {
        auto p = std::make_shared<CLayerListener>();
        const int nError = p->Listen(nPort, nBacklog);
        if (nError == 0)
            pListener = std::move(p);
        return nError;
    }
};

} // namespace

std::shared_ptr<IByteStream> WrapConnection(std::unique_ptr<Win::CTcpConnection> pConnection)
{
    return std::make_shared<CLayerStream>(std::move(pConnection));
}

std::shared_ptr<QM::DbgChannel::ISocketFactory> LayerSocketFactory()
{
    static const auto pFactory = std::make_shared<CLayerSocketFactory>();
    return pFactory;
}

bool LayerRandom(unsigned char* pData, std::size_t nSize)
{
    try
    {
        Win::GetRandomBytes(pData, nSize);
        return true;
    }
    catch (const Win::CSystemError&)
    {
        return false;
    }
}

} // namespace QM::Stepper
