#pragma once
// The registry store's database (SQLite) behind CRegistry and CRegKey (Win/Registry.h): the
// open connection with its transactions, caches and read-ahead, and the forms of names both
// sides pass it. A header of the layer's own.

#include "Win/Registry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Win
{

namespace RegDetail
{

// The hives, numbered as EHive; their root keys are the rows 1..5 of the store.
inline constexpr int kHiveCount = 5;

// What CRegKey counts of a key.
inline constexpr const char kSqlCountKeys[] = "SELECT count(*) FROM keys WHERE parent = ?1";
inline constexpr const char kSqlCountValues[] = "SELECT count(*) FROM vals WHERE key_id = ?1";

// A key or value name in the two forms the database keeps: as given and folded (both UTF-8).
struct SName
{
    std::string sName;
    std::string sFold;
};

// Throws CRegistryError (eInvalidArgument) saying what is wrong.
[[noreturn]] void ThrowInvalid(const std::string& sWhat);
// A name in both forms; throws CRegistryError when it holds a character the store cannot keep.
SName MakeName(std::wstring_view name, const char* pszWhat);
// UTF-8 of text that must come back exactly as it went in; throws as MakeName.
std::string StorableUtf8(std::wstring_view text, const char* pszWhat);

} // namespace RegDetail

// ---------------------------------------------------------------------------
// The open database. Every public operation takes m_mutex; a write or a batch
// holds it from its BEGIN to its COMMIT or ROLLBACK, so writes of other threads
// cannot slip into a transaction that is not theirs.

class CRegStore
{
public:
    CRegStore(const std::string& sFile);
    ~CRegStore();
    CRegStore(const CRegStore&) = delete;
    CRegStore& operator=(const CRegStore&) = delete;

    // Transactions. Begin() locks the store for the calling thread until the
    // matching End(); the outermost level is BEGIN IMMEDIATE, inner ones are savepoints.
    void Begin();
    void End(bool bCommit);

    bool KeyAlive(std::int64_t nId);
    std::optional<std::int64_t> Resolve(std::int64_t nStart, const std::vector<std::wstring_view>& parts);
    std::optional<std::int64_t> CreatePath(std::int64_t nStart, const std::vector<std::wstring_view>& parts,
                                           bool* pbCreated);
    bool DeleteTree(std::int64_t nStart, const std::vector<std::wstring_view>& parts);
    bool SetValue(std::int64_t nKey, const RegDetail::SName& name, DWORD nType, const void* pData,
                  std::size_t nSize);
    std::optional<SRegValue> GetValue(std::int64_t nKey, const RegDetail::SName& name);
    // The value of the key at the end of parts; *pbKeyFound says whether that key is there.
    std::optional<SRegValue> ReadAt(std::int64_t nStart, const std::vector<std::wstring_view>& parts,
                                    const RegDetail::SName& name, bool* pbKeyFound);
    void SetReadAhead(bool bOn);
    // Commits that do not wait for the disk (see CRegistry::DeferSyncs); turned off, everything
    // committed is written through at once. Best effort: false when the store could not.
    bool SetSyncDeferred(bool bDeferred) noexcept;
    // A read joins the read snapshot while reading ahead (see CReadLock). Call with m_mutex held.
    void JoinSnapshot();
    void EndSnapshot() noexcept;
    // The values of every child of the key at the end of parts, by folded names; nothing when
    // that key is missing.
    std::optional<CRegistry::CSubKeyValues> ReadChildValues(std::int64_t nStart,
                                                            const std::vector<std::wstring_view>& parts);
    // The values of the key at the end of parts, by folded names; nothing when it is missing.
    std::optional<CRegistry::CKeyValues> ReadValuesAt(std::int64_t nStart,
                                                      const std::vector<std::wstring_view>& parts);
    bool DeleteValue(std::int64_t nKey, const RegDetail::SName& name);
    std::vector<std::wstring> EnumKeys(std::int64_t nKey);
    std::vector<SRegValueInfo> EnumValues(std::int64_t nKey);
    std::size_t Count(const char* pszSql, std::int64_t nKey);

    // For the statement helper.
    [[noreturn]] void Fail(int nCode, const std::string& sWhat);
    sqlite3_stmt* Prepare(const char* pszSql);
    sqlite3* Db() const { return m_pDb; }

    std::recursive_mutex m_mutex;

private:
    // Runs a statement without parameters to its end.
    void Run(const char* pszSql, const char* pszWhat);
    void InitSchema();
    // The key at the end of parts when every step of the way was met before, without asking the
    // database; the caller still checks that it lives. Call with m_mutex held.
    std::optional<std::int64_t> KnownPath(std::int64_t nStart,
                                          std::span<const std::wstring_view> parts) const;
    // Read ahead: the values of every child key of nParent, in one query.
    void ReadChildrenAhead(std::int64_t nParent);
    // Every value of the key nKey into values (by folded name), in one query.
    template <class CValues> void ReadKeyValues(std::int64_t nKey, CValues& values);
    void ForgetReadAhead();

    // Children met before: (parent id, name as asked) -> child id. A key keeps its id and its
    // place while it lives (keys are never renamed or moved, and ids are never handed out again),
    // so a known child is right whenever the key it leads to is alive: one look at that key
    // replaces a query per step of its path. Keys deleted meanwhile, here or by another
    // process, fail that look and their path is asked for again.
    struct SChildLess
    {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return a.first != b.first ? a.first < b.first
                                      : std::wstring_view(a.second) < std::wstring_view(b.second);
        }
    };
    std::map<std::pair<std::int64_t, std::wstring>, std::int64_t, SChildLess> m_children;

    // Read ahead (see CRegistry::SetReadAhead): the values of keys read whole, by key id and
    // folded name. Any transaction of this connection (every write is one) forgets them.
    // The second key of one parent read this way has the values of all its siblings read with
    // it: a program's settings come in families of keys (one key per command, bar, tool...).
    bool m_bReadAhead = false;
    std::unordered_map<std::int64_t, std::unordered_map<std::string, SRegValue>> m_keyValues;
    std::unordered_set<std::int64_t> m_readParents;

    // The read snapshot: while reading ahead, the reads between two writes share one read
    // transaction, begun by the first of them. Each read of its own takes and lets go of a read
    // lock and looks at the file again (three system calls); the program reads its settings
    // some eighty times as it starts. A write ends the snapshot before it begins (a transaction
    // that read an older state could not write once another connection had written). Only with
    // a write-ahead log: under a rollback journal a held read would stop other processes' writes.
    bool m_bWal = false;
    bool m_bSnapshot = false;
    // Another connection kept the store locked when a snapshot was to begin: reads go one by one
    // (each with its own waiting) until read-ahead is turned on or off again.
    bool m_bNoSnapshot = false;

    std::string m_sFile;
    sqlite3* m_pDb = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> m_aStatements;
    int m_nDepth = 0;
    // A failure inside a batch made SQLite roll the whole batch back: the rest of
    // the batch must fail too, or its writes would be committed one by one.
    bool m_bAborted = false;
};

} // namespace Win
