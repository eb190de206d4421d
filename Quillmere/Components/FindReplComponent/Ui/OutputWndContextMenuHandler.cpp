#include "Quillmere/Components/FindReplComponent/Ui/OutputWndContextMenuHandler.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Output/FindOutput.h"

namespace QM::Find
{

namespace
{

const char* const kSource = "Components\\FindReplComponent\\Ui\\OutputWndContextMenuHandler";

} // namespace

CBaseFindOutputCmd::CBaseFindOutputCmd(CFindOutputMgr* pOutput, int nImageId) : m_pOutput(pOutput), m_nImageId(nImageId)
{
    QM::Base::CheckAlive(pOutput && pOutput->m_nValid == QM::Base::kValidAlive, __LINE__, kSource);
}

CBaseFindOutputCmd::CBaseFindOutputCmd(CFindOutputMgr* pOutput, Win::HICON hImage)
    : CBaseFindOutputCmd(pOutput, 0)
{
    m_hImage = hImage;
}

void CFindOutputCopySelCmd::Execute(int)
{
    if (QM::Base::IsAlive(m_pOutput->GetWindow()))
        m_pOutput->GetWindow()->CopyLine();
}

void CFindOutputCopyCmd::Execute(int)
{
    QM::SDK::IOutputWnd* pWindow = m_pOutput->GetWindow();
    if (!QM::Base::IsAlive(pWindow))
        return;
    pWindow->RestoreCaret();
    pWindow->CopyLine();
}

void CFindOutputClearAllCmd::Execute(int)
{
    m_pOutput->Clear();
}

void CFindOutputGotoTagCmd::Execute(int)
{
    m_pOutput->GoToCurrentLine();
}

void CFindOutputGotoTagCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pOutput->CanGoTo() ? 1 : 0);
}

CFindOutputStopFindAllCmd::CFindOutputStopFindAllCmd(CFinder* pFinder, int nImageId)
    : QM::SDK::CEmptyCmd(L"Stop Find All"), m_pFinder(pFinder), m_nImageId(nImageId)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kSource);
}

CFindOutputStopFindAllCmd::CFindOutputStopFindAllCmd(CFinder* pFinder, Win::HICON hImage)
    : CFindOutputStopFindAllCmd(pFinder, 0)
{
    m_hIcon = hImage;
}

void CFindOutputStopFindAllCmd::Execute(int)
{
    m_pFinder->StopFindAll();
}

void CFindOutputStopFindAllCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pFinder->IsFindAllRunning() ? 1 : 0);
}

CFindOutputBarExtension::CFindOutputBarExtension(QM::SDK::IApplication* pApplication)
    : m_pApplication(pApplication), m_pOutput(std::make_unique<CFindOutputMgr>())
{
}

CFindOutputBarExtension::~CFindOutputBarExtension() = default;

void CFindOutputBarExtension::Init(QM::SDK::IOutputWnd* pOutput)
{
    m_pOutput->Init(m_pApplication, pOutput);
}

void CFindOutputBarExtension::FillContextMenu(QM::SDK::IContextMenu* pMenu)
{
    if (!QM::Base::IsAlive(pMenu))
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    pRoot->AddCommand(new CFindOutputCopySelCmd(m_pOutput.get(), 0), -1, 0);
    pRoot->AddCommand(new CFindOutputCopyCmd(m_pOutput.get(), 0), -1, 0);
    pRoot->AddCommand(new CFindOutputClearAllCmd(m_pOutput.get(), 0), -1, 0);
}

} // namespace QM::Find
