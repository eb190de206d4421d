#pragma once
// The IDE's reading of the engine's messages, with the IDE's XML reader (libxml2), and the
// commands it sends, as wide strings over the shared builders.

#include "Lib/dbgchannel/Messages.h"

#include <string>

namespace QM::Stepper
{

struct SEngineMessage
{
    QM::DbgChannel::EMessageKind eKind = QM::DbgChannel::EMessageKind::Unknown;
    std::wstring sVersion;
    std::wstring sNonce;
    std::wstring sMac;
    std::wstring sFile;
    long nLine = 0;
    // The stop report's function elements, each followed by a newline.
    std::wstring sCallStack;
};

// False when the text is not well-formed XML; the empty text is the goodbye.
bool ReadEngineMessage(const std::wstring& sText, SEngineMessage& message);

// The breakpoint elements go in as the breakpoint list wrote them (escaped already).
std::wstring BuildFirstCommand(const std::wstring& sWord, const std::wstring& sBreakpoints);
std::wstring BuildLaterRequestCommand(const std::wstring& sBreakpoints);
std::wstring BuildStepCommand(const std::wstring& sWord, const std::wstring& sBreakpoints);
std::wstring BuildBreakRequest();
std::wstring BuildStopRequest();

} // namespace QM::Stepper
