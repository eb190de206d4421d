#include "Quillmere/Components/StdComponent/Commands/OpenFile.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IResourceManager.h"
#include "Quillmere/FileDialogs/OpenFileDlg.h"

COpenDocCommand::COpenDocCommand(QM::SDK::IApplication* pApp) : CEmptyCmd(L"&Open File..."), m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

std::vector<QM::SDK::SHotKey> COpenDocCommand::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{79, QM::SDK::kHotKeyCtrl}};
}

Win::HICON COpenDocCommand::GetImageResourceId()
{
    QM::SDK::IResourceManager* pResources = m_pApp->GetResourceManager();
    return pResources ? pResources->GetMainIcon(1) : nullptr;
}

void COpenDocCommand::Execute(int)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    if (!pManager)
        throw QM::SDK::CNoExistCommand(L"document manager", __LINE__, __FILE__);
    COpenFileDlg dialog(m_pApp, std::wstring(), std::wstring(), pManager->GetFileFilter());
    if (!dialog.DoModal())
        return;
    std::vector<std::wstring> aPaths;
    dialog.GetFileNames(aPaths);
    // The encoding picked in the dialog holds for every file; without a pick each file opens
    // in its own remembered or detected encoding.
    for (const std::wstring& sPath : aPaths)
    {
        // A component that takes the file over (the project manager with a project file) opens
        // it its own way.
        if (pManager->sigPreOpenFile(sPath) != 0)
            continue;
        pManager->OpenAndShowDocument(sPath, dialog.GetEncodingFor(sPath));
    }
}
