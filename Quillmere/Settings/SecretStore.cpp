#include "Quillmere/Settings/SecretStore.h"

#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include <libsecret/secret.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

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
        const std::string sOsPath = Win::ToOsPath(m_sFile);
        const int nFd = ::open(sOsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (nFd < 0)
            throw Win::CSystemError("Cannot open " + Win::QuotePath(m_sFile), errno);
        const int nChmod = ::fchmod(nFd, 0600);
        const int nErrno = errno;
        ::close(nFd);
        if (nChmod != 0)
            throw Win::CSystemError("Cannot make " + Win::QuotePath(m_sFile) + " private", nErrno);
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
// case-insensitively: items are filed under a folded, normalised form.
std::string Fold(std::wstring_view sText)
{
    static const std::locale* const pLocale = []() -> const std::locale*
    {
        try
        {
            return new std::locale("C.UTF-8");
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }();
    std::wstring sFolded(sText);
    if (pLocale)
        std::use_facet<std::ctype<wchar_t>>(*pLocale).tolower(sFolded.data(),
                                                              sFolded.data() + sFolded.size());
    else
        for (wchar_t& c : sFolded)
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c + 32);
    return Win::ToUtf8(sFolded);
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

const SecretSchema* Schema()
{
    static const SecretSchema* const pSchema = []
    {
        auto* p = new SecretSchema{};
        p->name = "org.qmstudio.Quillmere.Setting";
        p->flags = SECRET_SCHEMA_NONE;
        p->attributes[0] = {"hive", SECRET_SCHEMA_ATTRIBUTE_STRING};
        p->attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        p->attributes[2] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return p;
    }();
    return pSchema;
}

// GLib objects released at the end of a scope.
template <class T> struct SGObject
{
    T* p = nullptr;
    SGObject() = default;
    explicit SGObject(T* pObject) : p(pObject) {}
    ~SGObject()
    {
        if (p)
            g_object_unref(p);
    }
    SGObject(const SGObject&) = delete;
    SGObject& operator=(const SGObject&) = delete;
};

struct SHashTable
{
    GHashTable* p = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    ~SHashTable() { g_hash_table_unref(p); }
    SHashTable() = default;
    SHashTable(const SHashTable&) = delete;
    SHashTable& operator=(const SHashTable&) = delete;
    void Set(const char* pszName, const std::string& sValue)
    {
        g_hash_table_replace(p, g_strdup(pszName), g_strdup(sValue.c_str()));
    }
};

[[noreturn]] void Fail(const char* pszWhat, GError* pError)
{
    std::string sText = std::string("secret service: ") + pszWhat;
    if (pError)
    {
        sText += std::string(": ") + pError->message;
        g_error_free(pError);
    }
    throw CSecretStoreError(sText);
}

} // namespace

// One connection to the service for the life of the store: each connection
// opens a session (a key exchange) that the service keeps until the program
// leaves the bus. Its main context is the store's own, run only while an
// operation waits, so the service neither needs nor disturbs the
// application's event loop.
struct CSecretServiceStore::SConnection
{
    GMainContext* pContext = g_main_context_new();
    SecretService* pService = nullptr;

    SConnection() = default;
    SConnection(const SConnection&) = delete;
    SConnection& operator=(const SConnection&) = delete;
    ~SConnection()
    {
        if (pService)
            g_object_unref(pService);
        g_main_context_unref(pContext);
    }
};

namespace
{

// One operation, run to its end on the connection's context. Each step is
// cancelled after the time-out; a step that does not end even then is
// abandoned and the connection marked broken, so that the context is never
// run again and the late answer is never delivered to state that has gone.
class COperation
{
public:
    COperation(GMainContext* pContext, int nTimeoutMs, bool& bBroken)
        : m_pContext(pContext), m_pCancellable(g_cancellable_new()), m_nTimeoutMs(nTimeoutMs),
          m_bBroken(bBroken)
    {
        if (m_bBroken)
        {
            g_object_unref(m_pCancellable);
            throw CSecretStoreError("secret service: not used again after it stopped answering");
        }
        g_main_context_push_thread_default(m_pContext);
    }
    ~COperation()
    {
        g_main_context_pop_thread_default(m_pContext);
        if (m_pResult)
            g_object_unref(m_pResult);
        g_object_unref(m_pCancellable);
    }
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

    GCancellable* Cancellable() const { return m_pCancellable; }
    static void OnReady(GObject*, GAsyncResult* pResult, gpointer pSelf)
    {
        static_cast<COperation*>(pSelf)->m_pResult = G_ASYNC_RESULT(g_object_ref(pResult));
    }

    // The result of the step started with OnReady and this object; the caller
    // passes it to the step's _finish and then calls Done().
    GAsyncResult* Wait(const char* pszWhat)
    {
        bool bAbandon = false;
        GSource* pCancel = g_timeout_source_new(guint(m_nTimeoutMs));
        g_source_set_callback(
            pCancel,
            [](gpointer p) -> gboolean
            {
                g_cancellable_cancel(static_cast<GCancellable*>(p));
                return G_SOURCE_REMOVE;
            },
            m_pCancellable, nullptr);
        g_source_attach(pCancel, m_pContext);
        GSource* pAbandon = g_timeout_source_new(guint(m_nTimeoutMs) + 1000);
        g_source_set_callback(
            pAbandon,
            [](gpointer p) -> gboolean
            {
                *static_cast<bool*>(p) = true;
                return G_SOURCE_REMOVE;
            },
            &bAbandon, nullptr);
        g_source_attach(pAbandon, m_pContext);
        while (!m_pResult && !bAbandon)
            g_main_context_iteration(m_pContext, TRUE);
        g_source_destroy(pCancel);
        g_source_unref(pCancel);
        g_source_destroy(pAbandon);
        g_source_unref(pAbandon);
        if (!m_pResult)
        {
            m_bBroken = true;
            throw CSecretStoreError(std::string("secret service: no answer to ") + pszWhat);
        }
        if (g_cancellable_is_cancelled(m_pCancellable))
            throw CSecretStoreError(std::string("secret service: no answer in time to ") + pszWhat);
        return m_pResult;
    }
    void Done()
    {
        if (m_pResult)
            g_object_unref(m_pResult);
        m_pResult = nullptr;
    }

    SecretService* Service(SecretService*& pService)
    {
        if (pService)
            return pService;
        // A proxy of our own rather than libsecret's shared one, which would stay
        // bound to whichever context was current when it was first made.
        secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, m_pCancellable,
                            OnReady, this);
        GError* pError = nullptr;
        pService = secret_service_open_finish(Wait("connect"), &pError);
        Done();
        if (!pService)
            Fail("cannot connect", pError);
        return pService;
    }

    // Items of our schema matching the attributes, without their secrets unless asked.
    GList* Search(SecretService* pService, const SHashTable& attributes, SecretSearchFlags eFlags)
    {
        secret_service_search(pService, Schema(), attributes.p, eFlags, m_pCancellable, OnReady, this);
        GError* pError = nullptr;
        GList* pItems = secret_service_search_finish(pService, Wait("search"), &pError);
        Done();
        if (pError)
            Fail("search failed", pError);
        return pItems;
    }

    void DeleteItem(SecretItem* pItem)
    {
        // Deleting a locked item would ask the user to unlock the keyring.
        if (secret_item_get_locked(pItem))
            throw CSecretStoreError("secret service: the keyring is locked");
        secret_item_delete(pItem, m_pCancellable, OnReady, this);
        GError* pError = nullptr;
        const gboolean bDone = secret_item_delete_finish(pItem, Wait("delete"), &pError);
        Done();
        if (!bDone)
            Fail("cannot delete", pError);
    }

private:
    GMainContext* m_pContext;
    GCancellable* m_pCancellable;
    GAsyncResult* m_pResult = nullptr;
    int m_nTimeoutMs;
    bool& m_bBroken;
};

void FillAddress(SHashTable& attributes, const SSecretAddress& address)
{
    attributes.Set("hive", HiveAttribute(address.eHive));
    attributes.Set("key", FoldedKey(address.sKeyPath));
    attributes.Set("name", Fold(address.sName));
}

void FreeItems(GList* pItems)
{
    g_list_free_full(pItems, g_object_unref);
}

} // namespace

