#pragma once
// The menu-path index: for every menu path of the project's menu hooks, the file, the page
// function and the place of the path's string. Filled by each document's menu-path parser and
// by the loader from the project file on the project-parse worker, read by the searches on the
// user-interface thread: every operation takes the store's lock.
//
// Stored as the project-file element "dplmenupath": one "drupalfile" element (attribute "name")
// per file in path order, holding one "pathfunc" element (attributes "path" and "data") per path
// in path order; data is the record as "file;function;x1;y1;x2;y2;". Files written by other
// installs carry that form, so it stays; every attribute value is escaped.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Drupal
{

struct SMenuPathRecord
{
    std::wstring sFile;
    std::wstring sFunction;
    // The path string's range: begin column and line, end column and line (zero-based).
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;

    bool operator==(const SMenuPathRecord&) const = default;
};

using MenuPathMap = std::map<std::wstring, SMenuPathRecord>;

// The entries as the store keeps them: a large site has tens of thousands, each loaded at every
// opening, so they are kept small: the texts in UTF-8 and each file's name once, its entries
// holding its number. The path order is the wide texts' (UTF-8 keeps the order of code points;
// only a byte that was no UTF-8, kept as its escape, sorts by the byte).
class CMenuPathIndex
{
public:
    struct SEntry
    {
        std::string sFunction;
        std::uint32_t nFile = 0;
        std::int32_t x1 = 0;
        std::int32_t y1 = 0;
        std::int32_t x2 = 0;
        std::int32_t y2 = 0;
    };
    using Entries = std::map<std::string, SEntry, std::less<>>;

    // The number of the file's name, which the index keeps from now on.
    std::uint32_t FileNumber(const std::wstring& sFile);
    const std::wstring& File(std::uint32_t nFile) const { return m_aFiles[nFile]; }
    std::size_t FileCount() const { return m_aFiles.size(); }
    // Inserts the entry, or overwrites the record of the same path.
    void Put(const std::wstring& sPath, const SMenuPathRecord& record);
    SMenuPathRecord Record(const SEntry& entry) const;

    Entries m_entries;

private:
    std::vector<std::wstring> m_aFiles;
    std::map<std::wstring, std::uint32_t, std::less<>> m_fileNumbers;
};

// Filled by the parsers and the loader on the project-parse worker and read by the searches on
// the user-interface thread at once: every operation takes the lock, and readers get copies.
class CDrupalMenuDataKeeper
{
public:
    // Inserts each entry, or overwrites the record of the same path.
    void Merge(const MenuPathMap& entries);
    // Replaces every entry.
    void Assign(const MenuPathMap& entries);
    void Assign(CMenuPathIndex index);
    void Clear();
    MenuPathMap Copy() const;
    std::size_t Size() const;
    // (path, function) in path order.
    std::vector<std::pair<std::wstring, std::wstring>> GetPathFunctions() const;
    // A copy of the path's record; CDrupalExeption "Can not find menu path" when it is not there.
    SMenuPathRecord Find(const std::wstring& sPath) const;
    // The element "dplmenupath" of the entries (FormatMenuPathElement), made under the lock.
    std::wstring FormatElement(const std::function<bool(const std::wstring& sFile)>& fnKeep = {}) const;

private:
    mutable std::mutex m_mutex;
    CMenuPathIndex m_index;
};

// The data string of a record. Its file may hold ";" (a folder of that name): the record is read
// from the right, where the four numbers and the function (a PHP name) hold none.
std::wstring FormatMenuPathData(const SMenuPathRecord& record);
std::optional<SMenuPathRecord> ParseMenuPathData(std::wstring_view sData);
// The fields of the data's UTF-8 as the document holds it, where no field can hold the ";" of a
// reference: the file and the function as they stand in it. False when it is no record.
template <class Char> struct SMenuPathFields
{
    std::basic_string_view<Char> sFile;
    std::basic_string_view<Char> sFunction;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};
using SMenuPathDataFields = SMenuPathFields<char>;
bool SplitMenuPathData(std::string_view sUtf8Data, SMenuPathDataFields& fields);

// The element "dplmenupath" of the entries, grouped by file; with fnKeep, only those of the
// files it keeps (asked once per file).
std::wstring FormatMenuPathElement(const CMenuPathIndex& index,
                                   const std::function<bool(const std::wstring& sFile)>& fnKeep = {});

} // namespace Drupal
