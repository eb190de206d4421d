// Colour schemes: the scheme-file lines, the lists built from the user's and the program's
// folders and the built-in schemes, saving, applying, deleting, a restart, the portable switch,
// and files that are damaged or hostile.
#include "Quillmere/ColorSchemes/tests/ColorFixture.h"

#include "Interface/Base/Exception.h"
#include "Quillmere/ColorSchemes/ColorTab.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace QM::SDK;
using ColorTest::Ink;
using ColorTest::Text;

TEST(SchemeText, LinesSplitAtTheSecondColonAndNamesThatCannotNameAFile)
{
    struct SCase
    {
        const wchar_t* szLine;
        bool bOk;
        const wchar_t* szKey;
        const wchar_t* szValue;
    };
    const SCase aCases[] = {
        {L"PHP:PHP String:COLOR:34816:TR", true, L"PHP:PHP String", L"COLOR:34816:TR"},
        {L"font:editor_fontbold:INT:1", true, L"font:editor_fontbold", L"INT:1"},
        {L"PHP:Empty:", true, L"PHP:Empty", L""},
        {L"PHP:no value", false, L"", L""},
        {L"nothing", false, L"", L""},
    };
    for (const SCase& c : aCases)
    {
        std::wstring sKey, sValue;
        EXPECT_EQ(SplitSchemeLine(c.szLine, sKey, sValue), c.bOk) << Win::ToUtf8(c.szLine);
        if (c.bOk)
        {
            EXPECT_EQ(sKey, c.szKey);
            EXPECT_EQ(sValue, c.szValue);
        }
    }
    for (const wchar_t* szName : {L"Night Sky", L"", L"a.b", L"caf\u00e9"})
        EXPECT_TRUE(IsLegalSchemeName(szName)) << Win::ToUtf8(szName);
    for (const wchar_t* szName : {L"a<b", L"a\"b", L"..\\x", L"../x", L"c:x", L"a*", L"a?", L"a>b", L"a|b"})
        EXPECT_FALSE(IsLegalSchemeName(szName)) << Win::ToUtf8(szName);
}

TEST(SchemeText, BuiltInTextKeepsWholeLinesAndTheFirstOfTwoKeys)
{
    const SchemeValues values =
        ParseBuiltInSchemeText(L"\nA:x:COLOR:1:2\r\nbad line\nA:x:COLOR:9:9\n\nB:y:INT:3\nC:z:INT:4");
    EXPECT_EQ(values, (SchemeValues{{L"A:x", L"COLOR:1:2"}, {L"B:y", L"INT:3"}}));
}

namespace
{

class ColorSchemes : public ColorTest::CColorFixture
{
protected:
    void WriteBuiltIns()
    {
        Write(ShippedSchemes() + L"default.xml",
              "<?xml version='1.0'?>\n<root>\n"
              "<scheme name='Quillmere'>\nPHP:PHP String:COLOR:34816:TR\nPHP:PHP Keyword:COLOR:8912896:TR\n"
              "Editor:Background:COLOR:0:16777215\nfont:editor_fontbold:INT:0\n</scheme>\n"
              "<scheme name='Night_Sky'>\nPHP:PHP String:COLOR:65280:TR\nEditor:Background:COLOR:0:1315860\n"
              "font:editor_fontbold:INT:1\n</scheme>\n</root>\n");
    }
    int m_nApplied = 0;
    void CountApplied()
    {
        m_pManager->m_sigApplied.connect([this] { ++m_nApplied; });
    }
};

} // namespace

