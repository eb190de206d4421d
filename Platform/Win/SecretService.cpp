#include "Win/SecretService.h"

#include "Win/File.h"
#include "Win/Library.h"
#include "Win/Secret/SecretBackend.h"


namespace Win
{

namespace
{

// The client module, loaded once for the process at the first operation of any service (it
// stays loaded: its GLib types cannot be unregistered). Null with the reason when it cannot load.
struct SSecretModule
{
    Secret::CreateBackendFn* pfnCreate = nullptr;
    std::string sError;
};

const SSecretModule& SecretModule()
{
    static const SSecretModule s_module = []
    {
        SSecretModule module;
        module.pfnCreate = reinterpret_cast<Secret::CreateBackendFn*>(
            LoadLayerModuleEntry(Secret::kModuleName, Secret::kCreateBackend, "secret service", module.sError));
        return module;
    }();
    return s_module;
}

} // namespace

CSecretService::CSecretService(std::string sSchema, const std::vector<std::string>& aAttributes,
                               int nTimeoutMs)
    : m_sSchema(std::move(sSchema)), m_aAttributes(aAttributes), m_nTimeoutMs(nTimeoutMs)
{
}

CSecretService::~CSecretService() = default;

Secret::IBackend& CSecretService::Backend()
{
    if (!m_pBackend)
    {
        const SSecretModule& module = SecretModule();
        if (!module.pfnCreate)
            throw CSecretServiceError(module.sError);
        m_pBackend.reset(module.pfnCreate(m_sSchema, m_aAttributes, m_nTimeoutMs));
    }
    return *m_pBackend;
}

std::optional<std::string> CSecretService::Lookup(const SAttributes& attributes)
{
    return Backend().Lookup(attributes);
}

void CSecretService::Store(const SAttributes& attributes, const std::string& sLabel,
                           const std::string& sSecret)
{
    Backend().Store(attributes, sLabel, sSecret);
}

void CSecretService::Delete(const SAttributes& attributes,
                            const std::function<bool(const SAttributes&)>& fnWhich)
{
    Backend().Delete(attributes, fnWhich);
}

} // namespace Win
