#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace
{

// The core objects every controller is given.
const std::pair<const wchar_t*, const wchar_t*> kControllerDefaults[] = {
    {L"config", L"Config"}, {L"input", L"Input"},   {L"benchmark", L"Benchmark"}, {L"uri", L"URI"},
    {L"output", L"Output"}, {L"lang", L"Language"}, {L"router", L"Router"}};

// The core libraries `$this` reaches, the class names as the framework's loader writes them.
const std::pair<const wchar_t*, const wchar_t*> kThisDefaults[] = {
    {L"benchmark", L"benchmark"},
    {L"calendar", L"calendar"},
    {L"cart", L"cart"},
    {L"config", L"config"},
    {L"email", L"email"},
    {L"encrypt", L"encrypt"},
    {L"upload", L"upload"},
    {L"form_validation", L"form_validation"},
    {L"ftp", L"ftp"},
    {L"table", L"table"},
    {L"image_lib", L"image_lib"},
    {L"input", L"input"},
    {L"load", L"Loader"},
    {L"lang", L"Language"},
    {L"output", L"output"},
    {L"pagination", L"pagination"},
    {L"session", L"session"},
    {L"trackback", L"trackback"},
    {L"parser", L"parser"},
    {L"typography", L"typography"},
    {L"unit", L"Unit_test"},
    {L"uri", L"uri"},
    {L"agent", L"User_agent"},
    {L"xmlrpc", L"xmlrpc"},
    {L"xmlrpcs", L"xmlrpcs"},
    {L"zip", L"zip"},
    {L"db", L"DB_query_builder"},
    {L"dbutil", L"DB_utility"},
    {L"dbforge", L"DB_forge"},
};

// The entry of the class in the table, made empty (its key made in the table's pool) when there
// is none.
EMTables::TPackedEntry& EntryOf(EMTables::THashed<EMTables::TPackedEntry>& table, std::wstring_view sKey)
{
    return table.try_emplace(sKey, [&] { return EMTables::TString(sKey, table.get_allocator()); });
}

// The path as the object table keys it: each character in the bytes UTF-8 gives it, any value
// of a character taken (past UTF-8's range in the longer forms of its first design), so that two
// paths never share a key.
// Made with the table's allocator, it goes into the table as it is.
std::pmr::string PathKey(std::wstring_view sPath, std::pmr::polymorphic_allocator<char> allocator = {})
{
    // (Nearly every path is ASCII alone: its bytes are its characters, copied in one walk that
    // notes any other.)
    {
        std::pmr::string sKey(sPath.size(), '\0', allocator);
        std::uint32_t nAll = 0;
        for (std::size_t i = 0; i < sPath.size(); ++i)
        {
            const auto c = static_cast<std::uint32_t>(sPath[i]);
            nAll |= c;
            sKey[i] = static_cast<char>(c);
        }
        if (nAll < 0x80)
            return sKey;
    }
    std::pmr::string sKey(allocator);
    sKey.reserve(sPath.size() + 8);
    for (const wchar_t ch : sPath)
    {
        const auto c = static_cast<std::uint32_t>(ch);
        if (c < 0x80)
        {
            sKey += static_cast<char>(c);
            continue;
        }
        // The lead byte's form and the count of 6-bit parts after it.
        int nParts;
        std::uint32_t lead;
        if (c < 0x800)
            nParts = 1, lead = 0xC0;
        else if (c < 0x10000)
            nParts = 2, lead = 0xE0;
        else if (c < 0x200000)
            nParts = 3, lead = 0xF0;
        else if (c < 0x4000000)
            nParts = 4, lead = 0xF8;
        else if (c < 0x80000000u)
            nParts = 5, lead = 0xFC;
        else
            nParts = 6, lead = 0xFE;
        sKey += static_cast<char>(lead | (nParts < 6 ? c >> (6 * nParts) : 0));
        for (int n = nParts - 1; n >= 0; --n)
            sKey += static_cast<char>(0x80 | ((c >> (6 * n)) & 0x3F));
    }
    return sKey;
}

// fn(the path's key) for a look only, the key made in room on the stack (a longer path's in the
// heap): each file of a project's run that loads nothing looks for an entry to drop.
template <class F> decltype(auto) WithKeyOf(std::wstring_view sPath, F&& fn)
{
    std::array<std::byte, 1024> room;
    std::pmr::monotonic_buffer_resource resource(room.data(), room.size());
    const std::pmr::string sKey = PathKey(sPath, &resource);
    return fn(std::string_view(sKey));
}

// A file's entry as texts in one string: each variable's name, its count of properties (one
// character) and each property's name and class. A project's run keeps an entry for each of its
// thousands of files, a few variables and properties each: as maps of strings they took a dozen
// blocks a file and a walk of scattered nodes to make.
template <class TVariables>
EMTables::TPackedEntry Packed(const TVariables& variables, std::pmr::polymorphic_allocator<wchar_t> allocator)
{
    std::size_t nCharacters = 0;
    std::size_t nTexts = 0;
    for (const auto& [sVariable, properties] : variables)
    {
        nCharacters += sVariable.size() + 1;
        nTexts += 2 + 2 * properties.size();
        for (const auto& [sProperty, sClass] : properties)
            nCharacters += sProperty.size() + sClass.size();
    }
    EMTables::TPackedEntry entry(allocator);
    entry.reserve(nCharacters, nTexts);
    for (const auto& [sVariable, properties] : variables)
    {
        entry.push_back(sVariable);
        const wchar_t chCount = static_cast<wchar_t>(properties.size());
        entry.push_back(std::wstring_view(&chCount, 1));
        for (const auto& [sProperty, sClass] : properties)
        {
            entry.push_back(sProperty);
            entry.push_back(sClass);
        }
    }
    return entry;
}

// (The table makes its entries in its pool, as it makes their keys.)
static_assert(std::uses_allocator_v<EMTables::TPackedEntry, std::pmr::polymorphic_allocator<std::byte>>);

TEMVariablesMap VariablesOf(const EMTables::TPackedEntry& entry)
{
    TEMVariablesMap variables;
    for (auto it = entry.begin(); it != entry.end();)
    {
        TEMPropertyMap& properties =
            variables.emplace_hint(variables.end(), std::wstring(*it++), TEMPropertyMap())->second;
        for (auto n = static_cast<std::size_t>((*it++)[0]); n > 0; --n)
        {
            std::wstring sProperty(*it++);
            properties.emplace_hint(properties.end(), std::move(sProperty), std::wstring(*it++));
        }
    }
    return variables;
}

// The file's entry, made empty when there is none.
// The bit of a path's key among those of the paths that may have an entry.
struct SMayHaveBit
{
    std::size_t nWord;
    std::uint64_t bit;
};
template <std::size_t N> SMayHaveBit MayHaveBitOf(std::string_view sKey)
{
    const std::size_t nHash = std::hash<std::string_view>{}(sKey) % (N * 64);
    return {nHash / 64, std::uint64_t(1) << (nHash % 64)};
}

template <std::size_t N>
EMTables::TPackedEntry& FileEntryOf(EMTables::TByPath<EMTables::TPackedEntry>& files, std::wstring_view sPath,
                                    std::array<std::atomic<std::uint64_t>, N>& aMayHave)
{
    // (Made in the table's pool and handed over, or given back to it when the file is there.)
    std::pmr::string sKey = PathKey(sPath, files.get_allocator());
    const SMayHaveBit mayHave = MayHaveBitOf<N>(sKey);
    aMayHave[mayHave.nWord].fetch_or(mayHave.bit, std::memory_order_relaxed);
    return files.try_emplace(std::string_view(sKey), [&] { return std::move(sKey); });
}

// A class's properties as texts in one string, each property's name before its class, in the
// order they came: a project's run keeps an entry for each of its thousands of classes that load
// a library, one or two properties each. The first class given a property stays.
void AddFirstProperty(EMTables::TPackedEntry& properties, std::wstring_view sProperty, std::wstring_view sClass)
{
    for (auto it = properties.begin(); it != properties.end(); std::advance(it, 2))
        if (*it == sProperty)
            return;
    properties.push_back(sProperty);
    properties.push_back(sClass);
}

TEMPropertyMap PropertiesOf(const EMTables::TPackedEntry& properties)
{
    TEMPropertyMap map;
    for (auto it = properties.begin(); it != properties.end();)
    {
        std::wstring sProperty(*it++);
        map.emplace(std::move(sProperty), std::wstring(*it++));
    }
    return map;
}

template <std::size_t N> TEMPropertyMap MapOf(const std::pair<const wchar_t*, const wchar_t*> (&aPairs)[N])
{
    TEMPropertyMap map;
    for (const auto& [szProperty, szClass] : aPairs)
        map.emplace(szProperty, szClass);
    return map;
}

} // namespace

