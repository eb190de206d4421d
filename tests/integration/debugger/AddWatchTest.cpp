// "Add Watch" as the running program builds it (offscreen): the command the debugger component
// put on the editor's context menu when a real right click in a real PHP view built that menu,
// run over the view's selection or caret, with what it hands to the real Watch window read back
// from the window's list; greyed in a style sheet; and its own key, Ctrl+Shift+F8, beside "Debug
// Home URL"'s Shift+F8.

#include "tests/integration/debugger/EngineStops.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IView.h"
#include "Kit/KeyboardManager.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

#include <fstream>

namespace
{

using StepperTest::Component;
using VS = std::vector<std::wstring>;

QM::SDK::ICommandsStorage& Storage()
{
    return *Host().Get().GetMainFrame()->GetCommandsStorage();
}

QM::SDK::ICommand* StoredCommand(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Storage().GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

// The top-level names of the Watch window's list, in its order.
VS Watches()
{
    VS a;
    QM::Stepper::CVariableSigTree* pList = Component().Watch().GetWatchList();
    if (!pList)
        return {L"(no list)"};
    using It = QM::Stepper::CVariableSigTree::iterator;
    for (It it = pList->first_of(It()); it.node; it = tree<QM::Stepper::CPhpVariable>::next_sibling(it))
        a.push_back(it->m_sName);
    return a;
}

class AddWatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host().Get();
        Component().Watch().ShowVariables(nullptr);
    }
    void TearDown() override
    {
        Component().Watch().ShowVariables(nullptr);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(sPath, nullptr, true);
        QM::Testing::Pump();
        return pDocument;
    }
    // A right click in the middle of the document's text area, as the user makes it: the
    // entries of the editor's menu it opened (closed again), each with whether it is enabled.
    static std::map<std::wstring, bool> RightClickInText(QM::SDK::IDocument* pDocument)
    {
        auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
        if (!pView)
            return {};
        QWidget* pWidget = pView->GetWidget();
        const Win::RECT rc = pView->GetViewEdit()->GetViewScreen()->GetTextAreaRect();
        const QPoint pt((rc.left + rc.right) / 2, rc.top + 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, pWidget->mapToGlobal(pt));
        QApplication::sendEvent(pWidget, &event);
        auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::map<std::wstring, bool> entries;
        if (!pPopup)
            return entries;
        for (QAction* pAction : pPopup->actions())
            if (!pAction->isSeparator())
                entries[pAction->text().section(QLatin1Char('\t'), 0, 0).toStdWString()] = pAction->isEnabled();
        pPopup->close();
        QM::Testing::Pump();
        return entries;
    }

    QM::Testing::CTempFolder m_folder{"qm_addwatch"};
};

// A PHP file of a real size: the lines the cases use, then a long tail.
std::string PhpText()
{
    std::string s = "<?php\n"                      // 0
                    "$count = 1;\n"                // 1
                    "$total = $count + 2;\n"       // 2
                    "print( $total );\n"           // 3
                    "$first = 'a';\n"              // 4
                    "$second = 'b';\n";            // 5
    for (int i = 0; i < 400; ++i)
        s += "$filler" + std::to_string(i) + " = strtoupper('line " + std::to_string(i) + "');\n";
    return s;
}

} // namespace

