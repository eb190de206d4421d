#pragma once
// The two tables in which the Emberline plug-in keeps what a controller's `$this` holds: the
// class table (class name -> property -> class of the property), which the class-loading
// parser fills from `load_class` calls and member completion reads; and the object table (per
// file: variable -> property -> class, plus the core libraries every `$this` has), which the
// loader parser, the autoload reader and the completion handler share.
//
// Both are written by parsers on the parse worker while the user-interface thread resets and
// reads them, so every access takes the table's own lock. No other lock is taken while one is
// held, except that a caller of WithProperties runs its function under the class table's lock.

#include "Lib/pluginkit/PackedTexts.h"
#include "Plugins/Emberline/Components/SemanticParser/EMFlatMap.h"
#include "Plugins/Emberline/Components/SemanticParser/EMTablePool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

// property name -> class name, in ordinary case-sensitive order.
using TEMPropertyMap = std::map<std::wstring, std::wstring>;
// variable name (without "$") -> its properties.
using TEMVariablesMap = std::map<std::wstring, TEMPropertyMap>;
// The same as a parser's pass finds it, in room of the parser's own (a controller of a project's
// run loads a few libraries and models: each name and node a heap block of its own otherwise).
using TEMPassPropertyMap = std::pmr::map<std::pmr::wstring, std::pmr::wstring>;
using TEMPassVariablesMap = std::pmr::map<std::pmr::wstring, TEMPassPropertyMap>;

// How the tables keep their entries: in a pool of their own. A project's run adds an entry for
// each of thousands of files and classes while it parses them, each in a few small blocks that
// live as long as the table; taken from the parse's own heap they would stand between the blocks
// each file's parse takes and gives back, and spread its working memory over ever more pages.
namespace EMTables
{
using TString = std::pmr::wstring;
using TPackedEntry = QM::PluginKit::CPackedTexts<TString>;
// Looked up by any text.
struct SHash
{
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
};
template <class TValue> using THashed = CFlatMap<TString, TValue, SHash>;
// Keyed by a file's path in bytes (PathKey in the source): a project's run keeps a key for each
// of its thousands of files, paths that share long beginnings, a quarter of the room as bytes.
struct SBytesHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class TValue> using TByPath = CFlatMap<std::pmr::string, TValue, SBytesHash>;
} // namespace EMTables

class CEMClassPropertiesTable
{
public:
    // Filled with the defaults.
    CEMClassPropertiesTable();
    CEMClassPropertiesTable(const CEMClassPropertiesTable&) = delete;
    CEMClassPropertiesTable& operator=(const CEMClassPropertiesTable&) = delete;

    // Only "Controller" with its seven core properties.
    void ResetToDefaults();
    // The first class registered for a property of a class stays until the next reset.
    void AddProperty(std::wstring_view sClass, std::wstring_view sProperty, std::wstring_view sPropertyClass);
    // The same for each in turn, under one taking of the lock (a pass's end registers a file's few
    // at once: the lock is the workers' of a project's run, each taking it for each file).
    struct SProperty
    {
        std::wstring_view sClass;
        std::wstring_view sProperty;
        std::wstring_view sPropertyClass;
    };
    void AddProperties(std::span<const SProperty> aProperties);
    // A copy of the class's properties (empty for a class not in the table).
    TEMPropertyMap GetProperties(const std::wstring& sClass) const;
    // Runs fn over the class's properties (the empty map for an unknown class) under the lock.
    void WithProperties(const std::wstring& sClass, const std::function<void(const TEMPropertyMap&)>& fn) const;
    std::map<std::wstring, TEMPropertyMap> GetClasses() const;
    std::size_t GetClassCount() const;

private:
    mutable std::recursive_mutex m_lock;
    // (Before the entries: it goes after them.)
    EMTables::CTablePool m_pool;
    // Hashed: a project's run adds to it for every class that loads a library (thousands), and
    // the order is only the copy's.
    // Each class's properties in one string (AddFirstProperty in the source).
    EMTables::THashed<EMTables::TPackedEntry> m_classes{&m_pool};
    const TEMPropertyMap m_fallback;
};

class CEMObjectPropertiesTable
{
public:
    // Filled with the defaults.
    CEMObjectPropertiesTable();
    CEMObjectPropertiesTable(const CEMObjectPropertiesTable&) = delete;
    CEMObjectPropertiesTable& operator=(const CEMObjectPropertiesTable&) = delete;

    // The "this" entry back to its 29 core libraries; the per-file entries stay.
    void ResetToDefaults();
    // Adds the pairs to "this"; a property already there keeps its class.
    void MergeIntoThis(const TEMPropertyMap& properties);
    // The file's entry becomes a copy of the map. (An empty map leaves no entry: it reads as
    // none does.)
    void SetFileEntry(const std::wstring& sPath, const TEMVariablesMap& variables);
    // The same from a parser's pass.
    void SetFileEntryOfPass(const std::wstring& sPath, const TEMPassVariablesMap& variables);
    // Adds the pairs to the file's entry; a property already there keeps its class.
    void AddToFileEntry(const std::wstring& sPath, const TEMVariablesMap& variables);
    void AddToFileEntryOfPass(const std::wstring& sPath, const TEMPassVariablesMap& variables);
    // The file's entry (empty when the file was never parsed) with the "this" defaults added
    // under its own pairs.
    TEMVariablesMap GetFileEntry(const std::wstring& sPath) const;
    // A copy of the "this" entry.
    TEMPropertyMap GetThis() const;
    // The files whose entry holds a variable.
    std::size_t GetFileCount() const;

private:
    template <class TVariables> void SetEntry(const std::wstring& sPath, const TVariables& variables);
    template <class TVariables> void AddToEntry(const std::wstring& sPath, const TVariables& variables);

    mutable std::recursive_mutex m_lock;
    EMTables::CTablePool m_pool;
    // Hashed by path: a project's run sets an entry for each of its files, paths that share long
    // beginnings. Each entry in one string (Packed in the source).
    EMTables::TByPath<EMTables::TPackedEntry> m_files{&m_pool};
    // The paths that may have an entry: a bit for each of 65,536 hashes of a path's key, set (under
    // the lock) before an entry is made and never cleared. A pass that finds nothing in a file whose
    // bit is clear leaves the table as it is without its lock: most files of a project's run load
    // nothing and never had an entry, and the lock is the one the run's workers share.
    std::array<std::atomic<std::uint64_t>, 1024> m_aMayHave{};
    TEMVariablesMap m_defaults;
};
