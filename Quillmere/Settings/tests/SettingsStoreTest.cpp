#include "SettingsTestSupport.h"

#include "Quillmere/Settings/PortableStore.h"

#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <thread>
#include <vector>

using namespace SettingsTest;
using ::testing::HasSubstr;

namespace
{

std::vector<unsigned char> Bytes(std::initializer_list<int> aValues)
{
    std::vector<unsigned char> a;
    for (int n : aValues)
        a.push_back((unsigned char)n);
    return a;
}

} // namespace

// --- strings, byte arrays, keys ------------------------------------------------------------------

TEST_F(CSettingsTest, StringsKeepEveryCharacter)
{
    auto pStore = MakeStore();
    const struct
    {
        const wchar_t* pszKey;
        const wchar_t* pszName;
        std::wstring sValue;
    } aCases[] = {
        {L"Variables", L"editor_tabsspases", L"4"},
        {L"Variables", L"Empty", L""},
        {L"Variables", L"Latin", L"Gr\u00FC\u00DFe, \u00E9t\u00E9"},
        {L"Variables", L"Beyond the BMP", L"\U0001F600 \U00010348 \U0002A6D6"},
        {L"RFiles\\File0", L"FileName", L"/home/\u0434\u043E\u043C/\u6587\u4EF6/\U0001F4C1 x.php"},
        {L"CustomHK\\Edit\\Copy", L"\u540D\u524D \U0001F511", L"Ctrl+C"},
        // Bytes that are no UTF-8 reached the program as escapes; they come back as they were.
        {L"RFiles\\File1", L"FileName", std::wstring(L"/tmp/a") + wchar_t(0xDCE9) + L".php"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(pStore->WriteString(c.pszKey, c.pszName, c.sValue), 0) << Win::ToUtf8(c.pszName);
    for (const auto& c : aCases)
    {
        EXPECT_EQ(pStore->ReadString(c.pszKey, c.pszName), c.sValue) << Win::ToUtf8(c.pszName);
        // In the database as a string value under the host's root in HKEY_CURRENT_USER.
        EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + c.pszKey, c.pszName), c.sValue);
    }
    // A fresh store over the same database reads the same.
    pStore.reset();
    auto pAgain = MakeStore();
    for (const auto& c : aCases)
        EXPECT_EQ(pAgain->ReadString(c.pszKey, c.pszName), c.sValue);
}

TEST_F(CSettingsTest, NamesCompareWithoutCaseAndAValueIsReplaced)
{
    auto pStore = MakeStore();
    EXPECT_EQ(pStore->WriteString(L"Variables", L"Theme", L"dark"), 0);
    EXPECT_EQ(pStore->WriteString(L"VARIABLES", L"THEME", L"light"), 0);
    EXPECT_EQ(pStore->ReadString(L"variables", L"theme"), L"light");
    EXPECT_EQ(pStore->GetValueCount(L"Variables"), 1);
    EXPECT_TRUE(pStore->KeyExists(L"vArIaBlEs"));
}

TEST_F(CSettingsTest, ValueNamesAreListedAsFirstWritten)
{
    auto pStore = MakeStore();
    EXPECT_TRUE(pStore->GetValueNames(L"SynxFiles").empty());
    EXPECT_FALSE(pStore->KeyExists(L"SynxFiles")); // listing creates nothing

    ASSERT_EQ(pStore->WriteString(L"SynxFiles", L"tpl", L"PHPSynxDocFactory"), 0);
    ASSERT_EQ(pStore->WriteString(L"SynxFiles", L"Inc", L"HTMLSynxDocFactory"), 0);
    ASSERT_EQ(pStore->WriteString(L"SynxFiles", L"\u00C9x\U0001F600", L"JSSynxDocFactory"), 0);
    // The same name in other letters is the same value: it keeps the spelling it was made with.
    ASSERT_EQ(pStore->WriteString(L"synxfiles", L"INC", L"XMLSynxDocFactory"), 0);
    ASSERT_EQ(pStore->WriteString(L"SynxFiles\\Below", L"deeper", L"x"), 0);

    const std::vector<std::wstring> aNames = {L"tpl", L"Inc", L"\u00C9x\U0001F600"};
    EXPECT_EQ(pStore->GetValueNames(L"SYNXFILES"), aNames);
    EXPECT_EQ(pStore->ReadString(L"SynxFiles", L"Inc"), L"XMLSynxDocFactory");
    pStore.reset();
    EXPECT_EQ(MakeStore()->GetValueNames(L"SynxFiles"), aNames);
}

