#pragma once
// Long-running activities register with the stop/close manager so that the
// shut-down can tell whether they have ended, and otherwise let the user wait
// for them, exit anyway or stay in the program. The manager never stops an
// activity itself: the exit stops surviving worker threads later on.

#include <string>

namespace QM::SDK
{

// What a registered activity answers. The manager keeps a plain pointer and never unregisters
// it, so an item must outlive every question the manager can ask. IsFinished is asked on the
// user-interface thread while the activity may run on a worker: answer from the item's own
// thread-safe state (a flag the worker sets when it ends).
class IStopCloseItem
{
public:
    virtual ~IStopCloseItem() = default;

    // True when the activity has ended and the program may exit.
    virtual bool IsFinished() = 0;
    // The text shown for the activity in the dialog.
    virtual void GetName(std::wstring& name) = 0;
};

class IStopCloseManager
{
public:
    virtual ~IStopCloseManager() = default;

    // Appends the item (not owned; an item registered twice is held twice).
    virtual void Register(IStopCloseItem* item) = 0;
    // Asks the items in registration order and answers false at the first unfinished one
    // (the rest are not asked); true when all have finished or none is registered.
    virtual bool CanClose() = 0;
    // Shows the "Process termination" dialog over the application's main window; true when it
    // ended with "&Terminate" or because every item finished, false on "&Cancel" or closing.
    virtual bool ShowDialog() = 0;
};

} // namespace QM::SDK
