#include "Stepper/Components/DebugStarter/DebugStarter.h"

#include "Stepper/Components/StepperSettings/IStepperSettings.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Win/CodePage.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <algorithm>
#include <cwctype>

namespace QM::Stepper
{

namespace
{

// RFC 3986: unreserved characters stay, every other byte of the UTF-8 form is escaped.
std::wstring PercentEncodeSegment(std::wstring_view sSegment)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring sOut;
    for (unsigned char c : Win::ToUtf8(sSegment))
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
            sOut += wchar_t(c);
        else
        {
            sOut += L'%';
            sOut += wchar_t(kHex[c >> 4]);
            sOut += wchar_t(kHex[c & 0xF]);
        }
    }
    return sOut;
}

// The path below the folder (which holds it), "/" between its percent-encoded segments.
std::wstring RelativeUrlPath(const std::wstring& sPath, const std::wstring& sFolder)
{
    const std::wstring sFile = Win::Path::Normalize(sPath);
    const std::wstring sBase = Win::Path::Normalize(sFolder);
    std::wstring_view rest(sFile);
    rest.remove_prefix(std::min(rest.size(), sBase.size()));
    std::wstring sOut;
    std::size_t nAt = 0;
    while (nAt <= rest.size())
    {
        const std::size_t nEnd = std::min(rest.find(L'/', nAt), rest.size());
        if (nEnd > nAt)
        {
            if (!sOut.empty())
                sOut += L'/';
            sOut += PercentEncodeSegment(rest.substr(nAt, nEnd - nAt));
        }
        nAt = nEnd + 1;
    }
    return sOut;
}

bool EndsWithSlash(const std::wstring& s)
{
    return !s.empty() && (s.back() == L'/' || s.back() == L'\\');
}

} // namespace

void CDebugStarter::Initialize(CVarReceivier* pSession, QM::SDK::IApplication* pApp, IStepperSettings* pSettings,
                               IStepperPreparative* pPreparative)
{
    m_pSession = pSession;
    m_pApp = pApp;
    m_pSettings = pSettings;
    m_pPreparative = pPreparative;
}

std::wstring CDebugStarter::PreferenceText(const std::wstring& sName, bool* pExists)
{
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    QM::SDK::IPreferenceVariable* pVariable = pPrefs ? pPrefs->GetVariable(sName) : nullptr;
    if (pExists)
        *pExists = pVariable != nullptr;
    return pVariable ? pVariable->GetString() : std::wstring();
}

std::wstring CDebugStarter::GetUrlForFile(const std::wstring& sPath)
{
    const std::wstring sVirtualFolder = m_pSettings ? m_pSettings->GetVirtualFolder() : std::wstring();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    const std::wstring sProjectFile = pProject ? pProject->GetProjectFilePath() : std::wstring();
    const std::wstring sProjectFolder = sProjectFile.empty() ? std::wstring() : Win::Path::Folder(sProjectFile);
    const std::wstring sHostUrl = m_pSettings ? m_pSettings->GetVirtualHostUrl() : std::wstring();
    if (!sProjectFolder.empty() && Win::PathIsInFolder(sPath, sProjectFolder))
    {
        std::wstring sUrl = PreferenceText(L"PM_URL");
        if (sUrl.empty())
            sUrl = sHostUrl;
        else if (!EndsWithSlash(sUrl))
            sUrl += L'/';
        return sUrl + RelativeUrlPath(sPath, sProjectFolder);
    }
    if (Win::PathIsInFolder(sPath, sVirtualFolder))
        return sHostUrl + RelativeUrlPath(sPath, sVirtualFolder);
    throw CStepperPreparativeExeption(sProjectFolder.empty() ? L"File path must starts with " + sVirtualFolder
                                                             : L"File path must starts with " + sProjectFolder +
                                                                   L" or with " + sVirtualFolder,
                                      __LINE__, __FILE__);
}

bool CDebugStarter::IsWebAddress(const std::wstring& sUrl)
{
    std::wstring sScheme = Win::Path::UrlScheme(sUrl);
    for (wchar_t& c : sScheme)
        c = wchar_t(std::towlower(c));
    return sScheme == L"http" || sScheme == L"https";
}

void CDebugStarter::Prepare(const std::wstring& sCommand)
{
    if (QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr)
        pDocs->SaveAllModified();
    if (m_pPreparative)
        m_pPreparative->Prepare(m_pApp);
    if (m_pSession)
        m_pSession->Start(sCommand);
}

void CDebugStarter::Open(const std::wstring& sUrl)
{
    // The desktop hands an address to the program of its scheme: only web pages go out.
    if (!IsWebAddress(sUrl))
        throw CStepperPreparativeExeption(NotWebAddressText(sUrl), __LINE__, __FILE__);
    Win::ShellExecute(L"open", sUrl);
}

void CDebugStarter::ShowMessage(const std::wstring& sMessage)
{
    try
    {
        if (m_pApp)
            m_pApp->GetMainFrame()->MessageBoxWithLink(sMessage, 0, std::wstring());
    }
    catch (const QM::Base::CException&)
    {
        // No main frame (a tool without windows): nobody to tell.
    }
}

void CDebugStarter::Fail(const std::wstring& sMessage)
{
    ShowMessage(sMessage);
    if (m_pSession)
        m_pSession->Stop();
}

void CDebugStarter::StartFile(const std::wstring& sCommand)
{
    try
    {
        Prepare(sCommand);
        QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->GetActiveDocument() : nullptr;
        if (!pDocument)
            return;
        Open(GetUrlForFile(pDocument->GetPathName()));
    }
    catch (const CStepperPreparativeExeption& e)
    {
        Fail(e.GetMessage());
    }
    catch (const std::exception&)
    {
        // Any other failure leaves the session as it is.
    }
}

void CDebugStarter::StartHomeUrl()
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    if (!pProject || pProject->GetProjectFilePath().empty())
        return;
    bool bExists = false;
    const std::wstring sUrl = PreferenceText(L"PM_HOME_URL", &bExists);
    if (!bExists)
        return;
    StartUrl(L"Continue", sUrl);
}

std::wstring CDebugStarter::NotWebAddressText(const std::wstring& sUrl)
{
    return L"Only http and https addresses can be debugged: " + sUrl;
}

void CDebugStarter::StartUrl(const std::wstring& sCommand, const std::wstring& sUrl)
{
    if (!IsWebAddress(sUrl))
    {
        ShowMessage(NotWebAddressText(sUrl));
        return;
    }
    try
    {
        Prepare(sCommand);
        Open(sUrl);
    }
    catch (const CStepperPreparativeExeption& e)
    {
        Fail(e.GetMessage());
    }
    catch (const std::exception&)
    {
    }
}

} // namespace QM::Stepper
