#pragma once
// For tests of any deliverable: a preference store that keeps variables in memory. Variables
// keep the three copies the interface documents (current, default, edited) for the three types,
// raise their signals as the host's do, and are registered once per name; pages record what is
// put on them and make no windows. A component whose preferences are registered here reads the
// same defaults as in the running program.

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::Testing
{

class CFakePrefViewInfo final : public QM::SDK::IVarViewInfo
{
public:
    explicit CFakePrefViewInfo(QM::SDK::IPreferenceVariable* pOwner) : m_pOwner(pOwner) {}

    void SetCaption(const std::wstring& sCaption, int nCaptionAbove) override
    {
        m_sCaption = sCaption;
        m_nCaptionAbove = nCaptionAbove;
    }
    void SetKind(int nKind) override { m_nKind = nKind; }
    void SetRect(const Win::RECT& rc) override { m_rect = rc; }
    void SetControlWidth(int nWidth) override { m_nControlWidth = nWidth; }
    void SetBrowseFolder() override { m_bBrowseFolder = true; }
    void SetBrowseFile(const std::wstring& sDefaultExtension, const std::wstring& sFilter) override
    {
        m_bBrowseFile = true;
        m_sExtension = sDefaultExtension;
        m_sFilter = sFilter;
    }
    std::wstring GetDefaultExtension() const override { return m_sExtension; }
    std::wstring GetFilter() const override { return m_sFilter; }
    void SetItems(const std::vector<std::wstring>& aItems, int nEditable) override
    {
        m_aItems = aItems;
        m_nEditable = nEditable;
    }
    QM::SDK::IPreferenceVariable* GetOwner() const override { return m_pOwner; }
    std::wstring GetCaption() const override { return m_sCaption; }
    int GetCaptionAbove() const override { return m_nCaptionAbove; }
    int GetKind() const override { return m_nKind; }
    Win::RECT GetRect() const override { return m_rect; }
    int GetControlWidth() const override { return m_nControlWidth; }
    int GetTabIndex() const override { return m_nTabIndex; }
    void SetTabIndex(int nIndex) override { m_nTabIndex = nIndex; }
    bool IsBrowseFolder() const override { return m_bBrowseFolder; }
    bool IsBrowseFile() const override { return m_bBrowseFile; }
    std::vector<std::wstring> GetItems() const override { return m_aItems; }
    int GetEditable() const override { return m_nEditable; }
    void SetLimits(int nMinimum, int nMaximum) override
    {
        m_nMinimum = nMinimum;
        m_nMaximum = nMaximum;
    }
    int GetMinimum() const override { return m_nMinimum; }
    int GetMaximum() const override { return m_nMaximum; }

private:
    QM::SDK::IPreferenceVariable* m_pOwner;
    std::wstring m_sCaption;
    int m_nCaptionAbove = 0;
    int m_nKind = -1;
    Win::RECT m_rect{};
    int m_nControlWidth = 0;
    int m_nTabIndex = 0;
    bool m_bBrowseFolder = false;
    bool m_bBrowseFile = false;
    std::wstring m_sExtension;
    std::wstring m_sFilter;
    std::vector<std::wstring> m_aItems;
    int m_nEditable = 0;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
};

class CFakePrefVariable final : public QM::SDK::IPreferenceVariable
{
public:
    explicit CFakePrefVariable(std::wstring sName) : m_sName(std::move(sName)), m_view(this) {}

    void SetColor(const QM::SDK::SPrefColor& value, bool bAsDefault = false, bool bEdit = false) override;
    void SetInt(int nValue, bool bAsDefault = false, bool bEdit = false) override;
    void SetString(const std::wstring& sValue, bool bAsDefault = false, bool bEdit = false) override;
    void SetUserData(int nData) override { m_nUserData = nData; }
    int GetUserData() const override { return m_nUserData; }
    std::wstring GetString(bool bEdited = false, bool bDefault = false) const override;
    int GetInt(bool bEdited = false, bool bDefault = false) const override;
    QM::SDK::SPrefColor GetColor(bool bEdited = false, bool bDefault = false) const override;
    QM::SDK::EPrefVarType GetType() const override { return m_eType; }
    QM::SDK::IVarViewInfo* GetViewInfo() override { return &m_view; }
    QM::SDK::IPropInfo* GetPropInfo() override { return nullptr; }
    std::wstring GetName() const override { return m_sName; }
    std::wstring ToRegString() const override;
    void FromRegString(const std::wstring&, bool) override {}
    void SetDefaultFromCurrent() override { m_default = m_current; }
    void EditDefault() override;
    void ResetToDefault() override;
    void DiscardEdit() override { m_edited = m_current; }
    void SetRuntimeOnly(bool bRuntimeOnly) override { m_bRuntimeOnly = bRuntimeOnly; }
    void Release() override {}

private:
    struct SValue
    {
        int nValue = 0;
        std::wstring sValue;
        QM::SDK::SPrefColor color;
    };
    template <class Fn> void Set(QM::SDK::EPrefVarType eType, bool bAsDefault, bool bEdit, Fn&& fnAssign);
    const SValue& Copy(bool bEdited, bool bDefault) const
    {
        return bEdited ? m_edited : bDefault ? m_default : m_current;
    }

    std::wstring m_sName;
    CFakePrefViewInfo m_view;
    QM::SDK::EPrefVarType m_eType = QM::SDK::QM_PV_NONE;
    SValue m_current;
    SValue m_default;
    SValue m_edited;
    int m_nUserData = 0;
    bool m_bRuntimeOnly = false;
};

class CFakePrefTab final : public QM::SDK::IPreferenceTab
{
public:
    explicit CFakePrefTab(std::wstring sName) : m_sName(std::move(sName)) {}
    std::wstring GetName() const override { return m_sName; }
    void AddVariable(QM::SDK::IPreferenceVariable* pVariable) override { m_aVariables.push_back(pVariable); }
    void AddGroup(int, const std::wstring&) override {}
    void AddCustomControl(QM::SDK::IPFCustomControl*) override {}
    void AddLabel(const Win::RECT&, const std::wstring&, int) override {}
    void CreateControls(Win::CWnd*, std::vector<Win::CWnd*>&) override {}
    void DestroyControls() override {}
    void SetDefaults() override {}
    void CancelCustomControls() override {}
    void ApplyCustomControls() override {}
    void StoreEdits() override {}
    void OrderByPosition() override {}
    void Release() override {}

    const std::vector<QM::SDK::IPreferenceVariable*>& Variables() const { return m_aVariables; }

private:
    std::wstring m_sName;
    std::vector<QM::SDK::IPreferenceVariable*> m_aVariables;
};

class CFakeASManager : public QM::SDK::IASManager
{
public:
    CFakeASManager();
    ~CFakeASManager() override;

    QM::SDK::IPreferenceVariable* GetVariable(const std::wstring& sName) override;
    QM::SDK::IPreferenceVariable* RegisterVariable(const std::wstring& sName) override;
    QM::SDK::IPreferenceVariable* CreateVariable(const std::wstring& sName) override;
    QM::SDK::IPreferenceVariable* AddColorVariable(const std::wstring& sName, const std::wstring& sGroup,
                                                   const QM::SDK::SPrefColor& color, int nEditable) override;
    QM::SDK::IPreferenceTab* GetPreferenceTab(const std::wstring& sPath) override;
    QM::SDK::IPreferenceTab* AddPreferenceTab(const std::wstring& sPath) override;
    void AddCustomPreferenceTab(QM::SDK::IPreferenceTab*) override {}
    QM::SDK::IHelpSettings* CreateHelpSettings(const std::wstring&, int, const std::wstring&) override
    {
        return nullptr;
    }
    QM::SDK::IHelpSettings* GetHelpSettings(const std::wstring&) override { return nullptr; }
    QM::SDK::IPreferenceVariable* AddCheckBoxVariable(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                      int nDefault, const std::wstring& sCaption,
                                                      const Win::RECT& rc) override;
    QM::SDK::IPreferenceVariable* AddTextVariable(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                  const std::wstring& sDefault, const std::wstring& sCaption,
                                                  const Win::RECT& rc, bool bPassword) override;
    QM::SDK::IPreferenceVariable* AddNumberVariable(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                    int nDefault, const std::wstring& sCaption,
                                                    const Win::RECT& rc) override;
    QM::SDK::IPreferenceVariable* AddColorComboVariable(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                        Win::COLORREF crDefault, const std::wstring& sCaption,
                                                        const Win::RECT& rc) override;
    QM::SDK::IPreferenceVariable* AddFileVariable(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                  const std::wstring& sDefault, const std::wstring& sCaption,
                                                  const Win::RECT& rc, const std::wstring* pExtension,
                                                  const std::wstring* pFilter) override;
    QM::SDK::IPreferenceVariable* AddComboVariable(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                   const std::vector<std::wstring>& aItems,
                                                   const std::wstring& sDefault, const Win::RECT& rc,
                                                   int nEditable) override;
    QM::SDK::IPreferencesPropertyList* CreatePropertyList(QM::SDK::IPreferenceTab*, const Win::RECT&) override
    {
        return nullptr;
    }
    std::vector<QM::SDK::IPreferenceTab*> GetPreferenceTabs() override;
    void ApplyAll() override {}
    void Reserved() override {}
    void SaveAll() override {}
    QM::SDK::IColorSettings* GetColorSettings() override { return nullptr; }
    int ShowPreferences(const std::wstring&) override { return 0; }

private:
    // A registered variable with its caption and place on the page.
    QM::SDK::IPreferenceVariable* Place(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab, int nKind,
                                        const std::wstring& sCaption, const Win::RECT& rc);

    std::map<std::wstring, std::unique_ptr<CFakePrefVariable>> m_variables;
    std::vector<std::unique_ptr<CFakePrefVariable>> m_unregistered;
    std::vector<std::pair<std::wstring, std::unique_ptr<CFakePrefTab>>> m_tabs;
};

} // namespace QM::Testing
