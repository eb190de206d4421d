#pragma once
// The generic preferences page: what components put on a page through the
// preference manager (variables, group frames, free labels, custom controls),
// in the order they put it there.
//
// When the dialog shows the page, CreateControls makes one set of page
// controls per variable (check box, edit with spin or browse button, lists),
// the group frames and the labels, then the custom controls; StoreEdits writes
// the controls into the variables' edited copies; DestroyControls removes them.

#include "Interface/SDK/IPreferenceTab.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class CPFControl;

class CPreferenceTab : public IPreferenceTab
{
public:
    // A group frame; bottom -1 reaches to the bottom of the page.
    struct SGroup
    {
        int m_nTop = 0;
        std::wstring m_sCaption;
        int m_nBottom = -1;
    };

    // A free text.
    struct SLabel
    {
        Win::RECT m_rc;
        std::wstring m_sText;
        int m_nAutoWidth = 0;
    };

    // The manager names the page with the translated path.
    explicit CPreferenceTab(const std::wstring& sName) : m_sName(sName) {}
    CPreferenceTab(const CPreferenceTab&) = delete;
    CPreferenceTab& operator=(const CPreferenceTab&) = delete;
    ~CPreferenceTab() override;

    std::wstring GetName() const override { return m_sName; }
    void AddVariable(IPreferenceVariable* pVariable) override;
    void AddGroup(int nTop, const std::wstring& sCaption) override;
    void AddCustomControl(IPFCustomControl* pControl) override;
    void AddLabel(const Win::RECT& rc, const std::wstring& sText, int nAutoWidth) override;
    void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) override;
    void DestroyControls() override;
    void SetDefaults() override;
    void CancelCustomControls() override;
    void ApplyCustomControls() override;
    // Raises CPrefValueError, after every other control stored, when a number lies outside
    // its variable's limits; that number is not stored.
    void StoreEdits() override;
    void Release() override;
    void OrderByPosition() override;

    const std::vector<IPreferenceVariable*>& GetVariables() const { return m_aVariables; }
    const std::vector<SGroup>& GetGroups() const { return m_aGroups; }
    const std::vector<SLabel>& GetLabels() const { return m_aLabels; }
    const std::vector<IPFCustomControl*>& GetCustomControls() const { return m_aCustomControls; }
    bool IsOrdered() const { return m_bOrdered; }
    // The controls of the current showing, in creation order.
    const std::vector<CPFControl*>& GetControls() const { return m_aControls; }

private:
    std::wstring m_sName;
    std::vector<IPreferenceVariable*> m_aVariables;
    std::vector<SGroup> m_aGroups;
    std::vector<SLabel> m_aLabels;
    std::vector<IPFCustomControl*> m_aCustomControls;
    std::vector<CPFControl*> m_aControls;
    bool m_bOrdered = false;
};

} // namespace QM::SDK
