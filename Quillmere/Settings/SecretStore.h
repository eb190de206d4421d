#pragma once
// Where the settings store keeps secrets (database passwords): never among the
// settings themselves, which are a plain database anyone with the user's files
// can read, and which travel in the portable file.
//
// A secret is addressed as a registry value is: hive, key path from the hive
// root, value name; key and value names compare case-insensitively.
//
// The usual store tries the desktop's secret service first (libsecret: GNOME
// Keyring, KWallet's bridge, KeePassXC...) and falls back to a private file
// (mode 0600) in the per-user data folder when no service answers, the service
// is locked, or QM_SECRETS_BACKEND=file asks for the file. The service is never
// allowed to prompt the user and is given a short time to answer.
//
// None of these classes locks: the settings store calls them under its own lock.

#include "Win/Registry.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Win
{
class CSecretService;
}

namespace QM::Settings
{

// A secret could not be read, stored or removed. The text says why.
class CSecretStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SSecretAddress
{
    Win::EHive eHive = Win::HKEY_CURRENT_USER;
    std::wstring sKeyPath; // from the hive root, levels separated by '\\'
    std::wstring sName;
};

class ISecretStore
{
public:
    virtual ~ISecretStore() = default;

    // The secret, or nothing when none is stored there. Throws CSecretStoreError.
    virtual std::optional<std::wstring> Read(const SSecretAddress& address) = 0;
    // Throws CSecretStoreError; nothing is stored then.
    virtual void Write(const SSecretAddress& address, const std::wstring& sSecret) = 0;
    // No error when there is none. Throws CSecretStoreError.
    virtual void Remove(const SSecretAddress& address) = 0;
    // Every secret of the key and of the keys below it. Throws CSecretStoreError.
    virtual void RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath) = 0;
    // For log lines: "secret service", "file /x/secrets.db".
    virtual std::wstring Describe() const = 0;
    // A secret written now goes to a file of the user's rather than to a keyring.
    virtual bool KeepsInFile() = 0;
};

// A registry database of its own, readable by the user only. The file (and its
// folder) is created by the first write; reads of a missing file find nothing.
class CFileSecretStore : public ISecretStore
{
public:
    explicit CFileSecretStore(std::wstring sFile);
    ~CFileSecretStore() override;

    std::optional<std::wstring> Read(const SSecretAddress& address) override;
    void Write(const SSecretAddress& address, const std::wstring& sSecret) override;
    void Remove(const SSecretAddress& address) override;
    void RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath) override;
    std::wstring Describe() const override;
    bool KeepsInFile() override { return true; }

    const std::wstring& GetFile() const { return m_sFile; }
    // "<per-user data folder>/secrets.db".
    static std::wstring DefaultFile();

private:
    // The open database; null when the file does not exist and bCreate is false.
    Win::CRegistry* Open(bool bCreate);

    std::wstring m_sFile;
    std::unique_ptr<Win::CRegistry> m_pDb;
};

// The desktop secret service through libsecret. Every call gives up after a
// short time and never unlocks a locked collection (unlocking would show a
// prompt): both count as failures.
class CSecretServiceStore : public ISecretStore
{
public:
    explicit CSecretServiceStore(int nTimeoutMs = 3000);
    ~CSecretServiceStore() override;

    std::optional<std::wstring> Read(const SSecretAddress& address) override;
    void Write(const SSecretAddress& address, const std::wstring& sSecret) override;
    void Remove(const SSecretAddress& address) override;
    void RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath) override;
    std::wstring Describe() const override;
    bool KeepsInFile() override { return false; }

private:
    std::unique_ptr<Win::CSecretService> m_pService;
};

// The usual store: the secret service while it answers, else the file. A
// service that fails once is not asked again in this process (each failure can
// cost the whole time-out). Reads look in both, so a secret written to the file
// while the service was away is still found; a write to the service removes
// the file's copy.
class CSecretStore : public ISecretStore
{
public:
    // pService may be null (file only).
    CSecretStore(std::unique_ptr<ISecretStore> pService, std::unique_ptr<ISecretStore> pFile);
    ~CSecretStore() override;

    // QM_SECRETS_BACKEND=file: the file only; otherwise the secret service, then
    // the file, in the per-user data folder.
    static std::unique_ptr<ISecretStore> CreateDefault();

    std::optional<std::wstring> Read(const SSecretAddress& address) override;
    void Write(const SSecretAddress& address, const std::wstring& sSecret) override;
    void Remove(const SSecretAddress& address) override;
    void RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath) override;
    std::wstring Describe() const override;
    // Asks the service once (a look-up that finds nothing) unless it has answered before: one
    // that does not answer is given up, as after any failure.
    bool KeepsInFile() override;

private:
    void ServiceFailed(const char* pszWhat, const std::exception& error);

    std::unique_ptr<ISecretStore> m_pService;
    std::unique_ptr<ISecretStore> m_pFile;
    bool m_bServiceAnswered = false;
};

} // namespace QM::Settings
