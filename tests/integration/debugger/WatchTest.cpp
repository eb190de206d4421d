// The "Watch" window as the program builds it (the debugger component's own window in its bar
// of the running program, offscreen), fed by the component's controls manager with stop reports
// the real engine wrote for a fixture script run under php-cli, stepped line by line: the
// watches' values, members, change marks and references, the context menu's commands, "Add
// Watch" over a real edit view, and a seeded random run of edits and stops against a model.

#include "tests/integration/debugger/EngineStops.h"

#include "Stepper/Components/StepperCommands/StepperCommands.h"
#include "Stepper/Components/Watch/WatchCommands.h"

#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMenu.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/CmdUI.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <random>

namespace
{

using QM::Stepper::CPhpVariable;
using QM::Stepper::CWatchCtrl;
using WatchIt = QM::Stepper::CVariableSigTree::iterator;
using StepperTest::Component;
using StepperTest::EngineStops;
using VS = std::vector<std::wstring>;

CWatchCtrl& Watch()
{
    return Component().Watch();
}

// A watch item by its path of names ("x/[a2]"); none when absent.
WatchIt Item(const std::wstring& sPath)
{
    WatchIt parent;
    std::size_t i = 0;
    while (true)
    {
        const std::size_t e = sPath.find(L'/', i);
        const std::wstring sName = sPath.substr(i, e == std::wstring::npos ? std::wstring::npos : e - i);
        WatchIt it = Watch().GetWatchList()->first_of(parent);
        while (it.node && it->m_sName != sName)
            it = tree<CPhpVariable>::next_sibling(it);
        if (!it.node || e == std::wstring::npos)
            return it;
        parent = it;
        i = e + 1;
    }
}

std::wstring ValueOf(const std::wstring& sPath)
{
    const WatchIt it = Item(sPath);
    return it.node ? it->m_sValue : L"(no item " + sPath + L")";
}

// "name=value" of the children of a watch item (the top level for an empty path), in order.
VS Children(const std::wstring& sPath)
{
    VS a;
    const WatchIt parent = sPath.empty() ? WatchIt() : Item(sPath);
    if (!sPath.empty() && !parent.node)
        return {L"(no item " + sPath + L")"};
    for (WatchIt it = Watch().GetWatchList()->first_of(parent); it.node; it = tree<CPhpVariable>::next_sibling(it))
        a.push_back(it->m_sName + L"=" + it->m_sValue);
    return a;
}

// Red text pixels in an item's Value cell, as the list paints it now.
int RedPixels(WatchIt item)
{
    QM::Stepper::CVariableTreeCtrl& list = Watch().GetTreeCtrl();
    const Win::RECT rc = list.GetCellRect(item, 1);
    const QImage image = list.GetWnd().GetWidget()->grab().toImage();
    const double dScale = image.devicePixelRatio();
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
        {
            const QColor c = image.pixelColor(int(x * dScale), int(y * dScale));
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

// The context menu's command of that name, as the window put it on its menu.
QM::SDK::ICommand* WatchCommand(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    ADD_FAILURE() << "no command " << Win::ToUtf8(sName);
    return nullptr;
}

bool Enabled(QM::SDK::ICommand* pCmd)
{
    Win::CCmdUI ui;
    if (pCmd)
        pCmd->UpdateUI(&ui);
    return ui.m_bEnabled;
}

// Types a new name into the watch's Name cell in place and presses Enter.
void RenameInPlace(WatchIt item, const std::wstring& sName)
{
    QM::Stepper::CVariableTreeCtrl& list = Watch().GetTreeCtrl();
    list.SelectNode(item);
    list.StartEdit(item, 0);
    ASSERT_NE(list.GetEditor(), nullptr);
    list.GetEditor()->SetWindowText(sName);
    list.EndEdit(true);
}

class WatchWindow : public StepperTest::EngineStopsTest
{
protected:
    void SetUp() override
    {
        EngineStopsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NE(Watch().GetWatchList(), nullptr) << "the bar made the window";
        // Big enough for every row the cases open.
        Watch().Move(0, 0, 700, 400);
        Watch().ShowVariables(nullptr);
    }
    void TearDown() override
    {
        if (!IsSkipped())
            Watch().ShowVariables(nullptr);
        EngineStopsTest::TearDown();
    }
};

const char kScript[] = "<?php\n"                                                  // 1
                       "class Box { public $items = []; public $label = 'box'; }\n" // 2
                       "$n = 1;\n"                                                // 3
                       "$x = array('a10' => 1, 'a2' => 2, 'a1' => 3);\n"          // 4
                       "$box = new Box();\n"                                      // 5
                       "$box->items[] = $box;\n"                                  // 6
                       "$n = 2;\n"                                                // 7
                       "$x['a2'] = 20;\n"                                         // 8
                       "$y = 'later';\n"                                          // 9
                       "unset($x);\n"                                             // 10
                       "$box->label = 'moved';\n"                                 // 11
                       "echo \"end\\n\";\n";                                      // 12

EngineStops& Stops()
{
    static EngineStops stops("watch.php", kScript);
    return stops;
}

// Shows the engine's report of the stop before the line, as the session hands it over.
void StopAt(int nLine)
{
    Stops().Show(nLine);
}

struct SCase
{
    const char* pszName;
    std::function<void()> fnRun;
};

} // namespace

TEST_F(WatchWindow, EdgeCases)
{
    ASSERT_TRUE(Stops().Has({5, 7, 8, 9, 10, 11, 12})) << Stops().Lines();
    const SCase aCases[] = {
        {"a watch on an array of three shows it at once, members in natural order",
         [] {
             StopAt(5);
             Watch().AddWatch(L"x");
             EXPECT_EQ(Item(L"x")->m_sType, L"ARRAY");
             EXPECT_EQ(Children(L"x"), (VS{L"[a1]=3", L"[a2]=2", L"[a10]=1"}));
         }},
        {"a watch on y shows Item not found, and the value after a later stop",
         [] {
             StopAt(5);
             Watch().AddWatch(L"y");
             EXPECT_EQ(ValueOf(L"y"), L"Item not found");
             EXPECT_EQ(Item(L"y")->m_sType, L"");
             StopAt(10);
             EXPECT_EQ(ValueOf(L"y"), L"later");
             EXPECT_EQ(Item(L"y")->m_sType, L"STRING");
         }},
        {"a variable that vanishes keeps its watch's last value and members",
         [] {
             StopAt(9);
             Watch().AddWatch(L"x");
             StopAt(11);
             EXPECT_EQ(Item(L"x")->m_sType, L"ARRAY");
             EXPECT_EQ(Children(L"x"), (VS{L"[a1]=3", L"[a2]=20", L"[a10]=1"}));
         }},
        {"a changed member is red and an unchanged one black; a changed top-level watch is not",
         [] {
             StopAt(5);
             Watch().AddWatch(L"x");
             Watch().AddWatch(L"n");
             Watch().GetTreeCtrl().Expand(Item(L"x"), 2);
             StopAt(7);
             StopAt(9);
             EXPECT_EQ(ValueOf(L"x/[a2]"), L"20");
             EXPECT_EQ(ValueOf(L"n"), L"2");
             QM::Stepper::CVariableTreeCtrl& list = Watch().GetTreeCtrl();
             EXPECT_EQ(list.GetNodeColor(Item(L"x/[a2]")), CWatchCtrl::kChanged);
             EXPECT_EQ(list.GetNodeColor(Item(L"x/[a1]")), CWatchCtrl::kUnchanged);
             EXPECT_EQ(list.GetNodeColor(Item(L"x/[a10]")), CWatchCtrl::kUnchanged);
             EXPECT_GT(RedPixels(Item(L"x/[a2]")), 5) << "painted red";
             EXPECT_EQ(RedPixels(Item(L"x/[a1]")), 0);
             EXPECT_EQ(RedPixels(Item(L"n")), 0) << "a top-level watch keeps the list's colour";
         }},
        {"pasting $x does not match x, while Add Watch takes the $ off",
         [] {
             StopAt(5);
             ASSERT_TRUE(Win::SetClipboardText(L"$x"));
             QM::SDK::ICommand* pPaste = WatchCommand(L"CPasteCmd");
             EXPECT_TRUE(Enabled(pPaste));
             pPaste->Execute(0);
             EXPECT_EQ(Children(L""), (VS{L"$x=Item not found"}));
             // "Add Watch" over the selection "$x" in the stop file's view.
             QM::Editor::IViewEdit* pEdit = Host().Get().GetActiveViewEdit();
             ASSERT_NE(pEdit, nullptr);
             StepperTest::SelectText(pEdit, 3, 0, 3, 2);
             auto pEditor =
                 std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().Get().GetComponent(L"IEditor"));
             QM::Stepper::CAddWatchCmd add(Host().Get().GetWatchCtrl(), pEditor.get(), &Host().Get());
             EXPECT_TRUE(Enabled(&add)) << "a PHP document";
             add.Execute(0);
             EXPECT_EQ(Children(L""), (VS{L"$x=Item not found", L"x="}));
             EXPECT_EQ(Children(L"x"), (VS{L"[a1]=3", L"[a2]=2", L"[a10]=1"}));
             ASSERT_TRUE(Win::EmptyClipboard());
             EXPECT_FALSE(Enabled(pPaste)) << "nothing to paste";
         }},
        {"of two watches with the same name the first matches",
         [] {
             StopAt(5);
             Watch().AddWatch(L"n");
             Watch().AddWatch(L"n");
             EXPECT_EQ(Children(L""), (VS{L"n=1", L"n=Item not found"}));
             StopAt(8);
             EXPECT_EQ(Children(L""), (VS{L"n=2", L"n=Item not found"}));
         }},
        {"renaming a watch in place evaluates it again at once; the other cells only show",
         [] {
             StopAt(5);
             Watch().AddWatch(L"aaa");
             Watch().AddWatch(L"nothing");
             RenameInPlace(Item(L"aaa"), L"$x");
             ASSERT_NE(Item(L"x").node, nullptr) << "the Name cell's $ is the list's, not the name's";
             EXPECT_EQ(Children(L""), (VS{L"nothing=Item not found", L"x="})) << "moved to its new name's place";
             EXPECT_EQ(Children(L"x"), (VS{L"[a1]=3", L"[a2]=2", L"[a10]=1"}));
             RenameInPlace(Item(L"nothing"), L"zzz");
             RenameInPlace(Item(L"x"), L"n");
             EXPECT_EQ(Children(L""), (VS{L"n=1", L"zzz=Item not found"}));
             EXPECT_EQ(Children(L"n"), VS{}) << "the array's members went with its name";
             QM::Stepper::CVariableTreeCtrl& list = Watch().GetTreeCtrl();
             list.StartEdit(Item(L"n"), 1);
             ASSERT_NE(list.GetEditor(), nullptr);
             list.GetEditor()->SetWindowText(L"99");
             list.EndEdit(true);
             EXPECT_EQ(ValueOf(L"n"), L"1") << "the Value cell is read-only";
         }},
        {"deleting the last item moves the selection to the one before it",
         [] {
             StopAt(5);
             Watch().AddWatch(L"n");
             Watch().AddWatch(L"x");
             QM::Stepper::CVariableTreeCtrl& list = Watch().GetTreeCtrl();
             QM::SDK::ICommand* pDelete = WatchCommand(L"CDeleteItemCmd");
             list.SelectNode(WatchIt());
             EXPECT_FALSE(Enabled(pDelete)) << "nothing selected";
             list.SelectNode(Item(L"x"));
             EXPECT_TRUE(Enabled(pDelete));
             pDelete->Execute(0);
             EXPECT_EQ(Children(L""), (VS{L"n=1"}));
             EXPECT_EQ(list.GetSelected(), Item(L"n"));
         }},
        {"an expanded SERIATED watch stays expanded and is filled again after the next stop; the cycle "
         "inside it shows once",
         [] {
             StopAt(7);
             Watch().AddWatch(L"box");
             QM::Stepper::CVariableTreeCtrl& list = Watch().GetTreeCtrl();
             list.Expand(Item(L"box"), 2);
             EXPECT_EQ(ValueOf(L"box/label"), L"box");
             list.Expand(Item(L"box/items"), 2);
             ASSERT_NE(Item(L"box/items/[0]").node, nullptr) << Win::ToUtf8(Children(L"box/items").front());
             EXPECT_EQ(ValueOf(L"box/items/[0]"), L"Box");
             EXPECT_EQ(Children(L"box/items/[0]"), VS{}) << "the object it repeats ends the cycle";
             StopAt(12);
             EXPECT_TRUE(list.IsExpanded(Item(L"box")));
             EXPECT_EQ(ValueOf(L"box/label"), L"moved") << "filled from the new stop";
         }},
        {"a report without frames empties the list",
         [] {
             StopAt(5);
             Watch().AddWatch(L"n");
             Stops().ShowWithoutFrames();
             EXPECT_EQ(Children(L""), VS{});
         }},
        {"after the debug session ends the values stay",
         [] {
             StopAt(5);
             Watch().AddWatch(L"x");
             Component().ControlsManager().Reset();
             EXPECT_TRUE(Watch().GetVariablesCopy().empty());
             EXPECT_EQ(Children(L"x"), (VS{L"[a1]=3", L"[a2]=2", L"[a10]=1"}));
             Watch().AddWatch(L"n");
             EXPECT_EQ(ValueOf(L"n"), L"Item not found") << "nothing left to match";
         }},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        Watch().ShowVariables(nullptr);
        c.fnRun();
    }
}

// Adds, renames, deletes, pastes and stops in a seeded random order; after every step each
// top-level watch shows what a model says: the value of its variable in the last frame shown
// when the frame has one (the first watch of a name), else its last value. No two watches share
// a name here, so the first-match rule is the edge cases' matter.
TEST_F(WatchWindow, RandomEditsAndStopsAgainstAModel)
{
    ASSERT_TRUE(Stops().Has({5, 7, 8, 9, 10, 11, 12})) << Stops().Lines();
    const std::vector<int> aLines{5, 7, 8, 9, 10, 11, 12};
    const VS aNames{L"n", L"x", L"y", L"box", L"nothing", L"GLOBALS"};
    // The frame's top-level values by line, from the reports themselves.
    std::map<int, std::map<std::wstring, std::wstring>> frames;
    for (int nLine : aLines)
        frames[nLine] = Stops().TopLevelValues(nLine);

    for (unsigned nSeed : {1u, 2u, 3u})
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        Watch().ShowVariables(nullptr);
        std::map<std::wstring, std::wstring> model; // watch name -> shown value
        const std::map<std::wstring, std::wstring>* pFrame = nullptr;
        auto Matched = [&](const std::wstring& sName, const std::wstring& sOld) {
            if (pFrame)
                if (auto it = pFrame->find(sName); it != pFrame->end())
                    return it->second;
            return sOld;
        };
        auto FreeName = [&]() -> std::wstring {
            VS aFree;
            for (const std::wstring& s : aNames)
                if (!model.count(s))
                    aFree.push_back(s);
            return aFree.empty() ? std::wstring() : aFree[random() % aFree.size()];
        };
        for (int nStep = 0; nStep < 60; ++nStep)
        {
            std::string sStep;
            switch (random() % 6)
            {
            case 0:
                if (const std::wstring s = FreeName(); !s.empty())
                {
                    sStep = "add " + Win::ToUtf8(s);
                    Watch().AddWatch(s);
                    model[s] = Matched(s, L"Item not found");
                }
                break;
            case 1:
                if (!model.empty())
                    if (const std::wstring s = FreeName(); !s.empty())
                    {
                        auto it = std::next(model.begin(), long(random() % model.size()));
                        sStep = "rename " + Win::ToUtf8(it->first) + " " + Win::ToUtf8(s);
                        RenameInPlace(Item(it->first), s);
                        model.erase(it);
                        model[s] = Matched(s, L"Item not found");
                    }
                break;
            case 2:
                if (!model.empty())
                {
                    auto it = std::next(model.begin(), long(random() % model.size()));
                    sStep = "delete " + Win::ToUtf8(it->first);
                    Watch().GetTreeCtrl().SelectNode(Item(it->first));
                    WatchCommand(L"CDeleteItemCmd")->Execute(0);
                    model.erase(it);
                }
                break;
            case 3:
                if (const std::wstring s = FreeName(); !s.empty() && !model.count(L"$" + s))
                {
                    sStep = "paste $" + Win::ToUtf8(s);
                    Win::SetClipboardText(L"$" + s);
                    WatchCommand(L"CPasteCmd")->Execute(0);
                    model[L"$" + s] = L"Item not found";
                }
                break;
            default:
            {
                const int nLine = aLines[random() % aLines.size()];
                sStep = "stop " + std::to_string(nLine);
                StopAt(nLine);
                pFrame = &frames[nLine];
                for (auto& [sName, sValue] : model)
                    sValue = Matched(sName, sValue);
                break;
            }
            }
            VS aExpected;
            for (const auto& [sName, sValue] : model)
                aExpected.push_back(sName + L"=" + sValue);
            VS aShown = Children(L"");
            std::sort(aShown.begin(), aShown.end());
            ASSERT_EQ(aShown, aExpected) << "step " << nStep << ": " << sStep;
        }
    }
}

// What "Add Watch" hands over for the text of the selection or of the word at the caret: white
// space off both ends, then one leading "$"; an empty text stays empty and is handed over too.
TEST(AddWatchText, WhiteSpaceAndOneDollarSignGo)
{
    const std::pair<std::wstring, std::wstring> aRows[] = {
        {L" $total ", L"total"}, {L"count", L"count"},    {L"", L""},           {L"$", L""},
        {L"$$a", L"$a"},         {L"\t$a\r\n", L"a"}, {L"$a\n$b", L"a\n$b"}, {L"a $b", L"a $b"},
    };
    for (const auto& [sText, sWatch] : aRows)
        EXPECT_EQ(QM::Stepper::CAddWatchCmd::WatchText(sText), sWatch) << Win::ToUtf8(sText);
}
