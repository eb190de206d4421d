#include "Plugins/Brisk/Components/BriskCommands.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Plugins/Brisk/Components/BriskComponent.h"

void SBriskTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CBriskComponent& component = static_cast<CBriskComponent&>(spine);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (component.m_pProjectType)
        aTypes.push_back(component.m_pProjectType);
    aCommands.push_back(new Brisk::CCreateBriskProjectCmd(spine.GetApplication(), std::move(aTypes)));
}

namespace Brisk
{

void CCreateBriskProjectCmd::Execute(int)
{
    QM::Projectory::IProjectory* pProject = m_pApp ? QM::Projectory::FindProjectory(m_pApp) : nullptr;
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    pProject->ShowNewProjectDialog(m_aTypes);
}

} // namespace Brisk
