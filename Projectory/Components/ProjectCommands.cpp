#include "Projectory/Components/ProjectCommands.h"

#include "Interface/Base/Check.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Projectory/Components/ProjectPropertiesDialog.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Shell.h"

namespace QM::Projectory
{

CProjectCmd::CProjectCmd(const std::wstring& sCaption, Win::HICON hIcon, IProjectory* pProjectory,
                         QM::SDK::IApplication* pApp, bool bNeedsProject)
    : CEmptyCmd(sCaption, hIcon), m_pProjectory(pProjectory), m_pApp(pApp), m_bNeedsProject(bNeedsProject)
{
}

void CProjectCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI && m_bNeedsProject)
        pCmdUI->Enable(m_pProjectory && m_pProjectory->IsOpened());
}

COpenProjectCmd::COpenProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::HICON hIcon)
    : CProjectCmd(L"&Open Project...", hIcon, pProjectory, pApp, false)
{
}

void COpenProjectCmd::Execute(int)
{
    if (!QM::Base::IsAlive(m_pApp))
        throw QM::SDK::CNoExistCommand(L"application", __LINE__, __FILE__);
    Win::SFileDialogOptions options;
    options.sCaption = L"Open Project";
    options.sFilter = L"QM Project (*.qmpprj)|*.qmpprj|";
    options.bFileMustExist = true;
    const auto aPaths = Win::PickOpenFiles(options);
    if (!aPaths || aPaths->empty())
        return;
    if (m_pProjectory->IsOpened())
        m_pProjectory->CloseProject(false);
    m_pProjectory->OpenProject(aPaths->front());
}

CCloseProjectCmd::CCloseProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp)
    : CProjectCmd(L"&Close Project", nullptr, pProjectory, pApp, true)
{
}

void CCloseProjectCmd::Execute(int)
{
    m_pProjectory->CloseProject(false);
}

CReloadProjectCmd::CReloadProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::HICON hIcon)
    : CProjectCmd(L"&Reload Project", hIcon, pProjectory, pApp, true)
{
}

void CReloadProjectCmd::Execute(int)
{
    m_pProjectory->ReloadProject();
}

CPropertiesCmd::CPropertiesCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::HICON hIcon,
                               std::function<void()> fnShow)
    : CProjectCmd(L"&Properties", hIcon, pProjectory, pApp, true), m_fnShow(std::move(fnShow))
{
}

void CPropertiesCmd::Execute(int)
{
    if (m_fnShow)
        m_fnShow();
}

CCreateProjectCmd::CCreateProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp,
                                     const std::wstring& sCaption, Win::HICON hIcon)
    : CProjectCmd(sCaption, hIcon, pProjectory, pApp, false)
{
}

void CCreateProjectCmd::Execute(int)
{
    // The model's own dialog run over every registered type: offering none asks for them all.
    if (m_pProjectory)
        m_pProjectory->ShowNewProjectDialog({});
}

CModifyProjectCmd::CModifyProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp)
    : CProjectCmd(L"&Modify", nullptr, pProjectory, pApp, true)
{
}

void CModifyProjectCmd::Execute(int)
{
    CProjectPropertiesDialog dialog(nullptr, m_pApp);
    dialog.DoModal();
}

CManageExtCmd::CManageExtCmd(QM::SDK::IApplication* pApp)
    : CProjectCmd(L"Manage extensions...", nullptr, nullptr, pApp, false)
{
}

void CManageExtCmd::Execute(int)
{
    if (QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr)
        pPrefs->ShowPreferences(L"IDE/Project");
}

COpenInExplorerFreeCmd::COpenInExplorerFreeCmd(QM::SDK::IApplication* pApp)
    : CEmptyCmd(L"Show in File &Manager"), m_pApp(pApp)
{
}

void COpenInExplorerFreeCmd::Execute(int)
{
    // The active document, not the project tree; without one nothing happens and nothing is said.
    try
    {
        QM::SDK::IView* pView = m_pApp ? m_pApp->GetActiveView() : nullptr;
        QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
        const std::wstring sPath = pDocument ? pDocument->GetPathName() : std::wstring();
        if (!sPath.empty())
            Win::ShellExecute(Win::kShowSelectedVerb, sPath);
    }
    catch (const std::exception&)
    {
    }
}

} // namespace QM::Projectory
