#pragma once
// For tests of "Debug URL": the scripted responder's answer to "Url Dialog", played as the user
// plays it on the live dialog, reading what it shows first.

#include "Stepper/Components/StepperCommands/DebugUrls.h"

#include "Win/Gui/Responder.h"

#include <string>
#include <vector>

namespace StepperTest
{

// What the dialog showed: its caption, its combo box's entries, top first, and its edit text.
struct SShownUrls
{
    std::wstring sCaption;
    std::vector<std::wstring> aEntries;
    std::wstring sText;
};

// Types sTyped into the combo box (nothing for an empty text: what it shows is taken) and
// presses OK, or Cancel; shown (which must outlive the answer) gets what the dialog showed.
// Any other dialog is cancelled.
inline Win::DialogResponder AnswerUrlDialog(SShownUrls& shown, std::wstring sTyped, bool bOk = true)
{
    return [&shown, sTyped, bOk](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
    {
        auto* pDialog = dynamic_cast<QM::Stepper::CUrlDialog*>(request.pDialog);
        auto* pCombo = pDialog ? pDialog->GetControl<Win::CComboBox>(QM::Stepper::CUrlDialog::kComboId) : nullptr;
        if (!pCombo)
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        shown.sCaption = request.sCaption;
        for (int i = 0; i < pCombo->GetCount(); ++i)
            shown.aEntries.push_back(pCombo->GetLBText(i));
        shown.sText = pCombo->GetWindowText();
        if (!sTyped.empty())
            pCombo->SetWindowText(sTyped);
        pDialog->ClickButton(bOk ? Win::IDOK : Win::IDCANCEL);
        return Win::SDialogAnswer{bOk ? Win::IDOK : Win::IDCANCEL, {}};
    };
}

} // namespace StepperTest
