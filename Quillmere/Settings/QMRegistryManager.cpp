#include "Quillmere/Settings/QMRegistryManager.h"

#include "Logger/Logger.h"
#include "Quillmere/Settings/AssociationHandler.h"
#include "Quillmere/Settings/PortableStore.h"
#include "Quillmere/Settings/SecretStore.h"
#include "Win/CodePage.h"
#include "Win/Registry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>

namespace
{

using QM::SDK::CPortableReadError;
using Lock = std::lock_guard<Win::CCriticalSection>;

constexpr const char* kLogSource = "QMRegistryManager.cpp";

// The layouts rebuilt from the program's defaults at every start, in the order they are deleted.
constexpr const wchar_t* kSavedLayoutKeys[] = {
    L"Command Storage",
    L"BCG\\Settings\\BCGToolBar-11000",
    L"BCG\\Settings\\BCGToolBar-110081",
    L"BCG\\Settings\\BCGToolBar-1102",
    L"BCG\\Settings\\BCGToolBar-1103",
    L"BCG\\Settings\\BCGToolBar-1104",
    L"BCG\\Settings\\BCGToolBar-1105",
    L"BCG\\Settings\\BCGToolBar-1106",
    L"BCG\\Settings\\BCGToolBar-1107",
    L"BCG\\Settings\\BCGToolBar-1110",
    L"BCG\\Settings\\BCGToolBar-1111",
    L"BCG\\Settings\\BCGToolBar-1112",
    L"BCG\\Settings\\BCGToolBar-1113",
    L"BCG\\Settings\\BCGToolBar-131",
    L"BCG\\Settings\\BCGToolBar-132",
    L"BCG\\Settings\\BCGToolBar-133",
    L"BCG\\Settings\\BCGPControlBar-133",
    L"BCG\\Settings\\BCGKeyboard-0",
};

// The association keys are fixed ASCII names; a ProgID someone else wrote is compared the same way.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// A stored value as text: whatever its type, its bytes up to the first NUL.
std::wstring ValueText(const Win::SRegValue& value)
{
    const auto& aData = value.aData;
    const auto itEnd = std::find(aData.begin(), aData.end(), Win::BYTE(0));
    return Win::FromUtf8(
        std::string_view(reinterpret_cast<const char*>(aData.data()), std::size_t(itEnd - aData.begin())));
}

// The values of one key as text, by their folded names.
QM::SDK::IQMRegistryManager::CKeyStrings KeyStrings(const Win::CRegistry::CKeyValues& values)
{
    QM::SDK::IQMRegistryManager::CKeyStrings strings;
    for (const auto& [sName, value] : values)
        strings.emplace_hint(strings.end(), Win::FromUtf8(sName), ValueText(value));
    return strings;
}

std::wstring ExtensionKey(const std::wstring& sExtension)
{
    return L"." + sExtension;
}

} // namespace

CQMRegistryManager::CQMRegistryManager(Win::CRegistry& registry,
                                       std::unique_ptr<QM::Settings::ISecretStore> pSecrets)
    : m_registry(registry), m_pSecrets(std::move(pSecrets))
{
}

CQMRegistryManager::~CQMRegistryManager()
{
    // The recent lists save themselves through the store when released, and
    // must be in it before the portable store writes its file.
    m_pRecentFiles.reset();
    m_pRecentProjects.reset();
    m_pPortable.reset();
}

// --- parts built on top of the store ---------------------------------------------------------

QM::SDK::IRecentFilesManager* CQMRegistryManager::GetRecentFilesManager()
{
    Lock lock(m_cs);
    return m_pRecentFiles.get();
}

QM::SDK::IRecentProjectsManager* CQMRegistryManager::GetRecentProjectsManager()
{
    Lock lock(m_cs);
    return m_pRecentProjects.get();
}

void CQMRegistryManager::SetRecentFilesManager(std::shared_ptr<QM::SDK::IRecentFilesManager> pManager,
                                               FAttach fnAttach)
{
    Lock lock(m_cs);
    m_pRecentFiles = std::move(pManager);
    m_fnAttachRecentFiles = std::move(fnAttach);
}

void CQMRegistryManager::SetRecentProjectsManager(std::shared_ptr<QM::SDK::IRecentProjectsManager> pManager,
                                                  FAttach fnAttach)
{
    Lock lock(m_cs);
    m_pRecentProjects = std::move(pManager);
    m_fnAttachRecentProjects = std::move(fnAttach);
}

