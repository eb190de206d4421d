#pragma once
// The application's preferences service: creates, registers, persists and
// finds the preference variables of every component and keeps the list of
// preferences pages.
//
// The application constructs it first among its services, before the settings
// store is open; the store is therefore looked up on every use (through the
// application, unless a store was given at construction). Components register
// pages and variables while they initialise; values reach the store only
// through ApplyAll or SaveAll, never at destruction.
//
// Password variables (a property row with a password character) keep their
// value in the settings store's secret storage, never among the settings.
//
// The manager makes the help page and the hot-key page (the first two pages),
// keeps the help-settings records, the colour settings with the colours page
// and the preferences dialog, and puts the dialog's command on the "&Tools" menu.

#include "Interface/SDK/IASManager.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::SDK
{

class IApplication;
class IMainFrame;
class IQMRegistryManager;
class CPreferenceVariable;
class CHelpSettings;
class CHelpTab;
class CHotkeyTab;
class CQMPreferencesDlg;
class CColorSettings;

class CASManager : public IASManager
{
public:
    // The settings store's key under which every variable keeps its stored text.
    static constexpr const wchar_t* kVariablesKey = L"Variables";

    // pStore, when given, is used instead of the application's settings store
    // (programs and tests that run without an application object).
    explicit CASManager(IApplication* pApp, IQMRegistryManager* pStore = nullptr);
    CASManager(const CASManager&) = delete;
    CASManager& operator=(const CASManager&) = delete;
    // Destroys every registered variable and every page; saves nothing.
    ~CASManager() override;

    IPreferenceVariable* GetVariable(const std::wstring& sName) override;
    // Raises QM::Base::CCriticalError when there is no settings store to read from.
    IPreferenceVariable* RegisterVariable(const std::wstring& sName) override;
    IPreferenceVariable* CreateVariable(const std::wstring& sName) override;
    IPreferenceVariable* AddColorVariable(const std::wstring& sName, const std::wstring& sGroup,
                                          const SPrefColor& defaultColor, int nChannels) override;

    IPreferenceTab* GetPreferenceTab(const std::wstring& sPath) override;
    IPreferenceTab* AddPreferenceTab(const std::wstring& sPath) override;
    void AddCustomPreferenceTab(IPreferenceTab* pTab) override;

    // A topic's help-settings record, read from the settings store now; found by exact name.
    IHelpSettings* CreateHelpSettings(const std::wstring& sName, int nSources,
                                      const std::wstring& sWebAddress) override;
    IHelpSettings* GetHelpSettings(const std::wstring& sName) override;

    // Each raises QM::Base::CAccessViolation, before registering anything, when
    // the page is null or gone.
    IPreferenceVariable* AddCheckBoxVariable(const std::wstring& sName, IPreferenceTab* pTab, int nDefault,
                                             const std::wstring& sCaption, const Win::RECT& rc) override;
    IPreferenceVariable* AddTextVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                         const std::wstring& sDefault, const std::wstring& sCaption,
                                         const Win::RECT& rc, bool bBrowseFolder) override;
    IPreferenceVariable* AddNumberVariable(const std::wstring& sName, IPreferenceTab* pTab, int nDefault,
                                           const std::wstring& sCaption, const Win::RECT& rc) override;
    IPreferenceVariable* AddColorComboVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                               Win::COLORREF crDefault, const std::wstring& sCaption,
                                               const Win::RECT& rc) override;
    IPreferenceVariable* AddFileVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                         const std::wstring& sDefault, const std::wstring& sCaption,
                                         const Win::RECT& rc, const std::wstring* pDefaultExtension,
                                         const std::wstring* pFilter) override;
    IPreferenceVariable* AddComboVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                          const std::vector<std::wstring>& aItems,
                                          const std::wstring& sCaption, const Win::RECT& rc,
                                          int nEditable) override;

    // A grid placed on the page as a custom control; the caller owns it.
    IPreferencesPropertyList* CreatePropertyList(IPreferenceTab* pTab, const Win::RECT& rc) override;
    std::vector<IPreferenceTab*> GetPreferenceTabs() override { return m_aTabs; }

    void ApplyAll() override;
    void Reserved() override {}
    // Writes every variable, including after a write that failed; then raises
    // QM::Base::CWorkError naming the variables the store refused. A variable
    // that has no type yet (its stored text was "RUNTIME:" and nothing set it
    // since) has no text to write: it is left as stored and the others are saved.
    void SaveAll() override;

    IColorSettings* GetColorSettings() override;
    CColorSettings* GetColors() const { return m_pColorSettings.get(); }
    // Runs the preferences dialog on the page of that path (a path that names no page shows
    // none). IDOK or IDCANCEL; IDCANCEL too when no window can be made.
    int ShowPreferences(const std::wstring& sPath) override;
    // Opens the dialog on the page it remembers.
    int ShowPreferences();

    // Called once by the application after the main frame exists: the colour schemes load
    // and the current one is applied, and the dialog builds its page tree from the pages
    // registered by now.
    void Init();
    // Called by the application while it creates the main frame: puts "Preferences..." at
    // the end of the "&Tools" menu, after a separator.
    void ConnectMainMenu();

    CQMPreferencesDlg* GetDialog();
    CHelpTab* GetHelpTab() const { return m_pHelpTab; }
    CHotkeyTab* GetHotkeyTab() const { return m_pHotkeyTab; }
    // While on (the application turns it on as it starts, and off once it has started), the
    // stored texts of all the variables are read at once with the first variable registered,
    // and every variable registered later takes its text from that reading. Saving, turning it
    // off and a store that cannot read them at once (portable mode) go back to reading each
    // variable from the store as it is registered.
    void SetStartupReads(bool bOn);

    // Called by the application before the frame's layout is restored. Every
    // variable is read from the store when it is registered, so there is
    // nothing left to load; reading again would undo values set since.
    void LoadAll() {}

private:
    // The settings store, or null while there is none.
    IQMRegistryManager* GetStore();
    // The application's main frame, or null while there is none.
    IMainFrame* MainFrame() const;
    // A password variable: its value comes from the secret store.
    void LoadSecret(CPreferenceVariable* pVariable);
    // The variable of that name, registered, and the page checked first.
    CPreferenceVariable* RegisterOnTab(const std::wstring& sName, IPreferenceTab* pTab);
    // The stored text of the variable sName (folded: sFold).
    std::wstring ReadStoredText(IQMRegistryManager* pStore, const std::wstring& sName, const std::wstring& sFold);

    IApplication* m_pApp;
    IQMRegistryManager* m_pStore;
    std::vector<CPreferenceVariable*> m_aVariables;
    // The same variables by their folded names (a variable's name never changes): components
    // register hundreds at start-up, each looked up first.
    std::unordered_map<std::wstring, CPreferenceVariable*> m_mapVariables;
    // See SetStartupReads: whether to read the texts at once, and what was read.
    bool m_bReadAtOnce = false;
    std::optional<std::map<std::wstring, std::wstring>> m_storedTexts;
    std::vector<IPreferenceTab*> m_aTabs;
    std::vector<std::unique_ptr<CHelpSettings>> m_aHelpSettings;
    // The two pages the manager makes itself; they are in m_aTabs too.
    CHelpTab* m_pHelpTab = nullptr;
    CHotkeyTab* m_pHotkeyTab = nullptr;
    std::unique_ptr<CQMPreferencesDlg> m_pDialog;
    // Made after the two pages above; its page joins m_aTabs.
    std::unique_ptr<CColorSettings> m_pColorSettings;
};

} // namespace QM::SDK
