#pragma once
// The plug-in's commands. "Plug&ins" > "Strata" holds, in order: "Create Project", the
// console-task entries ("Execute Task", "Stop Task"), the parser's "Go To Corresponding File",
// "Go to " and the site's host (command "CGoToStrataSiteCmd", the kit's site command: the address
// goes to the browser or the desktop's open call as one argument), and a separator. "&View" > "Autocomplete for ..." holds
// "Strata2" then "Strata3" (commands "CStrata2EnableACCmd", "CStrata3EnableACCmd": the kit's
// library toggles, independent of each other, unchecked at every start, never saved).

#include "Interface/SDK/ICommand.h"

#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectType;
}

namespace Strata
{

inline constexpr wchar_t kStrata2Library[] = L"Strata2";
inline constexpr wchar_t kStrata3Library[] = L"Strata3";

// "Create Project": the project manager's New Project dialog offering the Strata type only.
class CCreateStrataProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateStrataProjectCmd(QM::SDK::IApplication* pApp, std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes)
        : CEmptyCmd(L"Create Project"), m_pApp(pApp), m_aTypes(std::move(aTypes))
    {
    }
    std::wstring GetCommandName() override { return L"CCreateStrataProjectCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aTypes;
};

} // namespace Strata
