// The help component HelpLens.so in the running program, offscreen: its commands in the menus,
// the loader that hands each provider over to the user-interface thread, one search per pause
// of the caret, the symbol at the caret, F1's page or choice, and the IDE's own help pages.

#include "tests/integration/helplens/HelpLensHost.h"

#include "HelpLens/Components/HelpLensCtrl.h"
#include "HelpLens/Components/SelectHelpPagesDlg.h"
#include "Lib/testing/MenuItems.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"
#include "Win/Shell.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>

#include <atomic>
#include <mutex>
#include <random>
#include <chrono>
#include <thread>

namespace
{

using namespace HelpLensTest;

// The captions of a menu's entries without their shortcuts.
VS Captions(const VS& aEntries)
{
    VS a;
    for (const std::wstring& s : aEntries)
        a.push_back(s.substr(0, s.find(L'\t')));
    return a;
}

VS PaneCaptions()
{
    CHelpLensCtrl& pane = Component()->GetPane();
    VS a;
    for (Win::HTREEITEM h = pane.GetChildItem(pane.GetRootGroup()); h; h = pane.GetNextSiblingItem(h))
        a.push_back(pane.GetItemText(h));
    return a;
}

// The captions PHP's provider gave.
VS OfPhp(const VS& aCaptions)
{
    VS a;
    for (const std::wstring& s : aCaptions)
        if (s.ends_with(L" : PHP"))
            a.push_back(s);
    return a;
}

class CIndexBarProbe : public IHelpIndexBar
{
public:
    void AddHelpSource(const std::shared_ptr<IHelpLensHandler>& pProvider) override
    {
        aTitles.push_back(pProvider->GetTitle());
        aOnUiThread.push_back(Win::IsUIThread());
    }
    VS aTitles;
    std::vector<bool> aOnUiThread;
};

class HelpLensManagerHost : public HelpLensHost
{
};

TEST_F(HelpLensManagerHost, TheComponentPutsItsCommandsAtTheEndOfHelpAndOfTheEditorsMenu)
{
    auto pFace = std::dynamic_pointer_cast<IHelpLensComponent>(Host().Get().GetComponent(L"IHelpLensComponent"));
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->GetHelpLensManager(), static_cast<IHelpLensManager*>(&Manager()));
    EXPECT_EQ(pFace->GetHelpLensCtrl(), static_cast<IHelpLensCtrl*>(&Component()->GetPane()));
    EXPECT_NE(Component()->GetPaneBar(), nullptr) << "the pane is docked";

    QMenu* pHelp = HostTest::TopMenu(Host(), QStringLiteral("&Help"));
    ASSERT_NE(pHelp, nullptr);
    VS aEntries = Captions(QM::Testing::MenuEntries(pHelp));
    ASSERT_GE(aEntries.size(), 3u);
    EXPECT_EQ(VS(aEntries.end() - 3, aEntries.end()), (VS{L"Context Help", L"&Help", L"Help for plug-ins"}));
    // Greyed while no document is open.
    QAction* pContext = nullptr;
    for (QAction* pAction : pHelp->actions())
        if (pAction->text().startsWith(QStringLiteral("Context Help")))
            pContext = pAction;
    ASSERT_NE(pContext, nullptr);
    EXPECT_TRUE(pContext->text().endsWith(QStringLiteral("F1"))) << pContext->text().toStdString();
    EXPECT_FALSE(pContext->isEnabled());

    QM::SDK::IDocument* pDocument = Open(L"menu.php", "<?php\necho 1;\n");
    ASSERT_NE(pDocument, nullptr);
    // With a document the frame shows its document menu: "Context Help" is there too, enabled.
    pHelp = HostTest::TopMenu(Host(), QStringLiteral("&Help"));
    ASSERT_NE(pHelp, nullptr);
    aEntries = Captions(QM::Testing::MenuEntries(pHelp));
    ASSERT_GE(aEntries.size(), 3u);
    EXPECT_EQ(VS(aEntries.end() - 3, aEntries.end()), (VS{L"Context Help", L"&Help", L"Help for plug-ins"}));
    pContext = QM::Testing::MenuEntry(pHelp, pContext->text());
    ASSERT_NE(pContext, nullptr);
    EXPECT_TRUE(pContext->isEnabled());
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
    ASSERT_NE(pView, nullptr);
    QWidget* pWidget = pView->GetWidget();
    // In the text, right of the margins.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(150, 10), pWidget->mapToGlobal(QPoint(150, 10)));
    QApplication::sendEvent(pWidget, &event);
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pPopup, nullptr);
    ASSERT_FALSE(pPopup->actions().isEmpty());
    EXPECT_EQ(pPopup->actions().back()->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("Context Help"));
    pPopup->close();
    Pump(5);
}

