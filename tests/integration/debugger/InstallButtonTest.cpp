// The "Install Debugger" button of the settings page in the running host: a click runs the
// preparation and says "Done", or shows the preparation's message in the main frame's message
// box with links.
#include "Stepper/Components/StepperSettings/tests/RecordingPreparative.h"
#include "Stepper/Components/StepperSettings/tests/ServerFixtures.h"

#include "Stepper/Components/StepperSettings/SettingsButtons.h"
#include "Stepper/Components/StepperSettings/StepperSettings.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Quillmere/Controls/HyperLinkMessageBox.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <string>

using namespace QM::Stepper;

namespace
{

// The host's preferences manager outlives the tests and keeps the page with the pointers to its
// buttons: one settings object serves the suite, and each test starts its owner afresh.
class StepperInstallButton : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pMachine = new StepperTest::CMachine;
        s_pMachine->Debian();
        s_pOwner = new StepperTest::CRecordingPreparative;
        s_pSettings = new CStepperSettings(s_pOwner, s_pMachine->Root());
        s_pSettings->CreatePreferencePage(&DocTest::Host());
    }
    static void TearDownTestSuite()
    {
        delete s_pSettings;
        delete s_pOwner;
        delete s_pMachine;
    }
    void SetUp() override
    {
        m_owner.m_aCalls.clear();
        m_owner.m_sError.reset();
        m_owner.m_pApp = nullptr;
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 420, 370}, Win::WS_POPUP | Win::WS_VISIBLE));
        m_pTab = DocTest::Host().GetASManager()->GetPreferenceTab(L"Debugger/Settings");
        ASSERT_NE(m_pTab, nullptr);
        std::vector<Win::CWnd*> aOut;
        m_pTab->CreateControls(&m_host, aOut);
        m_owner.m_bPresent = true;
    }
    void TearDown() override
    {
        if (m_pTab)
            m_pTab->DestroyControls();
        m_host.DestroyWindow();
    }

    static inline StepperTest::CMachine* s_pMachine = nullptr;
    static inline StepperTest::CRecordingPreparative* s_pOwner = nullptr;
    static inline CStepperSettings* s_pSettings = nullptr;
    StepperTest::CRecordingPreparative& m_owner = *s_pOwner;
    CStepperSettings* m_pSettings = s_pSettings;
    QM::SDK::CPFHost m_host;
    QM::SDK::IPreferenceTab* m_pTab = nullptr;
};

} // namespace

TEST_F(StepperInstallButton, AClickRunsThePreparationAndSaysDone)
{
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    ASSERT_TRUE(m_pSettings->GetInstallButton()->Click());
    EXPECT_EQ(m_owner.m_aCalls, (std::vector<std::wstring>{L"Prepare"}));
    EXPECT_EQ(m_owner.m_pApp, &DocTest::Host());
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].eKind, Win::EDialogKind::MessageBox);
    EXPECT_EQ(responder.GetRequests()[0].sText, L"Done");
    EXPECT_EQ(responder.GetRequests()[0].nType & 0xF, Win::MB_OK);
}

TEST_F(StepperInstallButton, AFailedPreparationShowsItsMessageInTheBoxWithLinks)
{
    const std::wstring sMessage =
        L"ERROR: Unknown php version\nChoose the PHP version in the preferences.\nhttps://example.org/help";
    m_owner.m_sError = sMessage;
    Win::CScriptedResponder responder;
    std::wstring sShown;
    bool bLinkBox = false;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            if (auto* pBox = dynamic_cast<CHyperLinkMessageBox*>(request.pDialog))
            {
                bLinkBox = true;
                sShown = pBox->GetMessageEdit().GetMessage();
            }
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    ASSERT_TRUE(m_pSettings->GetInstallButton()->Click());
    EXPECT_EQ(m_owner.m_aCalls, (std::vector<std::wstring>{L"Prepare"}));
    EXPECT_TRUE(bLinkBox);
    EXPECT_EQ(sShown, sMessage);
    // Nothing else is said: no "Done" after the failure.
    EXPECT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}
