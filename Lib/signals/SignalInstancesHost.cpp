// The signal types of the host's documents, views, frames and menus, made once for the build
// (SignalInstances.h says why). The interfaces are included so that a declaration above that
// no longer matches its type fails here.
#include "Lib/signals/SignalInstances.h"

#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"

QM_SIGNALS_HOST()
