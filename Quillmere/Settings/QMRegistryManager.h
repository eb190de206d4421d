#pragma once
// The host's settings store over the registry database.
//
// Values normally live under HKEY_CURRENT_USER at the root path plus the key;
// in portable mode reads and writes go to the portable store (see
// PortableStore.h) first. Secrets written with WriteScrambledString never
// reach either: they go to the secret storage (SecretStore.h).
//
// Every operation takes the store's lock, so workers may use it while the user
// interface does. A failure of the database is logged and reported as -1 (writes),
// "" (ReadString), false (ReadBinary, KeyExists) or 0 (GetValueCount).

#include "Interface/SDK/IQMRegistryManager.h"
#include "Quillmere/Settings/SecretStore.h"
#include "Win/Sync.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{
class CRegistry;
enum EHive : int;
} // namespace Win

namespace QM::SDK
{
class IPortableStore;
class IAssociationHandler;
} // namespace QM::SDK

namespace QM::Settings
{
class ISecretStore;
}

class CQMRegistryManager : public QM::SDK::IQMRegistryManager
{
public:
    // The program's ProgID, the owner this program writes into associated extensions.
    static constexpr const wchar_t* kProgId = L"QmStudio.Files";

    // The two keys of the scrambled strings of earlier versions. Nothing is
    // scrambled any more, but values that those versions left in users'
    // settings must still be read once to move them to the secret storage: the
    // write key undoes the byte-array form, the legacy key the older string form.
    static constexpr const wchar_t* kScrambleWriteKey = L"Quillmere-SettingsKey"; // 21 characters
    static constexpr const wchar_t* kScrambleLegacyKey = L"QmStudioKey";          // 11 characters

    // Works on registry (the host passes Win::CRegistry::Default()). Secrets go
    // to pSecrets; when it is null, the usual secret storage is made on first use.
    explicit CQMRegistryManager(Win::CRegistry& registry,
                                std::unique_ptr<QM::Settings::ISecretStore> pSecrets = {});
    ~CQMRegistryManager() override;
    CQMRegistryManager(const CQMRegistryManager&) = delete;
    CQMRegistryManager& operator=(const CQMRegistryManager&) = delete;

    QM::SDK::IRecentFilesManager* GetRecentFilesManager() override;
    QM::SDK::IRecentProjectsManager* GetRecentProjectsManager() override;
    // Stores the root (a missing final '\\' is added), then lets the recent-files
    // and recent-projects managers load through the store; returns the latter's result (0 without one).
    int Init(QM::SDK::IApplication* pApplication, const std::wstring& sRootPath) override;

    bool KeyExists(const std::wstring& sKey) override;
    int WriteString(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue) override;
    int WriteScrambledString(const std::wstring& sKey, const std::wstring& sName,
                             const std::wstring& sText) override;
    int WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                    int nCount) override;
    bool ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                    int* pnCount) override;
    std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) override;
    std::wstring ReadScrambledString(const std::wstring& sKey, const std::wstring& sName) override;
    int CreateKey(const std::wstring& sKey) override;
    int DeleteKey(const std::wstring& sKey) override;
    int WriteStringIn(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue,
                      int nHive) override;
    std::wstring ReadStringIn(const std::wstring& sKey, const std::wstring& sName, int nHive) override;
    int CreateKeyIn(const std::wstring& sKey, int nHive) override;
    int AssociateExtension(const std::wstring& sExtension) override;
    int RestoreAssociation(const std::wstring& sExtension) override;
    bool IsExtensionAssociated(const std::wstring& sExtension) override;
    int GetValueCount(const std::wstring& sKey) override;
    void SetPortableMode(bool bOn) override;
    void ArmPortableSave() override;
    bool IsPortableMode() override;
    std::vector<std::wstring> GetValueNames(const std::wstring& sKey) override;
    std::optional<CSubKeyStrings> ReadSubKeyStrings(const std::wstring& sKey) override;
    std::optional<CKeyStrings> ReadKeyStrings(const std::wstring& sKey) override;
    void WriteInOneGo(const std::function<void()>& fnWrites) override;
    bool SecretsKeptInFile() override;

    // Deletes the layouts the docking kit and the command storage saved, so
    // that they are built afresh from the program's defaults (start-up, right after Init).
    void DeleteSavedLayouts();
    // While the program starts it reads many settings of a few keys: each such key is read
    // whole once (see Win::CRegistry::SetReadAhead). Off once it has started.
    void SetStartupReads(bool bOn);

    // The parts built on top of the store. The store owns what it is given
    // (hand over the only reference): Init hands the store to each through
    // fnAttach, which loads its lists; the destructor releases the recent-files
    // manager, then the recent-projects manager (both save through the store),
    // then the portable store (which saves its file when armed).
    using FAttach = std::function<int(QM::SDK::IQMRegistryManager*)>;
    void SetRecentFilesManager(std::shared_ptr<QM::SDK::IRecentFilesManager> pManager, FAttach fnAttach);
    void SetRecentProjectsManager(std::shared_ptr<QM::SDK::IRecentProjectsManager> pManager,
                                  FAttach fnAttach);
    // Takes part from now on, unless SetPortableMode(false) keeps it out; armed
    // at once when ArmPortableSave came first.
    void SetPortableStore(std::unique_ptr<QM::SDK::IPortableStore> pStore);
    // Associations reach the desktop through the handler (see
    // AssociationHandler.h); the store keeps the owner to go back to under the
    // extension's key, as without a handler.
    void SetAssociationHandler(std::unique_ptr<QM::SDK::IAssociationHandler> pHandler);

    std::wstring GetRootPath() const;
    bool IsPortableSaveArmed() const;

    // The scrambling of earlier versions: each character that differs from the
    // key's character at its position (the key repeats) is XORed with it.
    // Applying it twice with the same key gives the text back.
    static std::wstring Scramble(std::wstring_view sText, std::wstring_view sKey);

