#pragma once
// What the secret-service client module (libqmpl_secret.so, on libsecret and GIO) offers
// CSecretService. The module is loaded the first time a secret is asked for, so that a program
// that never touches one does not load the client and its GLib stack at start-up.

#include "Win/SecretService.h"

namespace Win::Secret
{

// One connection to the service for one schema; the operations are CSecretService's own.
class IBackend
{
public:
    virtual ~IBackend() = default;
    virtual std::optional<std::string> Lookup(const CSecretService::SAttributes& attributes) = 0;
    virtual void Store(const CSecretService::SAttributes& attributes, const std::string& sLabel,
                       const std::string& sSecret) = 0;
    virtual void Delete(const CSecretService::SAttributes& attributes,
                        const std::function<bool(const CSecretService::SAttributes&)>& fnWhich) = 0;
};

// The module's entry, named kCreateBackend: a new backend the caller owns. Throws
// CSecretServiceError.
using CreateBackendFn = IBackend*(const std::string& sSchema, const std::vector<std::string>& aAttributes,
                                  int nTimeoutMs);
inline constexpr const char* kCreateBackend = "QmplCreateSecretBackend";
// Beside the layer's own library.
inline constexpr const wchar_t* kModuleName = L"libqmpl_secret.so";

} // namespace Win::Secret
