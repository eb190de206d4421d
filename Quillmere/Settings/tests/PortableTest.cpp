// The portable store: its file format in both directions, the deletion rule,
// what happens to a file it could not read, and its place behind the settings store.

#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "SettingsTestSupport.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/File.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

using QM::SDK::CPortableReadError;
using QM::SDK::CPoVerManager;
using QM::SDK::CPoVerSettings;
using SettingsTest::CSettingsTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

class CPortableTest : public CSettingsTest
{
protected:
    // The program folder of the test: the portable files live below it.
    std::wstring Program() const { return m_sFolder + L"/program"; }
    std::wstring DataFile() const { return Program() + L"/Portable/Portable.qmv"; }
    std::wstring MarkerFile() const { return Program() + L"/Portable/Portable.hed"; }

    void SetUp() override
    {
        CSettingsTest::SetUp();
        Win::CreateFolder(Program() + L"/Portable", true);
    }
    void MarkPortable() { Win::WriteFileAtomic(MarkerFile(), ""); }
    void PutDataFile(const std::string& sText) { Win::WriteFileAtomic(DataFile(), sText); }
    std::string DataText() const { return Win::ReadWholeFile(DataFile()); }

    // A store of a portable installation, saved when it goes.
    std::unique_ptr<CPoVerManager> MakeArmed()
    {
        auto pStore = std::make_unique<CPoVerManager>(Program());
        pStore->ArmSave();
        return pStore;
    }

    static std::vector<unsigned char> Bytes(CPoVerManager& store, const std::wstring& sKey,
                                            const std::wstring& sName)
    {
        void* p = nullptr;
        int n = 0;
        if (!store.ReadBinary(sKey, sName, &p, &n))
            return {};
        auto* pData = static_cast<unsigned char*>(p);
        std::vector<unsigned char> a(pData, pData + n);
        delete[] pData;
        return a;
    }
};

// Texts that must come back exactly as they were written, whatever they hold.
const std::vector<std::pair<std::wstring, std::wstring>> kTexts = {
    {L"Plain", L"C:/work/a b.php"},
    {L"Markup", L"<a href=\"x\">'&'</a>"},
    {L"Entities", L"&amp; &lt; stays as written"},
    {L"NonAscii", L"Grüße, ошибка, 日本, 🎉"},
    {L"Code128", std::wstring(1, wchar_t(128)) + L"after"},
    {L"Controls", L"tab\tcr\rlf\nnul-free\x01\x1f"},
    {L"EscapedByte", std::wstring(L"bad") + wchar_t(0xDCFF) /* the byte 0xFF of a name that was not UTF-8 */},
    {L"RealNA", L"n/a"},
    {L"LooksBinary", L"BIN:1 2 3 "},
    {L"LooksLoc", L"LOC:QUJD"},
    {L"Empty", L""},
};

} // namespace

