#pragma once
// The function-help tooltip: the host's tooltip manager asks this handler, among its own, for
// the signature of the call under the mouse or at the caret. It knows no language: the
// function-help manager of the active document's parser document ("IFunctionHelpTTManager")
// answers the text (markup its data handlers build) and where the call starts.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IToolTipManager.h"

#include <memory>
#include <optional>
#include <string>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
} // namespace QM::SDK

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::SyntaxParser
{

struct SFunctionHelp;

class CTTFunctionHelpHandler : public QM::SDK::IToolTipHandelr, public QM::Base::IBase
{
public:
    CTTFunctionHelpHandler() = default;
    ~CTTFunctionHelpHandler() override;
    CTTFunctionHelpHandler(const CTTFunctionHelpHandler&) = delete;
    CTTFunctionHelpHandler& operator=(const CTTFunctionHelpHandler&) = delete;

    // Once the main frame exists: a handler with the application, added to the frame's tooltip
    // manager (when it has one), which holds it from then on.
    static std::shared_ptr<CTTFunctionHelpHandler> Register(QM::SDK::IApplication* pApplication,
                                                            QM::SDK::IMainFrame* pFrame);
    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }

    void Release() override { delete this; }
    // The mouse at (x, y), client coordinates of the active edit view: true when a call is
    // under it. The tip then stands at the call's start when that is in view.
    bool CheckPosition(int x, int y) override;
    // While typing: true when the caret is in a call whose help should show (right after "("
    // or ",", or anywhere while the tooltip is up).
    bool CheckCaret() override;
    std::wstring GetText() override { return m_sText; }
    // After a caret check: the call's start when it is in view, else the caret.
    QM::Editor::CTextIterator GetTextPosition() override;
    // The screen point of the call start's cell after a mouse check; (0, 0): at the mouse.
    Win::POINT GetScreenPoint() override { return m_ptOffset; }
    int GetPriority() override { return 0; }

private:
    // Clears the last answer.
    void Clear();
    // The caret query: the help of the call at the caret, asked strictly.
    bool CheckCaretCall();
    // The active document's function help at (x, y); false when there is none to show.
    bool AskFunctionHelp(int x, int y, bool bStrict);
    QM::Editor::IViewEdit* ActiveEdit() const;

    QM::SDK::IApplication* m_pApplication = nullptr;
    std::optional<QM::Editor::CTextIterator> m_callStart;
    std::wstring m_sText;
    Win::POINT m_ptOffset{0, 0};
};

} // namespace QM::SyntaxParser
