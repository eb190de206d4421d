#include "Editor/Components/Editor/Compare/CompareCommands.h"

#include "Editor/Components/Editor/Compare/CompareFilesManager.h"
#include "Editor/Components/Editor/SyncScroll/SynchronizeViewScrollsManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Polyglot/Polyglot.h"

#include <array>
#include <exception>

namespace QM::Editor
{

bool HasTwoGroups(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
        return pFrame && pFrame->GetActiveChildFrame() && pFrame->GetOtherGroupChildFrame();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

CCompareFilesCmd::CCompareFilesCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp,
                                   CCompareFilesManager& manager, CSynchronizeViewScrollsManager& scrolls,
                                   TShowMessage fnShowMessage, Win::HICON hIcon)
    : CEmptyCmd(sCaption, hIcon), m_pApp(pApp), m_manager(manager), m_scrolls(scrolls),
      m_fnShowMessage(std::move(fnShowMessage))
{
}

std::vector<QM::SDK::SHotKey> CCompareFilesCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{'D', QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyAlt}};
}

void CCompareFilesCmd::Execute(int)
{
    if (!HasTwoGroups(m_pApp))
    {
        m_fnShowMessage(QM::Polyglot::CPolyglot::LoadStr(
            L"To compare files You should move or clone current file at first"));
        return;
    }
    m_manager.Compare();
    m_scrolls.SetOn(true);
}

CClearCompareFilesResultCmd::CClearCompareFilesResultCmd(CCompareFilesManager& manager)
    : CEmptyCmd(L"Clear compare files result"), m_manager(manager)
{
}

void CClearCompareFilesResultCmd::Execute(int)
{
    m_manager.Clear();
}

void CClearCompareFilesResultCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_manager.IsCompared() ? 1 : 0);
}

namespace
{

struct SGoCommand
{
    const wchar_t* sCaption;
    const wchar_t* sName;
};
constexpr std::array<SGoCommand, 4> kGoCommands{{
    {L"Go to next", L"CGoToNextCompareResultCmd"},
    {L"Go to previous", L"CGoToPrevCompareResultCmd"},
    {L"Go to first", L"CGoToFirstCompareResultCmd"},
    {L"Go to last", L"CGoToLastCompareResultCmd"},
}};

} // namespace

CGoToCompareResultCmd::CGoToCompareResultCmd(CCompareFilesManager& manager, int nKind)
    : CEmptyCmd(kGoCommands.at(static_cast<std::size_t>(nKind)).sCaption), m_manager(manager), m_nKind(nKind)
{
}

std::wstring CGoToCompareResultCmd::GetCommandName()
{
    return kGoCommands[static_cast<std::size_t>(m_nKind)].sName;
}

void CGoToCompareResultCmd::Execute(int)
{
    m_manager.Go(m_nKind);
}

void CGoToCompareResultCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_manager.CanGo(m_nKind) ? 1 : 0);
}

COnOffSynchronizeViewScrollsCmd::COnOffSynchronizeViewScrollsCmd(QM::SDK::IApplication* pApp,
                                                                 CSynchronizeViewScrollsManager& scrolls,
                                                                 Win::HICON hIcon)
    : CEmptyCmd(L"Synchronize scrolls", hIcon), m_pApp(pApp), m_scrolls(scrolls)
{
}

void COnOffSynchronizeViewScrollsCmd::Execute(int)
{
    m_scrolls.SetOn(!m_scrolls.IsOn());
}

void COnOffSynchronizeViewScrollsCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (HasTwoGroups(m_pApp))
    {
        if (pCmdUI)
        {
            pCmdUI->Enable(1);
            pCmdUI->SetCheck(m_scrolls.IsOn() ? 1 : 0);
        }
        return;
    }
    m_scrolls.SetOn(false);
    if (pCmdUI)
    {
        pCmdUI->SetCheck(0);
        pCmdUI->Enable(0);
    }
}

} // namespace QM::Editor
