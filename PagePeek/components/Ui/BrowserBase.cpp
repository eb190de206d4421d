#include "PagePeek/components/Ui/BrowserBase.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IToolBar.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

namespace QM::PagePeek
{

namespace
{

// The key under which the preview notes that it has seen a document's changes.
constexpr int kPreviewDirtyKey = 1;

std::wstring FileNameOf(const std::wstring& sPath)
{
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    return nSlash == std::wstring::npos ? sPath : sPath.substr(nSlash + 1);
}

} // namespace

CFrameStorage* CBrowserBase::GetFrameStorage() const
{
    return m_pViewStorage ? m_pViewStorage->GetFrameStorage() : nullptr;
}

void CBrowserBase::ResizeToolBars(unsigned, int, int)
{
    CFrameStorage* pStorage = GetFrameStorage();
    if (!pStorage)
        return;
    CNavigateToolBar* pNavigate = pStorage->GetNavigateToolBar();
    CModeSelectToolBar* pMode = pStorage->GetModeSelectToolBar();
    if (pNavigate && pMode)
    {
        if (!pNavigate->GetToolBar())
            throw QM::Base::CCriticalError(std::string("m_pToolBar != NULL"), 84, kSource);
        if (auto* pWnd = dynamic_cast<Win::CWnd*>(pNavigate->GetToolBar()); pWnd && pWnd->IsWindow())
            pWnd->PostMessage(Win::WM_SIZE, Win::SIZE_RESTORED, 0);
        const int cx = pNavigate->GetClientSize().cx;
        pNavigate->RecalcLayout(cx);
        pMode->RecalcLayout(cx);
    }
    pStorage->NotifyInspectorResized();
}

Win::RECT CBrowserBase::GetBrowserRect()
{
    return {};
}

void CBrowserBase::GetPageScrollInfo(Win::POINT& position, Win::RECT& content, Win::RECT& visible)
{
    position = {};
    content = {};
    visible = {};
}

void CBrowserBase::ShowUrl(const std::wstring& sUrl)
{
    CFrameStorage* pStorage = GetFrameStorage();
    CNavigateToolBar* pBar = pStorage ? pStorage->GetNavigateToolBar() : nullptr;
    if (CUrlComboBox* pBox = pBar ? pBar->GetUrlBox() : nullptr)
        pBox->ShowUrl(sUrl);
}

void CBrowserBase::NotifyReload(const std::wstring& sUrl)
{
    ShowUrl(sUrl);
    for (INavigationListener* pListener : std::vector<INavigationListener*>(m_vListeners))
        if (pListener)
            pListener->OnReload(this);
}

void CBrowserBase::NotifyDocumentComplete(const std::wstring& sUrl)
{
    for (INavigationListener* pListener : std::vector<INavigationListener*>(m_vListeners))
        if (pListener)
            pListener->OnDocumentComplete(this, sUrl);
}

void CBrowserBase::NotifyBeforeNavigate(const std::wstring& sUrl)
{
    for (INavigationListener* pListener : std::vector<INavigationListener*>(m_vListeners))
        if (pListener)
            pListener->OnBeforeNavigate(this, sUrl);
}

void CBrowserBase::UpdateFromDocument()
{
    CFrameStorage* pStorage = GetFrameStorage();
    QM::SDK::IDocument* pDocument = pStorage ? pStorage->GetDocument() : nullptr;
    if (!pDocument)
        return;
    // The server and the engine read the file: it must hold the text on show. An unchanged
    // document is not written again (its file's time stays, and nothing watching it stirs); a
    // new one has no file until it is saved.
    ShowNote({});
    if (pDocument->IsModified() || pDocument->GetPathName().empty())
    {
        pDocument->Save();
        if (!pDocument->IsModified())
            ShowNote(L"Saved for the preview: " + FileNameOf(pDocument->GetPathName()));
    }
    const bool bChanged = pDocument->IsDirty(kPreviewDirtyKey) || pDocument->IsDirtyInHeld(kPreviewDirtyKey);
    if (CNavigateToolBar* pBar = pStorage->GetNavigateToolBar())
        pBar->SetUrl(pDocument->GetTitle(), bChanged);
    pDocument->SetDirty(kPreviewDirtyKey, false);
}

} // namespace QM::PagePeek
