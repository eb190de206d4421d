#pragma once
// The debugger's value tooltips: while a debug session runs, the mouse resting on a name in the
// editor shows what the last stop report gives for a variable of that name in the frame the
// call stack shows: a scalar's value, or an array's or object's members on one line. The host's
// tooltip manager asks it as one of its handlers and shows the text, which is HTML.

#include "Interface/SDK/IToolTipManager.h"
#include "Stepper/Components/VarsParser/PhpVariable.h"

#include <set>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

class CVarReceivier;
class IStepperControlsManager;

class CStepperToolTipManager : public QM::SDK::IToolTipHandelr
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;

    CStepperToolTipManager();
    ~CStepperToolTipManager() override { m_nValid = kReleased; }

    // None of the three is owned; called once, right after construction.
    void Initialize(IStepperControlsManager* pControls, CVarReceivier* pSession, QM::SDK::IApplication* pApp);

    void Release() override { delete this; }
    // The mouse at (x, y) in the active edit view: true when the word there names a variable of
    // the shown frame (the text is then ready). Never while the session is not running.
    bool CheckPosition(int x, int y) override;
    // The handler answers only for the mouse.
    bool CheckCaret() override { return false; }
    std::wstring GetText() override { return m_sText; }
    // The start of the active document's text.
    QM::Editor::CTextIterator GetTextPosition() override;
    // At the mouse.
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    // Asked before the host's own handlers (0).
    int GetPriority() override { return 10; }

    // The word under the client point of the active edit view; empty without one.
    std::wstring WordAt(int x, int y) const;
    // The tooltip text for a word over a frame's variables: the first record of that name in
    // pre-order, else for a superglobal its element under "GLOBALS"; empty when there is none.
    std::wstring TextFor(const std::wstring& sWord, const tree<CPhpVariable>& variables) const;
    // A record as the tooltip shows it: an array's or object's members on one line ("name =>
    // value; "), a string between double quotes, anything else as it came; escaped for HTML.
    static std::wstring Format(tree<CPhpVariable>::iterator record);

    int m_nValid = kValid;

private:
    std::wstring m_sText;
    IStepperControlsManager* m_pControls = nullptr;
    CVarReceivier* m_pSession = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::set<std::wstring> m_superGlobals;
};

} // namespace QM::Stepper
