#include "PagePeek/components/Ui/UIManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/localserver/LocalPhpServer.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

namespace QM::PagePeek
{

CUIManager::CUIManager(QM::SDK::IApplication* pApp, CWebBrowserComponent* pComponent)
    : m_pApp(pApp), m_pComponent(pComponent)
{
    if (QM::SDK::IMainFrame* pMainFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        m_pCommandsStorage = pMainFrame->GetCommandsStorage();
}

CUIManager::~CUIManager()
{
    m_documentOpened.disconnect();
    m_pCurrentFrameStorage = nullptr;
    while (!m_mapFrames.empty())
    {
        std::unique_ptr<CFrameStorage> pStorage = std::move(m_mapFrames.begin()->second);
        m_mapFrames.erase(m_mapFrames.begin());
        pStorage.reset();
    }
    m_mapMultiCommands.clear();
}

IFrameStorage* CUIManager::GetCurrentFrameStorage()
{
    return m_pCurrentFrameStorage;
}

CPreviewDocument* CUIManager::GetCurrentPreviewDocument()
{
    if (!m_pCurrentFrameStorage)
        throw QM::Base::CCriticalError(std::wstring(L"Empty  Current Frame Storage!"), 157, kSource);
    return m_pCurrentFrameStorage->GetPreviewDocument();
}

IFrameStorage* CUIManager::FindFrameStorageOf(QM::SDK::IDocument* pDocument)
{
    if (!pDocument)
        return nullptr;
    for (const auto& [pFrame, pStorage] : m_mapFrames)
        if (pStorage && pStorage->GetDocument() == pDocument)
            return pStorage.get();
    return nullptr;
}

CFrameStorage* CUIManager::FindFrameStorage(QM::SDK::IChildFrame* pFrame) const
{
    const auto it = m_mapFrames.find(pFrame);
    return it == m_mapFrames.end() ? nullptr : it->second.get();
}

void CUIManager::SetCurrentChildFrame(QM::SDK::IChildFrame* pFrame)
{
    if (!pFrame)
        return;
    m_pCurrentFrame = pFrame;
    if (CFrameStorage* pStorage = FindFrameStorage(pFrame))
    {
        m_pCurrentFrameStorage = pStorage;
        return;
    }
    ListenForOpenedDocuments();
    auto pStorage = std::make_unique<CFrameStorage>(this, pFrame);
    m_pCurrentFrameStorage = pStorage.get();
    m_mapFrames[pFrame] = std::move(pStorage);

    if (!m_setKeyedFrames.insert(pFrame).second)
        return;
    pFrame->AddCommand(new CHotKeyCmd(this, CHotKeyCmd::kPrev, QM::SDK::SHotKey{int(Win::VK_LEFT), QM::SDK::kHotKeyAlt}));
    pFrame->AddCommand(new CHotKeyCmd(this, CHotKeyCmd::kNext, QM::SDK::SHotKey{int(Win::VK_RIGHT), QM::SDK::kHotKeyAlt}));
}

void CUIManager::ListenForOpenedDocuments()
{
    if (m_documentOpened.connected())
        return;
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!pManager)
        return;
    m_documentOpened =
        pManager->sigFileOpened.connect([this](QM::SDK::IDocument* pDocument) { OnDocumentOpened(pDocument); });
}

void CUIManager::OnDocumentOpened(QM::SDK::IDocument*)
{
    // The CSS class finder follows the parsed documents once the preview has one; without it
    // there is nobody to tell.
}

void CUIManager::RemoveFrameStorage(QM::SDK::IChildFrame* pFrame)
{
    if (!pFrame)
        return;
    const auto it = m_mapFrames.find(pFrame);
    if (it == m_mapFrames.end())
        return;
    if (it->second.get() == m_pCurrentFrameStorage)
        m_pCurrentFrameStorage = nullptr;
    // Out of the map first: what the destruction fires may ask the map again.
    std::unique_ptr<CFrameStorage> pStorage = std::move(it->second);
    m_mapFrames.erase(it);
    pStorage.reset();
}

void CUIManager::ForgetFrame(QM::SDK::IChildFrame* pFrame)
{
    RemoveFrameStorage(pFrame);
    m_setKeyedFrames.erase(pFrame);
}

QM::SDK::IMultiCommandManager* CUIManager::GetMultiCommand(const SMultiCommandInfo& info)
{
    if (!m_pCommandsStorage)
        throw QM::SDK::ICommandsStorage::CIdAlreadyExistsException();
    try
    {
        QM::SDK::IMultiCommandManager* pMulti = m_pCommandsStorage->CreateMultiCommand(
            info.m_vHotKeys, info.m_sCaption, nullptr, nullptr, info.m_nCommandId, info.m_sCommandName);
        m_mapMultiCommands[info.m_nCommandId] = pMulti;
        return pMulti;
    }
    catch (const QM::SDK::ICommandsStorage::CIdAlreadyExistsException&)
    {
        const auto it = m_mapMultiCommands.find(info.m_nCommandId);
        if (it == m_mapMultiCommands.end())
            throw;
        return it->second;
    }
}

QM::Base::ILocalPhpServers* CUIManager::GetLocalServers()
{
    if (QM::Base::ILocalPhpServers* pShared = QM::Base::FindSharedLocalServers(m_pApp))
        return pShared;
    if (!m_pLocalServers)
        m_pLocalServers = std::make_unique<QM::Base::CLocalPhpServers>(m_pApp);
    return m_pLocalServers.get();
}

// ---- CHotKeyCmd ------------------------------------------------------------------------------------

void CUIManager::SwitchModeAfterTheKey(QM::SDK::IChildFrame* pFrame, bool bNext)
{
    // A mode's first showing can make the page's engine put its first texture-drawn widget into
    // the main window, which has the window's native window made again; inside the key's own
    // handling the window system would then go on delivering the key to the native window it
    // had, now deleted (an access violation on Alt+Right). So the switch waits for the loop.
    Win::PostToUIThread(
        [this, pFrame, bNext, pAlive = std::weak_ptr<int>(m_pAlive)]
        {
            if (pAlive.expired())
                return;
            if (CFrameStorage* pStorage = FindFrameStorage(pFrame))
                pStorage->SwitchGroup(bNext);
        });
}

void CHotKeyCmd::Execute(int nFlag)
{
    CFrameStorage* pStorage = m_pUIManager ? m_pUIManager->GetCurrentFrameStorageImpl() : nullptr;
    if (nFlag == 0 || !pStorage)
        return;
    if (m_sCaption == kNext)
        m_pUIManager->SwitchModeAfterTheKey(pStorage->GetFrame(), true);
    else if (m_sCaption == kPrev)
        m_pUIManager->SwitchModeAfterTheKey(pStorage->GetFrame(), false);
}

} // namespace QM::PagePeek
