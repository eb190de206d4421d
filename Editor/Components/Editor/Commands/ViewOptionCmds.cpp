#include "Editor/Components/Editor/Commands/ViewOptionCmds.h"

#include "Interface/Editor/ISettings.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Gui/CmdUI.h"

#include <algorithm>

namespace QM::Editor
{

void CMenuViewPropItem::Execute(int)
{
    // Setting the current copy updates the edited one too and tells every listener (the views,
    // through the settings).
    m_pVariable->SetInt(m_pVariable->GetInt() == 0 ? 1 : 0);
}

void CMenuViewPropItem::UpdateUI(Win::CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pVariable->GetInt());
}

void CIncreaseFontSizeCmd::Execute(int)
{
    m_pSettings->ChangeFontSize(1);
}

void CDecreaseFontSizeCmd::Execute(int)
{
    m_pSettings->ChangeFontSize(-1);
}

void FillEditorViewMenu(QM::SDK::IMenuItem* pView, ISettings* pSettings,
                        const std::array<QM::SDK::IPreferenceVariable*, 6>& aToggles)
{
    static constexpr const wchar_t* kCaptions[] = {L"Wor&d Wrap",       L"&Line Numbers",  L"&Active Line",
                                                   L"Tabs &and Spaces", L"Indent &Guides", L"Line Br&eaks"};
    pView->AddSeparator(-1);
    for (std::size_t n = 0; n < aToggles.size(); ++n)
    {
        // Only word wrap has a hot key: Ctrl+Shift+W.
        QM::SDK::ICommand* pToggle =
            n == 0 ? new CMenuViewPropItem(kCaptions[n], aToggles[0], 'W',
                                           QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift, nullptr)
                   : new CMenuViewPropItem(kCaptions[n], aToggles[n], nullptr);
        // From position 3 on, or at the end of a shorter menu.
        pView->AddCommand(pToggle, std::min(static_cast<int>(n) + 3, pView->GetItemCount()), 0);
    }
    pView->AddSeparator(-1);
    const boost::shared_ptr<QM::SDK::IMenuItem> pZoom =
        pView->AddSubMenu(new QM::SDK::CEmptyCmd(L"Zoom"), -1);
    pZoom->AddCommand(new CIncreaseFontSizeCmd(pSettings), -1, 0);
    pZoom->AddCommand(new CDecreaseFontSizeCmd(pSettings), -1, 0);
}

} // namespace QM::Editor
