#include "Plugins/Strata/Components/StrataCommandDlg.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Lib/pluginkit/ConsoleProcess.h"
#include "Plugins/Strata/Parsers/StrataAppSynx.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Messages.h"

#include <algorithm>
#include <cwctype>
#include <list>

namespace Strata
{

namespace
{

std::wstring Tr(const wchar_t* pszEnglish)
{
    return QM::Polyglot::CPolyglot::LoadStr(std::wstring(pszEnglish));
}

// The order of a sorted tree level: letter case aside first, then as written.
bool ComesBefore(const std::wstring& a, const std::wstring& b)
{
    const auto lower = [](wchar_t c) { return std::towlower(wint_t(c)); };
    const bool bLess = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                    [&](wchar_t x, wchar_t y) { return lower(x) < lower(y); });
    const bool bMore = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                    [&](wchar_t x, wchar_t y) { return lower(x) < lower(y); });
    return bLess || (!bMore && a < b);
}

std::vector<std::wstring> Sorted(const std::list<std::wstring>& aNames)
{
    std::vector<std::wstring> a(aNames.begin(), aNames.end());
    std::sort(a.begin(), a.end());
    return a;
}

} // namespace

void CStTaskTree::OnCaretItemChanged(Win::HTREEITEM)
{
    if (m_pDialog)
        m_pDialog->ShowTaskProperties();
}

CStrataCommandDlg::CStrataCommandDlg(QM::SDK::IApplication* pApp, CStrataTaskStore* pTasks,
                                     CStrataApplicationStore* pApplications, Win::CWnd* pParent)
    : Win::CDialog(L"Execute task", Win::DluToPixelsX(541), Win::DluToPixelsY(309), pParent), m_pApp(pApp),
      m_pTasks(pTasks), m_pApplications(pApplications)
{
}

CStrataCommandDlg::~CStrataCommandDlg()
{
    Release();
}

void CStrataCommandDlg::Release()
{
    // No change of a value may reach a dialog that is going.
    m_aConnections.clear();
    for (auto& [pTask, pPage] : m_pages)
        pPage->Clear();
    if (m_pPropertyList)
        m_pPropertyList->Destroy();
    m_pPropertyList = nullptr;
    for (auto& [pTask, pPage] : m_pages)
        pPage->Release();
    m_pages.clear();
    // The property list's rows are gone: the variables are nobody's now.
    for (QM::SDK::IPreferenceVariable* pVariable : m_aVariables)
        pVariable->Release();
    m_aVariables.clear();
}

bool CStrataCommandDlg::OnInitDialog()
{
    Win::CDialog::OnInitDialog();
    AddButton(Win::IDOK, Tr(L"&Execute"), Win::DluToPixelsRect(432, 288, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, Tr(L"&Cancel"), Win::DluToPixelsRect(486, 288, 50, 14));
    const Win::RECT rcCommand = Win::DluToPixelsRect(113, 15, 421, 14);
    const Win::RECT rcDescription = Win::DluToPixelsRect(114, 190, 420, 96);
    m_pCommandLine = AddEdit(kCommandLineId, rcCommand, Win::WS_BORDER | Win::ES_AUTOHSCROLL);
    m_pDescription = AddEdit(kDescriptionId, rcDescription,
                             Win::WS_BORDER | Win::ES_MULTILINE | Win::WS_VSCROLL | Win::ES_AUTOHSCROLL);
    AddStatic(Tr(L"Task:"), Win::DluToPixelsRect(7, 7, 26, 8));
    // Wider than the template's 84 units: the program's dialog font is wider than the one those
    // units were measured in, and the label would lose its end.
    AddStatic(Tr(L"Command line to execute:"), Win::DluToPixelsRect(113, 7, 200, 8));

    // The property list between the two boxes, 5 pixels from each.
    const Win::RECT rcList{rcCommand.left, rcCommand.bottom + 5, rcCommand.right, rcDescription.top - 5};
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        m_pPropertyList = pFrame ? pFrame->CreatePropertyList() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        m_pPropertyList = nullptr; // a host without a main frame: no property list
    }
    if (m_pPropertyList)
        m_pPropertyList->Create(this, &rcList, int(kPropertyListId));

    auto pTree = std::make_unique<CStTaskTree>(this);
    if (pTree->CreateTree(this, kTaskTreeId, Win::DluToPixelsRect(7, 14, 103, 273),
                          Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER | Win::WS_TABSTOP | Win::TVS_HASBUTTONS |
                              Win::TVS_HASLINES | Win::TVS_LINESATROOT | Win::TVS_SHOWSELALWAYS))
        m_pTree = static_cast<CStTaskTree*>(KeepControl(std::move(pTree)));

    m_aTasks.clear();
    if (m_pTasks)
        m_pTasks->GetAllTasks(m_aTasks);
    if (m_pTree)
    {
        // Each level in sorted order; tasks of one name keep the store's order.
        std::vector<std::wstring> aNamespaces;
        for (const SStConsoleTask& task : m_aTasks)
            if (std::find(aNamespaces.begin(), aNamespaces.end(), task.sNamespace) == aNamespaces.end())
                aNamespaces.push_back(task.sNamespace);
        std::stable_sort(aNamespaces.begin(), aNamespaces.end(), ComesBefore);
        Win::HTREEITEM hFirst = nullptr;
        for (const std::wstring& sNamespace : aNamespaces)
        {
            const Win::HTREEITEM hNamespace = m_pTree->InsertItem(sNamespace, -1, -1, Win::TVI_ROOT);
            std::vector<const SStConsoleTask*> aTasks;
            for (const SStConsoleTask& task : m_aTasks)
                if (task.sNamespace == sNamespace)
                    aTasks.push_back(&task);
            std::stable_sort(aTasks.begin(), aTasks.end(),
                             [](const SStConsoleTask* a, const SStConsoleTask* b) { return ComesBefore(a->sName, b->sName); });
            for (const SStConsoleTask* pTask : aTasks)
            {
                const Win::HTREEITEM hTask = m_pTree->InsertItem(pTask->sName, -1, -1, hNamespace);
                m_pTree->SetItemData(hTask, Win::UINT_PTR(pTask));
                if (pTask == &m_aTasks.front())
                    hFirst = hTask;
            }
            m_pTree->Expand(hNamespace, Win::TVE_EXPAND);
        }
        // The task the store holds first, wherever the sorting put it.
        if (hFirst)
        {
            m_pTree->SelectItem(hFirst);
            m_pTree->EnsureVisible(hFirst);
        }
    }
    ShowTaskProperties();
    return true;
}

