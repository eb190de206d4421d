// The wizard dialog in the running host, run by the main frame as a plug-in runs it, with the
// real web view offscreen and a handler that records what the wizard tells it. The user's
// clicks and typing are played in the page's frames by the layer's agent.

#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardTestSupport.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Web/PageBridge.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

using WizardTest::CRecordingHandler;
using WizardTest::Page;
using WizardTest::Wizard;

class WizardDialog : public ::testing::Test, protected WizardTest::CWizardPlayer
{
protected:
    void SetUp() override
    {
        DocTest::Host();
        m_previousLauncher = Win::SetShellLauncher(
            [this](const std::wstring& sVerb, const std::wstring& sTarget)
            {
                m_aOpened.push_back(sVerb + L" " + sTarget);
                return true;
            });
    }
    void TearDown() override
    {
        Win::SetShellLauncher(m_previousLauncher);
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
        EXPECT_EQ(m_responder.GetPendingCount(), 0u);
        EXPECT_TRUE(WizardFiles().empty()) << "a generated file is left";
    }

    // Runs the wizard through the main frame; fnPlay plays the user on the dialog once its first
    // page shows, and its answer ends a dialog it did not end itself.
    // aAnswers: the answers of the message boxes the wizard shows meanwhile.
    std::wstring Run(const std::wstring& sWizard, std::function<int(CHtmlWizard&)> fnPlay,
                     const std::vector<int>& aAnswers = {})
    {
        m_responder.PushHandler(
            [this, fnPlay](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pShown = dynamic_cast<CHtmlWizard*>(request.pDialog);
                if (!pShown)
                {
                    ADD_FAILURE() << "not the wizard";
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                }
                pWizard = pShown;
                EXPECT_TRUE(WaitShown(1)) << "the first page did not show";
                const int nResult = fnPlay(*pWizard);
                pWizard = nullptr;
                return Win::SDialogAnswer{nResult, {}};
            });
        for (const int nAnswer : aAnswers)
            m_responder.Push(nAnswer);
        return DocTest::Host().GetMainFrame()->RunHtmlWizard(sWizard, &m_handler);
    }

    std::vector<std::string> WizardFiles() const
    {
        std::vector<std::string> aNames;
        const std::string sFolder = Win::ToUtf8(DocTest::Host().GetDataFolder());
        for (const auto& entry : std::filesystem::directory_iterator(sFolder))
            if (entry.path().filename().string().rfind("WizPage", 0) == 0)
                aNames.push_back(entry.path().filename().string());
        return aNames;
    }

    CRecordingHandler m_handler;
    Win::CScriptedResponder m_responder;
    std::vector<std::wstring> m_aOpened;
    Win::ShellLauncher m_previousLauncher;
};

const std::wstring kInputs = L"<p><input type=\"text\" name=\"site\" id=\"site\"></p>"
                             L"<p><input type=\"checkbox\" name=\"ssl\" id=\"ssl\"></p>"
                             L"<p><input type=\"radio\" name=\"db\" value=\"a\"><input type=\"radio\" name=\"db\" value=\"b\"></p>";
const std::wstring kControls = L"<control type=\"text\" name=\"site\" value=\"demo\"/>"
                               L"<control type=\"checkbox\" name=\"ssl\" value=\"0\"/>"
                               L"<control type=\"radio\" name=\"db\" value=\"\"/>";

TEST_F(WizardDialog, OnePageHasNeitherBackNorNext)
{
    const std::wstring sResult = Run(Wizard(L"One", {Page(L"Only", L"<p>only</p>")}),
                                     [&](CHtmlWizard& wizard)
                                     {
                                         EXPECT_EQ(wizard.GetWindowText(), L"One");
                                         for (const wchar_t* pszButton : {L"ButtonPrev", L"ButtonNext"})
                                         {
                                             const std::wstring sButton = L"f('footerframe').getElementById('" +
                                                                          std::wstring(pszButton) + L"')";
                                             EXPECT_EQ(Body(sButton + L".disabled"), L"true") << Win::ToUtf8(pszButton);
                                             EXPECT_EQ(Body(sButton + L".style.visibility"), L"hidden");
                                         }
                                         EXPECT_EQ(Body(L"f('footerframe').getElementById('ButtonFinish').disabled"), L"false");
                                         return Win::IDCANCEL;
                                     });
    EXPECT_EQ(sResult, L"");
    EXPECT_TRUE(m_handler.aValidated.empty());
}

