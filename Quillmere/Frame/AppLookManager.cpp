#include "Quillmere/Frame/AppLookManager.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/VisualManager.h"

int CAppLookStore::ReadStored() const
{
    return m_pApp ? m_pApp->GetProfileInt(kSection, kEntry, -1) : -1;
}

void CAppLookStore::Write(int nCode) const
{
    if (m_pApp)
        m_pApp->WriteProfileInt(kSection, kEntry, nCode);
}

CAppLook::CAppLook(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store, int nCode)
    : m_pFrame(pFrame), m_store(store), m_nCode(nCode)
{
    QM_CHECK_ALIVE(pFrame);
}

void CAppLook::Apply(bool bStore)
{
    if (bStore)
        m_store.Write(m_nCode);
    SetVisualManager();
    // The frame's look refresh: the document tabs keep their close buttons and list button
    // on every look (they are the kit's defaults here), so only the repaint remains.
    if (QM::Base::IsAlive(m_pFrame))
        if (Kit::CMDIFrameWnd* pWnd = m_pFrame->GetFrameWnd(); pWnd && pWnd->IsWindow())
        {
            pWnd->Invalidate(true);
            pWnd->UpdateWindow();
        }
}

void CAppLook2000::SetVisualManager()
{
    Kit::SetDefaultVisualManager(Kit::EVisualManager::Windows2000);
}
void CAppLook2003::SetVisualManager()
{
    Kit::SetDefaultVisualManager(Kit::EVisualManager::Office2003);
}
void CAppLookOfficeXP::SetVisualManager()
{
    Kit::SetDefaultVisualManager(Kit::EVisualManager::OfficeXP);
}
void CAppLookWinXP::SetVisualManager()
{
    Kit::SetDefaultVisualManager(Kit::EVisualManager::WindowsXP);
}
void CAppLookVS2005::SetVisualManager()
{
    Kit::SetDefaultVisualManager(Kit::EVisualManager::VS2005);
}

CAppLookManager::CAppLookManager(QM::SDK::IMainFrame* pFrame, QM::SDK::IApplication* pApp) : m_store(pApp)
{
    if (!pFrame)
        throw QM::SDK::CNoExistCommand(L"CMainFrame", __LINE__, __FILE__);
    m_aLooks = {new CAppLook2000(pFrame, m_store), new CAppLook2003(pFrame, m_store),
                new CAppLookOfficeXP(pFrame, m_store), new CAppLookWinXP(pFrame, m_store),
                new CAppLookVS2005(pFrame, m_store)};
}

CAppLookManager::~CAppLookManager()
{
    m_pCurrent = nullptr;
    for (CAppLook* pLook : m_aLooks)
        delete pLook;
}

void CAppLookManager::SelectStoredLook()
{
    // A code already stored is not written again at every start; the default is, the first time.
    const int nStored = m_store.ReadStored();
    const int nCode = nStored < 0 ? CAppLookStore::kDefaultLook : nStored;
    for (CAppLook* pLook : m_aLooks)
        if (pLook->GetCode() == nCode)
        {
            Select(pLook, nStored < 0);
            return;
        }
}

void CAppLookManager::Select(CAppLook* pLook, bool bStore)
{
    // Smart docking and the first tab style of tabbed bars are this kit's only ones.
    pLook->Apply(bStore);
    m_pCurrent = pLook;
}

void CAppLookManager::FillLookMenu(boost::shared_ptr<QM::SDK::IMenuItem> viewItem)
{
    QM_CHECK(viewItem);
    auto pStyles = viewItem->AddSubMenu(new QM::SDK::CEmptyCmd(L"Visual Style"), -1);
    for (CAppLook* pLook : m_aLooks)
        pStyles->AddCommand(new CChangeAppLookCmd(this, pLook), -1, 0);
}

CChangeAppLookCmd::CChangeAppLookCmd(CAppLookManager* pManager, CAppLook* pLook)
    : QM::SDK::CEmptyCmd(pLook->GetName()), m_pManager(pManager), m_pLook(pLook)
{
}

void CChangeAppLookCmd::Execute(int)
{
    m_pManager->Select(m_pLook);
}

void CChangeAppLookCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->SetCheck(m_pManager->GetCurrentLook() == m_pLook ? 1 : 0);
}
