#pragma once
// The debugger's message channel as the engine uses it: UTF-8 texts as they stand, over the
// engine's own loopback socket (it connects; the IDE listens). The IDE's face of the same channel
// speaks wide strings (Stepper/), hence a namespace of the engine's own.

#include "Lib/dbgchannel/Communicator.h"
#include "Lib/dbgchannel/Handshake.h"

#include <memory>
#include <string>

namespace QM::Stepper::Engine
{

using ICommunicator = QM::DbgChannel::ICommunicatorT<std::string>;

// The engine's texts are the wire's bytes.
struct SNarrowWireCodec
{
    static const std::string& ToWire(const std::string& sText) { return sText; }
    static std::string FromWire(std::string sBytes) { return sBytes; }
};

class CEngineSockets;

// How long the engine waits for the IDE: to take its connection, and for its answer to the
// version message (one small frame, sent at once). A port held by a program that does not answer
// costs a request no more than this.
constexpr int kFirstAnswerTimeoutMs = 200;

// Open(true) fails with EOPNOTSUPP: the engine connects, it never listens.
class CCommunicatorImpl : public QM::DbgChannel::CCommunicatorT<std::string, SNarrowWireCodec>
{
public:
    CCommunicatorImpl();
    ~CCommunicatorImpl() override;

    // The engine's side of the handshake on the connection just opened; anything but Passed has
    // sent the goodbye and closed it.
    QM::DbgChannel::EHandshake Authenticate(const std::string& sKey,
                                            int nTimeoutMs = QM::DbgChannel::kHandshakeTimeoutMs);
    // The connected socket's descriptor, for polling beside the channel; -1 without one.
    int Descriptor();

private:
    explicit CCommunicatorImpl(std::shared_ptr<CEngineSockets> pSockets);
    std::shared_ptr<CEngineSockets> m_pSockets;
};

// A connected socket as the channel's byte stream; the descriptor is the stream's from now on.
std::shared_ptr<QM::DbgChannel::IByteStream> WrapSocket(int fd);

// Random bytes from the system's source (getrandom); false when it fails.
bool EngineRandom(unsigned char* pData, std::size_t nSize);

} // namespace QM::Stepper::Engine
