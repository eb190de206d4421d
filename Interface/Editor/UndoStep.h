#pragma once
// One undo step of an edit view made of several records: fnChange adds its records to the
// group, which then goes onto the view's stack. A record that fails half-way ends the group all
// the same, so that what was done stays one step that can be undone, and the failure goes on.

#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"

#include <utility>

namespace QM::Editor
{

template <typename F>
void OneUndoStep(IViewEdit* pView, F&& fnChange)
{
    IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    try
    {
        std::forward<F>(fnChange)(pGroup);
    }
    catch (...)
    {
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
}

} // namespace QM::Editor