TEST_F(HelpLensManagerHost, TheLoaderHandsEveryProviderOverWithItsSettingsOnTheWebSite)
{
    for (CBuiltInHelpLens* pLens : Providers().All())
    {
        EXPECT_TRUE(Manager().IsSearchable(pLens)) << Win::ToUtf8(pLens->GetTitle());
        EXPECT_FALSE(pLens->GetIndex()->empty()) << Win::ToUtf8(pLens->GetTitle());
    }
    for (const wchar_t* pszTitle : {L"PHP", L"HTML", L"CSS", L"Java Script", L"MySQL"})
    {
        QM::SDK::IHelpSettings* pSettings = Host().Get().GetASManager()->GetHelpSettings(pszTitle);
        ASSERT_NE(pSettings, nullptr) << Win::ToUtf8(pszTitle);
        EXPECT_EQ(pSettings->GetSource(), QM::SDK::kHelpSourceWeb) << Win::ToUtf8(pszTitle);
    }
}

// The titles a manager's loader read, in the order it read them (the hook runs on its thread).
struct SReadLog
{
    void Hook(CHelpLensManager& manager)
    {
        manager.SetBeforeLoadHook(
            [this](IHelpLensHandler* p)
            {
                const std::lock_guard lock(mutex);
                aTitles.push_back(p->GetTitle().substr(3));
            });
    }
    VS Sorted()
    {
        const std::lock_guard lock(mutex);
        VS a = aTitles;
        std::sort(a.begin(), a.end());
        return a;
    }
    std::mutex mutex;
    VS aTitles;
};

bool Idle(CHelpLensManager& manager, const VS& aTitles)
{
    for (const auto& p : manager.GetProviders())
    {
        const bool bWanted = std::find(aTitles.begin(), aTitles.end(), p->GetTitle().substr(3)) != aTitles.end();
        if (bWanted && !manager.IsSearchable(p.get()))
            return false;
    }
    return !manager.IsLoading();
}

VS SortedCopy(VS a)
{
    std::sort(a.begin(), a.end());
    return a;
}

