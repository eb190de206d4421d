// The "Empty Tortel Site" type in the running program, over the real HTML wizard in the web
// engine offscreen: the type as the plug-in registers it, its three pages with the proposed
// security values, a seed typed with a letter refused, and Cancel.

#include "Interface/Projectory/IProjectType.h"
#include "Plugins/Tortel/Components/Project/TortelProjectType.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"
#include "Quillmere/Components/HtmlWizard/tests/WizardPlayer.h"
#include "Quillmere/tests/RunningHost.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_tortel_wizard");

Tortel::CTortelProjectType* TortelType()
{
    auto* pPlugin = dynamic_cast<CTortelComponent*>(Host().Get().GetPlugin(L"Tortel Plugin"));
    return pPlugin ? dynamic_cast<Tortel::CTortelProjectType*>(pPlugin->GetProjectType().get()) : nullptr;
}

class TortelWizard : public ::testing::Test, protected WizardTest::CWizardPlayer
{
protected:
    void SetUp() override { ASSERT_NE(TortelType(), nullptr) << "the plug-in registers its project type"; }
    void TearDown() override
    {
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message box nobody expected";
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "an expected message box did not come";
    }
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
    std::wstring Value(const std::wstring& sName)
    {
        return Script(L"var e = f('bodyframe').getElementsByName('" + sName + L"')[0]; return e ? (e.type == "
                      L"'checkbox' ? String(e.checked) : e.value) : '<none>';");
    }

    Win::CScriptedResponder m_responder;
};

// Basic, Advanced (no base URL) and Security, whose inputs show a new 40-character salt and a new
// 29-digit seed in plain text at each opening; a seed with a letter is refused with "Use
// Database" off, the wizard staying open; Cancel ends the run unfinished.
TEST_F(TortelWizard, ShowsThreePagesWithNewSecurityValuesAndRefusesALetterInTheSeed)
{
    QM::Testing::CTempFolder folder("qm_tortel_wizard_site");
    std::wstring sFirstSalt;
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        OnWizard(
            [&](CHtmlWizard& wizard)
            {
                EXPECT_EQ(Value(L"usedb"), L"true");
                EXPECT_EQ(Value(L"dbname"), L"site");
                EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
                EXPECT_EQ(Value(L"dbhost"), L"localhost");
                EXPECT_EQ(Value(L"projecturl"), L"<none>");
                EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); }));
                const std::wstring sSalt = Value(L"salt");
                EXPECT_EQ(sSalt.size(), 40u) << Win::ToUtf8(sSalt);
                EXPECT_EQ(sSalt.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                          std::wstring::npos);
                EXPECT_EQ(Value(L"cipherseed").size(), 29u);
                EXPECT_EQ(Script(L"return f('bodyframe').getElementsByName('salt')[0].type;"), L"text");
                EXPECT_NE(sSalt, sFirstSalt) << "each opening proposes a new salt";
                sFirstSalt = sSalt;
                if (nRun == 0)
                {
                    Type(L"cipherseed", L"12a4");
                    EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonPrev"); }));
                    EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonPrev"); }));
                    Act(L"f('bodyframe').getElementById('usedb').click();");
                    const std::size_t nRequests = m_responder.GetRequests().size();
                    Click(L"footerframe", L"ButtonFinish");
                    EXPECT_TRUE(PumpUntil([&] { return m_responder.GetRequests().size() > nRequests; }, 20000))
                        << "Finish showed no message";
                    EXPECT_FALSE(wizard.IsEnded());
                    EXPECT_EQ(m_responder.GetRequests().back().sText, L"CipherSeed must contain only numbers\n");
                }
                return Win::IDCANCEL;
            });
        if (nRun == 0)
            m_responder.Push(Win::IDOK);
        EXPECT_EQ(TortelType()->CreateProject(L"site", Win::FromUtf8(folder.Path()), L"http://localhost/site/"), 0);
    }
}

} // namespace
