#pragma once
// The plug-in's commands. "Plug&ins" > "Brisk" holds, in order: "Create Project", "Go to " and
// the site's host (command "CGoToBriskSiteCmd", the kit's site command: the address goes to the
// browser or the desktop's open call as one argument), and a separator. "&View" >
// "Autocomplete for ..." holds "Brisk 1" then "Brisk 2" (commands "CBrisk1EnableACCmd",
// "CBrisk2EnableACCmd": the kit's library toggles, independent of each other, unchecked at every
// start, never saved; only "Brisk 1" switches the document manager's completion flag).

#include "Interface/SDK/ICommand.h"

#include <memory>
#include <vector>

namespace QM::Projectory
{
class IProjectType;
}

namespace Brisk
{

inline constexpr wchar_t kBrisk1Library[] = L"Brisk 1";
inline constexpr wchar_t kBrisk2Library[] = L"Brisk 2";

// "Create Project": the project manager's New Project dialog offering the Brisk type only.
class CCreateBriskProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateBriskProjectCmd(QM::SDK::IApplication* pApp, std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes)
        : CEmptyCmd(L"Create Project"), m_pApp(pApp), m_aTypes(std::move(aTypes))
    {
    }
    std::wstring GetCommandName() override { return L"CCreateBriskProjectCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aTypes;
};

} // namespace Brisk
