// The wizard pages of the plug-in kit and the Drupal module generator in the running program:
// Drupal.so loaded from Plugins/ beside the program, fixture Drupal 5, 6 and 7 sites opened as
// projects through the real project manager, "Create Module" run from the program's commands
// into the real HTML wizard in the web engine offscreen, played as a user plays it (values typed
// into the page's inputs, Next and Finish pressed), and every PHP file written checked by
// php-cli's own lint.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/pluginkit/WizardPages.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalModuleCreator.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"
#include "Win/Path.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using Answers = std::vector<std::pair<std::wstring, std::wstring>>;
using QM::PluginKit::CWizardPages;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_drupal_modgen");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    return HostTest::CommandByName(Host(), sName);
}

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

std::string ReadFile(const std::wstring& sPath)
{
    return Win::FileExists(sPath) ? Win::ReadWholeFile(sPath) : std::string("<missing>");
}

// What php-cli's lint says of a file: empty when it passes.
std::string PhpLintFailure(const std::wstring& sPath)
{
    Win::SProcessOptions options;
    options.aArgs = {L"php", L"-l", sPath};
    options.bPipeStdout = options.bPipeStderr = true;
    const Win::SProcessResult result = Win::RunProcess(options, {}, 60000);
    return result.nExitCode == 0 ? std::string() : Win::ToUtf8(sPath) + ": " + result.sOut + result.sErr;
}

