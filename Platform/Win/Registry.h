#pragma once
// The registry store: hives, keys and typed values as the system keeps its
// settings, held in one SQLite database per user.
//
// Key paths are written as the system writes them ("Software\\QmStudio\\Quillmere");
// only '\\' separates (a '/' is an ordinary character of a key name, as in the
// registry), and empty components (leading, trailing or doubled backslashes) are
// ignored, so "" names the hive root. Key and value names compare
// case-insensitively and keep the case they were created with.
//
// Result convention:
//  - Open/Create/Set*/Delete* return false when the key they work on does not
//    exist (any more) or the handle is not open; queries return std::nullopt when
//    the value is absent *or has another type* (QueryValueType tells which).
//  - A key deleted by someone else (another handle, thread or process) reads as
//    empty and refuses writes; its handle never comes back to life, even when a
//    key of the same path is created again.
//  - Failures of the store itself (file not a database, damaged, disk full, locked
//    too long by another process) and misuse (a name that cannot be stored,
//    deleting a hive root) throw CRegistryError. They are never swallowed.
//
// Every write is one durable transaction; CRegistry::CTransaction groups many
// writes into one. A CRegistry may be shared by threads; two processes may share
// one file.

#include "Win/Error.h"
#include "Win/Types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

// The hives, numbered as the system's settings store numbers them.
enum EHive : int
{
    HKEY_CLASSES_ROOT = 0,
    HKEY_CURRENT_USER = 1,
    HKEY_LOCAL_MACHINE = 2,
    HKEY_USERS = 3,
    HKEY_CURRENT_CONFIG = 4,
};

// Value types (the registry's numbers).
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// "HKEY_CURRENT_USER" for HKEY_CURRENT_USER; throws CRegistryError for a number that is no hive.
std::wstring GetHiveName(EHive eHive);

// A key or value name in the form the store compares names in: two names are
// the same name when their folded forms are equal (letter case does not count).
std::wstring FoldRegName(std::wstring_view name);
// The levels of a key path as the store reads it: only '\\' separates, and
// empty levels (leading, trailing or doubled backslashes) do not count.
std::vector<std::wstring_view> SplitKeyPath(std::wstring_view path);

class CRegistryError : public CSystemError
{
public:
    enum EKind
    {
        eStorage,         // the database could not be read or written (I/O error, disk full, cannot open)
        eBusy,            // another connection kept the store locked longer than the store waits
        eCorrupt,         // the file is not a database or is damaged
        eIncompatible,    // an SQLite database that is not a registry store, or one of a newer version
        eInvalidArgument, // the call cannot be carried out as asked (no such hive, unstorable name...)
    };

    CRegistryError(const std::string& sWhat, EKind eKind, int nSqliteCode = 0);
    ~CRegistryError() override;

    EKind Kind() const noexcept { return m_eKind; }
    // SQLite's (extended) result code, 0 when the error did not come from SQLite.
    int SqliteCode() const noexcept { return m_nSqliteCode; }

private:
    EKind m_eKind;
    int m_nSqliteCode;
};

// A value as stored: its type and its bytes. Strings are UTF-8 (with escaped
// bytes, see CodePage.h), a REG_MULTI_SZ is its strings each followed by a NUL,
// numbers are little-endian.
struct SRegValue
{
    DWORD nType = REG_NONE;
    std::vector<BYTE> aData;
};

struct SRegValueInfo
{
    std::wstring sName;
    DWORD nType = REG_NONE;
    std::size_t nSize = 0; // bytes as stored
};

class CRegStore; // the open database; internal to Registry.cpp

// One registry database. Not copyable; handles opened through it keep the
// database open until they are closed, even after the CRegistry is gone.
class CRegistry
{
public:
    // Opens (creating if absent) the database at sFile. Throws CRegistryError when
    // the file cannot be opened, is not a registry store or is damaged; the file is
    // then left as it was.
    explicit CRegistry(const std::wstring& sFile);
    ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // The process-wide store, opened on first use on DefaultFile() (its folder is
    // created when missing). Throws as the constructor does; a later call tries again.
    static CRegistry& Default();
    // Lets the next Default() open DefaultFile() anew (a test that points
    // QM_REGISTRY_FILE elsewhere). Keys opened before keep their database; no
    // reference Default() answered may be used afterwards.
    static void ResetDefault();
    // QM_REGISTRY_FILE if set, else "registry.db" in the per-user data folder.
    static std::wstring DefaultFile();