// The channel to the program belongs to the layer's agent: a page's own scripts, in the body or
// the frameset, reach neither it nor the agent's commands.
TEST_F(WizardDialog, PagesCannotReachTheChannel)
{
    Run(Wizard(L"Safe", {Page(L"S", L"<p id=\"seen\"></p><script>"
                                    L"document.getElementById('seen').textContent = [typeof window.qt, typeof top.qt, "
                                    L"typeof top.__qmDom, typeof top.__qmAgent, typeof QWebChannel].join(',');</script>")}),
        [&](CHtmlWizard&)
        {
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('seen').textContent"),
                      L"undefined,undefined,undefined,undefined,undefined");
            return Win::IDCANCEL;
        });
}

TEST_F(WizardDialog, NextAndBackKeepTheValuesEntered)
{
    const std::wstring sWizard =
        Wizard(L"Site", {Page(L"Name", kInputs, kControls), Page(L"More", L"<p><input type=\"text\" name=\"path\"></p>",
                                                                  L"<control type=\"text\" name=\"path\" value=\"/var/www\"/>"),
                         Page(L"Done", L"<p>done</p>")});
    const std::wstring sResult = Run(
        sWizard,
        [&](CHtmlWizard& wizard)
        {
            // The start values are in the page; the first page has no Back.
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('site').value"), L"demo");
            EXPECT_EQ(Body(L"f('bodyframe').getElementsByName('db')[0].checked"), L"true");
            EXPECT_EQ(Body(L"f('footerframe').getElementById('ButtonPrev').style.visibility"), L"hidden");
            EXPECT_EQ(Body(L"f('footerframe').getElementById('ButtonNext').style.visibility"), L"visible");
            Type(L"site", L"example");
            Click(L"bodyframe", L"ssl");
            Act(L"f('bodyframe').getElementsByName('db')[1].click();");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_EQ(wizard.GetCurrentPage(), 1);
            EXPECT_EQ(Body(L"f('bodyframe').getElementsByName('path')[0].value"), L"/var/www");
            EXPECT_EQ(Body(L"f('footerframe').getElementById('ButtonPrev').disabled"), L"false");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_EQ(Body(L"f('footerframe').getElementById('ButtonNext').style.visibility"), L"hidden");
            EXPECT_TRUE(Then([&] { Click(L"menuframe", L"menuhref0"); }));
            EXPECT_EQ(wizard.GetCurrentPage(), 0);
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('site').value"), L"example");
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('ssl').checked"), L"true");
            EXPECT_EQ(Body(L"f('bodyframe').getElementsByName('db')[1].checked"), L"true");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonPrev"); }));
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('site').value"), L"example");
            Click(L"footerframe", L"ButtonFinish");
            EXPECT_TRUE(wizard.IsEnded());
            return Win::IDCANCEL;
        });
    const std::wstring sExpected = L"<root>\n<page>\n<control name=\"site\" value=\"example\" type=\"text\"/>\n"
                                   L"<control name=\"ssl\" value=\"-1\" type=\"checkbox\"/>\n"
                                   L"<control name=\"db\" value=\"1\" type=\"radio\"/>\n</page>\n"
                                   L"<page>\n<control name=\"path\" value=\"/var/www\" type=\"text\"/>\n</page>\n"
                                   L"<page>\n</page>\n</root>";
    EXPECT_EQ(sResult, sExpected);
    ASSERT_EQ(m_handler.aFinished.size(), 1u);
    EXPECT_EQ(m_handler.aFinished[0], sExpected);
    EXPECT_EQ(m_handler.aValidated, m_handler.aFinished);
    // Each typing and click on a named element told the handler once.
    const std::vector<std::pair<std::wstring, std::wstring>> aControls = {
        {L"site", L"example"}, {L"ssl", L"-1"}, {L"db", L"1"}};
    EXPECT_EQ(m_handler.aControls, aControls);
}

TEST_F(WizardDialog, TheEleventhMenuEntryShowsAndDoesNothing)
{
    std::vector<std::wstring> aPages;
    for (int i = 0; i < 11; ++i)
        aPages.push_back(Page(L"Page " + std::to_wstring(i), L"<p id=\"mark\">" + std::to_wstring(i) + L"</p>"));
    Run(Wizard(L"Eleven", aPages),
        [&](CHtmlWizard& wizard)
        {
            EXPECT_EQ(Body(L"f('menuframe').getElementById('menuhref10').textContent"), L"Page 10");
            Click(L"menuframe", L"menuhref10");
            DocTest::Pump(300);
            EXPECT_EQ(wizard.GetCurrentPage(), 0);
            EXPECT_EQ(wizard.GetPagesShown(), 1);
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('mark').textContent"), L"0");
            EXPECT_TRUE(Then([&] { Click(L"menuframe", L"menuhref9"); }));
            EXPECT_EQ(wizard.GetCurrentPage(), 9);
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('mark').textContent"), L"9");
            return Win::IDCANCEL;
        });
}