// A fixture Drupal site of the given release: its system.info and its project file.
class CSite
{
public:
    explicit CSite(const char* szRelease)
    {
        Write("modules/system/system.info",
              std::string("name = System\nversion = \"") + szRelease + "\"\ncore = \"" + szRelease[0] + ".x\"\n");
        Write("sites/all/modules/existing/existing.module", "<?php\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    std::wstring Folder() const { return Win::FromUtf8(m_folder.Path() + "/site"); }
    std::wstring Path(const std::string& sRelative) const { return Folder() + L"/" + Win::FromUtf8(sRelative); }
    void Open() const
    {
        Project().OpenProject(Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        WriteFile(m_folder.Path() + "/site/" + sRelative, sText);
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_drupal_modgen"};
};

// Plays the user on the HTML wizard the program shows: the responder meets the wizard's dialog
// once it is up, and the test's play runs inside it.
class WizardPlay : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override { ASSERT_NE(Host().Get().GetPlugin(L"Drupal Plugin"), nullptr); }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
};

// ---- the kit's pages ----

using WizardPages = WizardPlay;

TEST_F(WizardPages, TextsWithMarkupAreWellFormedShownAsTypedAndComeBackExactly)
{
    const std::wstring sTricky = L"a&b \"q\" <i>x</i> ]]> end";
    const std::wstring sFolder = Host().Get().GetProgramFolder() + L"Plugins/DrupalData/Wizard/";
    const CWizardPages pages(sFolder);
    QM::PluginKit::SWizardPage page;
    page.sName = L"Tricky";
    page.sHeader = sTricky;
    page.sHeaderColor = L"#FFFFFF";
    page.sSubHeaderColor = L"#CCF7FF";
    page.sSubHeader = L"sub " + sTricky;
    page.sImg = pages.PictureUrl(L"head.gif");
    page.sBackground = pages.PictureUrl(L"hb.gif");
    page.aControls = {{L"given", sTricky}, {L"typed", L""}, {L"lines", L"one\ttwo\nthree\r\n"}};
    page.sContent = pages.Framed(CWizardPages::FormTable(
        {{L"given", L"Given " + sTricky + L":", true, L"help " + sTricky, 30}, {L"typed", L"Typed:", false, L"plain"}}));
    const std::wstring sWizard = CWizardPages::BuildWizard(L"Title " + sTricky, {CWizardPages::BuildPage(page)});

    // Well formed, and the document gives every text back as it went in, the body's "]]>" too.
    QM::XML::CXmlParser doc;
    ASSERT_NO_THROW(doc.Load(sWizard, false));
    EXPECT_EQ(doc.GetNodeText(L"/root/@name"), L"Title " + sTricky);
    EXPECT_EQ(doc.GetNodeText(L"/root/page/@header"), sTricky);
    EXPECT_EQ(doc.GetNodeText(L"/root/page/content"), page.sContent);
    EXPECT_EQ(CWizardPages::ReadAnswers(sWizard),
              (Answers{{L"given", sTricky}, {L"typed", L""}, {L"lines", L"one\ttwo\nthree\r\n"}}));
    EXPECT_THROW(CWizardPages::ReadAnswers(L"<root><page><control name=\"a\"></page>"), QM::XML::CXmlError);

    const std::wstring sTyped = L"typed <b>&amp;</b> \"q\" 'a' ]]> x";
    std::wstring sResult;
    OnWizard(
        [&](CHtmlWizard&)
        {
            EXPECT_EQ(Value(L"given"), sTricky) << "the control's value in its input";
            EXPECT_NE(Script(L"return f('bodyframe').body.textContent;").find(L"Given " + sTricky + L":"),
                      std::wstring::npos)
                << "the label as text, not markup";
            EXPECT_NE(Script(L"return f('bodyframe').body.textContent;").find(L"help " + sTricky), std::wstring::npos);
            EXPECT_NE(Header().find(sTricky), std::wstring::npos);
            EXPECT_EQ(Script(L"return String(f('bodyframe').getElementsByTagName('font')[0].getElementsByTagName('font')"
                             L"[0].textContent);"),
                      L"*")
                << "the star of the required control";
            // The frame's three pictures and the header's two load from the data folder.
            EXPECT_EQ(Script(L"var a = []; var i = f('bodyframe').images; for (var k = 0; k < i.length; ++k) "
                             L"a.push(i[k].naturalWidth + 'x' + i[k].naturalHeight); return a.join(',');"),
                      L"480x9,480x17");
            EXPECT_EQ(Script(L"return String(f('headframe').images[0].naturalWidth);"), L"302");
            Type(L"typed", sTyped);
            Press(L"ButtonFinish");
            EXPECT_TRUE(pWizard->IsEnded());
            sResult = pWizard->GetResult();
            return Win::IDOK;
        });
    Host().Get().GetMainFrame()->RunHtmlWizard(sWizard, nullptr);
    EXPECT_EQ(CWizardPages::ReadAnswers(sResult),
              (Answers{{L"given", sTricky}, {L"typed", sTyped}, {L"lines", L"one\ttwo\nthree\r\n"}}));
}

// Random texts of markup characters, CDATA markers, line breaks and wide characters, put into
// every place of a page, come back exactly from the document (the body's line breaks as line
// feeds, as XML reads them).
TEST(WizardPagesModel, RandomTextsComeBackFromEveryPlaceOfThePage)
{
    const std::vector<std::wstring> aPieces = {L"&", L"\"", L"'", L"<", L">", L"]]>", L"]]", L"<![CDATA[", L"]",
                                               L"a", L" ", L"\t", L"\n", L"\r\n", L"&amp;", L"\u00e9", L"\u4e2d", L"--"};
    std::mt19937 random(20261231);
    const auto text = [&](bool bReturns)
    {
        std::wstring s;
        for (int n = int(random() % 12); n > 0; --n)
        {
            const std::wstring& sPiece = aPieces[random() % aPieces.size()];
            s += bReturns || sPiece != L"\r\n" ? sPiece : L"\n";
        }
        return s;
    };
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        QM::PluginKit::SWizardPage page;
        page.sName = text(true);
        page.sHeader = text(true);
        page.sSubHeader = text(true);
        page.sImg = text(true);
        page.aControls = {{L"one", text(true)}, {text(true), text(true)}};
        page.sContent = text(false);
        const std::wstring sTitle = text(true);
        const std::wstring sWizard = CWizardPages::BuildWizard(sTitle, {CWizardPages::BuildPage(page)});
        SCOPED_TRACE(Win::ToUtf8(sWizard));
        QM::XML::CXmlParser doc;
        ASSERT_NO_THROW(doc.Load(sWizard, false));
        EXPECT_EQ(doc.GetNodeText(L"/root/@name"), sTitle);
        EXPECT_EQ(doc.GetNodeText(L"/root/page/@name"), page.sName);
        EXPECT_EQ(doc.GetNodeText(L"/root/page/@header"), page.sHeader);
        EXPECT_EQ(doc.GetNodeText(L"/root/page/@subheader"), page.sSubHeader);
        EXPECT_EQ(doc.GetNodeText(L"/root/page/@img"), page.sImg);
        EXPECT_EQ(doc.GetNodeText(L"/root/page/content"), page.sContent);
        EXPECT_EQ(CWizardPages::ReadAnswers(sWizard),
                  (Answers{{page.aControls[0].sName, page.aControls[0].sValue},
                           {page.aControls[1].sName, page.aControls[1].sValue}}));
        // The form table's texts stay text in the HTML: no markup character of them is left raw.
        const std::wstring sLabel = text(true);
        const std::wstring sTable = CWizardPages::FormTable({{L"c", sLabel, false, sLabel}});
        EXPECT_EQ(sTable.find(L"<", sTable.find(L"<font size=\"4\">") + 15), sTable.find(L"</font>"));
        if (HasFailure())
            break;
    }
}

// ---- the module generator ----

using DrupalModuleGen = WizardPlay;

TEST_F(DrupalModuleGen, InADrupalSixSiteTheWizardWritesTheModuleAddsItToTheProjectAndOpensIt)
{
    CSite site("6.28");
    site.Open();
    QM::SDK::ICommand* pCmd = CommandByName(L"CCreateModuleCmd");
    ASSERT_NE(pCmd, nullptr);
    const std::wstring sModules = site.Path("sites/all/modules");
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            EXPECT_EQ(wizard.GetWindowText(), L"New Drupal module");
            EXPECT_NE(Header().find(L"Module name"), std::wstring::npos);
            EXPECT_NE(Header().find(L"Enter name and location for new module"), std::wstring::npos);
            EXPECT_EQ(Value(L"moduledir"), sModules) << "the site's own modules folder";
            EXPECT_EQ(Script(L"return String(f('bodyframe').getElementsByName('modulename')[0].size);"), L"30");
            // Typing the name rebuilds the Info page with the suggested name.
            Type(L"modulename", L"FIRST_try");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_NE(Header().find(L"Module info"), std::wstring::npos);
            EXPECT_EQ(Value(L"infoname"), L"First_try");
            EXPECT_EQ(Value(L"infocore"), L"7.x") << "the core proposed in a Drupal 6 site too";
            EXPECT_EQ(Value(L"infophp"), L"");
            Type(L"infodescrip", L"Shows the site's news");
            Type(L"infocore", L"6.x");
            Type(L"infodepend", L"views  ctools");
            Type(L"infopackage", L"Tools");
            // Back on the first page, the name typed again: the Info page takes the new
            // suggestion and keeps what was typed in its other inputs.
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonPrev"); }));
            Type(L"modulename", L"news_feed");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_EQ(Value(L"infoname"), L"News_feed");
            EXPECT_EQ(Value(L"infodescrip"), L"Shows the site's news");
            EXPECT_EQ(Value(L"infocore"), L"6.x") << "the core typed stays";
            Press(L"ButtonFinish");
            EXPECT_TRUE(wizard.IsEnded());
            return Win::IDOK;
        });
    pCmd->Execute(0);