    // For a phase of many small writes (a start, above all a first one): from DeferSyncs until
    // EndDeferredSyncs the stores open then or opened meanwhile commit as always (other
    // connections see each commit, and a crash of this process loses none) but wait for the disk
    // only once, at EndDeferredSyncs, which writes everything committed through to it. Each wait
    // costs a commit milliseconds. Only with a write-ahead log; under a rollback journal every
    // commit keeps waiting. EndDeferredSyncs never throws: a store that cannot sync now does at
    // its next commit.
    static void DeferSyncs();
    static void EndDeferredSyncs() noexcept;

    const std::wstring& GetFile() const { return m_sFile; }

    bool KeyExists(EHive eHive, std::wstring_view sPath) const;
    // The value sName of the key at sPath, read in one go (the usual read of a setting); without
    // it, *pbKeyFound (when given) says whether the key itself is there.
    std::optional<SRegValue> ReadValue(EHive eHive, std::wstring_view sPath, std::wstring_view sName,
                                       bool* pbKeyFound = nullptr) const;
    // While on, ReadValue reads all the values of a key the first time one of them is asked
    // for and answers later reads of that key from memory, until anything is written through
    // this store (any handle of it, in this process) or read-ahead is turned off. Meanwhile the
    // reads share one read transaction (with a write-ahead log; a write of this store ends it
    // first, and the next read begins another). Values other processes write meanwhile are not
    // seen, and their writes are not held up: for a program reading its settings as it starts.
    void SetReadAhead(bool bOn);
    // The values of every direct subkey of the key at sPath, in one query: by subkey, then by
    // value, both named in their folded form (FoldRegName, as UTF-8). Subkeys without values are
    // left out; nothing when the key itself is missing. For a family of keys read at once (one
    // key per command, bar, tool...) where most members hold nothing.
    using CSubKeyValues = std::map<std::string, std::map<std::string, SRegValue>>;
    std::optional<CSubKeyValues> ReadSubKeyValues(EHive eHive, std::wstring_view sPath) const;
    // The values of the key at sPath, in one query, by their folded names (FoldRegName, as
    // UTF-8); nothing when the key is missing (it is not created). For a key whose values are
    // read one after another (a component's settings, each asked for by name).
    using CKeyValues = std::map<std::string, SRegValue>;
    std::optional<CKeyValues> ReadKeyValues(EHive eHive, std::wstring_view sPath) const;
    // Removes the key with all its subkeys and values; false when there is no such
    // key. A hive root cannot be deleted (empty path: throws).
    bool DeleteKey(EHive eHive, std::wstring_view sPath);

    // A batch of writes committed as one transaction. Writes of every thread go
    // through one connection, so a batch holds the store for its thread until it
    // ends: keep batches short, and end one on the thread that began it. Scopes
    // nest; an inner scope that is rolled back undoes only its own writes. Ending
    // without Commit() (or by an exception) rolls the batch back.
    class CTransaction
    {
    public:
        explicit CTransaction(CRegistry& registry);
        ~CTransaction();
        CTransaction(const CTransaction&) = delete;
        CTransaction& operator=(const CTransaction&) = delete;

        void Commit();
        void Rollback();

    private:
        std::shared_ptr<CRegStore> m_pStore;
        bool m_bOpen = false;
    };

private:
    friend class CRegKey;

    std::wstring m_sFile;
    std::shared_ptr<CRegStore> m_pStore;
};