TEST_F(CSettingsTest, AFamilyOfKeysIsReadAtOnceAsReadStringReadsEach)
{
    auto pStore = MakeStore();
    ASSERT_EQ(pStore->WriteString(L"Family\\File.&Run", L"Mod", L"1"), 0);
    ASSERT_EQ(pStore->WriteString(L"FAMILY\\file.&RUN", L"KEY", L"116"), 0); // the same key
    ASSERT_EQ(pStore->WriteString(L"Family\\\u00C9dit.\U0001F511", L"Mod", L"\u540D"), 0);
    const unsigned char aBytes[] = {'4', '2', 0, 'x'};
    ASSERT_EQ(pStore->WriteBinary(L"Family\\Bytes", L"Key", aBytes, 4), 0);
    ASSERT_EQ(pStore->CreateKey(L"Family\\Empty"), 0);
    ASSERT_EQ(pStore->WriteString(L"Family\\Outer\\Inner", L"Mod", L"9"), 0);
    ASSERT_EQ(pStore->WriteString(L"Other\\File.&Run", L"Mod", L"7"), 0);

    const auto fold = [](const std::wstring& s) { return Win::FoldRegName(s); };
    const auto family = MakeStore()->ReadSubKeyStrings(L"family");
    ASSERT_TRUE(family.has_value());
    // Keys without values of their own (empty, or holding only deeper keys) are left out.
    const QM::SDK::IQMRegistryManager::CSubKeyStrings expected = {
        {fold(L"File.&Run"), {{fold(L"Mod"), L"1"}, {fold(L"Key"), L"116"}}},
        {fold(L"\u00C9dit.\U0001F511"), {{fold(L"Mod"), L"\u540D"}}},
        {fold(L"Bytes"), {{fold(L"Key"), pStore->ReadString(L"Family\\Bytes", L"Key")}}},
    };
    EXPECT_EQ(*family, expected);
    EXPECT_EQ(pStore->ReadString(L"Family\\Bytes", L"Key"), L"42");

    // A missing family holds nothing, and reading it creates nothing.
    const auto missing = pStore->ReadSubKeyStrings(L"Missing");
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->empty());
    EXPECT_FALSE(pStore->KeyExists(L"Missing"));
}

TEST_F(CSettingsTest, TheValuesOfAKeyAreReadAtOnceAsReadStringReadsEach)
{
    auto pStore = MakeStore();
    ASSERT_EQ(pStore->WriteString(L"Variables", L"editor_TabSize", L"INT:7"), 0);
    ASSERT_EQ(pStore->WriteString(L"VARIABLES", L"EDITOR_tabsize", L"INT:8"), 0); // the same value
    ASSERT_EQ(pStore->WriteString(L"Variables", L"\u00C9dit \U0001F511", L"\u540D"), 0);
    ASSERT_EQ(pStore->WriteString(L"Variables", L"back\\slash", L"x"), 0);
    const unsigned char aBytes[] = {'4', '2', 0, 'x'};
    ASSERT_EQ(pStore->WriteBinary(L"Variables", L"Bytes", aBytes, 4), 0);
    ASSERT_EQ(pStore->WriteString(L"Variables\\Deeper", L"Below", L"9"), 0);

    const auto fold = [](const std::wstring& s) { return Win::FoldRegName(s); };
    const auto values = MakeStore()->ReadKeyStrings(L"variables");
    ASSERT_TRUE(values.has_value());
    // Values of deeper keys are not the key's own.
    const QM::SDK::IQMRegistryManager::CKeyStrings expected = {
        {fold(L"editor_tabsize"), L"INT:8"},
        {fold(L"\u00C9dit \U0001F511"), L"\u540D"},
        {fold(L"back\\slash"), L"x"},
        {fold(L"Bytes"), pStore->ReadString(L"Variables", L"Bytes")},
    };
    EXPECT_EQ(*values, expected);
    EXPECT_EQ(pStore->ReadString(L"Variables", L"Bytes"), L"42");

    // A missing key holds nothing, and reading it creates nothing.
    const auto missing = pStore->ReadKeyStrings(L"Missing");
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->empty());
    EXPECT_FALSE(pStore->KeyExists(L"Missing"));
}

TEST_F(CSettingsTest, WritesInOneGoReachTheFileTogether)
{
    auto pStore = MakeStore();
    // Another connection to the same file: it sees what is committed, nothing before.
    Win::CRegistry other(RegistryFile());
    const auto seenOutside = [&](const std::wstring& sName)
    {
        Win::CRegKey key;
        return key.Open(other, Win::HKEY_CURRENT_USER, kRoot + L"Batch") && key.QueryString(sName).has_value();
    };
    bool bSeenMidway = true;
    pStore->WriteInOneGo(
        [&]
        {
            for (int i = 0; i < 30; ++i)
                ASSERT_EQ(pStore->WriteString(L"Batch", L"v" + std::to_wstring(i), std::to_wstring(i)), 0);
            EXPECT_EQ(pStore->ReadString(L"Batch", L"v29"), L"29");
            bSeenMidway = seenOutside(L"v0");
        });
    EXPECT_FALSE(bSeenMidway) << "the first write was committed alone";
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(seenOutside(L"v" + std::to_wstring(i))) << i;
}

