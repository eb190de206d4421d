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

#include "Lib/pluginkit/ProjectCache.h"

#include <cstdint>
#include <functional>
#include <map>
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

class CDrupalMenuDataKeeper : public QM::PluginKit::CProjectCacheStore<SMenuPathRecord>
{
public:
    // (path, function) in path order.
    std::vector<std::pair<std::wstring, std::wstring>> GetPathFunctions() const;
    // A copy of the path's record; CDrupalExeption "Can not find menu path" when it is not there.
    SMenuPathRecord Find(const std::wstring& sPath) const;
};

// The data string of a record. Its file may hold ";" (a folder of that name): the record is read
// from the right, where the four numbers and the function (a PHP name) hold none.
std::wstring FormatMenuPathData(const SMenuPathRecord& record);
std::optional<SMenuPathRecord> ParseMenuPathData(std::wstring_view sData);
// The same over the data's UTF-8 as the document holds it, where no field can hold the ";" of a
// reference: fnText(bytes, out) makes each of the two text fields.
std::optional<SMenuPathRecord> ParseMenuPathData(std::string_view sUtf8Data,
                                                 const std::function<void(std::string_view, std::wstring&)>& fnText);

// The element "dplmenupath" of the entries, grouped by file; with fnKeep, only those of the
// files it keeps (asked once per file).
std::wstring FormatMenuPathElement(const MenuPathMap& entries,
                                   const std::function<bool(const std::wstring& sFile)>& fnKeep = {});

} // namespace Drupal
