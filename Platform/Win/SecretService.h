#pragma once
// The desktop's secret service (GNOME Keyring, KWallet's bridge, KeePassXC...)
// through libsecret, for the items of one schema whose attributes are strings.
// The client (libsecret and its GLib stack) is loaded at the first operation,
// not with the program; a client that cannot load makes every call fail.
// Every call gives up after a time-out and never unlocks a locked collection
// (unlocking would show a prompt): both count as failures. A call that does not
// end even after its time-out leaves the service unusable for this object.

#include "Win/Error.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Win
{

namespace Secret
{
class IBackend;
}

class CSecretServiceError : public CSystemError
{
public:
    using CSystemError::CSystemError;
};

class CSecretService
{
public:
    using SAttributes = std::map<std::string, std::string>;

    // sSchema names the items ("org.example.App.Setting"); aAttributes are the names of
    // their attributes (at most 32).
    CSecretService(std::string sSchema, const std::vector<std::string>& aAttributes, int nTimeoutMs);
    ~CSecretService();
    CSecretService(const CSecretService&) = delete;
    CSecretService& operator=(const CSecretService&) = delete;

    // The secret of an item whose attributes include these; nothing when none has them.
    // Throws CSecretServiceError (also for a locked item).
    std::optional<std::string> Lookup(const SAttributes& attributes);
    // Stores the secret in the default collection, replacing an item with the same
    // attributes. Throws CSecretServiceError, also when that collection is locked or missing.
    void Store(const SAttributes& attributes, const std::string& sLabel, const std::string& sSecret);
    // Deletes the items whose attributes include these and, when given, that fnWhich picks
    // by all of their attributes. Throws CSecretServiceError.
    void Delete(const SAttributes& attributes, const std::function<bool(const SAttributes&)>& fnWhich = {});

private:
    // The client's connection, made at the first operation. Throws CSecretServiceError.
    Secret::IBackend& Backend();

    std::string m_sSchema;
    std::vector<std::string> m_aAttributes;
    int m_nTimeoutMs;
    std::unique_ptr<Secret::IBackend> m_pBackend;
};

} // namespace Win