void CQMRegistryManager::SetPortableStore(std::unique_ptr<QM::SDK::IPortableStore> pStore)
{
    Lock lock(m_cs);
    m_pPortable = std::move(pStore);
    if (!m_pPortable)
        return;
    m_pPortable->SetActive(m_bParticipate);
    if (m_bArmed)
        m_pPortable->ArmSave();
}

void CQMRegistryManager::SetAssociationHandler(std::unique_ptr<QM::SDK::IAssociationHandler> pHandler)
{
    Lock lock(m_cs);
    m_pAssociations = std::move(pHandler);
}

int CQMRegistryManager::Init(QM::SDK::IApplication* /*pApplication*/, const std::wstring& sRootPath)
{
    FAttach fnFiles, fnProjects;
    {
        Lock lock(m_cs);
        m_sRoot = sRootPath;
        // The key is appended directly; without the separator "Root" + "Variables" would name
        // "RootVariables".
        if (!m_sRoot.empty() && m_sRoot.back() != L'\\')
            m_sRoot += L'\\';
        fnFiles = m_pRecentFiles ? m_fnAttachRecentFiles : FAttach();
        fnProjects = m_pRecentProjects ? m_fnAttachRecentProjects : FAttach();
    }
    // Outside the lock: the managers load through the store, possibly waiting on other threads that use it.
    if (fnFiles)
        fnFiles(this);
    return fnProjects ? fnProjects(this) : 0;
}

std::wstring CQMRegistryManager::GetRootPath() const
{
    Lock lock(m_cs);
    return m_sRoot;
}

// --- portable participation --------------------------------------------------------------------

void CQMRegistryManager::SetPortableMode(bool bOn)
{
    Lock lock(m_cs);
    m_bParticipate = bOn;
    if (m_pPortable)
        m_pPortable->SetActive(bOn);
}

void CQMRegistryManager::ArmPortableSave()
{
    Lock lock(m_cs);
    m_bArmed = true;
    if (m_pPortable)
        m_pPortable->ArmSave();
}

bool CQMRegistryManager::IsPortableSaveArmed() const
{
    Lock lock(m_cs);
    return m_bArmed;
}

bool CQMRegistryManager::IsPortableMode()
{
    Lock lock(m_cs);
    return InPortableMode();
}

bool CQMRegistryManager::InPortableMode() const
{
    if (!m_pPortable || !m_bParticipate)
        return false;
    try
    {
        return m_pPortable->IsPortable();
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(kLogSource, __LINE__,
                                std::string("Settings store: portable store failed: ") + e.what());
        return false;
    }
}

// --- helpers -----------------------------------------------------------------------------------

CQMRegistryManager::SPlace CQMRegistryManager::Here() const
{
    return {Win::HKEY_CURRENT_USER, m_sRoot};
}

CQMRegistryManager::SPlace CQMRegistryManager::InHive(int nHive)
{
    const Win::EHive eHive = nHive >= Win::HKEY_CLASSES_ROOT && nHive <= Win::HKEY_CURRENT_CONFIG
                                 ? Win::EHive(nHive)
                                 : Win::HKEY_CURRENT_USER;
    return {eHive, std::wstring()};
}

std::wstring CQMRegistryManager::Describe(const SPlace& place, const std::wstring& sKey,
                                          const std::wstring* pName) const
{
    std::wstring s = Win::GetHiveName(place.eHive) + L"\\" + place.sRoot + sKey;
    if (pName)
        s += L" value \"" + *pName + L"\"";
    return s;
}

void CQMRegistryManager::LogFailure(const char* pszWhat, const SPlace& place, const std::wstring& sKey,
                                    const std::wstring* pName, const std::string& sCause) const
{
    try
    {
        QM::Log::CMessageWriter(kLogSource, __LINE__,
                                L"Settings store: cannot " + Win::FromUtf8(pszWhat) + L" " +
                                    Describe(place, sKey, pName) + L": " + Win::FromUtf8(sCause));
    }
    catch (...)
    {
        // A log line is never worth a failure of its own.
    }
}

QM::Settings::ISecretStore& CQMRegistryManager::Secrets()
{
    if (!m_pSecrets)
        m_pSecrets = QM::Settings::CSecretStore::CreateDefault();
    return *m_pSecrets;
}

