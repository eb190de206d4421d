#pragma once
// What the debugger's windows ask of the debugger component's controls manager: a stop report
// to show, the current-line marker, the selected frame and its variables.

#include <optional>

namespace QM::SDK
{
class IDocument;
}

namespace QM::Stepper
{

class CVariableTree;
struct SStopReport;

class IStepperControlsManager
{
public:
    // Takes the heap report over (its validity word 10) and frees it (setting it to 100 first):
    // shows the stop in the call-stack, locals and watch windows and marks the current line.
    virtual void ShowBreakState(SStopReport* pReport) = 0;
    // Removes the current-line marker.
    virtual void ClearCurrentLine() = 0;
    // Removes the marker and empties the locals and watch windows.
    virtual void Reset() = 0;
    // Shows the variables of frame nIndex of the last report (an index outside them is ignored).
    virtual void SelectFrame(int nIndex) = 0;
    // Sets the current-line marker of the document's active view at nLine (from 0), or removes
    // it (-1). Errors are ignored.
    virtual void MarkFrameLine(QM::SDK::IDocument* pDocument, int nLine) = 0;
    // The variables of the selected frame; nothing without frames.
    virtual std::optional<CVariableTree> GetSelectedFrameVariables() = 0;

protected:
    virtual ~IStepperControlsManager() = default;
};

} // namespace QM::Stepper
