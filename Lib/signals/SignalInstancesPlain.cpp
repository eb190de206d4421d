// The signal types of plain arguments, made once for the build (SignalInstances.h says why).
#include "Lib/signals/SignalInstances.h"

QM_SIGNALS_PLAIN()
