#include "Win/Registry.h"

#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include "Win/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <span>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace Win
{

namespace
{

// Layout of the database. Bump kSchemaVersion (PRAGMA user_version) with any
// change of tables or of the name folding below, and migrate in InitSchema():
// the folded names are stored, so a different fold needs them recomputed.
constexpr int kSchemaVersion = 1;
constexpr int kHiveCount = 5;

// SQLite's own busy handler waits this long for a lock; around it we retry the
// cases it does not cover (a lock held during WAL recovery, a first open racing
// another process) until the deadline, then give up with eBusy.
constexpr int kBusyTimeoutMs = 5000;
constexpr auto kBusyDeadline = std::chrono::seconds(15);
constexpr auto kBusyPause = std::chrono::milliseconds(10);

// The hive roots are fixed rows 1..5 (hive number + 1). AUTOINCREMENT keeps a
// deleted key's id from being handed to a new key, so a handle to a deleted key
// can never write into a stranger. The foreign keys take no action of their own:
// a tree is deleted by one statement per table, and the checks make any write
// to a key that is gone fail instead of leaving an orphan.
constexpr const char kSqlCreateSchema[] = R"(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES keys(id),
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    UNIQUE(parent, fold));
CREATE TABLE vals(
    key_id INTEGER NOT NULL REFERENCES keys(id),
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key_id, fold));
INSERT INTO keys(id, parent, name, fold) VALUES
    (1, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
    (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
    (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
    (4, NULL, 'HKEY_USERS', 'HKEY_USERS'),
    (5, NULL, 'HKEY_CURRENT_CONFIG', 'HKEY_CURRENT_CONFIG');
PRAGMA user_version = 1;
)";

constexpr const char kSqlBegin[] = "BEGIN IMMEDIATE";
constexpr const char kSqlBeginRead[] = "BEGIN";
constexpr const char kSqlJournalWal[] = "PRAGMA journal_mode = WAL";
constexpr const char kSqlCommit[] = "COMMIT";
constexpr const char kSqlRollback[] = "ROLLBACK";
constexpr const char kSqlSavepoint[] = "SAVEPOINT qm_nested";
constexpr const char kSqlRelease[] = "RELEASE qm_nested";
constexpr const char kSqlRollbackTo[] = "ROLLBACK TO qm_nested";
constexpr const char kSqlUserVersion[] = "PRAGMA user_version";
constexpr const char kSqlCountObjects[] = "SELECT count(*) FROM sqlite_schema";
constexpr const char kSqlKeyAlive[] = "SELECT 1 FROM keys WHERE id = ?1";
constexpr const char kSqlFindChild[] = "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2";
constexpr const char kSqlInsertKey[] = "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)";
constexpr const char kSqlSetValue[] =
    "INSERT INTO vals(key_id, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key_id, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char kSqlGetValue[] = "SELECT type, data FROM vals WHERE key_id = ?1 AND fold = ?2";
constexpr const char kSqlKeyValues[] = "SELECT fold, type, data FROM vals WHERE key_id = ?1";
constexpr const char kSqlChildrenValues[] = "SELECT k.id, k.name, v.fold, v.type, v.data FROM keys k "
                                            "LEFT JOIN vals v ON v.key_id = k.id WHERE k.parent = ?1";
constexpr const char kSqlChildrenFoldedValues[] = "SELECT k.fold, v.fold, v.type, v.data FROM keys k "
                                                  "JOIN vals v ON v.key_id = k.id WHERE k.parent = ?1";
// The value and whether its key lives, in one row (no row: the key is gone).
constexpr const char kSqlGetValueOfLiveKey[] = "SELECT v.type, v.data FROM keys k LEFT JOIN vals v "
                                               "ON v.key_id = k.id AND v.fold = ?2 WHERE k.id = ?1";
constexpr const char kSqlDeleteValue[] = "DELETE FROM vals WHERE key_id = ?1 AND fold = ?2";
constexpr const char kSqlDeleteTreeValues[] = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id "
                                              "FROM keys k JOIN tree ON k.parent = tree.id) "
                                              "DELETE FROM vals WHERE key_id IN tree";
constexpr const char kSqlDeleteTreeKeys[] = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id "
                                            "FROM keys k JOIN tree ON k.parent = tree.id) "
                                            "DELETE FROM keys WHERE id IN tree";
constexpr const char kSqlEnumKeys[] = "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold";
constexpr const char kSqlEnumValues[] =
    "SELECT name, type, length(CAST(data AS BLOB)) FROM vals WHERE key_id = ?1 ORDER BY rowid";
constexpr const char kSqlCountKeys[] = "SELECT count(*) FROM keys WHERE parent = ?1";
constexpr const char kSqlCountValues[] = "SELECT count(*) FROM vals WHERE key_id = ?1";

// Case folding of key and value names: Unicode's simple uppercase mapping
// (UnicodeData.txt, Unicode 14) for Basic Latin, Latin-1, Latin Extended-A/B,
// Greek, Cyrillic (with its supplement), Latin Extended Additional and the
// fullwidth Latin letters. Each run maps cFirst, cFirst + nStep, ... cLast to
// c + nDelta; runs are sorted and disjoint, and no target is itself mapped.
// The table is ours rather than the C library's so that every process, whatever
// its locale or C library, folds a name the same way: the folded names are
// stored and must keep matching.
struct SFoldRun
{
    char32_t cFirst;
    char32_t cLast;
    std::int32_t nDelta;
    std::uint32_t nStep;
};

constexpr SFoldRun kFoldRuns[] = {
    {0x0061, 0x007A, -32, 1},  {0x00B5, 0x00B5, 743, 1}, {0x00E0, 0x00F6, -32, 1},
    {0x00F8, 0x00FE, -32, 1},  {0x00FF, 0x00FF, 121, 1}, {0x0101, 0x012F, -1, 2},
    {0x0131, 0x0131, -232, 1}, {0x0133, 0x0137, -1, 2},  {0x013A, 0x0148, -1, 2},
    {0x014B, 0x0177, -1, 2},   {0x017A, 0x017E, -1, 2},  {0x017F, 0x017F, -300, 1},
    {0x0180, 0x0180, 195, 1},  {0x0183, 0x0185, -1, 2},  {0x0188, 0x0188, -1, 1},
    {0x018C, 0x018C, -1, 1},   {0x0192, 0x0192, -1, 1},  {0x0195, 0x0195, 97, 1},
    {0x0199, 0x0199, -1, 1},   {0x019A, 0x019A, 163, 1}, {0x019E, 0x019E, 130, 1},
    {0x01A1, 0x01A5, -1, 2},   {0x01A8, 0x01A8, -1, 1},  {0x01AD, 0x01AD, -1, 1},
    {0x01B0, 0x01B0, -1, 1},   {0x01B4, 0x01B6, -1, 2},  {0x01B9, 0x01B9, -1, 1},
    {0x01BD, 0x01BD, -1, 1},   {0x01BF, 0x01BF, 56, 1},  {0x01C5, 0x01C5, -1, 1},
    {0x01C6, 0x01C6, -2, 1},   {0x01C8, 0x01C8, -1, 1},  {0x01C9, 0x01C9, -2, 1},
    {0x01CB, 0x01CB, -1, 1},   {0x01CC, 0x01CC, -2, 1},  {0x01CE, 0x01DC, -1, 2},
    {0x01DD, 0x01DD, -79, 1},  {0x01DF, 0x01EF, -1, 2},  {0x01F2, 0x01F2, -1, 1},
    {0x01F3, 0x01F3, -2, 1},   {0x01F5, 0x01F5, -1, 1},  {0x01F9, 0x021F, -1, 2},
    {0x0223, 0x0233, -1, 2},   {0x023C, 0x023C, -1, 1},  {0x023F, 0x0240, 10815, 1},
    {0x0242, 0x0242, -1, 1},   {0x0247, 0x024F, -1, 2},  {0x0371, 0x0373, -1, 2},
    {0x0377, 0x0377, -1, 1},   {0x037B, 0x037D, 130, 1}, {0x03AC, 0x03AC, -38, 1},
    {0x03AD, 0x03AF, -37, 1},  {0x03B1, 0x03C1, -32, 1}, {0x03C2, 0x03C2, -31, 1},
    {0x03C3, 0x03CB, -32, 1},  {0x03CC, 0x03CC, -64, 1}, {0x03CD, 0x03CE, -63, 1},
    {0x03D0, 0x03D0, -62, 1},  {0x03D1, 0x03D1, -57, 1}, {0x03D5, 0x03D5, -47, 1},
    {0x03D6, 0x03D6, -54, 1},  {0x03D7, 0x03D7, -8, 1},  {0x03D9, 0x03EF, -1, 2},
    {0x03F0, 0x03F0, -86, 1},  {0x03F1, 0x03F1, -80, 1}, {0x03F2, 0x03F2, 7, 1},
    {0x03F3, 0x03F3, -116, 1}, {0x03F5, 0x03F5, -96, 1}, {0x03F8, 0x03F8, -1, 1},
    {0x03FB, 0x03FB, -1, 1},   {0x0430, 0x044F, -32, 1}, {0x0450, 0x045F, -80, 1},
    {0x0461, 0x0481, -1, 2},   {0x048B, 0x04BF, -1, 2},  {0x04C2, 0x04CE, -1, 2},
    {0x04CF, 0x04CF, -15, 1},  {0x04D1, 0x052F, -1, 2},  {0x1E01, 0x1E95, -1, 2},
    {0x1E9B, 0x1E9B, -59, 1},  {0x1EA1, 0x1EFF, -1, 2},  {0xFF41, 0xFF5A, -32, 1},
};

char32_t FoldChar(char32_t c)
{
    if (c < 0x80)
        return c >= U'a' && c <= U'z' ? c - 32 : c;
    const auto it = std::lower_bound(std::begin(kFoldRuns), std::end(kFoldRuns), c,
                                     [](const SFoldRun& run, char32_t cc) { return run.cLast < cc; });
    if (it != std::end(kFoldRuns) && c >= it->cFirst && (c - it->cFirst) % it->nStep == 0)
        return char32_t(std::int32_t(c) + it->nDelta);
    return c;
}

// A key or value name in the two forms the database keeps: as given and folded (both UTF-8).
struct SName
{
    std::string sName;
    std::string sFold;
};

[[noreturn]] void ThrowInvalid(const std::string& sWhat)
{
    throw CRegistryError("registry: " + sWhat, CRegistryError::eInvalidArgument);
}

// UTF-8 of text that must come back exactly as it went in.
std::string StorableUtf8(std::wstring_view text, const char* pszWhat)
{
    SConversionInfo info;
    std::string s = ToUtf8(text, &info);
    if (!info.Lossless())
        ThrowInvalid(std::string(pszWhat) + " \"" + s + "\" holds a character that cannot be stored");
    return s;
}

SName MakeName(std::wstring_view name, const char* pszWhat)
{
    SName result;
    result.sName = StorableUtf8(name, pszWhat);
    result.sFold = ToUtf8(FoldRegName(name));
    return result;
}

// Key path components: only '\\' separates, empty components do not count.
std::vector<std::wstring_view> SplitPath(std::wstring_view path)
{
    std::vector<std::wstring_view> parts;
    std::size_t nPos = 0;
    while (nPos <= path.size())
    {
        std::size_t nEnd = path.find(L'\\', nPos);
        if (nEnd == std::wstring_view::npos)
            nEnd = path.size();
        if (nEnd > nPos)
            parts.push_back(path.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
    return parts;
}

std::wstring JoinPath(const std::wstring& sBase, const std::vector<std::wstring_view>& parts)
{
    std::wstring s = sBase;
    for (const auto& part : parts)
    {
        if (!s.empty())
            s += L'\\';
        s += part;
    }
    return s;
}

std::int64_t RootId(EHive eHive)
{
    if (int(eHive) < 0 || int(eHive) >= kHiveCount)
        ThrowInvalid("there is no hive number " + std::to_string(int(eHive)));
    return std::int64_t(eHive) + 1;
}

CRegistryError::EKind KindOf(int nCode)
{
    switch (nCode & 0xFF)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return CRegistryError::eBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return CRegistryError::eCorrupt;
    default:
        return CRegistryError::eStorage;
    }
}

bool IsBusy(int nCode)
{
    return (nCode & 0xFF) == SQLITE_BUSY || (nCode & 0xFF) == SQLITE_LOCKED;
}

std::vector<BYTE> LittleEndian(std::uint64_t n, std::size_t nBytes)
{
    std::vector<BYTE> a(nBytes);
    for (std::size_t i = 0; i < nBytes; ++i)
        a[i] = BYTE(n >> (8 * i));
    return a;
}

std::uint64_t FromLittleEndian(const std::vector<BYTE>& a)
{
    std::uint64_t n = 0;
    for (std::size_t i = a.size(); i-- > 0;)
        n = (n << 8) | a[i];
    return n;
}

std::string GetEnv(const char* pszName)
{
    const char* p = std::getenv(pszName);
    return p ? std::string(p) : std::string();
}

} // namespace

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
    bool SetValue(std::int64_t nKey, const SName& name, DWORD nType, const void* pData, std::size_t nSize);
    std::optional<SRegValue> GetValue(std::int64_t nKey, const SName& name);
    // The value of the key at the end of parts; *pbKeyFound says whether that key is there.
    std::optional<SRegValue> ReadAt(std::int64_t nStart, const std::vector<std::wstring_view>& parts,
                                    const SName& name, bool* pbKeyFound);
    void SetReadAhead(bool bOn);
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
    bool DeleteValue(std::int64_t nKey, const SName& name);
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

namespace
{

// A cached statement borrowed for one use; reset on scope exit.
class CStmt
{
public:
    CStmt(CRegStore& store, const char* pszSql) : m_store(store), m_pStmt(store.Prepare(pszSql)) {}
    ~CStmt()
    {
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
    }
    CStmt(const CStmt&) = delete;
    CStmt& operator=(const CStmt&) = delete;

    CStmt& Bind(int nIndex, std::int64_t n)
    {
        Check(sqlite3_bind_int64(m_pStmt, nIndex, n));
        return *this;
    }
    CStmt& BindText(int nIndex, const std::string& s)
    {
        Check(sqlite3_bind_text64(m_pStmt, nIndex, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    CStmt& BindBlob(int nIndex, const void* pData, std::size_t nSize)
    {
        // A null pointer would bind NULL rather than an empty blob.
        Check(nSize ? sqlite3_bind_blob64(m_pStmt, nIndex, pData, nSize, SQLITE_TRANSIENT)
                    : sqlite3_bind_zeroblob(m_pStmt, nIndex, 0));
        return *this;
    }

    // True for a row, false at the end; throws on failure. A statement that has
    // not produced a row yet is retried while another connection holds a lock,
    // unless a transaction is open (its snapshot could not be kept by a retry).
    bool Step(const char* pszWhat)
    {
        const auto deadline = std::chrono::steady_clock::now() + kBusyDeadline;
        for (;;)
        {
            const int nCode = sqlite3_step(m_pStmt);
            if (nCode == SQLITE_ROW)
            {
                m_bStarted = true;
                return true;
            }
            if (nCode == SQLITE_DONE)
                return false;
            if (!IsBusy(nCode) || m_bStarted || !sqlite3_get_autocommit(m_store.Db()) ||
                std::chrono::steady_clock::now() >= deadline)
                m_store.Fail(nCode, pszWhat);
            sqlite3_reset(m_pStmt);
            std::this_thread::sleep_for(kBusyPause);
        }
    }

    std::int64_t Int(int nCol) { return sqlite3_column_int64(m_pStmt, nCol); }
    bool IsNull(int nCol) { return sqlite3_column_type(m_pStmt, nCol) == SQLITE_NULL; }
    std::string Text(int nCol)
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nCol));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(m_pStmt, nCol))) : std::string();
    }
    std::vector<BYTE> Blob(int nCol)
    {
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(m_pStmt, nCol));
        const int nSize = sqlite3_column_bytes(m_pStmt, nCol);
        if (!p && nSize > 0)
            m_store.Fail(sqlite3_errcode(m_store.Db()), "cannot read a value");
        return p ? std::vector<BYTE>(p, p + nSize) : std::vector<BYTE>();
    }
    // A stored value: its type in column nTypeCol, its bytes in the next.
    SRegValue Value(int nTypeCol)
    {
        SRegValue value;
        value.nType = DWORD(Int(nTypeCol));
        value.aData = Blob(nTypeCol + 1);
        return value;
    }

private:
    void Check(int nCode)
    {
        if (nCode != SQLITE_OK)
            m_store.Fail(nCode, "cannot bind a parameter");
    }

    CRegStore& m_store;
    sqlite3_stmt* m_pStmt;
    bool m_bStarted = false;
};