TEST_F(CPortableTest, EveryTextPathAndByteArraySurvivesASaveAndALoad)
{
    MarkPortable();
    const std::string sLocaleBefore = std::setlocale(LC_ALL, nullptr);
    {
        auto pStore = MakeArmed();
        ASSERT_TRUE(pStore->IsPortable());
        for (const auto& [sName, sText] : kTexts)
            pStore->WriteString(L"Texts", sName, sText);
        const unsigned char aBytes[] = {1, 2, 255};
        pStore->WriteBinary(L"Bin", L"Three", aBytes, 3);
        pStore->WriteString(L"Пути\\Grüße", L"Name", L"value under a non-ASCII key");
        pStore->WriteString(L"LOC:Key", L"", L"a key that looks encoded");
        pStore->WriteString(L"Ctl\x01Key", L"V", L"control character in the path");
    }
    const std::string sFile = DataText();
    EXPECT_EQ(sFile.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n", 0), 0u);
    EXPECT_THAT(sFile, HasSubstr("\t<reg path=\"Bin@Three\">BIN:1 2 255 </reg>\r\n"));
    EXPECT_THAT(
        sFile,
        HasSubstr(
            "\t<reg path=\"Texts@Markup\">&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;</reg>"));
    EXPECT_THAT(sFile, HasSubstr("\t<reg path=\"Texts@NonAscii\">LOC:"));
    EXPECT_THAT(sFile, HasSubstr("\t<reg path=\"Texts@RealNA\">LOC:"));
    // Nothing but printable ASCII and the line ends reaches the file, so it always parses.
    for (char c : sFile)
        EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t') << int(c);
    EXPECT_EQ(sLocaleBefore, std::setlocale(LC_ALL, nullptr));

    auto pStore = MakeArmed();
    ASSERT_TRUE(pStore->IsLoaded());
    for (const auto& [sName, sText] : kTexts)
        EXPECT_EQ(pStore->ReadString(L"Texts", sName), sText) << Win::ToUtf8(sName);
    EXPECT_EQ(Bytes(*pStore, L"Bin", L"Three"), (std::vector<unsigned char>{1, 2, 255}));
    EXPECT_EQ(pStore->ReadString(L"Пути\\Grüße", L"Name"), L"value under a non-ASCII key");
    EXPECT_EQ(pStore->ReadString(L"LOC:Key", L""), L"a key that looks encoded");
    EXPECT_EQ(pStore->ReadString(L"Ctl\x01Key", L"V"), L"control character in the path");
    EXPECT_EQ(sLocaleBefore, std::setlocale(LC_ALL, nullptr));

    // Saving again what was loaded gives the same file: the forms are stable.
    pStore.reset();
    EXPECT_EQ(DataText(), sFile);
}

TEST_F(CPortableTest, FilesOfEarlierVersionsAreRead)
{
    MarkPortable();
    // No declaration, "n/a" for deleted entries, base64 of the escaped text,
    // a bare "BIN:", and a path given twice.
    PutDataFile("<data>\r\n"
                "\t<reg path=\"A@Deleted\">n/a</reg>\r\n"
                "\t<reg path=\"A@Loc\">LOC:" +
                CPoVerManager::EncodeBase64("&lt;b&gt; &amp;amp; é") +
                "</reg>\r\n"
                "\t<reg path=\"A@Bare\">BIN:</reg>\r\n"
                "\t<reg path=\"A@Bytes\">BIN:1 2 255 </reg>\r\n"
                "\t<reg path=\"A@Twice\">first</reg>\r\n"
                "\t<reg path=\"A@Twice\">second</reg>\r\n"
                "</data>\r\n");
    CPoVerManager store(Program());
    ASSERT_TRUE(store.IsLoaded());
    EXPECT_EQ(store.ReadString(L"A", L"Deleted"), L"");
    EXPECT_TRUE(Bytes(store, L"A", L"Deleted").empty());
    EXPECT_EQ(store.ReadString(L"A", L"Loc"), L"<b> &amp; é");
    EXPECT_EQ(store.ReadString(L"A", L"Bare"), L"BIN:");
    EXPECT_EQ(Bytes(store, L"A", L"Bytes"), (std::vector<unsigned char>{1, 2, 255}));
    EXPECT_EQ(store.ReadString(L"A", L"Twice"), L"first");
}

TEST_F(CPortableTest, ElementsAreReadWhereTheyStandWithTheNamespacesAroundThem)
{
    MarkPortable();
    // Well-formed XML: prefixes declared on the root and on an element, used by later elements
    // and attributes, a default namespace on an element's child, and a CDATA section.
    const std::string sData = "<?xml version=\"1.0\"?>\r\n"
                              "<data xmlns:q=\"urn:quill\" xmlns:x=\"urn:x\">\r\n"
                              "\t<reg path=\"A@Plain\" q:note=\"1\">plain</reg>\r\n"
                              "\t<reg q:path=\"ignored\" path=\"A@Prefixed\">x<q:b>y</q:b>z</reg>\r\n"
                              "\t<reg xmlns:y=\"urn:y\" path=\"A@Own\" y:z=\"2\">own</reg>\r\n"
                              "\t<reg path=\"A@Gone\" deleted=\"1\" x:why=\"old\"></reg>\r\n"
                              "\t<reg path=\"A@Cdata\"><![CDATA[<a>&amp;]]></reg>\r\n"
                              "</data>\r\n";
    PutDataFile(sData);
    {
        CPoVerManager store(Program());
        ASSERT_TRUE(store.IsLoaded());
        EXPECT_EQ(store.ReadString(L"A", L"Plain"), L"plain");
        EXPECT_EQ(store.ReadString(L"A", L"Prefixed"), L"xyz");
        EXPECT_EQ(store.ReadString(L"A", L"Own"), L"own");
        EXPECT_EQ(store.ReadString(L"A", L"Gone"), L"");
        EXPECT_EQ(store.ReadString(L"A", L"Cdata"), L"<a>&amp;");
    }
    const auto entries = CPoVerManager::Parse(DataFile());
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries.at(L"A@Gone").bDeleted);
    // Read, the file stays where it is: nothing was put aside.
    for (const Win::SDirEntry& entry : Win::ListDirectory(Program() + L"/Portable"))
        EXPECT_EQ(entry.sName.find(L".unread"), std::wstring::npos) << Win::ToUtf8(entry.sName);
    EXPECT_EQ(DataText(), sData);
}