// An open key. Move-only; closes itself on destruction. The overloads without a
// CRegistry use CRegistry::Default().
class CRegKey
{
public:
    CRegKey() noexcept;
    ~CRegKey();
    CRegKey(CRegKey&& other) noexcept;
    CRegKey& operator=(CRegKey&& other) noexcept;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    // Opens the key, creating the missing keys along the path in one transaction.
    // *pbCreated tells whether the last key was new. Any key open before is closed
    // first. False only when the parent handle is closed or its key no longer exists.
    bool Create(EHive eHive, std::wstring_view sPath, bool* pbCreated = nullptr);
    bool Create(CRegistry& registry, EHive eHive, std::wstring_view sPath, bool* pbCreated = nullptr);
    bool Create(const CRegKey& parent, std::wstring_view sSubPath, bool* pbCreated = nullptr);
    // Opens an existing key; false (and this handle closed) when it does not exist.
    bool Open(EHive eHive, std::wstring_view sPath);
    bool Open(CRegistry& registry, EHive eHive, std::wstring_view sPath);
    bool Open(const CRegKey& parent, std::wstring_view sSubPath);
    void Close() noexcept;

    bool IsOpen() const noexcept { return m_nId != 0; }
    // Whether the key still exists (false for a closed handle).
    bool Exists() const;
    EHive GetHive() const noexcept { return m_eHive; }
    // The path from the hive root, components joined by '\\' as the caller spelled them.
    const std::wstring& GetPath() const noexcept { return m_sPath; }

    // nType is REG_SZ or REG_EXPAND_SZ (kept as it is; nothing is expanded).
    bool SetString(std::wstring_view sName, std::wstring_view sValue, DWORD nType = REG_SZ);
    // Reads REG_SZ and REG_EXPAND_SZ values.
    std::optional<std::wstring> QueryString(std::wstring_view sName) const;
    // No string may contain L'\0'; an empty string in the list is kept.
    bool SetMultiString(std::wstring_view sName, const std::vector<std::wstring>& aValue);
    std::optional<std::vector<std::wstring>> QueryMultiString(std::wstring_view sName) const;
    bool SetBinary(std::wstring_view sName, const void* pData, std::size_t nSize);
    bool SetBinary(std::wstring_view sName, const std::vector<BYTE>& aData);
    std::optional<std::vector<BYTE>> QueryBinary(std::wstring_view sName) const;
    bool SetDWORD(std::wstring_view sName, DWORD nValue);
    std::optional<DWORD> QueryDWORD(std::wstring_view sName) const;
    bool SetQWORD(std::wstring_view sName, std::uint64_t nValue);
    std::optional<std::uint64_t> QueryQWORD(std::wstring_view sName) const;
    // Any type with bytes as stored (see SRegValue).
    bool SetValue(std::wstring_view sName, DWORD nType, const void* pData, std::size_t nSize);
    std::optional<SRegValue> QueryValue(std::wstring_view sName) const;
    std::optional<DWORD> QueryValueType(std::wstring_view sName) const;
    // False when there was no such value.
    bool DeleteValue(std::wstring_view sName);
    // Removes a subkey with everything below it; false when it does not exist.
    bool DeleteSubKey(std::wstring_view sSubPath);

    // Subkey names in case-insensitive order; values in the order they were first set.
    std::vector<std::wstring> EnumSubKeys() const;
    std::vector<SRegValueInfo> EnumValues() const;
    std::size_t GetSubKeyCount() const;
    std::size_t GetValueCount() const;

    // On CRegistry::Default().
    static bool KeyExists(EHive eHive, std::wstring_view sPath);
    static bool DeleteKey(EHive eHive, std::wstring_view sPath);

private:
    bool CreateIn(const std::shared_ptr<CRegStore>& pStore, std::int64_t nStart, EHive eHive,
                  const std::wstring& sBase, std::wstring_view sSubPath, bool* pbCreated);
    bool OpenIn(const std::shared_ptr<CRegStore>& pStore, std::int64_t nStart, EHive eHive,
                const std::wstring& sBase, std::wstring_view sSubPath);
    std::optional<SRegValue> Read(std::wstring_view sName) const;

    std::shared_ptr<CRegStore> m_pStore;
    std::int64_t m_nId = 0; // the key's row; 0 when closed
    EHive m_eHive = HKEY_CURRENT_USER;
    std::wstring m_sPath;
};

} // namespace Win
