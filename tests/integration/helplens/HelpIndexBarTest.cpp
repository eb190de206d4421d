// The "Index" bar in the running program, offscreen: every loaded provider's topics in one list
// sorted by caption, the row selected by what is typed in its box, the filter by provider, the
// history of opened entries, and what an entry hands to the desktop's browser.

#include "tests/integration/helplens/HelpLensHost.h"

#include "HelpLens/Components/DynHelpSearchCtrl.h"
#include "HelpLens/Components/HelpLensCtrl.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <QComboBox>
#include <QLineEdit>

#include <cwctype>
#include <random>

namespace
{

using namespace HelpLensTest;

std::wstring Lowered(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return s;
}

VS Captions(const CDynHelpSearchCtrl& bar)
{
    VS a;
    for (const auto& pEntry : bar.GetEntries())
        a.push_back(pEntry->GetCaption());
    return a;
}

VS Keys(const SHelpIndexEntry& entry)
{
    return VS(entry.m_aKeys.begin(), entry.m_aKeys.end());
}

int FirstStartingWith(const CDynHelpSearchCtrl& bar, const std::wstring& sLowered)
{
    const VS a = Captions(bar);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lowered(a[i]).starts_with(sLowered))
            return int(i);
    return -1;
}

QLineEdit* LineEditOf(Win::CComboBox& combo)
{
    auto* pBox = qobject_cast<QComboBox*>(combo.GetWidget());
    return pBox ? pBox->lineEdit() : nullptr;
}

// What a user types into the box: the text replaced key by key.
void TypeInto(Win::CComboBox& combo, const QString& sText)
{
    QLineEdit* pEdit = LineEditOf(combo);
    ASSERT_NE(pEdit, nullptr);
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, sText);
    Pump(5);
}

// A plug-in's provider whose topic addresses come from the index, recording the words it is
// asked to open.
class CRecordingLens : public CPluginLens
{
public:
    using CPluginLens::CPluginLens;
    std::wstring GetTopicUrl(std::wstring sWord, std::wstring sCaption) override
    {
        aAsked.push_back(sWord);
        return CPluginLens::GetTopicUrl(std::move(sWord), std::move(sCaption));
    }
    VS aAsked;
};

class HelpIndexBarHost : public HelpLensHost
{
};