// A start that opens no file reads none of the indexes (some 15 MB of tables), nor does a text
// view by itself: a search reads those of the language at the caret (a PHP file's PHP and MySQL,
// not the three JavaScript ones), each once, and the index bar or WantIndexes all the others.
TEST_F(HelpLensManagerHost, AnIndexIsReadOnceASearchInItsLanguageOrTheIndexBarWantsIt)
{
    EXPECT_TRUE(Providers().bNoneReadBeforeAView) << "the program read help indexes with no file open";
    struct SCase
    {
        const wchar_t* pszFile;
        const char* pszText;
        const wchar_t* pszAt;
        VS aRead;
    };
    const SCase cases[] = {
        {L"wanted.php", "<?php\n$n = strlen($s);\n", L"strlen", {L"MySQL", L"PHP"}},
        {L"wanted.css", "body {\n    color: red;\n}\n", L"color", {L"CSS", L"SCSS"}},
        {L"wanted.js", "document.write(1);\n", L"write", {L"JSObjects", L"JavaScript", L"Node.js"}},
        {L"wanted.html", "<html>\n<body>\n<table border=\"1\"></table>\n</body>\n</html>\n", L"border", {L"HTML tag"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszFile));
        QM::SDK::IDocument* pDocument = Open(c.pszFile, c.pszText);
        ASSERT_NE(pDocument, nullptr);
        CaretAt(pDocument, c.pszAt, 0, 1);
        ASSERT_EQ(SortedCopy(Current()), c.aRead) << "the program's own providers at the caret";
        CHelpLensManager manager(&Host().Get());
        SReadLog log;
        log.Hook(manager);
        manager.Start(&Host().Get(), nullptr, nullptr);
        // A view's caret moving searches only once it pauses; watching it reads nothing.
        manager.WatchView(pDocument->GetActiveView());
        Pump(100);
        EXPECT_FALSE(manager.IsLoading());
        EXPECT_EQ(log.Sorted(), VS{});
        for (const auto& pProvider : manager.GetProviders())
        {
            EXPECT_FALSE(manager.IsSearchable(pProvider.get())) << Win::ToUtf8(pProvider->GetTitle());
            EXPECT_FALSE(manager.IsAskedFor(pProvider.get())) << Win::ToUtf8(pProvider->GetTitle());
        }
        // Its settings are listed all the same.
        EXPECT_NE(Host().Get().GetASManager()->GetHelpSettings(L"PHP"), nullptr);

        // The first search finds nothing yet and asks for the caret's providers.
        EXPECT_EQ(manager.FindPages().size(), 0u);
        ASSERT_TRUE(PumpUntil([&] { return Idle(manager, c.aRead); }, 20000));
        Pump(50);
        EXPECT_EQ(log.Sorted(), c.aRead);
        for (const auto& pProvider : manager.GetProviders())
        {
            const std::wstring sTitle = pProvider->GetTitle().substr(3);
            const bool bRead = std::find(c.aRead.begin(), c.aRead.end(), sTitle) != c.aRead.end();
            EXPECT_EQ(manager.IsSearchable(pProvider.get()), bRead) << Win::ToUtf8(sTitle);
            EXPECT_EQ(manager.IsAskedFor(pProvider.get()), bRead) << Win::ToUtf8(sTitle);
        }
        // Now it answers, and searching again reads nothing again.
        EXPECT_FALSE(manager.FindPages().empty());
        Pump(50);
        EXPECT_FALSE(manager.IsLoading());
        EXPECT_EQ(log.Sorted(), c.aRead);
        // Every index wanted: the others are read, each once.
        manager.WantIndexes();
        const VS aAll{L"CSS", L"HTML tag", L"JSObjects", L"JavaScript", L"MySQL", L"Node.js", L"PHP", L"SCSS"};
        ASSERT_TRUE(PumpUntil([&] { return Idle(manager, aAll); }, 20000));
        manager.FindPages();
        Pump(50);
        EXPECT_EQ(log.Sorted(), aAll);
        pDocument->Close();
        Pump(5);
    }
    // An index bar that wants its rows at once reads them all with no search.
    {
        CHelpLensManager manager(&Host().Get());
        SReadLog log;
        log.Hook(manager);
        CIndexBarProbe bar;
        manager.Start(&Host().Get(), &bar, nullptr);
        const auto& aAll = manager.GetProviders();
        ASSERT_TRUE(PumpUntil(
            [&] { return std::all_of(aAll.begin(), aAll.end(), [&](const auto& p) { return manager.IsSearchable(p.get()); }); },
            20000));
        ASSERT_TRUE(PumpUntil([&] { return !manager.IsLoading(); }, 10000));
        EXPECT_EQ(log.Sorted().size(), 8u);
        EXPECT_EQ(bar.aTitles.size(), 8u);
    }
}

