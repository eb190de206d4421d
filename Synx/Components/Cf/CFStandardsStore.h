#pragma once
// Format standards: named sets of format option values (key -> decimal text) that the user
// picks, saves and deletes on the "Code format/Settings" page.
//
// Standards come from the built-in list "Data/CFStandards/default.xml" beside the program, and
// from one "<name>.cfs" file per standard in the user's folder (data folder + "CFStandards/")
// and in the program's "Data/CFStandards/". A user file hides a shipped file of the same name,
// and any file hides a built-in standard of the same name. Standard files are shared between
// users: they are read as outside input (no network, no DTD, no external entities), and a file
// that cannot be parsed is listed with what was read from it. Standards are only ever written
// into the user's folder, each file in one atomic replacement.
//
// User-interface thread only.

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

// Option key -> value in decimal, ordered by key.
using CFValues = std::map<std::wstring, std::wstring>;
// Standard name -> its values, ordered by name (case-sensitive).
using CFStandards = std::map<std::wstring, CFValues>;

class CCFStandardsStore
{
public:
    CCFStandardsStore() = default;
    CCFStandardsStore(const CCFStandardsStore&) = delete;
    CCFStandardsStore& operator=(const CCFStandardsStore&) = delete;

    // Follows the settings store's portable-mode switch; the built-in list and the standard
    // files are read once, when the standards are first asked for or changed (the page is
    // made at start, its lists are wanted only when it is shown).
    void Init(QM::SDK::IApplication* pApp);

    // The names of the standards in map order, then every built-in name not listed yet.
    std::vector<std::wstring> GetStandardNames() const;
    // A copy of the standard of exactly that name; empty when there is none.
    CFValues FindStandard(const std::wstring& sName) const;
    CFValues FindBuiltInStandard(const std::wstring& sName) const;
    // The standard takes the values, then its file in the user's folder is written. A file
    // that cannot be written is reported in a message box; the values stay in memory.
    void SaveStandard(const std::wstring& sName, const CFValues& values);
    // Forgets the standard (never a built-in one) and deletes the user's file of that name.
    void DeleteStandard(const std::wstring& sName);
    // The portable option changed (non-zero: now on): the standard files go with the data
    // folder.
    void OnPortableSwitch(int nPortable);

    // data folder + "CFStandards/".
    std::wstring GetUserFolder() const;
    // program folder + "Data/CFStandards/".
    std::wstring GetShippedFolder() const;

    // The text of a standard file holding the values: "<root>\n", one line per value in key
    // order, "</root>" (8-bit text in the layer's ANSI code page, no declaration).
    static std::string ComposeFile(const CFValues& values);

private:
    void EnsureLoaded() const;
    void LoadBuiltIns() const;
    void LoadFolder(const std::wstring& sFolder, bool bSkipKnown) const;

    QM::SDK::IApplication* m_pApp = nullptr;
    // Read on first use (EnsureLoaded), by the const queries too.
    mutable CFStandards m_standards;
    mutable CFStandards m_builtIns;
    mutable bool m_bLoaded = false;
    boost::signals2::scoped_connection m_portable;
};

} // namespace QM::SyntaxParser