// Holds the store for one read, which joins the read snapshot while reading ahead. A read that
// fails ends the snapshot: the next read begins afresh.
class CReadLock
{
public:
    explicit CReadLock(CRegStore& store)
        : m_store(store), m_lock(store.m_mutex), m_nExceptions(std::uncaught_exceptions())
    {
        m_store.JoinSnapshot();
    }
    ~CReadLock()
    {
        if (std::uncaught_exceptions() > m_nExceptions)
            m_store.EndSnapshot();
    }
    CReadLock(const CReadLock&) = delete;
    CReadLock& operator=(const CReadLock&) = delete;

private:
    CRegStore& m_store;
    std::lock_guard<std::recursive_mutex> m_lock;
    int m_nExceptions;
};

// One write: a transaction of its own, or a savepoint inside a batch.
class CWriteScope
{
public:
    explicit CWriteScope(CRegStore& store) : m_store(store) { m_store.Begin(); }
    ~CWriteScope()
    {
        if (!m_bEnded)
        {
            try
            {
                m_store.End(false);
            }
            catch (...)
            {
                // Already unwinding or returning: the failure that brought us here is what the caller hears
                // of.
            }
        }
    }
    CWriteScope(const CWriteScope&) = delete;
    CWriteScope& operator=(const CWriteScope&) = delete;

