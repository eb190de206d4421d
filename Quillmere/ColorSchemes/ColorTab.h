#pragma once
// The "Editor/Colors" preferences page: the colour groups (one per language),
// the colour variables of the chosen group, a foreground and a background
// colour list and Bold, Italic and Underline for the chosen variable, the
// group's live preview, and the colour schemes with "Save As..." and "Delete".
//
// Lists and check boxes write into the variables' edited copies at once; the
// preview shows them. Choosing a scheme applies it at once (Cancel does not
// undo that). Apply and OK save the edited values into the chosen scheme and
// apply it; Cancel throws the page's pending edits away; Default goes back to
// the chosen scheme's built-in values, or to the defaults.

#include "Interface/SDK/IPreferenceTab.h"
#include "Quillmere/ColorSchemes/ColorGroups.h"
#include "Quillmere/ColorSchemes/ColorPreview.h"
#include "Quillmere/PrefControls/PageControls.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class IASManager;
class CColorSettings;

class CSchemeCombo : public CSignalComboBox
{
};
class CGroupCombo : public CSignalComboBox
{
};
// The variables of the chosen group, sorted by name.
class CVarsListBox : public CSignalListBox
{
};
class CSaveAsButton : public CClickButton
{
};

// Asks for the name of a new scheme.
class CNewSchemeDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT IDC_NAME = 1031;
    static constexpr Win::UINT IDC_LABEL = 1050;

    explicit CNewSchemeDlg(Win::CWnd* pParent = nullptr);
    // The name typed, once the dialog ended with OK.
    const std::wstring& GetName() const { return m_sName; }

protected:
    bool OnInitDialog() override;
    // A name that cannot name a file is refused with a message; the dialog stays open.
    void OnOK() override;

private:
    std::wstring m_sName;
};

class CColorTab : public IPreferenceTab
{
public:
    CColorTab(IASManager* pManager, CColorSettings* pSettings);
    ~CColorTab() override;

    std::wstring GetName() const override;
    void AddVariable(IPreferenceVariable*) override {}
    void AddGroup(int, const std::wstring&) override {}
    void AddCustomControl(IPFCustomControl*) override {}
    // Raises QM::Base::CNotImplementedYetError.
    void AddLabel(const Win::RECT&, const std::wstring&, int) override;
    void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) override;
    void DestroyControls() override;
    void SetDefaults() override;
    void CancelCustomControls() override;
    void ApplyCustomControls() override;
    void StoreEdits() override {}
    void Release() override { delete this; }
    void OrderByPosition() override {}

    // The variable joins the group of that name, which is made when new.
    virtual void AddGroupVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup);
    // Raises QM::Base::CNotImplementedYetError.
    virtual void Reserved();

    void SetGroupCaption(const std::wstring& sGroup, const std::wstring& sCaption);
    void SetSample(const std::vector<SColorSample>& aSamples, const std::wstring& sGroup);
    const std::vector<SColorGroup>& GetGroups() const { return m_aGroups; }

    // The user's actions, as the controls report them.
    void OnSchemeSelected();
    void OnGroupSelected();
    void OnItemSelected();
    void OnSaveAs();
    void OnDelete();
    void OnPreviewPick(IPreferenceVariable* pVariable);
    void ToggleStyle(int nBit);

    // For the page's users and tests.
    CSchemeCombo& GetSchemeList() { return m_comboSchemes; }
    CGroupCombo& GetGroupList() { return m_comboGroups; }
    CVarsListBox& GetVariableList() { return m_listVars; }
    CPFColorCombo& GetForeList() { return m_comboFore; }
    CPFColorCombo& GetBackList() { return m_comboBack; }
    Win::CStatic& GetForeLabel() { return m_staticFore; }
    Win::CStatic& GetBackLabel() { return m_staticBack; }
    CSaveAsButton& GetSaveAsButton() { return m_btnSaveAs; }
    CSaveAsButton& GetDeleteButton() { return m_btnDelete; }
    CSaveAsButton& GetBoldButton() { return m_btnBold; }
    CSaveAsButton& GetItalicButton() { return m_btnItalic; }
    CSaveAsButton& GetUnderlineButton() { return m_btnUnderline; }
    // The preview, with every sample given so far.
    CColorPreview& GetPreview();
    // The variable the lists are bound to (the selected entry's), or null.
    IPreferenceVariable* GetChosenVariable() const;

private:
    void FillVariables();
    void ItemChanged();
    void UpdateStyleChecks();
    void ApplyStyle();
    void ShowEditedColors();
    // After a scheme was applied: the lists and the preview show its values.
    void ShowSchemeValues();
    // The group shown under the group list's text (with several, the last one).
    const SColorGroup* GroupOfCaption(const std::wstring& sCaption) const;
    void SelectCurrentScheme();
    void EnableDelete();

    IASManager* m_pManager;
    CColorSettings* m_pSettings;
    Win::CFont m_fontPage;
    CSchemeCombo m_comboSchemes;
    Win::CStatic m_staticScheme;
    CSaveAsButton m_btnSaveAs;
    CSaveAsButton m_btnDelete;
    std::vector<SColorGroup> m_aGroups;
    std::vector<CPFControl*> m_vControls;
    CGroupCombo m_comboGroups;
    Win::CStatic m_staticGroup;
    Win::CStatic m_staticItems;
    CVarsListBox m_listVars;
    CPFColorCombo m_comboFore;
    CPFColorCombo m_comboBack;
    Win::CStatic m_staticFore;
    Win::CStatic m_staticBack;
    CSaveAsButton m_btnBold;
    CSaveAsButton m_btnItalic;
    CSaveAsButton m_btnUnderline;
    int m_nStyle = 0;
    bool m_bReady = false;
    CColorPreview m_preview;
};

} // namespace QM::SDK