    const std::wstring sFolder = sModules + L"/news_feed";
    EXPECT_EQ(ReadFile(sFolder + L"/news_feed.info"),
              "name = News_feed\ndescription = Shows the site's news\ndependencies[] = views\ndependencies[] = ctools\n"
              "package = Tools\ncore = 6.x\n");
    EXPECT_EQ(ReadFile(sFolder + L"/news_feed.module"),
              "<?php\n\nfunction news_feed_help($path, $arg){\n\t\n}\n\nfunction news_feed_perm(){\n\t\n}\n\n"
              "function news_feed_menu(){\n\t\n}\n\n");
    EXPECT_EQ(ReadFile(sFolder + L"/news_feed.install"),
              "<?php\n\nfunction news_feed_install(){\n\t\n}\n\nfunction news_feed_uninstall(){\n\t\n}\n\n");
    EXPECT_FALSE(Win::EntryExists(sFolder + L"/news_feed.test")) << "no test file for Drupal 6";
    for (const wchar_t* pszFile : {L"news_feed.module", L"news_feed.install"})
        EXPECT_EQ(PhpLintFailure(sFolder + L"/" + pszFile), "");

    // The three files are open, and the module's folder is in the project.
    for (const wchar_t* pszFile : {L"news_feed.info", L"news_feed.module", L"news_feed.install"})
        EXPECT_NE(Host().Get().GetDocManager()->FindDocument(sFolder + L"/" + pszFile), nullptr) << Win::ToUtf8(pszFile);
    VS aFiles;
    Project().GetFiles(aFiles);
    EXPECT_NE(std::find(aFiles.begin(), aFiles.end(), sFolder + L"/news_feed.module"), aFiles.end());
}