std::wstring CQMRegistryManager::Scramble(std::wstring_view sText, std::wstring_view sKey)
{
    std::wstring sResult(sText);
    if (sKey.empty())
        return sResult;
    for (std::size_t i = 0; i < sResult.size(); ++i)
    {
        const wchar_t k = sKey[i % sKey.size()];
        if (sResult[i] != k)
            sResult[i] = wchar_t(sResult[i] ^ k);
    }
    return sResult;
}

// --- registry side -----------------------------------------------------------------------------

bool CQMRegistryManager::RegKeyExists(const SPlace& place, const std::wstring& sKey)
{
    try
    {
        return m_registry.KeyExists(place.eHive, place.sRoot + sKey);
    }
    catch (const std::exception& e)
    {
        LogFailure("look up", place, sKey, nullptr, e.what());
        return false;
    }
}

std::wstring CQMRegistryManager::RegReadString(const SPlace& place, const std::wstring& sKey,
                                               const std::wstring& sName)
{
    try
    {
        const std::wstring sPath = place.sRoot + sKey;
        bool bKeyFound = false;
        const std::optional<Win::SRegValue> value =
            m_registry.ReadValue(place.eHive, sPath, sName, &bKeyFound);
        if (!bKeyFound)
        {
            // A key read from is made when missing, as the settings' keys are on first use.
            Win::CRegKey key;
            key.Create(m_registry, place.eHive, sPath);
            return std::wstring();
        }
        return value ? ValueText(*value) : std::wstring();
    }
    catch (const std::exception& e)
    {
        LogFailure("read", place, sKey, &sName, e.what());
        return std::wstring();
    }
}

int CQMRegistryManager::RegWriteString(const SPlace& place, const std::wstring& sKey,
                                       const std::wstring& sName, const std::wstring& sValue)
{
    try
    {
        // A new key and its value reach the disk in one commit, not one each.
        Win::CRegistry::CTransaction write(m_registry);
        Win::CRegKey key;
        if (key.Create(m_registry, place.eHive, place.sRoot + sKey) && key.SetString(sName, sValue))
        {
            write.Commit();
            return 0;
        }
        LogFailure("write", place, sKey, &sName, "the key was deleted meanwhile");
    }
    catch (const std::exception& e)
    {
        LogFailure("write", place, sKey, &sName, e.what());
    }
    return -1;
}

bool CQMRegistryManager::RegReadBinary(const SPlace& place, const std::wstring& sKey,
                                       const std::wstring& sName, void** ppBytes, int* pnCount)
{
    try
    {
        Win::CRegKey key;
        if (!key.Open(m_registry, place.eHive, place.sRoot + sKey))
            return false;
        std::optional<Win::SRegValue> value = key.QueryValue(sName);
        if (!value)
            return false;
        if (value->aData.size() > std::size_t(INT_MAX))
        {
            LogFailure("read", place, sKey, &sName, "the value is too large");
            return false;
        }
        *pnCount = int(value->aData.size());
        if (value->nType != Win::REG_BINARY)
            return false;
        auto* pData = new unsigned char[value->aData.size()];
        if (!value->aData.empty())
            std::memcpy(pData, value->aData.data(), value->aData.size());
        *ppBytes = pData;
        return true;
    }
    catch (const std::exception& e)
    {
        LogFailure("read", place, sKey, &sName, e.what());
        return false;
    }
}

int CQMRegistryManager::RegWriteBinary(const SPlace& place, const std::wstring& sKey,
                                       const std::wstring& sName, const void* pBytes, int nCount)
{
    try
    {
        Win::CRegistry::CTransaction write(m_registry);
        Win::CRegKey key;
        if (key.Create(m_registry, place.eHive, place.sRoot + sKey) &&
            key.SetBinary(sName, nCount > 0 ? pBytes : nullptr, std::size_t(nCount)))
        {
            write.Commit();
            return 0;
        }
        LogFailure("write", place, sKey, &sName, "the key was deleted meanwhile");
    }
    catch (const std::exception& e)
    {
        LogFailure("write", place, sKey, &sName, e.what());
    }
    return -1;
}

