#include "Win/Net/Http.h"

#include "Win/CodePage.h"
#include "Win/Library.h"
#include "Win/Net/HttpModule.h"

namespace Win
{

SHttpResult HttpGet(const SHttpGet& request, const CStopFlag* pStop)
{
    // The client module, loaded once for the process at the first request (it stays loaded:
    // Qt's network library keeps threads and caches of its own). Requests come from worker
    // threads, so the first one of each loads it under the static's guard.
    struct SModule
    {
        Http::GetFn* pfnGet = nullptr;
        std::string sError;
    };
    static const SModule s_module = []
    {
        SModule module;
        module.pfnGet =
            reinterpret_cast<Http::GetFn*>(LoadLayerModuleEntry(Http::kModuleName, Http::kGet, "HTTP client", module.sError));
        return module;
    }();
    if (!s_module.pfnGet)
    {
        SHttpResult result;
        result.eError = EHttpError::Network;
        result.sError = FromUtf8(s_module.sError);
        return result;
    }
    return s_module.pfnGet(request, pStop);
}

std::string TextOfBlocks(const std::string& body, std::size_t nBlock)
{
    std::string sText;
    for (std::size_t nAt = 0; nAt < body.size(); nAt += nBlock)
    {
        const std::string_view block = std::string_view(body).substr(nAt, nBlock);
        sText.append(block.substr(0, block.find('\0')));
    }
    return sText;
}

} // namespace Win
