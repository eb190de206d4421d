#pragma once
// "Execute task": the project's console tasks by namespace in a tree, the selected task's
// arguments and options in a property list, the command line they make (editable by hand) and
// the task's description. The command line is rebuilt after every change of a value; a value that
// holds a blank, a quote or a backslash is quoted so that the line splits back into the values
// typed.

#include "Plugins/Strata/Parsers/StrataTasksSynx.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/TreeCtrl.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDlgPropertyCtrl;
class IPreferenceVariable;
class IQMPropertyPage;
} // namespace QM::SDK

class CStrataApplicationStore;

namespace Strata
{

class CStrataCommandDlg;

// The tree of tasks: namespaces at the root, their tasks under them, each level sorted; a task
// item's data is the address of its record in the dialog's task list.
class CStTaskTree : public Win::CTreeCtrl
{
public:
    explicit CStTaskTree(CStrataCommandDlg* pDialog) : m_pDialog(pDialog) {}

protected:
    void OnCaretItemChanged(Win::HTREEITEM hItem) override;

private:
    CStrataCommandDlg* m_pDialog;
};

class CStrataCommandDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kCommandLineId = 3001;
    static constexpr Win::UINT kDescriptionId = 3002;
    static constexpr Win::UINT kTaskTreeId = 3005;
    static constexpr Win::UINT kPropertyListId = 5000;

    CStrataCommandDlg(QM::SDK::IApplication* pApp, CStrataTaskStore* pTasks, CStrataApplicationStore* pApplications,
                      Win::CWnd* pParent);
    // The pages, their variables and the property list go with the dialog.
    ~CStrataCommandDlg() override;

    // The command line accepted with Execute, " --no-confirm" appended when the task shown last
    // declares that option and the line does not hold it yet.
    std::wstring GetCommand() const;

    // The selected task's page (built the first time it is shown), its description and its
    // command line.
    void ShowTaskProperties();
    // The command line from the selected task and its page's values.
    void UpdateCommandLine();
    // The description, its line feeds as CR LF.
    void SetDescription(const std::wstring& sText);
    void OnValueChanged(QM::SDK::IPreferenceVariable* pVariable);

    // What the dialog shows, for those who drive it.
    CStTaskTree* GetTaskTree() const { return m_pTree; }
    Win::CEdit* GetCommandLineBox() const { return m_pCommandLine; }
    Win::CEdit* GetDescriptionBox() const { return m_pDescription; }
    QM::SDK::IDlgPropertyCtrl* GetPropertyList() const { return m_pPropertyList; }
    // The variable of the selected task's page under the group ("Arguments" or "Options") and name.
    QM::SDK::IPreferenceVariable* FindVariable(const std::wstring& sGroup, const std::wstring& sName) const;

    static const wchar_t* ArgumentsGroup() { return L"Arguments"; }
    static const wchar_t* OptionsGroup() { return L"Options"; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // The selected task, under the conditions a task item meets; null otherwise.
    const SStConsoleTask* SelectedTask() const;
    QM::SDK::IQMPropertyPage* BuildPage(const SStConsoleTask& task);
    void Release();

    QM::SDK::IApplication* m_pApp;
    CStrataTaskStore* m_pTasks;
    CStrataApplicationStore* m_pApplications;
    Win::CEdit* m_pCommandLine = nullptr;
    Win::CEdit* m_pDescription = nullptr;
    CStTaskTree* m_pTree = nullptr;
    QM::SDK::IDlgPropertyCtrl* m_pPropertyList = nullptr;
    std::map<const SStConsoleTask*, QM::SDK::IQMPropertyPage*> m_pages;
    std::vector<QM::SDK::IPreferenceVariable*> m_aVariables;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::wstring m_sAccepted;
    std::vector<SStConsoleTask> m_aTasks;
    int m_nNoConfirm = 0;
};

} // namespace Strata
