#pragma once
// The contributed modules of a Drupal site folder: every "<name>.module" file under the site's
// "modules" and "sites/all/modules" trees that is not a core module and has its "<name>.info"
// description beside it. The site wizards offer these modules to enable. User-interface thread;
// nothing is reported: a missing folder or description file just gives fewer records.

#include <map>
#include <string>
#include <vector>

namespace Drupal
{

struct SDrupalModuleInfo
{
    // The file's name without ".module", in lower case.
    std::wstring sName;
    // The file's path from its first component named "modules" on ("modules/mymod/mymod.module",
    // "modules/x/sites/all/modules/..." when the site folder's own path holds one earlier).
    std::wstring sPath;
    // The "description" of the ".info" file, in lower case; empty without one.
    std::wstring sDescription;
    // Left empty by the scanner, for the wizards' own use.
    std::vector<std::wstring> aItems;

    bool operator==(const SDrupalModuleInfo&) const = default;
};

class CDrupalModuleScanner
{
public:
    CDrupalModuleScanner();

    // Replaces the records by those of the site folder: "<site>/modules" first, then
    // "<site>/sites/all/modules"; within a tree depth first, in the order the file system keeps
    // the entries, a sub-folder's modules where the sub-folder is met. A folder reached twice
    // (a link back up the tree) is scanned once. The vector changes at the next scan.
    const std::vector<SDrupalModuleInfo>& ScanSite(const std::wstring& sSiteFolder);
    const std::vector<SDrupalModuleInfo>& GetRecords() const { return m_aRecords; }

    // Whether the name, lower-cased, is one of the core modules.
    bool IsCoreModule(const std::wstring& sName) const;
    const std::vector<std::wstring>& GetCoreModules() const { return m_aCoreModules; }

    // The keys and values of a ".info" file, both lower-cased; the last line of a key wins. Empty
    // and ";" lines are passed over; in any other line the key is the run of non-blanks just
    // before an "=" (blanks allowed between) and the value all after the "=" and its blanks. An
    // unreadable file gives none.
    static std::map<std::wstring, std::wstring> ReadInfoFile(const std::wstring& sPath);

private:
    std::vector<std::wstring> m_aCoreModules;
    std::vector<SDrupalModuleInfo> m_aRecords;
};

} // namespace Drupal
