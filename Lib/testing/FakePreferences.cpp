#include "Lib/testing/FakePreferences.h"

#include "Interface/Base/Exception.h"

#include <algorithm>

namespace QM::Testing
{

template <class Fn>
void CFakePrefVariable::Set(QM::SDK::EPrefVarType eType, bool bAsDefault, bool bEdit, Fn&& fnAssign)
{
    if (bEdit)
    {
        fnAssign(m_edited);
        m_sigEditChanged(this);
        return;
    }
    if (bAsDefault)
        fnAssign(m_default);
    fnAssign(m_current);
    fnAssign(m_edited);
    m_eType = eType;
    m_sigChanged(this);
}

void CFakePrefVariable::SetColor(const QM::SDK::SPrefColor& value, bool bAsDefault, bool bEdit)
{
    Set(QM::SDK::QM_PV_COLOR, bAsDefault, bEdit, [&](SValue& v) { v.color = value; });
}

void CFakePrefVariable::SetInt(int nValue, bool bAsDefault, bool bEdit)
{
    Set(QM::SDK::QM_PV_INT, bAsDefault, bEdit, [&](SValue& v) { v.nValue = nValue; });
}

void CFakePrefVariable::SetString(const std::wstring& sValue, bool bAsDefault, bool bEdit)
{
    Set(QM::SDK::QM_PV_STRING, bAsDefault, bEdit, [&](SValue& v) { v.sValue = sValue; });
}

std::wstring CFakePrefVariable::GetString(bool bEdited, bool bDefault) const
{
    if (m_eType != QM::SDK::QM_PV_STRING)
        throw QM::Base::CWorkError(L"Not a string variable", __LINE__, __FILE__);
    return Copy(bEdited, bDefault).sValue;
}

int CFakePrefVariable::GetInt(bool bEdited, bool bDefault) const
{
    return Copy(bEdited, bDefault).nValue;
}

QM::SDK::SPrefColor CFakePrefVariable::GetColor(bool bEdited, bool bDefault) const
{
    return Copy(bEdited, bDefault).color;
}

std::wstring CFakePrefVariable::ToRegString() const
{
    if (m_bRuntimeOnly)
        return L"RUNTIME:";
    switch (m_eType)
    {
    case QM::SDK::QM_PV_STRING:
        return m_current.sValue;
    case QM::SDK::QM_PV_INT:
        return L"INT:" + std::to_wstring(m_current.nValue);
    case QM::SDK::QM_PV_COLOR:
        return L"COLOR:" + std::to_wstring(m_current.color.m_crFore) + L":" + std::to_wstring(m_current.color.m_crBack);
    default:
        throw QM::Base::CCriticalError(std::string("untyped variable"), __LINE__, __FILE__);
    }
}

void CFakePrefVariable::EditDefault()
{
    m_edited = m_default;
    m_sigEditChanged(this);
}

void CFakePrefVariable::ResetToDefault()
{
    m_current = m_edited = m_default;
    m_sigChanged(this);
    m_sigEditChanged(this);
}

CFakeASManager::CFakeASManager() = default;
CFakeASManager::~CFakeASManager() = default;

QM::SDK::IPreferenceVariable* CFakeASManager::GetVariable(const std::wstring& sName)
{
    const auto it = m_variables.find(sName);
    return it == m_variables.end() ? nullptr : it->second.get();
}

QM::SDK::IPreferenceVariable* CFakeASManager::RegisterVariable(const std::wstring& sName)
{
    auto& p = m_variables[sName];
    if (!p)
        p = std::make_unique<CFakePrefVariable>(sName);
    return p.get();
}

QM::SDK::IPreferenceVariable* CFakeASManager::CreateVariable(const std::wstring& sName)
{
    m_unregistered.push_back(std::make_unique<CFakePrefVariable>(sName));
    return m_unregistered.back().get();
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddColorVariable(const std::wstring& sName, const std::wstring&,
                                                               const QM::SDK::SPrefColor& color, int nEditable)
{
    QM::SDK::IPreferenceVariable* pVar = RegisterVariable(sName);
    pVar->SetColor(color, true);
    pVar->SetUserData(nEditable);
    return pVar;
}

QM::SDK::IPreferenceTab* CFakeASManager::GetPreferenceTab(const std::wstring& sPath)
{
    const auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const auto& tab) { return tab.first == sPath; });
    return it == m_tabs.end() ? nullptr : it->second.get();
}

