#include "Lib/pluginkit/SiteReparseRule.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::PluginKit
{

CSiteReparseRule::CSiteReparseRule(std::function<bool(const std::wstring& sFolder)> fnIsSite, std::wstring sStep)
    : m_fnIsSite(std::move(fnIsSite)), m_sStep(std::move(sStep)), m_sBackslashStep(m_sStep)
{
    std::replace(m_sBackslashStep.begin(), m_sBackslashStep.end(), L'/', L'\\');
}

void CSiteReparseRule::Init(QM::SDK::IApplication* pApp)
{
    Disconnect();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ICodeStructure* pModel = pParser ? pParser->GetCodeStructure() : nullptr;
    if (!pModel)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(pModel->sigProjectParseStarted.connect([this] { OnParseStarted(); }));
    m_aConnections.emplace_back(pModel->MustReparse.connect([this](const std::wstring& sPath) { return IsForcedReparse(sPath); }));
    using boost::placeholders::_1;
    // Ahead of the code model's own handler, which may start the project's parse: that parse
    // must find this project's answer.
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect(
        boost::bind(&CSiteReparseRule::OnProjectOpened, this, _1), boost::signals2::at_front));
    m_aConnections.emplace_back(pProject->sigProjectClosed.connect(boost::bind(&CSiteReparseRule::OnProjectClosed, this, _1)));
}

void CSiteReparseRule::Disconnect()
{
    m_aConnections.clear();
    m_bOpenedSite = false;
    m_bSite = false;
}

void CSiteReparseRule::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    const std::wstring sFolder = pProject ? pProject->GetProjectFolder() : std::wstring();
    m_bOpenedSite = !sFolder.empty() && m_fnIsSite && m_fnIsSite(sFolder);
}

void CSiteReparseRule::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_bOpenedSite = false;
    m_bSite = false;
}

void CSiteReparseRule::OnParseStarted()
{
    m_bSite = m_bOpenedSite.load();
}

int CSiteReparseRule::IsForcedReparse(const std::wstring& sPath) const
{
    if (!m_bSite.load())
        return 0;
    return sPath.find(m_sStep) != std::wstring::npos || sPath.find(m_sBackslashStep) != std::wstring::npos ? 1 : 0;
}

} // namespace QM::PluginKit
