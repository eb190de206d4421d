#include "Plugins/Strata/Components/StrataCSLoader.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Plugins/Strata/Components/StrataPaths.h"
#include "Win/File.h"
#include "Win/Path.h"


CStrataCSLoader::~CStrataCSLoader()
{
    Disconnect();
    m_nValid = 100;
}

void CStrataCSLoader::Init(QM::SDK::IApplication* pApp)
{
    Disconnect();
    m_pApp = pApp;
    auto pParser = pApp ? std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"))
                        : nullptr;
    QM::SyntaxParser::ICodeStructure* pModel = pParser ? pParser->GetCodeStructure() : nullptr;
    if (!pModel)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    // Through the virtual table, so that each call reaches the loader's own operation.
    m_aConnections.emplace_back(pModel->sigProjectParseStarted.connect([this] { OnProjectParseStarted(); }));
    m_aConnections.emplace_back(pModel->sigProjectMembersDropped.connect([this] { OnProjectTreesCleared(); }));
    m_aConnections.emplace_back(pModel->sigProjectParseAbandoned.connect([this] { OnProjectParseStopped(); }));
    m_aConnections.emplace_back(pModel->MustReparse.connect([this](const std::wstring& sPath) { return MustReparse(sPath); }));
}

void CStrataCSLoader::Disconnect()
{
    for (boost::signals2::scoped_connection& connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    m_nLegacy = 0;
}

bool CStrataCSLoader::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return false;
}

void CStrataCSLoader::OnProjectParseStarted()
{
    m_nLegacy = 0;
    QM::Projectory::IProjectory* pProject = m_pApp ? QM::Projectory::FindProjectory(m_pApp) : nullptr;
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    const std::wstring sFolder = pProject->GetProjectFolder();
    if (!sFolder.empty() && Win::FileExists(Win::Path::Join(sFolder, L"strata")))
        m_nLegacy = 1;
}

int CStrataCSLoader::MustReparse(const std::wstring& sPath)
{
    if (!m_nLegacy.load())
        return 0;
    const std::wstring sSlashed = Strata::SlashedPath(sPath);
    // Letter case aside, as the document wiring tells these files: an "Actions.class.php" on disk
    // gets its actions parser, so a project opened from its cache must read it again as well.
    if (Strata::PathEndsWithNoCase(sSlashed, L"Task.class.php") || Strata::PathEndsWithNoCase(sSlashed, L"/actions.class.php"))
        return 1;
    return Strata::PathContains(sSlashed, L"/web/") && Strata::PathContains(sSlashed, L".php") ? 1 : 0;
}
