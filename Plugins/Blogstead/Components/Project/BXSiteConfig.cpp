#include "Plugins/Blogstead/Components/Project/BXSiteConfig.h"

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/AtomicFileWriter.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Blogstead
{

namespace
{

using QM::PluginKit::EConfigEscape;
using QM::PluginKit::Tr;

constexpr std::size_t kKeyLength = 64;
constexpr const wchar_t* kKeys[] = {L"AUTH_KEY",        L"SECURE_AUTH_KEY", L"LOGGED_IN_KEY", L"NONCE_KEY",
                                    L"AUTH_SALT",       L"SECURE_AUTH_SALT", L"LOGGED_IN_SALT", L"NONCE_SALT"};

[[noreturn]] void Raise(const std::wstring& sWhy, int nLine)
{
    throw CBXProjectExeption(Tr("Cannot correct blogstead settings file") + L": " + sWhy, nLine,
                             "Components/Project/BXSiteConfig.cpp");
}

// A define of the constant, however the sample spaces and quotes it.
std::wstring DefinePattern(const std::wstring& sName)
{
    return LR"(^\s*define\s*\(\s*['"])" + sName + LR"(['"]\s*,)";
}

// The new file's bytes hold the database password.
void Wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

} // namespace

std::wstring ConfigKeyAlphabet()
{
    std::wstring s;
    for (wchar_t c = L'!'; c <= L'~'; ++c)
        if (c != L'\'' && c != L'\\')
            s += c;
    return s;
}

void WriteSiteConfig(const std::wstring& sFolder, const SBXSiteValues& values,
                     const QM::PluginKit::RandomBytesSource& source)
{
    const std::wstring sSample = Win::Path::Join(sFolder, L"wp-config-sample.php");
    const std::wstring sTarget = Win::Path::Join(sFolder, L"wp-config.php");

    QM::PluginKit::CConfigRewriter rewriter;
    const struct
    {
        const wchar_t* pszName;
        const wchar_t* pszValue;
    } kDefines[] = {{L"DB_NAME", L"name"}, {L"DB_USER", L"user"}, {L"DB_PASSWORD", L"password"}, {L"DB_HOST", L"host"}};
    for (const auto& define : kDefines)
        rewriter.AddRule(DefinePattern(define.pszName),
                         L"define('" + std::wstring(define.pszName) + L"', '{" + define.pszValue + L"}');", true);
    rewriter.AddRule(LR"(^\s*\$table_prefix\s*=)", L"$table_prefix  = '{prefix}';", true);
    rewriter.SetValue(L"name", values.sDbName, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"user", values.sDbUser, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"password", values.sDbPassword, EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"host", values.sDbPort.empty() ? values.sDbHost : values.sDbHost + L":" + values.sDbPort,
                      EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"prefix", values.sTablePrefix, EConfigEscape::PhpSingleQuoted);
    // A sample without a key keeps going: the CMS then makes that key itself at first use.
    const std::wstring sAlphabet = ConfigKeyAlphabet();
    for (const wchar_t* pszKey : kKeys)
    {
        std::wstring sKey;
        try
        {
            sKey = source ? QM::PluginKit::RandomToken(sAlphabet, kKeyLength, source)
                          : QM::PluginKit::RandomToken(sAlphabet, kKeyLength);
        }
        catch (const QM::Base::CException& error)
        {
            Raise(error.GetMessage(), __LINE__);
        }
        rewriter.AddRule(DefinePattern(pszKey), L"define('" + std::wstring(pszKey) + L"', '{" + pszKey + L"}');");
        rewriter.SetValue(pszKey, sKey, EConfigEscape::PhpSingleQuoted);
        QM::PluginKit::WipeString(sKey);
    }

    // The sample's lines are checked before anything is written, so a sample the rules do not fit
    // leaves the folder as it was.
    std::string sNew;
    try
    {
        std::wstring sWhy;
        if (!rewriter.RewriteBytes(Win::ReadWholeFile(sSample), sNew, &sWhy))
            Raise(sWhy, __LINE__);
        Win::CAtomicFileWriter writer(sTarget);
        writer.Write(std::string_view());
        writer.Commit();
        std::error_code error;
        std::filesystem::permissions(std::filesystem::path(Win::ToUtf8(sTarget)),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read,
                                     error);
        if (error)
            Raise(Win::FromUtf8(error.message()), __LINE__);
        // The file keeps its permission bits through the second write, which brings the values.
        Win::CAtomicFileWriter filled(sTarget);
        filled.Write(sNew);
        filled.Commit();
        Wipe(sNew);
        Win::RemoveFile(sSample);
    }
    catch (const Win::CFileError& error)
    {
        Wipe(sNew);
        Raise(Win::FromUtf8(error.what()), __LINE__);
    }
}

} // namespace Blogstead
