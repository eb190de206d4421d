#pragma once
// The "Context Help/Settings" page: the help topics in a sorted list, and for
// the selected topic its source (web site or online library; the local help
// file and the local library of Windows are not shown) and documentation
// language. The controls hold the
// choice of the selected topic only; it reaches the topic's record when the
// page stores its edits (leaving the page, closing the dialog, OK, Apply,
// browsing), and the settings store with the next OK or Apply.

#include "Interface/SDK/IPreferenceTab.h"
#include "Quillmere/Preferences/HotkeyTab.h"

#include <vector>

namespace QM::SDK
{

class IHelpSettings;
class CHelpSettings;

// A radio or push button of the page that fires its signal when clicked.
class CHTGroupBtn : public CClickButton
{
};

// The topic list; fires its signal when the selection changes.
class CHelpTopicsLst : public CSignalListBox
{
};

class CHelpTab : public IPreferenceTab
{
public:
    CHelpTab();
    ~CHelpTab() override;

    // The records to show; set before each opening of the dialog.
    void SetHelpSettings(const std::vector<CHelpSettings*>& aSettings) { m_vSettings = aSettings; }

    std::wstring GetName() const override;
    void AddVariable(IPreferenceVariable*) override;
    void AddGroup(int, const std::wstring&) override;
    void AddCustomControl(IPFCustomControl*) override;
    void AddLabel(const Win::RECT&, const std::wstring&, int) override;
    void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) override;
    void DestroyControls() override;
    // Every topic back to its default source and no help file; the languages stay.
    void SetDefaults() override;
    void CancelCustomControls() override {}
    void ApplyCustomControls() override { StoreEdits(); }
    void StoreEdits() override;
    void Release() override { delete this; }
    void OrderByPosition() override {}

    void RefreshFromSelection();
    void SelectWeb() { Select(m_btnWeb); }
    void SelectChm() { Select(m_btnChm); }
    void SelectLocalMsdn() { Select(m_btnLocalMsdn); }
    void SelectOnlineMsdn() { Select(m_btnOnlineMsdn); }
    void Browse();

    // For tests and the page's users.
    CHelpTopicsLst& GetTopics() { return m_listTopics; }
    CHTGroupBtn& GetWebButton() { return m_btnWeb; }
    CHTGroupBtn& GetChmButton() { return m_btnChm; }
    CHTGroupBtn& GetLocalMsdnButton() { return m_btnLocalMsdn; }
    CHTGroupBtn& GetOnlineMsdnButton() { return m_btnOnlineMsdn; }
    CHTGroupBtn& GetBrowseButton() { return m_btnBrowse; }
    Win::CEdit& GetPathEdit() { return m_editPath; }
    Win::CComboBox& GetLanguageCombo() { return m_comboLanguage; }

private:
    CHelpSettings* Selected() const;
    void Select(CHTGroupBtn& button);
    void SelectSource(int nSources);
    void LoadFromSettings(CHelpSettings* pSettings);
    void ApplyToSettings(CHelpSettings* pSettings);

    std::vector<CHelpSettings*> m_vSettings;
    std::vector<CPFControl*> m_vFrames;
    CHelpTopicsLst m_listTopics;
    Win::CStatic m_staticTopics;
    CHTGroupBtn m_btnWeb;
    CHTGroupBtn m_btnChm;
    CHTGroupBtn m_btnLocalMsdn;
    CHTGroupBtn m_btnOnlineMsdn;
    Win::CEdit m_editPath;
    CHTGroupBtn m_btnBrowse;
    Win::CStatic m_staticLanguage;
    Win::CComboBox m_comboLanguage;
};

} // namespace QM::SDK