TEST_F(DrupalModuleGen, MissingAndHostileValuesAreRefusedWithTheWizardOpenThenDrupalSevenGetsItsTestFile)
{
    CSite site("7.22");
    site.Open();
    const std::wstring sModules = site.Path("sites/all/modules");
    const std::wstring sHostile = L"x(){} system('id'); function y";
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Press(L"ButtonFinish");
            EXPECT_FALSE(wizard.IsEnded());
            EXPECT_EQ(LastMessage(), L"You must define module name\nYou must define module name for .ifo file\n"
                                     L"You must define module description for .ifo file\n");
            Type(L"modulename", sHostile);
            Type(L"moduledir", L"");
            Press(L"ButtonFinish");
            EXPECT_FALSE(wizard.IsEnded());
            EXPECT_EQ(LastMessage(), L"You must define a module name of letters, digits and _\n"
                                     L"You must define modules directory\n"
                                     L"You must define module description for .ifo file\n")
                << "the name typed suggested the Info page's name";
            Type(L"modulename", L"Gallery2");
            Type(L"moduledir", sModules);
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            Type(L"infodescrip", L"Pictures");
            Type(L"infocore", L"");
            Press(L"ButtonFinish");
            EXPECT_EQ(LastMessage(), L"You must define module core for .ifo file\n");
            Type(L"infocore", L"7.x");
            Type(L"infophp", L"5.2");
            Press(L"ButtonFinish");
            EXPECT_TRUE(wizard.IsEnded());
            return Win::IDOK;
        },
        {Win::IDOK, Win::IDOK, Win::IDOK});
    CommandByName(L"CCreateModuleCmd")->Execute(0);

    EXPECT_FALSE(Win::EntryExists(sModules + L"/x(){} system('id'); function y"));
    const std::wstring sFolder = sModules + L"/Gallery2";
    EXPECT_EQ(ReadFile(sFolder + L"/Gallery2.info"),
              "name = Gallery2\ndescription = Pictures\ncore = 7.x\nphp = 5.2\nfiles[] = Gallery2.test\n");
    EXPECT_EQ(ReadFile(sFolder + L"/Gallery2.test"),
              "<?php\n\n/**\n* @file\n* Tests file for the Gallery2 module.\n*/\n"
              "class Gallery2TestCase extends DrupalWebTestCase {\n\t\n}");
    for (const wchar_t* pszFile : {L"Gallery2.module", L"Gallery2.install", L"Gallery2.test"})
    {
        EXPECT_EQ(PhpLintFailure(sFolder + L"/" + pszFile), "");
        EXPECT_NE(Host().Get().GetDocManager()->FindDocument(sFolder + L"/" + pszFile), nullptr) << Win::ToUtf8(pszFile);
    }
}

// The generator as the command keeps it, given the wizard's answers directly: the texts each
// version and core get, and the values refused.
class CGenerator
{
public:
    CGenerator() : m_creator(&Host().Get()) { m_creator.DetectSite(); }
    Drupal::CDrupalModuleCreator& operator*() { return m_creator; }
    Drupal::CDrupalModuleCreator* operator->() { return &m_creator; }
    // Validate and, when it accepts, Finish over a result with the given controls.
    std::wstring Submit(const Answers& aAnswers)
    {
        std::wstring sResult = L"<root>\n<page>\n";
        for (const auto& [sName, sValue] : aAnswers)
            sResult += L"<control name=\"" + sName + L"\" value=\"" + QM::XML::EscapeXmlAttribute(sValue) +
                       L"\" type=\"text\"/>\n";
        sResult += L"</page>\n</root>";
        const std::wstring sErrors = m_creator.Validate(sResult);
        if (sErrors.empty())
            m_creator.Finish(sResult);
        return sErrors;
    }

private:
    Drupal::CDrupalModuleCreator m_creator;
};