int CQMRegistryManager::RegCreateKey(const SPlace& place, const std::wstring& sKey)
{
    try
    {
        Win::CRegKey key;
        if (key.Create(m_registry, place.eHive, place.sRoot + sKey))
            return 0;
        LogFailure("create", place, sKey, nullptr, "a parent key was deleted meanwhile");
    }
    catch (const std::exception& e)
    {
        LogFailure("create", place, sKey, nullptr, e.what());
    }
    return -1;
}

int CQMRegistryManager::RegDeleteKey(const SPlace& place, const std::wstring& sKey)
{
    try
    {
        // false means there was no such key, which is what the caller wanted.
        m_registry.DeleteKey(place.eHive, place.sRoot + sKey);
        return 0;
    }
    catch (const std::exception& e)
    {
        LogFailure("delete", place, sKey, nullptr, e.what());
        return -1;
    }
}

int CQMRegistryManager::RegDeleteValue(const SPlace& place, const std::wstring& sKey,
                                       const std::wstring& sName)
{
    try
    {
        Win::CRegKey key;
        if (key.Open(m_registry, place.eHive, place.sRoot + sKey))
            key.DeleteValue(sName);
        return 0;
    }
    catch (const std::exception& e)
    {
        LogFailure("delete", place, sKey, &sName, e.what());
        return -1;
    }
}

std::vector<std::wstring> CQMRegistryManager::RegGetValueNames(const SPlace& place, const std::wstring& sKey)
{
    std::vector<std::wstring> aNames;
    try
    {
        Win::CRegKey key;
        if (!key.Open(m_registry, place.eHive, place.sRoot + sKey))
            return aNames;
        for (Win::SRegValueInfo& info : key.EnumValues())
            aNames.push_back(std::move(info.sName));
    }
    catch (const std::exception& e)
    {
        LogFailure("list the values of", place, sKey, nullptr, e.what());
        aNames.clear();
    }
    return aNames;
}

// --- routing -----------------------------------------------------------------------------------
// Reads ask the portable store first and fall back to the registry when it has
// no loaded file; writes go to the portable store and reach the registry only
// with "Save to registry anyway"; deleting a key deletes it in both.

bool CQMRegistryManager::DoKeyExists(const SPlace& place, const std::wstring& sKey)
{
    if (InPortableMode())
    {
        try
        {
            return m_pPortable->KeyExists(sKey);
        }
        catch (const CPortableReadError&)
        {
        }
        catch (const std::exception& e)
        {
            LogFailure("look up (portable)", place, sKey, nullptr, e.what());
        }
    }
    return RegKeyExists(place, sKey);
}

std::wstring CQMRegistryManager::DoReadString(const SPlace& place, const std::wstring& sKey,
                                              const std::wstring& sName)
{
    if (InPortableMode())
    {
        try
        {
            return m_pPortable->ReadString(sKey, sName);
        }
        catch (const CPortableReadError&)
        {
        }
        catch (const std::exception& e)
        {
            LogFailure("read (portable)", place, sKey, &sName, e.what());
        }
    }
    return RegReadString(place, sKey, sName);
}

bool CQMRegistryManager::DoReadBinary(const SPlace& place, const std::wstring& sKey,
                                      const std::wstring& sName, void** ppBytes, int* pnCount)
{
    if (InPortableMode())
    {
        try
        {
            return m_pPortable->ReadBinary(sKey, sName, ppBytes, pnCount);
        }
        catch (const CPortableReadError&)
        {
        }
        catch (const std::exception& e)
        {
            LogFailure("read (portable)", place, sKey, &sName, e.what());
        }
    }
    return RegReadBinary(place, sKey, sName, ppBytes, pnCount);
}

int CQMRegistryManager::DoWriteString(const SPlace& place, const std::wstring& sKey,
                                      const std::wstring& sName, const std::wstring& sValue)
{
    if (!InPortableMode())
        return RegWriteString(place, sKey, sName, sValue);
    int nResult = 0;
    try
    {
        m_pPortable->WriteString(sKey, sName, sValue);
    }
    catch (const std::exception& e)
    {
        LogFailure("write (portable)", place, sKey, &sName, e.what());
        nResult = -1;
    }
    if (m_pPortable->IsSaveAnyway() && RegWriteString(place, sKey, sName, sValue) != 0)
        nResult = -1;
    return nResult;
}