TEST_F(CSettingsTest, MissingValuesGiveTheDefaults)
{
    auto pStore = MakeStore();
    EXPECT_FALSE(pStore->KeyExists(L"Nowhere"));

    // Reading a string creates its key, empty.
    EXPECT_EQ(pStore->ReadString(L"Nowhere", L"Value"), L"");
    EXPECT_TRUE(pStore->KeyExists(L"Nowhere"));
    EXPECT_EQ(pStore->GetValueCount(L"Nowhere"), 0);

    // Reading bytes never creates anything.
    void* pBytes = reinterpret_cast<void*>(0x1);
    int nCount = 77;
    EXPECT_FALSE(pStore->ReadBinary(L"Elsewhere", L"Value", &pBytes, &nCount));
    EXPECT_EQ(pBytes, nullptr);
    EXPECT_FALSE(pStore->KeyExists(L"Elsewhere"));
    EXPECT_FALSE(pStore->ReadBinary(L"Nowhere", L"Value", &pBytes, &nCount));
    EXPECT_FALSE(pStore->ReadBinaryData(L"Nowhere", L"Value").has_value());

    // The value count creates its key too.
    EXPECT_EQ(pStore->GetValueCount(L"Counted"), 0);
    EXPECT_TRUE(pStore->KeyExists(L"Counted"));

    // A string is no byte array: false, nothing allocated, its size told.
    ASSERT_EQ(pStore->WriteString(L"Variables", L"Text", L"abc"), 0);
    const auto raw = RawValue(Win::HKEY_CURRENT_USER, kRoot + L"Variables", L"Text");
    ASSERT_TRUE(raw);
    pBytes = nullptr;
    nCount = -1;
    EXPECT_FALSE(pStore->ReadBinary(L"Variables", L"Text", &pBytes, &nCount));
    EXPECT_EQ(pBytes, nullptr);
    EXPECT_EQ(nCount, int(raw->aData.size()));
    EXPECT_FALSE(pStore->ReadBinary(L"Variables", L"Text", nullptr, &nCount));
}

TEST_F(CSettingsTest, ByteArraysRoundTrip)
{
    auto pStore = MakeStore();
    const std::vector<unsigned char> aCases[] = {Bytes({}), Bytes({0}), Bytes({1, 2, 255, 0, 128, 0}),
                                                 std::vector<unsigned char>(70000, 0xA5)};
    int i = 0;
    for (const auto& aData : aCases)
    {
        const std::wstring sName = L"Layout" + std::to_wstring(i++);
        EXPECT_EQ(pStore->WriteBinary(L"BCG\\Settings", sName, aData.data(), int(aData.size())), 0);
        void* pBytes = nullptr;
        int nCount = -1;
        ASSERT_TRUE(pStore->ReadBinary(L"bcg\\settings", sName, &pBytes, &nCount));
        ASSERT_NE(pBytes, nullptr);
        ASSERT_EQ(nCount, int(aData.size()));
        EXPECT_EQ(std::memcmp(pBytes, aData.data(), aData.size()), 0);
        delete[] static_cast<unsigned char*>(pBytes);
        EXPECT_EQ(pStore->ReadBinaryData(L"BCG\\Settings", sName), aData);
        const auto raw = RawValue(Win::HKEY_CURRENT_USER, kRoot + L"BCG\\Settings", sName);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->nType, Win::REG_BINARY);
    }
    // A string written over a byte array is a string from then on.
    ASSERT_EQ(pStore->WriteString(L"BCG\\Settings", L"Layout2", L"x"), 0);
    EXPECT_FALSE(pStore->ReadBinaryData(L"BCG\\Settings", L"Layout2").has_value());
    EXPECT_EQ(pStore->ReadString(L"BCG\\Settings", L"Layout2"), L"x");
}

TEST_F(CSettingsTest, DeleteKeyTakesTheWholeTreeAndNothingElse)
{
    auto pStore = MakeStore();
    pStore->WriteString(L"RFiles", L"LastEncoding", L"65001");
    pStore->WriteString(L"RFiles\\File0", L"FileName", L"/a.php");
    pStore->WriteString(L"RFiles\\File0\\Deeper", L"X", L"1");
    pStore->WriteString(L"RFilesOld", L"Keep", L"1");
    pStore->WriteString(L"WFiles\\RFiles", L"Keep", L"1");

    EXPECT_EQ(pStore->DeleteKey(L"rfiles"), 0);
    EXPECT_FALSE(pStore->KeyExists(L"RFiles"));
    EXPECT_FALSE(pStore->KeyExists(L"RFiles\\File0"));
    EXPECT_EQ(pStore->ReadString(L"RFilesOld", L"Keep"), L"1");
    EXPECT_EQ(pStore->ReadString(L"WFiles\\RFiles", L"Keep"), L"1");
    // A key that is not there is no failure.
    EXPECT_EQ(pStore->DeleteKey(L"RFiles"), 0);
    EXPECT_EQ(pStore->DeleteKey(L"Never\\Was"), 0);

    EXPECT_EQ(pStore->CreateKey(L"Bookmarks\\"), 0);
    EXPECT_TRUE(pStore->KeyExists(L"Bookmarks"));
    EXPECT_TRUE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + L"Bookmarks"));
}

