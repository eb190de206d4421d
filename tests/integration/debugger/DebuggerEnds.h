#pragma once
// The two ends of a debugging conversation as far as the channel's layer goes: the IDE's side
// with its communicator and the engine's with its own, each running the handshake and then a
// fixed little script of the messages of the wire protocol. Tests run them against each other
// to record a conversation, and one at a time against a recorded one.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"
#include "Stepper/Components/Communicator/CommunicatorImpl.h"

#include "Lib/dbgchannel/Channel.h"
#include "Lib/dbgchannel/Handshake.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace DebuggerEnds
{

// An IDE listening on a free port and an engine connected to it.
struct SSession
{
    QM::Stepper::CDebugListener listener;
    std::unique_ptr<QM::Stepper::CCommunicatorImpl> pIde;
    QM::Stepper::Engine::CCommunicatorImpl engine;

    SSession()
    {
        EXPECT_EQ(listener.Listen(0), 0);
        engine.SetPort(listener.GetPort());
        EXPECT_EQ(engine.Open(false), 0);
        int nError = 0;
        pIde = listener.Accept(nError);
        EXPECT_TRUE(pIde) << nError;
    }
};

// The breakpoints the IDE sends: a path with the characters XML escapes, and non-ASCII text.
struct SBreakpoint
{
    std::string sFile;
    long nLine;
};
const std::vector<SBreakpoint>& Breakpoints();

// The IDE: handshake, then the first command ("stepinto") with the breakpoints; "stepover" after
// the first stop, "continue" after the second; the goodbye after the end of the script. Returns
// what went wrong, or the empty string.
std::string RunIde(QM::DbgChannel::CChannel& channel, const std::string& sKey,
                   const QM::DbgChannel::RandomSource& random);

// The engine: handshake, then a stop at the first breakpoint it was sent, one more at the next
// line after "stepover", the end of the script after "continue"; it waits for the goodbye.
std::string RunEngine(QM::DbgChannel::CChannel& channel, const std::string& sKey,
                      const QM::DbgChannel::RandomSource& random);

} // namespace DebuggerEnds
