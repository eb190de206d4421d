// The secret service through libsecret: the module that CSecretService loads on first use.
#include "Win/Secret/SecretBackend.h"

#include <libsecret/secret.h>

#include <algorithm>

namespace Win
{

namespace
{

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
    throw CSecretServiceError(sText);
}

// One connection to the service for the life of the object: each connection
// opens a session (a key exchange) that the service keeps until the program
// leaves the bus. Its main context is the store's own, run only while an
// operation waits, so the service neither needs nor disturbs the
// application's event loop.
struct SConnection
{
    GMainContext* pContext = g_main_context_new();
    SecretService* pService = nullptr;
    SecretSchema schema{};
    std::string sSchema;
    std::vector<std::string> aAttributes;
    int nTimeoutMs = 3000;
    bool bBroken = false; // an operation was abandoned: the connection is never used again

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
            throw CSecretServiceError("secret service: not used again after it stopped answering");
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
            throw CSecretServiceError(std::string("secret service: no answer to ") + pszWhat);
        }
        if (g_cancellable_is_cancelled(m_pCancellable))
            throw CSecretServiceError(std::string("secret service: no answer in time to ") + pszWhat);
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
    GList* Search(SecretService* pService, const SecretSchema* pSchema, const SHashTable& attributes,
                  SecretSearchFlags eFlags)
    {
        secret_service_search(pService, pSchema, attributes.p, eFlags, m_pCancellable, OnReady, this);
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
            throw CSecretServiceError("secret service: the keyring is locked");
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

void Fill(SHashTable& table, const CSecretService::SAttributes& attributes)
{
    for (const auto& [sName, sValue] : attributes)
        table.Set(sName.c_str(), sValue);
}

void FreeItems(GList* pItems)
{
    g_list_free_full(pItems, g_object_unref);
}

CSecretService::SAttributes AttributesOf(SecretItem* pItem)
{
    CSecretService::SAttributes attributes;
    GHashTable* pTable = secret_item_get_attributes(pItem);
    GHashTableIter it;
    gpointer pKey = nullptr;
    gpointer pValue = nullptr;
    g_hash_table_iter_init(&it, pTable);
    while (g_hash_table_iter_next(&it, &pKey, &pValue))
        attributes.emplace(static_cast<const char*>(pKey), static_cast<const char*>(pValue));
    g_hash_table_unref(pTable);
    return attributes;
}

// The operations on one connection; the service itself is reached at the first one.
class CLibSecretBackend : public Secret::IBackend
{
public:
    CLibSecretBackend(const std::string& sSchema, const std::vector<std::string>& aAttributes,
                      int nTimeoutMs);
    std::optional<std::string> Lookup(const CSecretService::SAttributes& attributes) override;
    void Store(const CSecretService::SAttributes& attributes, const std::string& sLabel,
               const std::string& sSecret) override;
    void Delete(const CSecretService::SAttributes& attributes,
                const std::function<bool(const CSecretService::SAttributes&)>& fnWhich) override;

private:
    std::unique_ptr<SConnection> m_pConnection;
};

CLibSecretBackend::CLibSecretBackend(const std::string& sSchema, const std::vector<std::string>& aAttributes,
                                     int nTimeoutMs)
    : m_pConnection(std::make_unique<SConnection>())
{
    SConnection& c = *m_pConnection;
    c.sSchema = sSchema;
    c.aAttributes.assign(aAttributes.begin(),
                         aAttributes.begin() + std::min<std::size_t>(aAttributes.size(), 32));
    c.nTimeoutMs = nTimeoutMs;
    c.schema.name = c.sSchema.c_str();
    c.schema.flags = SECRET_SCHEMA_NONE;
    for (std::size_t i = 0; i < c.aAttributes.size(); ++i)
        c.schema.attributes[i] = {c.aAttributes[i].c_str(), SECRET_SCHEMA_ATTRIBUTE_STRING};
}

std::optional<std::string> CLibSecretBackend::Lookup(const CSecretService::SAttributes& attributes)
{
    SConnection& c = *m_pConnection;
    COperation op(c.pContext, c.nTimeoutMs, c.bBroken);
    SecretService* pService = op.Service(c.pService);
    SHashTable table;
    Fill(table, attributes);
    // No SECRET_SEARCH_UNLOCK: a locked item comes back without its secret instead of prompting.
    GList* pItems = op.Search(pService, &c.schema, table, SECRET_SEARCH_LOAD_SECRETS);
    if (!pItems)
        return std::nullopt;
    SecretValue* pValue = secret_item_get_secret(static_cast<SecretItem*>(pItems->data));
    FreeItems(pItems);
    if (!pValue)
        throw CSecretServiceError("secret service: the keyring is locked");
    gsize nLength = 0;
    const gchar* pBytes = secret_value_get(pValue, &nLength);
    std::string sSecret(pBytes, nLength);
    secret_value_unref(pValue);
    return sSecret;
}

void CLibSecretBackend::Store(const CSecretService::SAttributes& attributes, const std::string& sLabel,
                              const std::string& sSecret)
{
    SConnection& c = *m_pConnection;
    COperation op(c.pContext, c.nTimeoutMs, c.bBroken);
    SecretService* pService = op.Service(c.pService);

    // Storing into a locked (or missing) default collection would prompt the user.
    secret_collection_for_alias(pService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, op.Cancellable(),
                                COperation::OnReady, &op);
    GError* pError = nullptr;
    SGObject<SecretCollection> collection(
        secret_collection_for_alias_finish(op.Wait("find the keyring"), &pError));
    op.Done();
    if (pError)
        Fail("cannot find the default keyring", pError);
    if (!collection.p)
        throw CSecretServiceError("secret service: there is no default keyring");
    if (secret_collection_get_locked(collection.p))
        throw CSecretServiceError("secret service: the keyring is locked");

    SHashTable table;
    Fill(table, attributes);
    SecretValue* pValue = secret_value_new(sSecret.data(), gssize(sSecret.size()), "text/plain");
    secret_service_store(pService, &c.schema, table.p, SECRET_COLLECTION_DEFAULT, sLabel.c_str(), pValue,
                         op.Cancellable(), COperation::OnReady, &op);
    secret_value_unref(pValue);
    const gboolean bStored = secret_service_store_finish(pService, op.Wait("store"), &pError);
    op.Done();
    if (!bStored)
        Fail("cannot store", pError);
}

void CLibSecretBackend::Delete(const CSecretService::SAttributes& attributes,
                               const std::function<bool(const CSecretService::SAttributes&)>& fnWhich)
{
    SConnection& c = *m_pConnection;
    COperation op(c.pContext, c.nTimeoutMs, c.bBroken);
    SecretService* pService = op.Service(c.pService);
    SHashTable table;
    Fill(table, attributes);
    GList* pItems = op.Search(pService, &c.schema, table, SECRET_SEARCH_ALL);
    try
    {
        for (GList* p = pItems; p; p = p->next)
        {
            auto* pItem = static_cast<SecretItem*>(p->data);
            if (!fnWhich || fnWhich(AttributesOf(pItem)))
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

} // namespace

} // namespace Win

extern "C" Win::Secret::IBackend* QmplCreateSecretBackend(const std::string& sSchema,
                                                          const std::vector<std::string>& aAttributes,
                                                          int nTimeoutMs)
{
    return new Win::CLibSecretBackend(sSchema, aAttributes, nTimeoutMs);
}