TEST_F(ColorSchemes, UserShippedAndBuiltInSchemesMakeOneSortedList)
{
    WriteBuiltIns();
    Write(UserSchemes() + L"Night_Sky.qmcs", "PHP:PHP String:COLOR:255:TR\r\n");
    Write(UserSchemes() + L"mine.qmcs", "PHP:PHP String:COLOR:1:TR\r\n");
    Write(UserSchemes() + L"Shared.qmcs", "PHP:PHP String:COLOR:2:TR\r\n");
    Write(UserSchemes() + L"broken.qmcs", "PHP:PHP String:COLOR:3:TR\r\nno colon here\r\n");
    Write(ShippedSchemes() + L"Shared.qmcs", "PHP:PHP String:COLOR:4:TR\r\n");
    Write(ShippedSchemes() + L"Ocean_Blue.qmcs", "PHP:PHP String:COLOR:5:TR\n\n");
    Start();

    // Sorted without regard to case; the damaged file is left out; every name once.
    EXPECT_EQ(SchemeNames(),
              (std::vector<std::wstring>{L"mine", L"Night Sky", L"Ocean Blue", L"Quillmere", L"Shared"}));
    // The user's file hides the shipped one and the built-in of the same name.
    EXPECT_EQ(Scheme(L"Shared")->GetValues().at(L"PHP:PHP String"), L"COLOR:2:TR");
    EXPECT_EQ(Scheme(L"Night Sky")->GetValues().at(L"PHP:PHP String"), L"COLOR:255:TR");
    ASSERT_NE(Schemes()->FindBuiltIn(L"Night Sky"), nullptr);
    EXPECT_EQ(Schemes()->FindBuiltIn(L"Night Sky")->m_values.at(L"PHP:PHP String"), L"COLOR:65280:TR");
    EXPECT_EQ(Schemes()->FindBuiltIn(L"Night_Sky"), nullptr);
    // A shipped scheme without a user copy is saved into the user's folder.
    CColorScheme* pOcean = Scheme(L"Ocean Blue");
    EXPECT_EQ(pOcean->GetPath(), UserSchemes() + L"Ocean_Blue.qmcs");
    EXPECT_FALSE(Schemes()->SaveScheme(L"ocean blue"));
    EXPECT_TRUE(Win::IsFile(UserSchemes() + L"Ocean_Blue.qmcs"));
    EXPECT_EQ(Win::ReadWholeFile(ShippedSchemes() + L"Ocean_Blue.qmcs"), "PHP:PHP String:COLOR:5:TR\n\n");
    // A built-in scheme no file replaces has its values but no file until it is saved.
    EXPECT_EQ(Scheme(L"Quillmere")->GetPath(), UserSchemes() + L"Quillmere.qmcs");
    EXPECT_FALSE(Win::EntryExists(UserSchemes() + L"Quillmere.qmcs"));
}

TEST_F(ColorSchemes, ASavedSchemeHoldsWhatItWroteAndApplyingItRestoresEveryValue)
{
    WriteBuiltIns();
    Start();
    CountApplied();
    Var(L"PHP:PHP String")->SetColor(SPrefColor{0, Win::RGB(1, 2, 3), Win::RGB(4, 5, 6)}, false, true);
    Var(L"PHP:PHP String_fnt")->SetInt(3, false, true);
    Var(L"editor_fontitalic")->SetInt(1, false, true);

    EXPECT_TRUE(Schemes()->SaveScheme(L"My Theme"));
    // Names that differ in case only are one scheme.
    EXPECT_FALSE(Schemes()->SaveScheme(L"MY THEME"));
    EXPECT_EQ(SchemeNames().back(), L"My Theme");
    EXPECT_EQ(SchemeNames().size(), 3u);
    const std::string sFile = Win::ReadWholeFile(UserSchemes() + L"My Theme.qmcs");
    EXPECT_EQ(sFile, "PHP:PHP String:COLOR:394500:197121\r\n"
                     "PHP:PHP String_fnt:INT:3\r\n"
                     "PHP:PHP Keyword:COLOR:8912896:TR\r\n"
                     "CSS:CSS Base:COLOR:0:TR\r\n"
                     "Editor:Background:COLOR:0:16777215\r\n"
                     "Editor:Line numbers:COLOR:8355584:16645629\r\n"
                     "Editor:Active Line:COLOR:0:11189179\r\n"
                     "Editor:Default font color:COLOR:0:TR\r\n"
                     "font:editor_fontbold:INT:0\r\n"
                     "font:editor_fontitalic:INT:1\r\n"
                     "font:editor_fontunderline:INT:0\r\n"
                     "font:editor_fontstriked:INT:0\r\n");
    CColorScheme* pMine = Scheme(L"My Theme");
    EXPECT_EQ(pMine->GetValues().size(), 12u);
    EXPECT_EQ(pMine->GetValues().at(L"PHP:PHP String"), L"COLOR:394500:197121");

    // Other values, then the scheme again: current and edited copies both come back.
    Var(L"PHP:PHP String")->SetColor(Text(0));
    Var(L"PHP:PHP String_fnt")->SetInt(0);
    Var(L"editor_fontitalic")->SetInt(0);
    Schemes()->ApplyScheme(L"My Theme");
    for (bool bEdited : {false, true})
    {
        EXPECT_EQ(Var(L"PHP:PHP String")->GetColor(bEdited),
                  (SPrefColor{0, Win::RGB(1, 2, 3), Win::RGB(4, 5, 6)}));
        EXPECT_EQ(Var(L"PHP:PHP String_fnt")->GetInt(bEdited), 3);
        EXPECT_EQ(Var(L"editor_fontitalic")->GetInt(bEdited), 1);
    }
    EXPECT_EQ(m_nApplied, 1);
    EXPECT_EQ(m_store.Get(kSchemeKey, L""), L"My Theme");

    // A name no scheme has: nothing is applied, but the signal fires and the name is stored.
    Schemes()->ApplyScheme(L"Nowhere");
    EXPECT_EQ(m_nApplied, 2);
    EXPECT_EQ(m_store.Get(kSchemeKey, L""), L"Nowhere");
    EXPECT_EQ(Var(L"editor_fontitalic")->GetInt(), 1);
    EXPECT_THROW(Schemes()->SaveScheme(L"../../outside"), QM::Base::CWorkError);
}

