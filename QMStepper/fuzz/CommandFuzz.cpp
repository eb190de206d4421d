// A fuzz target for what the engine reads from the IDE: the frames of the channel, arriving in
// pieces of any size, and each body through the command reader, as the engine reads a command
// (the command word, then every breakpoint element loaded on its own), and through the
// message reader both ends share. Built with libFuzzer by tools/fuzz where clang is present;
// CorpusMain.cpp runs its corpus in the usual build.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/XmlParser.h"

#include "Lib/dbgchannel/Frame.h"
#include "Lib/dbgchannel/MemoryStream.h"
#include "Lib/dbgchannel/Messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{

void ReadCommand(const std::string& sText)
{
    CXmlDocument command;
    command.Load(sText, false);
    try
    {
        command.GetNodeText("/root/@command");
        for (const std::string& sBreakpoint : command.GetNodeStrings("/root/bp", false))
        {
            CXmlDocument bp;
            bp.Load(sBreakpoint, false);
            // Markup that loaded once loads again on its own.
            bp.GetNodeText("/bp/@filename");
            QM::DbgChannel::ParseLineNumber(bp.GetNodeText("/bp/@line"));
        }
    }
    catch (const CXmlError&)
    {
    }
    QM::DbgChannel::SMessage message;
    std::string sError;
    QM::DbgChannel::ReadMessage(sText, message, sError);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    // The first byte chooses how the bytes are cut into pieces; the rest is the stream.
    QM::DbgChannel::CMemoryStream stream(input.substr(1), 1 + std::size_t(pData[0] % 32));
    std::string sBody;
    for (int i = 0; i < 64; ++i)
    {
        const QM::DbgChannel::EFrame eFrame = QM::DbgChannel::ReceiveFrame(stream, sBody);
        if (eFrame == QM::DbgChannel::EFrame::Message)
            ReadCommand(sBody);
        else if (eFrame != QM::DbgChannel::EFrame::Negative)
            break;
    }
    // The bytes as one command text, without framing.
    ReadCommand(std::string(input.substr(1)));
    return 0;
}