// F1 and the pane's search before the caret's index has been read: F1 opens the page once it has
// been (one answer, never one made without it), the pane shows it then.
TEST_F(HelpLensManagerHost, ASearchThatMetAnUnreadIndexAnswersOnceItHasBeenRead)
{
    QM::SDK::IDocument* pDocument = Open(L"early.php", "<?php\n$n = strlen($s);\n");
    ASSERT_NE(pDocument, nullptr);
    CaretAt(pDocument, L"strlen", 0, 2);
    const VS aStrlen{L"strlen (string $string): int : PHP"};
    {
        CHelpLensManager manager(&Host().Get());
        std::vector<VS> aAnswers;
        manager.SetPagesHandler(
            [&](const std::vector<SHelpPage>& aPages)
            {
                VS a;
                for (const SHelpPage& page : aPages)
                    a.push_back(page.m_sCaption);
                aAnswers.push_back(a);
            });
        manager.Start(&Host().Get(), nullptr, nullptr);
        manager.ShowContextHelp();
        EXPECT_TRUE(aAnswers.empty()) << "answered before PHP's index was read";
        ASSERT_TRUE(PumpUntil([&] { return !aAnswers.empty(); }, 20000));
        Pump(100);
        ASSERT_EQ(aAnswers.size(), 1u);
        EXPECT_EQ(OfPhp(aAnswers[0]), aStrlen);
        EXPECT_EQ(manager.GetSearchCount(), 1) << "one F1, one search however often it ran";
        // Read now: the next F1 answers at once.
        manager.ShowContextHelp();
        ASSERT_EQ(aAnswers.size(), 2u);
        EXPECT_EQ(aAnswers[1], aAnswers[0]);
        EXPECT_EQ(manager.GetSearchCount(), 2);
    }
    {
        // The program's own pane, shown by a manager of the test's own, once the program's own
        // search after the caret's pause is over (it fills the same pane).
        Pump(700);
        CHelpLensManager manager(&Host().Get());
        CHelpLensCtrl& pane = Component()->GetPane();
        pane.ShowTopics({});
        manager.Start(&Host().Get(), nullptr, &pane);
        manager.UpdateHelp();
        EXPECT_EQ(OfPhp(PaneCaptions()), VS{});
        ASSERT_TRUE(PumpUntil([&] { return OfPhp(PaneCaptions()) == aStrlen; }, 20000));
        ASSERT_TRUE(PumpUntil([&] { return !manager.IsLoading(); }, 10000));
        EXPECT_EQ(manager.GetSearchCount(), 1);
    }
    // F1 raises with no document as before, and a later F1 replaces one still waiting.
    {
        CHelpLensManager manager(&Host().Get());
        int nAnswers = 0;
        manager.SetPagesHandler([&](const std::vector<SHelpPage>&) { ++nAnswers; });
        manager.Start(&Host().Get(), nullptr, nullptr);
        manager.ShowContextHelp();
        manager.ShowContextHelp();
        ASSERT_TRUE(PumpUntil([&] { return nAnswers > 0; }, 20000));
        ASSERT_TRUE(PumpUntil([&] { return !manager.IsLoading(); }, 10000));
        Pump(100);
        EXPECT_EQ(nAnswers, 1);
        pDocument->Close();
        Pump(5);
        EXPECT_ANY_THROW(manager.ShowContextHelp());
        EXPECT_EQ(nAnswers, 1);
    }
}