TEST_F(DrupalModuleGen, EachVersionAndCoreGetsItsTextsAndEveryPhpFilePassesLint)
{
    struct SCase
    {
        const char* szRelease;
        const wchar_t* pszCore;
        const wchar_t* pszDepends;
        bool bCorePage;
        const char* szInfo;
        const char* szModuleStart;
        bool bTest;
    };
    const SCase aCases[] = {
        {"5.23", L"", L"views  cck", false, "name = M\ndescription = D\ndependencies = views  cck\n",
         "<?php\n\nfunction mod_help($section){\n\t\n}\n\nfunction mod_perm(){\n\t\n}\n\nfunction mod_menu($may_cache){", false},
        {"7.22", L"8.x", L" a b ", true, "name = M\ndescription = D\ndependencies[] = a\ndependencies[] = b\ncore = 8.x\nfiles[] = mod.test\n",
         "<?php\n\nfunction mod_help($path, $arg){", false},
        {"6.28", L"7.x", L"", true, "name = M\ndescription = D\ncore = 7.x\nfiles[] = mod.test\n",
         "<?php\n\nfunction mod_help($path, $arg){", true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szRelease);
        CSite site(c.szRelease);
        site.Open();
        CGenerator generator;
        EXPECT_EQ(generator->GetDrupalVersion(), c.szRelease[0] - '0');
        const std::wstring sWizard = generator->BuildWizard();
        QM::XML::CXmlParser doc;
        ASSERT_NO_THROW(doc.Load(sWizard, false));
        EXPECT_EQ(doc.GetNodeText(L"/root/page[2]/control[@name='infocore']/@value"), c.bCorePage ? L"7.x" : L"");
        EXPECT_EQ(doc.GetNodeText(L"/root/page[2]/content").find(L"name=\"infophp\"") != std::wstring::npos, c.bCorePage);
        const std::wstring sModules = site.Path("sites/all/modules");
        Answers aAnswers = {{L"modulename", L"mod"}, {L"moduledir", sModules}, {L"infoname", L"M"},
                            {L"infodescrip", L"D"},  {L"infodepend", c.pszDepends}};
        if (c.bCorePage)
            aAnswers.push_back({L"infocore", c.pszCore});
        EXPECT_EQ(generator.Submit(aAnswers), L"");
        const std::wstring sFolder = sModules + L"/mod";
        EXPECT_EQ(ReadFile(sFolder + L"/mod.info"), c.szInfo);
        EXPECT_EQ(ReadFile(sFolder + L"/mod.module").rfind(c.szModuleStart, 0), 0u) << ReadFile(sFolder + L"/mod.module");
        EXPECT_EQ(Win::EntryExists(sFolder + L"/mod.test"), c.bTest);
        EXPECT_EQ(generator->GetWrittenFiles().size(), c.bTest ? 4u : 3u);
        for (const std::wstring& sPath : generator->GetWrittenFiles())
        {
            if (!sPath.ends_with(L".info"))
            {
                EXPECT_EQ(PhpLintFailure(sPath), "");
            }
        }
        Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
    }
}

TEST_F(DrupalModuleGen, HostileNamesAndInfoValuesAreRefusedAndNothingIsWritten)
{
    CSite site("7.22");
    site.Open();
    const std::wstring sModules = site.Path("sites/all/modules");
    const Answers aGood = {{L"modulename", L"ok"}, {L"moduledir", sModules}, {L"infoname", L"N"},
                           {L"infodescrip", L"D"}, {L"infocore", L"7.x"}};
    const std::wstring sName = L"You must define a module name of letters, digits and _\n";
    const std::wstring sBreak = L"The values of the .info file may not hold a line break\n";
    const std::pair<std::pair<const wchar_t*, const wchar_t*>, std::wstring> aCases[] = {
        {{L"modulename", L"x(){} system('id'); function y"}, sName},
        {{L"modulename", L"../../evil"}, sName},
        {{L"modulename", L"9lives"}, sName},
        {{L"modulename", L"caf\u00e9"}, sName},
        {{L"infoname", L"a\nname = evil"}, sBreak},
        {{L"infodescrip", L"d\r\ncore = 5.x"}, sBreak},
        {{L"infodepend", L"a\nb"}, sBreak},
        {{L"infophp", L"5\rx"}, sBreak},
    };
    for (const auto& [field, sMessage] : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(field.first) + "=" + Win::ToUtf8(field.second));
        CGenerator generator;
        Answers aAnswers = aGood;
        for (auto& [sName2, sValue] : aAnswers)
            if (sName2 == field.first)
                sValue = field.second;
        if (std::wstring(field.first) == L"infodepend" || std::wstring(field.first) == L"infophp")
            aAnswers.push_back({field.first, field.second});
        EXPECT_EQ(generator.Submit(aAnswers), sMessage);
        EXPECT_TRUE(generator->GetWrittenFiles().empty());
    }
    EXPECT_EQ(Win::ListDirectory(sModules).size(), 1u) << "only the site's own module";
    // Names that are identifiers, keywords and underscores too, make valid PHP.
    for (const wchar_t* pszName : {L"_", L"class", L"A1_b"})
    {
        CGenerator generator;
        Answers aAnswers = aGood;
        aAnswers[0].second = pszName;
        EXPECT_EQ(generator.Submit(aAnswers), L"");
        ASSERT_EQ(generator->GetWrittenFiles().size(), 4u);
        for (const std::wstring& sPath : generator->GetWrittenFiles())
        {
            if (!sPath.ends_with(L".info"))
            {
                EXPECT_EQ(PhpLintFailure(sPath), "");
            }
        }
    }
}

