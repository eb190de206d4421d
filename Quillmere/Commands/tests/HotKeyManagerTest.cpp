// Hot keys: defaults, the user's choices stored under "CustomHK\" and read at the next start,
// reset to the command's defaults, and the accelerator table built from them.
#include "Quillmere/Commands/HotKeyManager.h"
#include "CommandsTestSupport.h"
#include "Kit/KeyboardManager.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Win/Gui/Messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace CommandsTest;
using QM::SDK::ICommand;
using Win::ACCEL;
using Keys = std::vector<std::pair<int, int>>;

namespace
{

constexpr int kShift = 1;
constexpr int kCtrl = 2;

class HotKeyManagerTest : public CSettingsFixture
{
protected:
    // A command of the file menu with default keys, owned by the test.
    std::unique_ptr<CTestCmd> Cmd(const std::wstring& sCaption, std::vector<QM::SDK::SHotKey> vKeys)
    {
        return std::make_unique<CTestCmd>(&m_log, sCaption, L"CTestCmd", 0, std::move(vKeys), L"File");
    }
    std::wstring Stored(const std::wstring& sCaption, const std::wstring& sValue)
    {
        return m_pSettings->ReadString(L"CustomHK\\File." + sCaption, sValue);
    }

    SLog m_log;
};

TEST_F(HotKeyManagerTest, DefaultsBecomeAccelerators)
{
    auto pSave = Cmd(L"&Save", {{'S', kCtrl}});
    auto pNone = Cmd(L"&Close", {});
    CHotKeyManager manager(m_pSettings.get());
    manager.AddCommand(pSave.get(), 20000);
    manager.AddCommand(pNone.get(), 20001);
    // Entering a command does not rebuild the table.
    EXPECT_TRUE(manager.GetAccelerators().empty());
    manager.RebuildAccelerators();

    const std::vector<ACCEL> expected = {{Win::FVIRTKEY | Win::FCONTROL, 'S', 20000}};
    EXPECT_EQ(manager.GetAccelerators(), expected);
    EXPECT_EQ(Kit::CKeyboardManager::Get().GetAccelerators(), expected);
    EXPECT_EQ(Kit::CKeyboardManager::Get().FindShortcutText(20000), L"Ctrl+S");
    EXPECT_EQ(manager.GetHotKeys(pSave.get()), (Keys{{'S', kCtrl}}));
    EXPECT_EQ(manager.FindCommand('S', kCtrl), pSave.get());
    EXPECT_EQ(manager.FindCommand('S', 0), nullptr);
    // Reading alone stores nothing: a missing "Mod" means the defaults.
    EXPECT_EQ(Stored(L"&Save", L"Mod"), L"");
}

TEST_F(HotKeyManagerTest, AssignedKeyIsStoredAndUsedAtTheNextStart)
{
    auto pRun = Cmd(L"&Run", {{Win::VK_F5, 0}});
    {
        CHotKeyManager manager(m_pSettings.get());
        manager.AddCommand(pRun.get(), 20000);
        manager.AssignHotKey(pRun.get(), Win::VK_F5, kShift);
        EXPECT_EQ(manager.GetAccelerators(),
                  (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FSHIFT, Win::VK_F5, 20000}}));
    }
    EXPECT_EQ(Stored(L"&Run", L"Mod"), L"1");
    EXPECT_EQ(Stored(L"&Run", L"Key"), L"116");
    EXPECT_EQ(Stored(L"&Run", L"Assigned"), L"1");

    m_pSettings = MakeStore();
    CHotKeyManager next(m_pSettings.get());
    next.AddCommand(pRun.get(), 20005);
    EXPECT_EQ(next.GetHotKeys(pRun.get()), (Keys{{Win::VK_F5, kShift}}));
    next.RebuildAccelerators();
    EXPECT_EQ(next.GetAccelerators(), (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FSHIFT, Win::VK_F5, 20005}}));
}

