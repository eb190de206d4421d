#pragma once
// The preferences page "Code format/Settings": it owns the 27 format option variables, shows
// the options of one language at a time in a property grid (edits go into the variables'
// edited copies), and lets the user pick, save and delete format standards. The area below
// the grid holds the live preview of the formatted sample.
//
// Showing the page applies the chosen standard (the one named by "cfstandard" in the settings
// store, or the first of the list) to the options, and so does choosing a standard; Cancel
// does not undo that. Apply and OK save the edited values as the chosen standard and record
// it in "cfstandard"; Cancel throws the pending edits away; Default gives the options the
// built-in values of the chosen standard (nothing for a standard that is not built in).
//
// User-interface thread only.

#include "Interface/SDK/IPreferenceTab.h"
#include "Synx/Components/Cf/CFStandardsStore.h"
#include "Synx/Components/Cf/FormatPreview.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Gdi.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
class IPreferencesPropertyList;
class IQMPropertyPage;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CCFOptions;
class ISemanticCodeFormater;

// A sorted drop-down list that fires its signal when the user changes the selection (it hears
// its own selection-change notification).
class CTypesCombo : public Win::CComboBox
{
public:
    boost::signals2::signal<void()> m_sigSelChanged;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    // The selected entry's text; empty when nothing is selected.
    std::wstring GetSelectedText() const;
};

// A push button that fires its signal when it is clicked.
class CSaveDeleteStandardButton : public Win::CButton
{
public:
    boost::signals2::signal<void()> m_sigClicked;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
};

// Asks for the name of a new standard: no character that cannot stand in a file name or a
// standard file, and no name that is already taken, whatever its letter case.
class CSaveCFStandardDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT IDC_NAME = 2003;
    static constexpr Win::UINT IDC_LABEL = 2004;

    CSaveCFStandardDlg(Win::CWnd* pParent, std::vector<std::wstring> aExistingNames);
    // The accepted name, once the dialog ended with OK.
    const std::wstring& GetName() const { return m_sName; }

    // The characters a standard name may not hold.
    static const std::wstring& IllegalCharacters();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring m_sName;
    std::vector<std::wstring> m_aExistingNames;
};

class CCFSettingsTab : public QM::SDK::IPreferenceTab, public boost::signals2::trackable
{
public:
    // Language -> group -> variables (a group's variables in registration order).
    using OptionGroups = std::map<std::wstring, std::multimap<std::wstring, QM::SDK::IPreferenceVariable*>>;

    // Reads the standards and registers the options with the application's preference manager.
    CCFSettingsTab(QM::SDK::IApplication* pApp, ISemanticCodeFormater* pFormatter, CCFOptions* pOptions);
    ~CCFSettingsTab() override;

    std::wstring GetName() const override;
    void AddVariable(QM::SDK::IPreferenceVariable*) override {}
    void AddGroup(int, const std::wstring&) override {}
    void AddCustomControl(QM::SDK::IPFCustomControl*) override {}
    void AddLabel(const Win::RECT&, const std::wstring&, int) override {}
    void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) override;
    void DestroyControls() override;
    void SetDefaults() override;
    void CancelCustomControls() override;
    void ApplyCustomControls() override;
    void StoreEdits() override {}
    void Release() override { delete this; }
    void OrderByPosition() override {}

    // The user's actions, as the controls report them.
    void OnStandardSelected();
    void OnLanguageSelected();
    void OnSaveAs();
    void OnDelete();

    // Fills the grid with the options of the language, grouped; nothing for an unknown one.
    void FillGrid(const std::wstring& sLanguage);
    // Sets the current (and edited) value of every option the values hold a key for.
    void ApplyValues(const CFValues& values);
    // Every option's value (edited or current copy) by key.
    CFValues CollectValues(bool bEdited) const;
    // Shows the sample of the chosen language formatted with the values being edited, drawn
    // with the current tab size; nothing while a standard's values are being applied.
    void RefreshPreview();

    // The option variable of that key; null for a key that is no option.
    QM::SDK::IPreferenceVariable* GetVariable(const std::wstring& sKey) const;
    const OptionGroups& GetOptionGroups() const { return m_optionGroups; }
    CCFStandardsStore& GetStandards() { return m_standards; }
    CTypesCombo& GetStandardList() { return m_comboStandards; }
    CTypesCombo& GetLanguageList() { return m_comboLanguages; }
    CSaveDeleteStandardButton& GetSaveAsButton() { return m_btnSaveAs; }
    CSaveDeleteStandardButton& GetDeleteButton() { return m_btnDelete; }
    CFormatPreview& GetPreview() { return m_preview; }
    // The preview's samples by language entry, read from the program's "preview.xml" when
    // first wanted.
    std::map<std::wstring, std::wstring>& GetPreviewSamples();
    // Null while the page shows no controls.
    QM::SDK::IPreferencesPropertyList* GetPropertyList() const { return m_pPropertyList; }
    QM::SDK::IQMPropertyPage* GetPropertyPage() const { return m_pPropertyPage; }

private:
    void RegisterOptions();
    void ReadPreviewSamples();
    Win::CWnd* MainWindow() const;

    std::map<std::wstring, QM::SDK::IPreferenceVariable*> m_variables;
    QM::SDK::IApplication* m_pApp;
    OptionGroups m_optionGroups;
    QM::SDK::IQMPropertyPage* m_pPropertyPage = nullptr;
    QM::SDK::IPreferencesPropertyList* m_pPropertyList = nullptr;
    boost::signals2::scoped_connection m_gridCreated;
    Win::CFont m_fontPage;
    bool m_bFontCreated = false;
    CTypesCombo m_comboLanguages;
    CTypesCombo m_comboStandards;
    std::map<std::wstring, std::wstring> m_samples;
    bool m_bSamplesRead = false;
    CFormatPreview m_preview;
    CSaveDeleteStandardButton m_btnSaveAs;
    CSaveDeleteStandardButton m_btnDelete;
    CCFStandardsStore m_standards;
    ISemanticCodeFormater* m_pFormatter;
    CCFOptions* m_pOptions;
    bool m_bApplying = false;
};

} // namespace QM::SyntaxParser