CEMClassPropertiesTable::CEMClassPropertiesTable()
{
    ResetToDefaults();
}

void CEMClassPropertiesTable::ResetToDefaults()
{
    std::lock_guard lock(m_lock);
    m_classes.clear();
    EMTables::TPackedEntry& controller = EntryOf(m_classes, L"Controller");
    for (const auto& [szProperty, szClass] : kControllerDefaults)
        AddFirstProperty(controller, szProperty, szClass);
}

void CEMClassPropertiesTable::AddProperty(std::wstring_view sClass, std::wstring_view sProperty,
                                          std::wstring_view sPropertyClass)
{
    const SProperty property{sClass, sProperty, sPropertyClass};
    AddProperties({&property, 1});
}

void CEMClassPropertiesTable::AddProperties(std::span<const SProperty> aProperties)
{
    if (aProperties.empty())
        return;
    std::lock_guard lock(m_lock);
    for (const SProperty& property : aProperties)
        AddFirstProperty(EntryOf(m_classes, property.sClass), property.sProperty, property.sPropertyClass);
}

TEMPropertyMap CEMClassPropertiesTable::GetProperties(const std::wstring& sClass) const
{
    std::lock_guard lock(m_lock);
    const EMTables::TPackedEntry* pFound = m_classes.find(std::wstring_view(sClass));
    return pFound ? PropertiesOf(*pFound) : m_fallback;
}

