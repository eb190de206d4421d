#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISCommands.h"

#include "Polyglot/Polyglot.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalSearchManager.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"

namespace QM::Find
{

CShowIncSearchToolbarCmd::CShowIncSearchToolbarCmd(CIncrementalSearchManager* pManager)
    : QM::SDK::CEmptyCmd(L"Incremental Find"), m_pManager(pManager)
{
}

std::vector<QM::SDK::SHotKey> CShowIncSearchToolbarCmd::GetDefaultHotKeys()
{
    return {{'I', QM::SDK::kHotKeyCtrl}};
}

void CShowIncSearchToolbarCmd::Execute(int)
{
    m_pManager->ToggleBar();
}

CISCommand::CISCommand(CIncrementalSearchManager* pManager, bool bForward, Win::HICON hIcon, std::intptr_t nFrame)
    : CISBarCommand(pManager, bForward ? L"Search Next" : L"Search Previous", hIcon, nFrame), m_bForward(bForward)
{
}

void CISCommand::Execute(int)
{
    if (m_pManager->SearchAgain(m_bForward))
        return;
    Win::CWnd* pOwner = Win::CApp::Get() ? Win::CApp::Get()->GetMainWnd() : nullptr;
    Win::MessageBox(pOwner, QM::Polyglot::CPolyglot::LoadStr(L"Specified text hasn't been found"),
                    QM::Polyglot::CPolyglot::LoadStr(L"Nothing found"), Win::MB_OK);
}

CISCloseCommand::CISCloseCommand(CIncrementalSearchManager* pManager, Win::HICON hIcon, std::intptr_t nFrame)
    : CISBarCommand(pManager, L"Close", hIcon, nFrame)
{
}

void CISCloseCommand::Execute(int)
{
    m_pManager->CloseActiveBar();
}

} // namespace QM::Find