int CQMRegistryManager::DoWriteBinary(const SPlace& place, const std::wstring& sKey,
                                      const std::wstring& sName, const void* pBytes, int nCount)
{
    if (nCount < 0 || (nCount > 0 && !pBytes))
    {
        LogFailure("write", place, sKey, &sName, "no bytes given");
        return -1;
    }
    if (!InPortableMode())
        return RegWriteBinary(place, sKey, sName, pBytes, nCount);
    int nResult = 0;
    try
    {
        m_pPortable->WriteBinary(sKey, sName, pBytes, nCount);
    }
    catch (const std::exception& e)
    {
        LogFailure("write (portable)", place, sKey, &sName, e.what());
        nResult = -1;
    }
    if (m_pPortable->IsSaveAnyway() && RegWriteBinary(place, sKey, sName, pBytes, nCount) != 0)
        nResult = -1;
    return nResult;
}

int CQMRegistryManager::DoDeleteKey(const SPlace& place, const std::wstring& sKey)
{
    int nResult = 0;
    if (InPortableMode())
    {
        try
        {
            m_pPortable->DeleteKey(sKey);
        }
        catch (const std::exception& e)
        {
            LogFailure("delete (portable)", place, sKey, nullptr, e.what());
            nResult = -1;
        }
    }
    if (RegDeleteKey(place, sKey) != 0)
        nResult = -1;
    return nResult;
}

// Routed as a write: a value removed in portable mode leaves the registry alone unless it is saved there too.
int CQMRegistryManager::DoDeleteValue(const SPlace& place, const std::wstring& sKey,
                                      const std::wstring& sName)
{
    if (!InPortableMode())
        return RegDeleteValue(place, sKey, sName);
    int nResult = 0;
    try
    {
        m_pPortable->DeleteValue(sKey, sName);
    }
    catch (const std::exception& e)
    {
        LogFailure("delete (portable)", place, sKey, &sName, e.what());
        nResult = -1;
    }
    if (m_pPortable->IsSaveAnyway() && RegDeleteValue(place, sKey, sName) != 0)
        nResult = -1;
    return nResult;
}

// --- the operations ----------------------------------------------------------------------------

bool CQMRegistryManager::KeyExists(const std::wstring& sKey)
{
    Lock lock(m_cs);
    return DoKeyExists(Here(), sKey);
}

int CQMRegistryManager::WriteString(const std::wstring& sKey, const std::wstring& sName,
                                    const std::wstring& sValue)
{
    Lock lock(m_cs);
    return DoWriteString(Here(), sKey, sName, sValue);
}

std::wstring CQMRegistryManager::ReadString(const std::wstring& sKey, const std::wstring& sName)
{
    Lock lock(m_cs);
    return DoReadString(Here(), sKey, sName);
}

int CQMRegistryManager::WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                                    int nCount)
{
    Lock lock(m_cs);
    return DoWriteBinary(Here(), sKey, sName, pBytes, nCount);
}

bool CQMRegistryManager::ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                                    int* pnCount)
{
    if (!ppBytes || !pnCount)
        return false;
    *ppBytes = nullptr;
    Lock lock(m_cs);
    return DoReadBinary(Here(), sKey, sName, ppBytes, pnCount);
}

int CQMRegistryManager::CreateKey(const std::wstring& sKey)
{
    Lock lock(m_cs);
    return RegCreateKey(Here(), sKey);
}

int CQMRegistryManager::DeleteKey(const std::wstring& sKey)
{
    Lock lock(m_cs);
    const SPlace place = Here();
    const std::wstring sPath = place.sRoot + sKey;
    if (std::all_of(sPath.begin(), sPath.end(), [](wchar_t c) { return c == L'\\'; }))
    {
        LogFailure("delete", place, sKey, nullptr, "a whole hive is never deleted");
        return -1;
    }
    // Secrets stored for values of the key go with it; a key that never held
    // one does not cost a question to the secret storage.
    int nResult = 0;
    if (RegKeyExists(place, sKey))
    {
        try
        {
            Secrets().RemoveKey(place.eHive, sPath);
        }
        catch (const std::exception& e)
        {
            LogFailure("delete the secrets of", place, sKey, nullptr, e.what());
            nResult = -1;
        }
    }
    if (DoDeleteKey(place, sKey) != 0)
        nResult = -1;
    return nResult;
}

