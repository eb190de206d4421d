#pragma once
// One stored connection's settings (the record framework plug-ins hand over too).

#include "Interface/DbDesk/SQLConnectionInfo.h"

namespace DbDesk
{

using SSQLConnectionInfo = QM::DbDesk::SSQLConnectionInfo;

} // namespace DbDesk
