// The hot-keys page over the real hot-key manager: the category tree, key names, key capture,
// assigning with and without conflicts, unassigning, resetting, and the store surviving a
// restart.
#include "Quillmere/Preferences/HotkeyTab.h"

#include "Quillmere/Commands/HotKeyManager.h"
#include "Quillmere/Preferences/tests/FakeStore.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QM::SDK;

namespace
{

class CTestCmd : public CEmptyCmd
{
public:
    CTestCmd(const std::wstring& sCaption, const std::wstring& sCategory, std::vector<SHotKey> aDefaults = {},
             const std::wstring& sName = L"CTestCmd")
        : CEmptyCmd(sCaption), m_sCategory(sCategory), m_aDefaults(std::move(aDefaults)), m_sName(sName)
    {
    }
    std::vector<SHotKey> GetDefaultHotKeys() override { return m_aDefaults; }
    std::wstring GetCategory() override { return m_sCategory; }
    std::wstring GetCommandName() override { return m_sName; }

private:
    std::wstring m_sCategory;
    std::vector<SHotKey> m_aDefaults;
    std::wstring m_sName;
};

constexpr int kCtrl = 2;
constexpr int kShift = 1;
constexpr int kAlt = 4;

class HotkeyTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 450, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        m_pManager = std::make_unique<CHotKeyManager>(&m_store);
        Add(m_save = new CTestCmd(L"&Save", L"File", {{'S', kCtrl}}));
        Add(m_open = new CTestCmd(L"&Open", L"File", {{'O', kCtrl}, {'O', kCtrl | kShift}}));
        Add(m_recent = new CTestCmd(L"Recent &files", L"File:Recent"));
        Add(m_other = new CTestCmd(L"Other", L"Edit:Recent"));
        Add(m_loose = new CTestCmd(L"Loose", L""));
        Add(m_hidden = new CTestCmd(L"Hidden", L"-"));
        Add(m_fixed = new CTestCmd(L"Fixed keys", L"Edit", {{'Q', kCtrl}}, L"CUnSpecifycalMenuEditCmd"));
        m_pTab = std::make_unique<CHotkeyTab>([this] { return m_aCommands; },
                                              [this] { return static_cast<IHotKeyManager*>(m_pManager.get()); });
        std::vector<Win::CWnd*> aOut;
        m_pTab->CreateControls(&m_host, aOut);
    }
    void TearDown() override
    {
        m_pTab.reset();
        m_host.DestroyWindow();
        for (ICommand* p : m_aCommands)
            p->Release();
    }
    void Add(ICommand* pCmd)
    {
        m_aCommands.push_back(pCmd);
        m_pManager->AddCommand(pCmd, 100 + int(m_aCommands.size()));
    }
    sigtree<CHotkeyItem>::iterator Find(std::vector<std::wstring> aPath)
    {
        sigtree<CHotkeyItem>::iterator node;
        for (const std::wstring& sName : aPath)
        {
            auto it = m_pTab->GetItems().first_of(node);
            while (it.node && it->m_sText != sName)
                it = sigtree<CHotkeyItem>::next_sibling(it);
            if (!it.node)
                return {};
            node = it;
        }
        return node;
    }
    // Selects the tree item as a click on it does.
    void Click(sigtree<CHotkeyItem>::iterator node)
    {
        auto& tree = m_pTab->GetTree();
        tree.SelectNode(node);
        const Win::RECT rc = tree.GetCellRect(node, 0);
        tree.OnLButtonDown(rc.right - 5, (rc.top + rc.bottom) / 2);
    }
    std::wstring Shown() { return m_pTab->GetCurrentEdit().GetWindowText(); }

    Win::CScriptedResponder m_responder;
    PrefsTest::CFakeStore m_store;
    QM::SDK::CPFHost m_host;
    std::unique_ptr<CHotKeyManager> m_pManager;
    std::unique_ptr<CHotkeyTab> m_pTab;
    std::vector<ICommand*> m_aCommands;
    ICommand *m_save, *m_open, *m_recent, *m_other, *m_loose, *m_hidden, *m_fixed;
};

} // namespace

