#pragma once
// Every message the IDE and the engine exchange, built and read in UTF-8, with the exact
// spacing the two ends have always used. File and function names are XML-escaped on the way
// out and unescaped on the way in (file names by EscapeFileName, so that any bytes come back); a reader accepts both spacings of the command messages.

#include <string>
#include <string_view>
#include <vector>

namespace QM::DbgChannel
{

// The protocol's version text.
inline constexpr std::string_view kProtocolVersion = "2.0.0";

// --- engine to IDE ---
// <version v="2.0.0"/>, or with the handshake's nonce: <version v="2.0.0" nonce="N1"/>.
std::string BuildVersion(std::string_view nonce = {});
// <bp filename="F" linenum="L">\n, the call stack as it is, </bp>\n.
std::string BuildStopReport(std::string_view file, long nLine, std::string_view callStack);
// <debugger state="EndScript"/>
std::string BuildEndScript();

// --- IDE to engine ---
// <root command = "W">, the breakpoint elements as they are, </root>
std::string BuildFirstCommand(std::string_view word, std::string_view breakpoints);
// <root command ="continue">, the breakpoint elements, </root>
std::string BuildLaterRequestCommand(std::string_view breakpoints);
// <root command ="W">, the breakpoint elements, </root>
std::string BuildStepCommand(std::string_view word, std::string_view breakpoints);
// <root command ="breakrequest"/>
std::string BuildBreakRequest();
// <root command ="stoprequest"/>
std::string BuildStopRequest();
// One breakpoint element: <bp filename="F" line="L"/> and a newline.
std::string BuildBreakpoint(std::string_view file, long nLine);

// --- the handshake ---
// IDE: <auth nonce="N2" mac="M1"/>; engine: <auth mac="M2"/>.
std::string BuildAuth(std::string_view nonce, std::string_view mac);

// Both directions: the goodbye is the empty message.
std::string BuildGoodbye();

enum class EMessageKind
{
    Goodbye,    // the empty message
    Version,    // sVersion, sNonce (empty without one)
    StopReport, // sFile, sLine, sCallStack
    EndScript,
    Command,    // sCommand, aBreakpoints
    Auth,       // sNonce (empty in the engine's answer), sMac
    Unknown     // well-formed XML of another kind
};

struct SBreakpointText
{
    std::string sFile;
    std::string sLine;
};

struct SMessage
{
    EMessageKind eKind = EMessageKind::Unknown;
    std::string sVersion;
    std::string sNonce;
    std::string sMac;
    std::string sFile;
    std::string sLine;
    std::string sCallStack; // the stop report's content as it was sent
    std::string sCommand;
    std::vector<SBreakpointText> aBreakpoints;
};

// False (with the reason) when the text is not well-formed; true with the kind otherwise.
bool ReadMessage(std::string_view text, SMessage& message, std::string& sError);

// A line number as the messages carry it: signed decimal; anything else is 0 (which matches no line).
long ParseLineNumber(std::string_view text);

} // namespace QM::DbgChannel
