#include "Win/Registry.h"

#include "Win/RegStore.h"

#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include "Win/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace Win
{

namespace RegDetail
{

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

} // namespace RegDetail

using namespace RegDetail;

namespace
{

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

namespace
{
// The stores whose syncs wait (CRegistry::DeferSyncs), while a phase defers them.
struct SDeferredSyncs
{
    std::mutex mutex;
    bool bOn = false;
    std::vector<std::weak_ptr<CRegStore>> aStores;
};

SDeferredSyncs& DeferredSyncs()
{
    static SDeferredSyncs s_syncs;
    return s_syncs;
}

void DeferSyncsOf(SDeferredSyncs& syncs, const std::shared_ptr<CRegStore>& pStore)
{
    if (pStore->SetSyncDeferred(true))
        syncs.aStores.push_back(pStore);
}
} // namespace

CRegistry::CRegistry(const std::wstring& sFile)
    : m_sFile(sFile), m_pStore(std::make_shared<CRegStore>(StorableUtf8(sFile, "the database file name")))
{
    SDeferredSyncs& syncs = DeferredSyncs();
    std::lock_guard lock(syncs.mutex);
    if (syncs.bOn)
        DeferSyncsOf(syncs, m_pStore);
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

void CRegistry::DeferSyncs()
{
    SDefaultRegistry& holder = DefaultRegistry();
    std::lock_guard defaultLock(holder.mutex);
    SDeferredSyncs& syncs = DeferredSyncs();
    std::lock_guard lock(syncs.mutex);
    if (syncs.bOn)
        return;
    syncs.bOn = true;
    if (holder.pRegistry)
        DeferSyncsOf(syncs, holder.pRegistry->m_pStore);
}

void CRegistry::EndDeferredSyncs() noexcept
{
    std::vector<std::weak_ptr<CRegStore>> aStores;
    {
        SDeferredSyncs& syncs = DeferredSyncs();
        std::lock_guard lock(syncs.mutex);
        syncs.bOn = false;
        aStores.swap(syncs.aStores);
    }
    for (const std::weak_ptr<CRegStore>& pWeak : aStores)
        if (const std::shared_ptr<CRegStore> pStore = pWeak.lock())
            pStore->SetSyncDeferred(false);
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

std::optional<CRegistry::CSubKeyValues> CRegistry::ReadSubKeyValues(EHive eHive,
                                                                    std::wstring_view sPath) const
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
