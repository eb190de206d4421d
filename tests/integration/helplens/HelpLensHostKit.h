#pragma once
// For host tests of help providers: the help pane's component and manager of the running host,
// and the pages a provider finds as "caption -> address" lines. Include this after the program's
// QM_RUNNING_HOST, at file scope, so that the helpers reach its own Host().

#include "HelpLens/Components/HelpLensComponent.h"
#include "HelpLens/Components/HelpLensCtrl.h"
#include "HelpLens/Components/HelpLensManager.h"

#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

inline QM::DynHelp::CHelpLensComponent* HelpComponent()
{
    auto* pComponent = dynamic_cast<QM::DynHelp::CHelpLensComponent*>(Host().Get().GetComponent(L"IHelpLensComponent").get());
    EXPECT_NE(pComponent, nullptr) << "HelpLens.so did not load";
    return pComponent;
}

inline QM::DynHelp::CHelpLensManager& HelpManager()
{
    return *HelpComponent()->GetManager();
}

inline std::vector<std::wstring> Captions(const std::vector<QM::DynHelp::SHelpPage>& aPages)
{
    std::vector<std::wstring> a;
    for (const QM::DynHelp::SHelpPage& page : aPages)
        a.push_back(page.m_sCaption + L" -> " + page.m_sAddress);
    return a;
}

// The pages the provider finds for the word in that context.
inline std::vector<std::wstring> Find(QM::DynHelp::IHelpLensHandler& provider, const std::wstring& sWord,
                                      const std::wstring& sContext = L"")
{
    std::vector<QM::DynHelp::SHelpPage> aPages;
    provider.FindTopics(sWord, aPages, sContext);
    return Captions(aPages);
}

// The help manager's pages for the caret shown in the program's pane, and the captions it shows;
// a click on the item of sClick (when given) hands its address to the desktop's opener, which
// the addresses opened are read from.
struct SPaneClick
{
    std::vector<std::wstring> aShown;
    std::vector<std::wstring> aOpened;
};
inline SPaneClick ShowAndClick(const std::wstring& sClick)
{
    QM::DynHelp::CHelpLensCtrl& pane = HelpComponent()->GetPane();
    pane.ShowTopics(HelpManager().FindPages());
    SPaneClick result;
    Win::ShellLauncher previous = Win::SetShellLauncher(
        [&result](const std::wstring&, const std::wstring& sTarget)
        {
            result.aOpened.push_back(sTarget);
            return true;
        });
    for (Win::HTREEITEM h = pane.GetChildItem(pane.GetRootGroup()); h; h = pane.GetNextSiblingItem(h))
    {
        result.aShown.push_back(pane.GetItemText(h));
        if (pane.GetItemText(h) == sClick)
            pane.ClickItem(h);
    }
    Win::SetShellLauncher(previous);
    return result;
}

} // namespace
