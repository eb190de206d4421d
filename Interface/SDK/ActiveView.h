#pragma once
// Whether the application can have an active view at all: commands, bars and panes update at
// every idle moment, mostly with no document open, and the application answers a request for
// its active view then with an exception. Asking this first spares them that exception (the
// first one a process throws costs it a search through the unwind tables of every loaded
// library, and it came while the main window was being built).

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"

namespace QM::SDK
{

// False when no document is open (a view belongs to a document), or without an application
// or document manager; true means only that asking may find a view.
inline bool MayHaveActiveView(IApplication* pApp)
{
    IDocManager* pManager = pApp ? pApp->GetDocManager() : nullptr;
    return pManager && pManager->GetOpenDocumentCount() > 0;
}

} // namespace QM::SDK