const SStConsoleTask* CStrataCommandDlg::SelectedTask() const
{
    if (!m_pTree)
        return nullptr;
    const Win::HTREEITEM hItem = m_pTree->GetSelectedItem();
    if (!hItem || m_pTree->ItemHasChildren(hItem) || !m_pTree->GetParentItem(hItem))
        return nullptr;
    return reinterpret_cast<const SStConsoleTask*>(m_pTree->GetItemData(hItem));
}

QM::SDK::IQMPropertyPage* CStrataCommandDlg::BuildPage(const SStConsoleTask& task)
{
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!m_pPropertyList || !pPrefs)
        return nullptr;
    const bool bGenerateApp = task.sNamespace == L"generate" && task.sName == L"app";
    std::list<std::wstring> applications, environments;
    if (m_pApplications)
    {
        m_pApplications->GetApplications(applications);
        m_pApplications->GetEnvironments(environments);
    }
    const std::vector<std::wstring> aApplications = Sorted(applications);
    const std::vector<std::wstring> aEnvironments = Sorted(environments);

    QM::SDK::IQMPropertyPage* pPage = m_pPropertyList->CreatePage(L"Arguments", 0);
    if (!pPage)
        return nullptr;
    m_pages[&task] = pPage;

    // An application or environment name as its value offers the names the project's front
    // controllers use, the first chosen.
    const auto offerNames = [&](QM::SDK::IPreferenceVariable* pVariable, const std::wstring& sName)
    {
        const std::vector<std::wstring>* pChoices = nullptr;
        if (!bGenerateApp && !aApplications.empty() && (sName == L"app" || sName == L"application"))
            pChoices = &aApplications;
        else if (!aEnvironments.empty() && sName == L"env")
            pChoices = &aEnvironments;
        if (!pChoices)
            return;
        pVariable->GetPropInfo()->SetItems(*pChoices, 1);
        pVariable->SetString(pChoices->front());
    };
    const auto add = [&](const std::wstring& sName, const std::wstring& sGroup, bool bSwitch)
    {
        QM::SDK::IPreferenceVariable* pVariable = pPrefs->CreateVariable(sName);
        if (!pVariable)
            return;
        m_aVariables.push_back(pVariable);
        pVariable->SetString(std::wstring());
        pVariable->GetPropInfo()->SetName(sName);
        if (bSwitch)
        {
            pVariable->SetInt(0);
            pVariable->GetPropInfo()->SetCheckBox();
        }
        else
            offerNames(pVariable, sName);
        pPage->AddVariable(pVariable, sGroup);
        // After the values above, so that building the page does not rebuild the line.
        m_aConnections.emplace_back(
            pVariable->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable* p) { OnValueChanged(p); }));
    };
    for (const SStTaskArgument& argument : task.aArguments)
        add(argument.sName, ArgumentsGroup(), false);
    for (const SStTaskOption& option : task.aOptions)
        add(option.sName, OptionsGroup(), option.sMode == L"NONE");
    return pPage;
}

