#pragma once
// The settings store: the host service through which every deliverable keeps
// its persistent settings (preference variables, recent lists, hot keys,
// database connections, file associations...). Reached through
// IApplication::GetRegistryManager.
//
// A value is addressed by a key path relative to the store's root
// ("Software\\QmStudio\\Quillmere\\" for the host), levels separated by '\\',
// and a value name; the empty name is the key's default value. Key and value
// names compare case-insensitively. Text is kept as UTF-8, so every character
// survives a write and a read.
//
// Writes return 0 on success and -1 on failure (the failure is also logged).
// The store may be used from any thread.

#include <boost/signals2/signal.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{

class IApplication;
class IRecentFilesManager;
class IRecentProjectsManager;

class IQMRegistryManager
{
public:
    // Fired when the user switches the portable option: 1 on, 0 off. Components
    // that keep files in the data folder reload them, because the data folder
    // follows the portable mode.
    boost::signals2::signal<void(int)> sigPortableModeChanged;

    virtual ~IQMRegistryManager() = default;

    // The owned recent-file and recent-project lists (null while the host has none).
    virtual IRecentFilesManager* GetRecentFilesManager() = 0;
    virtual IRecentProjectsManager* GetRecentProjectsManager() = 0;

    // Sets the root path (ending with '\\') and lets the recent lists load.
    virtual int Init(IApplication* pApplication, const std::wstring& sRootPath) = 0;

    virtual bool KeyExists(const std::wstring& sKey) = 0;
    virtual int WriteString(const std::wstring& sKey, const std::wstring& sName,
                            const std::wstring& sValue) = 0;
    // For secrets (database passwords): kept outside the settings themselves.
    virtual int WriteScrambledString(const std::wstring& sKey, const std::wstring& sName,
                                     const std::wstring& sText) = 0;
    virtual int WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                            int nCount) = 0;
    // True for a byte-array value; *ppBytes is then a new array of *pnCount bytes
    // that the caller frees with delete[] (as unsigned char*). A value of another
    // type gives false, allocates nothing and still stores its size in *pnCount.
    virtual bool ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                            int* pnCount) = 0;
    // "" when the value is missing. Creates the key when it does not exist.
    virtual std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) = 0;
    virtual std::wstring ReadScrambledString(const std::wstring& sKey, const std::wstring& sName) = 0;
    virtual int CreateKey(const std::wstring& sKey) = 0;
    // With all subkeys and values; a missing key is no error.
    virtual int DeleteKey(const std::wstring& sKey) = 0;

    // The same operations on a whole hive, with no root path: 0 HKEY_CLASSES_ROOT,
    // 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS, 4 HKEY_CURRENT_CONFIG;
    // any other number selects HKEY_CURRENT_USER.
    virtual int WriteStringIn(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue,
                              int nHive) = 0;
    virtual std::wstring ReadStringIn(const std::wstring& sKey, const std::wstring& sName, int nHive) = 0;
    virtual int CreateKeyIn(const std::wstring& sKey, int nHive) = 0;

    // File-extension associations with the program's ProgID "QmStudio.Files";
    // the extension is given without the dot.
    virtual int AssociateExtension(const std::wstring& sExtension) = 0;
    virtual int RestoreAssociation(const std::wstring& sExtension) = 0;
    virtual bool IsExtensionAssociated(const std::wstring& sExtension) = 0;

    // Number of values of the key (0 when it cannot be read). Creates the key when missing.
    virtual int GetValueCount(const std::wstring& sKey) = 0;

    // false keeps the portable store out of every operation until it is called with true.
    virtual void SetPortableMode(bool bOn) = 0;
    // The portable store saves itself when the settings store is destroyed (first instance only).
    virtual void ArmPortableSave() = 0;
    virtual bool IsPortableMode() = 0;

    // The names of the key's values with their letter case as stored, in the store's order;
    // none when the key is missing (it is not created). In portable mode the names come from
    // the portable table, as reads do. The default is for stores that cannot list a key.
    virtual std::vector<std::wstring> GetValueNames(const std::wstring& /*sKey*/) { return {}; }

    // The string values of every subkey of sKey, read at once (as ReadString reads each): by
    // subkey name, then by value name, both in the form the store compares names in
    // (Win::FoldRegName). Subkeys holding no value are left out; nothing is created. For a family
    // of keys of which most are empty (one key per command...). Without a value (the default,
    // and in portable mode) the store cannot read them at once: read them one by one.
    using CSubKeyStrings = std::map<std::wstring, std::map<std::wstring, std::wstring>>;
    virtual std::optional<CSubKeyStrings> ReadSubKeyStrings(const std::wstring& /*sKey*/) { return std::nullopt; }
    // The string values of the key sKey, read at once (as ReadString reads each), by value name
    // in the store's compare form (Win::FoldRegName); empty when the key is missing (it is not
    // created). For a key of many values asked for one by one as the program starts. Without a
    // value (the default, and in portable mode) the store cannot read them at once: read them
    // one by one.
    using CKeyStrings = std::map<std::wstring, std::wstring>;
    virtual std::optional<CKeyStrings> ReadKeyStrings(const std::wstring& /*sKey*/) { return std::nullopt; }

    // Runs fnWrites, whose writes are committed together: one flush of the store for all of them
    // instead of one each (a first start writes dozens of values). The default writes them one
    // by one.
    virtual void WriteInOneGo(const std::function<void()>& fnWrites) { fnWrites(); }

    // True when a secret written now (WriteScrambledString) would be kept in a private file of
    // the user's (readable by the user only) because no desktop keyring answers, so that the
    // place where a password is typed can say so and offer not to keep it. The default keeps
    // secrets in no such file.
    virtual bool SecretsKeptInFile() { return false; }

    // ReadBinary without the manual delete[]: the bytes, or nothing when ReadBinary fails.
    std::optional<std::vector<unsigned char>> ReadBinaryData(const std::wstring& sKey,
                                                             const std::wstring& sName)
    {
        void* pBytes = nullptr;
        int nCount = 0;
        if (!ReadBinary(sKey, sName, &pBytes, &nCount))
            return std::nullopt;
        auto* pData = static_cast<unsigned char*>(pBytes);
        std::vector<unsigned char> aData(pData, pData + (nCount > 0 ? nCount : 0));
        delete[] pData;
        return aData;
    }
};

} // namespace QM::SDK