TEST_F(ColorSchemes, DeletingASchemeAppliesTheDefaultAndRemovesItsFile)
{
    WriteBuiltIns();
    Write(UserSchemes() + L"Old_Style.qmcs", "PHP:PHP String:COLOR:7:TR\r\nfont:editor_fontbold:INT:1\r\n");
    Start();
    Schemes()->ApplyScheme(L"Old Style");
    EXPECT_EQ(Var(L"editor_fontbold")->GetInt(), 1);

    Schemes()->DeleteScheme(L"Old Style");
    EXPECT_EQ(m_store.Get(kSchemeKey, L""), L"Quillmere");
    EXPECT_EQ(Ink(Var(L"PHP:PHP String")->GetColor()), Ink(Text(Win::RGB(0, 136, 0))));
    EXPECT_EQ(Var(L"editor_fontbold")->GetInt(), 0);
    // The file of the scheme is gone, though its name has an underscore where the scheme a space.
    EXPECT_FALSE(Win::EntryExists(UserSchemes() + L"Old_Style.qmcs"));
    EXPECT_EQ(SchemeNames(), (std::vector<std::wstring>{L"Night Sky", L"Quillmere"}));
}

TEST_F(ColorSchemes, TheChosenSchemeIsInForceAgainAfterARestart)
{
    WriteBuiltIns();
    Start();
    Var(L"CSS:CSS Base")->SetColor(Text(Win::RGB(9, 9, 9)), false, true);
    Schemes()->SaveScheme(L"Evening");
    Schemes()->ApplyScheme(L"Evening");

    // The values themselves were never saved among the settings: the scheme brings them back.
    Make();
    EXPECT_EQ(Ink(Var(L"CSS:CSS Base")->GetColor()), Ink(Text(0)));
    Start();
    EXPECT_EQ(Ink(Var(L"CSS:CSS Base")->GetColor()), Ink(Text(Win::RGB(9, 9, 9))));
    EXPECT_EQ(Ink(Var(L"CSS:CSS Base")->GetColor(true)), Ink(Text(Win::RGB(9, 9, 9))));

    // So is a built-in scheme that no file holds.
    Schemes()->ApplyScheme(L"Night Sky");
    Make();
    Start();
    EXPECT_EQ(Ink(Var(L"PHP:PHP String")->GetColor()), Ink(Text(Win::RGB(0, 255, 0))));
    EXPECT_EQ(Var(L"editor_fontbold")->GetInt(), 1);
}

TEST_F(ColorSchemes, DamagedAndHostileFilesChangeNothingTheyShouldNot)
{
    WriteBuiltIns();
    Write(UserSchemes() + L"damaged.qmcs", "PHP:PHP String:COLOR:1:TR\r\n\x01\x02\xff garbage\r\n");
    Write(UserSchemes() + L"huge.qmcs", std::string(5u << 20, 'x'));
    Write(UserSchemes() + L"hostile.qmcs", "PHP:PHP String:/etc/passwd\r\n"
                                           "font:editor_fontbold:COLOR:1:2\r\n"
                                           "IDE:Secret path:INT:5\r\n"
                                           "editor_fontname:x:INT:1\r\n"
                                           "PHP:PHP Keyword:COLOR:255:TR\r\n");
    Start();
    EXPECT_EQ(SchemeNames(), (std::vector<std::wstring>{L"hostile", L"Night Sky", L"Quillmere"}));

    const SPrefColor before = Var(L"PHP:PHP String")->GetColor();
    Schemes()->ApplyScheme(L"damaged");
    EXPECT_EQ(Var(L"PHP:PHP String")->GetColor(), before);

    Schemes()->ApplyScheme(L"hostile");
    // Only the entry that names a colour of this scheme's kind is taken.
    EXPECT_EQ(Ink(Var(L"PHP:PHP Keyword")->GetColor()), Ink(Text(Win::RGB(255, 0, 0))));
    EXPECT_EQ(Var(L"PHP:PHP String")->GetType(), QM_PV_COLOR);
    EXPECT_EQ(Var(L"PHP:PHP String")->GetColor(), before);
    EXPECT_EQ(Var(L"editor_fontbold")->GetType(), QM_PV_INT);
    EXPECT_EQ(Var(L"editor_fontbold")->GetInt(), 0);
    EXPECT_EQ(Var(L"editor_fontname")->GetString(), L"Liberation Mono");
    EXPECT_EQ(m_pManager->GetVariable(L"IDE:Secret path"), nullptr);
}