TEST(HotkeyNames, ModifiersComeInOrderAndKeysAreNamed)
{
    const std::pair<std::pair<int, int>, std::wstring> cases[] = {
        {{65, kCtrl | kShift | kAlt}, L"Ctrl+Shift+Alt+A"},
        {{112, 0}, L"F1"},
        {{123, kAlt}, L"Alt+F12"},
        {{46, kCtrl}, L"Ctrl+Del"},
        {{34, 0}, L"Page Down"},
        {{96, 0}, L"`"},
        {{97, 0}, L"a"},
        {{105, 0}, L"i"},
        {{188, kShift}, L"Shift+,"},
        {{0x37, 0}, L"7"},
    };
    for (const auto& [key, sName] : cases)
        EXPECT_EQ(CHotkeyTab::KeyName(key.first, key.second), sName) << sName;
}

TEST_F(HotkeyTab, CommandsAreListedUnderTheirCategories)
{
    EXPECT_NE(Find({L"File", L"Save"}).node, nullptr);
    EXPECT_NE(Find({L"File", L"Recent", L"Recent files"}).node, nullptr);
    EXPECT_NE(Find({L"Unsorted", L"Loose"}).node, nullptr);
    EXPECT_EQ(Find({L"-"}).node, nullptr);
    // "Edit:Recent" reuses the "Recent" made under "File"; its own "Edit" stays without it.
    EXPECT_NE(Find({L"File", L"Recent", L"Other"}).node, nullptr);
    EXPECT_EQ(Find({L"Edit", L"Recent"}).node, nullptr);
    // Folders first, then commands by caption.
    auto file = Find({L"File"});
    std::vector<std::wstring> aNames;
    for (auto it = sigtree<CHotkeyItem>::first_child(file); it.node; it = sigtree<CHotkeyItem>::next_sibling(it))
        aNames.push_back(it->m_sText);
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"Recent", L"Open", L"Save"}));
}

TEST_F(HotkeyTab, SelectingShowsTheLastShortcutAndACategoryShowsNone)
{
    Click(Find({L"File", L"Open"}));
    EXPECT_EQ(m_pTab->GetCurrentCommand(), m_open);
    EXPECT_EQ(Shown(), L"Ctrl+Shift+O");
    Click(Find({L"File"}));
    EXPECT_EQ(m_pTab->GetCurrentCommand(), nullptr);
    EXPECT_EQ(Shown(), L"[Not assigned]");
    m_pTab->GetCaptureEdit().SetKey('K', CKeyAssign::FCONTROL);
    m_pTab->GetAssignButton().Click();
    m_pTab->GetUnassignButton().Click();
    m_pTab->GetResetButton().Click();
    EXPECT_EQ(m_pManager->FindCommand('K', kCtrl), nullptr);
    EXPECT_EQ(m_pManager->GetHotKeys(m_save), (std::vector<std::pair<int, int>>{{'S', kCtrl}}));
}

TEST_F(HotkeyTab, CaptureTakesEveryKeyWithItsModifiers)
{
    Win::MSG msg;
    msg.hwnd = m_pTab->GetCaptureEdit().GetSafeHwnd();
    msg.message = Win::WM_KEYDOWN;
    msg.wParam = Win::VK_ESCAPE;
    EXPECT_TRUE(m_pTab->GetCaptureEdit().PreTranslateMessage(&msg)); // Escape is a key here
    EXPECT_EQ(m_pTab->GetCaptureEdit().GetKey(), Win::VK_ESCAPE);
    msg.message = Win::WM_SYSKEYDOWN;
    msg.wParam = 'X';
    m_pTab->GetCaptureEdit().PreTranslateMessage(&msg);
    EXPECT_EQ(m_pTab->GetCaptureEdit().GetFlags() & CKeyAssign::FALT, CKeyAssign::FALT);
    EXPECT_EQ(m_pTab->GetCaptureEdit().GetWindowText(), L"Alt+X");
}

