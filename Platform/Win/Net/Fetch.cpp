#include "Win/Net/Fetch.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Library.h"
#include "Win/Path.h"

#include <cstdlib>
#include <cstring>

namespace Win
{

namespace
{

SFetchResult Refused(EFetchError eError, std::wstring sWhy)
{
    SFetchResult result;
    result.eError = eError;
    result.sMessage = std::move(sWhy);
    return result;
}

bool IsThisMachine(std::wstring sHost)
{
    for (wchar_t& c : sHost)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return sHost == L"127.0.0.1" || sHost == L"::1" || sHost == L"localhost";
}

bool IsTestRun()
{
    const char* pszOffline = std::getenv("QM_TEST_OFFLINE");
    return pszOffline && std::strcmp(pszOffline, "1") == 0;
}

struct SFetchModule
{
    FetchModule::FetchFn* pfnFetch = nullptr;
    FetchModule::VerifyFn* pfnVerify = nullptr;
    std::string sError;
};

const SFetchModule& DownloadModule()
{
    static const SFetchModule s_module = []
    {
        SFetchModule module;
        module.pfnFetch = reinterpret_cast<FetchModule::FetchFn*>(
            LoadLayerModuleEntry(FetchModule::kModuleName, FetchModule::kEntry, "download", module.sError));
        if (module.pfnFetch)
            module.pfnVerify = reinterpret_cast<FetchModule::VerifyFn*>(LoadLayerModuleEntry(
                FetchModule::kModuleName, FetchModule::kVerifyEntry, "download", module.sError));
        return module;
    }();
    return s_module;
}

} // namespace

SFetchResult Fetch(const SFetch& request)
{
    Path::SUrlParts parts;
    if (request.sUrl.find_first_of(L"\r\n\t ") != std::wstring::npos || !Path::ParseUrl(request.sUrl, parts) ||
        parts.sHost.empty())
        return Refused(EFetchError::Scheme, L"Not an address to download from: " + request.sUrl);
    std::wstring sScheme = parts.sScheme;
    for (wchar_t& c : sScheme)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    const bool bThisMachine = IsThisMachine(parts.sHost);
    if (sScheme != L"https" && !(sScheme == L"http" && bThisMachine))
        return Refused(EFetchError::Scheme,
                       L"Downloads come over https (plain http only from this machine): " + request.sUrl);
    // Judged as the address writes the host: a refused host costs no name lookup.
    const bool bTestRun = IsTestRun();
    if (bTestRun && !bThisMachine)
        return Refused(EFetchError::RefusedHost,
                       L"An offline test run fetches nothing but from this machine: the host " + parts.sHost +
                           L" is refused");
    FetchModule::SWire wire;
    wire.sUrl = ToUtf8(request.sUrl);
    wire.sTarget = request.sTargetPath.empty() ? std::string() : ToOsPath(request.sTargetPath);
    wire.sAgent = ToUtf8(request.sAgent);
    for (char& c : wire.sAgent)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (bTestRun)
        if (const char* pszCa = std::getenv("QM_TEST_CA_FILE"))
            wire.sCaFile = pszCa;
    const SFetchModule& module = DownloadModule();
    if (!module.pfnFetch)
        return Refused(EFetchError::Network, FromUtf8(module.sError));
    SFetchResult result = module.pfnFetch(request, wire);
    if (!result.Ok())
        result.sMessage += L": " + request.sUrl;
    return result;
}

bool VerifySignature(std::string_view sMessage, std::string_view sSignature, std::string_view sPublicKey)
{
    if (sSignature.size() != 64 || sPublicKey.size() != 32)
        return false;
    const SFetchModule& module = DownloadModule();
    return module.pfnVerify &&
           module.pfnVerify(reinterpret_cast<const unsigned char*>(sSignature.data()),
                            reinterpret_cast<const unsigned char*>(sMessage.data()), sMessage.size(),
                            reinterpret_cast<const unsigned char*>(sPublicKey.data())) == 0;
}

const wchar_t* FetchErrorName(EFetchError eError)
{
    switch (eError)
    {
    case EFetchError::None: return L"none";
    case EFetchError::Scheme: return L"scheme";
    case EFetchError::RefusedHost: return L"refused host";
    case EFetchError::Status: return L"status";
    case EFetchError::Size: return L"size";
    case EFetchError::Hash: return L"hash";
    case EFetchError::Timeout: return L"time-out";
    case EFetchError::Network: return L"network";
    case EFetchError::Stopped: return L"stopped";
    case EFetchError::Disk: return L"disk";
    }
    return L"?";
}

} // namespace Win
