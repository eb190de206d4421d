#include "Win/Registry.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Win;

namespace
{

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "qmreg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(sTemplate.data()), nullptr);
        m_sDir = sTemplate;
        m_sFile = m_sDir + "/registry.db";
    }
    void TearDown() override { std::filesystem::remove_all(m_sDir); }

    std::wstring File() const { return FromUtf8(m_sFile); }

    std::string ReadFileBytes() const
    {
        std::ifstream in(m_sFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFileBytes(const std::string& sBytes) const
    {
        std::ofstream out(m_sFile, std::ios::binary | std::ios::trunc);
        out.write(sBytes.data(), std::streamsize(sBytes.size()));
    }

    std::string m_sDir;
    std::string m_sFile;
};

struct SFailure
{
    CRegistryError::EKind eKind;
    std::string sMessage;
};

template <class F> std::optional<SFailure> FailureOf(F&& f)
{
    try
    {
        f();
    }
    catch (const CRegistryError& e)
    {
        return SFailure{e.Kind(), e.what()};
    }
    return std::nullopt;
}

std::wstring Num(int n)
{
    return std::to_wstring(n);
}

// ---------------------------------------------------------------------------

TEST_F(RegistryTest, KeyAndValueNamesCompareCaseInsensitively)
{
    struct SCase
    {
        const wchar_t* pszFirst;
        const wchar_t* pszSecond;
        bool bSame;
    };
    const SCase cases[] = {
        {L"QmStudio", L"qmSTUDIO", true},
        {L"Ärger", L"ärger", true},
        {L"Æble ÿ", L"æBLE Ÿ", true},             // Latin-1, and ÿ whose capital lies in Latin Extended-A
        {L"Łódź", L"ŁÓDŹ", true},                 // Latin Extended-A
        {L"Việt", L"VIỆT", true},                 // Latin Extended Additional
        {L"Ελληνικά ς", L"ΕΛΛΗΝΙΚΆ Σ", true},     // Greek, with tonos and final sigma
        {L"Настройки Ёж", L"НАСТРОЙКИ ёЖ", true}, // Cyrillic
        {L"Ｆｕｌｌ", L"ＦＵＬＬ", true},         // fullwidth
        {L"straße", L"STRASSE", false},           // one letter never folds to two
        {L"\xDCC4rger", L"Ärger", false},         // an escaped byte is no letter
        {L"\xDCE4rger", L"\xDCC4rger", false},    // nor do escaped bytes fold into each other
        {L"Key", L"Key ", false},
    };
    CRegistry reg(File());
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const SCase& c = cases[i];
        SCOPED_TRACE(ToUtf8(c.pszFirst) + " / " + ToUtf8(c.pszSecond));
        const std::wstring sBase = L"Software\\Cases\\" + Num(int(i)) + L"\\";

        CRegKey first;
        ASSERT_TRUE(first.Create(reg, HKEY_CURRENT_USER, sBase + c.pszFirst));
        CRegKey second;
        EXPECT_EQ(second.Open(reg, HKEY_CURRENT_USER, sBase + c.pszSecond), c.bSame);
        bool bCreated = false;
        ASSERT_TRUE(second.Create(reg, HKEY_CURRENT_USER, sBase + c.pszSecond, &bCreated));
        EXPECT_EQ(bCreated, !c.bSame);
        CRegKey parent;
        ASSERT_TRUE(parent.Open(reg, HKEY_CURRENT_USER, sBase));
        EXPECT_EQ(parent.GetSubKeyCount(), c.bSame ? 1u : 2u);
        // The key keeps the spelling it was created with.
        const auto names = parent.EnumSubKeys();
        EXPECT_NE(std::find(names.begin(), names.end(), c.pszFirst), names.end());
        if (c.bSame)
        {
            EXPECT_EQ(parent.EnumSubKeys(), std::vector<std::wstring>{c.pszFirst});
        }

        ASSERT_TRUE(parent.SetString(c.pszFirst, L"value"));
        EXPECT_EQ(parent.QueryString(c.pszSecond).has_value(), c.bSame);
    }

    // Upper case in the request, mixed case in the store: the way the system asks.
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio"));
    ASSERT_TRUE(key.SetString(L"Font", L"Consolas"));
    CRegKey again;
    ASSERT_TRUE(again.Open(reg, HKEY_CURRENT_USER, L"SOFTWARE\\qmstudio"));
    EXPECT_EQ(again.QueryString(L"FONT"), L"Consolas");
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"software\\QMSTUDIO"));
}

