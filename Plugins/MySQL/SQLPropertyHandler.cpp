#include "Plugins/MySQL/SQLPropertyHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"

namespace DbDesk
{

namespace
{

const wchar_t kPageName[] = L"SQL Connection";
const wchar_t kGroup[] = L"General";
const wchar_t* const kCaptions[] = {L"Alias", L"Host", L"Port", L"User name", L"Password"};

} // namespace

CSQLPropertyHandler::~CSQLPropertyHandler()
{
    m_aLinks.clear();
    sigPropertiesChanged.disconnect_all_slots();
    if (!m_pPage)
        return;
    // A bar still showing the page lets go of it first.
    if (QM::Base::IsAlive(m_pApplication))
        if (QM::SDK::IPropertyBar* pBar = Bar(); pBar && pBar->GetPage() == m_pPage)
            pBar->SetPage(nullptr);
    m_pPage->Release();
}

QM::SDK::IPropertyBar* CSQLPropertyHandler::Bar() const
{
    if (!m_pApplication)
        return nullptr;
    try
    {
        return m_pApplication->GetPropertyBar();
    }
    catch (const QM::Base::CException&)
    {
        // A host without a main frame has no property bar.
        return nullptr;
    }
}

void CSQLPropertyHandler::Init(QM::SDK::IApplication* pApplication)
{
    m_pApplication = pApplication;
    QM::SDK::IPropertyBar* pBar = Bar();
    m_pPage = pBar ? pBar->CreatePage(kPageName) : nullptr;
    QM::SDK::IASManager* pPrefs = pApplication ? pApplication->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    // In the page's order: alias, host, port, user name, password.
    for (int i = 0; i < kFieldCount; ++i)
    {
        QM::SDK::IPreferenceVariable* pVariable = pPrefs->RegisterVariable(kKeys[i]);
        if (!pVariable)
            continue;
        // Shown values only: the connection list keeps them, the password in the secret store.
        pVariable->SetRuntimeOnly(true);
        pVariable->SetString(std::wstring());
        if (QM::SDK::IPropInfo* pInfo = pVariable->GetPropInfo())
        {
            pInfo->SetName(kCaptions[i]);
            pInfo->SetDescription(std::wstring());
            if (i == kPassword)
                pInfo->SetPasswordChar(L'*');
        }
        m_aLinks.emplace_back(pVariable->m_sigChanged.connect(
            [this](QM::SDK::IPreferenceVariable*)
            {
                if (!m_bShowing)
                    NotifyChanged();
            }));
        m_apVariables[i] = pVariable;
        if (m_pPage)
            m_pPage->AddVariable(pVariable, kGroup);
    }
}

void CSQLPropertyHandler::ShowConnection(CSQLConnection* pConnection)
{
    if (!pConnection)
    {
        Clear();
        m_pConnection = nullptr;
        return;
    }
    const SSQLConnectionInfo& info = pConnection->m_info;
    const std::pair<EField, const std::wstring*> aValues[] = {
        {kUser, &info.UserName}, {kPassword, &info.Password}, {kHost, &info.Host},
        {kPort, &info.Port},     {kAlias, &info.Alias},
    };
    m_bShowing = true;
    for (const auto& [eField, pValue] : aValues)
        if (m_apVariables[eField])
            m_apVariables[eField]->SetString(*pValue);
    m_bShowing = false;
    m_pConnection = pConnection;
    // The rows follow their variables; a page the bar emptied gets its rows back.
    if (m_bCleared)
        if (QM::SDK::IPropertyBar* pBar = Bar(); pBar && m_pPage && pBar->GetPage() == m_pPage)
        {
            pBar->SetPage(m_pPage);
            m_bCleared = false;
        }
}

void CSQLPropertyHandler::Show()
{
    Select();
    if (QM::SDK::IPropertyBar* pBar = Bar())
        pBar->ShowPage(m_pPage);
}

void CSQLPropertyHandler::Select()
{
    if (QM::SDK::IPropertyBar* pBar = Bar(); pBar && m_pPage)
    {
        pBar->SetPage(m_pPage);
        m_bCleared = false;
    }
}

void CSQLPropertyHandler::Clear()
{
    if (QM::SDK::IPropertyBar* pBar = Bar())
    {
        pBar->Clear();
        m_bCleared = true;
    }
}

void CSQLPropertyHandler::NotifyChanged()
{
    sigPropertiesChanged();
}

std::wstring CSQLPropertyHandler::Value(EField eField) const
{
    QM::SDK::IPreferenceVariable* pVariable = m_apVariables[eField];
    return pVariable && pVariable->GetType() == QM::SDK::QM_PV_STRING ? pVariable->GetString()
                                                                      : std::wstring();
}

CSQLConnection* CSQLPropertyHandler::GetInfo(SSQLConnectionInfo& info)
{
    info = SSQLConnectionInfo();
    info.Alias = Value(kAlias);
    info.Host = Value(kHost);
    info.Password = Value(kPassword);
    info.Port = Value(kPort);
    info.UserName = Value(kUser);
    return m_pConnection;
}

} // namespace DbDesk
