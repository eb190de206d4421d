#pragma once
// One selection of an edit view, in view positions; the caret is its end. It
// follows every change of the text by itself.

#include "Interface/Base/IBase.h"
#include "Lib/viewcells/ViewCells.h"

#include <boost/signals2/signal.hpp>

namespace QM::Editor
{

class ISelection
{
public:
    ISelection() = default;
    ISelection(const ISelection&) = delete;
    ISelection& operator=(const ISelection&) = delete;

    // Set while the selection is shown as a highlight (the Ctrl+click one).
    int m_nShown = 0;
    boost::signals2::signal<void()> sigSelectionChanged;
    int m_nValid = QM::Base::kValidAlive;

    // A copy of the current range.
    virtual SViewRange GetSel() = 0;
    // Makes a copy of range the selection; with bNotify, sigSelectionChanged fires.
    virtual void SetSel(const SViewRange& range, bool bNotify) = 0;

protected:
    virtual ~ISelection() { m_nValid = QM::Base::kValidDestroyed; }
};

} // namespace QM::Editor