int CQMRegistryManager::GetValueCount(const std::wstring& sKey)
{
    Lock lock(m_cs);
    const SPlace place = Here();
    try
    {
        Win::CRegKey key;
        const std::wstring sPath = place.sRoot + sKey;
        if (!key.Open(m_registry, place.eHive, sPath) && !key.Create(m_registry, place.eHive, sPath))
            return 0;
        return int(std::min<std::size_t>(key.GetValueCount(), INT_MAX));
    }
    catch (const std::exception& e)
    {
        LogFailure("count the values of", place, sKey, nullptr, e.what());
        return 0;
    }
}

std::vector<std::wstring> CQMRegistryManager::GetValueNames(const std::wstring& sKey)
{
    Lock lock(m_cs);
    const SPlace place = Here();
    if (InPortableMode())
    {
        try
        {
            return m_pPortable->GetValueNames(sKey);
        }
        catch (const CPortableReadError&)
        {
        }
        catch (const std::exception& e)
        {
            LogFailure("list the values of (portable)", place, sKey, nullptr, e.what());
        }
    }
    return RegGetValueNames(place, sKey);
}

std::optional<QM::SDK::IQMRegistryManager::CSubKeyStrings>
CQMRegistryManager::ReadSubKeyStrings(const std::wstring& sKey)
{
    Lock lock(m_cs);
    // The portable table is read value by value.
    if (InPortableMode())
        return std::nullopt;
    const SPlace place = Here();
    try
    {
        CSubKeyStrings strings;
        if (const auto children = m_registry.ReadSubKeyValues(place.eHive, place.sRoot + sKey))
            for (const auto& [sChild, values] : *children)
                strings[Win::FromUtf8(sChild)] = KeyStrings(values);
        return strings;
    }
    catch (const std::exception& e)
    {
        LogFailure("read the subkeys of", place, sKey, nullptr, e.what());
        return std::nullopt;
    }
}

std::optional<QM::SDK::IQMRegistryManager::CKeyStrings> CQMRegistryManager::ReadKeyStrings(const std::wstring& sKey)
{
    Lock lock(m_cs);
    // The portable table is read value by value.
    if (InPortableMode())
        return std::nullopt;
    const SPlace place = Here();
    try
    {
        const auto values = m_registry.ReadKeyValues(place.eHive, place.sRoot + sKey);
        return values ? KeyStrings(*values) : CKeyStrings();
    }
    catch (const std::exception& e)
    {
        LogFailure("read the values of", place, sKey, nullptr, e.what());
        return std::nullopt;
    }
}

void CQMRegistryManager::WriteInOneGo(const std::function<void()>& fnWrites)
{
    // This object's lock before the store's, as every read and write takes them: a batch that
    // held the store's first would wait on a reader that holds this one and waits on the store.
    Lock lock(m_cs);
    std::optional<Win::CRegistry::CTransaction> batch;
    try
    {
        batch.emplace(m_registry);
    }
    catch (const std::exception& e)
    {
        // The store cannot begin a batch: each write goes (or fails) on its own, as always.
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Cannot group the writes: ") + e.what());
    }
    fnWrites();
    if (!batch)
        return;
    try
    {
        batch->Commit();
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Cannot store the writes: ") + e.what());
    }
}

void CQMRegistryManager::DeleteSavedLayouts()
{
    Lock lock(m_cs);
    for (const wchar_t* pszKey : kSavedLayoutKeys)
        DoDeleteKey(Here(), pszKey);
}

void CQMRegistryManager::SetStartupReads(bool bOn)
{
    m_registry.SetReadAhead(bOn);
}

// --- hives ---------------------------------------------------------------------------------------
// The hive and the empty root travel with the call instead of being swapped into
// the store for its duration, so a hive operation on one thread never
// redirects a plain write of another.

int CQMRegistryManager::WriteStringIn(const std::wstring& sKey, const std::wstring& sName,
                                      const std::wstring& sValue, int nHive)
{
    Lock lock(m_cs);
    return DoWriteString(InHive(nHive), sKey, sName, sValue);
}

std::wstring CQMRegistryManager::ReadStringIn(const std::wstring& sKey, const std::wstring& sName, int nHive)
{
    Lock lock(m_cs);
    return DoReadString(InHive(nHive), sKey, sName);
}

int CQMRegistryManager::CreateKeyIn(const std::wstring& sKey, int nHive)
{
    Lock lock(m_cs);
    return RegCreateKey(InHive(nHive), sKey);
}

