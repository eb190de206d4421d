#include "Quillmere/Settings/SecretStore.h"

#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include "Win/Registry.h"
#include "Win/SecretService.h"

#include <cstdlib>
#include <cstring>

namespace QM::Settings
{

namespace
{

constexpr const char* kLogSource = "SecretStore.cpp";

// Key path components: only '\\' separates and empty components do not count,
// as in the registry store.
std::vector<std::wstring> SplitKey(std::wstring_view sPath)
{
    std::vector<std::wstring> aParts;
    std::size_t nPos = 0;
    while (nPos <= sPath.size())
    {
        std::size_t nEnd = sPath.find(L'\\', nPos);
        if (nEnd == std::wstring_view::npos)
            nEnd = sPath.size();
        if (nEnd > nPos)
            aParts.emplace_back(sPath.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
    return aParts;
}

} // namespace

// --- the file ------------------------------------------------------------------------------------

CFileSecretStore::CFileSecretStore(std::wstring sFile) : m_sFile(std::move(sFile)) {}

CFileSecretStore::~CFileSecretStore() = default;

std::wstring CFileSecretStore::DefaultFile()
{
    return Win::Path::Join(Win::GetUserDataFolder(), L"secrets.db");
}

std::wstring CFileSecretStore::Describe() const
{
    return L"file " + m_sFile;
}

Win::CRegistry* CFileSecretStore::Open(bool bCreate)
{
    if (m_pDb)
        return m_pDb.get();
    try
    {
        if (!Win::FileExists(m_sFile))
        {
            if (!bCreate)
                return nullptr;
            Win::CreateFolder(Win::Path::Folder(m_sFile), true, 0700);
        }
        // Made (or narrowed) to the user alone before the database writes a
        // byte; its journal files take the same mode.
        Win::MakePrivateFile(m_sFile);
        m_pDb = std::make_unique<Win::CRegistry>(m_sFile);
        return m_pDb.get();
    }
    catch (const std::exception& e)
    {
        throw CSecretStoreError(e.what());
    }
}

std::optional<std::wstring> CFileSecretStore::Read(const SSecretAddress& address)
{
    try
    {
        Win::CRegistry* pDb = Open(false);
        if (!pDb)
            return std::nullopt;
        Win::CRegKey key;
        if (!key.Open(*pDb, address.eHive, address.sKeyPath))
            return std::nullopt;
        return key.QueryString(address.sName);
    }
    catch (const CSecretStoreError&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw CSecretStoreError(e.what());
    }
}

void CFileSecretStore::Write(const SSecretAddress& address, const std::wstring& sSecret)
{
    try
    {
        Win::CRegistry* pDb = Open(true);
        Win::CRegKey key;
        if (!key.Create(*pDb, address.eHive, address.sKeyPath) || !key.SetString(address.sName, sSecret))
            throw CSecretStoreError("the key was deleted meanwhile");
    }
    catch (const CSecretStoreError&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw CSecretStoreError(e.what());
    }
}

void CFileSecretStore::Remove(const SSecretAddress& address)
{
    try
    {
        Win::CRegistry* pDb = Open(false);
        Win::CRegKey key;
        if (pDb && key.Open(*pDb, address.eHive, address.sKeyPath))
            key.DeleteValue(address.sName);
    }
    catch (const CSecretStoreError&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw CSecretStoreError(e.what());
    }
}

void CFileSecretStore::RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath)
{
    try
    {
        Win::CRegistry* pDb = Open(false);
        if (!pDb)
            return;
        if (!SplitKey(sKeyPath).empty())
        {
            pDb->DeleteKey(eHive, sKeyPath);
            return;
        }
        // The whole hive: a hive root itself cannot be deleted, its keys can.
        Win::CRegKey root;
        if (root.Open(*pDb, eHive, L""))
            for (const std::wstring& sSubKey : root.EnumSubKeys())
                root.DeleteSubKey(sSubKey);
    }
    catch (const CSecretStoreError&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw CSecretStoreError(e.what());
    }
}

// --- the secret service ----------------------------------------------------------------------------

namespace
{

// The service matches attributes exactly, while key and value names compare
// case-insensitively: items are filed under the form the settings store
// compares names in.
std::string Fold(std::wstring_view sText)
{
    return Win::ToUtf8(Win::FoldRegName(sText));
}

std::string FoldedKey(std::wstring_view sKeyPath)
{
    std::string sKey;
    for (const std::wstring& sPart : SplitKey(sKeyPath))
    {
        if (!sKey.empty())
            sKey += '\\';
        sKey += Fold(sPart);
    }
    return sKey;
}

std::string HiveAttribute(Win::EHive eHive)
{
    return std::to_string(int(eHive));
}

Win::CSecretService::SAttributes AttributesOf(const SSecretAddress& address)
{
    return {{"hive", HiveAttribute(address.eHive)},
            {"key", FoldedKey(address.sKeyPath)},
            {"name", Fold(address.sName)}};
}

} // namespace

CSecretServiceStore::CSecretServiceStore(int nTimeoutMs)
    : m_pService(std::make_unique<Win::CSecretService>(
          "org.qmstudio.Quillmere.Setting", std::vector<std::string>{"hive", "key", "name"}, nTimeoutMs))
{
}

CSecretServiceStore::~CSecretServiceStore() = default;

std::wstring CSecretServiceStore::Describe() const
{
    return L"the secret service";
}

std::optional<std::wstring> CSecretServiceStore::Read(const SSecretAddress& address)
{
    try
    {
        if (std::optional<std::string> sSecret = m_pService->Lookup(AttributesOf(address)))
            return Win::FromUtf8(*sSecret);
        return std::nullopt;
    }
    catch (const Win::CSecretServiceError& e)
    {
        throw CSecretStoreError(e.what());
    }
}

void CSecretServiceStore::Write(const SSecretAddress& address, const std::wstring& sSecret)
{
    try
    {
        m_pService->Store(AttributesOf(address),
                          Win::ToUtf8(L"Quillmere: " + address.sKeyPath + L" \"" + address.sName + L"\""),
                          Win::ToUtf8(sSecret));
    }
    catch (const Win::CSecretServiceError& e)
    {
        throw CSecretStoreError(e.what());
    }
}

void CSecretServiceStore::Remove(const SSecretAddress& address)
{
    try
    {
        m_pService->Delete(AttributesOf(address));
    }
    catch (const Win::CSecretServiceError& e)
    {
        throw CSecretStoreError(e.what());
    }
}

void CSecretServiceStore::RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath)
{
    // The service matches whole attributes only: the keys below are picked here.
    const std::string sPrefix = FoldedKey(sKeyPath);
    auto isBelow = [&sPrefix](const Win::CSecretService::SAttributes& item)
    {
        const auto it = item.find("key");
        const std::string sKey = it == item.end() ? std::string() : it->second;
        return sPrefix.empty() || sKey == sPrefix ||
               (sKey.size() > sPrefix.size() && sKey.compare(0, sPrefix.size(), sPrefix) == 0 &&
                sKey[sPrefix.size()] == '\\');
    };
    try
    {
        m_pService->Delete({{"hive", HiveAttribute(eHive)}}, isBelow);
    }
    catch (const Win::CSecretServiceError& e)
    {
        throw CSecretStoreError(e.what());
    }
}

// --- the usual store ---------------------------------------------------------------------------------

CSecretStore::CSecretStore(std::unique_ptr<ISecretStore> pService, std::unique_ptr<ISecretStore> pFile)
    : m_pService(std::move(pService)), m_pFile(std::move(pFile))
{
}

CSecretStore::~CSecretStore() = default;

std::unique_ptr<ISecretStore> CSecretStore::CreateDefault()
{
    std::wstring sFile;
    try
    {
        sFile = CFileSecretStore::DefaultFile();
    }
    catch (const std::exception& e)
    {
        // No home folder: the file cannot exist; its operations report that when used.
        QM::Log::CMessageWriter(kLogSource, __LINE__,
                                std::string("Secret storage: no per-user data folder: ") + e.what());
    }
    const char* pszBackend = std::getenv("QM_SECRETS_BACKEND");
    const bool bFileOnly = pszBackend && std::strcmp(pszBackend, "file") == 0;
    std::unique_ptr<ISecretStore> pService;
    if (!bFileOnly)
        pService = std::make_unique<CSecretServiceStore>();
    return std::make_unique<CSecretStore>(std::move(pService), std::make_unique<CFileSecretStore>(sFile));
}

std::wstring CSecretStore::Describe() const
{
    return m_pService ? m_pService->Describe() : m_pFile->Describe();
}

bool CSecretStore::KeepsInFile()
{
    if (m_pService && !m_bServiceAnswered)
    {
        try
        {
            m_pService->Read({Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere", L"KeyringProbe"});
            m_bServiceAnswered = true;
        }
        catch (const std::exception& e)
        {
            ServiceFailed("answer", e);
        }
    }
    return !m_pService || m_pService->KeepsInFile();
}

void CSecretStore::ServiceFailed(const char* pszWhat, const std::exception& error)
{
    QM::Log::CMessageWriter(kLogSource, __LINE__,
                            std::string("Secret storage: the secret service failed to ") + pszWhat + " (" +
                                error.what() + "); secrets are kept in " + Win::ToUtf8(m_pFile->Describe()) +
                                ", readable by this user only, from now on");
    m_pService.reset();
}

std::optional<std::wstring> CSecretStore::Read(const SSecretAddress& address)
{
    if (m_pService)
    {
        try
        {
            std::optional<std::wstring> sSecret = m_pService->Read(address);
            m_bServiceAnswered = true;
            if (sSecret)
                return sSecret;
        }
        catch (const std::exception& e)
        {
            ServiceFailed("read", e);
        }
    }
    std::optional<std::wstring> sSecret = m_pFile->Read(address);
    if (sSecret && m_pService)
    {
        // Kept in the file while the service was away: it belongs in the service.
        try
        {
            m_pService->Write(address, *sSecret);
        }
        catch (const std::exception& e)
        {
            ServiceFailed("store", e);
            return sSecret;
        }
        m_pFile->Remove(address);
    }
    return sSecret;
}

void CSecretStore::Write(const SSecretAddress& address, const std::wstring& sSecret)
{
    if (m_pService)
    {
        bool bStored = false;
        try
        {
            m_pService->Write(address, sSecret);
            bStored = true;
        }
        catch (const std::exception& e)
        {
            ServiceFailed("store", e);
        }
        if (bStored)
        {
            // An older copy in the file would come back if the service went away.
            try
            {
                m_pFile->Remove(address);
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(kLogSource, __LINE__,
                                        std::string("Secret storage: cannot remove an old copy: ") +
                                            e.what());
            }
            return;
        }
    }
    m_pFile->Write(address, sSecret);
}

void CSecretStore::Remove(const SSecretAddress& address)
{
    if (m_pService)
    {
        try
        {
            m_pService->Remove(address);
        }
        catch (const std::exception& e)
        {
            ServiceFailed("remove", e);
        }
    }
    m_pFile->Remove(address);
}

void CSecretStore::RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath)
{
    if (m_pService)
    {
        try
        {
            m_pService->RemoveKey(eHive, sKeyPath);
        }
        catch (const std::exception& e)
        {
            ServiceFailed("remove", e);
        }
    }
    m_pFile->RemoveKey(eHive, sKeyPath);
}

} // namespace QM::Settings