TEST_F(HotkeyTab, AssignIsStoredAndEffectiveAtOnceAndConflictsAsk)
{
    Click(Find({L"Unsorted", L"Loose"}));
    m_pTab->GetCaptureEdit().SetKey('L', CKeyAssign::FCONTROL | CKeyAssign::FSHIFT);
    m_pTab->GetAssignButton().Click();
    EXPECT_EQ(Shown(), L"Ctrl+Shift+L");
    EXPECT_EQ(m_pManager->FindCommand('L', kCtrl | kShift), m_loose);
    EXPECT_EQ(m_store.Get(CHotKeyManager::GetSettingsKey(m_loose), L"Key"), std::to_wstring('L'));
    EXPECT_FALSE(m_pManager->GetAccelerators().empty());

    // The same key again: nothing, and no question.
    m_pTab->GetAssignButton().Click();
    EXPECT_TRUE(m_responder.GetRequests().empty());

    // Ctrl+S belongs to Save: No keeps everything, Yes moves it.
    m_pTab->GetCaptureEdit().SetKey('S', CKeyAssign::FCONTROL);
    m_responder.Push(Win::IDNO);
    m_pTab->GetAssignButton().Click();
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, L"The hot key is already assigned to: 'File->Save', reassign?");
    EXPECT_EQ(m_pManager->FindCommand('S', kCtrl), m_save);
    m_responder.Push(Win::IDYES);
    m_pTab->GetAssignButton().Click();
    EXPECT_EQ(m_pManager->FindCommand('S', kCtrl), m_loose);
    EXPECT_TRUE(m_pManager->GetHotKeys(m_save).empty());

    // The editor's fixed keys are refused outright.
    m_pTab->GetCaptureEdit().SetKey('Q', CKeyAssign::FCONTROL);
    m_responder.Push(Win::IDOK);
    m_pTab->GetAssignButton().Click();
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Typed hot key can not be used");
    EXPECT_EQ(m_pManager->FindCommand('Q', kCtrl), m_fixed);

    m_pTab->GetUnassignButton().Click();
    EXPECT_EQ(Shown(), L"[Not assigned]");
    EXPECT_EQ(m_store.Get(CHotKeyManager::GetSettingsKey(m_loose), L"Assigned"), L"0");
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(HotkeyTab, ResetAsksWhenTheDefaultIsTakenAndDefaultsResetEveryCommand)
{
    // Open's last default, Ctrl+Shift+O, given to Loose.
    m_pManager->AssignHotKey(m_loose, 'O', kCtrl | kShift);
    m_pManager->RemoveHotKeys(m_open);
    Click(Find({L"File", L"Open"}));
    m_responder.Push(Win::IDNO);
    m_pTab->GetResetButton().Click();
    EXPECT_TRUE(m_pManager->GetHotKeys(m_open).empty());
    EXPECT_EQ(m_pManager->FindCommand('O', kCtrl | kShift), m_loose);
    m_responder.Push(Win::IDYES);
    m_pTab->GetResetButton().Click();
    EXPECT_EQ(Shown(), L"Ctrl+Shift+O");
    EXPECT_TRUE(m_pManager->GetHotKeys(m_loose).empty());

    m_pManager->AssignHotKey(m_save, 'W', kCtrl);
    m_pTab->SetDefaults();
    EXPECT_EQ(m_pManager->FindCommand('S', kCtrl), m_save);

    // The choices survive a restart through the settings store.
    m_pManager->AssignHotKey(m_loose, 'J', kAlt);
    CHotKeyManager restarted(&m_store);
    restarted.AddCommand(m_loose, 1);
    EXPECT_EQ(restarted.GetHotKeys(m_loose), (std::vector<std::pair<int, int>>{{'J', kAlt}}));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}