QM::SDK::IPreferenceTab* CFakeASManager::AddPreferenceTab(const std::wstring& sPath)
{
    if (QM::SDK::IPreferenceTab* pTab = GetPreferenceTab(sPath))
        return pTab;
    m_tabs.emplace_back(sPath, std::make_unique<CFakePrefTab>(sPath));
    return m_tabs.back().second.get();
}

std::vector<QM::SDK::IPreferenceTab*> CFakeASManager::GetPreferenceTabs()
{
    std::vector<QM::SDK::IPreferenceTab*> aTabs;
    for (auto& tab : m_tabs)
        aTabs.push_back(tab.second.get());
    return aTabs;
}

QM::SDK::IPreferenceVariable* CFakeASManager::Place(const std::wstring& sName, QM::SDK::IPreferenceTab* pTab,
                                                    int nKind, const std::wstring& sCaption, const Win::RECT& rc)
{
    QM::SDK::IPreferenceVariable* pVar = RegisterVariable(sName);
    pVar->GetViewInfo()->SetKind(nKind);
    pVar->GetViewInfo()->SetCaption(sCaption, 0);
    pVar->GetViewInfo()->SetRect(rc);
    if (pTab)
        pTab->AddVariable(pVar);
    return pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddCheckBoxVariable(const std::wstring& sName,
                                                                  QM::SDK::IPreferenceTab* pTab, int nDefault,
                                                                  const std::wstring& sCaption, const Win::RECT& rc)
{
    QM::SDK::IPreferenceVariable* pVar = Place(sName, pTab, QM::SDK::PrefViewCheckBox, sCaption, rc);
    pVar->SetInt(nDefault, true);
    return pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddTextVariable(const std::wstring& sName,
                                                              QM::SDK::IPreferenceTab* pTab,
                                                              const std::wstring& sDefault,
                                                              const std::wstring& sCaption, const Win::RECT& rc,
                                                              bool)
{
    QM::SDK::IPreferenceVariable* pVar = Place(sName, pTab, QM::SDK::PrefViewEdit, sCaption, rc);
    pVar->SetString(sDefault, true);
    return pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddNumberVariable(const std::wstring& sName,
                                                                QM::SDK::IPreferenceTab* pTab, int nDefault,
                                                                const std::wstring& sCaption, const Win::RECT& rc)
{
    QM::SDK::IPreferenceVariable* pVar = Place(sName, pTab, QM::SDK::PrefViewEdit, sCaption, rc);
    pVar->SetInt(nDefault, true);
    return pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddColorComboVariable(const std::wstring& sName,
                                                                    QM::SDK::IPreferenceTab* pTab,
                                                                    Win::COLORREF crDefault,
                                                                    const std::wstring& sCaption,
                                                                    const Win::RECT& rc)
{
    QM::SDK::IPreferenceVariable* pVar = Place(sName, pTab, QM::SDK::PrefViewColorList, sCaption, rc);
    QM::SDK::SPrefColor color;
    color.m_dwFlags = QM::SDK::PrefColorBackTransparent;
    color.m_crFore = crDefault;
    pVar->SetColor(color, true);
    return pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddFileVariable(const std::wstring& sName,
                                                              QM::SDK::IPreferenceTab* pTab,
                                                              const std::wstring& sDefault,
                                                              const std::wstring& sCaption, const Win::RECT& rc,
                                                              const std::wstring* pExtension,
                                                              const std::wstring* pFilter)
{
    QM::SDK::IPreferenceVariable* pVar = Place(sName, pTab, QM::SDK::PrefViewEdit, sCaption, rc);
    if (pExtension || pFilter)
        pVar->GetViewInfo()->SetBrowseFile(pExtension ? *pExtension : L"", pFilter ? *pFilter : L"");
    else
        pVar->GetViewInfo()->SetBrowseFolder();
    pVar->SetString(sDefault, true);
    return pVar;
}

QM::SDK::IPreferenceVariable* CFakeASManager::AddComboVariable(const std::wstring& sName,
                                                               QM::SDK::IPreferenceTab* pTab,
                                                               const std::vector<std::wstring>& aItems,
                                                               const std::wstring& sDefault, const Win::RECT& rc,
                                                               int nEditable)
{
    QM::SDK::IPreferenceVariable* pVar = Place(sName, pTab, QM::SDK::PrefViewItemList, L"", rc);
    pVar->GetViewInfo()->SetItems(aItems, nEditable);
    pVar->SetString(sDefault, true);
    return pVar;
}

} // namespace QM::Testing