CSecretServiceStore::CSecretServiceStore(int nTimeoutMs)
    : m_pConnection(std::make_unique<SConnection>()), m_nTimeoutMs(nTimeoutMs)
{
}

CSecretServiceStore::~CSecretServiceStore() = default;

std::wstring CSecretServiceStore::Describe() const
{
    return L"the secret service";
}

std::optional<std::wstring> CSecretServiceStore::Read(const SSecretAddress& address)
{
    COperation op(m_pConnection->pContext, m_nTimeoutMs, m_bBroken);
    SecretService* pService = op.Service(m_pConnection->pService);
    SHashTable attributes;
    FillAddress(attributes, address);
    // No SECRET_SEARCH_UNLOCK: a locked item comes back without its secret instead of prompting.
    GList* pItems = op.Search(pService, attributes, SECRET_SEARCH_LOAD_SECRETS);
    if (!pItems)
        return std::nullopt;
    SecretValue* pValue = secret_item_get_secret(static_cast<SecretItem*>(pItems->data));
    FreeItems(pItems);
    if (!pValue)
        throw CSecretStoreError("secret service: the keyring is locked");
    gsize nLength = 0;
    const gchar* pBytes = secret_value_get(pValue, &nLength);
    std::wstring sSecret = Win::FromUtf8(std::string_view(pBytes, nLength));
    secret_value_unref(pValue);
    return sSecret;
}

