// The component and module generators in the running program: Vellum.so loaded from Plugins/
// beside the program, a fixture Vellum 3.4 site opened as a project through the real project
// manager, "Create Component" and "Create Module" run from the program's commands into the real
// HTML wizard in the web engine offscreen, played as a user plays it (values typed into the
// page's inputs, Next and Finish pressed, the program's questions answered), the files written
// checked by php-cli and xmllint, the new folders looked for in the project and the files among
// the open documents.

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Vellum/Components/Generators/VellumGenerators.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using QM::Testing::PumpUntil;
using VS = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_vellum_gen");

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

Vellum::CVellumComponent* Plugin()
{
    return dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
}

std::string ReadFile(const std::wstring& sPath)
{
    return Win::FileExists(sPath) ? Win::ReadWholeFile(sPath) : std::string("<missing>");
}

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

std::string ToolFailure(std::vector<std::wstring> aArgs)
{
    Win::SProcessOptions options;
    options.aArgs = std::move(aArgs);
    options.bPipeStdout = options.bPipeStderr = true;
    const Win::SProcessResult r = Win::RunProcess(options, {}, 60000);
    return r.nExitCode == 0 ? std::string() : r.sOut + r.sErr;
}

// A fixture Vellum site of a release, with the component folders of a site and its project file.
class CSite
{
public:
    explicit CSite(const char* pszRelease)
    {
        Write("libraries/vellum/version.php",
              std::string("<?php\ndefined('_VEXEC') or die;\nfinal class VVersion\n{\n    public $PRODUCT = 'Vellum';\n"
                          "    public $RELEASE = '") +
                  pszRelease + "';\n    public $DEV_LEVEL = '2';\n}\n");
        Write("components/com_news/news.php", "<?php\n");
        Write("administrator/components/com_news/news.php", "<?php\n");
        Write("modules/mod_menu/mod_menu.php", "<?php\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        WriteFile(m_folder.Path() + "/site/" + sRelative, sText);
    }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(m_folder.Path() + "/site/" + sRelative); }
    void Open(const std::wstring& sRelease) const
    {
        Project().OpenProject(Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(PumpUntil([&] { return Plugin()->GetDetectedRelease() == sRelease; }, 20000))
            << "the site's release detected";
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_vellum_gen"};
};

class VellumGenHost : public ::testing::Test, protected WizardTest::CWizardSession
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr); }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
    void Run(const wchar_t* pszCommand)
    {
        QM::SDK::ICommand* pCmd = HostTest::CommandByName(Host(), pszCommand);
        ASSERT_NE(pCmd, nullptr) << Win::ToUtf8(pszCommand);
        try
        {
            pCmd->Execute(0);
        }
        catch (const QM::Base::CException& error)
        {
            ADD_FAILURE() << Win::ToUtf8(pszCommand) << ": " << Win::ToUtf8(error.GetText());
        }
    }
    bool Checked(const std::wstring& sName)
    {
        return Script(L"return String(f('bodyframe').getElementsByName('" + sName + L"')[0].checked);") == L"true";
    }
    // FindDocument throws for a path that is not open.
    static bool IsOpen(const std::wstring& sPath)
    {
        try
        {
            return Host().Get().GetDocManager()->FindDocument(sPath) != nullptr;
        }
        catch (const QM::Base::CException&)
        {
            return false;
        }
    }
    static bool InProject(const std::wstring& sPath)
    {
        VS aFiles;
        Project().GetFiles(aFiles);
        return std::find(aFiles.begin(), aFiles.end(), sPath) != aFiles.end();
    }
};

using VellumCompGenHost = VellumGenHost;
using VellumModGenHost = VellumGenHost;