TEST_F(DrupalModuleGen, AnExistingFolderIsReusedAndItsFilesReplacedOnlyAfterYes)
{
    CSite site("7.22");
    site.Open();
    site.Write("sites/all/modules/mine/mine.info", "old info\n");
    site.Write("sites/all/modules/mine/mine.install", "old install\n");
    site.Write("sites/all/modules/mine/notes.txt", "kept\n");
    const std::wstring sFolder = site.Path("sites/all/modules/mine");
    const Answers aAnswers = {{L"modulename", L"mine"}, {L"moduledir", site.Path("sites/all/modules")},
                              {L"infoname", L"Mine"}, {L"infodescrip", L"D"}, {L"infocore", L"7.x"}};
    CGenerator generator;
    m_responder.Push(Win::IDNO);
    EXPECT_EQ(generator.Submit(aAnswers), L"");
    ASSERT_EQ(m_responder.GetRequests().size(), 1u) << "one question for the two files";
    EXPECT_EQ(m_responder.GetRequests()[0].nType & 0xF, unsigned(Win::MB_YESNO));
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(sFolder + L"/mine.info\n" + sFolder + L"/mine.install"),
              std::wstring::npos);
    EXPECT_EQ(ReadFile(sFolder + L"/mine.info"), "old info\n");
    EXPECT_FALSE(Win::EntryExists(sFolder + L"/mine.module")) << "No writes nothing";
    EXPECT_TRUE(generator->GetWrittenFiles().empty());

    m_responder.Push(Win::IDYES);
    EXPECT_EQ(generator.Submit(aAnswers), L"");
    EXPECT_EQ(ReadFile(sFolder + L"/mine.info"), "name = Mine\ndescription = D\ncore = 7.x\nfiles[] = mine.test\n");
    EXPECT_EQ(ReadFile(sFolder + L"/mine.install").rfind("<?php\n\nfunction mine_install(){", 0), 0u);
    EXPECT_EQ(ReadFile(sFolder + L"/notes.txt"), "kept\n");
    EXPECT_EQ(generator->GetWrittenFiles().size(), 4u);
}

TEST_F(DrupalModuleGen, AModulesDirectoryThatCannotBeWrittenIsShownAndTheWizardStaysOpen)
{
    CSite site("7.22");
    site.Open();
    site.Write("blocked", "a file where a folder should be\n");
    // As root a read-only folder is writable, so a file on the way stands in for it there.
    std::wstring sModules = site.Path("blocked/modules");
    if (::geteuid() != 0)
    {
        sModules = site.Path("readonly");
        std::filesystem::create_directories(Win::ToUtf8(sModules));
        ::chmod(Win::ToUtf8(sModules).c_str(), 0555);
    }
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            Type(L"modulename", L"stuck");
            Type(L"moduledir", sModules);
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            Type(L"infodescrip", L"D");
            Press(L"ButtonFinish");
            EXPECT_TRUE(PumpUntil([&] { return m_responder.GetRequests().size() >= 2; }, 20000));
            EXPECT_FALSE(wizard.IsEnded()) << "a failed Finish keeps the wizard open";
            EXPECT_EQ(LastMessage().rfind(L"Cannot create the module folder " + sModules + L"/stuck:\n", 0), 0u)
                << Win::ToUtf8(LastMessage());
            Press(L"ButtonCancel");
            return Win::IDCANCEL;
        },
        {Win::IDOK});
    CommandByName(L"CCreateModuleCmd")->Execute(0);
    EXPECT_FALSE(Win::EntryExists(sModules + L"/stuck"));
    EXPECT_EQ(Host().Get().GetDocManager()->GetDocuments().size(), 0u);
    if (::geteuid() != 0)
        ::chmod(Win::ToUtf8(sModules).c_str(), 0755);
}

} // namespace
