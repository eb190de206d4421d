#include "Plugins/Strata/Components/StrataCommands.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Logger/Logger.h"
#include "Plugins/Strata/Components/StrataComponent.h"

void SStrataTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CStrataComponent& component = static_cast<CStrataComponent&>(spine);
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (component.m_pProjectType)
        aTypes.push_back(component.m_pProjectType);
    aCommands.push_back(new Strata::CCreateStrataProjectCmd(spine.GetApplication(), std::move(aTypes)));
    if (component.m_parts.fnCreateTaskCmds)
        for (QM::SDK::ICommand* pTask : component.m_parts.fnCreateTaskCmds(component))
            if (pTask)
                aCommands.push_back(pTask);
    // A parser missing here leaves the submenu without the entry, never the frame without the
    // menu handlers after this one.
    try
    {
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            spine.GetApplication()->GetComponent(L"IParserComponent"));
        if (QM::SDK::ICommand* pCmd = pParser ? pParser->CreateGoToCorrespondingFileCmd() : nullptr)
            aCommands.push_back(pCmd);
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, spine.GetPluginName() + L": " + e.GetMessage());
    }
}

namespace Strata
{

void CCreateStrataProjectCmd::Execute(int)
{
    QM::Projectory::IProjectory* pProject = m_pApp ? QM::Projectory::FindProjectory(m_pApp) : nullptr;
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    pProject->ShowNewProjectDialog(m_aTypes);
}

} // namespace Strata