// Providers of the test's own whose language is current when the test says: searches, F1s and
// WantIndexes in any order, with the loader read some times to its end and some not, against a
// model of what has been asked for. Every provider asked for is read once; F1 answers once for
// the last of its presses, and never with a current provider left out.
TEST_F(HelpLensManagerHost, SearchesInAnyOrderReadWhatTheyAskForOnceAndF1NeverAnswersWithoutIt)
{
    class CFakeLens : public IHelpLensHandler
    {
    public:
        explicit CFakeLens(std::wstring sTitle) : m_sTitle(std::move(sTitle)) {}
        void FindTopics(const std::wstring&, std::vector<SHelpPage>& pages, const std::wstring&) override
        {
            EXPECT_TRUE(bRead.load()) << "searched before it was read";
            pages.push_back({m_sTitle, {}});
        }
        std::wstring GetTopicUrl(std::wstring, std::wstring) override { return {}; }
        void Init(QM::SDK::IApplication*) override
        {
            ++nInits;
            std::this_thread::sleep_for(std::chrono::milliseconds(nInits % 3));
            bRead = true;
        }
        const THelpTopics* GetIndex() override { return &m_topics; }
        std::wstring GetTitle() override { return m_sTitle; }
        bool IsCurrentLanguage() override { return bCurrent; }

        bool bCurrent = false;
        std::atomic<bool> bRead{false};
        std::atomic<int> nInits{0};

    private:
        std::wstring m_sTitle;
        THelpTopics m_topics;
    };

    QM::SDK::IDocument* pDocument = Open(L"random.php", "<?php\n$n = 1;\n");
    ASSERT_NE(pDocument, nullptr);
    std::mt19937 random(20270103);
    for (int nRound = 0; nRound < 6; ++nRound)
    {
        SCOPED_TRACE(nRound);
        CHelpLensManager manager(&Host().Get());
        // The built-in providers come first; the test's own after them, as a plug-in's do.
        std::vector<std::shared_ptr<CFakeLens>> aLenses;
        for (int i = 0; i < 6; ++i)
        {
            aLenses.push_back(std::make_shared<CFakeLens>(L" : Fake" + std::to_wstring(i)));
            manager.AddHandler(aLenses.back());
        }
        const auto CurrentTitles = [&]
        {
            VS a;
            for (const auto& p : aLenses)
                if (p->bCurrent)
                    a.push_back(p->GetTitle());
            return a;
        };
        int nPresses = 0;
        std::vector<int> aAnswered; // the press each answer was for
        int nLastPress = 0;
        manager.SetPagesHandler(
            [&](const std::vector<SHelpPage>& aPages)
            {
                aAnswered.push_back(nLastPress);
                VS aFake;
                for (const SHelpPage& page : aPages)
                    if (page.m_sCaption.starts_with(L" : Fake"))
                        aFake.push_back(page.m_sCaption);
                EXPECT_EQ(aFake, CurrentTitles()) << "an answer without a current provider";
            });
        manager.Start(&Host().Get(), nullptr, nullptr);
        std::vector<bool> aModelAsked(aLenses.size(), false);
        bool bAllWanted = false;
        for (int nStep = 0; nStep < 60; ++nStep)
        {
            const int nOp = static_cast<int>(random() % 10);
            if (nOp < 6)
            {
                for (const auto& p : aLenses)
                    p->bCurrent = random() % 4 == 0;
                for (std::size_t i = 0; i < aLenses.size(); ++i)
                    if (aLenses[i]->bCurrent)
                        aModelAsked[i] = true;
                if (nOp < 3)
                {
                    nLastPress = ++nPresses;
                    manager.ShowContextHelp();
                }
                else if (nOp < 5)
                    manager.UpdateHelp();
                else
                    manager.FindPages();
            }
            else if (nOp == 6 && random() % 4 == 0)
            {
                bAllWanted = true;
                manager.WantIndexes();
            }
            else
                Pump(static_cast<int>(random() % 8));
            for (std::size_t i = 0; i < aLenses.size(); ++i)
                ASSERT_EQ(manager.IsAskedFor(aLenses[i].get()), bAllWanted || aModelAsked[i])
                    << "step " << nStep << " provider " << i;
        }
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                for (std::size_t i = 0; i < aLenses.size(); ++i)
                    if ((bAllWanted || aModelAsked[i]) && !manager.IsSearchable(aLenses[i].get()))
                        return false;
                return !manager.IsLoading();
            },
            20000));
        Pump(20);
        for (std::size_t i = 0; i < aLenses.size(); ++i)
        {
            const bool bAsked = bAllWanted || aModelAsked[i];
            EXPECT_EQ(aLenses[i]->nInits.load(), bAsked ? 1 : 0) << "provider " << i;
            EXPECT_EQ(manager.IsSearchable(aLenses[i].get()), bAsked) << "provider " << i;
        }
        // No press answered twice, the answers in the order of the presses, the last one answered.
        for (std::size_t k = 1; k < aAnswered.size(); ++k)
            EXPECT_LT(aAnswered[k - 1], aAnswered[k]);
        if (nPresses > 0)
        {
            ASSERT_FALSE(aAnswered.empty());
            EXPECT_EQ(aAnswered.back(), nPresses);
        }
    }
    pDocument->Close();
    Pump(5);
}

TEST_F(HelpLensManagerHost, TypingRunsOneSearchHalfASecondAfterTheLastKeyAndClosingCancelsIt)
{
    QM::SDK::IDocument* pDocument = Open(L"typed.php", "<?php\n\n");
    ASSERT_NE(pDocument, nullptr);
    CaretAt(pDocument, L"\n\n", 0, 1);
    Pump(700);
    const int nBefore = Manager().GetSearchCount();
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
    ASSERT_NE(pView, nullptr);
    // Keys 150 ms apart for over a second: the countdown restarts at each.
    for (const char ch : std::string("strlen"))
    {
        QTest::keyClick(pView->GetWidget(), ch);
        Pump(150);
        EXPECT_EQ(Manager().GetSearchCount(), nBefore) << "searched while typing, at '" << ch << "'";
    }
    ASSERT_TRUE(PumpUntil([&] { return Manager().GetSearchCount() > nBefore; }, 3000));
    Pump(700);
    EXPECT_EQ(Manager().GetSearchCount(), nBefore + 1);
    // PHP's own topic of the word; a plug-in's index may add a class's method of that name.
    EXPECT_EQ(OfPhp(PaneCaptions()), VS{L"strlen (string $string): int : PHP"});
    VS aPhpAddresses;
    for (const SHelpPage& page : Component()->GetPane().GetPages())
        if (page.m_sCaption.ends_with(L" : PHP"))
            aPhpAddresses.push_back(page.m_sAddress);
    EXPECT_EQ(aPhpAddresses, VS{L"https://www.php.net/manual/en/function.strlen.php"});

    // A key, then the document closes before the pause is over: no search follows.
    QTest::keyClick(pView->GetWidget(), Qt::Key_Semicolon);
    const int nTyped = Manager().GetSearchCount();
    pDocument->Save();
    ASSERT_TRUE(pDocument->Close());
    Pump(900);
    EXPECT_EQ(Manager().GetSearchCount(), nTyped);
}

