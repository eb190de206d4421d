#include "Lib/pluginkit/InstallerRunner.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/RandomToken.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Net/Fetch.h"
#include "Win/Path.h"

#include <cstdio>

namespace QM::PluginKit
{

namespace
{

constexpr std::wstring_view kLetters = L"abcdefghijklmnopqrstuvwxyz";
constexpr std::wstring_view kKeyLetters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Removes the script whatever ends the run.
class CScriptGuard
{
public:
    explicit CScriptGuard(std::wstring sPath) : m_sPath(std::move(sPath)) {}
    ~CScriptGuard()
    {
        if (Win::EntryExists(m_sPath))
        {
            try
            {
                Win::RemoveFile(m_sPath);
            }
            catch (const Win::CFileError&)
            {
            }
        }
    }
    CScriptGuard(const CScriptGuard&) = delete;
    CScriptGuard& operator=(const CScriptGuard&) = delete;

private:
    std::wstring m_sPath;
};

// The fixed head every script has: nothing of the request's values, only the key's hash.
std::string ScriptHead(const std::string& sKeyHash, const std::string& sSuccess)
{
    return "<?php\n"
           "$qm_client = $_SERVER['REMOTE_ADDR'] ?? '';\n"
           "if ($qm_client !== '127.0.0.1' && $qm_client !== '::1') { http_response_code(404); exit; }\n"
           "if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST' ||\n"
           "    !hash_equals('" + sKeyHash + "', hash('sha256', $_SERVER['HTTP_X_QM_KEY'] ?? ''))) {\n"
           "  http_response_code(404); exit;\n"
           "}\n"
           "// One run only: the key is spent once it matched.\n"
           "@unlink(__FILE__);\n"
           "$qm = json_decode(file_get_contents('php://input'), true);\n"
           "if (!is_array($qm) || !is_string($qm['nonce'] ?? null)) { http_response_code(400); exit; }\n"
           "function qm_done() { global $qm; echo '" +
           Win::ToUtf8(EscapeConfigValue(Win::FromUtf8(sSuccess), EConfigEscape::PhpSingleQuoted)) + "', \"\\n\", $qm['nonce']; }\n";
}

} // namespace

std::string CInstallerRunner::JsonString(std::wstring_view sValue)
{
    std::string sOut = "\"";
    for (unsigned char c : Win::ToUtf8(sValue))
    {
        switch (c)
        {
        case '"': sOut += "\\\""; break;
        case '\\': sOut += "\\\\"; break;
        case '\n': sOut += "\\n"; break;
        case '\r': sOut += "\\r"; break;
        case '\t': sOut += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char sz[8];
                std::snprintf(sz, sizeof sz, "\\u%04x", c);
                sOut += sz;
            }
            else
                sOut += static_cast<char>(c);
        }
    }
    return sOut + "\"";
}

std::wstring CInstallerRunner::ScriptAddress(const std::wstring& sSiteAddress, const std::wstring& sScriptName,
                                             std::wstring* pWhy)
{
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(sSiteAddress, parts) || (parts.sScheme != L"http" && parts.sScheme != L"https"))
    {
        if (pWhy)
            *pWhy = L"The site address " + sSiteAddress + L" is not an http or https address";
        return {};
    }
    if (parts.sPath.empty() || parts.sPath.back() != L'/')
        parts.sPath += L'/';
    parts.sPath += sScriptName;
    parts.bHasQuery = parts.bHasFragment = false;
    parts.sQuery.clear();
    parts.sFragment.clear();
    return Win::Path::BuildUrl(parts);
}

SInstallerAnswer CInstallerRunner::Run(const SInstallerRun& run) const
{
    SInstallerAnswer answer;
    const std::wstring sName = L"qmtempinst-" + RandomToken(kLetters, 24) + L".php";
    const std::wstring sAddress = ScriptAddress(run.sSiteAddress, sName, &answer.sMessage);
    if (sAddress.empty())
    {
        answer.eOutcome = SInstallerAnswer::EOutcome::Refused;
        return answer;
    }
    const std::string sKey = Win::ToUtf8(RandomToken(kKeyLetters, 43));
    const std::string sNonce = Win::ToUtf8(RandomToken(kKeyLetters, 32));
    const std::string sKeyHash = QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(sKey));

    const std::wstring sPath = run.sSiteFolder + sName;
    CScriptGuard guard(sPath);
    try
    {
        // Whole or not at all: the server never runs half a script.
        Win::WriteFileAtomic(sPath, ScriptHead(sKeyHash, run.sSuccess) + run.sCode + "\n");
    }
    catch (const Win::CFileError& e)
    {
        answer.eOutcome = SInstallerAnswer::EOutcome::Refused;
        answer.sMessage = L"The installer script cannot be written: " + Win::FromUtf8(e.what());
        return answer;
    }

    std::string sBody = run.sValuesJson;
    while (!sBody.empty() && (sBody.back() == ' ' || sBody.back() == '\n'))
        sBody.pop_back();
    if (sBody.size() < 2 || sBody.back() != '}')
        sBody = "{}";
    sBody.pop_back();
    sBody += std::string(sBody.find_first_not_of(" \n{") == std::string::npos ? "" : ",") +
             "\"nonce\":\"" + sNonce + "\"}";

    Win::SFetch request;
    request.sUrl = sAddress;
    request.bPost = true;
    request.sPostBody = std::move(sBody);
    request.aHeaders = {"Content-Type: application/json", "X-Qm-Key: " + sKey, "Cache-Control: no-cache"};
    request.nConnectTimeoutMs = run.nConnectTimeoutMs;
    request.nStallTimeoutMs = run.nStallTimeoutMs;
    request.nTotalTimeoutMs = run.nTotalTimeoutMs;
    request.pStop = run.pStop;
    const Win::SFetchResult result = Win::Fetch(request);
    answer.nStatus = result.nStatus;
    answer.sBody = result.text;
    answer.sMessage = result.sMessage;
    using EOutcome = SInstallerAnswer::EOutcome;
    if (result.eError == Win::EFetchError::Stopped)
        answer.eOutcome = EOutcome::Stopped;
    else if (result.nStatus == 0 || (result.text.empty() && result.eError != Win::EFetchError::Status))
        answer.eOutcome = EOutcome::NoAnswer;
    else if (result.nStatus == 200 && result.Ok() && result.text == run.sSuccess + "\n" + sNonce)
        answer.eOutcome = EOutcome::Success;
    else
        answer.eOutcome = EOutcome::Answered;
    if (answer.eOutcome == EOutcome::NoAnswer && answer.sMessage.empty())
        answer.sMessage = L"The installer script gave no answer";
    return answer;
}

} // namespace QM::PluginKit
