#include "Plugins/Tortel/Components/DB/TortelDBConnectionHandler.h"

#include "Lib/pluginkit/PhpArrayText.h"
#include "Plugins/Tortel/TortelComponent.h"

#include <string_view>

namespace
{

// The "$default" array: the text from its opening bracket to its matching closing one; empty
// when the text has none. An unclosed array runs to the end.
std::wstring_view DefaultBlock(const std::wstring& s)
{
    static constexpr std::wstring_view kName = L"$default";
    for (std::size_t nAt = s.find(kName); nAt != std::wstring::npos; nAt = s.find(kName, nAt + 1))
    {
        // "var" or "public" right before, blanks between allowed.
        std::size_t nBefore = nAt;
        while (nBefore > 0 && QM::PluginKit::IsPhpBlank(s[nBefore - 1]))
            --nBefore;
        const std::wstring_view sLead = std::wstring_view(s).substr(0, nBefore);
        if (!sLead.ends_with(L"var") && !sLead.ends_with(L"public"))
            continue;
        const std::size_t nOpen = QM::PluginKit::PhpAssignedArrayOpening(s, nAt + kName.size());
        if (nOpen != std::wstring::npos)
            return QM::PluginKit::PhpArrayBlock(s, nOpen);
    }
    return {};
}

} // namespace

CTortelDBConnectionHandler::CTortelDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, {kTortelDatabaseConfig}, &CTortelDBConnectionHandler::ExtractDefaultConfig, false)
{
}

bool CTortelDBConnectionHandler::ExtractDefaultConfig(const std::vector<std::wstring>& aLines,
                                                      QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    std::wstring sText = QM::PluginKit::JoinConfigLines(aLines);
    const std::wstring_view block = DefaultBlock(sText);
    std::wstring sHost;
    QM::PluginKit::FindPhpKeyLiteral(block, L"host", sHost);
    QM::PluginKit::FindPhpKeyLiteral(block, L"login", info.UserName);
    QM::PluginKit::FindPhpKeyLiteral(block, L"password", info.Password);
    QM::PluginKit::FindPhpKeyLiteral(block, L"database", info.Database);
    QM::PluginKit::WipeString(sText);
    return QM::PluginKit::KeepConnection(std::move(sHost), info);
}

void HandOverTortelDbConnectionHandler(CTortelComponent& component,
                                       std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    if (auto fnStep = QM::PluginKit::HandOverConnector(std::make_shared<CTortelDBConnectionHandler>(component.GetApplication()), pComponent))
        component.AtShutdown(std::move(fnStep));
}