TEST_F(CSettingsTest, InitAddsTheMissingSeparatorToTheRoot)
{
    auto pStore = MakeStore(false);
    EXPECT_EQ(pStore->GetRootPath(), L"");
    pStore->Init(nullptr, L"Software\\QmStudio\\Quillmere");
    EXPECT_EQ(pStore->GetRootPath(), kRoot);
    pStore->WriteString(L"Variables", L"A", L"1");
    EXPECT_TRUE(RawKeyExists(Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\Variables"));
    EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\QuillmereVariables"));
}

// --- hives ---------------------------------------------------------------------------------------

TEST_F(CSettingsTest, HiveOperationsWorkOnTheNumberedHiveWithoutTheRoot)
{
    auto pStore = MakeStore();
    const struct
    {
        int nHive;
        Win::EHive eExpected;
    } aCases[] = {
        {0, Win::HKEY_CLASSES_ROOT},  {1, Win::HKEY_CURRENT_USER},   {2, Win::HKEY_LOCAL_MACHINE},
        {3, Win::HKEY_USERS},         {4, Win::HKEY_CURRENT_CONFIG}, {7, Win::HKEY_CURRENT_USER},
        {-1, Win::HKEY_CURRENT_USER},
    };
    for (const auto& c : aCases)
    {
        const std::wstring sKey = L"Hive" + std::to_wstring(c.nHive) + L"\\Sub";
        const std::wstring sValue = L"v\U0001F600" + std::to_wstring(c.nHive);
        EXPECT_EQ(pStore->WriteStringIn(sKey, L"Name", sValue, c.nHive), 0);
        EXPECT_EQ(RawString(c.eExpected, sKey, L"Name"), sValue) << c.nHive;
        EXPECT_EQ(pStore->ReadStringIn(sKey, L"Name", c.nHive), sValue);
        EXPECT_EQ(pStore->CreateKeyIn(sKey + L"\\Made", c.nHive), 0);
        EXPECT_TRUE(RawKeyExists(c.eExpected, sKey + L"\\Made"));
        // Not under the root.
        EXPECT_FALSE(RawKeyExists(c.eExpected, kRoot + sKey));

        // The plain operations are back on HKEY_CURRENT_USER under the root.
        EXPECT_EQ(pStore->WriteString(L"After", L"Hive", std::to_wstring(c.nHive)), 0);
        EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + L"After", L"Hive"), std::to_wstring(c.nHive));
    }
    EXPECT_EQ(RawString(Win::HKEY_LOCAL_MACHINE, L"Hive0\\Sub", L"Name"), std::nullopt);
}

// --- layouts -------------------------------------------------------------------------------------

TEST_F(CSettingsTest, DeleteSavedLayoutsRemovesExactlyTheListedKeys)
{
    const std::vector<std::wstring> aLayouts = {
        L"Command Storage",
        L"BCG\\Settings\\BCGToolBar-11000",
        L"BCG\\Settings\\BCGToolBar-110081",
        L"BCG\\Settings\\BCGToolBar-1102",
        L"BCG\\Settings\\BCGToolBar-1103",
        L"BCG\\Settings\\BCGToolBar-1104",
        L"BCG\\Settings\\BCGToolBar-1105",
        L"BCG\\Settings\\BCGToolBar-1106",
        L"BCG\\Settings\\BCGToolBar-1107",
        L"BCG\\Settings\\BCGToolBar-1110",
        L"BCG\\Settings\\BCGToolBar-1111",
        L"BCG\\Settings\\BCGToolBar-1112",
        L"BCG\\Settings\\BCGToolBar-1113",
        L"BCG\\Settings\\BCGToolBar-131",
        L"BCG\\Settings\\BCGToolBar-132",
        L"BCG\\Settings\\BCGToolBar-133",
        L"BCG\\Settings\\BCGPControlBar-133",
        L"BCG\\Settings\\BCGKeyboard-0",
    };
    const std::vector<std::wstring> aKept = {
        L"BCG\\Settings",                    // its own values stay
        L"BCG\\Settings\\BCGToolBar-1101",   // a neighbour that is not listed
        L"BCG\\Settings\\BCGToolBar-1100",   // a prefix of a listed one
        L"BCG\\Settings\\BCGToolBar-110008", // and one that a listed one is a prefix of
        L"BCG\\Settings\\BCGPControlBar-134",
        L"BCG\\Settings\\BCGKeyboard-1",
        L"BCG\\Workspace",
        L"Command Storage Extra",
        L"Variables",
    };
    auto pStore = MakeStore();
    for (const auto& sKey : aLayouts)
    {
        ASSERT_EQ(pStore->WriteBinary(sKey, L"Data", "ab", 2), 0);
        ASSERT_EQ(pStore->WriteString(sKey + L"\\Sub", L"X", L"1"), 0);
    }
    for (const auto& sKey : aKept)
        ASSERT_EQ(pStore->WriteString(sKey, L"Kept", L"1"), 0);

    pStore->DeleteSavedLayouts();

    ASSERT_EQ(aLayouts.size(), 18u);
    for (const auto& sKey : aLayouts)
        EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + sKey)) << Win::ToUtf8(sKey);
    for (const auto& sKey : aKept)
        EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + sKey, L"Kept"), L"1") << Win::ToUtf8(sKey);
}

