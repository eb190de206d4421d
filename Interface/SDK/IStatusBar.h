#pragma once
// The status bar as the rest of the system uses it.
//
// IStatusBar is the progress pane (pane 1) and the stop button (pane 2). Every operation may be
// called from any thread: the flags live under the status bar's lock and every change of the
// window is posted to it, so worker threads (find in files, uploads, project parsing) report
// progress without touching a window.
//
// IStatusBarHandler pushes messages onto pane 0; the latest pushed message that is not released
// shows, the translated idle text "Ready" when none is left. Changes are shown at the next tick
// of the handler's timer, however many came in between.

#include "Interface/Base/IBase.h"

#include <string>

namespace QM::SDK
{

class IStatusBar
{
public:
    // Shows the caption (or "Progress" when it is empty) with an empty bar of the range, clears
    // the stop request and enables the stop button.
    virtual void StartProgress(int nRange, int nStep, const std::wstring& sCaption) = 0;
    // Clears the stop request and disables the stop button; the progress display stays.
    virtual void ClearStopRequest() = 0;
    virtual void SetProgress(int nPosition) = 0;
    // Position percent * range / 100.
    virtual void SetProgressPercent(int nPercent) = 0;
    // Adds the step; a step never moves the bar past range - 1.
    virtual void StepProgress() = 0;
    // Ends the progress display: pane 1 shows "Done".
    virtual void StopProgress() = 0;
    // 1 once the user pressed the stop button (IsInProgress is 0 then).
    virtual int IsStopRequested() = 0;
    virtual int IsInProgress() = 0;

protected:
    virtual ~IStatusBar() = default;
};

// One pushed message of pane 0; Release pops it (wherever it is in the stack) and deletes it.
class IStatusBarLayer
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IStatusBarLayer() = default;
};

class IStatusBarHandler
{
public:
    // Pushes the text (translated) as pane 0's message; nValue is the caller's own and is kept
    // with the layer. The caller releases the layer when the message is over.
    virtual IStatusBarLayer* AddLayer(int nValue, const std::wstring& sText) = 0;

protected:
    virtual ~IStatusBarHandler() = default;
};

} // namespace QM::SDK