TEST_F(HelpLensManagerHost, TheSymbolIsTheSelectionOrTheWordWithItsAreasCharacters)
{
    struct SCase
    {
        const wchar_t* pszFile;
        const char* pszText;
        const wchar_t* pszAt;
        int nInto;
        int nSelect; // characters selected from there; 0: the caret alone
        const wchar_t* pszSymbol;
    };
    const SCase cases[] = {
        {L"sym.css", "p {\n    margin-top: 0;\n}\n", L"top", 1, 0, L"margin-top"},
        {L"sym1.php", "<?php\n$count = 1;\n", L"count", 0, 0, L"count"},
        {L"sym2.php", "<?php\n$count = 1;\n", L"count", 3, 0, L"count"},
        {L"sym3.php", "<?php\n// foo bar baz\n", L"foo bar", 0, 7, L"foo bar"},
        {L"sym4.css", "a {\n    color: red;\n}\n", L"color", 0, 0, L"color"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszFile));
        QM::SDK::IDocument* pDocument = Open(c.pszFile, c.pszText);
        ASSERT_NE(pDocument, nullptr);
        CaretAt(pDocument, c.pszAt, 0, c.nInto);
        if (c.nSelect > 0)
        {
            QM::Editor::ISelection* pSelection = Edit(pDocument)->GetTextProcessor()->GetSelection();
            QM::Editor::SViewRange sel = pSelection->GetSel();
            for (int i = 0; i < c.nSelect; ++i)
                ++sel.end;
            pSelection->SetSel(sel, true);
        }
        EXPECT_EQ(Manager().GetSymbolAtCaret(), c.pszSymbol);
    }
    // At the end of the line the word before the caret is the symbol; in the virtual space past
    // the end there is none.
    {
        QM::SDK::IDocument* pDocument = Open(L"virtual.php", "<?php\nstrlen\n");
        ASSERT_NE(pDocument, nullptr);
        QM::Editor::IViewEdit* pEdit = Edit(pDocument);
        for (const auto& [nColumn, sSymbol] : std::vector<std::pair<int, std::wstring>>{{6, L"strlen"}, {10, L""}})
        {
            QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
            at.SetPos(nColumn, 1);
            pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
            Pump(5);
            ASSERT_EQ(pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().x, nColumn);
            EXPECT_EQ(Manager().GetSymbolAtCaret(), sSymbol) << "column " << nColumn;
        }
    }
    // Without a document there is no symbol, and nothing raises.
    Host().Get().GetDocManager()->CloseAll()->Close();
    Pump(5);
    EXPECT_EQ(Manager().GetSymbolAtCaret(), L"");
}

