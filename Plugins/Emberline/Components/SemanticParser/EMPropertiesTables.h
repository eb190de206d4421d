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

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

// property name -> class name, in ordinary case-sensitive order.
using TEMPropertyMap = std::map<std::wstring, std::wstring>;
// variable name (without "$") -> its properties.
using TEMVariablesMap = std::map<std::wstring, TEMPropertyMap>;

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
    void AddProperty(const std::wstring& sClass, const std::wstring& sProperty, const std::wstring& sPropertyClass);
    // A copy of the class's properties (empty for a class not in the table).
    TEMPropertyMap GetProperties(const std::wstring& sClass) const;
    // Runs fn over the class's properties (the empty map for an unknown class) under the lock.
    void WithProperties(const std::wstring& sClass, const std::function<void(const TEMPropertyMap&)>& fn) const;
    std::map<std::wstring, TEMPropertyMap> GetClasses() const;
    std::size_t GetClassCount() const;

private:
    mutable std::recursive_mutex m_lock;
    // Hashed: a project's run adds to it for every class that loads a library (thousands), and
    // the order is only the copy's.
    std::unordered_map<std::wstring, TEMPropertyMap> m_classes;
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
    // The file's entry becomes a copy of the map.
    void SetFileEntry(const std::wstring& sPath, const TEMVariablesMap& variables);
    // Adds the pairs to the file's entry; a property already there keeps its class.
    void AddToFileEntry(const std::wstring& sPath, const TEMVariablesMap& variables);
    // The file's entry (empty when the file was never parsed) with the "this" defaults added
    // under its own pairs.
    TEMVariablesMap GetFileEntry(const std::wstring& sPath) const;
    // A copy of the "this" entry.
    TEMPropertyMap GetThis() const;
    std::size_t GetFileCount() const;

private:
    mutable std::recursive_mutex m_lock;
    // Hashed by path: a project's run sets an entry for each of its files, paths that share long
    // beginnings.
    std::unordered_map<std::wstring, TEMVariablesMap> m_files;
    TEMVariablesMap m_defaults;
};
