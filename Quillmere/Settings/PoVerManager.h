#pragma once
// The portable store: the settings of a portable installation, kept in memory
// while the program runs and in "Portable/Portable.qmv" beside the program
// between runs. The empty marker "Portable/Portable.hed" records that the
// portable option is on. The settings store owns one and routes to it while
// portable mode is on (see PortableStore.h).
//
// The data file is XML:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <data>
//   	<reg path="RFiles@LastEncoding">-4</reg>
//   	<reg path="Bookmarks@Data">BIN:1 2 255 </reg>
//   	<reg path="Variables@Name">LOC:base64 of the text</reg>
//   	<reg path="RFiles\File3@Path" deleted="1"></reg>
//   </data>
// An entry path is the key, "@" and the value name. A text of plain printable
// ASCII is written as it is (escaped for XML); any other text, and a text
// that would read back as something else ("n/a", or one starting with "BIN:"
// or "LOC:"), goes in the "LOC:" form: base64 of its UTF-8 bytes. A path that
// is not plain printable ASCII goes the same way ("LOC:" in the attribute), so
// every character survives and the file always parses. Deleted entries carry
// the attribute deleted="1"; a plain value "n/a", which is how earlier
// versions marked deletions, still reads as a deletion.
//
// The process locale is never touched: numbers and base64 are written by hand.

#include "Quillmere/Settings/PoVerSettings.h"
#include "Quillmere/Settings/PortableStore.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{

class IApplication;

// One entry: a string value (text) or a byte-array value (bytes); the last write decides which.
struct SPortableKey
{
    std::wstring sText;
    std::vector<std::uint8_t> aBytes;
    bool bDeleted = false;
};

class CPoVerManager : public IPortableStore
{
public:
    static constexpr const wchar_t* kFolder = L"Portable";
    static constexpr const wchar_t* kDataFile = L"Portable.qmv";
    static constexpr const wchar_t* kMarkerFile = L"Portable.hed";

    // Reads the option (the marker) and loads the data file of the program
    // folder sProgramFolder (the host passes Win::GetProgramFolder(); tests a
    // folder of their own).
    explicit CPoVerManager(std::wstring sProgramFolder);
    // Saves when armed; a failed save is logged and never stops the exit.
    ~CPoVerManager() override;
    CPoVerManager(const CPoVerManager&) = delete;
    CPoVerManager& operator=(const CPoVerManager&) = delete;

    // Builds the page "IDE/Portable" when the application's component
    // libraries are loaded; switching the option fires the application's
    // settings store's sigPortableModeChanged.
    void ConnectPage(IApplication* pApp);

    bool IsPortable() override;
    bool IsSaveAnyway() override;
    void SetActive(bool bActive) override;
    void ArmSave() override;

    // KeyExists: whether an entry that is not deleted lies at the key or below
    // it. Key levels compare as the registry compares them.
    bool KeyExists(const std::wstring& sKey) override;
    std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) override;
    bool ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                    int* pnCount) override;
    // Key levels compare as in KeyExists; names keep their letter case.
    std::vector<std::wstring> GetValueNames(const std::wstring& sKey) override;
    void WriteString(const std::wstring& sKey, const std::wstring& sName,
                     const std::wstring& sValue) override;
    void WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                     int nCount) override;
    // Marks deleted the entries of the key and of the keys below it: whole
    // levels, so deleting "RFiles\\File1" spares "RFiles\\File10".
    void DeleteKey(const std::wstring& sKey) override;
    void DeleteValue(const std::wstring& sKey, const std::wstring& sName) override;

    CPoVerSettings& GetSettings() { return m_settings; }
    // Whether a data file was loaded at construction (reads fail otherwise).
    bool IsLoaded() const { return !m_bUnloaded; }
    std::wstring GetDataFilePath() const;
    std::wstring GetMarkerFilePath() const;

    // What the destructor does when armed; true when everything was written.
    // A data file this run did not load (missing marker, unreadable file) is
    // renamed aside first, never overwritten.
    bool Save();

    // The file text for the entries, and the entries of a file text (the two
    // directions of the format above). Parse throws QM::XML::CXmlError for a
    // file that is not XML.
    static std::string Serialize(const std::map<std::wstring, SPortableKey>& entries);
    static std::map<std::wstring, SPortableKey> Parse(const std::wstring& sFilePath);

    static std::string EncodeBase64(const std::string& sBytes);
    // False for text that is not base64.
    static bool DecodeBase64(std::wstring_view sText, std::string& sBytes);

private:
    static std::wstring EntryPath(const std::wstring& sKey, const std::wstring& sName);
    void Load();
    void CheckLoaded() const;
    SPortableKey& Entry(const std::wstring& sKey, const std::wstring& sName);

    std::wstring m_sProgramFolder;
    std::atomic<bool> m_bActive{true};
    bool m_bArmed = false;
    bool m_bUnloaded = true;
    std::map<std::wstring, SPortableKey> m_entries;
    CPoVerSettings m_settings;
    boost::signals2::scoped_connection m_conModulesLoaded;
};

} // namespace QM::SDK
