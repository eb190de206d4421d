// A document frame's frame storage in the running host, with mode groups made for the test:
// switching modes by key, by direction and with Alt+Left and Alt+Right in the frame.

#include "Win/CodePage.h"
#include "Win/Gui/Messages.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include "Quillmere/View/QuillmereView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;

class FrameStorageHost : public CModesFixture
{
};

TEST_F(FrameStorageHost, GroupsLieInKeyOrderAndAreFoundByName)
{
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    ASSERT_EQ(pStorage->GetGroups().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pStorage->GetGroups()[std::size_t(i)].get(), m_apGroups[i]);
        EXPECT_EQ(pStorage->GetGroupIndex(m_apGroups[i]), i);
    }
    EXPECT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[0]);
    EXPECT_EQ(pStorage->FindGroupViewStorage(L"Preview"), m_apGroups[1]);
    EXPECT_EQ(pStorage->FindGroupViewStorage(L"preview"), nullptr);
    CTestGroup stranger(5, L"x", &m_log, UI());
    try
    {
        pStorage->GetGroupIndex(&stranger);
        ADD_FAILURE() << "a group that is not there has an index";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Critical error: FALSE");
        EXPECT_EQ(e.GetLine(), 375);
        EXPECT_EQ(e.GetFile(), "components\\Ui\\FrameStorage");
    }
    EXPECT_THROW(pStorage->AddGroupViewStorage(nullptr), QM::Base::CCriticalError);
}

TEST_F(FrameStorageHost, SwitchToGroupIgnoresTheCurrentKeyAndKeysPastTheList)
{
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(0);
    pStorage->SwitchToGroup(3);
    pStorage->SwitchToGroup(7);
    pStorage->SwitchToGroup(-1);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[0]);

    pStorage->SwitchToGroup(2);
    EXPECT_EQ(m_log, (std::vector<std::string>{"-0", "+2"}));
    EXPECT_EQ(pStorage->GetCurrentIndex(), 2);
    // An unavailable mode is not switched to.
    m_log.clear();
    m_apGroups[1]->m_bAvailable = false;
    pStorage->SwitchToGroup(1);
    EXPECT_TRUE(m_log.empty());
    pStorage->ReactivateCurrentGroup();
    EXPECT_EQ(m_log, (std::vector<std::string>{"-2", "+2"}));
}

TEST_F(FrameStorageHost, DirectionsWrapRoundTheAvailableModes)
{
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    // Backward from the first mode: the last available one.
    pStorage->ViewPrev();
    EXPECT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[2]);
    m_apGroups[2]->m_bAvailable = false;
    pStorage->SwitchToGroup(0);
    pStorage->ViewPrev();
    EXPECT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[1]);
    pStorage->ViewNext();
    EXPECT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[0]) << "the unavailable mode is passed over";
    // The only available mode is the current one: nothing changes.
    m_apGroups[1]->m_bAvailable = false;
    m_log.clear();
    pStorage->ViewNext();
    pStorage->ViewPrev();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[0]);
}

TEST_F(FrameStorageHost, AltRightAndAltLeftInTheFrameCycleTheModes)
{
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
    {
        AltKey(Win::VK_RIGHT);
        seen.push_back(pStorage->GetCurrentIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    AltKey(Win::VK_LEFT);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 2);
    EXPECT_EQ(m_log, (std::vector<std::string>{"-0", "+1", "-1", "+2", "-2", "+0", "-0", "+2"}));
    // The commands do nothing from the menus' and accelerators' call.
    for (QM::SDK::ICommand* pCmd : FrameOf(m_pDocument)->GetCommands())
        if (pCmd->GetCommandName() == L"CHotKeyCmd")
            pCmd->Execute(0);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 2);
}

TEST_F(FrameStorageHost, AltKeysTypedIntoTheTextViewSwitchTheModes)
{
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    CQuillmereView* pView = DocTest::ViewOf(DocTest::Doc(m_pDocument));
    ASSERT_NE(pView, nullptr);
    QTest::keyClick(pView->GetWidget(), Qt::Key_Right, Qt::AltModifier);
    DocTest::Pump(10);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 1);
    QTest::keyClick(pView->GetWidget(), Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(pView->GetWidget(), Qt::Key_Left, Qt::AltModifier);
    DocTest::Pump(10);
    EXPECT_EQ(pStorage->GetCurrentIndex(), 2);
    EXPECT_EQ(DocTest::TextOf(DocTest::Doc(m_pDocument)), L"<p>x</p>\n") << "the keys typed nothing";
}

TEST_F(FrameStorageHost, PhpDocumentsArePreviewedThroughTheWebServer)
{
    struct SCase
    {
        const wchar_t* pszName;
        bool bVia;
    };
    for (const SCase& test : {SCase{L"page.PHP", true}, SCase{L"page.php", true}, SCase{L"page.html", false},
                              SCase{L"php.html", false}, SCase{L"page.phpx", false}})
    {
        QM::PagePeek::CFrameStorage* pStorage = Prepare(test.pszName);
        ASSERT_NE(pStorage, nullptr);
        pStorage->SwitchToGroup(1);
        QM::PagePeek::CNavigateToolBar* pBar = pStorage->GetNavigateToolBar();
        ASSERT_NE(pBar, nullptr);
        EXPECT_EQ(pBar->IsViaWebServer(), test.bVia) << Win::ToUtf8(test.pszName);
        int nGoHttp = 0;
        for (QM::PagePeek::CToolBarButton* pCmd : pBar->GetCommands())
            if (auto* pButton = dynamic_cast<QM::PagePeek::CNavGoHttpButton*>(pCmd))
            {
                ++nGoHttp;
                EXPECT_EQ(pButton->GetFlag(), test.bVia ? 1 : 0) << Win::ToUtf8(test.pszName);
            }
        EXPECT_EQ(nGoHttp, 1);
        DocTest::Manager().CloseAll()->Close();
        DocTest::Pump();
    }
}

