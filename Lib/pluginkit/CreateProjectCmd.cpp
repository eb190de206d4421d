#include "Lib/pluginkit/CreateProjectCmd.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"

namespace QM::PluginKit
{

CCreateProjectCmd::CCreateProjectCmd(QM::SDK::IApplication* pApp,
                                     std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes,
                                     std::wstring sCommandName)
    : CEmptyCmd(L"Create Project"), m_pApp(pApp), m_aTypes(std::move(aTypes)), m_sCommandName(std::move(sCommandName))
{
}

void CCreateProjectCmd::Execute(int)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    pProject->ShowNewProjectDialog(m_aTypes);
}

} // namespace QM::PluginKit