private:
    // Where the registry side of an operation works: the hive and the root the key is appended to.
    struct SPlace
    {
        Win::EHive eHive;
        std::wstring sRoot;
    };

    SPlace Here() const;
    static SPlace InHive(int nHive);
    std::wstring Describe(const SPlace& place, const std::wstring& sKey, const std::wstring* pName) const;
    void LogFailure(const char* pszWhat, const SPlace& place, const std::wstring& sKey,
                    const std::wstring* pName, const std::string& sCause) const;

    bool InPortableMode() const;
    // The desktop's association handler, unless portable mode keeps out of the system.
    QM::SDK::IAssociationHandler* Desktop() const;
    QM::Settings::ISecretStore& Secrets();

    // Registry side.
    bool RegKeyExists(const SPlace& place, const std::wstring& sKey);
    std::wstring RegReadString(const SPlace& place, const std::wstring& sKey, const std::wstring& sName);
    int RegWriteString(const SPlace& place, const std::wstring& sKey, const std::wstring& sName,
                       const std::wstring& sValue);
    bool RegReadBinary(const SPlace& place, const std::wstring& sKey, const std::wstring& sName,
                       void** ppBytes, int* pnCount);
    int RegWriteBinary(const SPlace& place, const std::wstring& sKey, const std::wstring& sName,
                       const void* pBytes, int nCount);
    int RegCreateKey(const SPlace& place, const std::wstring& sKey);
    int RegDeleteKey(const SPlace& place, const std::wstring& sKey);
    int RegDeleteValue(const SPlace& place, const std::wstring& sKey, const std::wstring& sName);

    // Routed between the portable store and the registry.
    bool DoKeyExists(const SPlace& place, const std::wstring& sKey);
    std::wstring DoReadString(const SPlace& place, const std::wstring& sKey, const std::wstring& sName);
    int DoWriteString(const SPlace& place, const std::wstring& sKey, const std::wstring& sName,
                      const std::wstring& sValue);
    std::vector<std::wstring> RegGetValueNames(const SPlace& place, const std::wstring& sKey);
    bool DoReadBinary(const SPlace& place, const std::wstring& sKey, const std::wstring& sName,
                      void** ppBytes, int* pnCount);
    int DoWriteBinary(const SPlace& place, const std::wstring& sKey, const std::wstring& sName,
                      const void* pBytes, int nCount);
    int DoDeleteKey(const SPlace& place, const std::wstring& sKey);
    int DoDeleteValue(const SPlace& place, const std::wstring& sKey, const std::wstring& sName);

    int RemoveOldSecret(const SPlace& place, const std::wstring& sKey, const std::wstring& sName);
    bool ReadOldScrambled(const std::wstring& sKey, const std::wstring& sName, std::wstring& sText);

    mutable Win::CCriticalSection m_cs;
    Win::CRegistry& m_registry;
    std::wstring m_sRoot;
    std::unique_ptr<QM::Settings::ISecretStore> m_pSecrets;
    std::shared_ptr<QM::SDK::IRecentFilesManager> m_pRecentFiles;
    FAttach m_fnAttachRecentFiles;
    std::shared_ptr<QM::SDK::IRecentProjectsManager> m_pRecentProjects;
    FAttach m_fnAttachRecentProjects;
    std::unique_ptr<QM::SDK::IPortableStore> m_pPortable;
    std::unique_ptr<QM::SDK::IAssociationHandler> m_pAssociations;
    bool m_bParticipate = true; // SetPortableMode
    bool m_bArmed = false;      // ArmPortableSave
};
