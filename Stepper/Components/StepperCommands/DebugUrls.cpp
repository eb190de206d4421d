#include "Stepper/Components/StepperCommands/DebugUrls.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/Gui/DialogUnits.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace QM::Stepper
{

namespace
{
constexpr const wchar_t* kKey = L"DebugUrls";
constexpr const wchar_t* kElement = L"dbgurls";

// The number the text's leading decimal digits write; 0 without one. It saturates rather than
// overflow: the caller bounds it by what the key holds.
std::size_t LeadingNumber(const std::wstring& sText)
{
    std::size_t n = 0;
    for (wchar_t c : sText)
    {
        if (c < L'0' || c > L'9')
            break;
        const std::size_t nDigit = std::size_t(c - L'0');
        n = n > (std::numeric_limits<std::size_t>::max() - nDigit) / 10 ? std::numeric_limits<std::size_t>::max()
                                                                       : n * 10 + nDigit;
    }
    return n;
}

std::wstring UrlName(std::size_t i)
{
    return L"url" + std::to_wstring(i);
}
} // namespace

void CDebugUrlLists::LoadGlobalList(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
        if (!pStore)
            return;
        std::size_t nCount = LeadingNumber(pStore->ReadString(kKey, L"Size"));
        // A "Size" beyond the values the key holds names addresses that are not there: reading
        // them all would only add empty ones, for as long as the number says.
        nCount = std::min(nCount, std::size_t(std::max(0, pStore->GetValueCount(kKey))));
        for (std::size_t i = 0; i < nCount; ++i)
            m_aGlobal.push_back(pStore->ReadString(kKey, UrlName(i)));
    }
    catch (const std::exception&)
    {
        // What was read stays.
    }
}

void CDebugUrlLists::SaveGlobalList(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
        if (!pStore)
            return;
        pStore->WriteInOneGo(
            [&]
            {
                pStore->DeleteKey(kKey);
                pStore->WriteString(kKey, L"Size", std::to_wstring(m_aGlobal.size()));
                for (std::size_t i = 0; i < m_aGlobal.size(); ++i)
                    pStore->WriteString(kKey, UrlName(i), m_aGlobal[i]);
            });
        m_bGlobalChanged = false;
    }
    catch (const std::exception&)
    {
        // What was written stays.
    }
}

std::wstring CDebugUrlLists::ProjectText(const CUrls& aUrls)
{
    std::wstring s = L"\n<dbgurls>\n";
    for (const std::wstring& sUrl : aUrls)
        s += L"<url name=\"" + QM::XML::EscapeXml(sUrl) + L"\"/>\n";
    return s + L"</dbgurls>\n";
}

CDebugUrlLists::CUrls CDebugUrlLists::ReadProjectText(const std::wstring& sText)
{
    QM::XML::CXmlParser reader;
    reader.Load(sText, false);
    std::vector<std::vector<std::wstring>> aRows;
    reader.GetNodeFields(aRows, L"/dbgurls/url", {L"@name"});
    CUrls aUrls;
    for (const std::vector<std::wstring>& row : aRows)
        aUrls.push_back(row.empty() ? std::wstring() : row.front());
    return aUrls;
}

void CDebugUrlLists::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_bProject = true;
    m_aProject.clear();
    if (!pProject)
        return;
    const std::wstring sText = pProject->ReadProjectNode(kElement);
    if (sText.empty())
        return;
    try
    {
        m_aProject = ReadProjectText(sText);
    }
    catch (const std::exception& e)
    {
        // Raised into the project manager's signal, the error would stop the opening of the
        // project for the sake of a list of addresses.
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                "The project's debug addresses (dbgurls) were not read: " + std::string(e.what()));
    }
}

void CDebugUrlLists::OnProjectClosed(QM::Projectory::IProjectory* pProject)
{
    m_bProject = false;
    if (pProject)
        pProject->WriteProjectNode(ProjectText(m_aProject), kElement);
}

void CDebugUrlLists::AddToHistory(const std::wstring& sUrl)
{
    CUrls& aList = m_bProject ? m_aProject : m_aGlobal;
    m_bGlobalChanged = m_bGlobalChanged || !m_bProject;
    if (const auto it = std::find(aList.begin(), aList.end(), sUrl); it != aList.end())
        aList.erase(it);
    if (aList.size() > kMaxBeforeAdd)
        aList.erase(aList.begin());
    aList.push_back(sUrl);
}

CDebugUrlLists::CUrls CDebugUrlLists::DialogList() const
{
    CUrls aList = m_bProject ? m_aGlobal : m_aProject;
    const CUrls& aCurrent = m_bProject ? m_aProject : m_aGlobal;
    aList.insert(aList.end(), aCurrent.begin(), aCurrent.end());
    return aList;
}

CUrlDialog::CUrlDialog(std::vector<std::wstring> aUrls, Win::CWnd* pParent)
    : Win::CDialog(L"Url Dialog", Win::DluToPixelsX(404), Win::DluToPixelsY(60), pParent), m_aUrls(std::move(aUrls))
{
}

bool CUrlDialog::OnInitDialog()
{
    using Win::DluToPixelsRect;
    // The texts are shown as the dialog's resource holds them.
    AddStatic(L"URL", DluToPixelsRect(7, 7, 17, 9));
    m_pCombo = AddComboBox(kComboId, DluToPixelsRect(7, 18, 390, 30), Win::CBS_DROPDOWN);
    AddButton(Win::IDOK, L"&OK", DluToPixelsRect(286, 38, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"&Cancel", DluToPixelsRect(347, 38, 50, 14));
    if (!m_pCombo)
        return true;
    // As wide as the dialog. The closed box keeps its own height: the layer's combo box does not
    // count its dropped-down list in it, as a Windows one does.
    const Win::RECT rcClient = GetClientRect();
    const Win::RECT rcCombo = m_pCombo->GetWindowRect();
    m_pCombo->MoveWindow(5, 30, (rcClient.right - rcClient.left) - 10, rcCombo.bottom - rcCombo.top);
    for (auto it = m_aUrls.rbegin(); it != m_aUrls.rend(); ++it)
        m_pCombo->AddString(*it);
    if (m_aUrls.empty())
        m_pCombo->SetWindowText(L"http://");
    else
        m_pCombo->SetCurSel(0);
    return true;
}

void CUrlDialog::OnOK()
{
    m_sUrl = m_pCombo ? m_pCombo->GetWindowText() : std::wstring();
    EndDialog(Win::IDOK);
}

} // namespace QM::Stepper
