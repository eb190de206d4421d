// The "Empty Emberline Site" type in the running program, over the real HTML wizard in the web
// engine offscreen: the type as the plug-in registers it, its two pages with their defaults,
// values typed into the inputs, Next and Finish pressed, and the answers it checks and hands to
// the site creator.

#include "Interface/Projectory/IProjectType.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Plugins/Emberline/Components/Project/EMProjectType.h"
#include "Plugins/Emberline/EmberlineComponent.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_ember_wizard");

Emberline::CEMProjectType* EmberType()
{
    auto* pPlugin = dynamic_cast<CEMComponent*>(Host().Get().GetPlugin(L"Emberline Plugin"));
    return pPlugin ? dynamic_cast<Emberline::CEMProjectType*>(pPlugin->GetProjectType().get()) : nullptr;
}

class EmberlineWizard : public ::testing::Test, protected WizardTest::CWizardPlayer
{
protected:
    void SetUp() override { ASSERT_NE(EmberType(), nullptr) << "the plug-in registers its project type"; }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
    }

    // Queues the play for the next wizard; message boxes and progress windows after it are
    // answered in the order queued by the test.
    void OnWizard(std::function<int(CHtmlWizard&)> fnPlay)
    {
        m_responder.PushHandler(
            [this, fnPlay](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pShown = dynamic_cast<CHtmlWizard*>(request.pDialog);
                if (!pShown)
                {
                    ADD_FAILURE() << "not the wizard: " << Win::ToUtf8(request.sText);
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                }
                pWizard = pShown;
                EXPECT_TRUE(WaitShown(1)) << "the wizard's first page did not show";
                const int nResult = fnPlay(*pWizard);
                pWizard = nullptr;
                return Win::SDialogAnswer{nResult, {}};
            });
    }
    // The progress window of a creation, left to show and end by itself.
    void ExpectProgressWindow()
    {
        m_responder.PushHandler(
            [](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_NE(dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog), nullptr)
                    << Win::ToUtf8(request.sText);
                return std::nullopt;
            });
    }
    void Press(const std::wstring& sButton)
    {
        const std::size_t nRequests = m_responder.GetRequests().size();
        const int nShown = pWizard->GetPagesShown();
        Click(L"footerframe", sButton);
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return pWizard->IsEnded() || pWizard->GetPagesShown() > nShown ||
                       m_responder.GetRequests().size() > nRequests;
            },
            20000))
            << "the program did not handle " << Win::ToUtf8(sButton);
    }
    std::wstring Value(const std::wstring& sName)
    {
        return Script(L"var e = f('bodyframe').getElementsByName('" + sName + L"')[0]; return e ? (e.type == "
                      L"'checkbox' ? String(e.checked) : e.value) : '<none>';");
    }
    std::wstring LastMessage() const
    {
        const auto& aRequests = m_responder.GetRequests();
        return aRequests.empty() ? std::wstring() : aRequests.back().sText;
    }

    Win::CScriptedResponder m_responder;
};

const std::wstring kName = L"a&b<\"c";
const std::wstring kUrl = L"http://127.0.0.1:8080/a&b/";

// The pages' controls and defaults (the project name, "localhost", the project URL, a name with
// markup shown as typed); the three messages for missing values, one a line; with "Use Database"
// off the creator runs, and its error comes back in the wizard's text with the wizard open;
// Cancel then makes the run unfinished.
TEST_F(EmberlineWizard, ShowsItsPagesChecksTheAnswersAndReportsTheCreatorsError)
{
    EXPECT_EQ(EmberType()->GetName(), L"Empty Emberline Site");
    EXPECT_EQ(EmberType()->GetDescription(), L"Empty project based on Emberline Framework");
    EXPECT_NE(EmberType()->GetIcon(), nullptr);
    QM::Testing::CTempFolder folder("qm_ember_wizard_site");
    OnWizard(
        [&](CHtmlWizard& wizard)
        {
            EXPECT_EQ(Value(L"usedb"), L"true");
            EXPECT_EQ(Value(L"dbname"), kName) << "the project name, as typed";
            EXPECT_EQ(Value(L"dbusname"), L"");
            EXPECT_EQ(Script(L"return f('bodyframe').getElementsByName('dbpass')[0].type;"), L"password");
            // The kit's frame around the form loads from the program's data folder.
            EXPECT_EQ(Script(L"var a = []; var i = f('bodyframe').images; for (var k = 0; k < i.length; ++k) "
                             L"a.push(i[k].naturalWidth + 'x' + i[k].naturalHeight); return a.join(',');"),
                      L"480x9,480x17");
            Type(L"dbname", L"");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_EQ(Value(L"dbhost"), L"localhost");
            EXPECT_EQ(Value(L"projecturl"), kUrl);
            Type(L"dbhost", L"");
            Press(L"ButtonFinish");
            EXPECT_FALSE(wizard.IsEnded());
            EXPECT_EQ(LastMessage(),
                      L"You must define database name\nYou must define database host\nYou must define user name\n");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonPrev"); }));
            Act(L"f('bodyframe').getElementById('usedb').click();");
            Press(L"ButtonFinish");
            EXPECT_FALSE(wizard.IsEnded());
            EXPECT_EQ(LastMessage().rfind(L"Cannot create Emberline project because error\nCritical error: Cannot "
                                          L"download Emberline\n",
                                          0),
                      0u)
                << Win::ToUtf8(LastMessage());
            return Win::IDCANCEL;
        });
    m_responder.Push(Win::IDOK);
    ExpectProgressWindow();
    m_responder.Push(Win::IDOK);
    EXPECT_EQ(EmberType()->CreateProject(kName, Win::FromUtf8(folder.Path()), kUrl), 0);

    // A second run starts from the defaults, not from what the first one was given.
    OnWizard(
        [&](CHtmlWizard&)
        {
            EXPECT_EQ(Value(L"usedb"), L"true");
            EXPECT_EQ(Value(L"dbname"), L"second");
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
            EXPECT_EQ(Value(L"dbhost"), L"localhost");
            return Win::IDCANCEL;
        });
    EXPECT_EQ(EmberType()->CreateProject(L"second", Win::FromUtf8(folder.Path()), kUrl), 0);
}

// The answers as the host hands them back: unknown names ignored, the port's number its leading
// digits, "usedb" set by any non-zero number.
TEST_F(EmberlineWizard, ReadsTheAnswersByName)
{
    Emberline::CEMProjectWizard& wizard = EmberType()->GetWizard();
    wizard.Reset();
    wizard.ReadAnswers(L"<root><page><control name=\"dbport\" value=\"3307x\"/><control name=\"nosuch\" "
                       L"value=\"1\"/><control name=\"usedb\" value=\"2\"/><control name=\"DBNAME\" value=\"no\"/>"
                       L"<control name=\"dbname\" value=\"a&amp;b\"/></page></root>");
    EXPECT_EQ(wizard.GetDBPort(), L"3307x");
    EXPECT_EQ(wizard.GetDBPortNumber(), 3307u);
    EXPECT_TRUE(wizard.IsUseDB());
    EXPECT_EQ(wizard.GetDBName(), L"a&b") << "names compared with case";
    wizard.SetAnswer(L"usedb", L"0");
    EXPECT_FALSE(wizard.IsUseDB());
    wizard.SetAnswer(L"usedb", L"-1");
    EXPECT_TRUE(wizard.IsUseDB()) << "a ticked box's value";
    wizard.Reset();
    EXPECT_EQ(wizard.GetDBName(), L"");
}

} // namespace