void CEMClassPropertiesTable::WithProperties(const std::wstring& sClass,
                                             const std::function<void(const TEMPropertyMap&)>& fn) const
{
    std::lock_guard lock(m_lock);
    const EMTables::TPackedEntry* pFound = m_classes.find(std::wstring_view(sClass));
    fn(pFound ? PropertiesOf(*pFound) : m_fallback);
}

std::map<std::wstring, TEMPropertyMap> CEMClassPropertiesTable::GetClasses() const
{
    std::lock_guard lock(m_lock);
    std::map<std::wstring, TEMPropertyMap> classes;
    for (const auto& [sClass, properties] : m_classes)
        classes.emplace(std::wstring(sClass), PropertiesOf(properties));
    return classes;
}

std::size_t CEMClassPropertiesTable::GetClassCount() const
{
    std::lock_guard lock(m_lock);
    return m_classes.size();
}

CEMObjectPropertiesTable::CEMObjectPropertiesTable()
{
    ResetToDefaults();
}

void CEMObjectPropertiesTable::ResetToDefaults()
{
    std::lock_guard lock(m_lock);
    m_defaults.clear();
    m_defaults.emplace(L"this", MapOf(kThisDefaults));
}

void CEMObjectPropertiesTable::MergeIntoThis(const TEMPropertyMap& properties)
{
    std::lock_guard lock(m_lock);
    m_defaults[L"this"].insert(properties.begin(), properties.end());
}