TEST_F(RegistryTest, PathsSplitOnlyAtBackslashes)
{
    CRegistry reg(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"\\\\A\\\\B\\"));
    EXPECT_EQ(key.GetPath(), L"A\\B");
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"A\\B"));
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"A\\\\B\\\\"));

    // '/' is an ordinary character of a key name.
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"X/Y"));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"X\\Y"));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"X"));

    // The empty path is the hive root.
    CRegKey root;
    ASSERT_TRUE(root.Open(reg, HKEY_CURRENT_USER, L""));
    EXPECT_EQ(root.EnumSubKeys(), (std::vector<std::wstring>{L"A", L"X/Y"}));
    CRegKey sub;
    ASSERT_TRUE(sub.Open(root, L"a\\b"));
    EXPECT_EQ(sub.GetPath(), L"a\\b");
    ASSERT_TRUE(sub.Create(sub, L"C")); // relative to itself
    EXPECT_EQ(sub.GetPath(), L"a\\b\\C");
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"A\\B\\C"));

    // Hives are separate trees.
    EXPECT_FALSE(reg.KeyExists(HKEY_LOCAL_MACHINE, L"A"));
    for (EHive eHive : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
    {
        ASSERT_TRUE(key.Create(reg, eHive, L"Only\\Here"));
        EXPECT_TRUE(key.SetDWORD(L"hive", DWORD(eHive)));
    }
    for (EHive eHive : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
    {
        ASSERT_TRUE(key.Open(reg, eHive, L"Only\\Here"));
        EXPECT_EQ(key.QueryDWORD(L"hive"), DWORD(eHive));
    }
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"Only"));
    EXPECT_EQ(GetHiveName(HKEY_LOCAL_MACHINE), L"HKEY_LOCAL_MACHINE");

    // Opening what is not there fails and leaves the handle closed.
    ASSERT_TRUE(key.IsOpen());
    EXPECT_FALSE(key.Open(reg, HKEY_CURRENT_USER, L"A\\Missing"));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.SetString(L"x", L"y"));
    EXPECT_FALSE(key.QueryString(L"x"));

    const auto noHive = FailureOf([&] { key.Open(reg, EHive(7), L"A"); });
    ASSERT_TRUE(noHive);
    EXPECT_EQ(noHive->eKind, CRegistryError::eInvalidArgument);
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
    const std::wstring sText = L"Grüße \U0001F600 \xDC80\xDCFF end";
    const std::wstring sWithNul(L"a\0b", 3);
    const std::vector<BYTE> aBinary = {0, 1, 0, 0xFF, 0, 0};
    const std::vector<std::wstring> aMulti = {L"one", L"", L"drei \U0001F600"};
    const BYTE aRaw[] = {9, 0, 8};
    {
        CRegistry reg(File());
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\Variables"));
        EXPECT_TRUE(key.SetString(L"", L"default value"));
        EXPECT_TRUE(key.SetString(L"text", sText));
        EXPECT_TRUE(key.SetString(L"empty", L""));
        EXPECT_TRUE(key.SetString(L"nul", sWithNul));
        EXPECT_TRUE(key.SetString(L"path", L"%HOME%/bin", REG_EXPAND_SZ));
        EXPECT_TRUE(key.SetBinary(L"binary", aBinary));
        EXPECT_TRUE(key.SetBinary(L"nothing", nullptr, 0));
        EXPECT_TRUE(key.SetDWORD(L"max", 0xFFFFFFFFu));
        EXPECT_TRUE(key.SetDWORD(L"zero", 0));
        EXPECT_TRUE(key.SetQWORD(L"big", 0xFEDCBA9876543210ull));
        EXPECT_TRUE(key.SetMultiString(L"multi", aMulti));
        EXPECT_TRUE(key.SetMultiString(L"nomulti", {}));
        EXPECT_TRUE(key.SetValue(L"raw", 0x1234, aRaw, sizeof aRaw));
        EXPECT_TRUE(key.SetString(L"\U0001F600\xDC81", L"odd name"));
    }

    CRegistry reg(File());
    CRegKey key;
    ASSERT_TRUE(key.Open(reg, HKEY_CURRENT_USER, L"software\\qmstudio\\quillmere\\variables"));
    EXPECT_EQ(key.QueryString(L""), L"default value");
    EXPECT_EQ(key.QueryString(L"text"), sText);
    EXPECT_EQ(key.QueryString(L"empty"), L"");
    EXPECT_EQ(key.QueryString(L"nul"), sWithNul);
    EXPECT_EQ(key.QueryString(L"path"), L"%HOME%/bin");
    EXPECT_EQ(key.QueryValueType(L"path"), REG_EXPAND_SZ);
    EXPECT_EQ(key.QueryBinary(L"binary"), aBinary);
    EXPECT_EQ(key.QueryBinary(L"nothing"), std::vector<BYTE>());
    EXPECT_EQ(key.QueryDWORD(L"max"), 0xFFFFFFFFu);
    EXPECT_EQ(key.QueryDWORD(L"zero"), 0u);
    EXPECT_EQ(key.QueryQWORD(L"big"), 0xFEDCBA9876543210ull);
    EXPECT_EQ(key.QueryMultiString(L"multi"), aMulti);
    EXPECT_EQ(key.QueryMultiString(L"nomulti"), std::vector<std::wstring>());
    const auto raw = key.QueryValue(L"raw");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->nType, 0x1234u);
    EXPECT_EQ(raw->aData, std::vector<BYTE>(std::begin(aRaw), std::end(aRaw)));
    EXPECT_EQ(key.QueryString(L"\U0001F600\xDC81"), L"odd name");
    // Numbers are stored little-endian, as the registry keeps them.
    EXPECT_EQ(key.QueryValue(L"max")->aData, std::vector<BYTE>(4, 0xFF));

    const auto values = key.EnumValues();
    ASSERT_EQ(values.size(), 14u);
    EXPECT_EQ(values[1].sName, L"text");
    EXPECT_EQ(values[1].nType, REG_SZ);
    EXPECT_EQ(values[1].nSize, ToUtf8(sText).size());
    EXPECT_EQ(values[5].sName, L"binary");
    EXPECT_EQ(values[5].nType, REG_BINARY);
    EXPECT_EQ(values[5].nSize, aBinary.size());
    EXPECT_EQ(values[13].sName, L"\U0001F600\xDC81");
}

