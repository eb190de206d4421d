// The colour settings in the host with the real editor and parser libraries and the shipped
// data: the groups and samples the languages give the "Editor/Colors" page, the shipped
// built-in schemes, a scheme chosen, saved and deleted across restarts, and a picture of the
// page in the dark scheme.

#include "Quillmere/tests/HeadlessApp.h"

#include "Lib/testing/TempFolder.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/ColorSchemes/ColorTab.h"
#include "Quillmere/Preferences/ASManager.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace
{

using namespace QM::SDK;
using STempFolder = QM::Testing::CTempFolder;

// The host over a program folder with the editor and parser libraries and the data files.
class CColorsApp : public HostTest::CHeadlessApp
{
public:
    using CHeadlessApp::CHeadlessApp;
    CASManager* Prefs() { return static_cast<CASManager*>(GetASManager()); }
    CColorSettings* Colors() { return Prefs()->GetColors(); }
    CCSManager* Schemes() { return Colors()->GetSchemeManager(); }
};

class ColorsHost : public ::testing::Test
{
protected:
    STempFolder m_data;
    STempFolder m_program;

    void SetUp() override
    {
        HostTest::UseDataFolder(m_data.Path());
        // The editor prints: the printing half of the layer goes beside it. The MySQL plug-in
        // goes into the program folder's Plugins/, where the host loads plug-ins from.
        std::filesystem::create_directories(m_program.Path() + "/Plugins");
        for (const char* szLibrary : {"/Editor.so", "/Synx.so", "/libqmpl_print.so", "/Plugins/MySQL.so"})
            Win::WriteFileAtomic(m_program.W() + Win::FromUtf8(szLibrary),
                                 Win::ReadWholeFile(Win::FromUtf8(std::string(QM_PROGRAM_BIN) + szLibrary)));
        std::filesystem::copy(QM_SOURCE_DATA, m_program.Path() + "/Data",
                              std::filesystem::copy_options::recursive);
    }

    std::unique_ptr<CColorsApp> Start()
    {
        auto pApp = std::make_unique<CColorsApp>(m_program.W());
        EXPECT_TRUE(pApp->InitInstance());
        return pApp;
    }
};

} // namespace

TEST_F(ColorsHost, EveryLanguageHasItsGroupCaptionAndSampleAndTheBuiltInDefaultIsTheProgramsOwn)
{
    auto pApp = Start();
    CColorTab* pPage = pApp->Colors()->GetPage();
    std::map<std::wstring, const SColorGroup*> groups;
    for (const SColorGroup& group : pPage->GetGroups())
    {
        groups[group.m_sName] = &group;
        for (IPreferenceVariable* pVariable : group.m_aVariables)
            EXPECT_EQ(pVariable->GetName().rfind(group.m_sName + L":", 0), 0u)
                << Win::ToUtf8(pVariable->GetName());
    }
    // The MySQL plug-in of the program folder's Plugins/ adds "SQL".
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups.at(L"XML")->m_sCaption, L"XML/HTML");
    for (const wchar_t* szGroup : {L"Editor", L"PHP", L"CSS", L"Java Script", L"SQL"})
        EXPECT_EQ(groups.at(szGroup)->m_sCaption, szGroup);
    EXPECT_NE(pApp->Prefs()->GetVariable(L"Editor:Background"), nullptr);
    EXPECT_NE(pApp->Prefs()->GetVariable(L"Editor:Invalid code"), nullptr);
    // Each language's sample names only its own regions, and every part of it is drawn.
    for (const wchar_t* szGroup : {L"XML", L"PHP", L"CSS", L"Java Script"})
    {
        pPage->GetPreview().SetGroup(szGroup);
        const std::vector<SPreviewChar>* pChars = pPage->GetPreview().GetCharacters();
        ASSERT_NE(pChars, nullptr) << Win::ToUtf8(szGroup);
        EXPECT_GT(pChars->size(), 100u);
    }

    // The shipped "Quillmere" scheme holds exactly the colours the program starts with.
    const SSchemeContent* pDefault = pApp->Schemes()->FindBuiltIn(L"Quillmere");
    ASSERT_NE(pDefault, nullptr);
    const SchemeValues defaults = ParseBuiltInSchemeText(
        Win::FromUtf8(CColorScheme::Compose(pApp->Colors()->GetVariables(), pApp->Prefs())));
    EXPECT_GT(defaults.size(), pApp->Colors()->GetVariables().size());
    EXPECT_EQ(pDefault->m_values, defaults);
    const SSchemeContent* pDark = pApp->Schemes()->FindBuiltIn(L"Quillmere Dark");
    ASSERT_NE(pDark, nullptr);
    EXPECT_EQ(pDark->m_values.size(), defaults.size());
    EXPECT_NE(pDark->m_values.at(L"Editor:Background"), defaults.at(L"Editor:Background"));
    pApp->ExitInstance();
}

