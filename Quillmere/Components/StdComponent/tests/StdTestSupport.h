#pragma once
// What the file-command tests share: commands they make and release themselves, a command's
// enabled state, and the entries of a popup of the main menu.

#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMainFrame.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"

#include <memory>
#include <string>
#include <vector>

namespace StdTest
{

struct SReleaser
{
    void operator()(QM::SDK::ICommand* p) const { p->Release(); }
};
template <class T> using CmdPtr = std::unique_ptr<T, SReleaser>;

inline bool IsEnabled(QM::SDK::ICommand& cmd)
{
    Win::CCmdUI state;
    cmd.UpdateUI(&state);
    return state.m_bEnabled;
}

// The entries of a popup of the menu shown while documents are open ("-" for a separator, the
// hot key cut off).
inline std::vector<std::wstring> DocumentMenuEntries(const std::wstring& sPopup)
{
    auto pItem = boost::dynamic_pointer_cast<CMenuItem>(
        DocTest::Host().GetMainFrame()->GetDefaultMenu()->GetItem({sPopup}));
    std::vector<std::wstring> aTexts;
    if (!pItem)
        return aTexts;
    const int nCount = Win::GetMenuItemCount(pItem->GetHandle());
    for (int i = 0; i < nCount; ++i)
    {
        std::wstring sText = Win::GetMenuText(pItem->GetHandle(), Win::UINT(i), Win::MF_BYPOSITION);
        aTexts.push_back(sText.empty() ? L"-" : sText.substr(0, sText.find(L'\t')));
    }
    return aTexts;
}

} // namespace StdTest
