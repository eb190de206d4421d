#include "Plugins/Vellum/Components/VellumDBConnectionHandler.h"

#include "Lib/pluginkit/PhpArrayText.h"

#include <string_view>

namespace Vellum
{

namespace
{

using QM::PluginKit::SkipPhpBlanks;

// The value of the first "public $name = <literal>" or "var $name = <literal>" (blanks optional
// around each part) in text whose comments are blanked; false, with sValue empty, when there is
// no declaration or its value is no string literal. Written out instead of a regular expression
// so that a long value costs one pass and no stack.
bool FindMember(std::wstring_view text, std::wstring_view sName, std::wstring& sValue)
{
    sValue.clear();
    const std::wstring sVariable = L"$" + std::wstring(sName);
    for (std::size_t nAt = text.find(sVariable); nAt != std::wstring_view::npos; nAt = text.find(sVariable, nAt + 1))
    {
        std::size_t nBefore = nAt;
        while (nBefore > 0 && QM::PluginKit::IsPhpBlank(text[nBefore - 1]))
            --nBefore;
        const std::wstring_view head = text.substr(0, nBefore);
        if (!head.ends_with(L"public") && !head.ends_with(L"var"))
            continue;
        std::size_t i = SkipPhpBlanks(text, nAt + sVariable.size());
        if (i >= text.size() || text[i] != L'=')
            continue;
        // The first declaration decides, as the class's default value does.
        i = SkipPhpBlanks(text, i + 1);
        if (i >= text.size() || (text[i] != L'\'' && text[i] != L'"'))
            return false;
        QM::PluginKit::SPhpValue value;
        std::size_t nEnd = 0;
        const bool bLiteral = QM::PluginKit::ReadPhpValue(text, i, value, &nEnd) &&
                              value.eKind == QM::PluginKit::SPhpValue::EKind::Scalar;
        if (bLiteral)
            sValue = value.sScalar;
        value.Wipe();
        return bLiteral;
    }
    return false;
}

bool DeclaresClass(std::wstring_view text)
{
    for (std::size_t nAt = text.find(L"class"); nAt != std::wstring_view::npos; nAt = text.find(L"class", nAt + 1))
    {
        const std::size_t i = SkipPhpBlanks(text, nAt + 5);
        if (text.substr(i).starts_with(L"VEzoder"))
            return true;
    }
    return false;
}

} // namespace

CVellumDBConnectionHandler::CVellumDBConnectionHandler(QM::SDK::IApplication* pApplication)
    : CConfigDbConnector(pApplication, L"configuration.php", &CVellumDBConnectionHandler::ExtractConfiguration)
{
}

bool CVellumDBConnectionHandler::ExtractConfiguration(const std::vector<std::wstring>& aLines,
                                                      QM::DbDesk::SSQLConnectionInfo& info)
{
    info.Clear();
    // Line breaks kept: a "//" or "#" comment ends with its line.
    std::wstring sText = QM::PluginKit::JoinConfigLines(aLines, L'\n');
    std::wstring sCode = QM::PluginKit::BlankPhpComments(sText);
    QM::PluginKit::WipeString(sText);
    std::wstring sHost;
    if (DeclaresClass(sCode))
    {
        FindMember(sCode, L"host", sHost);
        FindMember(sCode, L"user", info.UserName);
        FindMember(sCode, L"password", info.Password);
        FindMember(sCode, L"db", info.Database);
    }
    QM::PluginKit::WipeString(sCode);
    return QM::PluginKit::KeepConnection(std::move(sHost), info);
}

} // namespace Vellum