// What the frames show of the header and the menu, as the engine lays them out: each header
// line is one line within the header's 90 pixels ("Where the site keeps its data" wrapped, and
// "data" fell below them), and each menu name fits the menu's frame ("Database" showed as
// "Databas").
TEST_F(WizardDialog, TheHeaderAndMenuTextsFitTheirFrames)
{
    Run(Wizard(L"Fit", {Page(L"Database", L"<p>x</p>", L"",
                             L"header=\"The database\" subheader=\"Where the site keeps its data\""),
                        Page(L"Finish", L"<p>y</p>")}),
        [&](CHtmlWizard&)
        {
            for (const wchar_t* pszId : {L"menuhref0", L"menuhref1"})
            {
                const std::wstring sName = L"f('menuframe').getElementById('" + std::wstring(pszId) + L"')";
                EXPECT_EQ(Body(sName + L".getBoundingClientRect().right <= f('menuframe').defaultView.innerWidth"),
                          L"true")
                    << Win::ToUtf8(Body(sName + L".getBoundingClientRect().right + ' of ' + "
                                                L"f('menuframe').defaultView.innerWidth"));
            }
            const std::wstring sLines = L"Array.prototype.map.call(f('headframe').getElementsByTagName('font'), "
                                        L"function (e) { var r = e.getClientRects(); return r.length + ':' + "
                                        L"Math.ceil(r[r.length - 1].bottom); }).join(' ')";
            const std::wstring sShown = Body(sLines);
            std::size_t nAt = 0;
            for (int i = 0; i < 2; ++i)
            {
                const std::size_t nColon = sShown.find(L':', nAt);
                if (nColon == std::wstring::npos)
                {
                    ADD_FAILURE() << "two header lines expected: " << Win::ToUtf8(sShown);
                    break;
                }
                EXPECT_EQ(sShown.substr(nAt, nColon - nAt), L"1") << "a header text on more lines: " << Win::ToUtf8(sShown);
                const std::size_t nEnd = sShown.find(L' ', nColon);
                EXPECT_LE(std::stoi(sShown.substr(nColon + 1, nEnd - nColon - 1)), 90) << Win::ToUtf8(sShown);
                nAt = nEnd == std::wstring::npos ? sShown.size() : nEnd + 1;
            }
            return Win::IDCANCEL;
        });
}

TEST_F(WizardDialog, WebLinksGoToTheBrowserAndThePageStays)
{
    Run(Wizard(L"Links", {Page(L"L", L"<p><a id=\"web\" href=\"http://example.com/docs?a=1\">docs</a>"
                                     L"<a id=\"tls\" href=\"HTTPS://example.org/\">tls</a>"
                                     L"<input type=\"text\" id=\"t\" name=\"t\"></p>",
                               L"<control type=\"text\" name=\"t\" value=\"\"/>")}),
        [&](CHtmlWizard& wizard)
        {
            const std::wstring sUrl = wizard.GetView()->GetLocationUrl();
            Type(L"t", L"typed");
            Click(L"bodyframe", L"web");
            Click(L"bodyframe", L"tls");
            EXPECT_TRUE(DocTest::PumpUntil([&] { return m_aOpened.size() >= 2; }, 5000));
            DocTest::Pump(200);
            EXPECT_EQ(wizard.GetView()->GetLocationUrl(), sUrl);
            EXPECT_EQ(Body(L"f('bodyframe').getElementById('t').value"), L"typed");
            EXPECT_EQ(wizard.GetPagesShown(), 1);
            return Win::IDCANCEL;
        });
    const std::vector<std::wstring> aOpened = {L"open http://example.com/docs?a=1", L"open https://example.org/"};
    EXPECT_EQ(m_aOpened, aOpened);
}