TEST_F(HelpIndexBarHost, TheProgramsBarListsEveryTopicSortedAndTypingSelectsTheFirstCaptionStartingWithIt)
{
    CCapturedShell shell;
    CDynHelpSearchCtrl& bar = Component()->GetIndexBar();
    ASSERT_NE(Component()->GetIndexBarBar(), nullptr) << "no \"Index\" bar in the frame";
    // Behind the "Dynamic Help" tab since the start: nothing of it painted, none of its boxes made.
    Pump(20);
    EXPECT_FALSE(bar.HasChildren()) << "the boxes of a bar behind a tab were made at start";
    EXPECT_FALSE(bar.GetList().IsWindow());
    Host().Get().GetMainFrame()->GetDocBarManager()->ShowBar(Component()->GetIndexBarBar(), 1);
    ASSERT_TRUE(PumpUntil([&] { return bar.HasChildren(); })) << "the bar was shown but made no boxes";
    Pump(20);
    // The boxes came after the providers: what they show is what the bar took in before.
    // The eight built-in providers, then those of the plug-ins the program loaded (Drupal's).
    ASSERT_GE(bar.GetSources().size(), 8u);
    const VS aAll = Captions(bar);
    ASSERT_GT(aAll.size(), 13000u);
    EXPECT_TRUE(std::is_sorted(aAll.begin(), aAll.end()));
    EXPECT_EQ(bar.GetList().GetItemCount(), int(aAll.size()));
    EXPECT_EQ(bar.GetList().GetItemText(0, 0), aAll.front()) << "the list shows the entries on demand";
    VS aFilters;
    for (int i = 0; i < bar.GetFilterCombo().GetCount(); ++i)
        aFilters.push_back(bar.GetFilterCombo().GetLBText(i));
    ASSERT_GE(aFilters.size(), 9u);
    EXPECT_EQ(VS(aFilters.begin(), aFilters.begin() + 9), (VS{L"(no filter)", L"PHP", L"HTML", L"MySQL", L"JavaScript",
                                                             L"Node.js", L"JSObjects", L"CSS", L"SCSS"}));
    EXPECT_EQ(bar.GetLookForLabel().GetWindowText(), L"Look for:");
    EXPECT_EQ(bar.GetFilterLabel().GetWindowText(), L"Filter by:");

    // Typed key by key: each change selects the first caption starting with the text so far and
    // scrolls it to the top of the list.
    for (const QString& sTyped : {QStringLiteral("array_"), QStringLiteral("STR"), QStringLiteral("margin-t")})
    {
        SCOPED_TRACE(sTyped.toStdString());
        TypeInto(bar.GetSymbolCombo(), sTyped);
        const int nRow = FirstStartingWith(bar, Lowered(sTyped.toStdWString()));
        ASSERT_GE(nRow, 0);
        EXPECT_EQ(bar.GetList().GetSelectedItem(), nRow);
        EXPECT_EQ(bar.GetList().GetTopIndex(), nRow);
    }
    TypeInto(bar.GetSymbolCombo(), QStringLiteral("zzz"));
    EXPECT_EQ(bar.GetList().GetSelectedItem(), -1);

    // Down in the box moves the list's selection; Enter opens that row's page.
    TypeInto(bar.GetSymbolCombo(), QStringLiteral("strlen"));
    const int nStrlen = FirstStartingWith(bar, L"strlen");
    ASSERT_EQ(aAll.at(std::size_t(nStrlen)), L"strlen (string $string): int : PHP");
    QTest::keyClick(LineEditOf(bar.GetSymbolCombo()), Qt::Key_Down);
    Pump(5);
    EXPECT_EQ(bar.GetList().GetSelectedItem(), nStrlen + 1);
    QTest::keyClick(LineEditOf(bar.GetSymbolCombo()), Qt::Key_Up);
    Pump(5);
    EXPECT_EQ(bar.GetList().GetSelectedItem(), nStrlen);
    QTest::keyClick(LineEditOf(bar.GetSymbolCombo()), Qt::Key_Return);
    Pump(5);
    EXPECT_EQ(shell.aOpened, VS{L"https://www.php.net/manual/en/function.strlen.php"});
    EXPECT_EQ(bar.GetSymbolCombo().GetWindowText(), L"strlen (string $string): int : PHP");
    // Opened again: the history holds its caption once.
    bar.OpenEntry(nStrlen);
    EXPECT_EQ(shell.aOpened.size(), 2u);
    EXPECT_EQ(bar.GetSymbolCombo().GetCount(), 1);
    EXPECT_EQ(bar.GetSymbolCombo().GetLBText(0), L"strlen (string $string): int : PHP");
    bar.OpenEntry(-1);
    bar.OpenEntry(int(aAll.size()));
    EXPECT_EQ(shell.aOpened.size(), 2u);

    // The filter keeps one provider's rows; the first item brings every one back, sorted.
    bar.ChooseFilter(1);
    const VS aPhp = Captions(bar);
    ASSERT_FALSE(aPhp.empty());
    EXPECT_TRUE(std::all_of(aPhp.begin(), aPhp.end(), [](const std::wstring& s) { return s.ends_with(L" : PHP"); }));
    EXPECT_EQ(std::size_t(std::count_if(aAll.begin(), aAll.end(), [](const std::wstring& s) { return s.ends_with(L" : PHP"); })),
              aPhp.size());
    EXPECT_EQ(bar.GetList().GetItemCount(), int(aPhp.size()));
    EXPECT_EQ(bar.GetFilter(), 1);
    EXPECT_EQ(bar.GetList().GetTopIndex(), 0) << "the filtered rows start at the old scroll offset";
    bar.ChooseFilter(0);
    EXPECT_EQ(Captions(bar), aAll);
    EXPECT_EQ(bar.GetList().GetItemCount(), int(aAll.size()));
}