// --- associations ----------------------------------------------------------------------------------

// A portable installation that keeps out of the registry keeps out of the
// desktop's files too: its associations live in the portable file only.
QM::SDK::IAssociationHandler* CQMRegistryManager::Desktop() const
{
    if (!m_pAssociations || (InPortableMode() && !m_pPortable->IsSaveAnyway()))
        return nullptr;
    return m_pAssociations.get();
}

int CQMRegistryManager::AssociateExtension(const std::wstring& sExtension)
{
    QM::SDK::IAssociationHandler* pDesktop = nullptr;
    {
        Lock lock(m_cs);
        pDesktop = Desktop();
    }
    if (pDesktop)
    {
        // The desktop's previous default is the owner to go back to; associating
        // again keeps the owner recorded the first time. The desktop's files are
        // not the store's: its lock is not held while they are written (a type of
        // our own runs the desktop's MIME tool), so the store's readers never wait
        // for that.
        const std::wstring sExtKey = ExtensionKey(sExtension);
        int nResult = 0;
        bool bWasOurs = false;
        std::wstring sPrevious;
        try
        {
            sPrevious = pDesktop->Associate(sExtension, bWasOurs);
        }
        catch (const std::exception& e)
        {
            Lock lock(m_cs);
            LogFailure("associate", InHive(Win::HKEY_CLASSES_ROOT), sExtKey, nullptr, e.what());
            return -1;
        }
        Lock lock(m_cs);
        const SPlace place = InHive(Win::HKEY_CLASSES_ROOT);
        try
        {
            if (!bWasOurs)
                nResult = sPrevious.empty()
                              ? DoDeleteValue(place, sExtKey + L"\\LastProgValue", L"")
                              : DoWriteString(place, sExtKey + L"\\LastProgValue", L"", sPrevious);
        }
        catch (const std::exception& e)
        {
            LogFailure("associate", place, sExtKey, nullptr, e.what());
            return -1;
        }
        return DoWriteString(place, sExtKey, L"", kProgId) != 0 ? -1 : nResult;
    }
    Lock lock(m_cs);
    const SPlace place = InHive(Win::HKEY_CLASSES_ROOT);
    const std::wstring sExtKey = ExtensionKey(sExtension);
    const std::wstring sOwner = DoReadString(place, sExtKey, L"");
    // Associating twice must not record this program as the owner to go back to:
    // the previous owner would be lost for good.
    if (!EqualsNoCase(sOwner, kProgId) &&
        DoWriteString(place, sExtKey + L"\\LastProgValue", L"", sOwner) != 0)
        return -1;
    return DoWriteString(place, sExtKey, L"", kProgId);
}

int CQMRegistryManager::RestoreAssociation(const std::wstring& sExtension)
{
    Lock lock(m_cs);
    const SPlace place = InHive(Win::HKEY_CLASSES_ROOT);
    const std::wstring sExtKey = ExtensionKey(sExtension);
    if (QM::SDK::IAssociationHandler* pDesktop = Desktop())
    {
        try
        {
            // Only an association the desktop gives this program is given back.
            if (!pDesktop->IsAssociated(sExtension))
                return 0;
            pDesktop->Restore(sExtension, DoReadString(place, sExtKey + L"\\LastProgValue", L""));
        }
        catch (const std::exception& e)
        {
            LogFailure("restore the association of", place, sExtKey, nullptr, e.what());
            return -1;
        }
        return DoDeleteValue(place, sExtKey, L"");
    }
    // Only an association this program holds is given back; one that another
    // program owns (never ours, or taken over since) stays as it is.
    if (!EqualsNoCase(DoReadString(place, sExtKey, L""), kProgId))
        return 0;
    const std::wstring sPrevious = DoReadString(place, sExtKey + L"\\LastProgValue", L"");
    if (!sPrevious.empty() && !EqualsNoCase(sPrevious, kProgId))
        return DoWriteString(place, sExtKey, L"", sPrevious);
    // No previous owner was recorded: remove our own entry, write no empty owner.
    return DoDeleteValue(place, sExtKey, L"");
}