template <class TVariables>
void CEMObjectPropertiesTable::SetEntry(const std::wstring& sPath, const TVariables& variables)
{
    if (variables.empty())
    {
        // Most files of a project's run load nothing, and an empty entry reads as none: only
        // an earlier pass's entry goes. (Nothing of the pool's is touched for such a file, which
        // a run's thousands each cost a few misses of the cache.)
        WithKeyOf(sPath,
                  [&](std::string_view sKey)
                  {
                      // (A bit set before this pass began is seen here; one set meanwhile is an
                      // entry made while this pass ran, which may as well have come after it.)
                      const SMayHaveBit mayHave = MayHaveBitOf<std::tuple_size_v<decltype(m_aMayHave)>>(sKey);
                      if (!(m_aMayHave[mayHave.nWord].load(std::memory_order_relaxed) & mayHave.bit))
                          return;
                      std::lock_guard lock(m_lock);
                      m_files.erase(sKey);
                  });
        return;
    }
    // (Packed in the table's pool, which only the lock's holder may use.)
    std::lock_guard lock(m_lock);
    FileEntryOf(m_files, sPath, m_aMayHave) = Packed(variables, m_files.get_allocator());
}

void CEMObjectPropertiesTable::SetFileEntry(const std::wstring& sPath, const TEMVariablesMap& variables)
{
    SetEntry(sPath, variables);
}

void CEMObjectPropertiesTable::SetFileEntryOfPass(const std::wstring& sPath, const TEMPassVariablesMap& variables)
{
    SetEntry(sPath, variables);
}

template <class TVariables>
void CEMObjectPropertiesTable::AddToEntry(const std::wstring& sPath, const TVariables& variables)
{
    // (Nothing to add leaves the entry as it is, or none as none.)
    if (variables.empty())
        return;
    std::lock_guard lock(m_lock);
    EMTables::TPackedEntry& entry = FileEntryOf(m_files, sPath, m_aMayHave);
    TEMVariablesMap merged = VariablesOf(entry);
    for (const auto& [sVariable, properties] : variables)
    {
        TEMPropertyMap& into = merged[std::wstring(sVariable)];
        for (const auto& [sProperty, sClass] : properties)
            into.emplace(std::wstring(sProperty), std::wstring(sClass));
    }
    entry = Packed(merged, m_files.get_allocator());
}

void CEMObjectPropertiesTable::AddToFileEntry(const std::wstring& sPath, const TEMVariablesMap& variables)
{
    AddToEntry(sPath, variables);
}

void CEMObjectPropertiesTable::AddToFileEntryOfPass(const std::wstring& sPath, const TEMPassVariablesMap& variables)
{
    AddToEntry(sPath, variables);
}

TEMVariablesMap CEMObjectPropertiesTable::GetFileEntry(const std::wstring& sPath) const
{
    TEMVariablesMap result;
    TEMPropertyMap defaults;
    WithKeyOf(sPath,
              [&](std::string_view sKey)
              {
                  std::lock_guard lock(m_lock);
                  if (const EMTables::TPackedEntry* pFound = m_files.find(sKey))
                      result = VariablesOf(*pFound);
                  if (const auto it = m_defaults.find(L"this"); it != m_defaults.end())
                      defaults = it->second;
              });
    // The file's own pairs win over the defaults.
    result[L"this"].insert(defaults.begin(), defaults.end());
    return result;
}

TEMPropertyMap CEMObjectPropertiesTable::GetThis() const
{
    std::lock_guard lock(m_lock);
    const auto it = m_defaults.find(L"this");
    return it == m_defaults.end() ? TEMPropertyMap() : it->second;
}

std::size_t CEMObjectPropertiesTable::GetFileCount() const
{
    std::lock_guard lock(m_lock);
    return m_files.size();
}