TEST_F(WizardDialog, OnControlRebuildsTheShownPage)
{
    m_handler.fnOnControl = [](const std::wstring& sName, const std::wstring&, QM::SDK::IHTMLWizard* pWizard)
    {
        if (sName == L"site")
            pWizard->UpdatePage(L"<page name=\"Name\"><control type=\"text\" name=\"site\" value=\"\"/>"
                                L"<control type=\"text\" name=\"extra\" value=\"added\"/>"
                                L"<content><![CDATA[<p id=\"mark\">rebuilt</p><input type=\"text\" name=\"site\">"
                                L"<input type=\"text\" name=\"extra\">]]></content></page>");
    };
    const std::wstring sResult =
        Run(Wizard(L"Update", {Page(L"Name", L"<input type=\"text\" name=\"site\" id=\"site\">",
                                    L"<control type=\"text\" name=\"site\" value=\"demo\"/>")}),
            [&](CHtmlWizard& wizard)
            {
                EXPECT_TRUE(Then([&] { Type(L"site", L"mine"); }));
                EXPECT_EQ(Body(L"f('bodyframe').getElementById('mark').textContent"), L"rebuilt");
                EXPECT_EQ(Body(L"f('bodyframe').getElementsByName('site')[0].value"), L"mine");
                EXPECT_EQ(Body(L"f('bodyframe').getElementsByName('extra')[0].value"), L"added");
                Click(L"footerframe", L"ButtonFinish");
                return Win::IDCANCEL;
            });
    EXPECT_EQ(sResult, L"<root>\n<page>\n<control name=\"site\" value=\"mine\" type=\"text\"/>\n"
                       L"<control name=\"extra\" value=\"added\" type=\"text\"/>\n</page>\n</root>");
}

TEST_F(WizardDialog, RefusedValidationKeepsTheWizardOnItsPage)
{
    m_handler.aRefusals = {L"Give the site a name"};
    const std::wstring sResult = Run(Wizard(L"Check", {Page(L"A", kInputs, kControls), Page(L"B", L"<p>b</p>")}),
                                     [&](CHtmlWizard& wizard)
                                     {
                                         Click(L"footerframe", L"ButtonFinish");
                                         EXPECT_FALSE(wizard.IsEnded());
                                         EXPECT_EQ(wizard.GetCurrentPage(), 0);
                                         EXPECT_TRUE(m_handler.aFinished.empty());
                                         Type(L"site", L"named");
                                         Click(L"footerframe", L"ButtonFinish");
                                         EXPECT_TRUE(wizard.IsEnded());
                                         return Win::IDCANCEL;
                                     },
                                     {Win::IDOK});
    const auto& aRequests = m_responder.GetRequests();
    ASSERT_EQ(aRequests.size(), 2u);
    EXPECT_EQ(aRequests[1].eKind, Win::EDialogKind::MessageBox);
    EXPECT_EQ(aRequests[1].sText, L"Give the site a name");
    ASSERT_EQ(m_handler.aValidated.size(), 2u);
    EXPECT_NE(m_handler.aValidated[0].find(L"value=\"demo\""), std::wstring::npos);
    EXPECT_NE(sResult.find(L"value=\"named\""), std::wstring::npos);
    EXPECT_EQ(m_handler.aFinished, std::vector<std::wstring>{sResult});
}

TEST_F(WizardDialog, CancelReturnsNothing)
{
    const std::wstring sWizard = Wizard(L"C", {Page(L"A", kInputs, kControls), Page(L"B", L"<p>b</p>")});
    EXPECT_EQ(Run(sWizard,
                  [&](CHtmlWizard& wizard)
                  {
                      EXPECT_EQ(WizardFiles().size(), 10u);
                      Click(L"footerframe", L"ButtonCancel");
                      EXPECT_TRUE(wizard.IsEnded());
                      return Win::IDOK;
                  }),
              L"");
    // The close box and Escape end it as Cancel does.
    EXPECT_EQ(Run(sWizard, [&](CHtmlWizard&) { return Win::IDCANCEL; }), L"");
    EXPECT_TRUE(m_handler.aValidated.empty());
    EXPECT_TRUE(m_handler.aFinished.empty());
}

TEST_F(WizardDialog, NoPagesAndBadDocuments)
{
    // A wizard whose pages have no body says so and stays on its empty page until closed.
    m_responder.Push(Win::IDOK);
    m_responder.PushHandler([](const Win::SDialogRequest&) { return Win::SDialogAnswer{Win::IDOK, {}}; });
    EXPECT_EQ(DocTest::Host().GetMainFrame()->RunHtmlWizard(L"<root name=\"x\"><page name=\"e\"/></root>", &m_handler), L"");
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, L"No wizard pages");

    EXPECT_THROW(DocTest::Host().GetMainFrame()->RunHtmlWizard(L"<root><page>", &m_handler), QM::XML::CXmlError);
    EXPECT_EQ(m_responder.GetRequests().size(), 2u) << "no dialog for a bad document";
}

} // namespace