TEST_F(CPortableTest, DeleteKeyTakesWholeLevelsIgnoringCase)
{
    MarkPortable();
    PutDataFile("<data></data>");
    CPoVerManager store(Program());
    const std::vector<std::wstring> aKeys = {
        L"RFiles\\File1", L"RFiles\\File10", L"rfiles\\FILE1\\Blocks", L"Other\\RFiles\\File1",
        L"RFiles",        L"RFilesX",        L"RFiles\\File1@Odd"};
    for (const std::wstring& sKey : aKeys)
        store.WriteString(sKey, L"Path", L"x");

    EXPECT_TRUE(store.KeyExists(L"RFiles\\File1"));
    EXPECT_FALSE(store.KeyExists(L"RFiles\\File2"));
    EXPECT_TRUE(store.KeyExists(L"rfiles")); // a key with keys below it exists

    store.DeleteKey(L"RFiles\\File1");
    const std::vector<std::pair<std::wstring, bool>> kKept = {
        {L"RFiles\\File1", false},       {L"RFiles\\File10", true}, {L"rfiles\\FILE1\\Blocks", false},
        {L"Other\\RFiles\\File1", true}, {L"RFiles", true},         {L"RFilesX", true},
        {L"RFiles\\File1@Odd", false}, // a key name holding '@' is still below the deleted key
    };
    for (const auto& [sKey, bKept] : kKept)
    {
        EXPECT_EQ(store.ReadString(sKey, L"Path"), bKept ? L"x" : L"") << Win::ToUtf8(sKey);
        EXPECT_EQ(store.KeyExists(sKey), bKept) << Win::ToUtf8(sKey);
    }

    // A deleted value written again is a value again, and "n/a" is just a text.
    store.WriteString(L"RFiles\\File1", L"Path", L"n/a");
    EXPECT_EQ(store.ReadString(L"RFiles\\File1", L"Path"), L"n/a");
    EXPECT_TRUE(store.KeyExists(L"RFiles\\File1"));
}

TEST_F(CPortableTest, ValueNamesKeepTheirLettersAndSurviveASave)
{
    MarkPortable();
    PutDataFile("<data></data>");
    {
        auto pStore = MakeArmed();
        // Names that differ only in case are two values here.
        pStore->WriteString(L"SynxFiles", L"TPL2", L"PHPSynxDocFactory");
        pStore->WriteString(L"SynxFiles", L"tpl2", L"HTMLSynxDocFactory");
        pStore->WriteString(L"SynxFiles", L"a@b", L"JSSynxDocFactory");
        pStore->WriteString(L"SynxFiles", L"gone", L"x");
        pStore->DeleteValue(L"SynxFiles", L"gone");
        pStore->WriteString(L"SynxFiles\\Below", L"deeper", L"x");
        pStore->WriteString(L"SynxFilesX", L"other", L"x");
        pStore->WriteString(L"K@ey", L"v", L"x");
        EXPECT_EQ(pStore->ReadString(L"SynxFiles", L"never written"), L"");
    }
    CPoVerManager store(Program());
    const std::vector<std::wstring> aNames = {L"TPL2", L"a@b", L"tpl2"};
    EXPECT_EQ(store.GetValueNames(L"SynxFiles"), aNames);
    EXPECT_EQ(store.GetValueNames(L"synxfiles"), aNames);
    EXPECT_EQ(store.ReadString(L"SynxFiles", L"tpl2"), L"HTMLSynxDocFactory");
    EXPECT_EQ(store.GetValueNames(L"K@ey"), std::vector<std::wstring>{L"v"});
    EXPECT_TRUE(store.GetValueNames(L"Missing").empty());

    // Without a loaded file there is nothing to list: the settings store asks the registry.
    Win::RemoveFile(MarkerFile());
    EXPECT_THROW(CPoVerManager(Program()).GetValueNames(L"SynxFiles"), CPortableReadError);
}

