#include "tests/integration/debugger/DebuggerEnds.h"

#include "QMStepper/QmPhpDebugger/DebuggerImpl/XmlParser.h"
#include "Stepper/Components/Communicator/EngineMessages.h"

#include "Lib/dbgchannel/Messages.h"
#include "Lib/dbgchannel/XmlText.h"
#include "Win/CodePage.h"

namespace DC = QM::DbgChannel;

namespace DebuggerEnds
{

const std::vector<SBreakpoint>& Breakpoints()
{
    static const std::vector<SBreakpoint> aBreakpoints = {
        {"/srv/www/R&D <\"shop\"> 'caf\xC3\xA9'/index.php", 4},
        {"/srv/www/\xE6\x97\xA5\xE6\x9C\xAC/lib.php", 17},
    };
    return aBreakpoints;
}

namespace
{

// A frame of the call stack as the engine writes it (its records are Base64: "a" = 1).
std::string CallStack(const std::string& sFile, long nLine)
{
    return "<function name=\"MAIN\" filename=\"" + DC::EscapeXml(sFile) + "\" line=\"" + std::to_string(nLine) +
           "\" globals=\"FALSE\"><![CDATA[<variables>\n\n<variable name =\"YQ==\" type = \"LONG\" value =\"MQ==\"/>\n"
           "\n</variables> ]]>\n</function>\n";
}

} // namespace

std::string RunIde(DC::CChannel& channel, const std::string& sKey, const DC::RandomSource& random)
{
    const DC::EHandshake e = DC::RunIdeHandshake(channel, sKey, random);
    if (e != DC::EHandshake::Passed)
        return std::string("IDE handshake: ") + DC::HandshakeText(e);
    std::wstring sBreakpoints;
    for (const SBreakpoint& bp : Breakpoints())
        sBreakpoints += Win::FromUtf8(DC::BuildBreakpoint(bp.sFile, bp.nLine));
    channel.Send(Win::ToUtf8(QM::Stepper::BuildFirstCommand(L"stepinto", sBreakpoints)));
    int nStops = 0;
    for (;;)
    {
        QM::Stepper::SEngineMessage message;
        if (!QM::Stepper::ReadEngineMessage(Win::FromUtf8(channel.Receive()), message))
            return "IDE: a message it cannot read";
        switch (message.eKind)
        {
        case DC::EMessageKind::StopReport:
            ++nStops;
            channel.Send(Win::ToUtf8(QM::Stepper::BuildStepCommand(nStops == 1 ? L"stepover" : L"continue", sBreakpoints)));
            break;
        case DC::EMessageKind::EndScript:
            channel.Send(DC::BuildGoodbye());
            channel.Close();
            return nStops == 2 ? std::string() : "IDE: " + std::to_string(nStops) + " stops";
        default: return "IDE: an unexpected message";
        }
    }
}

std::string RunEngine(DC::CChannel& channel, const std::string& sKey, const DC::RandomSource& random)
{
    const DC::EHandshake e = DC::RunEngineHandshake(channel, sKey, random);
    if (e != DC::EHandshake::Passed)
        return std::string("engine handshake: ") + DC::HandshakeText(e);
    try
    {
        CXmlDocument command;
        command.Load(channel.Receive(), false);
        if (command.GetNodeText("/root/@command") != "stepinto")
            return "engine: the first command is " + command.GetNodeText("/root/@command");
        const std::vector<std::string> aBreakpoints = command.GetNodeStrings("/root/bp", false);
        if (aBreakpoints.size() != Breakpoints().size())
            return "engine: " + std::to_string(aBreakpoints.size()) + " breakpoints";
        CXmlDocument bp;
        bp.Load(aBreakpoints.front(), false);
        const std::string sFile = bp.GetNodeText("/bp/@filename");
        const long nLine = DC::ParseLineNumber(bp.GetNodeText("/bp/@line"));
        if (sFile != Breakpoints().front().sFile || nLine != Breakpoints().front().nLine)
            return "engine: the first breakpoint is " + sFile;
        command.Load(channel.Transact(DC::BuildStopReport(sFile, nLine, CallStack(sFile, nLine))), false);
        if (command.GetNodeText("/root/@command") != "stepover")
            return "engine: after the first stop " + command.GetNodeText("/root/@command");
        command.Load(channel.Transact(DC::BuildStopReport(sFile, nLine + 1, CallStack(sFile, nLine + 1))), false);
        if (command.GetNodeText("/root/@command") != "continue")
            return "engine: after the second stop " + command.GetNodeText("/root/@command");
        if (!channel.Transact(DC::BuildEndScript()).empty())
            return "engine: no goodbye after the end of the script";
        channel.Close();
        return {};
    }
    catch (const CXmlError& error)
    {
        return std::string("engine: ") + error.what();
    }
}

} // namespace DebuggerEnds
