#pragma once
// Colour schemes: named sets of stored values for the colour variables, their
// style variables ("<name>_fnt") and the four editor-wide font flags.
//
// A scheme file (".qmcs") is text, one entry per line: a key holding exactly
// one colon, a colon, and the value (which may hold colons itself): the colour
// variable "PHP:PHP String:COLOR:0x008800:TR", its style "PHP:PHP String_fnt:
// INT:1", and the flags "font:editor_fontbold:INT:0". The first occurrence of a
// key counts. Files are written with CR LF and read with CR LF or LF.
//
// Schemes come from the user's scheme folder (data folder + "ColorSchemes/"),
// from the program's "Data/ColorSchemes/" (a user file of the same name hides
// the shipped one) and from the built-in schemes of
// "Data/ColorSchemes/default.xml"; "Quillmere" is the built-in default.
// Scheme files are shared between users: they are treated as outside input. A
// damaged file is skipped with a log line, a value that does not fit its
// variable's type is skipped, and a scheme is only ever written into the user's
// folder, in one atomic replacement.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{

class IApplication;
class IASManager;
class IPreferenceVariable;
class IQMRegistryManager;

using SchemeValues = std::map<std::wstring, std::wstring>;

// The name of the built-in default scheme.
inline constexpr const wchar_t* kDefaultSchemeName = L"Quillmere";
// The settings-store key whose default value names the current scheme.
inline constexpr const wchar_t* kSchemeKey = L"Scheme";

// A built-in scheme exactly as the shipped file gives it.
struct SSchemeContent
{
    SchemeValues m_values;
    std::wstring m_sName; // the display name
};

// Splits one line at its second colon; false when it has fewer than two.
bool SplitSchemeLine(const std::wstring& sLine, std::wstring& sKey, std::wstring& sValue);
// The entries of a built-in scheme's text: only lines ending with a line feed count; empty
// lines and lines with fewer than two colons are skipped; the first occurrence of a key wins.
SchemeValues ParseBuiltInSchemeText(const std::wstring& sText);
// Whether a name can name a scheme file: none of < " \ / : * ? > | in it.
bool IsLegalSchemeName(const std::wstring& sName);

class CColorSchemeInfo
{
public:
    virtual ~CColorSchemeInfo() { m_nValid = 100; }
    virtual std::wstring GetName() const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    bool IsValid() const { return m_nValid == 10; }

protected:
    int m_nValid = 10;
};

class CColorScheme : public CColorSchemeInfo
{
public:
    // The display name is sName with every "_" replaced by a space.
    CColorScheme(const std::wstring& sName, std::wstring sPath);

    std::wstring GetName() const override { return m_sName; }
    std::uint32_t GetFlags() const override { return m_dwFlags; }

    // Clears the values and reads the file. A file that cannot be read leaves the scheme
    // empty (logged); a damaged file raises QM::Base::CWorkError naming the fault, with the
    // values left empty.
    void Load();
    // Writes the variables' stored texts (their edited copies) into the file, then loads it
    // again. A file that cannot be written is reported in a message box and changes nothing;
    // false then.
    bool Save(const std::vector<IPreferenceVariable*>& aVariables, IASManager* pManager);
    // Sets the current and edited copies of every variable (its style variable and the editor
    // font flags too) the values hold a value for. A value of another type than its variable
    // is skipped; both kinds of skip are logged.
    void Apply(const std::vector<IPreferenceVariable*>& aVariables, IASManager* pManager) const;

    const std::wstring& GetPath() const { return m_sPath; }
    void SetPath(const std::wstring& sPath) { m_sPath = sPath; }
    const SchemeValues& GetValues() const { return m_values; }
    void SetValues(const SchemeValues& values) { m_values = values; }

    // The scheme file's text for the variables, as Save writes it.
    static std::string Compose(const std::vector<IPreferenceVariable*>& aVariables, IASManager* pManager);

private:
    std::wstring m_sName;
    std::wstring m_sPath;
    std::uint32_t m_dwFlags = 0;
    SchemeValues m_values;
};

// The scheme manager of the colour settings: loads the schemes when first needed, applies, saves and
// deletes them, and keeps the current scheme's name in the settings store.
class CCSManager
{
public:
    // The manager fires m_sigApplied when a scheme is applied and finds the style variables.
    explicit CCSManager(IASManager* pManager);
    CCSManager(const CCSManager&) = delete;
    CCSManager& operator=(const CCSManager&) = delete;
    ~CCSManager();

    // Start-up, once: the application gives the folders and the settings store.
    void Init(IApplication* pApp, const std::vector<IPreferenceVariable*>& aVariables);
    // The same without an application object: folders (each ending with '/') and store given.
    void Init(IQMRegistryManager* pStore, const std::wstring& sDataFolder, const std::wstring& sProgramFolder,
              const std::vector<IPreferenceVariable*>& aVariables);
    bool IsStarted() const { return m_bStarted; }

    std::vector<CColorScheme*> GetSchemes();
    // Applies every scheme of that display name, fires m_sigApplied and stores the name as the
    // current scheme (all of it also when no scheme has the name).
    void ApplyScheme(const std::wstring& sName);
    // Saves the variables into the scheme of that name (letter case aside): false; or, when
    // there is none, into a new scheme appended to the list: true. Raises
    // QM::Base::CWorkError for a name that cannot name a file.
    bool SaveScheme(const std::wstring& sName);
    // Applies "Quillmere", then removes every scheme of that display name with its file in the
    // user's folder. The built-in default itself is never removed: it is what a deletion falls
    // back to.
    void DeleteScheme(const std::wstring& sName);
    // Whether a scheme of that display name can be deleted: any but the built-in default.
    static bool IsDeletable(const std::wstring& sName) { return sName != kDefaultSchemeName; }
    // Whether the values that a save would write differ from those in force when a scheme was
    // last applied or saved: the user changed the scheme since. Saving only then leaves every
    // scheme the user did not touch as it is on disk.
    bool HasChangedSinceApplied();
    const SSchemeContent* FindBuiltIn(const std::wstring& sName);
    // The portable option changed (non-zero: now on): the user's scheme files follow the data
    // folder.
    void OnPortableSwitch(int nPortable);

    // The current scheme's name from the settings store; empty before Init.
    std::wstring GetCurrentSchemeName();
    // data folder + "ColorSchemes/".
    std::wstring GetUserSchemeFolder();

private:
    void Start(const std::vector<IPreferenceVariable*>& aVariables);
    // Once, after Init: the user's, the shipped and the built-in schemes.
    void LoadSchemes();
    void LoadSchemeFolders();
    void LoadBuiltIns();
    std::wstring DataFolder();
    std::wstring ProgramFolder();
    IQMRegistryManager* Store();

    IASManager* m_pManager;
    IApplication* m_pApp = nullptr;
    IQMRegistryManager* m_pStore = nullptr;
    std::wstring m_sDataFolder;
    std::wstring m_sProgramFolder;
    bool m_bStarted = false;
    bool m_bLoaded = false;
    std::vector<IPreferenceVariable*> m_aVariables;
    std::vector<std::unique_ptr<CColorScheme>> m_aSchemes;
    std::vector<SSchemeContent> m_aBuiltIns;
    // What a save would have written right after the last apply or save (set once loaded).
    std::optional<std::string> m_inForce;
    struct SConnection;
    std::unique_ptr<SConnection> m_pPortable;
};

} // namespace QM::SDK
