#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"

#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/handlers/HandlerStorage.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/ToolBarButton.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/BrowserBase.h"
#include "PagePeek/components/WebBrowserComponent.h"
#include "Web/WebView.h"
#include "Win/File.h"

#include <cstdio>

namespace QM::PagePeek
{

namespace
{


// The text in UTF-16 big-endian, after its byte-order mark.
std::string Utf16BigEndian(const std::wstring& sText)
{
    std::string sBytes("\xFE\xFF", 2);
    sBytes.reserve(2 + sText.size() * 2);
    auto put = [&sBytes](unsigned n)
    {
        sBytes.push_back(char((n >> 8) & 0xFF));
        sBytes.push_back(char(n & 0xFF));
    };
    for (const wchar_t c : sText)
    {
        const auto n = static_cast<unsigned>(c);
        if (n >= 0x10000 && n <= 0x10FFFF)
        {
            put(0xD800 + ((n - 0x10000) >> 10));
            put(0xDC00 + ((n - 0x10000) & 0x3FF));
        }
        else
            put(n & 0xFFFF);
    }
    return sBytes;
}

CHandlerManager* HandlerManagerOf(CUIManager* pUIManager)
{
    CWebBrowserComponent* pComponent = pUIManager ? pUIManager->GetComponent() : nullptr;
    return pComponent ? pComponent->GetHandlerManagerImpl() : nullptr;
}

} // namespace

void AddModeButtons(IFrameToolBar* pBar, CUIManager* pUIManager, int nKey, const std::wstring& sName)
{
    auto* pToolBar = dynamic_cast<CFrameToolBar*>(pBar);
    if (!pToolBar)
        return;
    if (pToolBar->GetName() == L"Html toolbar")
    {
        static const int aIds[] = {30518, 30514, 30520};
        if (nKey < 0 || nKey > 2)
            return;
        CToolBarButton* pButton = nKey == 0   ? new CModeSwithButton(pUIManager, sName)
                                  : nKey == 1 ? static_cast<CToolBarButton*>(new CPreviewButton(pUIManager))
                                              : new CInspectorModeButton(pUIManager);
        pToolBar->AddFrameCommand(pButton, nKey, aIds[nKey], LoadTranslated(unsigned(aIds[nKey])));
        pToolBar->SetButtonInfo(67, 20, unsigned(nKey));
    }
    else if (pToolBar->GetName() == L"Navigate toolbar" && nKey == 1)
    {
        pToolBar->AddFrameCommand(new CNavBackButton(pUIManager), 0, 30505, LoadTranslated(30505));
        pToolBar->AddFrameCommand(new CNavForwardButton(pUIManager), 1, 30506, LoadTranslated(30506));
        pToolBar->AddFrameCommand(new CNavStopButton(pUIManager), 2, 30507, LoadTranslated(30507));
        pToolBar->AddFrameCommand(new CNavRefreshButton(pUIManager), 3, 30508, LoadTranslated(30508));
        pToolBar->AddFrameCommand(new CNavHomeButton(pUIManager), 4, 30510, LoadTranslated(30510));
        pToolBar->AddFrameCommand(new CNavGoButton(pUIManager), 6, 30511, LoadTranslated(30511));
        pToolBar->AddFrameCommand(new CNavGoHttpButton(pUIManager), 7, 30521, LoadTranslated(30521));
    }
}

CGroupViewStorage::CGroupViewStorage(CUIManager* pUIManager, CFrameStorage* pFrameStorage, int nKey)
    : CViewStorageBase(pUIManager, pFrameStorage),
      m_nKey(nKey),
      m_pHandlers(std::make_unique<CHandlerStorage<IModeViewHandler>>())
{
}

CGroupViewStorage::~CGroupViewStorage()
{
    m_pCurrent = nullptr;
    while (!m_vChildren.empty())
        m_vChildren.pop_back();
    m_pHandlers.reset();
}

bool CGroupViewStorage::Init()
{
    for (std::size_t i = 0; i < m_vChildren.size();)
    {
        if (m_vChildren[i]->Init())
        {
            ++i;
            continue;
        }
        if (m_pCurrent == m_vChildren[i].get())
            m_pCurrent = nullptr;
        m_vChildren.erase(m_vChildren.begin() + std::ptrdiff_t(i));
    }
    if (m_vChildren.empty())
        return false;
    RegisterModeViewHandlers();
    return true;
}

bool CGroupViewStorage::IsAvailable()
{
    return m_pCurrent && m_pCurrent->IsAvailable();
}

bool CGroupViewStorage::NotifyHandlers(bool bActivated)
{
    QM::SDK::IDocument* pDocument = m_pFrameStorage ? m_pFrameStorage->GetDocument() : nullptr;
    try
    {
        m_pHandlers->InvokeHandler(
            [pDocument, bActivated](IModeViewHandler* pHandler)
            {
                if (bActivated)
                    pHandler->OnModeActivated(pDocument);
                else
                    pHandler->OnModeDeactivated(pDocument);
            });
    }
    catch (const CMissingHandlersException&)
    {
        return false;
    }
    return true;
}

bool CGroupViewStorage::Activate(IViewStorage* pPrevious, bool bSetActiveView)
{
    if (m_pCurrent)
        m_pCurrent->Activate(pPrevious, bSetActiveView);
    return NotifyHandlers(true);
}

bool CGroupViewStorage::Deactivate(IViewStorage* pNext)
{
    if (m_pCurrent)
        m_pCurrent->Deactivate(pNext);
    return NotifyHandlers(false);
}

void CGroupViewStorage::NotifyModeActivated()
{
    NotifyHandlers(true);
}

void CGroupViewStorage::OnFillToolBar(IFrameToolBar* pBar)
{
    for (const auto& pChild : m_vChildren)
        pChild->OnFillToolBar(pBar);
}

void CGroupViewStorage::SwitchTo(const std::wstring& sName)
{
    IViewStorage* pFound = GetViewStorageByName(sName);
    Check(pFound != nullptr, "pViewStorage != NULL", 129, kSource);
    if (m_pFrameStorage && m_pFrameStorage->GetGroupViewStorage() == this)
    {
        IViewStorage* pOld = m_pCurrent;
        if (pOld)
            pOld->Deactivate(pFound);
        pFound->Activate(pOld, true);
        if (QM::SDK::IChildFrame* pFrame = m_pFrameStorage->GetFrame(); QM::Base::IsAlive(pFrame))
            pFrame->RecalcLayout();
    }
    m_pCurrent = pFound;
}

void CGroupViewStorage::AddViewStorage(IViewStorage* pViewStorage, bool bCurrent)
{
    Check(pViewStorage != nullptr, "pViewStorage != NULL", 32, kSource);
    std::unique_ptr<IViewStorage> pOwned(pViewStorage);
    Check(GetViewStorageByName(pViewStorage->GetUniqueName()) == nullptr,
          "GetViewStorageByName(pViewStorage->GetUniqueName()) == NULL", 33, kSource);
    m_vChildren.push_back(std::move(pOwned));
    if (bCurrent)
        m_pCurrent = pViewStorage;
}

IViewStorage* CGroupViewStorage::GetViewStorageByName(const std::wstring& sName) const
{
    for (const auto& pChild : m_vChildren)
        if (pChild->GetUniqueName() == sName)
            return pChild.get();
    return nullptr;
}

std::wstring CGroupViewStorage::GetCurrentViewName() const
{
    return m_pCurrent ? m_pCurrent->GetUniqueName() : std::wstring();
}

Win::CWnd* CGroupViewStorage::GetCurrentWindow() const
{
    auto* pBase = dynamic_cast<CViewStorageBase*>(m_pCurrent);
    return pBase ? pBase->GetWindow() : nullptr;
}

void CGroupViewStorage::RegisterWith(CModeViewHandlerStorage* pModeStorage)
{
    if (auto* pHandler = dynamic_cast<IModeViewHandler*>(pModeStorage))
        m_pHandlers->AddHandlerTo(pHandler, m_pHandlers->GetBroadcastHandlers());
}

CGroupViewStorageCode::CGroupViewStorageCode(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : CGroupViewStorage(pUIManager, pFrameStorage, 0)
{
    m_sName = LoadTranslated(kStrViewInCode);
}

void CGroupViewStorageCode::RegisterModeViewHandlers()
{
    if (CHandlerManager* pManager = HandlerManagerOf(m_pUIManager))
        RegisterWith(pManager->GetViewInCodeHandlers());
}

void CGroupViewStorageCode::OnFillToolBar(IFrameToolBar* pBar)
{
    CGroupViewStorage::OnFillToolBar(pBar);
    AddModeButtons(pBar, m_pUIManager, 0, m_sName);
}

CGroupViewStoragePreview::CGroupViewStoragePreview(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : CGroupViewStorage(pUIManager, pFrameStorage, 1)
{
    m_sName = LoadTranslated(kStrPreview);
    m_pBrowserStorage = new CViewStorageBrowserPreviewIE(pUIManager, pFrameStorage);
    AddViewStorage(m_pBrowserStorage, true);
}

CGroupViewStoragePreview::~CGroupViewStoragePreview()
{
    RemovePageFile();
}

void CGroupViewStoragePreview::RegisterModeViewHandlers()
{
    if (CHandlerManager* pManager = HandlerManagerOf(m_pUIManager))
        RegisterWith(pManager->GetPreviewHandlers());
}

void CGroupViewStoragePreview::OnFillToolBar(IFrameToolBar* pBar)
{
    CGroupViewStorage::OnFillToolBar(pBar);
    AddModeButtons(pBar, m_pUIManager, 1, m_sName);
}

void CGroupViewStoragePreview::Navigate(const std::wstring& sUrl)
{
    if (CBrowserBase* pBrowser = m_pBrowserStorage ? m_pBrowserStorage->GetBrowser() : nullptr)
        pBrowser->NavigateTo(sUrl, true);
}

void CGroupViewStoragePreview::RemovePageFile()
{
    if (m_sPageFile.empty())
        return;
    std::remove(Win::ToOsPath(m_sPageFile).c_str());
    m_sPageFile.clear();
}

void CGroupViewStoragePreview::ShowText(const std::wstring& sText)
{
    // Written before the old one goes: a text that cannot be written leaves the page on show.
    const std::wstring sPath = Web::WriteUniqueTempFile(L"$$$", L".html", Utf16BigEndian(sText));
    RemovePageFile();
    m_sPageFile = sPath;
    Navigate(sPath);
}

} // namespace QM::PagePeek
