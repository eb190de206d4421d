#pragma once
// What the settings store needs of the portable store: the in-memory table
// kept in "Portable/Portable.qmv" beside the program. The settings store owns
// one (QM::SDK::CPoVerManager implements this) and routes reads and writes to it
// while portable mode is on.
//
// Keys are the keys the callers of the settings store pass (relative to the
// settings root); an entry is addressed by key and value name.

#include <stdexcept>
#include <string>
#include <vector>

namespace QM::SDK
{

// A read of a portable store that holds no loaded file. The settings store
// catches it and reads the registry instead.
class CPortableReadError : public std::runtime_error
{
public:
    CPortableReadError() : std::runtime_error("no portable settings file is loaded") {}
};

class IPortableStore
{
public:
    virtual ~IPortableStore() = default;

    // Active (the settings store has not kept it out) and the portable option on.
    virtual bool IsPortable() = 0;
    // "Save to registry anyway": writes reach the registry too.
    virtual bool IsSaveAnyway() = 0;
    virtual void SetActive(bool bActive) = 0;
    // Save the file when destroyed (the first instance arms it).
    virtual void ArmSave() = 0;

    // Reads throw CPortableReadError while no file is loaded.
    virtual bool KeyExists(const std::wstring& sKey) = 0;
    virtual std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) = 0;
    // As IQMRegistryManager::ReadBinary: the caller frees *ppBytes with delete[].
    virtual bool ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                            int* pnCount) = 0;

    // The names of the key's values (not of the keys below it), as they were written. An
    // entry that is deleted or holds an empty text is no value.
    virtual std::vector<std::wstring> GetValueNames(const std::wstring& sKey) = 0;

    // Writes never fail.
    virtual void WriteString(const std::wstring& sKey, const std::wstring& sName,
                             const std::wstring& sValue) = 0;
    virtual void WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                             int nCount) = 0;
    // Marks every entry of the key and of the keys below it deleted.
    virtual void DeleteKey(const std::wstring& sKey) = 0;
    // Marks one entry deleted; nothing when there is no such entry. The settings
    // store uses it to take a secret of an earlier version out of the table once
    // the secret has moved to the secret storage, and to give up an association.
    virtual void DeleteValue(const std::wstring& sKey, const std::wstring& sName) = 0;
};

} // namespace QM::SDK