TEST_F(FrameStorageHost, FrameWithoutModesHasNoModeToolbarAndDoesNotSwitch)
{
    auto* pDocument = dynamic_cast<QM::SDK::IDocument*>(Open(L"plain.html", "x\n"));
    ASSERT_NE(pDocument, nullptr);
    Activate(pDocument);
    QM::PagePeek::CFrameStorage* pStorage = CurrentStorage();
    ASSERT_NE(pStorage, nullptr);
    EXPECT_TRUE(pStorage->GetGroups().empty());
    EXPECT_EQ(pStorage->GetModeToolBar(), nullptr);
    EXPECT_EQ(pStorage->GetGroupViewStorage(), nullptr);
    pStorage->ViewNext();
    pStorage->ViewPrev();
    pStorage->SwitchToGroup(0);
    EXPECT_EQ(pStorage->GetGroupViewStorage(), nullptr);
    EXPECT_EQ(pStorage->GetModeToolBar(), nullptr);
}

// Each frame storage listening for opened documents on its own made every file opened call as
// many handlers as frames had been built (the square of their number when thousands of files
// are opened at once), and a closed frame's handler stayed behind: the preview listens once,
// however many frames come and go.
TEST_F(FrameStorageHost, OpenedDocumentsAreHeardOnceForAllFrames)
{
    ASSERT_NE(Prepare(L"first.html"), nullptr);
    const std::size_t nSlots = DocTest::Manager().sigFileOpened.num_slots();
    for (int i = 0; i < 6; ++i)
    {
        auto* pDocument =
            dynamic_cast<QM::SDK::IDocument*>(Open(L"page" + std::to_wstring(i) + L".html", "<p>x</p>\n"));
        ASSERT_NE(pDocument, nullptr) << i;
        Activate(pDocument);
        ASSERT_NE(UI()->FindFrameStorage(FrameOf(pDocument)), nullptr) << i;
        if (i % 2 == 1)
        {
            ASSERT_TRUE(pDocument->Close()) << i;
            DocTest::Pump();
        }
    }
    EXPECT_GE(UI()->GetFrameStorageCount(), 4u);
    EXPECT_EQ(DocTest::Manager().sigFileOpened.num_slots(), nSlots);
}

TEST_F(FrameStorageHost, RandomSwitchesFollowASimpleModel)
{
    for (unsigned nSeed = 1; nSeed <= 4; ++nSeed)
    {
        QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page" + std::to_wstring(nSeed) + L".html");
        ASSERT_NE(pStorage, nullptr);
        std::mt19937 random(nSeed);
        // The model: the current key and which modes can be switched to.
        int nCurrent = 0;
        bool abAvailable[3] = {true, true, true};
        std::vector<std::string> expected;
        auto switchTo = [&](int nKey)
        {
            if (nKey < 0 || nKey >= 3 || !abAvailable[nKey] || nKey == nCurrent)
                return;
            expected.push_back("-" + std::to_string(nCurrent));
            expected.push_back("+" + std::to_string(nKey));
            nCurrent = nKey;
        };
        auto step = [&](bool bForward)
        {
            for (int i = 1; i <= 3; ++i)
            {
                const int nCandidate = ((bForward ? nCurrent + i : nCurrent - i) % 3 + 3) % 3;
                if (abAvailable[nCandidate])
                {
                    switchTo(nCandidate);
                    return;
                }
            }
        };
        for (int nStep = 0; nStep < 200; ++nStep)
        {
            const int nKey = int(random() % 6) - 1;
            switch (random() % 6)
            {
            case 0:
                pStorage->SwitchToGroup(nKey);
                switchTo(nKey);
                break;
            case 1: // the frame's keys
                AltKey(Win::VK_RIGHT);
                step(true);
                break;
            case 2:
                AltKey(Win::VK_LEFT);
                step(false);
                break;
            case 3:
                pStorage->ViewNext();
                step(true);
                break;
            case 4:
                pStorage->ReactivateCurrentGroup();
                expected.push_back("-" + std::to_string(nCurrent));
                expected.push_back("+" + std::to_string(nCurrent));
                break;
            default:
                if (nKey >= 0 && nKey < 3)
                {
                    abAvailable[nKey] = !abAvailable[nKey];
                    m_apGroups[nKey]->m_bAvailable = abAvailable[nKey];
                }
            }
            ASSERT_EQ(pStorage->GetCurrentIndex(), nCurrent) << "seed " << nSeed << ", step " << nStep;
            ASSERT_EQ(pStorage->GetGroupViewStorage(), m_apGroups[nCurrent]);
        }
        EXPECT_EQ(m_log, expected) << "seed " << nSeed;
        DocTest::Manager().CloseAll()->Close();
        DocTest::Pump();
    }
}

} // namespace