void CStrataCommandDlg::ShowTaskProperties()
{
    const SStConsoleTask* pTask = SelectedTask();
    if (!pTask)
        return;
    m_nNoConfirm = std::any_of(pTask->aOptions.begin(), pTask->aOptions.end(),
                               [](const SStTaskOption& o) { return o.sName == L"no-confirm"; })
                       ? 1
                       : 0;
    auto it = m_pages.find(pTask);
    QM::SDK::IQMPropertyPage* pPage = it != m_pages.end() ? it->second : BuildPage(*pTask);
    if (m_pPropertyList && pPage && m_pPropertyList->GetPage() != pPage)
        m_pPropertyList->SetPage(pPage);
    SetDescription(pTask->sDetailedDescription);
    UpdateCommandLine();
}

void CStrataCommandDlg::UpdateCommandLine()
{
    const SStConsoleTask* pTask = SelectedTask();
    QM::SDK::IQMPropertyPage* pPage = m_pPropertyList ? m_pPropertyList->GetPage() : nullptr;
    if (!pTask || !pPage)
        return;
    const std::vector<QM::SDK::IPreferenceVariable*> aArguments = pPage->GetVariables(ArgumentsGroup());
    const std::vector<QM::SDK::IPreferenceVariable*> aOptions = pPage->GetVariables(OptionsGroup());
    const auto find = [](const std::vector<QM::SDK::IPreferenceVariable*>& a,
                         const std::wstring& sName) -> QM::SDK::IPreferenceVariable*
    {
        for (QM::SDK::IPreferenceVariable* p : a)
            if (p->GetName() == sName)
                return p;
        return nullptr;
    };

    std::wstring sCommand = pTask->sNamespace + L":" + pTask->sName;
    for (const SStTaskArgument& argument : pTask->aArguments)
    {
        QM::SDK::IPreferenceVariable* p = find(aArguments, argument.sName);
        if (p && p->GetType() == QM::SDK::QM_PV_STRING && !p->GetString().empty())
            sCommand += L" " + QM::PluginKit::QuoteArgument(p->GetString());
    }
    for (const SStTaskOption& option : pTask->aOptions)
    {
        QM::SDK::IPreferenceVariable* p = find(aOptions, option.sName);
        if (!p)
            continue;
        if (p->GetType() == QM::SDK::QM_PV_STRING && !p->GetString().empty())
            sCommand += L" --" + option.sName + L"=" + QM::PluginKit::QuoteArgument(p->GetString());
        else if (p->GetType() == QM::SDK::QM_PV_INT && p->GetInt() != 0)
            sCommand += L" --" + option.sName;
    }
    if (m_pCommandLine)
        m_pCommandLine->SetWindowText(sCommand);
}

void CStrataCommandDlg::SetDescription(const std::wstring& sText)
{
    std::wstring s;
    s.reserve(sText.size());
    for (const wchar_t c : sText)
    {
        if (c == L'\n')
            s += L"\r\n";
        else
            s += c;
    }
    if (m_pDescription)
        m_pDescription->SetWindowText(s);
}

void CStrataCommandDlg::OnValueChanged(QM::SDK::IPreferenceVariable*)
{
    UpdateCommandLine();
}

QM::SDK::IPreferenceVariable* CStrataCommandDlg::FindVariable(const std::wstring& sGroup, const std::wstring& sName) const
{
    QM::SDK::IQMPropertyPage* pPage = m_pPropertyList ? m_pPropertyList->GetPage() : nullptr;
    if (!pPage)
        return nullptr;
    for (QM::SDK::IPreferenceVariable* p : pPage->GetVariables(sGroup))
        if (p->GetName() == sName)
            return p;
    return nullptr;
}

void CStrataCommandDlg::OnOK()
{
    m_sAccepted = m_pCommandLine ? m_pCommandLine->GetWindowText() : std::wstring();
    EndDialog(Win::IDOK);
}

std::wstring CStrataCommandDlg::GetCommand() const
{
    if (m_nNoConfirm == 1 && m_sAccepted.find(L"--no-confirm") == std::wstring::npos)
        return m_sAccepted + L" --no-confirm";
    return m_sAccepted;
}

} // namespace Strata
