#include "Lib/pluginkit/LoopbackGuard.h"

#include "Lib/pluginkit/HostSetting.h"
#include "Lib/pluginkit/PluginException.h"
#include "Win/Path.h"

#include <cstdlib>
#include <cstring>

namespace QM::PluginKit
{

bool IsOfflineRun()
{
    const char* pszOffline = std::getenv("QM_TEST_OFFLINE");
    return pszOffline && std::strcmp(pszOffline, "1") == 0;
}

void CheckFetchHost(std::wstring_view sUrl)
{
    if (!IsOfflineRun())
        return;
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(sUrl, parts))
        throw CPluginException(L"An offline test run fetches nothing but from this machine, and \"" +
                                   std::wstring(sUrl) + L"\" is no address",
                               __LINE__, __FILE__);
    if (!IsLoopbackHost(parts.sHost))
        throw CPluginException(L"An offline test run fetches nothing but from this machine: the host " + parts.sHost +
                                   L" is refused",
                               __LINE__, __FILE__);
}

} // namespace QM::PluginKit