TEST_F(RegistryTest, AValueOfAnotherTypeReadsAsAbsent)
{
    CRegistry reg(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Types"));
    const BYTE aFour[] = {1, 2, 3, 4};
    ASSERT_TRUE(key.SetDWORD(L"dword", 5));
    ASSERT_TRUE(key.SetString(L"string", L"5"));
    ASSERT_TRUE(key.SetBinary(L"binary", aFour, sizeof aFour));
    ASSERT_TRUE(key.SetValue(L"short dword", REG_DWORD, aFour, 3));

    EXPECT_FALSE(key.QueryString(L"dword"));
    EXPECT_FALSE(key.QueryBinary(L"dword"));
    EXPECT_FALSE(key.QueryQWORD(L"dword"));
    EXPECT_FALSE(key.QueryDWORD(L"string"));
    EXPECT_FALSE(key.QueryBinary(L"string"));
    EXPECT_FALSE(key.QueryMultiString(L"string"));
    EXPECT_FALSE(key.QueryDWORD(L"binary")); // four bytes, but not a DWORD
    EXPECT_FALSE(key.QueryDWORD(L"short dword"));
    EXPECT_EQ(key.QueryValueType(L"dword"), REG_DWORD);
    EXPECT_EQ(key.QueryValueType(L"short dword"), REG_DWORD);
    EXPECT_FALSE(key.QueryValueType(L"absent"));
    EXPECT_FALSE(key.QueryValue(L"absent"));
    EXPECT_FALSE(key.QueryString(L"absent"));

    // Writing another type replaces the value and its type.
    ASSERT_TRUE(key.SetDWORD(L"STRING", 7));
    EXPECT_FALSE(key.QueryString(L"string"));
    EXPECT_EQ(key.QueryDWORD(L"string"), 7u);
    EXPECT_EQ(key.GetValueCount(), 4u);

    // What cannot be stored as asked is refused, and nothing is written.
    const auto refused = [&](auto&& f)
    {
        const auto failure = FailureOf(f);
        return failure && failure->eKind == CRegistryError::eInvalidArgument;
    };
    EXPECT_TRUE(refused([&] { key.SetString(L"n", L"x", REG_DWORD); }));
    EXPECT_TRUE(refused([&] { key.SetMultiString(L"n", {std::wstring(L"a\0b", 3)}); }));
    EXPECT_TRUE(refused([&] { key.SetString(L"n\xD800", L"x"); })); // a lone surrogate is no escaped byte
    EXPECT_TRUE(refused([&] { key.SetString(L"n", L"x\xDBFF"); }));
    EXPECT_TRUE(refused([&] { key.Create(reg, HKEY_CURRENT_USER, L"Types\\bad\xD800"); }));
    EXPECT_EQ(key.GetValueCount(), 4u);
    EXPECT_EQ(key.GetSubKeyCount(), 0u);
}

TEST_F(RegistryTest, EnumerationKeepsTheCaseOfCreation)
{
    CRegistry reg(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Enum"));
    for (const wchar_t* psz : {L"beta", L"älter", L"GAMMA", L"Alpha"})
    {
        CRegKey sub;
        ASSERT_TRUE(sub.Create(key, psz));
    }
    CRegKey sub;
    ASSERT_TRUE(sub.Create(key, L"ALPHA"));
    ASSERT_TRUE(sub.Create(key, L"ÄLTER"));
    // Subkeys come sorted without regard to case, values in the order they were first set.
    EXPECT_EQ(key.EnumSubKeys(), (std::vector<std::wstring>{L"Alpha", L"beta", L"GAMMA", L"älter"}));

    for (const wchar_t* psz : {L"Zeta", L"alpha", L"Mid", L"ZETA", L"ALPHA"})
        ASSERT_TRUE(key.SetString(psz, psz));
    const auto values = key.EnumValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].sName, L"Zeta");
    EXPECT_EQ(values[1].sName, L"alpha");
    EXPECT_EQ(values[2].sName, L"Mid");
    EXPECT_EQ(key.QueryString(L"zeta"), L"ZETA");

    EXPECT_TRUE(key.DeleteValue(L"MID"));
    EXPECT_FALSE(key.DeleteValue(L"mid"));
    EXPECT_EQ(key.GetValueCount(), 2u);
    EXPECT_EQ(key.GetSubKeyCount(), 4u);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheKeyAndItsSubkeysOnly)
{
    CRegistry reg(File());
    const auto make = [&](EHive eHive, const wchar_t* pszPath)
    {
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, eHive, pszPath));
        ASSERT_TRUE(key.SetString(L"v", pszPath));
    };
    make(HKEY_CURRENT_USER, L"A");
    make(HKEY_CURRENT_USER, L"A\\B");
    make(HKEY_CURRENT_USER, L"A\\B\\C\\D");
    make(HKEY_CURRENT_USER, L"A\\BC");
    make(HKEY_CURRENT_USER, L"A\\BC\\B");
    make(HKEY_CURRENT_USER, L"B");
    make(HKEY_LOCAL_MACHINE, L"A\\B");

    EXPECT_TRUE(reg.DeleteKey(HKEY_CURRENT_USER, L"a\\b"));
    EXPECT_FALSE(reg.DeleteKey(HKEY_CURRENT_USER, L"A\\B"));
    for (const wchar_t* psz : {L"A\\B", L"A\\B\\C", L"A\\B\\C\\D"})
        EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, psz)) << ToUtf8(psz);
    for (const wchar_t* psz : {L"A", L"A\\BC", L"A\\BC\\B", L"B"})
    {
        CRegKey key;
        ASSERT_TRUE(key.Open(reg, HKEY_CURRENT_USER, psz)) << ToUtf8(psz);
        EXPECT_EQ(key.QueryString(L"v"), psz);
    }
    CRegKey other;
    ASSERT_TRUE(other.Open(reg, HKEY_LOCAL_MACHINE, L"A\\B"));
    EXPECT_EQ(other.QueryString(L"v"), L"A\\B");

    // A key made again at the same place starts empty.
    CRegKey again;
    ASSERT_TRUE(again.Create(reg, HKEY_CURRENT_USER, L"A\\B"));
    EXPECT_EQ(again.GetValueCount(), 0u);
    EXPECT_EQ(again.GetSubKeyCount(), 0u);

    // Relative to an open key; a hive root cannot go.
    CRegKey a;
    ASSERT_TRUE(a.Open(reg, HKEY_CURRENT_USER, L"A"));
    EXPECT_TRUE(a.DeleteSubKey(L"bc"));
    EXPECT_EQ(a.EnumSubKeys(), std::vector<std::wstring>{L"B"});
    for (const wchar_t* psz : {L"", L"\\\\"})
    {
        const auto failure = FailureOf([&] { reg.DeleteKey(HKEY_CURRENT_USER, psz); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->eKind, CRegistryError::eInvalidArgument);
    }
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"A\\B"));

    // Depth is no limit for deleting.
    std::wstring sDeep = L"Deep";
    for (int i = 0; i < 1100; ++i)
        sDeep += L"\\L" + Num(i);
    make(HKEY_CURRENT_USER, sDeep.c_str());
    EXPECT_TRUE(reg.DeleteKey(HKEY_CURRENT_USER, L"Deep"));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"Deep"));
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"A"));
}

TEST_F(RegistryTest, AHandleToADeletedKeyFailsCleanly)
{
    CRegistry reg(File());
    CRegistry elsewhere(File()); // another connection, as another process has
    CRegKey stale;
    ASSERT_TRUE(stale.Create(reg, HKEY_CURRENT_USER, L"A\\B"));
    ASSERT_TRUE(stale.SetString(L"v", L"1"));
    CRegKey child;
    ASSERT_TRUE(child.Create(stale, L"Child"));

    ASSERT_TRUE(elsewhere.DeleteKey(HKEY_CURRENT_USER, L"A\\B"));
    // The next key made must not inherit the deleted one's identity.
    CRegKey fresh;
    ASSERT_TRUE(fresh.Create(elsewhere, HKEY_CURRENT_USER, L"A\\C"));

    EXPECT_TRUE(stale.IsOpen());
    EXPECT_FALSE(stale.Exists());
    EXPECT_FALSE(stale.SetString(L"w", L"x"));
    EXPECT_FALSE(stale.SetDWORD(L"v", 2));
    EXPECT_FALSE(child.SetBinary(L"b", {1, 2}));
    EXPECT_FALSE(stale.QueryString(L"v"));
    EXPECT_TRUE(stale.EnumValues().empty());
    EXPECT_TRUE(stale.EnumSubKeys().empty());
    EXPECT_FALSE(stale.DeleteValue(L"v"));
    CRegKey sub;
    EXPECT_FALSE(sub.Create(stale, L"New"));
    EXPECT_FALSE(sub.IsOpen());
    EXPECT_FALSE(sub.Open(stale, L""));
    EXPECT_EQ(fresh.GetValueCount(), 0u);
    EXPECT_EQ(fresh.GetSubKeyCount(), 0u);

    // Made again, the path is a new key; the old handle stays dead.
    CRegKey remade;
    ASSERT_TRUE(remade.Create(elsewhere, HKEY_CURRENT_USER, L"A\\B"));
    EXPECT_FALSE(stale.Exists());
    EXPECT_FALSE(stale.SetString(L"w", L"x"));
    EXPECT_EQ(remade.GetValueCount(), 0u);
    EXPECT_EQ(remade.GetSubKeyCount(), 0u);

    // The handle outlives its CRegistry.
    CRegKey survivor;
    {
        CRegistry shortLived(File());
        ASSERT_TRUE(survivor.Open(shortLived, HKEY_CURRENT_USER, L"A\\C"));
    }
    EXPECT_TRUE(survivor.SetDWORD(L"late", 1));
    EXPECT_EQ(fresh.QueryDWORD(L"late"), 1u);
}