TEST_F(HelpIndexBarHost, TopicsSharingACaptionAreOneRowAndOnlySafeAddressesOpen)
{
    CCapturedShell shell;
    Win::CScriptedResponder responder;
    const std::wstring sIndex = m_folder.W() + L"/bar.xml";
    std::ofstream(Win::ToUtf8(sIndex))
        << "<i><topic name=\"Count\" dispname=\"count\" location=\"https://example.org/first\"/>"
           "<topic name=\"count\" dispname=\"count\" location=\"https://example.org/second\"/>"
           "<topic name=\"bad\" dispname=\"bad\" location=\"javascript:alert(1)\"/>"
           "<topic name=\"Zeta\" dispname=\"Zeta\" location=\"https://example.org/zeta\"/>"
           "<topic name=\"alpha\" dispname=\"alpha\" location=\"https://example.org/alpha\"/></i>";
    auto pLens = std::make_shared<CRecordingLens>(sIndex);
    pLens->Init(&Host().Get());

    Win::CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_POPUP | Win::WS_VISIBLE));
    CDynHelpSearchCtrl bar;
    ASSERT_TRUE(bar.Create(&frame));
    bar.Move(0, 0, 300, 500);
    bar.AddHelpSource(pLens);
    // Ordinal order: capitals first.
    EXPECT_EQ(Captions(bar), (VS{L"Zeta : Plugin", L"alpha : Plugin", L"bad : Plugin", L"count : Plugin"}));
    ASSERT_EQ(Keys(*bar.GetEntries().back()), (VS{L"count", L"count"}));
    // A double click on the row opens it, asking with its first key.
    Pump(5);
    const Win::RECT rcRow = bar.GetList().GetItemRect(3);
    ASSERT_LT(rcRow.top, rcRow.bottom) << "the row is not in view";
    bar.GetList().DoubleClickAt(Win::POINT{rcRow.left + 5, (rcRow.top + rcRow.bottom) / 2});
    Pump(5);
    EXPECT_EQ(pLens->aAsked, VS{L"count"});
    ASSERT_EQ(shell.aOpened, VS{L"https://example.org/first"});
    EXPECT_EQ(bar.GetSymbolCombo().GetWindowText(), L"count : Plugin");
    responder.Push(Win::IDOK);
    bar.OpenEntry(2);
    EXPECT_EQ(shell.aOpened.size(), 1u) << "an unsafe address was handed over";
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sText, L"Cannot get help link");

    // A second source merges into the sorted rows; equal captions keep the first source first.
    auto pSecond = std::make_shared<CRecordingLens>(sIndex);
    pSecond->Init(&Host().Get());
    bar.AddHelpSource(pSecond);
    ASSERT_EQ(bar.GetEntries().size(), 8u);
    EXPECT_EQ(bar.GetEntries()[0]->m_pProvider, pLens.get());
    EXPECT_EQ(bar.GetEntries()[1]->m_pProvider, pSecond.get());
    EXPECT_EQ(bar.GetList().GetItemCount(), 8);
    bar.ChooseFilter(2);
    EXPECT_EQ(bar.GetEntries().size(), 4u);
    EXPECT_TRUE(std::all_of(bar.GetEntries().begin(), bar.GetEntries().end(),
                            [&](const auto& p) { return p->m_pProvider == pSecond.get(); }));
    // With the filter on one provider, a provider handed over later adds only its filter item.
    auto pThird = std::make_shared<CRecordingLens>(sIndex);
    pThird->Init(&Host().Get());
    bar.AddHelpSource(pThird);
    EXPECT_EQ(bar.GetEntries().size(), 4u);
    EXPECT_EQ(bar.GetFilterCombo().GetCount(), 4);

    // The filter items of titles.
    for (const auto& [sTitle, sName] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L" : HTML tag", L"HTML"}, {L" : JSObjects", L"JSObjects"}, {L" : PHP", L"PHP"}, {L" : ", L""}, {L"", L""}})
        EXPECT_EQ(CDynHelpSearchCtrl::FilterName(sTitle), sName) << Win::ToUtf8(sTitle);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(HelpIndexBarHost, TabGoesFromTheBoxToTheFilterToTheListAndBack)
{
    Win::CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_POPUP | Win::WS_VISIBLE));
    CDynHelpSearchCtrl bar;
    ASSERT_TRUE(bar.Create(&frame));
    bar.Move(0, 0, 300, 500);
    ASSERT_TRUE(PumpUntil([&] { return bar.HasChildren(); })) << "the painted bar made no boxes";
    QWidget* pTop = frame.GetWidget();
    pTop->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pTop));
    LineEditOf(bar.GetSymbolCombo())->setFocus();
    for (Win::CWnd* pNext : {static_cast<Win::CWnd*>(&bar.GetFilterCombo()), static_cast<Win::CWnd*>(&bar.GetList()),
                             static_cast<Win::CWnd*>(&bar.GetSymbolCombo())})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Pump(5);
        Win::CWnd* pFocus = Win::CWnd::GetFocus();
        EXPECT_TRUE(pFocus == pNext || (pFocus && pNext->IsChild(pFocus)))
            << "focus on " << (pFocus ? pFocus->GetDlgCtrlID() : 999u) << " instead of " << pNext->GetDlgCtrlID();
    }
}

