// The signal types of the layer's windows and painting, made once for the build
// (SignalInstances.h says why).
#include "Lib/signals/SignalInstances.h"

#include "Win/Gui/CmdUI.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

QM_SIGNALS_WINDOW()