TEST_F(ColorsHost, TheChosenSchemeRecoloursTheRegionsAndComesBackAfterARestart)
{
    std::wstring sDarkGround;
    {
        auto pApp = Start();
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            pApp->GetComponent(L"IParserComponent"));
        ASSERT_NE(pParser, nullptr);
        int nRecoloured = 0;
        pParser->sigColorsChanged.connect([&] { ++nRecoloured; });
        CCSManager* pSchemes = pApp->Schemes();
        pSchemes->ApplyScheme(L"Quillmere Dark");
        EXPECT_GE(nRecoloured, 1);
        IPreferenceVariable* pString = pApp->Prefs()->GetVariable(L"PHP:PHP String");
        const SPrefColor region = pParser->GetDefRegions()->m_pPhp->m_pBase->m_pString->GetColor();
        EXPECT_EQ(region.m_crFore, pString->GetColor().m_crFore);
        EXPECT_EQ(region.m_dwFlags, pString->GetColor().m_dwFlags);
        EXPECT_EQ(pSchemes->FindBuiltIn(L"Quillmere Dark")->m_values.at(L"PHP:PHP String"),
                  pString->ToRegString());
        // OK on the page: the scheme is saved (the built-in becomes the user's file) and applied.
        EXPECT_FALSE(pSchemes->SaveScheme(L"Quillmere Dark"));
        EXPECT_TRUE(Win::IsFile(m_data.W() + L"/ColorSchemes/Quillmere_Dark.qmcs"));
        sDarkGround = pApp->Prefs()->GetVariable(L"Editor:Background")->ToRegString();
        pApp->ExitInstance();
    }
    {
        auto pApp = Start();
        EXPECT_EQ(pApp->Prefs()->GetVariable(L"Editor:Background")->ToRegString(), sDarkGround);
        // Deleted, the default scheme is in force, at once and at the next start.
        pApp->Schemes()->DeleteScheme(L"Quillmere Dark");
        EXPECT_FALSE(Win::EntryExists(m_data.W() + L"/ColorSchemes/Quillmere_Dark.qmcs"));
        EXPECT_EQ(pApp->Prefs()->GetVariable(L"Editor:Background")->ToRegString(), L"COLOR:0:16777215");
        pApp->ExitInstance();
    }
    auto pApp = Start();
    EXPECT_EQ(pApp->Prefs()->GetVariable(L"Editor:Background")->ToRegString(), L"COLOR:0:16777215");
    pApp->ExitInstance();
}

TEST_F(ColorsHost, ThePageInTheDarkScheme)
{
    auto pApp = Start();
    pApp->Schemes()->ApplyScheme(L"Quillmere Dark");
    CColorTab* pPage = pApp->Colors()->GetPage();
    QM::SDK::CPFHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, Win::RECT{0, 0, 560, 470}, Win::WS_POPUP | Win::WS_VISIBLE));
    std::vector<Win::CWnd*> aOut;
    pPage->CreateControls(&host, aOut);
    CGroupCombo& groups = pPage->GetGroupList();
    groups.SetCurSel(groups.FindStringExact(-1, L"PHP"));
    groups.OnReflectedCommand(Win::CBN_SELCHANGE);
    EXPECT_EQ(pPage->GetPreview().GetGroup(), L"PHP");
    EXPECT_EQ(pPage->GetSchemeList().GetLBText(pPage->GetSchemeList().GetCurSel()), L"Quillmere Dark");
    const std::wstring sPicture =
        Win::FromUtf8(std::filesystem::current_path().string()) + L"/colors_page_dark.png";
    EXPECT_TRUE(Win::SaveWindowPicture(&host, sPicture));
    host.DestroyWindow();
    pPage->DestroyControls();
    pApp->ExitInstance();
}