// The General page with the site's folders and every box ticked, the Info page with the site's
// release; a refused name keeps the wizard open; Finish writes both parts, adds their folders
// to the project and opens the files.
TEST_F(VellumCompGenHost, CreateComponentWritesTheSiteAndAdminPartsAddsThemToTheProjectAndOpensThem)
{
    CSite site("3.4");
    site.Open(L"3.4");
    std::wstring sHeader, sDir, sAdminDir, sRelease, sPackage, sRefused;
    bool bBoxes = false, bOpenAfterRefusal = false, bEnded = false;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            sHeader = Header();
            sDir = Value(L"dir");
            sAdminDir = Value(L"admindir");
            bBoxes = Checked(L"needmodel") && Checked(L"createadmin") && Checked(L"needadminmodel");
            Type(L"name", L"9bad");
            Next();
            sRelease = Value(L"jver");
            sPackage = Value(L"package");
            Type(L"author", L"Ann & <Bob> */ system('x');");
            Type(L"description", L"It's \"new\"");
            Press(L"ButtonFinish");
            sRefused = LastMessage();
            bOpenAfterRefusal = !wizard.IsEnded();
            Prev();
            Type(L"name", L"hello");
            Press(L"ButtonFinish");
            bEnded = wizard.IsEnded();
            return Win::IDOK;
        },
        {Win::IDOK});
    Run(L"CVellumComponentCreatorCmd");
    EXPECT_NE(sHeader.find(L"Enter name and location for new component"), std::wstring::npos) << Win::ToUtf8(sHeader);
    EXPECT_EQ(sDir, site.Path("components"));
    EXPECT_EQ(sAdminDir, site.Path("administrator/components"));
    EXPECT_TRUE(bBoxes) << "every box starts ticked";
    EXPECT_EQ(sRelease, L"3.4") << "the site's release";
    EXPECT_EQ(sPackage, L"Author");
    EXPECT_EQ(sRefused, L"The name may hold only letters, digits and _, and may not start with a digit\n");
    EXPECT_TRUE(bOpenAfterRefusal);
    EXPECT_TRUE(bEnded);

    const std::wstring S = site.Path("components/com_hello/"), A = site.Path("administrator/components/com_hello/");
    for (const std::wstring& sPhp : {S + L"hello.php", S + L"controller.php", S + L"models/hello.php",
                                     S + L"views/hello/view.html.php", S + L"views/hello/tmpl/default.php",
                                     A + L"hello.php", A + L"controller.php", A + L"models/hello.php",
                                     A + L"views/hello/view.html.php", A + L"views/hello/tmpl/default.php"})
    {
        EXPECT_EQ(ToolFailure({L"php", L"-l", sPhp}), "") << Win::ToUtf8(sPhp);
        EXPECT_TRUE(IsOpen(sPhp)) << Win::ToUtf8(sPhp);
        EXPECT_TRUE(InProject(sPhp)) << Win::ToUtf8(sPhp);
    }
    EXPECT_EQ(ToolFailure({L"xmllint", L"--noout", S + L"hello.xml"}), "");
    EXPECT_NE(ReadFile(S + L"hello.xml").find("<author>Ann &amp; &lt;Bob&gt; */ system(&apos;x&apos;);</author>"),
              std::string::npos);
    EXPECT_NE(ReadFile(S + L"controller.php").find("* @author Ann & <Bob> * / system('x');\n"), std::string::npos);
    EXPECT_TRUE(IsOpen(S + L"hello.xml"));
    EXPECT_TRUE(InProject(S + L"language/en-GB/en-GB.com_hello.ini"));
    EXPECT_FALSE(IsOpen(S + L"index.html")) << "guards are not opened";
    EXPECT_EQ(Host().Get().GetDocManager()->GetActiveDocument()->GetPathName(), S + L"hello.xml")
        << "the manifest is shown last";
}

