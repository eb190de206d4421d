// Help settings: default sources, languages, the settings store through a restart; and the
// "Context Help/Settings" page on a real window.
#include "Quillmere/Preferences/HelpTab.h"

#include "Interface/Base/Exception.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/HelpSettings.h"
#include "Quillmere/Preferences/tests/FakeStore.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace QM::SDK;

TEST(HelpSettings, DefaultsStoredChoicesLanguagesAndARestart)
{
    PrefsTest::CFakeStore store;
    store.Put(L"Help\\CSS", L"Sel", L"2"); // not offered, used all the same
    store.Put(L"Help\\MySQL", L"Sel", L"junk");
    {
        CASManager manager(nullptr, &store);
        EXPECT_EQ(manager.CreateHelpSettings(L"PHP", 9, L"https://www.php.net")->GetSource(), 8);
        EXPECT_EQ(manager.CreateHelpSettings(L"Java Script", 6, L"")->GetSource(), 4);
        EXPECT_EQ(manager.CreateHelpSettings(L"CSS", 9, L"https://developer.mozilla.org")->GetSource(), 2);
        EXPECT_EQ(manager.CreateHelpSettings(L"MySQL", 9, L"https://mariadb.com/kb")->GetSource(), 8);
        EXPECT_EQ(manager.GetHelpSettings(L"php"), nullptr);

        IHelpSettings* pPhp = manager.GetHelpSettings(L"PHP");
        EXPECT_THROW(pPhp->GetLanguage(), QM::Base::CCriticalError);
        EXPECT_THROW(pPhp->SetLanguages({}), QM::Base::CCriticalError);
        pPhp->SetLanguages({L"en", L"de"});
        EXPECT_EQ(pPhp->GetLanguage(), L"en");
        pPhp->SetSource(kHelpSourceChm);
        pPhp->SetChmPath(L"/usr/share/doc/php.chm");
        manager.SaveAll();
    }
    EXPECT_EQ(store.Get(L"Help\\PHP", L"Sel"), L"1");
    CASManager manager(nullptr, &store);
    IHelpSettings* pPhp = manager.CreateHelpSettings(L"PHP", 9, L"https://www.php.net");
    EXPECT_EQ(pPhp->GetSource(), kHelpSourceChm);
    EXPECT_EQ(pPhp->GetChmPath(), L"/usr/share/doc/php.chm");
    pPhp->ResetToDefault();
    EXPECT_EQ(pPhp->GetSource(), kHelpSourceWeb);
    EXPECT_EQ(pPhp->GetChmPath(), L"");
}

namespace
{

class HelpTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 450, 330}, Win::WS_POPUP | Win::WS_VISIBLE));
        // Registered out of order: the page lists them sorted.
        for (const auto& [sName, nSources] : {std::pair<const wchar_t*, int>{L"PHP", 9}, {L"MySQL", 9},
                                              {L"HTML", 14}, {L"Java Script", 6}, {L"CSS", 14}})
            m_aSettings.push_back(static_cast<CHelpSettings*>(m_manager.CreateHelpSettings(sName, nSources, L"site")));
        m_aSettings.front()->SetLanguages({L"en", L"de", L"fr"});
        m_tab.SetHelpSettings(m_aSettings);
        std::vector<Win::CWnd*> aOut;
        m_tab.CreateControls(&m_host, aOut);
    }
    void TearDown() override
    {
        m_tab.DestroyControls();
        m_host.DestroyWindow();
    }
    void SelectTopic(const std::wstring& sName)
    {
        CHelpTopicsLst& list = m_tab.GetTopics();
        list.SetCurSel(list.FindStringExact(-1, sName));
        list.OnReflectedCommand(Win::LBN_SELCHANGE);
    }

    PrefsTest::CFakeStore m_store;
    CASManager m_manager{nullptr, &m_store};
    std::vector<CHelpSettings*> m_aSettings;
    CHelpTab m_tab;
    CPFHost m_host;
};

} // namespace

TEST_F(HelpTab, TopicsAreSortedAndTheFirstIsShown)
{
    CHelpTopicsLst& list = m_tab.GetTopics();
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetText(0), L"CSS");
    EXPECT_EQ(list.GetText(4), L"PHP");
    EXPECT_EQ(list.GetCurSel(), 0);
    // CSS offers local and online libraries and its web site, which is chosen.
    EXPECT_EQ(m_tab.GetWebButton().GetCheck(), Win::BST_CHECKED);
    EXPECT_TRUE(m_tab.GetOnlineMsdnButton().IsWindowVisible());
    // A help file and the local library need Windows' help programs: not shown.
    for (Win::CWnd* pHidden : std::initializer_list<Win::CWnd*>{&m_tab.GetChmButton(), &m_tab.GetLocalMsdnButton(),
                                                               &m_tab.GetPathEdit(), &m_tab.GetBrowseButton()})
        EXPECT_FALSE(pHidden->IsWindowVisible());
    EXPECT_FALSE(m_tab.GetLanguageCombo().IsWindowEnabled());

    // Selecting topics one after another does not multiply the languages.
    SelectTopic(L"PHP");
    SelectTopic(L"HTML");
    SelectTopic(L"PHP");
    EXPECT_EQ(m_tab.GetLanguageCombo().GetCount(), 3);
}

TEST_F(HelpTab, AHelpFileOrLocalLibraryChoiceShowsAsAShownSourceAndDefaultResetsEveryTopic)
{
    // Choices stored on Windows: the page shows a source it offers here, and keeps that.
    CHelpSettings* pPhp = m_aSettings.front();
    pPhp->SetSource(kHelpSourceChm);
    pPhp->SetChmPath(L"/usr/share/doc/php.chm");
    m_aSettings[2]->SetSource(kHelpSourceLocalMsdn); // HTML
    SelectTopic(L"PHP");
    EXPECT_EQ(m_tab.GetWebButton().GetCheck(), Win::BST_CHECKED);
    EXPECT_EQ(m_tab.GetChmButton().GetCheck(), Win::BST_UNCHECKED);
    m_tab.StoreEdits();
    EXPECT_EQ(pPhp->GetSource(), kHelpSourceWeb);
    EXPECT_FALSE(m_store.Has(L"Help\\PHP", L"Sel")); // the store waits for OK or Apply
    SelectTopic(L"HTML");
    EXPECT_EQ(m_tab.GetWebButton().GetCheck(), Win::BST_CHECKED);
    SelectTopic(L"Java Script"); // offers the libraries only
    EXPECT_EQ(m_tab.GetOnlineMsdnButton().GetCheck(), Win::BST_CHECKED);

    m_tab.SetDefaults();
    EXPECT_EQ(pPhp->GetSource(), kHelpSourceWeb);
    EXPECT_EQ(pPhp->GetChmPath(), L"");
    EXPECT_EQ(m_aSettings[2]->GetSource(), kHelpSourceWeb);
    EXPECT_EQ(pPhp->GetLanguage(), L"en");
}