// Two commands with the same default key, entered in either order of their addresses (the map
// the manager keeps is ordered by address): the one entered first finds the key and has the one
// accelerator, the later one keeps the key in its record and gets none, and the clash is logged.
// Once the first one's keys are removed, as the hot-keys page does on reassigning, the later one
// is given its accelerator.
TEST_F(HotKeyManagerTest, AKeyTwoCommandsHoldStaysWithTheOneEnteredFirst)
{
    auto pLow = Cmd(L"Debug Home URL", {{Win::VK_F8, kShift}});
    auto pHigh = Cmd(L"Add Watch", {{Win::VK_F8, kShift}});
    if (pHigh.get() < pLow.get())
        std::swap(pLow, pHigh);
    for (const bool bLowFirst : {true, false})
    {
        SCOPED_TRACE(bLowFirst ? "lower address entered first" : "higher address entered first");
        CTestCmd* pFirst = bLowFirst ? pLow.get() : pHigh.get();
        CTestCmd* pLater = bLowFirst ? pHigh.get() : pLow.get();
        CHotKeyManager manager(nullptr);
        manager.AddCommand(pFirst, 20000);
        manager.AddCommand(pLater, 20001);
        manager.RebuildAccelerators();
        EXPECT_EQ(manager.FindCommand(Win::VK_F8, kShift), pFirst);
        EXPECT_EQ(manager.GetAccelerators(), (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FSHIFT, Win::VK_F8, 20000}}));
        EXPECT_EQ(manager.GetHotKeys(pLater), (Keys{{Win::VK_F8, kShift}})) << "the record keeps it";

        manager.RemoveHotKeys(pFirst);
        EXPECT_EQ(manager.FindCommand(Win::VK_F8, kShift), pLater);
        EXPECT_EQ(manager.GetAccelerators(), (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FSHIFT, Win::VK_F8, 20001}}));
    }
    std::ifstream log(m_temp.Path() + "/quillmere.log");
    const std::string sLog((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Each round logs its later command.
    EXPECT_NE(sLog.find("of File.Add Watch stays with File.Debug Home URL"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("of File.Debug Home URL stays with File.Add Watch"), std::string::npos) << sLog;
}

TEST_F(HotKeyManagerTest, RemovedKeysStayRemovedAndResetRestoresTheDefaults)
{
    auto pSave = Cmd(L"&Save", {{'S', kCtrl}});
    {
        CHotKeyManager manager(m_pSettings.get());
        manager.AddCommand(pSave.get(), 20000);
        manager.RemoveHotKeys(pSave.get());
        EXPECT_TRUE(manager.GetHotKeys(pSave.get()).empty());
        EXPECT_TRUE(manager.GetAccelerators().empty());
    }
    EXPECT_EQ(Stored(L"&Save", L"Mod"), L"0");
    EXPECT_EQ(Stored(L"&Save", L"Key"), L"0");
    EXPECT_EQ(Stored(L"&Save", L"Assigned"), L"0");

    m_pSettings = MakeStore();
    CHotKeyManager next(m_pSettings.get());
    next.AddCommand(pSave.get(), 20000);
    EXPECT_TRUE(next.GetHotKeys(pSave.get()).empty()); // despite its defaults
    EXPECT_EQ(next.FindCommand(0, 0), nullptr);        // an unassigned entry is never found

    next.ResetToDefault(pSave.get());
    EXPECT_EQ(next.GetHotKeys(pSave.get()), (Keys{{'S', kCtrl}}));
    EXPECT_EQ(next.GetAccelerators(), (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FCONTROL, 'S', 20000}}));
    EXPECT_EQ(Stored(L"&Save", L"Mod"), L"2");
    EXPECT_EQ(Stored(L"&Save", L"Key"), L"83");
    EXPECT_EQ(Stored(L"&Save", L"Assigned"), L"1");
}