// --- failures ------------------------------------------------------------------------------------

TEST_F(CSettingsTest, AFailedWriteReturnsMinusOneAndIsLogged)
{
    auto pStore = MakeStore();
    // A lone surrogate has no UTF-8 form: the database refuses such a name.
    const std::wstring sBadName = std::wstring(L"bad") + wchar_t(0xD800);
    const std::wstring sBadKey = std::wstring(L"Bad") + wchar_t(0xD801) + L"\\Key";
    const unsigned char aData[] = {1, 2, 3};

    EXPECT_EQ(pStore->WriteString(L"Variables", sBadName, L"x"), -1);
    EXPECT_EQ(pStore->WriteBinary(L"Variables", sBadName, aData, 3), -1);
    EXPECT_EQ(pStore->WriteString(sBadKey, L"Name", L"x"), -1);
    EXPECT_EQ(pStore->CreateKey(sBadKey), -1);
    EXPECT_EQ(pStore->WriteStringIn(sBadKey, L"Name", L"x", 2), -1);
    EXPECT_EQ(pStore->WriteBinary(L"Variables", L"Negative", aData, -1), -1);
    EXPECT_EQ(pStore->WriteBinary(L"Variables", L"NoBytes", nullptr, 3), -1);
    // Reads of such names fail quietly with the defaults.
    EXPECT_EQ(pStore->ReadString(L"Variables", sBadName), L"");
    EXPECT_EQ(pStore->GetValueCount(sBadKey), 0);

    // Nothing half-done: no value, no key.
    EXPECT_EQ(pStore->GetValueCount(L"Variables"), 0);
    EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + L"Bad"));

    const std::string sLog = LogText();
    EXPECT_THAT(sLog,
                HasSubstr("Settings store: cannot write HKEY_CURRENT_USER\\Software\\QmStudio\\Quillmere\\"
                          "Variables value \"bad"));
    EXPECT_THAT(sLog, HasSubstr("Settings store: cannot create"));
    EXPECT_THAT(sLog, HasSubstr("no bytes given"));

    // The hive root itself is never deleted (the store has no root before Init).
    auto pBare = MakeStore(false);
    EXPECT_EQ(pBare->DeleteKey(L""), -1);
}

// --- associations ----------------------------------------------------------------------------------

TEST_F(CSettingsTest, AssociationsRecordAndGiveBackThePreviousOwner)
{
    auto pStore = MakeStore();
    ASSERT_EQ(pStore->WriteStringIn(L".php", L"", L"OtherEditor.php", 0), 0);

    EXPECT_FALSE(pStore->IsExtensionAssociated(L"php"));
    EXPECT_EQ(pStore->AssociateExtension(L"php"), 0);
    EXPECT_EQ(RawString(Win::HKEY_CLASSES_ROOT, L".php", L""), L"QmStudio.Files");
    EXPECT_EQ(RawString(Win::HKEY_CLASSES_ROOT, L".php\\LastProgValue", L""), L"OtherEditor.php");
    EXPECT_TRUE(pStore->IsExtensionAssociated(L"php"));

    // A second association keeps the real previous owner.
    EXPECT_EQ(pStore->AssociateExtension(L"php"), 0);
    EXPECT_EQ(RawString(Win::HKEY_CLASSES_ROOT, L".php\\LastProgValue", L""), L"OtherEditor.php");

    EXPECT_EQ(pStore->RestoreAssociation(L"php"), 0);
    EXPECT_EQ(RawString(Win::HKEY_CLASSES_ROOT, L".php", L""), L"OtherEditor.php");
    EXPECT_FALSE(pStore->IsExtensionAssociated(L"php"));
}

TEST_F(CSettingsTest, RestoringNeverWritesAnEmptyOwnerNorTakesAnotherProgramsAssociation)
{
    auto pStore = MakeStore();
    // Never associated, owned by another program: left alone.
    ASSERT_EQ(pStore->WriteStringIn(L".inc", L"", L"Other.inc", 0), 0);
    EXPECT_EQ(pStore->RestoreAssociation(L"inc"), 0);
    EXPECT_EQ(RawString(Win::HKEY_CLASSES_ROOT, L".inc", L""), L"Other.inc");

    // Never associated, no owner: no empty owner appears.
    EXPECT_EQ(pStore->RestoreAssociation(L"tpl"), 0);
    const auto tpl = RawValue(Win::HKEY_CLASSES_ROOT, L".tpl", L"");
    EXPECT_FALSE(tpl.has_value());

    // Associated while it had no owner: restoring removes only our entry.
    EXPECT_EQ(pStore->AssociateExtension(L"phtml"), 0);
    EXPECT_TRUE(pStore->IsExtensionAssociated(L"phtml"));
    EXPECT_EQ(pStore->RestoreAssociation(L"phtml"), 0);
    EXPECT_FALSE(RawValue(Win::HKEY_CLASSES_ROOT, L".phtml", L"").has_value());
    EXPECT_FALSE(pStore->IsExtensionAssociated(L"phtml"));

    // Taken over by another program since: theirs stays.
    EXPECT_EQ(pStore->AssociateExtension(L"css"), 0);
    ASSERT_EQ(pStore->WriteStringIn(L".css", L"", L"Newer.css", 0), 0);
    EXPECT_EQ(pStore->RestoreAssociation(L"css"), 0);
    EXPECT_EQ(RawString(Win::HKEY_CLASSES_ROOT, L".css", L""), L"Newer.css");

    // The ProgID compares without regard to case.
    ASSERT_EQ(pStore->WriteStringIn(L".js", L"", L"qmstudio.FILES", 0), 0);
    EXPECT_TRUE(pStore->IsExtensionAssociated(L"js"));
}

