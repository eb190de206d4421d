#pragma once
// The generic preferences page: what components put on a page through the
// preference manager (variables, group frames, free labels, custom controls),
// in the order they put it there.
//
// The page keeps the record and does everything that needs no window: it
// orders its variables, resets them to their defaults and drives its custom
// controls. The controls made for the variables themselves belong to the page
// controls of the preferences dialog; until they exist, CreateControls makes
// only the custom controls, with the identifiers they will keep.

#include "Interface/SDK/IPreferenceTab.h"

#include <string>
#include <vector>

namespace QM::SDK
{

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
    ~CPreferenceTab() override = default;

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
    void StoreEdits() override;
    void Release() override;
    void OrderByPosition() override;

    const std::vector<IPreferenceVariable*>& GetVariables() const { return m_aVariables; }
    const std::vector<SGroup>& GetGroups() const { return m_aGroups; }
    const std::vector<SLabel>& GetLabels() const { return m_aLabels; }
    const std::vector<IPFCustomControl*>& GetCustomControls() const { return m_aCustomControls; }
    bool IsOrdered() const { return m_bOrdered; }

private:
    std::wstring m_sName;
    std::vector<IPreferenceVariable*> m_aVariables;
    std::vector<SGroup> m_aGroups;
    std::vector<SLabel> m_aLabels;
    std::vector<IPFCustomControl*> m_aCustomControls;
    bool m_bOrdered = false;
};

} // namespace QM::SDK
