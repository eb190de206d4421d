#pragma once
// The debugger's message channel as the IDE sees it: texts are wide strings, UTF-8 on the wire.

#include "Lib/dbgchannel/Communicator.h"

#include <string>

namespace QM::Stepper
{

using ICommunicator = QM::DbgChannel::ICommunicatorT<std::wstring>;

} // namespace QM::Stepper