TEST_F(HotKeyManagerTest, TwoDefaultsLastUntilResetThenTheStoreKeepsTheLast)
{
    auto pFind = Cmd(L"&Find", {{'F', kCtrl}, {Win::VK_F3, 0}});
    CHotKeyManager manager(m_pSettings.get());
    manager.AddCommand(pFind.get(), 20000);
    manager.RebuildAccelerators();
    EXPECT_EQ(manager.GetAccelerators().size(), 2u);

    manager.ResetToDefault(pFind.get());
    EXPECT_EQ(manager.GetHotKeys(pFind.get()).size(), 2u);
    m_pSettings = MakeStore();
    CHotKeyManager next(m_pSettings.get());
    next.AddCommand(pFind.get(), 20000);
    EXPECT_EQ(next.GetHotKeys(pFind.get()), (Keys{{Win::VK_F3, 0}}));
}

TEST_F(HotKeyManagerTest, ResetAllStoresEveryCommandAndUnknownCommandsHaveNoKeys)
{
    auto pA = Cmd(L"A", {{'A', kCtrl}});
    auto pB = Cmd(L"B", {});
    auto pUnknown = Cmd(L"Unknown", {{'U', kCtrl}});
    CHotKeyManager manager(m_pSettings.get());
    manager.AddCommand(pA.get(), 20000);
    manager.AddCommand(pB.get(), 20001);
    manager.AddCommand(pA.get(), 20009); // entered once: the first entry stays
    manager.ResetAll();
    EXPECT_EQ(Stored(L"A", L"Assigned"), L"1");
    EXPECT_EQ(Stored(L"B", L"Assigned"), L"0");
    EXPECT_EQ(Stored(L"B", L"Mod"), L"0");
    EXPECT_EQ(manager.GetAccelerators(), (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FCONTROL, 'A', 20000}}));

    EXPECT_TRUE(manager.GetHotKeys(pUnknown.get()).empty());
    EXPECT_TRUE(manager.GetHotKeys(nullptr).empty());
    EXPECT_TRUE(manager.GetReservedHotKeys(pA.get()).empty());
}

TEST_F(HotKeyManagerTest, StoredTextIsReadAsTheCLibraryReadsNumbers)
{
    auto pCmd = Cmd(L"&Go", {{'G', kCtrl}});
    const std::wstring sKey = CHotKeyManager::GetSettingsKey(pCmd.get());
    EXPECT_EQ(sKey, L"CustomHK\\File.&Go");
    const struct
    {
        const wchar_t* pMod;
        const wchar_t* pKey;
        const wchar_t* pAssigned;
        Keys expected;
    } aCases[] = {
        {L"3", L"71", L"1", {{71, 3}}},
        {L" 4x", L"+72", L"", {{72, 4}}}, // a missing "Assigned" counts as assigned
        {L"2", nullptr, L"1", {{0, 2}}},  // a missing "Key" gives key code 0
        {L"", L"99", L"1", {{'G', kCtrl}}},
        {L"2", L"70", L"00", {{70, 2}}}, // only exactly "0" unassigns
        {L"2", L"70", L"0", {}},
        {L"99999999999", L"70", L"1", {{70, 2147483647}}},
        {L"-99999999999", L"\t-7", L"1", {{-7, -2147483647 - 1}}},
    };
    for (const auto& c : aCases)
    {
        m_pSettings->DeleteKey(sKey);
        m_pSettings->WriteString(sKey, L"Mod", c.pMod);
        if (c.pKey)
            m_pSettings->WriteString(sKey, L"Key", c.pKey);
        if (*c.pAssigned)
            m_pSettings->WriteString(sKey, L"Assigned", c.pAssigned);
        CHotKeyManager manager(m_pSettings.get());
        manager.AddCommand(pCmd.get(), 20000);
        EXPECT_EQ(manager.GetHotKeys(pCmd.get()), c.expected) << c.pMod;
    }
}

