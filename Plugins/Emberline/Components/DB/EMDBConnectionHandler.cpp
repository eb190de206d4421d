#include "Plugins/Emberline/Components/DB/EMDBConnectionHandler.h"

#include "Plugins/Emberline/EmberlineComponent.h"

#include <string_view>

namespace
{

bool IsPhpBlank(wchar_t ch)
{
    // What the regular expression's \s takes: blank, tab, line break, return, vertical tab, form feed.
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f';
}

// The value of the first "$db['default']['<key>']" assignment of a quoted literal in the text.
bool FindDefaultValue(const std::wstring& sText, std::wstring_view sKey, std::wstring& sValue)
{
    const std::wstring sLead = L"$db['default']['" + std::wstring(sKey) + L"']";
    for (std::size_t nAt = sText.find(sLead); nAt != std::wstring::npos; nAt = sText.find(sLead, nAt + 1))
    {
        std::size_t n = nAt + sLead.size();
        while (n < sText.size() && IsPhpBlank(sText[n]))
            ++n;
        if (n >= sText.size() || sText[n] != L'=')
            continue;
        ++n;
        while (n < sText.size() && IsPhpBlank(sText[n]))
            ++n;
        if (n >= sText.size() || (sText[n] != L'\'' && sText[n] != L'"'))
            continue;
        if (QM::PluginKit::ReadPhpStringLiteral(sText, n, sValue))
            return true;
    }
    return false;
}

} // namespace

CEMDBConnectionHandler::CEMDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, {kEMOldDatabaseConfig, kEMDatabaseConfig}, &CEMDBConnectionHandler::ExtractDefaultGroup,
                         false)
{
}

bool CEMDBConnectionHandler::ExtractDefaultGroup(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    std::wstring sText = QM::PluginKit::JoinConfigLines(aLines);
    std::wstring sHost;
    FindDefaultValue(sText, L"hostname", sHost);
    FindDefaultValue(sText, L"username", info.UserName);
    FindDefaultValue(sText, L"password", info.Password);
    FindDefaultValue(sText, L"database", info.Database);
    QM::PluginKit::WipeString(sText);
    return QM::PluginKit::KeepConnection(std::move(sHost), info);
}

void HandOverEMDbConnectionHandler(CEMComponent& component, std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pComponent)
{
    if (auto fnStep = QM::PluginKit::HandOverConnector(std::make_shared<CEMDBConnectionHandler>(component.GetApplication()), pComponent))
        component.AtShutdown(std::move(fnStep));
}
