#include "Quillmere/Components/StdComponent/Commands/OpenFile.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IResourceManager.h"
#include "Win/Gui/FileDialog.h"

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
    Win::SFileDialogOptions options;
    options.sFilter = pManager->GetFileFilter();
    options.bMultiSelect = true;
    const std::optional<std::vector<std::wstring>> chosen = Win::PickOpenFiles(options);
    if (!chosen)
        return;
    // No encoding chosen: each file's own is detected.
    for (const std::wstring& sPath : *chosen)
        pManager->OpenAndShowDocument(sPath, nullptr);
}