TEST_F(HotKeyManagerTest, ChoicesAreReadAtOnceUntilTheTableIsBuiltThenCommandByCommand)
{
    // Stored in other letter cases: the store compares names without case.
    m_pSettings->WriteString(L"CUSTOMHK\\file.&RUN", L"MOD", L"1");
    m_pSettings->WriteString(L"customhk\\FILE.&run", L"key", L"116");
    // A category with a backslash keeps its choice in a deeper key.
    m_pSettings->WriteString(L"CustomHK\\Tools\\Sub.Deep", L"Mod", L"2");
    m_pSettings->WriteString(L"CustomHK\\Tools\\Sub.Deep", L"Key", L"68");
    auto pRun = Cmd(L"&Run", {{Win::VK_F5, 0}});
    auto pSave = Cmd(L"&Save", {{'S', kCtrl}});
    auto pDeep = std::make_unique<CTestCmd>(&m_log, L"Deep", L"CTestCmd", 0, std::vector<QM::SDK::SHotKey>{},
                                            L"Tools\\Sub");
    m_pSettings = MakeStore();
    CHotKeyManager manager(m_pSettings.get());
    manager.AddCommand(pRun.get(), 20000);
    manager.AddCommand(pSave.get(), 20001);
    manager.AddCommand(pDeep.get(), 20002);
    EXPECT_EQ(manager.GetHotKeys(pRun.get()), (Keys{{Win::VK_F5, kShift}}));
    EXPECT_EQ(manager.GetHotKeys(pSave.get()), (Keys{{'S', kCtrl}}));
    EXPECT_EQ(manager.GetHotKeys(pDeep.get()), (Keys{{'D', kCtrl}}));
    // Looking a command up leaves no empty key behind.
    EXPECT_FALSE(m_pSettings->KeyExists(L"CustomHK\\File.&Save"));

    // Once the table is built, a command entered later reads its own key: a choice stored
    // meanwhile by anyone counts.
    manager.RebuildAccelerators();
    m_pSettings->WriteString(L"CustomHK\\File.&Close", L"Mod", L"2");
    m_pSettings->WriteString(L"CustomHK\\File.&Close", L"Key", L"87");
    auto pClose = Cmd(L"&Close", {});
    manager.AddCommand(pClose.get(), 20003);
    EXPECT_EQ(manager.GetHotKeys(pClose.get()), (Keys{{'W', kCtrl}}));
}

TEST_F(HotKeyManagerTest, TheTableGrowsPastTenThousandEntries)
{
    std::vector<std::unique_ptr<CTestCmd>> aCmds;
    CHotKeyManager manager(nullptr);
    // A key of its own each (codes past the keyboard's, as a table entry takes any 16-bit code):
    // a key held twice gives only its first holder an entry.
    for (int i = 0; i < 12000; ++i)
    {
        aCmds.push_back(std::make_unique<CTestCmd>(&m_log, L"C" + std::to_wstring(i), L"CTestCmd", 0,
                                                   std::vector<QM::SDK::SHotKey>{{1 + i, i % 8}}));
        manager.AddCommand(aCmds.back().get(), 20000 + i);
    }
    manager.RebuildAccelerators();
    EXPECT_EQ(manager.GetAccelerators().size(), 12000u);
}

TEST_F(HotKeyManagerTest, TheStorageRegistersImageCommandsOnly)
{
    CCommandsStorage storage(m_pSettings.get(), nullptr);
    QM::SDK::ICommand* pImage = new CTestCmd(&m_log, L"&Open", L"COpen", 0, {{'O', kCtrl}}, L"File");
    QM::SDK::ICommand* pTemp = new CTestCmd(&m_log, L"&Temp", L"CTemp", 0, {{'T', kCtrl}}, L"File");
    storage.AddCommand(pImage, 0);
    storage.AddCommandNoImage(pTemp);
    storage.RebuildAccelerators();
    EXPECT_EQ(storage.GetHotKeyManager()->GetAccelerators(),
              (std::vector<ACCEL>{{Win::FVIRTKEY | Win::FCONTROL, 'O', 20000}}));
    EXPECT_TRUE(storage.GetHotKeyManager()->GetHotKeys(pTemp).empty());
}

} // namespace