// A connection remembers the keys along the paths it opened; what another connection (another
// process) or a rolled-back batch did meanwhile must still be seen.
TEST_F(RegistryTest, PathsOpenedBeforeFollowKeysDeletedAndMadeAgain)
{
    CRegistry reg(File());
    CRegistry elsewhere(File());
    // Through a key opened, and in one go: both must agree.
    const auto read = [&](const wchar_t* pszPath) -> std::optional<std::wstring>
    {
        bool bKeyFound = true;
        const std::optional<SRegValue> value = reg.ReadValue(HKEY_CURRENT_USER, pszPath, L"V", &bKeyFound);
        CRegKey key;
        EXPECT_EQ(key.Open(reg, HKEY_CURRENT_USER, pszPath), bKeyFound) << ToUtf8(pszPath);
        if (!bKeyFound)
            return std::nullopt;
        const std::optional<std::wstring> sValue = key.QueryString(L"v");
        EXPECT_EQ(value.has_value(), sValue.has_value());
        return sValue;
    };
    {
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"A\\B\\C"));
        ASSERT_TRUE(key.SetString(L"v", L"first"));
    }
    EXPECT_EQ(read(L"A\\B\\C"), L"first");
    EXPECT_EQ(read(L"a\\b\\c"), L"first");

    // Deleted elsewhere: gone here too, then made again with another value.
    ASSERT_TRUE(elsewhere.DeleteKey(HKEY_CURRENT_USER, L"A\\B"));
    EXPECT_EQ(read(L"A\\B\\C"), std::nullopt);
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"a\\B\\c"));
    {
        CRegKey key;
        ASSERT_TRUE(key.Create(elsewhere, HKEY_CURRENT_USER, L"A\\B\\C"));
        ASSERT_TRUE(key.SetString(L"v", L"second"));
    }
    EXPECT_EQ(read(L"A\\B\\C"), L"second");
    bool bKeyFound = false;
    EXPECT_FALSE(reg.ReadValue(HKEY_CURRENT_USER, L"A\\B", L"v", &bKeyFound));
    EXPECT_TRUE(bKeyFound);
    EXPECT_FALSE(reg.ReadValue(HKEY_CURRENT_USER, L"A\\B\\Nothing", L"v", &bKeyFound));
    EXPECT_FALSE(bKeyFound);

    // Deleted elsewhere again: Create here makes a new key instead of handing out the old one.
    ASSERT_TRUE(elsewhere.DeleteKey(HKEY_CURRENT_USER, L"A"));
    {
        CRegKey key;
        bool bCreated = false;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"A\\B\\C", &bCreated));
        EXPECT_TRUE(bCreated);
        ASSERT_TRUE(key.SetString(L"v", L"third"));
        CRegKey seen;
        ASSERT_TRUE(seen.Open(elsewhere, HKEY_CURRENT_USER, L"A\\B\\C"));
        EXPECT_EQ(seen.QueryString(L"v"), L"third");
        bCreated = true;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"A\\B\\C", &bCreated));
        EXPECT_FALSE(bCreated);
    }

    // A key made in a batch that was rolled back is not there.
    {
        CRegistry::CTransaction batch(reg);
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"A\\Undone\\Inner"));
    }
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"A\\Undone\\Inner"));
    CRegKey undone;
    EXPECT_FALSE(undone.Open(reg, HKEY_CURRENT_USER, L"A\\Undone"));
    bool bCreated = false;
    ASSERT_TRUE(undone.Create(reg, HKEY_CURRENT_USER, L"A\\Undone\\Inner", &bCreated));
    EXPECT_TRUE(bCreated);
}

TEST_F(RegistryTest, ReadAheadServesAKeyFromMemoryUntilThisStoreWrites)
{
    CRegistry reg(File());
    CRegistry elsewhere(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Settings\\Variables"));
    ASSERT_TRUE(key.SetString(L"A", L"1"));
    ASSERT_TRUE(key.SetDWORD(L"B", 2));
    const auto read = [&](const wchar_t* pszName) -> std::optional<std::wstring>
    {
        bool bKeyFound = false;
        const auto value = reg.ReadValue(HKEY_CURRENT_USER, L"settings\\variables", pszName, &bKeyFound);
        if (!bKeyFound)
            return L"<no key>";
        if (!value)
            return std::nullopt;
        return value->nType == REG_SZ ? FromUtf8(std::string(value->aData.begin(), value->aData.end()))
                                      : L"#" + std::to_wstring(value->aData.size());
    };

    reg.SetReadAhead(true);
    EXPECT_EQ(read(L"a"), L"1");
    EXPECT_EQ(read(L"B"), L"#4");
    EXPECT_EQ(read(L"C"), std::nullopt);
    // Written through this store: seen at once.
    ASSERT_TRUE(key.SetString(L"C", L"3"));
    EXPECT_EQ(read(L"C"), L"3");
    // Written by another connection (another process): not seen while reading ahead.
    CRegKey other;
    ASSERT_TRUE(other.Open(elsewhere, HKEY_CURRENT_USER, L"Settings\\Variables"));
    ASSERT_TRUE(other.SetString(L"A", L"changed"));
    EXPECT_EQ(read(L"A"), L"1");
    // A batch that wrote and read, then rolled back, leaves nothing of its own behind.
    {
        CRegistry::CTransaction batch(reg);
        ASSERT_TRUE(key.SetString(L"D", L"undone"));
        EXPECT_EQ(read(L"D"), L"undone");
    }
    EXPECT_EQ(read(L"D"), std::nullopt);
    EXPECT_EQ(read(L"A"), L"changed"); // the batch made it read the key again
    ASSERT_TRUE(reg.DeleteKey(HKEY_CURRENT_USER, L"Settings\\Variables"));
    EXPECT_EQ(read(L"A"), L"<no key>");

    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Settings\\Variables"));
    ASSERT_TRUE(key.SetString(L"A", L"4"));
    EXPECT_EQ(read(L"A"), L"4");
    ASSERT_TRUE(other.Create(elsewhere, HKEY_CURRENT_USER, L"Settings\\Variables"));
    ASSERT_TRUE(other.SetString(L"A", L"5"));
    EXPECT_EQ(read(L"A"), L"4");
    reg.SetReadAhead(false);
    EXPECT_EQ(read(L"A"), L"5");
}

TEST_F(RegistryTest, ReadAheadReadsAFamilyOfKeysWhole)
{
    CRegistry reg(File());
    CRegistry elsewhere(File());
    const auto make =
        [&](const std::wstring& sPath, std::vector<std::pair<std::wstring, std::wstring>> aValues)
    {
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, sPath));
        for (const auto& [sName, sValue] : aValues)
            ASSERT_TRUE(key.SetString(sName, sValue));
    };
    make(L"Keys\\File.Open", {{L"Mod", L"2"}, {L"Key", L"79"}, {L"Assigned", L"1"}});
    make(L"Keys\\File.Save", {{L"Mod", L"2"}, {L"Key", L"83"}});
    make(L"Keys\\Edit.Cut", {});
    make(L"Keys\\Edit.Cut\\Inner", {{L"Mod", L"9"}});
    make(L"Keys\\View.Zoom", {{L"Assigned", L"0"}});
    const auto read = [&](const wchar_t* pszPath, const wchar_t* pszName) -> std::wstring
    {
        bool bKeyFound = false;
        const auto value = reg.ReadValue(HKEY_CURRENT_USER, pszPath, pszName, &bKeyFound);
        if (!bKeyFound)
            return L"<no key>";
        return value ? FromUtf8(std::string(value->aData.begin(), value->aData.end())) : L"<none>";
    };

    reg.SetReadAhead(true);
    EXPECT_EQ(read(L"Keys\\File.Open", L"Key"), L"79");
    // The second key of the family reads all its siblings; each keeps its own values.
    const std::vector<std::tuple<const wchar_t*, const wchar_t*, std::wstring>> aCases = {
        {L"Keys\\File.Save", L"Key", L"83"},          {L"Keys\\File.Save", L"Mod", L"2"},
        {L"Keys\\File.Save", L"Assigned", L"<none>"}, {L"Keys\\File.Open", L"Assigned", L"1"},
        {L"Keys\\Edit.Cut", L"Mod", L"<none>"},       {L"keys\\edit.cut\\inner", L"mod", L"9"},
        {L"Keys\\view.zoom", L"ASSIGNED", L"0"},      {L"Keys\\Edit.Copy", L"Mod", L"<no key>"},
    };
    for (const auto& [pszPath, pszName, sExpected] : aCases)
        EXPECT_EQ(read(pszPath, pszName), sExpected) << pszPath << " " << pszName;

    // Read ahead: another connection's change to a sibling is not seen, one of this store is.
    CRegKey other;
    ASSERT_TRUE(other.Open(elsewhere, HKEY_CURRENT_USER, L"Keys\\View.Zoom"));
    ASSERT_TRUE(other.SetString(L"Assigned", L"1"));
    EXPECT_EQ(read(L"Keys\\View.Zoom", L"Assigned"), L"0");
    make(L"Keys\\Edit.Cut", {{L"Mod", L"4"}});
    EXPECT_EQ(read(L"Keys\\Edit.Cut", L"Mod"), L"4");
    EXPECT_EQ(read(L"Keys\\View.Zoom", L"Assigned"), L"1");
    reg.SetReadAhead(false);
}

