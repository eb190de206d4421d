#pragma once
// The one implementation of preference variables and their two description
// records (page control and property-grid row).

#include "Interface/SDK/IPreferenceVariable.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{

class CPreferenceVariable;

// How a generic preferences page shows the variable. A fresh record has every
// number and flag 0 and every text and list empty.
class CPrefViewInfo : public IVarViewInfo
{
public:
    explicit CPrefViewInfo(CPreferenceVariable* pOwner) : m_pOwner(pOwner) {}
    CPrefViewInfo(const CPrefViewInfo&) = delete;
    CPrefViewInfo& operator=(const CPrefViewInfo&) = delete;
    virtual ~CPrefViewInfo() = default;

    void SetCaption(const std::wstring& sCaption, int nCaptionAbove) override;
    void SetKind(int nKind) override;
    void SetRect(const Win::RECT& rc) override { m_rc = rc; }
    void SetControlWidth(int nWidth) override { m_nControlWidth = nWidth; }
    void SetBrowseFolder() override { m_bBrowseFolder = true; }
    void SetBrowseFile(const std::wstring& sDefaultExtension, const std::wstring& sFilter) override;
    std::wstring GetDefaultExtension() const override { return m_sDefaultExtension; }
    std::wstring GetFilter() const override { return m_sFilter; }
    void SetItems(const std::vector<std::wstring>& aItems, int nEditable) override;

    IPreferenceVariable* GetOwner() const override;
    std::wstring GetCaption() const override { return m_sCaption; }
    int GetCaptionAbove() const override { return m_nCaptionAbove; }
    int GetKind() const override { return m_nKind; }
    Win::RECT GetRect() const override { return m_rc; }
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
    CPreferenceVariable* m_pOwner;
    std::wstring m_sCaption;
    Win::RECT m_rc;
    int m_nControlWidth = 0;
    int m_nTabIndex = 0;
    bool m_bBrowseFolder = false;
    bool m_bBrowseFile = false;
    std::wstring m_sDefaultExtension;
    std::wstring m_sFilter;
    std::vector<std::wstring> m_aItems;
    int m_nEditable = 0;
    int m_nKind = 0;
    int m_nCaptionAbove = 0;
    int m_nMinimum = std::numeric_limits<int>::min();
    int m_nMaximum = std::numeric_limits<int>::max();
};

// How a property grid shows the variable.
class CPrefPropInfo : public IPropInfo
{
public:
    explicit CPrefPropInfo(CPreferenceVariable* pOwner) : m_pOwner(pOwner) {}
    CPrefPropInfo(const CPrefPropInfo&) = delete;
    CPrefPropInfo& operator=(const CPrefPropInfo&) = delete;
    virtual ~CPrefPropInfo() = default;

    void SetName(const std::wstring& sName) override;
    void SetBrowse(int nMode) override;
    void SetItems(const std::vector<std::wstring>& aItems, int nEditable) override;
    void SetDescription(const std::wstring& sDescription) override;
    void SetReadOnly() override { m_bReadOnly = true; }
    // A password variable is a secret: its owner is told, so the manager keeps the value in
    // the secret store instead of the settings.
    void SetPasswordChar(int nChar) override;
    void SetCheckBox() override { m_bCheckBox = true; }

    IPreferenceVariable* GetOwner() const override;
    std::wstring GetName() const override { return m_sName; }
    std::wstring GetDescription() const override { return m_sDescription; }
    bool IsBrowse() const override { return m_bBrowse; }
    int GetBrowseMode() const override { return m_nBrowseMode; }
    std::vector<std::wstring> GetItems() const override { return m_aItems; }
    int GetItemsEditable() const override { return m_nItemsEditable; }
    bool IsReadOnly() const override { return m_bReadOnly; }
    bool IsCheckBox() const override { return m_bCheckBox; }
    wchar_t GetPasswordChar() const override { return m_cPassword; }

private:
    CPreferenceVariable* m_pOwner;
    std::wstring m_sName;
    std::wstring m_sDescription;
    bool m_bBrowse = false;
    int m_nBrowseMode = 0;
    std::vector<std::wstring> m_aItems;
    int m_nItemsEditable = 0;
    bool m_bReadOnly = false;
    bool m_bCheckBox = false;
    wchar_t m_cPassword = 0;
};

class CPreferenceVariable : public IPreferenceVariable
{
public:
    // One copy of the value: all three representations side by side, so a
    // change of type never loses what another representation held.
    struct SValue
    {
        std::wstring m_sValue;
        int m_nValue = 0;
        SPrefColor m_color;
    };

    explicit CPreferenceVariable(const std::wstring& sName);
    CPreferenceVariable(const CPreferenceVariable&) = delete;
    CPreferenceVariable& operator=(const CPreferenceVariable&) = delete;
    ~CPreferenceVariable() override;

    void SetColor(const SPrefColor& value, bool bAsDefault = false, bool bEdit = false) override;
    void SetInt(int nValue, bool bAsDefault = false, bool bEdit = false) override;
    void SetString(const std::wstring& sValue, bool bAsDefault = false, bool bEdit = false) override;
    void SetUserData(int nData) override { m_nUserData = nData; }
    int GetUserData() const override { return m_nUserData; }
    std::wstring GetString(bool bEdited = false, bool bDefault = false) const override;
    int GetInt(bool bEdited = false, bool bDefault = false) const override;
    SPrefColor GetColor(bool bEdited = false, bool bDefault = false) const override;
    EPrefVarType GetType() const override { return m_vType; }
    // Made when first asked for: most variables are never shown on a page of their own, and the
    // program registers some 500 at every start.
    IVarViewInfo* GetViewInfo() override;
    IPropInfo* GetPropInfo() override;
    std::wstring GetName() const override { return m_sName; }
    std::wstring ToRegString() const override;
    void FromRegString(const std::wstring& sText, bool bEditOnly) override;
    void SetDefaultFromCurrent() override { m_default = m_current; }
    void EditDefault() override;
    void ResetToDefault() override;
    void DiscardEdit() override;
    void SetRuntimeOnly(bool bRuntimeOnly) override { m_bRuntimeOnly = bRuntimeOnly; }
    void Release() override;

    // Makes a pending edit current (only the representation of the variable's
    // type is compared and copied) and fires m_sigChanged. True when it changed
    // something; an untyped variable is never committed.
    bool CommitEdit();

    // A non-empty stored text was read: declared defaults no longer replace the value.
    bool IsLoaded() const { return m_bLoaded; }
    bool IsRuntimeOnly() const { return m_bRuntimeOnly; }
    // A password: kept in the secret store, never among the settings.
    bool IsSecret() const { return m_pPropInfo && m_pPropInfo->GetPasswordChar() != 0; }
    // Called once when the variable becomes a password (the manager reads the secret then).
    void SetSecretHandler(std::function<void(CPreferenceVariable*)> fnSecret) { m_fnSecret = std::move(fnSecret); }
    void OnMadeSecret()
    {
        if (m_fnSecret)
            m_fnSecret(this);
    }

private:
    const SValue& Copy(bool bEdited, bool bDefault) const;

    EPrefVarType m_vType = QM_PV_NONE;
    std::wstring m_sName;
    std::unique_ptr<CPrefViewInfo> m_pViewInfo;
    std::unique_ptr<CPrefPropInfo> m_pPropInfo;
    int m_nUserData = 3;
    SValue m_current;
    SValue m_default;
    SValue m_edited;
    bool m_bRuntimeOnly = false;
    bool m_bLoaded = false;
    std::function<void(CPreferenceVariable*)> m_fnSecret;
};

} // namespace QM::SDK
