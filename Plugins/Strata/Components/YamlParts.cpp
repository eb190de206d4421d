// The YAML language of the Strata plug-in in its component: the document factory, the file type
// and the colours of the YAML regions.
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Strata/Components/Project/StProjectType.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Components/StrataDynHelp.h"
#include "Plugins/Strata/Yaml/YamlFileType.h"
#include "Plugins/Strata/Yaml/YamlSynxDocFactory.h"

CStrataComponent::CStrataComponent()
{
    m_parts.fnAddYamlFactory = [](CStrataComponent& c) { c.AddYamlFactory(); };
    m_parts.fnAddYamlFileType = [](CStrataComponent& c) { c.AddYamlFileType(); };
    m_parts.fnInitDocWiring = [](CStrataComponent& c) { c.InitDocWiring(); };
    m_parts.fnInitNavigator = [](CStrataComponent& c) { c.m_navigator.Init(c.GetApplication()); };
    m_parts.fnLoadYamlColors = [](CStrataComponent& c) { c.LoadYamlColors(c.GetApplication()); };
    m_parts.fnInitTaskRunner = [](CStrataComponent& c)
    { c.m_taskRunner.Init(c.GetApplication(), &c.m_tasks, &c.m_applications, &c.m_settings); };
    m_parts.fnCreateTaskCmds = [](CStrataComponent& c) -> std::vector<QM::SDK::ICommand*>
    { return {new Strata::CExecuteTaskCmd(&c.m_taskRunner), new Strata::CStopTaskCmd(&c.m_taskRunner)}; };
    m_parts.fnCreateProjectType = [](CStrataComponent& c) -> std::shared_ptr<QM::Projectory::IProjectType>
    {
        auto pType = std::make_shared<Strata::CStProjectType>();
        pType->Init(c.GetApplication(), &c.m_taskRunner);
        return pType;
    };
    m_parts.fnRegisterStrata3Help = &RegisterStrata3Help;
    m_parts.fnRegisterStrata2Help = &RegisterStrata2Help;
}

void CStrataComponent::AddYamlFactory()
{
    QM::SDK::IApplication* pApplication = GetApplication();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        pApplication->GetComponent(L"IParserComponent"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    pParser->GetSynxDocManager()->AddFactory(std::make_shared<Strata::CYamlSynxDocFactory>(
        pApplication, &m_yamlRegions, pParser->GetBaseParserConstructor()));
}

void CStrataComponent::AddYamlFileType()
{
    // A host started again in the same process has a document manager of its own; the one that
    // held the type before went with the host before.
    m_pYamlFileType.reset();
    if (QM::SDK::IDocManager* pDocuments = GetApplication()->GetDocManager())
    {
        m_pYamlFileType = std::make_unique<Strata::CYamlFileType>(GetIcon());
        pDocuments->AddFileType(m_pYamlFileType.get());
    }
}

void CStrataComponent::LoadYamlColors(QM::SDK::IApplication* pApplication)
{
    m_yamlStyles.KeepStyles(true);
    m_yamlStyles.Bind(pApplication, m_yamlRegions.GetRegions(), L"Yaml", L"Yaml",
                      pApplication ? pApplication->GetProgramFolder() + L"Plugins/StrataData/cp_strata.xml"
                                   : std::wstring());
}
