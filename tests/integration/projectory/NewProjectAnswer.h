#pragma once
// For the tests of project types in the running program: the New Project dialog answered as a
// user answers it.

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Kit/ListCtrl.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace HostTest
{

// Queues the answer to the next New Project dialog: the types it lists go to aItems, the first is
// chosen (its description to sDescription), the project "sName" is typed into sLocation, and OK is
// pressed. The debugger's addresses are set to a local site in sLocation first.
inline void AnswerNewProject(QM::SDK::IApplication& app, Win::CScriptedResponder& responder,
                             const std::wstring& sLocation, const std::wstring& sName,
                             std::vector<std::wstring>& aItems, std::wstring& sDescription)
{
    using QM::Projectory::CNewProjectDlg;
    QM::SDK::IASManager* pPrefs = app.GetASManager();
    pPrefs->RegisterVariable(L"stepper_url")->SetString(L"http://localhost/");
    pPrefs->RegisterVariable(L"stepper_www")->SetString(sLocation + L"/");
    responder.PushHandler(
        [&aItems, &sDescription, sLocation, sName](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<CNewProjectDlg*>(request.pDialog);
            EXPECT_NE(pDialog, nullptr) << Win::ToUtf8(request.sCaption);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            auto* pList = pDialog->GetControl<Kit::CListCtrl>(CNewProjectDlg::kTypeList);
            for (int i = 0; i < pList->GetItemCount(); ++i)
                aItems.push_back(pList->GetItemText(i, 0));
            pDialog->SetDlgItemText(CNewProjectDlg::kLocation, sLocation);
            pDialog->SetDlgItemText(CNewProjectDlg::kName, sName);
            pList->SelectItem(0);
            sDescription = pDialog->GetDlgItemText(CNewProjectDlg::kDescription);
            pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
}

} // namespace HostTest