    void Commit()
    {
        m_bEnded = true;
        m_store.End(true);
    }

private:
    CRegStore& m_store;
    bool m_bEnded = false;
};

} // namespace

CRegStore::CRegStore(const std::string& sFile) : m_sFile(sFile)
{
    if (sFile.empty())
        ThrowInvalid("the database file name is empty");
    // SQLite would open a private in-memory database for this name.
    const std::string sOpenName = sFile == ":memory:" ? "./" + sFile : sFile;

    // Create the file ourselves so that it is private to the user; SQLite gives
    // its -wal and -shm files the same permissions.
    const int fd = ::open(sOpenName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        const int nErr = errno;
        throw CRegistryError("registry store \"" + m_sFile + "\": cannot open: " + ErrnoText(nErr),
                             CRegistryError::eStorage);
    }
    ::close(fd);

    const int nCode =
        sqlite3_open_v2(sOpenName.c_str(), &m_pDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (nCode != SQLITE_OK)
    {
        const std::string sMessage = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode);
        sqlite3_close_v2(m_pDb);
        throw CRegistryError("registry store \"" + m_sFile + "\": cannot open: " + sMessage, KindOf(nCode),
                             nCode);
    }
    try
    {
        sqlite3_extended_result_codes(m_pDb, 1);
        sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);
        if (sqlite3_db_readonly(m_pDb, "main") == 1)
            throw CRegistryError("registry store \"" + m_sFile + "\": the file is read-only",
                                 CRegistryError::eStorage);
        Run("PRAGMA foreign_keys = ON", "cannot set up the connection");
        // WAL lets readers go on while another process writes; FULL makes every
        // commit reach the disk before it returns. Where WAL is not possible SQLite
        // keeps its rollback journal, which is slower but as safe.
        {
            CStmt stmt(*this, kSqlJournalWal);
            m_bWal = stmt.Step("cannot open") && stmt.Text(0) == "wal";
        }
        Run("PRAGMA synchronous = FULL", "cannot set up the connection");
        // Deleted values (an old password moved elsewhere) must not linger in free pages.
        Run("PRAGMA secure_delete = ON", "cannot set up the connection");
        InitSchema();
    }
    catch (...)
    {
        for (auto& [psz, pStmt] : m_aStatements)
            sqlite3_finalize(pStmt);
        m_aStatements.clear();
        sqlite3_close_v2(m_pDb);
        throw;
    }
}