TEST_F(CPortableTest, DeletionsAreSavedApartFromValues)
{
    MarkPortable();
    {
        auto pStore = MakeArmed();
        pStore->WriteString(L"K", L"Gone", L"x");
        pStore->WriteString(L"K", L"Kept", L"n/a");
        pStore->DeleteValue(L"K", L"Gone");
    }
    EXPECT_THAT(DataText(), HasSubstr("<reg path=\"K@Gone\" deleted=\"1\"></reg>"));
    CPoVerManager store(Program());
    EXPECT_FALSE(store.KeyExists(L"K\\Gone"));
    EXPECT_EQ(store.ReadString(L"K", L"Kept"), L"n/a");
    void* p = nullptr;
    int n = 0;
    EXPECT_FALSE(store.ReadBinary(L"K", L"Gone", &p, &n));
}

TEST_F(CPortableTest, TheLastWriteDecidesTheTypeOfAValue)
{
    MarkPortable();
    {
        auto pStore = MakeArmed();
        const unsigned char aBytes[] = {7, 8};
        pStore->WriteString(L"K", L"V", L"text first");
        pStore->WriteBinary(L"K", L"V", aBytes, 2);
    }
    CPoVerManager store(Program());
    EXPECT_EQ(Bytes(store, L"K", L"V"), (std::vector<unsigned char>{7, 8}));
    EXPECT_EQ(store.ReadString(L"K", L"V"), L"");
}

TEST_F(CPortableTest, AFileThatCannotBeReadIsKeptAside)
{
    MarkPortable();
    const std::string sBroken = "<data><reg path=\"A@B\">unclosed";
    PutDataFile(sBroken);
    {
        auto pStore = MakeArmed();
        EXPECT_FALSE(pStore->IsLoaded());
        EXPECT_THROW(pStore->ReadString(L"A", L"B"), CPortableReadError);
        EXPECT_THROW(pStore->KeyExists(L"A"), CPortableReadError);
        pStore->WriteString(L"A", L"New", L"written this run");
    }
    std::vector<std::string> aAside;
    for (const Win::SDirEntry& entry : Win::ListDirectory(Program() + L"/Portable"))
        if (entry.sName.find(L".unread") != std::wstring::npos)
            aAside.push_back(Win::ReadWholeFile(Program() + L"/Portable/" + entry.sName));
    ASSERT_EQ(aAside.size(), 1u);
    EXPECT_EQ(aAside[0], sBroken);
    EXPECT_THAT(DataText(), HasSubstr("<reg path=\"A@New\">written this run</reg>"));
}

TEST_F(CPortableTest, MarkerAndDataFileFollowTheOption)
{
    // No marker: not portable, nothing loaded, and an unarmed store writes nothing.
    PutDataFile("<data><reg path=\"A@B\">old</reg></data>");
    {
        CPoVerManager store(Program());
        EXPECT_FALSE(store.IsPortable());
        EXPECT_FALSE(store.IsLoaded());
        store.WriteString(L"A", L"B", L"new");
    }
    EXPECT_EQ(DataText(), "<data><reg path=\"A@B\">old</reg></data>");
    EXPECT_FALSE(Win::FileExists(MarkerFile()));

    // The option off at exit: the marker goes, the data file stays.
    MarkPortable();
    {
        auto pStore = MakeArmed();
        ASSERT_TRUE(pStore->IsPortable());
        pStore->SetActive(false);
        EXPECT_FALSE(pStore->IsPortable());
        pStore->SetActive(true);
        auto pSettingsStore = MakeStore();
        QM::SDK::CASManager prefs(nullptr, pSettingsStore.get());
        // The page's "Portable" variable switches the option.
        pStore->GetSettings().BuildPage(prefs, [](int) {});
        prefs.GetVariable(CPoVerSettings::kEnableVar)->SetInt(0);
        EXPECT_FALSE(pStore->IsPortable());
    }
    EXPECT_FALSE(Win::FileExists(MarkerFile()));
    EXPECT_EQ(DataText(), "<data><reg path=\"A@B\">old</reg></data>");
}