// --- the portable store and the recent lists -------------------------------------------------

namespace
{

// An in-memory portable store that records what reaches it.
class CFakePortable : public QM::SDK::IPortableStore
{
public:
    struct SEntry
    {
        std::wstring sText;
        std::vector<unsigned char> aBytes;
        bool bDeleted = false;
    };

    CFakePortable(std::vector<std::string>& aTrace) : m_aTrace(aTrace) {}
    ~CFakePortable() override { m_aTrace.push_back(m_bArmed ? "portable saved" : "portable dropped"); }

    bool IsPortable() override { return m_bActive && m_bEnabled; }
    bool IsSaveAnyway() override { return m_bSaveAnyway; }
    void SetActive(bool bActive) override { m_bActive = bActive; }
    void ArmSave() override { m_bArmed = true; }

    bool KeyExists(const std::wstring& sKey) override
    {
        CheckLoaded();
        for (const auto& [sPath, entry] : m_entries)
            if (sPath.rfind(sKey + L"@", 0) == 0 && !entry.bDeleted)
                return true;
        return false;
    }
    std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) override
    {
        CheckLoaded();
        const SEntry& entry = m_entries[sKey + L"@" + sName];
        return entry.bDeleted ? std::wstring() : entry.sText;
    }
    bool ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                    int* pnCount) override
    {
        CheckLoaded();
        const SEntry& entry = m_entries[sKey + L"@" + sName];
        if (entry.bDeleted || entry.aBytes.empty())
            return false;
        auto* p = new unsigned char[entry.aBytes.size()];
        std::memcpy(p, entry.aBytes.data(), entry.aBytes.size());
        *ppBytes = p;
        *pnCount = int(entry.aBytes.size());
        return true;
    }
    std::vector<std::wstring> GetValueNames(const std::wstring& sKey) override
    {
        CheckLoaded();
        std::vector<std::wstring> aNames;
        for (const auto& [sPath, entry] : m_entries)
            if (sPath.rfind(sKey + L"@", 0) == 0 && !entry.bDeleted &&
                (!entry.sText.empty() || !entry.aBytes.empty()))
                aNames.push_back(sPath.substr(sKey.size() + 1));
        return aNames;
    }
    void WriteString(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue) override
    {
        m_aTrace.push_back("portable write " + Win::ToUtf8(sKey + L"@" + sName));
        SEntry& entry = m_entries[sKey + L"@" + sName];
        entry.sText = sValue;
        entry.bDeleted = false;
    }
    void WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                     int nCount) override
    {
        SEntry& entry = m_entries[sKey + L"@" + sName];
        entry.aBytes.assign(static_cast<const unsigned char*>(pBytes),
                            static_cast<const unsigned char*>(pBytes) + nCount);
        entry.bDeleted = false;
    }
    void DeleteKey(const std::wstring& sKey) override
    {
        for (auto& [sPath, entry] : m_entries)
            if (sPath.rfind(sKey + L"@", 0) == 0 || sPath.rfind(sKey + L"\\", 0) == 0)
                entry.bDeleted = true;
    }
    void DeleteValue(const std::wstring& sKey, const std::wstring& sName) override
    {
        auto it = m_entries.find(sKey + L"@" + sName);
        if (it != m_entries.end())
            it->second.bDeleted = true;
    }

    void CheckLoaded()
    {
        if (!m_bLoaded)
            throw QM::SDK::CPortableReadError();
    }

    std::vector<std::string>& m_aTrace;
    std::map<std::wstring, SEntry> m_entries;
    bool m_bActive = true;
    bool m_bEnabled = true;
    bool m_bLoaded = true;
    bool m_bSaveAnyway = false;
    bool m_bArmed = false;
};

} // namespace