CRegStore::~CRegStore()
{
    EndSnapshot();
    for (auto& [psz, pStmt] : m_aStatements)
        sqlite3_finalize(pStmt);
    sqlite3_close_v2(m_pDb);
}

void CRegStore::Fail(int nCode, const std::string& sWhat)
{
    const std::string sMessage =
        sqlite3_errcode(m_pDb) == nCode ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode);
    throw CRegistryError("registry store \"" + m_sFile + "\": " + sWhat + ": " + sMessage, KindOf(nCode),
                         nCode);
}

sqlite3_stmt* CRegStore::Prepare(const char* pszSql)
{
    if (auto it = m_aStatements.find(pszSql); it != m_aStatements.end())
        return it->second;
    sqlite3_stmt* pStmt = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kBusyDeadline;
    for (;;)
    {
        // Preparing reads the schema, which can meet a lock while another process creates the database.
        const int nCode = sqlite3_prepare_v3(m_pDb, pszSql, -1, SQLITE_PREPARE_PERSISTENT, &pStmt, nullptr);
        if (nCode == SQLITE_OK)
            break;
        if (!IsBusy(nCode) || std::chrono::steady_clock::now() >= deadline)
            Fail(nCode, "cannot prepare a statement");
        std::this_thread::sleep_for(kBusyPause);
    }
    m_aStatements.emplace(pszSql, pStmt);
    return pStmt;
}

void CRegStore::Run(const char* pszSql, const char* pszWhat)
{
    CStmt stmt(*this, pszSql);
    while (stmt.Step(pszWhat))
    {
    }
}

void CRegStore::InitSchema()
{
    CWriteScope scope(*this);
    int nVersion = 0;
    {
        CStmt stmt(*this, kSqlUserVersion);
        if (stmt.Step("cannot read the schema version"))
            nVersion = int(stmt.Int(0));
    }
    if (nVersion == 0)
    {
        CStmt stmt(*this, kSqlCountObjects);
        if (stmt.Step("cannot read the schema") && stmt.Int(0) != 0)
            throw CRegistryError("registry store \"" + m_sFile + "\": the database is not a registry store",
                                 CRegistryError::eIncompatible);
    }
    else if (nVersion > kSchemaVersion)
        throw CRegistryError("registry store \"" + m_sFile + "\": made by a newer version (schema " +
                                 std::to_string(nVersion) + ", this program knows " +
                                 std::to_string(kSchemaVersion) + ")",
                             CRegistryError::eIncompatible);
    if (nVersion == 0)
    {
        char* pszError = nullptr;
        const int nCode = sqlite3_exec(m_pDb, kSqlCreateSchema, nullptr, nullptr, &pszError);
        if (nCode != SQLITE_OK)
        {
            const std::string sMessage = pszError ? pszError : sqlite3_errstr(nCode);
            sqlite3_free(pszError);
            throw CRegistryError("registry store \"" + m_sFile + "\": cannot create the tables: " + sMessage,
                                 KindOf(nCode), nCode);
        }
    }
    scope.Commit();
}

void CRegStore::Begin()
{
    m_mutex.lock();
    ForgetReadAhead();
    try
    {
        if (m_nDepth == 0)
        {
            EndSnapshot();
            Run(kSqlBegin, "cannot begin a transaction");
        }
        else if (m_bAborted)
            throw CRegistryError("registry store \"" + m_sFile +
                                     "\": the batch was rolled back after an earlier error",
                                 CRegistryError::eStorage);
        else
            Run(kSqlSavepoint, "cannot begin a transaction");
        ++m_nDepth;
    }
    catch (...)
    {
        m_mutex.unlock();
        throw;
    }
}

void CRegStore::End(bool bCommit)
{
    const bool bOuter = m_nDepth == 1;
    // After some errors (disk full, I/O) SQLite has rolled the whole transaction back by itself.
    const bool bGone = sqlite3_get_autocommit(m_pDb) != 0;
    auto finish = [this]
    {
        if (--m_nDepth == 0)
            m_bAborted = false;
        ForgetReadAhead(); // what was read inside may be rolled back
        m_mutex.unlock();
    };
    try
    {
        if (bGone || m_bAborted)
        {
            if (!bOuter)
                m_bAborted = true;
            if (bCommit)
                throw CRegistryError("registry store \"" + m_sFile +
                                         "\": the transaction was rolled back after an earlier error",
                                     CRegistryError::eStorage);
        }
        else if (bCommit && bOuter)
        {
            const auto deadline = std::chrono::steady_clock::now() + kBusyDeadline;
            for (;;)
            {
                try
                {
                    Run(kSqlCommit, "cannot commit");
                    break;
                }
                catch (const CRegistryError& e)
                {
                    // With a rollback journal COMMIT waits for readers; the transaction stays open meanwhile.
                    if (e.Kind() != CRegistryError::eBusy || sqlite3_get_autocommit(m_pDb) ||
                        std::chrono::steady_clock::now() >= deadline)
                        throw;
                    std::this_thread::sleep_for(kBusyPause);
                }
            }
        }
        else if (bCommit)
            Run(kSqlRelease, "cannot commit");
        else if (bOuter)
            Run(kSqlRollback, "cannot roll back");
        else
        {
            Run(kSqlRollbackTo, "cannot roll back");
            Run(kSqlRelease, "cannot roll back");
        }
    }
    catch (...)
    {
        // Never leave the connection inside a transaction nobody owns.
        if (bOuter && !sqlite3_get_autocommit(m_pDb))
            sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        else if (!bOuter && sqlite3_get_autocommit(m_pDb))
            m_bAborted = true;
        finish();
        throw;
    }
    finish();
}

bool CRegStore::KeyAlive(std::int64_t nId)
{
    CReadLock lock(*this);
    CStmt stmt(*this, kSqlKeyAlive);
    stmt.Bind(1, nId);
    return stmt.Step("cannot read a key");
}

std::optional<std::int64_t> CRegStore::KnownPath(std::int64_t nStart,
                                                 std::span<const std::wstring_view> parts) const
{
    std::int64_t nId = nStart;
    for (const auto& part : parts)
    {
        const auto it = m_children.find(std::pair<std::int64_t, std::wstring_view>(nId, part));
        if (it == m_children.end())
            return std::nullopt;
        nId = it->second;
    }
    return nId;
}

