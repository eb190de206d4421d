#pragma once
// A framework plug-in's "Create Project": the project manager's New Project dialog offering the
// plug-in's own project types only, whose wizard does the rest.

#include "Interface/SDK/ICommand.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectType;
}

namespace QM::PluginKit
{

class CCreateProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CCreateProjectCmd(QM::SDK::IApplication* pApp, std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes,
                      std::wstring sCommandName);
    std::wstring GetCommandName() override { return m_sCommandName; }
    // Raises the storage's "Can't find component IPMComponent" without a project manager.
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> m_aTypes;
    std::wstring m_sCommandName;
};

} // namespace QM::PluginKit
