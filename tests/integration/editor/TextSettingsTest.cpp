// Text settings: the wrap width and who is told of layout changes.

#include "Editor/Components/View/TextSettings.h"
#include "Editor/Components/View/CharInfo.h"
#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/SDK/IASManager.h"
#include "Quillmere/App/QuillmereApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

class CRecordingUser : public ITextSettingsUser
{
public:
    CRecordingUser(std::vector<std::string>& log, std::string sName) : m_log(log), m_sName(std::move(sName))
    {
    }
    void OnTextSettingsChanged() override { m_log.push_back(m_sName + " settings"); }
    void OnTextWidthChanged() override { m_log.push_back(m_sName + " width"); }

private:
    std::vector<std::string>& m_log;
    std::string m_sName;
};

TEST(TextSettings, UsersAreToldOfEveryLayoutChangeInTheirOrder)
{
    ISettings* pSettings = HostEditor().GetSettings();
    QM::SDK::IASManager* pPrefs = Host().GetASManager();
    CFakeWnd wnd;
    CFakeScreen screen;
    CCharInfo info(&wnd, pSettings);
    CTextSettings settings(&screen, &info, pSettings);
    EXPECT_EQ(settings.GetCharSizeInfo(), &info);
    EXPECT_EQ(settings.GetTextWidth(), 800 - info.GetDefaultCharSize().cx);
    EXPECT_EQ(settings.GetWordWrap(), pSettings->GetWordWrap());

    std::vector<std::string> log;
    CRecordingUser first(log, "first");
    CRecordingUser second(log, "second");
    settings.AddUser(&first);
    settings.AddUser(&second);
    settings.AddUser(&first);

    const std::vector<std::string> all = {"first settings", "second settings", "first settings"};
    pPrefs->GetVariable(L"editor_wordwrap")->SetInt(0);
    EXPECT_EQ(log, all);
    EXPECT_FALSE(settings.GetWordWrap());
    log.clear();
    pPrefs->GetVariable(L"editor_tabsize")->SetInt(6);
    EXPECT_EQ(log, all);

    // After a font change the metrics are new before any user lays text out again.
    log.clear();
    int nHeightSeen = 0;
    struct CMeasuringUser : ITextSettingsUser
    {
        CTextSettings* pSettings;
        int* pHeight;
        void OnTextSettingsChanged() override
        {
            *pHeight = pSettings->GetCharSizeInfo()->GetDefaultCharSize().cy;
        }
        void OnTextWidthChanged() override {}
    } measuring;
    measuring.pSettings = &settings;
    measuring.pHeight = &nHeightSeen;
    settings.AddUser(&measuring);
    const int nBefore = info.GetDefaultCharSize().cy;
    pSettings->ChangeFontSize(12);
    EXPECT_EQ(log, all);
    EXPECT_GT(nHeightSeen, nBefore);

    // A resized text area changes the wrap width.
    log.clear();
    screen.m_text.m_rc.right = 440;
    screen.m_text.sigTextRectChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"first width", "second width", "first width"}));
    EXPECT_EQ(settings.GetTextWidth(), 400 - info.GetDefaultCharSize().cx);

    // Nothing else reaches the users.
    log.clear();
    pPrefs->GetVariable(L"editor_showlinenumbers")->SetInt(0);
    pSettings->SetOverwriteMode(true);
    pSettings->SetOverwriteMode(false);
    EXPECT_TRUE(log.empty());

    for (const wchar_t* szName :
         {L"editor_wordwrap", L"editor_tabsize", L"editor_fontsize", L"editor_showlinenumbers"})
        pPrefs->GetVariable(szName)->ResetToDefault();
}

TEST(TextSettings, DeadPartsAreRefused)
{
    ISettings* pSettings = HostEditor().GetSettings();
    CFakeWnd wnd;
    CFakeScreen screen;
    CCharInfo info(&wnd, pSettings);
    EXPECT_THROW(CTextSettings(nullptr, &info, pSettings), QM::Base::CAccessViolation);
    EXPECT_THROW(CTextSettings(&screen, nullptr, pSettings), QM::Base::CAccessViolation);
    EXPECT_THROW(CTextSettings(&screen, &info, nullptr), QM::Base::CAccessViolation);
}

} // namespace
} // namespace QM::Editor::Test