std::optional<std::int64_t> CRegStore::Resolve(std::int64_t nStart,
                                               const std::vector<std::wstring_view>& parts)
{
    CReadLock lock(*this);
    if (parts.empty())
        return KeyAlive(nStart) ? std::optional<std::int64_t>(nStart) : std::nullopt;
    // From the deepest key of the path met before, if it still lives (then so do the keys above
    // it); else the whole path is asked for again.
    std::size_t nKnown = 0;
    std::int64_t nId = nStart;
    for (; nKnown < parts.size(); ++nKnown)
    {
        const auto it = m_children.find(std::pair<std::int64_t, std::wstring_view>(nId, parts[nKnown]));
        if (it == m_children.end())
            break;
        nId = it->second;
    }
    if (nKnown > 0 && !KeyAlive(nId))
    {
        nKnown = 0;
        nId = nStart;
    }
    for (const auto& part : std::span(parts).subspan(nKnown))
    {
        const SName name = MakeName(part, "the key name");
        CStmt stmt(*this, kSqlFindChild);
        stmt.Bind(1, nId).BindText(2, name.sFold);
        if (!stmt.Step("cannot read a key"))
            return std::nullopt;
        const std::int64_t nChild = stmt.Int(0);
        m_children.insert_or_assign({nId, std::wstring(part)}, nChild);
        nId = nChild;
    }
    return nId;
}

std::optional<std::int64_t>
CRegStore::CreatePath(std::int64_t nStart, const std::vector<std::wstring_view>& parts, bool* pbCreated)
{
    {
        // A key that is there already needs no write transaction. Whether it is there is asked of
        // the store as it is now, not of the read snapshot: a key another process deleted
        // meanwhile would hand back a key whose writes all fail.
        std::lock_guard lock(m_mutex);
        EndSnapshot();
        if (const auto nKnown = KnownPath(nStart, parts); !parts.empty() && nKnown && KeyAlive(*nKnown))
        {
            if (pbCreated)
                *pbCreated = false;
            return nKnown;
        }
    }
    std::vector<SName> names;
    for (const auto& part : parts)
        names.push_back(MakeName(part, "the key name"));
    CWriteScope scope(*this);
    if (!KeyAlive(nStart))
        return std::nullopt;
    std::int64_t nId = nStart;
    bool bCreated = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> aMet; // (parent, child) per step
    for (const SName& name : names)
    {
        std::optional<std::int64_t> nChild;
        {
            CStmt find(*this, kSqlFindChild);
            find.Bind(1, nId).BindText(2, name.sFold);
            if (find.Step("cannot read a key"))
                nChild = find.Int(0);
        }
        bCreated = !nChild;
        if (bCreated)
        {
            CStmt insert(*this, kSqlInsertKey);
            insert.Bind(1, nId).BindText(2, name.sName).BindText(3, name.sFold);
            insert.Step("cannot create a key");
            nChild = sqlite3_last_insert_rowid(m_pDb);
        }
        aMet.emplace_back(nId, *nChild);
        nId = *nChild;
    }
    scope.Commit();
    // Noted once written (a key of a batch rolled back later only fails the look at it).
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < aMet.size(); ++i)
        m_children.insert_or_assign({aMet[i].first, std::wstring(parts[i])}, aMet[i].second);
    if (pbCreated)
        *pbCreated = bCreated;
    return nId;
}

bool CRegStore::DeleteTree(std::int64_t nStart, const std::vector<std::wstring_view>& parts)
{
    if (parts.empty())
        ThrowInvalid("a hive root or the key itself cannot be deleted through an empty path");
    {
        // Nothing to delete needs no write transaction of its own (the program clears keys that
        // are mostly not there when it starts). Inside a batch it goes as every write does.
        // While reading ahead the read snapshot answers: a key another process made meanwhile is
        // not seen, as its values would not be, and stays (as if it had been made just after).
        std::lock_guard lock(m_mutex);
        if (m_nDepth == 0 && !Resolve(nStart, parts))
            return false;
    }
    CWriteScope scope(*this);
    const auto nId = Resolve(nStart, parts);
    if (!nId)
        return false;
    {
        CStmt stmt(*this, kSqlDeleteTreeValues);
        stmt.Bind(1, *nId).Step("cannot delete a key");
    }
    {
        CStmt stmt(*this, kSqlDeleteTreeKeys);
        stmt.Bind(1, *nId).Step("cannot delete a key");
    }
    scope.Commit();
    return true;
}

bool CRegStore::SetValue(std::int64_t nKey, const SName& name, DWORD nType, const void* pData,
                         std::size_t nSize)
{
    CWriteScope scope(*this);
    if (!KeyAlive(nKey))
        return false;
    {
        CStmt stmt(*this, kSqlSetValue);
        stmt.Bind(1, nKey).BindText(2, name.sName).BindText(3, name.sFold).Bind(4, std::int64_t(nType));
        // Strings are kept as text, so that the database reads well in any SQLite tool.
        if (nType == REG_SZ || nType == REG_EXPAND_SZ)
            stmt.BindText(5, std::string(static_cast<const char*>(pData), nSize));
        else
            stmt.BindBlob(5, pData, nSize);
        stmt.Step("cannot write a value");
    }
    scope.Commit();
    return true;
}

std::optional<SRegValue> CRegStore::GetValue(std::int64_t nKey, const SName& name)
{
    CReadLock lock(*this);
    CStmt stmt(*this, kSqlGetValue);
    stmt.Bind(1, nKey).BindText(2, name.sFold);
    if (!stmt.Step("cannot read a value"))
        return std::nullopt;
    return stmt.Value(0);
}

std::optional<SRegValue> CRegStore::ReadAt(std::int64_t nStart, const std::vector<std::wstring_view>& parts,
                                           const SName& name, bool* pbKeyFound)
{
    CReadLock lock(*this);
    *pbKeyFound = true;
    if (m_bReadAhead)
    {
        // Read whole the first time: one query for all the values of a key whose settings are
        // read one after another.
        auto nId = KnownPath(nStart, parts);
        auto itKey = nId ? m_keyValues.find(*nId) : m_keyValues.end();
        if (itKey == m_keyValues.end())
        {
            nId = Resolve(nStart, parts);
            if (!nId)
            {
                *pbKeyFound = false;
                return std::nullopt;
            }
            // Resolve has met every key on the way, so the parent is known.
            const auto nParent =
                parts.empty() ? std::nullopt : KnownPath(nStart, std::span(parts).first(parts.size() - 1));
            if (nParent && !m_readParents.insert(*nParent).second)
                ReadChildrenAhead(*nParent);
            itKey = m_keyValues.find(*nId);
            if (itKey == m_keyValues.end())
            {
                std::unordered_map<std::string, SRegValue> values;
                ReadKeyValues(*nId, values);
                itKey = m_keyValues.emplace(*nId, std::move(values)).first;
            }
        }
        const auto itValue = itKey->second.find(name.sFold);
        return itValue == itKey->second.end() ? std::nullopt : std::optional<SRegValue>(itValue->second);
    }
    if (const auto nKnown = KnownPath(nStart, parts); nKnown && !parts.empty())
    {
        CStmt stmt(*this, kSqlGetValueOfLiveKey);
        stmt.Bind(1, *nKnown).BindText(2, name.sFold);
        if (stmt.Step("cannot read a value"))
        {
            if (stmt.IsNull(0))
                return std::nullopt; // the key is there, the value is not
            return stmt.Value(0);
        }
    }
    const auto nId = Resolve(nStart, parts);
    if (!nId)
    {
        *pbKeyFound = false;
        return std::nullopt;
    }
    return GetValue(*nId, name);
}

