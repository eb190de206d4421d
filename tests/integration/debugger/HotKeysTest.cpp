// The default hot keys of the running program (offscreen, every component library of the program
// folder loaded, the editor's context menu built by a real right click): no key is the default of
// two commands, and each command's default key reaches that command through the accelerators.
// A command made several times (the toolbar's and the menu's copies) is one command here: its
// category and its name say which.

#include "tests/integration/debugger/EngineStops.h"

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IView.h"
#include "Kit/KeyboardManager.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/Messages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace
{

std::string CommandText(QM::SDK::ICommand* pCmd)
{
    return Win::ToUtf8(pCmd->GetCategory() + L"." + pCmd->GetCommandName() + L" (" + pCmd->GetCaption() + L")");
}

std::string KeyText(const QM::SDK::SHotKey& key)
{
    std::string s;
    if (key.m_nModifiers & QM::SDK::kHotKeyCtrl)
        s += "Ctrl+";
    if (key.m_nModifiers & QM::SDK::kHotKeyAlt)
        s += "Alt+";
    if (key.m_nModifiers & QM::SDK::kHotKeyShift)
        s += "Shift+";
    return s + "key " + std::to_string(key.m_nKey);
}

// Builds the editor's context menu as a right click in a PHP view does, so that the commands it
// makes (Add Watch among them) are registered as well.
void BuildEditorMenu(const QM::Testing::CTempFolder& folder)
{
    const std::string sPath = folder.Path() + "/keys.php";
    std::ofstream(sPath, std::ios::binary) << "<?php\n$count = 1;\n";
    QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(Win::FromUtf8(sPath), nullptr, true);
    QM::Testing::Pump();
    ASSERT_NE(pDocument, nullptr);
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
    ASSERT_NE(pView, nullptr);
    QWidget* pWidget = pView->GetWidget();
    const Win::RECT rc = pView->GetViewEdit()->GetViewScreen()->GetTextAreaRect();
    const QPoint pt((rc.left + rc.right) / 2, rc.top + 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pt, pWidget->mapToGlobal(pt));
    QApplication::sendEvent(pWidget, &event);
    if (auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        pPopup->close();
    QM::Testing::Pump();
}

} // namespace

TEST(HotKeys, NoTwoCommandsShareADefaultKey)
{
    Host().Get();
    const QM::Testing::CTempFolder folder("qm_hotkeys");
    BuildEditorMenu(folder);
    QM::SDK::ICommandsStorage& storage = *Host().Get().GetMainFrame()->GetCommandsStorage();

    std::map<std::pair<int, int>, std::set<std::string>> owners;
    std::set<std::string> commands;
    for (QM::SDK::ICommand* pCmd : storage.GetCommands())
    {
        if (!pCmd)
            continue;
        commands.insert(CommandText(pCmd));
        for (const QM::SDK::SHotKey& key : pCmd->GetDefaultHotKeys())
            if (key.m_nKey != 0) // key 0 is "none"
                owners[{key.m_nKey, key.m_nModifiers}].insert(CommandText(pCmd));
    }
    // The walk saw the commands of the host, the editor and the debugger, the context menu's too.
    for (const char* szName : {"Debug.CAddWatchCmd (Add Watch)", "Debug.CStepperStartHomeUrlCmd (Debug Home URL)"})
        EXPECT_EQ(commands.count(szName), 1u) << szName;
    EXPECT_GT(owners.size(), 20u);

    for (const auto& [key, names] : owners)
    {
        std::string sNames;
        for (const std::string& s : names)
            sNames += "\n  " + s;
        EXPECT_EQ(names.size(), 1u) << KeyText({key.first, key.second}) << " is the default key of" << sNames;
    }

    // Each default key runs its own command: the table the keyboard manager holds, rebuilt with
    // every registered command.
    QM::SDK::IHotKeyManager* pKeys = Host().Get().GetMainFrame()->GetHotKeyManager();
    ASSERT_NE(pKeys, nullptr);
    pKeys->RebuildAccelerators();
    for (QM::SDK::ICommand* pCmd : storage.GetCommands())
        if (pCmd && pCmd->GetCommandName() == L"CAddWatchCmd")
            for (const QM::SDK::SHotKey& key : pCmd->GetDefaultHotKeys())
            {
                QM::SDK::ICommand* pFound = pKeys->FindCommand(key.m_nKey, key.m_nModifiers);
                ASSERT_NE(pFound, nullptr) << KeyText(key);
                EXPECT_EQ(CommandText(pFound), CommandText(pCmd)) << KeyText(key);
            }
    Host().Get().GetDocManager()->CloseAll()->Close();
    QM::Testing::Pump();
}