// While reading ahead, the reads share one snapshot: another connection and another process
// write beside it unhindered, and what they wrote is seen once this store writes (its write ends
// the snapshot first, so it neither fails nor lands on a state it never saw) or stops reading ahead.
TEST_F(RegistryTest, ReadAheadReadsOneSnapshotThatOthersWriteBesideAndAWriteEnds)
{
    CRegistry reg(File());
    CRegistry elsewhere(File());
    CRegKey mine;
    ASSERT_TRUE(mine.Create(reg, HKEY_CURRENT_USER, L"Mine"));
    ASSERT_TRUE(mine.SetString(L"A", L"1"));
    CRegKey theirs;
    ASSERT_TRUE(theirs.Create(elsewhere, HKEY_CURRENT_USER, L"Theirs"));
    ASSERT_TRUE(theirs.SetString(L"B", L"1"));
    const auto read = [&](const wchar_t* pszPath, const wchar_t* pszName) -> std::wstring
    {
        const auto value = reg.ReadValue(HKEY_CURRENT_USER, pszPath, pszName);
        return value ? FromUtf8(std::string(value->aData.begin(), value->aData.end())) : L"<none>";
    };
    // Another process writes through its own store while this one holds its snapshot.
    const auto writeFromChild = [&](const wchar_t* pszName, const wchar_t* pszValue)
    {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            int nExit = 1;
            try
            {
                CRegistry child(File());
                CRegKey key;
                nExit = key.Create(child, HKEY_CURRENT_USER, L"Theirs") && key.SetString(pszName, pszValue) ? 0 : 2;
            }
            catch (const std::exception& e)
            {
                std::fprintf(stderr, "child: %s\n", e.what());
            }
            ::_exit(nExit);
        }
        int nStatus = 0;
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    };

    reg.SetReadAhead(true);
    EXPECT_EQ(read(L"Mine", L"A"), L"1"); // the snapshot begins
    ASSERT_TRUE(theirs.SetString(L"B", L"2"));
    writeFromChild(L"C", L"child");
    // A key first read after those writes still reads as the snapshot had it.
    EXPECT_EQ(read(L"Theirs", L"B"), L"1");
    EXPECT_EQ(read(L"Theirs", L"C"), L"<none>");

    ASSERT_TRUE(mine.SetString(L"A", L"2"));
    EXPECT_EQ(read(L"Theirs", L"B"), L"2");
    EXPECT_EQ(read(L"Theirs", L"C"), L"child");
    EXPECT_EQ(read(L"Mine", L"A"), L"2");

    // The same for a batch, and for a write from a key opened while the snapshot was held.
    ASSERT_TRUE(theirs.SetString(L"B", L"3"));
    {
        CRegistry::CTransaction batch(reg);
        ASSERT_TRUE(mine.SetString(L"A", L"3"));
        CRegKey opened;
        ASSERT_TRUE(opened.Open(reg, HKEY_CURRENT_USER, L"Theirs"));
        ASSERT_TRUE(opened.SetString(L"D", L"mine"));
        batch.Commit();
    }
    EXPECT_EQ(read(L"Theirs", L"B"), L"3");
    writeFromChild(L"C", L"again");
    EXPECT_EQ(read(L"Theirs", L"C"), L"child");
    // Whether a key is there, when it is created for a write, is not taken from the snapshot: a
    // key another connection deleted is made again.
    ASSERT_TRUE(elsewhere.DeleteKey(HKEY_CURRENT_USER, L"Mine"));
    CRegKey again;
    ASSERT_TRUE(again.Create(reg, HKEY_CURRENT_USER, L"Mine"));
    ASSERT_TRUE(again.SetString(L"E", L"kept"));
    EXPECT_EQ(read(L"Theirs", L"C"), L"again"); // read after that write: a new snapshot
    EXPECT_EQ(read(L"Theirs", L"B"), L"3");
    ASSERT_TRUE(theirs.SetString(L"B", L"4"));
    EXPECT_EQ(read(L"Theirs", L"B"), L"3"); // a snapshot again
    reg.SetReadAhead(false);
    EXPECT_EQ(read(L"Theirs", L"B"), L"4");

    CRegistry fresh(File());
    CRegKey check;
    ASSERT_TRUE(check.Open(fresh, HKEY_CURRENT_USER, L"Theirs"));
    EXPECT_EQ(check.QueryString(L"B"), L"4");
    EXPECT_EQ(check.QueryString(L"D"), L"mine");
    EXPECT_EQ(check.QueryString(L"C"), L"again");
    ASSERT_TRUE(check.Open(fresh, HKEY_CURRENT_USER, L"Mine"));
    EXPECT_EQ(check.QueryString(L"A"), std::nullopt); // deleted by the other connection
    EXPECT_EQ(check.QueryString(L"E"), L"kept");
}