template <class CValues> void CRegStore::ReadKeyValues(std::int64_t nKey, CValues& values)
{
    CStmt stmt(*this, kSqlKeyValues);
    stmt.Bind(1, nKey);
    while (stmt.Step("cannot read a value"))
        values[stmt.Text(0)] = stmt.Value(1);
}

std::optional<CRegistry::CKeyValues> CRegStore::ReadValuesAt(std::int64_t nStart,
                                                             const std::vector<std::wstring_view>& parts)
{
    CReadLock lock(*this);
    const auto nId = Resolve(nStart, parts);
    if (!nId)
        return std::nullopt;
    CRegistry::CKeyValues values;
    ReadKeyValues(*nId, values);
    return values;
}

void CRegStore::ReadChildrenAhead(std::int64_t nParent)
{
    // One row per value (one with nulls for a child without values). A child read before
    // keeps what it holds.
    std::unordered_map<std::int64_t, bool> filled;
    CStmt stmt(*this, kSqlChildrenValues);
    stmt.Bind(1, nParent);
    while (stmt.Step("cannot read a value"))
    {
        const std::int64_t nChild = stmt.Int(0);
        auto [itFilled, bFirst] = filled.try_emplace(nChild, false);
        if (bFirst)
        {
            itFilled->second = m_keyValues.try_emplace(nChild).second;
            if (itFilled->second)
                m_children.insert_or_assign({nParent, FromUtf8(stmt.Text(1))}, nChild);
        }
        if (!itFilled->second || stmt.IsNull(2))
            continue;
        m_keyValues[nChild][stmt.Text(2)] = stmt.Value(3);
    }
}

std::optional<CRegistry::CSubKeyValues> CRegStore::ReadChildValues(std::int64_t nStart,
                                                                    const std::vector<std::wstring_view>& parts)
{
    CReadLock lock(*this);
    const auto nId = Resolve(nStart, parts);
    if (!nId)
        return std::nullopt;
    CRegistry::CSubKeyValues children;
    CStmt stmt(*this, kSqlChildrenFoldedValues);
    stmt.Bind(1, *nId);
    while (stmt.Step("cannot read a value"))
        children[stmt.Text(0)][stmt.Text(1)] = stmt.Value(2);
    return children;
}

void CRegStore::ForgetReadAhead()
{
    m_keyValues.clear();
    m_readParents.clear();
}

void CRegStore::SetReadAhead(bool bOn)
{
    std::lock_guard lock(m_mutex);
    m_bReadAhead = bOn;
    ForgetReadAhead();
    EndSnapshot();
    m_bNoSnapshot = false;
}

void CRegStore::JoinSnapshot()
{
    if (!m_bReadAhead || !m_bWal || m_bSnapshot || m_bNoSnapshot || m_nDepth > 0)
        return;
    Run(kSqlBeginRead, "cannot begin reading");
    m_bSnapshot = true;
    try
    {
        // BEGIN takes no lock yet: the first read does. It is made here, so that a lock held by
        // another connection is met before any read of the caller's is inside the transaction.
        CStmt stmt(*this, kSqlUserVersion);
        stmt.Step("cannot begin reading");
    }
    catch (const CRegistryError& e)
    {
        EndSnapshot();
        if (e.Kind() != CRegistryError::eBusy)
            throw;
        m_bNoSnapshot = true;
    }
}

void CRegStore::EndSnapshot() noexcept
{
    if (!m_bSnapshot)
        return;
    m_bSnapshot = false;
    if (sqlite3_get_autocommit(m_pDb))
        return; // SQLite ended it after an error
    // Nothing was written in it: ending it only lets go of the read lock.
    if (sqlite3_exec(m_pDb, kSqlCommit, nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_pDb, kSqlRollback, nullptr, nullptr, nullptr);
}

bool CRegStore::DeleteValue(std::int64_t nKey, const SName& name)
{
    CWriteScope scope(*this);
    {
        CStmt stmt(*this, kSqlDeleteValue);
        stmt.Bind(1, nKey).BindText(2, name.sFold).Step("cannot delete a value");
    }
    const bool bDeleted = sqlite3_changes(m_pDb) > 0;
    scope.Commit();
    return bDeleted;
}

std::vector<std::wstring> CRegStore::EnumKeys(std::int64_t nKey)
{
    CReadLock lock(*this);
    std::vector<std::wstring> names;
    CStmt stmt(*this, kSqlEnumKeys);
    stmt.Bind(1, nKey);
    while (stmt.Step("cannot list subkeys"))
        names.push_back(FromUtf8(stmt.Text(0)));
    return names;
}

std::vector<SRegValueInfo> CRegStore::EnumValues(std::int64_t nKey)
{
    CReadLock lock(*this);
    std::vector<SRegValueInfo> values;
    CStmt stmt(*this, kSqlEnumValues);
    stmt.Bind(1, nKey);
    while (stmt.Step("cannot list values"))
        values.push_back({FromUtf8(stmt.Text(0)), DWORD(stmt.Int(1)), std::size_t(stmt.Int(2))});
    return values;
}

std::size_t CRegStore::Count(const char* pszSql, std::int64_t nKey)
{
    CReadLock lock(*this);
    CStmt stmt(*this, pszSql);
    stmt.Bind(1, nKey);
    return stmt.Step("cannot count") ? std::size_t(stmt.Int(0)) : 0;
}

// ---------------------------------------------------------------------------

std::vector<std::wstring_view> SplitKeyPath(std::wstring_view path)
{
    return SplitPath(path);
}

std::wstring FoldRegName(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& wc : folded)
        wc = wchar_t(FoldChar(char32_t(wc)));
    return folded;
}

std::wstring GetHiveName(EHive eHive)
{
    static const wchar_t* const kNames[kHiveCount] = {L"HKEY_CLASSES_ROOT", L"HKEY_CURRENT_USER",
                                                      L"HKEY_LOCAL_MACHINE", L"HKEY_USERS",
                                                      L"HKEY_CURRENT_CONFIG"};
    return kNames[RootId(eHive) - 1];
}

CRegistryError::CRegistryError(const std::string& sWhat, EKind eKind, int nSqliteCode)
    : CSystemError(sWhat), m_eKind(eKind), m_nSqliteCode(nSqliteCode)
{
}

