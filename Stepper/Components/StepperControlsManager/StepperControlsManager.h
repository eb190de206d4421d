#pragma once
// Turns a stop of the engine into what the user sees: the IDE in front, the call stack filled,
// the innermost frame's variables in the "Locals" and "Watch" windows, the stop file open with
// the caret at the stop line and the line marked in the breakpoint margin. It keeps a copy of
// the last stop, so that the call-stack window can switch to another frame and the value
// tooltips read the variables of the frame the user chose.

#include "Stepper/Components/StepperControlsManager/StepperParts.h"
#include "Stepper/Components/VarsParser/PhpVariable.h"

#include "Interface/Stepper/IStepperControlsManager.h"

#include <map>
#include <optional>

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::Stepper
{

class CStackCtrl;
class CVariablesSaxParser;

// Each standard view and its breakpoint margin (null while the view has none); the component
// owns the map, the screens own the margins.
using ViewMarginMap = std::map<QM::SDK::IView*, IStepperLineMarks*>;

class CStepperControlsManager : public IStepperControlsManager
{
public:
    CStepperControlsManager() = default;
    ~CStepperControlsManager() override = default;
    CStepperControlsManager(const CStepperControlsManager&) = delete;
    CStepperControlsManager& operator=(const CStepperControlsManager&) = delete;

    // Once, from the component's initialisation; none of the pointers is owned.
    void Init(QM::SDK::IApplication* pApp, const ViewMarginMap* pMargins, CStackCtrl* pStack,
              IStepperVariablesWnd* pLocals, IStepperVariablesWnd* pWatch, CVariablesSaxParser* pParser);

    void ShowBreakState(SStopReport* pReport) override;
    void ClearCurrentLine() override;
    void Reset() override;
    void SelectFrame(int nIndex) override;
    void MarkFrameLine(QM::SDK::IDocument* pDocument, int nLine) override;
    std::optional<CVariableTree> GetSelectedFrameVariables() override;

    // The margin of the stop file's active view shows the current-line arrow at the line (from
    // 0), or none (-1). Nothing when the file is not open.
    void MarkCurrentLine(int nLine);
    // Opens the stop file and puts the caret at the start of the stop line (the last line
    // when the stop lies beyond it); every failure ends the step quietly.
    void OpenStopLocation();

    const SStopReport& GetLastStop() const { return m_lastStop; }
    int GetSelectedFrame() const { return m_nSelectedFrame; }

private:
    IStepperLineMarks* MarginOf(QM::SDK::IDocument* pDocument) const;
    void ShowFrameVariables(const CVariableTree* pVariables);

    SStopReport m_lastStop;
    int m_nSelectedFrame = 0;
    CStackCtrl* m_pStack = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    const ViewMarginMap* m_pMargins = nullptr;
    IStepperVariablesWnd* m_pLocals = nullptr;
    IStepperVariablesWnd* m_pWatch = nullptr;
    CVariablesSaxParser* m_pParser = nullptr;
};

} // namespace QM::Stepper