void CSecretServiceStore::Write(const SSecretAddress& address, const std::wstring& sSecret)
{
    COperation op(m_pConnection->pContext, m_nTimeoutMs, m_bBroken);
    SecretService* pService = op.Service(m_pConnection->pService);

    // Storing into a locked (or missing) default collection would prompt the
    // user; the file takes the secret instead.
    secret_collection_for_alias(pService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, op.Cancellable(),
                                COperation::OnReady, &op);
    GError* pError = nullptr;
    SGObject<SecretCollection> collection(
        secret_collection_for_alias_finish(op.Wait("find the keyring"), &pError));
    op.Done();
    if (pError)
        Fail("cannot find the default keyring", pError);
    if (!collection.p)
        throw CSecretStoreError("secret service: there is no default keyring");
    if (secret_collection_get_locked(collection.p))
        throw CSecretStoreError("secret service: the keyring is locked");

    SHashTable attributes;
    FillAddress(attributes, address);
    const std::string sLabel =
        Win::ToUtf8(L"Quillmere: " + address.sKeyPath + L" \"" + address.sName + L"\"");
    const std::string sBytes = Win::ToUtf8(sSecret);
    SecretValue* pValue = secret_value_new(sBytes.data(), gssize(sBytes.size()), "text/plain");
    secret_service_store(pService, Schema(), attributes.p, SECRET_COLLECTION_DEFAULT, sLabel.c_str(), pValue,
                         op.Cancellable(), COperation::OnReady, &op);
    secret_value_unref(pValue);
    const gboolean bStored = secret_service_store_finish(pService, op.Wait("store"), &pError);
    op.Done();
    if (!bStored)
        Fail("cannot store", pError);
}

void CSecretServiceStore::Remove(const SSecretAddress& address)
{
    COperation op(m_pConnection->pContext, m_nTimeoutMs, m_bBroken);
    SecretService* pService = op.Service(m_pConnection->pService);
    SHashTable attributes;
    FillAddress(attributes, address);
    GList* pItems = op.Search(pService, attributes, SECRET_SEARCH_ALL);
    try
    {
        for (GList* p = pItems; p; p = p->next)
            op.DeleteItem(static_cast<SecretItem*>(p->data));
    }
    catch (...)
    {
        FreeItems(pItems);
        throw;
    }
    FreeItems(pItems);
}

void CSecretServiceStore::RemoveKey(Win::EHive eHive, const std::wstring& sKeyPath)
{
    COperation op(m_pConnection->pContext, m_nTimeoutMs, m_bBroken);
    SecretService* pService = op.Service(m_pConnection->pService);
    SHashTable attributes;
    attributes.Set("hive", HiveAttribute(eHive));
    GList* pItems = op.Search(pService, attributes, SECRET_SEARCH_ALL);
    // The service matches whole attributes only: the keys below are picked here.
    const std::string sPrefix = FoldedKey(sKeyPath);
    try
    {
        for (GList* p = pItems; p; p = p->next)
        {
            auto* pItem = static_cast<SecretItem*>(p->data);
            GHashTable* pAttributes = secret_item_get_attributes(pItem);
            const auto* pszKey = static_cast<const char*>(g_hash_table_lookup(pAttributes, "key"));
            const std::string sKey = pszKey ? pszKey : "";
            g_hash_table_unref(pAttributes);
            const bool bBelow =
                sPrefix.empty() || sKey == sPrefix ||
                (sKey.size() > sPrefix.size() && sKey.compare(0, sPrefix.size(), sPrefix) == 0 &&
                 sKey[sPrefix.size()] == '\\');
            if (bBelow)
                op.DeleteItem(pItem);
        }
    }
    catch (...)
    {
        FreeItems(pItems);
        throw;
    }
    FreeItems(pItems);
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
            if (std::optional<std::wstring> sSecret = m_pService->Read(address))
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