TEST_F(AddWatch, TheContextMenusCommandAddsTheWordAtTheCaretOrTheSelection)
{
    QM::SDK::IDocument* pDocument = Open(L"shop.php", PhpText());
    ASSERT_NE(pDocument, nullptr);
    const std::map<std::wstring, bool> entries = RightClickInText(pDocument);
    ASSERT_EQ(entries.count(L"Add Watch"), 1u) << "on the editor's context menu";
    EXPECT_TRUE(entries.at(L"Add Watch")) << "a PHP document with an active edit view";
    QM::SDK::ICommand* pAdd = StoredCommand(L"CAddWatchCmd");
    ASSERT_NE(pAdd, nullptr);
    EXPECT_EQ(pAdd->GetCategory(), L"Debug");
    QM::Editor::IViewEdit* pEdit = Host().Get().GetActiveViewEdit();
    ASSERT_NE(pEdit, nullptr);

    // (line, column) to (line, column); the same twice is the caret with nothing selected.
    const struct
    {
        const char* pszName;
        int nLine1, nColumn1, nLine2, nColumn2;
        const wchar_t* szWatch;
    } aCases[] = {
        {"the caret inside $count, between o and u", 1, 3, 1, 3, L"count"},
        {"the caret at column 0", 1, 0, 1, 0, L""},
        {"the caret at a line's end", 2, 20, 2, 20, L""},
        {"the caret right before a word, after its $", 2, 10, 2, 10, L""},
        {"the caret right after a word", 1, 6, 1, 6, L""},
        {"\" $total \" selected", 3, 6, 3, 14, L"total"},
        {"the same selected backwards", 3, 14, 3, 6, L"total"},
        {"a selection over two lines", 4, 0, 5, 7, L"first = 'a';\n$second"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        Component().Watch().ShowVariables(nullptr);
        StepperTest::SelectText(pEdit, c.nLine1, c.nColumn1, c.nLine2, c.nColumn2);
        pAdd->Execute(0);
        EXPECT_EQ(Watches(), VS{c.szWatch});
    }
}

TEST_F(AddWatch, IsGreyedInAStyleSheet)
{
    QM::SDK::IDocument* pCss = Open(L"site.css", "body { margin: 0; }\n$total { color: red; }\n");
    ASSERT_NE(pCss, nullptr);
    const std::map<std::wstring, bool> entries = RightClickInText(pCss);
    ASSERT_EQ(entries.count(L"Add Watch"), 1u);
    EXPECT_FALSE(entries.at(L"Add Watch"));
    QM::SDK::ICommand* pAdd = StoredCommand(L"CAddWatchCmd");
    ASSERT_NE(pAdd, nullptr);
    Win::CCmdUI ui;
    pAdd->UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(AddWatch, ItsOwnKeyRunsItAndShiftF8StaysWithDebugHomeUrl)
{
    QM::SDK::IDocument* pDocument = Open(L"keys.php", PhpText());
    ASSERT_NE(pDocument, nullptr);
    RightClickInText(pDocument);
    QM::SDK::ICommand* pAdd = StoredCommand(L"CAddWatchCmd");
    QM::SDK::ICommand* pHome = StoredCommand(L"CStepperStartHomeUrlCmd");
    ASSERT_NE(pAdd, nullptr);
    ASSERT_NE(pHome, nullptr);
    const int nCtrlShift = QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift;
    EXPECT_EQ(pAdd->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{Win::VK_F8, nCtrlShift}}));

    QM::SDK::IHotKeyManager* pKeys = Host().Get().GetMainFrame()->GetHotKeyManager();
    ASSERT_NE(pKeys, nullptr);
    // Any change of a key rebuilds the table with every registered command, the menu's too.
    pKeys->RebuildAccelerators();
    EXPECT_EQ(pKeys->FindCommand(Win::VK_F8, QM::SDK::kHotKeyShift), pHome);
    EXPECT_EQ(pKeys->GetHotKeys(pAdd), (std::vector<std::pair<int, int>>{{Win::VK_F8, nCtrlShift}}))
        << "the hot-keys page shows Add Watch's key";
    const int nAddId = Storage().AddCommand(pAdd, 0).m_nId;
    const int nHomeId = Storage().AddCommand(pHome, 0).m_nId;
    std::vector<int> aShiftF8, aCtrlShiftF8;
    for (const Win::ACCEL& accel : Kit::CKeyboardManager::Get().GetAccelerators())
    {
        if (accel.key == Win::VK_F8 && accel.fVirt == (Win::FVIRTKEY | Win::FSHIFT))
            aShiftF8.push_back(int(accel.cmd));
        if (accel.key == Win::VK_F8 && accel.fVirt == (Win::FVIRTKEY | Win::FSHIFT | Win::FCONTROL))
            aCtrlShiftF8.push_back(int(accel.cmd));
    }
    EXPECT_EQ(aShiftF8, std::vector<int>{nHomeId});
    EXPECT_EQ(aCtrlShiftF8, std::vector<int>{nAddId});
}