TEST_F(CSettingsTest, PortableModeRoutesReadsAndWrites)
{
    std::vector<std::string> aTrace;
    auto pStore = MakeStore();
    EXPECT_FALSE(pStore->IsPortableMode());
    ASSERT_EQ(pStore->WriteString(L"Variables", L"InRegistry", L"reg"), 0);
    ASSERT_EQ(pStore->WriteString(L"Gone", L"X", L"reg"), 0);

    auto pOwned = std::make_unique<CFakePortable>(aTrace);
    CFakePortable* pPortable = pOwned.get();
    pPortable->m_entries[L"Variables@InStore"].sText = L"store";
    pPortable->m_entries[L"Layout@Bytes"].aBytes = {9, 8};
    pStore->SetPortableStore(std::move(pOwned));
    EXPECT_TRUE(pStore->IsPortableMode());

    // Reads come from the store.
    EXPECT_EQ(pStore->ReadString(L"Variables", L"InStore"), L"store");
    EXPECT_EQ(pStore->ReadString(L"Variables", L"InRegistry"), L"");
    EXPECT_EQ(pStore->ReadBinaryData(L"Layout", L"Bytes"), Bytes({9, 8}));
    EXPECT_TRUE(pStore->KeyExists(L"Layout"));

    // Writes go to the store only...
    EXPECT_EQ(pStore->WriteString(L"Variables", L"New", L"p"), 0);
    EXPECT_EQ(pStore->WriteBinary(L"Layout", L"New", "z", 1), 0);
    EXPECT_EQ(pPortable->m_entries[L"Variables@New"].sText, L"p");
    EXPECT_EQ(pPortable->m_entries[L"Layout@New"].aBytes, Bytes({'z'}));
    EXPECT_FALSE(RawValue(Win::HKEY_CURRENT_USER, kRoot + L"Variables", L"New"));
    EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + L"Layout"));
    // ...and to the registry as well with "Save to registry anyway".
    pPortable->m_bSaveAnyway = true;
    EXPECT_EQ(pStore->WriteString(L"Variables", L"Both", L"b"), 0);
    EXPECT_EQ(pPortable->m_entries[L"Variables@Both"].sText, L"b");
    EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + L"Variables", L"Both"), L"b");
    pPortable->m_bSaveAnyway = false;

    // Deleting a key deletes it in both.
    pPortable->m_entries[L"Gone@X"].sText = L"store";
    EXPECT_EQ(pStore->DeleteKey(L"Gone"), 0);
    EXPECT_TRUE(pPortable->m_entries[L"Gone@X"].bDeleted);
    EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + L"Gone"));
    EXPECT_EQ(pStore->ReadString(L"Gone", L"X"), L"");
    EXPECT_FALSE(pStore->ReadBinaryData(L"Gone", L"X").has_value());

    // A family of keys is read key by key, from the store.
    EXPECT_FALSE(pStore->ReadSubKeyStrings(L"Variables").has_value());
    EXPECT_FALSE(pStore->ReadKeyStrings(L"Variables").has_value());
    // Value names are listed from where reads come from.
    EXPECT_EQ(pStore->GetValueNames(L"Variables"), (std::vector<std::wstring>{L"Both", L"InStore", L"New"}));
    pPortable->m_bLoaded = false;
    EXPECT_EQ(pStore->GetValueNames(L"Variables"), (std::vector<std::wstring>{L"InRegistry", L"Both"}));
    pPortable->m_bLoaded = true;

    // Creating keys and counting values is the registry's business.
    EXPECT_EQ(pStore->CreateKey(L"Made"), 0);
    EXPECT_TRUE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + L"Made"));
    EXPECT_EQ(pStore->GetValueCount(L"Variables"), 2); // InRegistry, Both

    // Associations go through the store too, leaving the registry's alone.
    EXPECT_EQ(pStore->AssociateExtension(L"php"), 0);
    EXPECT_EQ(pPortable->m_entries[L".php@"].sText, L"QmStudio.Files");
    EXPECT_TRUE(pStore->IsExtensionAssociated(L"php"));
    EXPECT_FALSE(RawValue(Win::HKEY_CLASSES_ROOT, L".php", L""));

    // Without a loaded file, reads fall back to the registry; writes still go to the store.
    pPortable->m_bLoaded = false;
    EXPECT_EQ(pStore->ReadString(L"Variables", L"InRegistry"), L"reg");
    EXPECT_FALSE(pStore->KeyExists(L"Layout"));
    EXPECT_EQ(pStore->WriteString(L"Variables", L"Unloaded", L"u"), 0);
    EXPECT_EQ(pPortable->m_entries[L"Variables@Unloaded"].sText, L"u");
    pPortable->m_bLoaded = true;

    // Kept out (full-screen switch): the registry alone, until let in again.
    pStore->SetPortableMode(false);
    EXPECT_FALSE(pStore->IsPortableMode());
    EXPECT_FALSE(pPortable->m_bActive);
    EXPECT_EQ(pStore->WriteString(L"Variables", L"Out", L"r"), 0);
    EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + L"Variables", L"Out"), L"r");
    EXPECT_EQ(pPortable->m_entries.count(L"Variables@Out"), 0u);
    EXPECT_EQ(pStore->ReadString(L"Variables", L"InStore"), L"");
    pStore->SetPortableMode(true);
    EXPECT_TRUE(pStore->IsPortableMode());
    EXPECT_EQ(pStore->ReadString(L"Variables", L"InStore"), L"store");

    // The option off: the registry.
    pPortable->m_bEnabled = false;
    EXPECT_FALSE(pStore->IsPortableMode());
    EXPECT_EQ(pStore->ReadString(L"Variables", L"InRegistry"), L"reg");
}