TEST_F(HelpLensManagerHost, F1OpensTheOnePageOrOffersTheChoiceSortedByCaption)
{
    CCapturedShell shell;
    Win::CScriptedResponder responder;
    QM::SDK::IDocument* pDocument = Open(L"f1.php", "<?php\n$n = strlen($s) + count($a);\n");
    ASSERT_NE(pDocument, nullptr);

    // A manager holding the built-in providers alone, so that the word has one page whatever a
    // plug-in's index also answers for it.
    CaretAt(pDocument, L"strlen", 0, 3);
    {
        CHelpLensManager builtIn(&Host().Get());
        builtIn.Start(&Host().Get(), nullptr, nullptr);
        builtIn.WantIndexes();
        const auto& aAll = builtIn.GetProviders();
        ASSERT_TRUE(PumpUntil(
            [&] { return std::all_of(aAll.begin(), aAll.end(), [&](const auto& p) { return builtIn.IsSearchable(p.get()); }); },
            20000)) << "the built-in indexes were not read";
        ASSERT_TRUE(PumpUntil([&] { return !builtIn.IsLoading(); }, 10000)) << "the loader did not end";
        builtIn.ShowContextHelp();
    }
    EXPECT_EQ(shell.aOpened, VS{L"https://www.php.net/manual/en/function.strlen.php"});
    EXPECT_TRUE(responder.GetRequests().empty()) << "one page opens without a dialog";

    // 'count' is a function and the method of several classes: the dialog lists them sorted,
    // each line with its own page; Cancel opens nothing, OK the selected line's page.
    shell.aOpened.clear();
    CaretAt(pDocument, L"count", 0, 2);
    const std::vector<SHelpPage> aPages = Manager().FindPages();
    ASSERT_GE(aPages.size(), 2u);
    VS aLines;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<CSelectHelpPagesDlg*>(request.pDialog);
            if (!pDialog || !pDialog->GetList())
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            // Each line keeps its own page as the list sorts them.
            for (int i = 0; i < pDialog->GetList()->GetCount(); ++i)
            {
                aLines.push_back(pDialog->GetList()->GetText(i));
                const SHelpPage* pPage = pDialog->GetLinePage(i);
                EXPECT_TRUE(pPage && pPage->m_sCaption == aLines.back()) << Win::ToUtf8(aLines.back());
            }
            pDialog->ClickButton(Win::IDCANCEL);
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    Manager().ShowContextHelp();
    EXPECT_EQ(aLines.size(), aPages.size());
    // The list box sorts as the user reads, without regard to letter case.
    VS aLower;
    for (const std::wstring& sLine : aLines)
        aLower.push_back(Win::ToLowerCase(sLine));
    EXPECT_TRUE(std::is_sorted(aLower.begin(), aLower.end())) << Win::ToUtf8(aLines.front());
    EXPECT_NE(aLines, [&] { VS a; for (const SHelpPage& p : aPages) a.push_back(p.m_sCaption); return a; }())
        << "the search's order, not sorted";
    EXPECT_TRUE(shell.aOpened.empty());

    std::wstring sChosen;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<CSelectHelpPagesDlg*>(request.pDialog);
            if (!pDialog || !pDialog->GetList())
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            pDialog->GetList()->SetCurSel(1);
            sChosen = pDialog->GetLinePage(1)->m_sAddress;
            pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    Manager().ShowContextHelp();
    ASSERT_FALSE(sChosen.empty());
    EXPECT_EQ(shell.aOpened, VS{sChosen});
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(HelpLensManagerHost, TheOwnHelpPagesOpenFromTheProgramFolderAndOnlySafeAddressesOpen)
{
    CCapturedShell shell;
    Win::CScriptedResponder responder;
    // Whatever the current document, the pages of the program folder.
    ASSERT_NE(Open(L"elsewhere.php", "<?php\n"), nullptr);
    CProgramHelpCmd(&Host().Get()).Execute(0);
    CPluginHelpCmd().Execute(0);
    const std::wstring sData = Win::GetProgramFolder() + L"/Data/Help/";
    EXPECT_EQ(shell.aOpened, (VS{sData + L"index.html", sData + L"plugins.html"}));
    EXPECT_TRUE(Win::FileExists(sData + L"index.html"));
    EXPECT_TRUE(Win::FileExists(sData + L"plugins.html"));

    // What a page of the pane may hand over, and what gives "Cannot get help link".
    shell.aOpened.clear();
    const std::wstring sOwn = L"file://" + sData + L"index.html";
    for (const std::wstring& s : VS{L"https://www.php.net/manual/en/function.strlen.php", L"http://example.org/a", sOwn})
        EXPECT_TRUE(OpenHelpPage(s)) << Win::ToUtf8(s);
    for (const std::wstring& s :
         VS{L"", L"javascript:alert(1)", L"file:///etc/passwd", L"file://" + sData + L"../../etc/passwd",
            L"https://example.org/a b", L"--help", L"mk:@MSITStore:/x.chm::/a.htm", L"https://"})
    {
        responder.Push(Win::IDOK);
        EXPECT_FALSE(OpenHelpPage(s)) << Win::ToUtf8(s);
    }
    EXPECT_EQ(shell.aOpened, (VS{L"https://www.php.net/manual/en/function.strlen.php", L"http://example.org/a", sOwn}));
    ASSERT_EQ(responder.GetRequests().size(), 8u);
    EXPECT_EQ(responder.GetRequests().front().sText, L"Cannot get help link");

    // The pane: a page with an empty address says so; a click on "Help" folds it, pages or not.
    CHelpLensCtrl& pane = Component()->GetPane();
    const std::vector<SHelpPage> aKept = pane.GetPages();
    pane.ShowTopics({SHelpPage{L"nowhere : Test", L""}});
    responder.Push(Win::IDOK);
    pane.ClickItem(pane.GetChildItem(pane.GetRootGroup()));
    EXPECT_EQ(responder.GetRequests().back().sText, L"Cannot get help link");
    pane.ShowTopics({});
    EXPECT_EQ(pane.GetItemImage(pane.GetRootGroup()), CHelpLensCtrl::kGroupOpen);
    pane.ClickItem(pane.GetRootGroup());
    EXPECT_EQ(pane.GetItemImage(pane.GetRootGroup()), CHelpLensCtrl::kGroupClosed);
    pane.ClickItem(pane.GetRootGroup());
    EXPECT_EQ(pane.GetItemImage(pane.GetRootGroup()), CHelpLensCtrl::kGroupOpen);
    pane.ShowTopics(aKept);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(HelpLensManagerHost, ProvidersAreSearchedOnlyAfterTheirHandOverAndAMissingIndexIsToldOnce)
{
    Win::CScriptedResponder responder;
    std::vector<bool> aBoxOnUiThread;
    responder.PushHandler(
        [&](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
        {
            aBoxOnUiThread.push_back(Win::IsUIThread());
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    QM::SDK::IDocument* pDocument = Open(L"loading.php", "<?php\nstrlen($s);\n");
    ASSERT_NE(pDocument, nullptr);
    CaretAt(pDocument, L"strlen", 0, 2);

    // A manager of the test's own with a plug-in's provider over a missing index, added before
    // Start; the loader waits before that provider until the test lets it go on.
    CHelpLensManager manager(&Host().Get());
    auto pMissing = std::make_shared<CPluginLens>(m_folder.W() + L"/no-such-index.xml");
    manager.AddHandler(pMissing);
    std::atomic<bool> bRelease{false};
    manager.SetBeforeLoadHook(
        [&](IHelpLensHandler* p)
        {
            while (p == pMissing.get() && !bRelease)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    CIndexBarProbe bar;
    manager.Start(&Host().Get(), &bar, nullptr);
    EXPECT_TRUE(manager.IsLoading());
    ASSERT_TRUE(PumpUntil([&] { return bar.aTitles.size() == 8; }, 20000));
    EXPECT_FALSE(manager.IsSearchable(pMissing.get()));
    manager.FindPages();
    EXPECT_EQ(pMissing->nSearched, 0) << "searched before its hand-over";

    bRelease = true;
    ASSERT_TRUE(PumpUntil([&] { return !manager.IsLoading(); }, 10000));
    Pump(50);
    EXPECT_EQ(aBoxOnUiThread, std::vector<bool>{true});
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_TRUE(responder.GetRequests()[0].sText.starts_with(L"ERROR\n")) << Win::ToUtf8(responder.GetRequests()[0].sText);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"no-such-index.xml"), std::wstring::npos);
    // Absent from the index bar, searched all the same.
    EXPECT_EQ(std::count(bar.aTitles.begin(), bar.aTitles.end(), L" : Plugin"), 0);
    EXPECT_EQ(bar.aOnUiThread, std::vector<bool>(8, true));
    EXPECT_TRUE(manager.IsSearchable(pMissing.get()));
    manager.FindPages();
    EXPECT_EQ(pMissing->nSearched, 1);

    // One added after the start gets a pass of its own and its entries.
    const std::wstring sIndex = m_folder.W() + L"/late.xml";
    std::ofstream(Win::ToUtf8(sIndex)) << "<i><topic name=\"strlen\" dispname=\"strlen\" location=\"https://example.org/late\"/></i>";
    auto pLate = std::make_shared<CPluginLens>(sIndex);
    manager.AddHandler(pLate);
    ASSERT_TRUE(PumpUntil([&] { return manager.IsSearchable(pLate.get()); }, 10000));
    EXPECT_EQ(bar.aTitles.back(), L" : Plugin");
    const std::vector<SHelpPage> aPages = manager.FindPages();
    ASSERT_FALSE(aPages.empty());
    EXPECT_EQ(aPages.back().m_sCaption, L"strlen : Plugin");
    EXPECT_EQ(aPages.back().m_sAddress, L"https://example.org/late");
    EXPECT_EQ(aPages.front().m_sCaption, L"strlen (string $string): int : PHP") << "the built-in ones first";
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

} // namespace