// Runs in a forked child: every write must succeed, or the child exits non-zero.
void WriteFromChild(const std::wstring& sFile, int nChild)
{
    const auto must = [](bool b, const char* psz)
    {
        if (!b)
            throw std::runtime_error(psz);
    };
    CRegistry reg(sFile);
    CRegKey own;
    must(own.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio\\Proc" + Num(nChild)), "create own");
    CRegKey shared;
    must(shared.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio\\Shared"), "create shared");
    for (int n = 0; n < 200; ++n)
    {
        must(own.SetDWORD(L"v" + Num(n), DWORD(nChild * 1000 + n)), "own value");
        must(shared.SetString(L"p" + Num(nChild) + L"_" + Num(n), Num(n)), "shared value");
        if (n % 4 == 0)
        {
            CRegKey sub;
            must(sub.Create(shared, L"K" + Num(nChild) + L"_" + Num(n) + L"\\Inner"), "create key");
        }
        if (n % 50 == 0)
        {
            CRegistry::CTransaction batch(reg);
            for (int j = 0; j < 10; ++j)
                must(shared.SetDWORD(L"b" + Num(nChild) + L"_" + Num(n) + L"_" + Num(j), DWORD(j)),
                     "batch value");
            batch.Commit();
        }
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // The children start together when the parent closes the gate's write end.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const std::wstring sFile = File();
    pid_t aPids[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
    {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::close(gate[1]);
            char c;
            while (::read(gate[0], &c, 1) > 0)
            {
            }
            int nExit = 0;
            try
            {
                WriteFromChild(sFile, i);
            }
            catch (const std::exception& e)
            {
                std::fprintf(stderr, "child %d: %s\n", i, e.what());
                nExit = 1;
            }
            ::_exit(nExit);
        }
        aPids[i] = pid;
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t pid : aPids)
    {
        int nStatus = 0;
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    }

    CRegistry reg(File());
    CRegKey shared;
    ASSERT_TRUE(shared.Open(reg, HKEY_CURRENT_USER, L"Software\\QmStudio\\Shared"));
    EXPECT_EQ(shared.GetValueCount(), 2u * (200 + 4 * 10));
    EXPECT_EQ(shared.GetSubKeyCount(), 2u * 50);
    for (int i = 0; i < 2; ++i)
    {
        CRegKey own;
        ASSERT_TRUE(own.Open(reg, HKEY_CURRENT_USER, L"Software\\QmStudio\\Proc" + Num(i)));
        EXPECT_EQ(own.GetValueCount(), 200u);
        for (int n = 0; n < 200; ++n)
        {
            EXPECT_EQ(own.QueryDWORD(L"v" + Num(n)), DWORD(i * 1000 + n));
            EXPECT_EQ(shared.QueryString(L"p" + Num(i) + L"_" + Num(n)), Num(n));
            if (n % 4 == 0)
            {
                EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"Software\\QmStudio\\Shared\\K" + Num(i) +
                                                                 L"_" + Num(n) + L"\\Inner"));
            }
            if (n % 50 == 0)
            {
                EXPECT_EQ(shared.QueryDWORD(L"b" + Num(i) + L"_" + Num(n) + L"_9"), 9u);
            }
        }
    }
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kValues = 100;
    std::vector<std::string> aErrors(kThreads);
    {
        // Two connections, two threads on each: locking within a connection and between them.
        CRegistry first(File());
        CRegistry second(File());
        std::vector<std::thread> aThreads;
        for (int t = 0; t < kThreads; ++t)
        {
            aThreads.emplace_back(
                [&, t]
                {
                    CRegistry& reg = t % 2 ? second : first;
                    try
                    {
                        CRegKey shared;
                        if (!shared.Create(reg, HKEY_CURRENT_USER, L"Shared"))
                            throw std::runtime_error("create");
                        for (int n = 0; n < kValues; ++n)
                        {
                            if (n % 10 == 0)
                            {
                                CRegistry::CTransaction batch(reg);
                                for (int j = 0; j < 5; ++j)
                                    shared.SetDWORD(L"b" + Num(t) + L"_" + Num(n) + L"_" + Num(j), DWORD(j));
                                batch.Commit();
                            }
                            if (!shared.SetDWORD(L"t" + Num(t) + L"_" + Num(n), DWORD(n)))
                                throw std::runtime_error("write");
                            CRegKey sub;
                            if (!sub.Create(shared, L"T" + Num(t) + L"\\N" + Num(n)))
                                throw std::runtime_error("create sub");
                        }
                    }
                    catch (const std::exception& e)
                    {
                        aErrors[t] = e.what();
                    }
                });
        }
        for (auto& thread : aThreads)
            thread.join();
    }
    for (const auto& sError : aErrors)
        EXPECT_EQ(sError, "");

    CRegistry reg(File());
    CRegKey shared;
    ASSERT_TRUE(shared.Open(reg, HKEY_CURRENT_USER, L"Shared"));
    EXPECT_EQ(shared.GetValueCount(), std::size_t(kThreads * (kValues + kValues / 10 * 5)));
    for (int t = 0; t < kThreads; ++t)
    {
        CRegKey sub;
        ASSERT_TRUE(sub.Open(shared, L"T" + Num(t)));
        EXPECT_EQ(sub.GetSubKeyCount(), std::size_t(kValues));
        for (int n = 0; n < kValues; ++n)
            EXPECT_EQ(shared.QueryDWORD(L"t" + Num(t) + L"_" + Num(n)), DWORD(n));
    }
}

TEST_F(RegistryTest, ABatchCommitsOnceAndRollsBackOnThrow)
{
    CRegistry reg(File());
    CRegistry reader(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Batch"));
    CRegKey view;
    ASSERT_TRUE(view.Open(reader, HKEY_CURRENT_USER, L"Batch"));

    {
        CRegistry::CTransaction batch(reg);
        for (int n = 0; n < 300; ++n)
            ASSERT_TRUE(key.SetDWORD(L"v" + Num(n), DWORD(n)));
        CRegKey sub;
        ASSERT_TRUE(sub.Create(key, L"Sub\\Deeper"));
        // Inside the batch its own writes are visible, to another connection none are.
        EXPECT_EQ(key.GetValueCount(), 300u);
        EXPECT_EQ(view.GetValueCount(), 0u);
        EXPECT_FALSE(reader.KeyExists(HKEY_CURRENT_USER, L"Batch\\Sub"));
        batch.Commit();
    }
    EXPECT_EQ(view.GetValueCount(), 300u);
    EXPECT_EQ(view.QueryDWORD(L"v299"), 299u);
    EXPECT_TRUE(reader.KeyExists(HKEY_CURRENT_USER, L"Batch\\Sub\\Deeper"));

    try
    {
        CRegistry::CTransaction batch(reg);
        key.SetDWORD(L"lost", 1);
        CRegKey sub;
        sub.Create(key, L"Lost");
        reg.DeleteKey(HKEY_CURRENT_USER, L"Batch\\Sub");
        throw std::runtime_error("give up");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE(key.QueryDWORD(L"lost"));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, L"Batch\\Lost"));
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, L"Batch\\Sub\\Deeper"));

    // Nested scopes: an inner rollback undoes only the inner writes.
    {
        CRegistry::CTransaction outer(reg);
        key.SetDWORD(L"o1", 1);
        {
            CRegistry::CTransaction inner(reg);
            key.SetDWORD(L"i1", 1);
        }
        {
            CRegistry::CTransaction inner(reg);
            key.SetDWORD(L"i2", 1);
            inner.Commit();
        }
        key.SetDWORD(L"o2", 1);
        outer.Commit();
    }
    EXPECT_TRUE(view.QueryDWORD(L"o1"));
    EXPECT_FALSE(view.QueryDWORD(L"i1"));
    EXPECT_TRUE(view.QueryDWORD(L"i2"));
    EXPECT_TRUE(view.QueryDWORD(L"o2"));
    {
        CRegistry::CTransaction outer(reg);
        {
            CRegistry::CTransaction inner(reg);
            key.SetDWORD(L"i3", 1);
            inner.Commit();
        }
        outer.Rollback();
        const auto failure = FailureOf([&] { outer.Commit(); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->eKind, CRegistryError::eInvalidArgument);
    }
    EXPECT_FALSE(view.QueryDWORD(L"i3"));

    // Another thread's write waits for the batch and is not rolled back with it.
    {
        std::optional<CRegistry::CTransaction> batch(std::in_place, reg);
        key.SetDWORD(L"mine", 1);
        std::thread other(
            [&]
            {
                CRegKey theirs;
                if (theirs.Open(reg, HKEY_CURRENT_USER, L"Batch"))
                    theirs.SetDWORD(L"theirs", 2);
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let it reach the store
        batch->Rollback();
        other.join();
    }
    EXPECT_FALSE(view.QueryDWORD(L"mine"));
    EXPECT_EQ(view.QueryDWORD(L"theirs"), 2u);
}

TEST_F(RegistryTest, DeferredSyncsCommitAtOnceAndReachTheDatabaseFileAtTheEnd)
{
    // What the database file alone holds, without its write-ahead log: what was written through.
    const std::string sCopy = m_sFile + ".alone";
    auto aloneHolds = [&](const wchar_t* pszKey)
    {
        std::filesystem::copy_file(m_sFile, sCopy, std::filesystem::copy_options::overwrite_existing);
        return CRegistry(FromUtf8(sCopy)).KeyExists(HKEY_CURRENT_USER, pszKey);
    };
    CRegistry before(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(before, HKEY_CURRENT_USER, L"Start"));
    CRegistry::DeferSyncs();
    CRegistry during(File());
    CRegistry reader(File());
    ASSERT_TRUE(key.SetDWORD(L"first", 1));
    CRegKey other;
    ASSERT_TRUE(other.Create(during, HKEY_CURRENT_USER, L"Start\\Later"));
    ASSERT_TRUE(other.SetString(L"name", L"x"));
    // Each commit is a commit: another connection sees it at once.
    CRegKey view;
    ASSERT_TRUE(view.Open(reader, HKEY_CURRENT_USER, L"Start"));
    EXPECT_EQ(view.QueryDWORD(L"first"), 1u);
    EXPECT_TRUE(reader.KeyExists(HKEY_CURRENT_USER, L"Start\\Later"));
    EXPECT_FALSE(aloneHolds(L"Start\\Later"));
    CRegistry::EndDeferredSyncs();
    // The end wrote everything through, the stores opened before and meanwhile alike.
    EXPECT_TRUE(aloneHolds(L"Start\\Later"));
    ASSERT_TRUE(key.SetDWORD(L"after", 2));
    EXPECT_EQ(view.QueryDWORD(L"after"), 2u);
    // Ending again, or without a phase, changes nothing.
    CRegistry::EndDeferredSyncs();
    EXPECT_EQ(view.QueryDWORD(L"first"), 1u);
}

// A store that did not exist is made whole before anyone opens it: the file under its own
// name already holds the tables, in WAL mode, without its log beside it, private to the user,
// and nothing of its making is left in the folder.
TEST_F(RegistryTest, ANewStoreIsMadeWholeUnderItsName)
{
    {
        CRegistry reg(File());
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio"));
        struct stat st = {};
        ASSERT_EQ(::stat(m_sFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        for (const auto& entry : std::filesystem::directory_iterator(m_sDir))
        {
            const std::string sName = entry.path().filename().string();
            EXPECT_TRUE(sName == "registry.db" || sName == "registry.db-wal" || sName == "registry.db-shm") << sName;
        }
        // The file alone, as a crash would leave it before any commit reached it.
        const std::string sAlone = m_sDir + "/alone.db";
        std::filesystem::copy_file(m_sFile, sAlone);
        const std::string sBytes = ReadFileBytes();
        ASSERT_GE(sBytes.size(), 100u);
        EXPECT_EQ(sBytes.substr(0, 15), "SQLite format 3");
        EXPECT_EQ(int(sBytes[18]), 2) << "written in WAL mode";
        CRegistry alone(FromUtf8(sAlone));
        CRegKey aloneKey;
        EXPECT_TRUE(aloneKey.Create(alone, HKEY_CURRENT_USER, L"Written"));
    }
    // Opened again it is the same store.
    CRegistry again(File());
    EXPECT_TRUE(again.KeyExists(HKEY_CURRENT_USER, L"Software\\QmStudio"));
}

// A store made here has begun its log when it opens, so that its user's first commit appends
// to it (an empty log's first commit waits for the disk even where commits do not); opening a
// store that exists writes nothing.
TEST_F(RegistryTest, ANewStoreHasBegunItsLogAndAnOldOneIsNotWrittenByOpening)
{
    const std::string sLog = m_sFile + "-wal";
    const auto logBytes = [&]() -> std::uintmax_t
    { return std::filesystem::exists(sLog) ? std::filesystem::file_size(sLog) : 0; };
    {
        CRegistry reg(File());
        EXPECT_GT(logBytes(), 32u) << "a header and at least one frame";
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio"));
        ASSERT_TRUE(key.SetString(L"name", L"value"));
    }
    EXPECT_EQ(logBytes(), 0u) << "the last connection's close copied the log into the file";
    {
        CRegistry again(File());
        EXPECT_EQ(logBytes(), 0u) << "opening an existing store commits nothing";
        CRegKey key;
        ASSERT_TRUE(key.Open(again, HKEY_CURRENT_USER, L"Software\\QmStudio"));
        EXPECT_EQ(key.QueryString(L"name").value_or(L""), L"value");
    }
}

TEST_F(RegistryTest, ABadFileGivesAClearErrorAndIsLeftAlone)
{
    // Not a database at all.
    std::string sGarbage;
    unsigned nSeed = 12345;
    for (int i = 0; i < 10000; ++i)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        sGarbage.push_back(char(nSeed >> 16));
    }
    WriteFileBytes(sGarbage);
    auto failure = FailureOf([&] { CRegistry reg(File()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->eKind, CRegistryError::eCorrupt);
    EXPECT_NE(failure->sMessage.find(m_sFile), std::string::npos) << failure->sMessage;
    EXPECT_NE(failure->sMessage.find("not a database"), std::string::npos) << failure->sMessage;
    EXPECT_EQ(ReadFileBytes(), sGarbage);
    std::filesystem::remove(m_sFile);

    // A registry of a newer version, and an SQLite database of someone else
    // (its schema version is the header's 4 bytes at offset 60).
    {
        CRegistry reg(File());
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Software\\QmStudio"));
        for (int n = 0; n < 50; ++n)
            ASSERT_TRUE(key.SetString(L"v" + Num(n), std::wstring(100, L'x')));
    }
    const std::string sGood = ReadFileBytes();
    ASSERT_GT(sGood.size(), 1024u);
    for (const char cVersion : {char(99), char(0)})
    {
        std::string sPatched = sGood;
        sPatched[63] = cVersion;
        WriteFileBytes(sPatched);
        failure = FailureOf([&] { CRegistry reg(File()); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->eKind, CRegistryError::eIncompatible);
        EXPECT_EQ(ReadFileBytes(), sPatched);
    }

    // Damaged pages after an intact header: the failure comes when they are read.
    const std::size_t nPageSize = (std::size_t(BYTE(sGood[16])) << 8) | BYTE(sGood[17]);
    ASSERT_LT(nPageSize, sGood.size());
    std::string sDamaged = sGood.substr(0, nPageSize) + std::string(sGood.size() - nPageSize, char(0xA5));
    WriteFileBytes(sDamaged);
    failure = FailureOf(
        [&]
        {
            CRegistry reg(File());
            CRegKey key;
            key.Open(reg, HKEY_CURRENT_USER, L"Software\\QmStudio");
            key.EnumValues();
        });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->eKind, CRegistryError::eCorrupt) << failure->sMessage;

    // Places where no database can be.
    for (const std::string& sPath : {m_sDir, m_sDir + "/missing/registry.db"})
    {
        failure = FailureOf([&] { CRegistry reg(FromUtf8(sPath)); });
        ASSERT_TRUE(failure) << sPath;
        EXPECT_EQ(failure->eKind, CRegistryError::eStorage);
    }
}

// Lowers the file size limit of the process, as a full disk would stop writes; restores it on scope exit.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead
        struct rlimit limit = m_saved;
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit() { Lift(); }
    void Lift()
    {
        if (m_bLifted)
            return;
        m_bLifted = true;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_pOldHandler);
    }

private:
    struct rlimit m_saved = {};
    void (*m_pOldHandler)(int) = nullptr;
    bool m_bLifted = false;
};

TEST_F(RegistryTest, AFailedWriteInABatchLosesTheBatchAndNothingElse)
{
    CRegistry reg(File());
    CRegKey key;
    ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Full"));
    ASSERT_TRUE(key.SetString(L"before", L"kept"));
    const std::wstring sChunk(1000, L'x');
    std::optional<SFailure> writeFailure;
    std::optional<SFailure> commitFailure;
    bool bLaterWriteRefused = false;
    int nWritten = 0;
    {
        CFileSizeLimit limit(std::filesystem::file_size(m_sFile) + 256 * 1024);
        CRegistry::CTransaction batch(reg);
        // Enough to overflow SQLite's page cache, so the limit is met inside the batch or at its commit.
        for (; nWritten < 8000 && !writeFailure; ++nWritten)
            writeFailure = FailureOf([&] { key.SetString(L"v" + Num(nWritten), sChunk); });
        limit.Lift();
        if (writeFailure)
        {
            EXPECT_EQ(writeFailure->eKind, CRegistryError::eStorage) << writeFailure->sMessage;
            // The batch goes on with space again: its later writes must not be committed on their own.
            bLaterWriteRefused = FailureOf([&] { key.SetString(L"after", L"x"); }).has_value();
        }
        commitFailure = FailureOf([&] { batch.Commit(); });
        if (!writeFailure)
        {
            ASSERT_TRUE(commitFailure) << "the size limit was never met";
            EXPECT_EQ(commitFailure->eKind, CRegistryError::eStorage) << commitFailure->sMessage;
        }
    }
    CRegistry reader(File());
    CRegKey view;
    ASSERT_TRUE(view.Open(reader, HKEY_CURRENT_USER, L"Full"));
    EXPECT_EQ(view.QueryString(L"before"), L"kept");
    if (commitFailure)
    {
        EXPECT_EQ(view.GetValueCount(), 1u);
    }
    else
    {
        // SQLite kept the transaction: all but the failed write were committed together.
        EXPECT_FALSE(bLaterWriteRefused);
        EXPECT_EQ(view.GetValueCount(), std::size_t(nWritten) + 1);
    }
    // The store works again once there is room.
    EXPECT_TRUE(key.SetString(L"later", L"fine"));
    EXPECT_EQ(view.QueryString(L"later"), L"fine");
}

TEST_F(RegistryTest, AnOpenStoreHoldsOnlyThePagesItRead)
{
    // A store of a few pages: SQLite's default page cache would take room for 20 pages at the
    // first read and write into each, which every start paid for the settings store (some 125 KB
    // held here with it, 65 KB without).
    { CRegistry first(FromUtf8(m_sDir + "/first.db")); } // SQLite itself is set up by now
    const std::size_t nBefore = ::mallinfo2().uordblks;
    {
        CRegistry reg(File());
        CRegKey key;
        ASSERT_TRUE(key.Create(reg, HKEY_CURRENT_USER, L"Software\\Quillmere\\Pages"));
        ASSERT_TRUE(key.SetString(L"Name", L"value"));
        EXPECT_EQ(key.QueryString(L"Name"), L"value");
        const std::size_t nHeld = ::mallinfo2().uordblks - nBefore;
        EXPECT_LT(nHeld, std::size_t(96) << 10) << nHeld << " bytes held by an open store of "
                                                << std::filesystem::file_size(m_sFile) << " bytes";
    }
}

TEST(RegistryDefaultFileTest, FollowsTheEnvironment)
{
    const char* const kNames[] = {"QM_REGISTRY_FILE", "QM_USER_DATA", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> aSaved;
    for (const char* pszName : kNames)
    {
        const char* p = std::getenv(pszName);
        aSaved.push_back(p ? std::optional<std::string>(p) : std::nullopt);
    }
    struct SCase
    {
        const char* pszRegistry;
        const char* pszUserData;
        const char* pszXdg;
        const char* pszHome;
        const wchar_t* pszExpected;
    };
    const SCase cases[] = {
        {"/r/reg.db", "/u", "/x", "/h", L"/r/reg.db"},
        {nullptr, "/u/", "/x", "/h", L"/u/registry.db"},
        {nullptr, nullptr, "/x", "/h", L"/x/Quillmere/registry.db"},
        {nullptr, nullptr, "relative", "/h", L"/h/.local/share/Quillmere/registry.db"},
        {"", "", "", "/h/", L"/h/.local/share/Quillmere/registry.db"},
    };
    for (const SCase& c : cases)
    {
        const char* const aValues[] = {c.pszRegistry, c.pszUserData, c.pszXdg, c.pszHome};
        for (std::size_t i = 0; i < std::size(kNames); ++i)
        {
            if (aValues[i])
                ::setenv(kNames[i], aValues[i], 1);
            else
                ::unsetenv(kNames[i]);
        }
        EXPECT_EQ(CRegistry::DefaultFile(), c.pszExpected);
    }
    for (std::size_t i = 0; i < std::size(kNames); ++i)
    {
        if (aSaved[i])
            ::setenv(kNames[i], aSaved[i]->c_str(), 1);
        else
            ::unsetenv(kNames[i]);
    }
}

} // namespace