TEST_F(CSettingsTest, PartsAttachInOrderAndAreReleasedBeforeThePortableStoreSaves)
{
    std::vector<std::string> aTrace;
    auto pStore = MakeStore(false);
    // Armed before the portable store exists: it is armed when it comes.
    pStore->ArmPortableSave();
    EXPECT_TRUE(pStore->IsPortableSaveArmed());
    pStore->SetPortableStore(std::make_unique<CFakePortable>(aTrace));

    // Stand-ins for the recent lists: they record loading and save through the store when released.
    struct SList
    {
        std::vector<std::string>& aTrace;
        std::string sName;
        QM::SDK::IQMRegistryManager* pStore = nullptr;
        ~SList()
        {
            aTrace.push_back(sName + " saved");
            pStore->WriteString(L"RFiles", std::wstring(sName.begin(), sName.end()), L"1");
        }
    };
    std::shared_ptr<SList> pFiles(new SList{aTrace, "files"});
    std::shared_ptr<SList> pProjects(new SList{aTrace, "projects"});
    // The store keeps its lists through their interfaces; these stand-ins are only owned and handed back.
    auto* pFilesId = reinterpret_cast<QM::SDK::IRecentFilesManager*>(pFiles.get());
    auto* pProjectsId = reinterpret_cast<QM::SDK::IRecentProjectsManager*>(pProjects.get());
    pStore->SetRecentFilesManager(std::shared_ptr<QM::SDK::IRecentFilesManager>(pFiles, pFilesId),
                                  [p = pFiles.get()](QM::SDK::IQMRegistryManager* pSelf)
                                  {
                                      p->pStore = pSelf;
                                      p->aTrace.push_back("files loaded from " +
                                                          Win::ToUtf8(pSelf->ReadString(L"RFiles", L"Root")));
                                      return 5;
                                  });
    pStore->SetRecentProjectsManager(std::shared_ptr<QM::SDK::IRecentProjectsManager>(pProjects, pProjectsId),
                                     [p = pProjects.get()](QM::SDK::IQMRegistryManager* pSelf)
                                     {
                                         p->pStore = pSelf;
                                         p->aTrace.push_back("projects loaded");
                                         return 7;
                                     });
    pFiles.reset();
    pProjects.reset();
    EXPECT_EQ(pStore->GetRecentFilesManager(), pFilesId);
    EXPECT_EQ(pStore->GetRecentProjectsManager(), pProjectsId);

    // Init sets the root before the lists load through it, and returns the projects' result.
    {
        Win::CRegKey key;
        ASSERT_TRUE(key.Create(*m_pRegistry, Win::HKEY_CURRENT_USER, kRoot + L"RFiles"));
        ASSERT_TRUE(key.SetString(L"Root", L"root"));
    }
    pStore->SetPortableMode(false); // so the reads and writes above and below hit the registry
    EXPECT_EQ(pStore->Init(nullptr, kRoot), 7);
    pStore->SetPortableMode(true);
    pStore.reset();

    EXPECT_EQ(aTrace, (std::vector<std::string>{"files loaded from root", "projects loaded", "files saved",
                                                "portable write RFiles@files", "projects saved",
                                                "portable write RFiles@projects", "portable saved"}));
}

// --- threads -------------------------------------------------------------------------------------

TEST_F(CSettingsTest, TwoThreadsWritingAtOnceLoseNothing)
{
    auto pStore = MakeStore();
    constexpr int kCount = 200;
    // One thread works on another hive while the other writes under the root:
    // neither may ever see the other's hive or root.
    std::thread hive(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                pStore->WriteStringIn(L"Shared", L"V" + std::to_wstring(i), L"hklm" + std::to_wstring(i), 2);
        });
    std::thread plain(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                pStore->WriteString(L"Shared", L"V" + std::to_wstring(i), L"hkcu" + std::to_wstring(i));
                pStore->WriteScrambledString(L"MySQL\\Connection" + std::to_wstring(i % 4), L"Password",
                                             L"pw" + std::to_wstring(i));
            }
        });
    hive.join();
    plain.join();

    EXPECT_EQ(pStore->GetValueCount(L"Shared"), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const std::wstring sName = L"V" + std::to_wstring(i);
        EXPECT_EQ(RawString(Win::HKEY_LOCAL_MACHINE, L"Shared", sName), L"hklm" + std::to_wstring(i));
        EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + L"Shared", sName), L"hkcu" + std::to_wstring(i));
    }
    EXPECT_FALSE(RawKeyExists(Win::HKEY_LOCAL_MACHINE, kRoot + L"Shared"));
    EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, L"Shared"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection" + std::to_wstring(i), L"Password"),
                  L"pw" + std::to_wstring(kCount - 4 + i));
}
