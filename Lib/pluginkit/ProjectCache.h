#pragma once
// The caches framework plug-ins keep in the project file beside the code model's (Drupal's menu
// paths, say): a map from a key to a record that the project-parse worker and the
// user-interface thread read and fill at once, so every operation takes the store's lock and
// readers get copies; and the project-file element it is stored as, written as markup with
// every attribute value escaped, read back through the event reader. An element that is missing
// or cannot be read means the cache knows nothing, and every file is parsed again.

#include "Lib/xml/XmlEscape.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace QM::XML
{
class IXmlElementHandler;
}

namespace QM::PluginKit
{

template <class Record> class CProjectCacheStore
{
public:
    using Map = std::map<std::wstring, Record>;

    // Inserts each entry, or overwrites the record of the same key.
    void Merge(const Map& entries)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [sKey, record] : entries)
            m_map.insert_or_assign(sKey, record);
    }
    // Inserts each entry whose key the store does not hold yet; a held record stays as it is.
    void MergeNew(const Map& entries)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [sKey, record] : entries)
            m_map.try_emplace(sKey, record);
    }
    // Replaces every entry.
    void Assign(Map entries)
    {
        std::lock_guard lock(m_mutex);
        m_map = std::move(entries);
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_map.clear();
    }
    Map Copy() const
    {
        std::lock_guard lock(m_mutex);
        return m_map;
    }
    // Calls fn(map) under the lock, for a reader that must not copy every entry.
    template <class Fn> void Read(Fn&& fn) const
    {
        std::lock_guard lock(m_mutex);
        fn(static_cast<const Map&>(m_map));
    }
    std::optional<Record> Lookup(const std::wstring& sKey) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_map.find(sKey);
        return it == m_map.end() ? std::nullopt : std::optional<Record>(it->second);
    }

private:
    mutable std::mutex m_mutex;
    Map m_map;
};

// Appends ` name="value"` with the value escaped so that any text reads back as it was written.
inline void AppendCacheAttribute(std::wstring& sOut, std::wstring_view sName, std::wstring_view sValue)
{
    sOut += L' ';
    sOut += sName;
    sOut += L"=\"";
    QM::XML::AppendEscapedXmlAttribute(sOut, sValue);
    sOut += L'"';
}

// Reads a project-file element's markup (as ReadProjectNode gave it, on the user-interface
// thread) into the handler, on whatever thread. False when it is empty (the project has no such
// element) or cannot be read whole (the handler has then heard what came before the fault).
// The markup we wrote is read without libxml2 (QM::XML::ParseWrittenXmlText); markup taken whole
// is freed before the handler hears an element.
bool ReadProjectCache(const std::wstring& sMarkup, QM::XML::IXmlElementHandler* pHandler);
bool ReadProjectCache(std::wstring&& sMarkup, QM::XML::IXmlElementHandler* pHandler);
// The same for the element's UTF-8 markup (IProjectory::ReadUtf8ProjectNode), read where it stands.
bool ReadUtf8ProjectCache(std::string_view sUtf8Markup, QM::XML::IXmlElementHandler* pHandler);

} // namespace QM::PluginKit
