#pragma once
// The IDE's end of the debugger's message channel, and the listener that stays bound for a
// whole debug session and hands out each engine's connection as a channel of its own.

#include "Stepper/Components/Communicator/ICommunicator.h"

#include "Lib/dbgchannel/Channel.h"
#include "Lib/dbgchannel/Handshake.h"

#include <memory>
#include <mutex>
#include <string>

namespace QM::Stepper
{

// The layer's lossless UTF-8: bytes that are not UTF-8 survive as escapes.
struct SWideWireCodec
{
    static std::string ToWire(const std::wstring& sText);
    static std::wstring FromWire(const std::string& sBytes);
};

class CCommunicatorImpl : public QM::DbgChannel::CCommunicatorT<std::wstring, SWideWireCodec>
{
public:
    CCommunicatorImpl();
    // A channel over a connection that a CDebugListener accepted.
    explicit CCommunicatorImpl(std::shared_ptr<QM::DbgChannel::IByteStream> pConnection);
    ~CCommunicatorImpl() override;

    // Proves the key to the engine that just connected, and has it prove the key back (the
    // handshake of Lib/dbgchannel/Handshake.h, the IDE's side). Anything but Passed has closed
    // the connection.
    QM::DbgChannel::EHandshake Authenticate(const std::string& sKey,
                                            int nTimeoutMs = QM::DbgChannel::kHandshakeTimeoutMs);
};

// Listens on 127.0.0.1 from Listen to Close; every Accept hands out the next engine's connection.
class CDebugListener
{
public:
    CDebugListener();
    ~CDebugListener();
    CDebugListener(const CDebugListener&) = delete;
    CDebugListener& operator=(const CDebugListener&) = delete;

    // 0, or the system's error code (EADDRINUSE when the port is taken). Port 0: any free port.
    int Listen(int nPort, int nBacklog = 5);
    int GetPort() const;
    // Blocks until an engine connects: its channel, or nullptr (nError says why) after Close or
    // on a failure.
    std::unique_ptr<CCommunicatorImpl> Accept(int& nError);
    // Stops listening and wakes an Accept blocked in another thread. Any number of times.
    void Close();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<QM::DbgChannel::IByteListener> m_pListener;
};

} // namespace QM::Stepper