bool CQMRegistryManager::IsExtensionAssociated(const std::wstring& sExtension)
{
    Lock lock(m_cs);
    if (QM::SDK::IAssociationHandler* pDesktop = Desktop())
    {
        try
        {
            return pDesktop->IsAssociated(sExtension);
        }
        catch (const std::exception& e)
        {
            LogFailure("look up the association of", InHive(Win::HKEY_CLASSES_ROOT), ExtensionKey(sExtension),
                       nullptr, e.what());
            return false;
        }
    }
    return EqualsNoCase(DoReadString(InHive(Win::HKEY_CLASSES_ROOT), ExtensionKey(sExtension), L""), kProgId);
}

// --- secrets ---------------------------------------------------------------------------------------
// The scrambled strings of earlier versions were a XOR with a key built into
// the program, kept among the settings: anyone who could read the settings
// could read the database passwords. Secrets now live in the secret storage
// only; what earlier versions left in the settings is moved there on first read.

int CQMRegistryManager::WriteScrambledString(const std::wstring& sKey, const std::wstring& sName,
                                             const std::wstring& sText)
{
    Lock lock(m_cs);
    const SPlace place = Here();
    try
    {
        Secrets().Write({place.eHive, place.sRoot + sKey, sName}, sText);
    }
    catch (const std::exception& e)
    {
        LogFailure("store the secret", place, sKey, &sName, e.what());
        return -1;
    }
    // The key stays in the settings (connections are listed by their keys); an
    // old scrambled copy must not outlive the new secret.
    int nResult = RegCreateKey(place, sKey);
    if (RemoveOldSecret(place, sKey, sName) != 0)
        nResult = -1;
    return nResult;
}

// From the registry and, in portable mode, from the portable table: a copy
// left in either would keep the secret readable.
int CQMRegistryManager::RemoveOldSecret(const SPlace& place, const std::wstring& sKey,
                                        const std::wstring& sName)
{
    int nResult = RegDeleteValue(place, sKey, sName);
    if (InPortableMode())
    {
        try
        {
            m_pPortable->DeleteValue(sKey, sName);
        }
        catch (const std::exception& e)
        {
            LogFailure("delete (portable)", place, sKey, &sName, e.what());
            nResult = -1;
        }
    }
    return nResult;
}

bool CQMRegistryManager::ReadOldScrambled(const std::wstring& sKey, const std::wstring& sName,
                                          std::wstring& sText)
{
    const SPlace place = Here();
    void* pBytes = nullptr;
    int nCount = 0;
    if (DoReadBinary(place, sKey, sName, &pBytes, &nCount))
    {
        // One byte per character.
        auto* pData = static_cast<unsigned char*>(pBytes);
        std::wstring sScrambled(pData, pData + nCount);
        delete[] pData;
        sText = Scramble(sScrambled, kScrambleWriteKey);
        return true;
    }
    // The oldest form: a string value. Only a value that is there counts (an
    // empty string holds no secret worth moving).
    const std::wstring sScrambled = DoReadString(place, sKey, sName);
    if (sScrambled.empty())
        return false;
    sText = Scramble(sScrambled, kScrambleLegacyKey);
    return true;
}

bool CQMRegistryManager::SecretsKeptInFile()
{
    Lock lock(m_cs);
    return Secrets().KeepsInFile();
}

std::wstring CQMRegistryManager::ReadScrambledString(const std::wstring& sKey, const std::wstring& sName)
{
    Lock lock(m_cs);
    const SPlace place = Here();
    const QM::Settings::SSecretAddress address{place.eHive, place.sRoot + sKey, sName};
    try
    {
        if (std::optional<std::wstring> sSecret = Secrets().Read(address))
            return *sSecret;
    }
    catch (const std::exception& e)
    {
        // Go on: an earlier version may still have left the secret in the settings.
        LogFailure("read the secret", place, sKey, &sName, e.what());
    }

    std::wstring sText;
    if (!ReadOldScrambled(sKey, sName, sText))
        return std::wstring();
    try
    {
        Secrets().Write(address, sText);
    }
    catch (const std::exception& e)
    {
        // The old value stays where it is until the secret storage takes it.
        LogFailure("move the secret", place, sKey, &sName, e.what());
        return sText;
    }
    if (RemoveOldSecret(place, sKey, sName) == 0)
        QM::Log::CMessageWriter(kLogSource, __LINE__,
                                L"Settings store: moved the secret " + Describe(place, sKey, &sName) +
                                    L" to " + Secrets().Describe());
    return sText;
}