// Files of the component already there: one question lists them; No leaves them as they are,
// Yes replaces them.
TEST_F(VellumCompGenHost, ExistingFilesAreReplacedOnlyWhenTheUserAgrees)
{
    CSite site("2.5");
    site.Open(L"2.5");
    site.Write("components/com_hello/controller.php", "<?php // mine\n");
    site.Write("components/com_hello/notes.txt", "kept");
    std::wstring sQuestion;
    const auto play = [&](CHtmlWizard&)
    {
        Type(L"name", L"Hello");
        ClickInput(L"createadmin");
        Press(L"ButtonFinish");
        sQuestion = LastMessage();
        return Win::IDOK;
    };
    OnWizard(play, {Win::IDNO});
    Run(L"CVellumComponentCreatorCmd");
    const std::wstring S = site.Path("components/com_hello/");
    EXPECT_EQ(sQuestion, L"These files exist already:\n" + S + L"controller.php\n\nDo you want to replace them?");
    EXPECT_EQ(ReadFile(S + L"controller.php"), "<?php // mine\n");
    EXPECT_FALSE(Win::EntryExists(S + L"hello.php")) << "No writes nothing";
    EXPECT_FALSE(IsOpen(S + L"controller.php"));

    OnWizard(play, {Win::IDYES});
    Run(L"CVellumComponentCreatorCmd");
    EXPECT_NE(ReadFile(S + L"controller.php").find("class HelloController extends JController\n"), std::string::npos);
    EXPECT_NE(ReadFile(S + L"hello.xml").find("<extension type=\"component\" version=\"2.5\""), std::string::npos);
    EXPECT_EQ(ReadFile(S + L"notes.txt"), "kept");
    EXPECT_FALSE(Win::EntryExists(site.Path("administrator/components/com_hello"))) << "no administrator part";
    EXPECT_TRUE(IsOpen(S + L"controller.php"));
}

// The module folder below the project's modules folder; a failure is listed
// once with its reason and what could be written stays.
TEST_F(VellumModGenHost, CreateModuleWritesTheModuleOpensItsFilesAndListsWhatItCouldNotWrite)
{
    CSite site("1.5.26");
    site.Open(L"1.5.26");
    std::wstring sDir, sRelease;
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            EXPECT_NE(Header().find(L"Enter name and location for new module"), std::wstring::npos);
            sDir = Value(L"moduledir");
            EXPECT_TRUE(Checked(L"needhelper") && Checked(L"needtmpl"));
            Type(L"modulename", L"Latest");
            Next();
            sRelease = Value(L"jver");
            Type(L"copyright", L"2027\nAnn */ ?>");
            Press(L"ButtonFinish");
            EXPECT_TRUE(wizard.IsEnded());
            return Win::IDOK;
        });
    Run(L"CVellumModeuleCreatorCmd");
    EXPECT_EQ(sDir, site.Path("modules"));
    EXPECT_EQ(sRelease, L"1.5.26");
    const std::wstring M = site.Path("modules/mod_latest/");
    for (const wchar_t* pszFile : {L"mod_latest.php", L"helper.php", L"tmpl/default.php"})
    {
        EXPECT_EQ(ToolFailure({L"php", L"-l", M + pszFile}), "") << Win::ToUtf8(pszFile);
        EXPECT_TRUE(IsOpen(M + pszFile)) << Win::ToUtf8(pszFile);
        EXPECT_TRUE(InProject(M + pszFile)) << Win::ToUtf8(pszFile);
    }
    EXPECT_EQ(ToolFailure({L"xmllint", L"--noout", M + L"mod_latest.xml"}), "");
    EXPECT_NE(ReadFile(M + L"mod_latest.xml").find("<install type=\"module\" version=\"1.5.26\">"), std::string::npos);
    EXPECT_EQ(Host().Get().GetDocManager()->GetActiveDocument()->GetPathName(), M + L"mod_latest.xml");
    Host().Get().GetDocManager()->CloseAll()->Close();

    // A file planted where the layout's folder goes.
    site.Write("modules/mod_news/tmpl", "a file");
    std::wstring sFailures;
    OnWizard(
        [&](CHtmlWizard&)
        {
            Type(L"modulename", L"news");
            Press(L"ButtonFinish");
            sFailures = LastMessage();
            return Win::IDOK;
        },
        {Win::IDOK});
    Run(L"CVellumModeuleCreatorCmd");
    const std::wstring N = site.Path("modules/mod_news/");
    EXPECT_EQ(sFailures.find(L"These folders and files could not be written:\n" + N + L"tmpl: "), 0u)
        << Win::ToUtf8(sFailures);
    EXPECT_NE(sFailures.find(N + L"tmpl/default.php: Its folder could not be made"), std::wstring::npos)
        << Win::ToUtf8(sFailures);
    EXPECT_EQ(ReadFile(N + L"tmpl"), "a file");
    EXPECT_TRUE(IsOpen(N + L"mod_news.php")) << "what was written is opened";
    EXPECT_TRUE(IsOpen(N + L"mod_news.xml"));
    EXPECT_FALSE(IsOpen(N + L"tmpl/default.php"));
}

} // namespace
