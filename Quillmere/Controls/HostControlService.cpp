#include "Quillmere/Controls/HostControlService.h"

#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/Controls/CSSResolveDlg.h"
#include "Quillmere/Controls/ColorPickCtrl.h"
#include "Quillmere/Controls/WndImpl.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"

#include <new>

namespace Controls
{

namespace
{

// A folding manager its caller owns: it belongs to no document view, so Release ends it. The
// edit view built on one of the service's windows attaches to it first thing: the window's
// scroll bars learn their view there.
class COwnedCodeColapsingManager : public CCodeColapsingManager
{
public:
    void Release() override { delete this; }
    void Attach(QM::Editor::IViewEdit* pView) override
    {
        CCodeColapsingManager::Attach(pView);
        if (QM::Base::IsAlive(pView))
            if (auto* pWnd = dynamic_cast<CWndImpl*>(pView->GetWnd()))
                pWnd->SetViewEdit(pView);
    }
};

} // namespace

IResolveDialog* CHostControlService::CreateResolveDialog()
{
    auto* pMainWnd = m_pApp ? dynamic_cast<Win::CWnd*>(m_pApp->GetMainFrame()) : nullptr;
    if (!pMainWnd)
        return nullptr;
    return new (std::nothrow) CCSSResolveDlg(pMainWnd);
}

IColorPickCtrl* CHostControlService::CreateColorPickCtrl()
{
    return new (std::nothrow) CColorPickCtrl;
}

QM::Editor::IWnd* CHostControlService::CreateWnd()
{
    return new (std::nothrow) CWndImpl;
}

QM::SDK::ICodeColapsingManager* CHostControlService::CreateCodeColapsingManager()
{
    auto* pManager = new (std::nothrow) COwnedCodeColapsingManager;
    if (pManager)
        pManager->Init(m_pApp, nullptr);
    return pManager;
}

} // namespace Controls