CRegistryError::~CRegistryError() = default;

CRegistry::CRegistry(const std::wstring& sFile)
    : m_sFile(sFile), m_pStore(std::make_shared<CRegStore>(StorableUtf8(sFile, "the database file name")))
{
}

CRegistry::~CRegistry() = default;

std::wstring CRegistry::DefaultFile()
{
    if (std::string s = GetEnv("QM_REGISTRY_FILE"); !s.empty())
        return FromUtf8(s);
    return GetUserDataFolder() + L"/registry.db";
}

namespace
{
// The process-wide store, made on first use.
struct SDefaultRegistry
{
    std::mutex mutex;
    std::unique_ptr<CRegistry> pRegistry;
};

SDefaultRegistry& DefaultRegistry()
{
    static SDefaultRegistry holder;
    return holder;
}
} // namespace

CRegistry& CRegistry::Default()
{
    SDefaultRegistry& holder = DefaultRegistry();
    std::lock_guard lock(holder.mutex);
    // A throw leaves none made, so the next call tries again.
    if (!holder.pRegistry)
    {
        const std::wstring sFile = DefaultFile();
        // The data in it is the user's own: its folder is private.
        if (const std::wstring sFolder = Path::Folder(sFile); !sFolder.empty())
            CreateFolder(sFolder, true, 0700);
        holder.pRegistry = std::make_unique<CRegistry>(sFile);
    }
    return *holder.pRegistry;
}

void CRegistry::ResetDefault()
{
    SDefaultRegistry& holder = DefaultRegistry();
    std::lock_guard lock(holder.mutex);
    holder.pRegistry.reset();
}

bool CRegistry::KeyExists(EHive eHive, std::wstring_view sPath) const
{
    return m_pStore->Resolve(RootId(eHive), SplitPath(sPath)).has_value();
}

std::optional<SRegValue> CRegistry::ReadValue(EHive eHive, std::wstring_view sPath, std::wstring_view sName,
                                              bool* pbKeyFound) const
{
    bool bKeyFound = false;
    auto value =
        m_pStore->ReadAt(RootId(eHive), SplitPath(sPath), MakeName(sName, "the value name"), &bKeyFound);
    if (pbKeyFound)
        *pbKeyFound = bKeyFound;
    return value;
}

std::optional<CRegistry::CSubKeyValues> CRegistry::ReadSubKeyValues(EHive eHive, std::wstring_view sPath) const
{
    return m_pStore->ReadChildValues(RootId(eHive), SplitPath(sPath));
}

std::optional<CRegistry::CKeyValues> CRegistry::ReadKeyValues(EHive eHive, std::wstring_view sPath) const
{
    return m_pStore->ReadValuesAt(RootId(eHive), SplitPath(sPath));
}

void CRegistry::SetReadAhead(bool bOn)
{
    m_pStore->SetReadAhead(bOn);
}

bool CRegistry::DeleteKey(EHive eHive, std::wstring_view sPath)
{
    return m_pStore->DeleteTree(RootId(eHive), SplitPath(sPath));
}

CRegistry::CTransaction::CTransaction(CRegistry& registry) : m_pStore(registry.m_pStore)
{
    m_pStore->Begin();
    m_bOpen = true;
}

CRegistry::CTransaction::~CTransaction()
{
    if (m_bOpen)
    {
        try
        {
            m_pStore->End(false);
        }
        catch (...)
        {
            // Nothing can be reported from here; End() has left the connection outside any transaction.
        }
    }
}

void CRegistry::CTransaction::Commit()
{
    if (!m_bOpen)
        ThrowInvalid("the transaction has already ended");
    m_bOpen = false;
    m_pStore->End(true);
}

void CRegistry::CTransaction::Rollback()
{
    if (!m_bOpen)
        ThrowInvalid("the transaction has already ended");
    m_bOpen = false;
    m_pStore->End(false);
}

// ---------------------------------------------------------------------------

CRegKey::CRegKey() noexcept = default;

CRegKey::~CRegKey() = default;

CRegKey::CRegKey(CRegKey&& other) noexcept
    : m_pStore(std::move(other.m_pStore)), m_nId(other.m_nId), m_eHive(other.m_eHive),
      m_sPath(std::move(other.m_sPath))
{
    other.Close();
}

CRegKey& CRegKey::operator=(CRegKey&& other) noexcept
{
    if (this != &other)
    {
        m_pStore = std::move(other.m_pStore);
        m_nId = other.m_nId;
        m_eHive = other.m_eHive;
        m_sPath = std::move(other.m_sPath);
        other.Close();
    }
    return *this;
}

void CRegKey::Close() noexcept
{
    m_pStore.reset();
    m_nId = 0;
    m_sPath.clear();
}

bool CRegKey::CreateIn(const std::shared_ptr<CRegStore>& pStore, std::int64_t nStart, EHive eHive,
                       const std::wstring& sBase, std::wstring_view sSubPath, bool* pbCreated)
{
    // Copies first: the parent may be this very handle.
    const std::shared_ptr<CRegStore> pKeep = pStore;
    const auto parts = SplitPath(sSubPath);
    std::wstring sPath = JoinPath(sBase, parts);
    const auto nId = pKeep->CreatePath(nStart, parts, pbCreated);
    Close();
    if (!nId)
        return false;
    m_pStore = pKeep;
    m_nId = *nId;
    m_eHive = eHive;
    m_sPath = std::move(sPath);
    return true;
}

bool CRegKey::OpenIn(const std::shared_ptr<CRegStore>& pStore, std::int64_t nStart, EHive eHive,
                     const std::wstring& sBase, std::wstring_view sSubPath)
{
    const std::shared_ptr<CRegStore> pKeep = pStore;
    const auto parts = SplitPath(sSubPath);
    std::wstring sPath = JoinPath(sBase, parts);
    const auto nId = pKeep->Resolve(nStart, parts);
    Close();
    if (!nId)
        return false;
    m_pStore = pKeep;
    m_nId = *nId;
    m_eHive = eHive;
    m_sPath = std::move(sPath);
    return true;
}

bool CRegKey::Create(EHive eHive, std::wstring_view sPath, bool* pbCreated)
{
    return Create(CRegistry::Default(), eHive, sPath, pbCreated);
}

bool CRegKey::Create(CRegistry& registry, EHive eHive, std::wstring_view sPath, bool* pbCreated)
{
    return CreateIn(registry.m_pStore, RootId(eHive), eHive, std::wstring(), sPath, pbCreated);
}

bool CRegKey::Create(const CRegKey& parent, std::wstring_view sSubPath, bool* pbCreated)
{
    if (!parent.IsOpen())
    {
        Close();
        return false;
    }
    return CreateIn(parent.m_pStore, parent.m_nId, parent.m_eHive, parent.m_sPath, sSubPath, pbCreated);
}