TEST_F(CPortableTest, ThePageHoldsTheOptionAndFollowsItsVariables)
{
    MarkPortable();
    CPoVerManager store(Program());
    auto pSettingsStore = MakeStore();
    QM::SDK::CASManager prefs(nullptr, pSettingsStore.get());
    std::vector<int> aChanges;
    store.GetSettings().BuildPage(prefs, [&](int nOn) { aChanges.push_back(nOn); });

    auto* pTab = dynamic_cast<QM::SDK::CPreferenceTab*>(prefs.GetPreferenceTab(CPoVerSettings::kPage));
    ASSERT_NE(pTab, nullptr);
    ASSERT_EQ(pTab->GetLabels().size(), 1u);
    EXPECT_THAT(pTab->GetLabels()[0].m_sText, HasSubstr(L"The Portable Version option"));
    ASSERT_EQ(pTab->GetGroups().size(), 1u);
    EXPECT_EQ(pTab->GetGroups()[0].m_sCaption, L"Settings:");
    EXPECT_EQ(pTab->GetGroups()[0].m_nTop, 0);

    auto* pStandard = prefs.GetVariable(CPoVerSettings::kStandardVar);
    auto* pEnable = prefs.GetVariable(CPoVerSettings::kEnableVar);
    auto* pSaveAnyway = prefs.GetVariable(CPoVerSettings::kSaveAnywayVar);
    ASSERT_TRUE(pStandard && pEnable && pSaveAnyway);
    EXPECT_EQ(pTab->GetVariables(),
              (std::vector<QM::SDK::IPreferenceVariable*>{pStandard, pEnable, pSaveAnyway}));
    EXPECT_EQ(pStandard->GetViewInfo()->GetKind(), QM::SDK::PrefViewRadioButton);
    EXPECT_EQ(pEnable->GetViewInfo()->GetKind(), QM::SDK::PrefViewRadioButton);
    EXPECT_EQ(pSaveAnyway->GetViewInfo()->GetKind(), QM::SDK::PrefViewCheckBox);
    EXPECT_EQ(pStandard->GetInt(), 0);
    EXPECT_EQ(pEnable->GetInt(), 1);
    EXPECT_EQ(pSaveAnyway->GetInt(), 1);
    EXPECT_TRUE(aChanges.empty()); // building the page fires nothing

    pSaveAnyway->SetInt(0);
    EXPECT_FALSE(store.IsSaveAnyway());
    pEnable->SetInt(0);
    pEnable->SetInt(1);
    EXPECT_EQ(aChanges, (std::vector<int>{0, 1}));
    EXPECT_TRUE(store.IsPortable());
}

TEST_F(CPortableTest, TheSettingsStoreRoutesToThePortableFileAndKeepsSecretsOut)
{
    MarkPortable();
    PutDataFile("<data><reg path=\"Variables@Kept\">from the file</reg></data>");
    {
        auto pSettings = MakeStore();
        pSettings->SetPortableStore(std::make_unique<CPoVerManager>(Program()));
        pSettings->ArmPortableSave();
        ASSERT_TRUE(pSettings->IsPortableMode());
        EXPECT_EQ(pSettings->ReadString(L"Variables", L"Kept"), L"from the file");
        // "Save to registry anyway" is on until the page says otherwise.
        pSettings->WriteString(L"Variables", L"Both", L"in both places");
        EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, SettingsTest::kRoot + L"Variables", L"Both"),
                  L"in both places");
        pSettings->WriteScrambledString(L"MySQL\\Connection0", L"Password", L"s3cret-pass");
        EXPECT_EQ(pSettings->ReadScrambledString(L"MySQL\\Connection0", L"Password"), L"s3cret-pass");
        pSettings->DeleteKey(L"RFiles");
    }
    const std::string sFile = DataText();
    EXPECT_THAT(sFile, HasSubstr("<reg path=\"Variables@Both\">in both places</reg>"));
    EXPECT_THAT(sFile, Not(HasSubstr("s3cret")));
    EXPECT_THAT(sFile, Not(HasSubstr(CPoVerManager::EncodeBase64("s3cret-pass"))));
}

TEST(PortableBase64, KnownVectorsAndBadInput)
{
    const std::vector<std::pair<std::string, std::string>> kVectors = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\x00\x80", 3), "/wCA"}};
    for (const auto& [sPlain, sCoded] : kVectors)
    {
        EXPECT_EQ(CPoVerManager::EncodeBase64(sPlain), sCoded);
        std::string sBack;
        EXPECT_TRUE(CPoVerManager::DecodeBase64(Win::FromUtf8(sCoded), sBack));
        EXPECT_EQ(sBack, sPlain);
    }
    std::string sOut;
    for (const wchar_t* pszBad : {L"Zg=", L"Z===", L"Zm9*", L"=Zm9"})
        EXPECT_FALSE(CPoVerManager::DecodeBase64(pszBad, sOut)) << Win::ToUtf8(pszBad);
}
