#include "Win/RegStore.h"

#include "Win/CodePage.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Win
{

using namespace RegDetail;

namespace
{

// Layout of the database. Bump kSchemaVersion (PRAGMA user_version) with any
// change of tables or of the name folding below, and migrate in InitSchema():
// the folded names are stored, so a different fold needs them recomputed.
constexpr int kSchemaVersion = 1;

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
// The schema's version as kSqlCreateSchema sets it, written again.
constexpr const char kSqlKeepUserVersion[] = "PRAGMA user_version = 1";
static_assert(kSchemaVersion == 1, "the schema's statements write its version as a number of their own");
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

} // namespace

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

// Waits until what was written to the file or folder at the path is on the disk.
bool SyncPath(const std::string& sPath, int nFlags)
{
    const int fd = ::open(sPath.c_str(), nFlags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bDone = ::fsync(fd) == 0;
    ::close(fd);
    return bDone;
}

// SQLite's page cache takes room for 20 pages at a connection's first read and writes into every
// one of them (some 87 KB resident), where the settings store, the one database here, is a few
// pages. Without that first block the cache allocates each page as it reads it, up to the same
// limit. To be set before SQLite's first use in the process; later it is refused and changes
// nothing.
void ConfigurePageCache()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
}

// A store that does not exist yet is built whole under a temporary name beside it, with the
// schema and in WAL mode, then synced once and renamed into place, and its folder synced: two
// waits for the disk, where SQLite's own creation in place (the switch to WAL under a rollback
// journal, then the schema) waited seven times. A crash leaves no store or a whole one, never a
// half-made file. Another process that made the store meanwhile keeps its own: the rename
// never replaces a file. Any failure leaves the store to be made in place, as before.
// Whether the store under the name is the one made here.
bool CreateWholeStore(const std::string& sFile)
{
    ConfigurePageCache();
    const std::string::size_type nSlash = sFile.rfind('/');
    const std::string sFolder = nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : sFile.substr(0, nSlash);
    std::string sTemp = sFile + ".new-XXXXXX";
    // Private to the user from the start (0600), as the store itself.
    const int fd = ::mkstemp(sTemp.data());
    if (fd < 0)
        return false;
    ::close(fd);
    bool bBuilt = false;
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(sTemp.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
    {
        // Nobody else sees this file until it is whole and synced: SQLite need not wait for the disk.
        const std::string sSql = std::string("PRAGMA synchronous = OFF; PRAGMA journal_mode = WAL; BEGIN;") +
                                 kSqlCreateSchema + "COMMIT;";
        bBuilt = sqlite3_exec(pDb, sSql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The last connection's close copies the log into the file and removes it.
    bBuilt = sqlite3_close(pDb) == SQLITE_OK && bBuilt;
    bBuilt = bBuilt && SyncPath(sTemp, O_RDONLY);
    if (bBuilt && ::renameat2(AT_FDCWD, sTemp.c_str(), AT_FDCWD, sFile.c_str(), RENAME_NOREPLACE) == 0)
    {
        SyncPath(sFolder, O_RDONLY | O_DIRECTORY);
        return true;
    }
    // Made by another process meanwhile, or not made here: the temporary file goes.
    ::unlink(sTemp.c_str());
    ::unlink((sTemp + "-wal").c_str());
    ::unlink((sTemp + "-shm").c_str());
    return false;
}

} // namespace

CRegStore::CRegStore(const std::string& sFile) : m_sFile(sFile)
{
    if (sFile.empty())
        ThrowInvalid("the database file name is empty");
    // SQLite would open a private in-memory database for this name.
    const std::string sOpenName = sFile == ":memory:" ? "./" + sFile : sFile;

    struct stat st = {};
    const bool bMadeHere = ::stat(sOpenName.c_str(), &st) != 0 && errno == ENOENT && CreateWholeStore(sOpenName);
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

    ConfigurePageCache();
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
        // A store made here begins its log now, with a commit that changes nothing: the first
        // commit into an empty log waits for the disk for the log's header and its folder entry
        // even where commits do not (CRegistry::DeferSyncs), and a first start's first setting
        // would wait for them on the user-interface thread. Later commits append to the log.
        if (bMadeHere && m_bWal)
            Run(kSqlKeepUserVersion, "cannot begin the log");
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

std::optional<CRegistry::CSubKeyValues>
CRegStore::ReadChildValues(std::int64_t nStart, const std::vector<std::wstring_view>& parts)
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

bool CRegStore::SetSyncDeferred(bool bDeferred) noexcept
{
    std::lock_guard lock(m_mutex);
    // Under a rollback journal NORMAL would leave a power loss a chance to damage the file.
    if (!m_bWal || m_nDepth != 0)
        return false;
    EndSnapshot();
    if (sqlite3_exec(m_pDb, bDeferred ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return false;
    if (bDeferred)
        return true;
    // The log is synced, then copied into the database, which is synced: what the phase
    // committed is on the disk. (Frames a reader of another process still needs stay in the log
    // unsynced until the next commit, which syncs the log whole.)
    return sqlite3_wal_checkpoint_v2(m_pDb, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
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

} // namespace Win
