#pragma once
// The channel's sockets on the IDE's side: the layer's TCP objects behind the channel's
// byte-stream face.

#include "Lib/dbgchannel/ByteStream.h"

#include <memory>

namespace Win
{
class CTcpConnection;
class CTcpListener;
} // namespace Win

namespace QM::Stepper
{

std::shared_ptr<QM::DbgChannel::IByteStream> WrapConnection(std::unique_ptr<Win::CTcpConnection> pConnection);
std::shared_ptr<QM::DbgChannel::ISocketFactory> LayerSocketFactory();

// Random bytes from the layer's source, as the handshake draws them; false when it fails.
bool LayerRandom(unsigned char* pData, std::size_t nSize);

} // namespace QM::Stepper