bool CRegKey::Open(EHive eHive, std::wstring_view sPath)
{
    return Open(CRegistry::Default(), eHive, sPath);
}

bool CRegKey::Open(CRegistry& registry, EHive eHive, std::wstring_view sPath)
{
    return OpenIn(registry.m_pStore, RootId(eHive), eHive, std::wstring(), sPath);
}

bool CRegKey::Open(const CRegKey& parent, std::wstring_view sSubPath)
{
    if (!parent.IsOpen())
    {
        Close();
        return false;
    }
    return OpenIn(parent.m_pStore, parent.m_nId, parent.m_eHive, parent.m_sPath, sSubPath);
}

bool CRegKey::Exists() const
{
    return IsOpen() && m_pStore->KeyAlive(m_nId);
}

std::optional<SRegValue> CRegKey::Read(std::wstring_view sName) const
{
    if (!IsOpen())
        return std::nullopt;
    return m_pStore->GetValue(m_nId, MakeName(sName, "the value name"));
}

bool CRegKey::SetValue(std::wstring_view sName, DWORD nType, const void* pData, std::size_t nSize)
{
    const SName name = MakeName(sName, "the value name");
    if (!IsOpen())
        return false;
    return m_pStore->SetValue(m_nId, name, nType, pData, nSize);
}

bool CRegKey::SetString(std::wstring_view sName, std::wstring_view sValue, DWORD nType)
{
    if (nType != REG_SZ && nType != REG_EXPAND_SZ)
        ThrowInvalid("SetString writes REG_SZ or REG_EXPAND_SZ, not type " + std::to_string(nType));
    const std::string s = StorableUtf8(sValue, "the string");
    return SetValue(sName, nType, s.data(), s.size());
}

std::optional<std::wstring> CRegKey::QueryString(std::wstring_view sName) const
{
    auto value = Read(sName);
    if (!value || (value->nType != REG_SZ && value->nType != REG_EXPAND_SZ))
        return std::nullopt;
    return FromUtf8(
        std::string_view(reinterpret_cast<const char*>(value->aData.data()), value->aData.size()));
}

bool CRegKey::SetMultiString(std::wstring_view sName, const std::vector<std::wstring>& aValue)
{
    std::string sData;
    for (const std::wstring& s : aValue)
    {
        if (s.find(L'\0') != std::wstring::npos)
            ThrowInvalid("a string of a REG_MULTI_SZ value cannot hold a NUL character");
        sData += StorableUtf8(s, "the string");
        sData += '\0';
    }
    return SetValue(sName, REG_MULTI_SZ, sData.data(), sData.size());
}

std::optional<std::vector<std::wstring>> CRegKey::QueryMultiString(std::wstring_view sName) const
{
    auto value = Read(sName);
    if (!value || value->nType != REG_MULTI_SZ)
        return std::nullopt;
    std::vector<std::wstring> strings;
    const std::string_view data(reinterpret_cast<const char*>(value->aData.data()), value->aData.size());
    std::size_t nPos = 0;
    while (nPos < data.size())
    {
        std::size_t nEnd = data.find('\0', nPos);
        if (nEnd == std::string_view::npos)
            nEnd = data.size(); // written raw without the last NUL
        strings.push_back(FromUtf8(data.substr(nPos, nEnd - nPos)));
        nPos = nEnd + 1;
    }
    return strings;
}

bool CRegKey::SetBinary(std::wstring_view sName, const void* pData, std::size_t nSize)
{
    return SetValue(sName, REG_BINARY, pData, nSize);
}

bool CRegKey::SetBinary(std::wstring_view sName, const std::vector<BYTE>& aData)
{
    return SetValue(sName, REG_BINARY, aData.data(), aData.size());
}

std::optional<std::vector<BYTE>> CRegKey::QueryBinary(std::wstring_view sName) const
{
    auto value = Read(sName);
    if (!value || value->nType != REG_BINARY)
        return std::nullopt;
    return std::move(value->aData);
}

bool CRegKey::SetDWORD(std::wstring_view sName, DWORD nValue)
{
    const auto aData = LittleEndian(nValue, 4);
    return SetValue(sName, REG_DWORD, aData.data(), aData.size());
}

std::optional<DWORD> CRegKey::QueryDWORD(std::wstring_view sName) const
{
    auto value = Read(sName);
    if (!value || value->nType != REG_DWORD || value->aData.size() != 4)
        return std::nullopt;
    return DWORD(FromLittleEndian(value->aData));
}

bool CRegKey::SetQWORD(std::wstring_view sName, std::uint64_t nValue)
{
    const auto aData = LittleEndian(nValue, 8);
    return SetValue(sName, REG_QWORD, aData.data(), aData.size());
}

std::optional<std::uint64_t> CRegKey::QueryQWORD(std::wstring_view sName) const
{
    auto value = Read(sName);
    if (!value || value->nType != REG_QWORD || value->aData.size() != 8)
        return std::nullopt;
    return FromLittleEndian(value->aData);
}

std::optional<SRegValue> CRegKey::QueryValue(std::wstring_view sName) const
{
    return Read(sName);
}

std::optional<DWORD> CRegKey::QueryValueType(std::wstring_view sName) const
{
    auto value = Read(sName);
    if (!value)
        return std::nullopt;
    return value->nType;
}

bool CRegKey::DeleteValue(std::wstring_view sName)
{
    const SName name = MakeName(sName, "the value name");
    if (!IsOpen())
        return false;
    return m_pStore->DeleteValue(m_nId, name);
}

bool CRegKey::DeleteSubKey(std::wstring_view sSubPath)
{
    if (!IsOpen())
        return false;
    return m_pStore->DeleteTree(m_nId, SplitPath(sSubPath));
}

std::vector<std::wstring> CRegKey::EnumSubKeys() const
{
    return IsOpen() ? m_pStore->EnumKeys(m_nId) : std::vector<std::wstring>();
}

std::vector<SRegValueInfo> CRegKey::EnumValues() const
{
    return IsOpen() ? m_pStore->EnumValues(m_nId) : std::vector<SRegValueInfo>();
}

std::size_t CRegKey::GetSubKeyCount() const
{
    return IsOpen() ? m_pStore->Count(kSqlCountKeys, m_nId) : 0;
}

std::size_t CRegKey::GetValueCount() const
{
    return IsOpen() ? m_pStore->Count(kSqlCountValues, m_nId) : 0;
}

bool CRegKey::KeyExists(EHive eHive, std::wstring_view sPath)
{
    return CRegistry::Default().KeyExists(eHive, sPath);
}

bool CRegKey::DeleteKey(EHive eHive, std::wstring_view sPath)
{
    return CRegistry::Default().DeleteKey(eHive, sPath);
}

} // namespace Win