TEST_F(ColorSchemes, ASchemeThatCannotBeWrittenSaysWhyAndKeepsItsValues)
{
    WriteBuiltIns();
    Start();
    ASSERT_TRUE(Schemes()->SaveScheme(L"Keep"));
    const SchemeValues before = Scheme(L"Keep")->GetValues();
    // The folder of the scheme files is a file now.
    Win::RemoveFolder(UserSchemes(), true);
    Win::WriteFileAtomic(Data() + L"/ColorSchemes", "not a folder");
    Var(L"CSS:CSS Base")->SetColor(Text(Win::RGB(50, 50, 50)), false, true);

    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    EXPECT_FALSE(Schemes()->SaveScheme(L"Keep"));
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sText.rfind(L"Cannot save settings!!!\r\n", 0), 0u);
    EXPECT_GT(responder.GetRequests()[0].sText.size(), std::wstring(L"Cannot save settings!!!\r\n").size());
    EXPECT_EQ(Scheme(L"Keep")->GetValues(), before);
}

TEST_F(ColorSchemes, AVariableRegisteredAfterStartUpIsListedButNotKeptInSchemes)
{
    WriteBuiltIns();
    Start();
    m_pManager->AddColorVariable(L"Late", L"PHP", Text(0), 3);
    const std::vector<SColorGroup>& aGroups = Colors()->GetPage()->GetGroups();
    ASSERT_FALSE(aGroups.empty());
    EXPECT_EQ(aGroups[0].m_sName, L"PHP");
    EXPECT_EQ(aGroups[0].m_aVariables.back()->GetName(), L"PHP:Late");
    Schemes()->SaveScheme(L"Later");
    EXPECT_EQ(Win::ReadWholeFile(UserSchemes() + L"Later.qmcs").find("PHP:Late"), std::string::npos);
}

TEST_F(ColorSchemes, ThePortableSwitchCopiesTheSchemeFilesIntoTheNewDataFolder)
{
    const QM::Testing::CTempFolder userData("qm_colors_home");
    const char* szOld = std::getenv("QM_USER_DATA");
    const std::string sOld = szOld ? szOld : "";
    setenv("QM_USER_DATA", userData.Path().c_str(), 1);
    Write(userData.W() + L"/ColorSchemes/Home.qmcs", "PHP:PHP String:COLOR:1:TR\r\n");
    Write(ShippedSchemes() + L"Shipped.qmcs", "PHP:PHP String:COLOR:2:TR\r\n");
    Write(UserSchemes() + L"Shipped.qmcs", "old copy\r\n");
    Start();

    // Switched on: the per-user folder's files come along.
    Schemes()->OnPortableSwitch(1);
    EXPECT_EQ(Win::ReadWholeFile(UserSchemes() + L"Home.qmcs"), "PHP:PHP String:COLOR:1:TR\r\n");
    // Switched off: the program folder's files, over what is there.
    Schemes()->OnPortableSwitch(0);
    EXPECT_EQ(Win::ReadWholeFile(UserSchemes() + L"Shipped.qmcs"), "PHP:PHP String:COLOR:2:TR\r\n");
    if (szOld)
        setenv("QM_USER_DATA", sOld.c_str(), 1);
    else
        unsetenv("QM_USER_DATA");

    // One folder for both: each file listed once and nothing copied onto itself.
    Make();
    Colors()->Init(&m_store, Program() + L"/Data/", Program() + L"/");
    EXPECT_EQ(SchemeNames(), (std::vector<std::wstring>{L"Shipped"}));
    Schemes()->OnPortableSwitch(0);
    EXPECT_EQ(Win::ReadWholeFile(ShippedSchemes() + L"Shipped.qmcs"), "PHP:PHP String:COLOR:2:TR\r\n");
}