// A provider over a table the test fills, with the title it is given.
class CTableLens : public IHelpLensHandler
{
public:
    CTableLens(std::wstring sTitle, THelpTopics topics) : m_sTitle(std::move(sTitle)), m_topics(std::move(topics)) {}
    void FindTopics(const std::wstring&, std::vector<SHelpPage>&, const std::wstring&) override {}
    std::wstring GetTopicUrl(std::wstring, std::wstring) override { return {}; }
    void Init(QM::SDK::IApplication*) override {}
    const THelpTopics* GetIndex() override { return &m_topics; }
    std::wstring GetTitle() override { return m_sTitle; }
    bool IsCurrentLanguage() override { return false; }

private:
    std::wstring m_sTitle;
    THelpTopics m_topics;
};

// Sources handed over at random moments, filters chosen and prefixes typed between them, each
// step checked against rows rebuilt from scratch: the chosen sources' topics grouped by caption,
// ordered by caption with the earlier source first among equals.
TEST_F(HelpIndexBarHost, SeededSourcesFiltersAndPrefixesKeepTheRowsOfAModel)
{
    Win::CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_POPUP | Win::WS_VISIBLE));
    for (const unsigned nSeed : {1u, 7u, 2024u})
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int n) { return int(random() % unsigned(n)); };
        CDynHelpSearchCtrl bar;
        ASSERT_TRUE(bar.Create(&frame));
        bar.Move(0, 0, 300, 500);
        // The bar is painted, and so makes its boxes, at a step of its own: what it took in
        // before must show in them as if they had been there from the start.
        const int nPaintAt = Pick(60);
        std::vector<std::shared_ptr<CTableLens>> aSources;
        // Short words after stems that many share, as a class's members share its name: captions
        // that differ only far in, or where one display ends; blanks and colons as the titles
        // have them, a letter past ASCII and one past the 16-bit range.
        const std::wstring sLetters = L"abAB_- :\u00c9\U0001F600";
        const std::vector<std::wstring> aStems{L"", L"", L"ab", L"HTMLInput", L"HTMLInputElement."};
        auto Word = [&]
        {
            std::wstring s;
            for (int n = 1 + Pick(3); n > 0; --n)
                s += sLetters[std::size_t(Pick(int(sLetters.size())))];
            return s;
        };
        int nFilter = -1;
        for (int nStep = 0; nStep < 120; ++nStep)
        {
            SCOPED_TRACE(nStep);
            if (nStep == nPaintAt)
            {
                ASSERT_TRUE(PumpUntil([&] { return bar.HasChildren(); })) << "the painted bar made no boxes";
            }
            const int nWhat = Pick(10);
            if (nWhat < 3 || aSources.empty())
            {
                THelpTopics topics;
                // Now and then a source with a character beyond Unicode's range in its texts.
                const bool bBeyond = Pick(6) == 0;
                for (int n = Pick(12); n > 0; --n)
                {
                    std::wstring sDisplay = aStems[std::size_t(Pick(int(aStems.size())))] + Word();
                    if (bBeyond && Pick(2) == 0)
                        sDisplay.insert(std::size_t(Pick(int(sDisplay.size()) + 1)), 1, wchar_t(0x7FFFFFF0));
                    topics.emplace(Lowered(Word()), SHelpTopic{sDisplay, {}});
                }
                // Titles repeat now and then: equal captions of two sources.
                aSources.push_back(std::make_shared<CTableLens>(L" : " + std::wstring(1, wchar_t(L'P' + Pick(3))), topics));
                bar.AddHelpSource(aSources.back());
            }
            else if (nWhat < 6)
            {
                nFilter = Pick(int(aSources.size()) + 1);
                bar.ChooseFilter(nFilter);
            }
            else
            {
                const std::wstring sPrefix =
                    Lowered(aStems[std::size_t(Pick(int(aStems.size())))] + Word()).substr(0, std::size_t(Pick(20)));
                bar.SelectByPrefix(sPrefix);
                if (bar.HasChildren())
                {
                    EXPECT_EQ(bar.GetList().GetSelectedItem(), FirstStartingWith(bar, sPrefix)) << Win::ToUtf8(sPrefix);
                }
                continue;
            }
            // The model: which sources the rows come from (with a filter on one source, one handed
            // over after the choice adds none), then their rows.
            std::vector<std::size_t> aChosen;
            for (std::size_t i = 0; i < aSources.size(); ++i)
                if (nFilter <= 0 || std::size_t(nFilter - 1) == i)
                    aChosen.push_back(i);
            struct SRow
            {
                std::wstring sCaption;
                std::size_t nSource;
                VS aKeys;
            };
            std::vector<SRow> aModel;
            for (const std::size_t i : aChosen)
            {
                std::vector<SRow> aOwn;
                for (const auto& [sKey, topic] : *aSources[i]->GetIndex())
                {
                    const std::wstring sCaption = topic.m_sDisplay + aSources[i]->GetTitle();
                    auto it = std::find_if(aOwn.begin(), aOwn.end(), [&](const SRow& r) { return r.sCaption == sCaption; });
                    if (it == aOwn.end())
                        aOwn.push_back(SRow{sCaption, i, {sKey}});
                    else
                        it->aKeys.push_back(sKey);
                }
                aModel.insert(aModel.end(), aOwn.begin(), aOwn.end());
            }
            std::stable_sort(aModel.begin(), aModel.end(),
                             [](const SRow& a, const SRow& b) { return a.sCaption < b.sCaption; });
            const auto& aRows = bar.GetEntries();
            ASSERT_EQ(aRows.size(), aModel.size()) << "filter " << nFilter;
            for (std::size_t i = 0; i < aRows.size(); ++i)
            {
                ASSERT_EQ(aRows[i]->GetCaption(), aModel[i].sCaption) << "row " << i;
                ASSERT_EQ(aRows[i]->m_pProvider, aSources[aModel[i].nSource].get()) << "row " << i;
                ASSERT_EQ(Keys(*aRows[i]), aModel[i].aKeys) << "row " << i;
            }
            ASSERT_EQ(bar.HasChildren(), nStep >= nPaintAt) << "boxes made before the bar was painted";
            if (bar.HasChildren())
            {
                EXPECT_EQ(bar.GetList().GetItemCount(), int(aRows.size()));
                ASSERT_EQ(bar.GetFilterCombo().GetCount(), int(aSources.size()) + 1);
                EXPECT_EQ(bar.GetFilterCombo().GetCurSel(), std::max(nFilter, 0));
                for (std::size_t i = 0; i < aSources.size(); ++i)
                    EXPECT_EQ(bar.GetFilterCombo().GetLBText(int(i) + 1), CDynHelpSearchCtrl::FilterName(aSources[i]->GetTitle()));
            }
        }
    }
}

TEST_F(HelpIndexBarHost, ThePanesItemsShowTheModulesFourPictures)
{
    const CHelpLensCtrl& pane = Component()->GetPane();
    ASSERT_TRUE(pane.GetImages().IsCreated()) << "bitmap 40000 of HelpLens.so was not found";
    EXPECT_EQ(pane.GetImages().GetImageCount(), 4);
    int cx = 0, cy = 0;
    ASSERT_TRUE(pane.GetImages().GetIconSize(&cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(pane.GetItemImage(pane.GetRootGroup()), CHelpLensCtrl::kGroupOpen);
}

} // namespace
