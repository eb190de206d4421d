// Brisk's document wiring in the running program: Brisk.so as the program loads it from Plugins/,
// fixture projects on disk opened through the real project manager, documents opened in the
// editor afterwards and parsed by the real lexer, text typed into them, and the completion lists
// read back from each document's own completion manager: what the wiring hangs on which
// documents, the folders behind the path aliases, the dotted path completion and the behaviour
// completion over a definition library attached through the real preparse manager.

#include "tests/integration/brisk/BriskDocsKit.h"

namespace
{

// A component standing in for the semantic parser that the wiring hangs on a document: it
// records what the document held when it was made and whether the document initialised it.
class CStandInParser final : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    void InitComponent(QM::SyntaxParser::ISynxDocument*) override { ++m_nInitialised; }
    std::wstring GetComponentName() override { return L"CBriskSemanticParser"; }
    int m_nInitialised = 0;
};

// ---- Which documents get the parts -----------------------------------------------------------

using BriskWiring = BriskDocsTest;

TEST_F(BriskWiring, EveryPhpDocumentOpenedInABriskProjectGetsThePartsInOrderAndOtherLanguagesNone)
{
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    for (const char* szFile : {"a.php", "b.php", "page.html", "style.css", "app.js"})
        site.Write(std::string("www/") + szFile, std::string(szFile).ends_with(".php") ? "<?php\n$a = 1;\n" : "x\n");
    site.Open();
    ASSERT_TRUE(Wiring().IsBriskProject());

    // The semantic parser is made after the path handler was added and before the behaviour
    // handler is.
    std::vector<VS> aAtMaking;
    std::vector<std::shared_ptr<CStandInParser>> aMade;
    Wiring().Parts().fnCreateSemanticParser =
        [&](Brisk::CBriskDocManager&, QM::SyntaxParser::CDefRegions* pRegions)
        -> std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>
    {
        EXPECT_NE(pRegions, nullptr);
        aMade.push_back(std::make_shared<CStandInParser>());
        return aMade.back();
    };
    // What the document holds when the wiring has done: heard after the plug-in's listener.
    std::vector<VS> aAfterWiring;
    const boost::signals2::scoped_connection created = Parser().GetSynxDocManager()->sigDocumentCreated.connect(
        [&](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
        {
            VS aNames;
            if (auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager")))
                for (const auto& pHandler : pManager->GetHandlers())
                    aNames.push_back(pHandler->GetName());
            aNames.push_back(std::to_wstring(pDocument->GetComponents(L"CBriskSemanticParser").size()));
            aAfterWiring.push_back(aNames);
        });

    for (const char* szFile : {"a.php", "b.php"})
    {
        QM::SDK::IDocument* pHost = Open(site.Path(std::string("www/") + szFile));
        ASSERT_NE(pHost, nullptr);
        EXPECT_EQ(BriskHandlers(pHost), (VS{L"CBriskPathACHandler", L"CBriskBehaviorsAC"})) << szFile;
        const auto aParsers = SynxOf(pHost)->GetComponents(L"CBriskSemanticParser");
        ASSERT_EQ(aParsers.size(), 1u) << szFile;
        EXPECT_EQ(aParsers.front(), aMade.back());
        EXPECT_EQ(aMade.back()->m_nInitialised, 1) << "initialised with the document's other components";
        // The path handler is asked before the PHP completion, the behaviour handler after it.
        VS aAll;
        for (const auto& pHandler : CompletionOf(pHost)->GetHandlers())
            aAll.push_back(pHandler->GetName());
        EXPECT_EQ(aAll.front(), L"CBriskPathACHandler");
        const auto itPhp = std::find(aAll.begin(), aAll.end(), L"CPhpSemanticACHandler");
        EXPECT_LT(itPhp, std::find(aAll.begin(), aAll.end(), L"CBriskBehaviorsAC")) << "beside the PHP handler, after it";
    }
    EXPECT_EQ(aMade.size(), 2u);
    for (const char* szFile : {"page.html", "style.css", "app.js"})
    {
        QM::SDK::IDocument* pHost = Open(site.Path(std::string("www/") + szFile));
        ASSERT_NE(pHost, nullptr);
        EXPECT_EQ(BriskHandlers(pHost), VS{}) << szFile;
        EXPECT_TRUE(SynxOf(pHost)->GetComponents(L"CBriskSemanticParser").empty()) << szFile;
    }
    EXPECT_EQ(aMade.size(), 2u) << "no semantic parser for other languages";
    ASSERT_GE(aAfterWiring.size(), 2u);
    EXPECT_EQ(aAfterWiring[0].back(), L"1") << "the parser is in the storage before the document initialises";
}

// Only a file entry whose path holds "briskc.php", as written, marks a Brisk project.
TEST_F(BriskWiring, AFileWhosePathHoldsBriskcPhpMarksTheProjectAndNothingElseDoes)
{
    struct SCase
    {
        const char* szName;
        std::vector<std::string> aFiles;
        std::vector<std::string> aFolders;
        bool bBrisk;
    };
    const SCase aCases[] = {
        {"protected/briskc.php", {"protected/briskc.php", "index.php"}, {}, true},
        {"an empty folder named briskc.php", {"index.php"}, {"protected/briskc.php"}, false},
        {"a file below a folder named briskc.php", {"protected/briskc.php/run.php"}, {}, true},
        {"upper case", {"PROTECTED/BRISKC.PHP", "index.php"}, {}, false},
        {"no such file", {"protected/config/main.php"}, {}, false},
        {"deep in the tree after other folders", {"a/b/c.php", "z/y/x/oldbriskc.php"}, {}, true},
    };
    for (const SCase& c : aCases)
    {
        CSite site;
        for (const std::string& sFile : c.aFiles)
            site.Write(sFile, "<?php\n");
        for (const std::string& sFolder : c.aFolders)
            site.Folder(sFolder);
        site.Open();
        EXPECT_EQ(Wiring().IsBriskProject(), c.bBrisk) << c.szName;
        QM::SDK::IDocument* pHost = Open(site.Path(c.aFiles.front()));
        if (std::string(c.aFiles.front()).ends_with(".php"))
        {
            ASSERT_NE(pHost, nullptr) << c.szName;
            EXPECT_EQ(BriskHandlers(pHost).size(), c.bBrisk ? 2u : 0u) << c.szName;
        }
        Host().Get().GetDocManager()->CloseAll()->Close();
        Project().CloseProject(false);
        EXPECT_FALSE(Wiring().IsBriskProject()) << c.szName << ": closing clears the mark";
    }
}

// With no project the Brisk 1 switch equips PHP documents; Brisk 2 does not. Closing a Brisk
// project leaves the documents equipped earlier as they are and equips no new one.
TEST_F(BriskWiring, TheBrisk1SwitchEquipsDocumentsWithoutAProjectAndClosingTakesNothingAway)
{
    QM::Testing::CTempFolder folder("qm_brisk_loose");
    const auto Loose = [&](const char* szName)
    {
        const std::string sFile = folder.Path() + "/" + szName;
        WriteFile(sFile, "<?php\n$a = 1;\n");
        return Open(Win::FromUtf8(sFile));
    };
    ASSERT_FALSE(Project().IsOpened());
    QM::SDK::IDocument* pBare = Loose("bare.php");
    ASSERT_NE(pBare, nullptr);
    EXPECT_EQ(BriskHandlers(pBare), VS{});

    ASSERT_NE(Toggle("Brisk 2"), nullptr);
    Toggle("Brisk 2")->trigger();
    EXPECT_FALSE(Wiring().IsCompletionEnabled()) << "Brisk 2 leaves the switch alone";
    QM::SDK::IDocument* pTwo = Loose("two.php");
    EXPECT_EQ(BriskHandlers(pTwo), VS{});

    Toggle("Brisk 1")->trigger();
    EXPECT_TRUE(Wiring().IsCompletionEnabled());
    QM::SDK::IDocument* pOne = Loose("one.php");
    EXPECT_EQ(BriskHandlers(pOne), (VS{L"CBriskPathACHandler", L"CBriskBehaviorsAC"}));
    EXPECT_EQ(BriskHandlers(pBare), VS{}) << "a document set up before is not revisited";
    Toggle("Brisk 1")->trigger();
    EXPECT_FALSE(Wiring().IsCompletionEnabled());
    EXPECT_EQ(BriskHandlers(Loose("off.php")), VS{});

    // A document outside the project stays open when the project closes.
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    site.Open();
    QM::SDK::IDocument* pEarly = Loose("early.php");
    ASSERT_EQ(BriskHandlers(pEarly).size(), 2u);
    Project().CloseProject(false);
    EXPECT_FALSE(Wiring().IsBriskProject());
    EXPECT_EQ(BriskHandlers(pEarly).size(), 2u) << "closing the project takes nothing from a document";
    EXPECT_EQ(BriskHandlers(Loose("late.php")), VS{});
}

// ---- The folders behind the aliases ----------------------------------------------------------

using BriskAliases = BriskDocsTest;

TEST_F(BriskAliases, TheRuleAliasesFollowTheProjectLayoutAndTheConfiguredFramework)
{
    Brisk::CBriskPathAliasResolver& resolver = Wiring().GetAliasResolver();
    EXPECT_EQ(resolver.ResolveAlias(L"webroot"), L"") << "no project";
    EXPECT_EQ(resolver.ResolveAlias(L"application"), L"");

    struct SCase
    {
        const char* szName;
        std::vector<std::string> aFolders;
        // Answers relative to the project folder; empty: none.
        const char* szWebRoot;
    };
    const SCase aCases[] = {
        {"protected in the project", {"protected", "assets"}, ""},
        {"only www/protected", {"www/protected/models", "docs"}, "www"},
        {"protected.old matches", {"protected.old"}, ""},
        {"Protected does not", {"Protected"}, nullptr},
        {"a sub-folder listed before the project's own protected is searched first", {"a/protected", "protected"}, "a"},
        {"the first sub-folder holding one wins", {"b/protected", "c/protected"}, "b"},
        {"two levels down is too deep", {"x/y/protected"}, nullptr},
    };
    for (const SCase& c : aCases)
    {
        CSite site;
        for (const std::string& sFolder : c.aFolders)
            site.Folder(sFolder);
        site.Open();
        const std::wstring sRoot = c.szWebRoot ? (*c.szWebRoot ? site.Path(c.szWebRoot) : site.Path("")) : L"";
        EXPECT_EQ(resolver.ResolveAlias(L"webroot"), sRoot) << c.szName;
        EXPECT_EQ(resolver.ResolveAlias(L"application"), sRoot.empty() ? L"" : sRoot + L"/protected/") << c.szName;
        EXPECT_EQ(resolver.ResolveAlias(L"ext"), sRoot.empty() ? L"" : sRoot + L"/protected/ext/") << c.szName;
        for (const wchar_t* szAlias : {L"Application", L"APPLICATION", L"WebRoot"})
            EXPECT_EQ(resolver.ResolveAlias(szAlias), resolver.ResolveAlias(Win::ToLowerCase(szAlias))) << c.szName;
        Project().CloseProject(false);
    }

    // The framework: configured (with or without its "framework" folder named), else found in
    // the project.
    CSite site;
    site.Folder("protected");
    site.Folder("brisk/framework/zii");
    site.Open();
    EXPECT_EQ(resolver.ResolveAlias(L"system"), site.Path("brisk/framework"));
    EXPECT_EQ(resolver.ResolveAlias(L"zii"), site.Path("brisk/framework") + L"/zii/");
    Plugin()->GetSettings().SetFrameworkPath(L"/opt/lib/brisk");
    EXPECT_EQ(resolver.ResolveAlias(L"system"), L"/opt/lib/brisk/framework") << "answered whether or not it exists";
    EXPECT_EQ(resolver.ResolveAlias(L"ZII"), L"/opt/lib/brisk/framework/zii/");
    Plugin()->GetSettings().SetFrameworkPath(L"/opt/lib/brisk/framework");
    EXPECT_EQ(resolver.ResolveAlias(L"system"), L"/opt/lib/brisk/framework");
    Plugin()->GetSettings().SetFrameworkPath(L"");
    Project().CloseProject(false);
    site.Folder("framework");
    EXPECT_EQ(resolver.ResolveAlias(L"system"), L"") << "no project";
}

TEST_F(BriskAliases, StoredAliasesResolveByTheirLowerCaseNameAndTheOpeningClearsThem)
{
    CSite site;
    site.Folder("protected");
    site.Open();
    Brisk::CBriskPathAliasResolver& resolver = Wiring().GetAliasResolver();
    resolver.SetAliases({{L"bootstrap", L"/srv/bootstrap/"}, {L"Widgets", L"/srv/widgets/"}});
    EXPECT_EQ(resolver.ResolveAlias(L"bootstrap"), L"/srv/bootstrap/");
    EXPECT_EQ(resolver.ResolveAlias(L"BootStrap"), L"/srv/bootstrap/");
    EXPECT_EQ(resolver.ResolveAlias(L"Widgets"), L"") << "a key with capitals is never reached";
    EXPECT_EQ(resolver.ResolveAlias(L"widgets"), L"");
    EXPECT_EQ(resolver.ResolveAlias(L"nosuch"), L"");
    Brisk::CBriskPathAliasResolver::TAliases copy;
    resolver.CopyAliases(copy);
    EXPECT_EQ(copy.size(), 2u);
    Project().CloseProject(false);
    EXPECT_EQ(resolver.ResolveAlias(L"bootstrap"), L"") << "no project";

    // The project parse that an opening starts restores the saved aliases on its thread: what it
    // sets stays, so the opening's clear came first. A listener of the opening that holds the
    // interface thread until the parse has begun sits behind the code model's listener, and the
    // resolver is connected again after it, so only the resolver's own place decides.
    std::atomic<bool> bStarted{false};
    const boost::signals2::scoped_connection started = Parser().GetCodeStructure()->sigProjectParseStarted.connect(
        [&]
        {
            Wiring().GetAliasResolver().SetAliases({{L"restored", L"/srv/restored/"}});
            bStarted = true;
        });
    const boost::signals2::scoped_connection holding = Project().sigProjectOpened.connect(
        [&](QM::Projectory::IProjectory*)
        {
            const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!bStarted && std::chrono::steady_clock::now() < tEnd)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    resolver.Init(&Host().Get(), &Plugin()->GetSettings());
    resolver.SetAliases({{L"stale", L"/srv/stale/"}});
    site.Open();
    ASSERT_TRUE(bStarted) << "the project's parse started";
    resolver.CopyAliases(copy);
    EXPECT_EQ(copy, (Brisk::CBriskPathAliasResolver::TAliases{{L"restored", L"/srv/restored/"}}));
}

// ---- Dotted path completion ------------------------------------------------------------------

class BriskPathAC : public BriskDocsTest
{
protected:
    void SetUp() override
    {
        BriskDocsTest::SetUp();
        m_site.Write("protected/briskc.php", "<?php\n");
        for (const char* szFile : {"Alpha.php", "Beta.php", ".hidden.php", "-old.php", "_base.php", "Foo.tar.gz",
                                   "Foo.php", "Foo/Inner.php", "sub/Deep.php"})
            m_site.Write(std::string("protected/components/") + szFile, "<?php\n");
        m_site.Write("protected/controllers/SiteController.php", "<?php\n\n?>\n<p>html</p>\n");
        m_site.Write("lib/brisk/framework/base/Component.php", "<?php\n");
        m_site.Write("lib/brisk/framework/Brisk.php", "<?php\n");
        m_site.Open();
        Plugin()->GetSettings().SetFrameworkPath(m_site.Path("lib/brisk"));
        m_pHost = OpenForTyping(m_site.Path("protected/controllers/SiteController.php"));
        ASSERT_NE(m_pHost, nullptr);
        m_pHandler = std::dynamic_pointer_cast<Brisk::CBriskPathACHandler>(
            CompletionOf(m_pHost)->FindHandler(L"CBriskPathACHandler"));
        ASSERT_NE(m_pHandler, nullptr);
    }

    CSite m_site;
    QM::SDK::IDocument* m_pHost = nullptr;
    std::shared_ptr<Brisk::CBriskPathACHandler> m_pHandler;
};

TEST_F(BriskPathAC, TypingADottedPathListsTheFolderItNames)
{
    const VS aComponents{L"Alpha", L"Beta", L"Foo", L"Foo", L"Foo.tar", L"_base", L"sub"};
    struct SCase
    {
        const wchar_t* szTyped;
        VS aExpected;
    };
    const std::vector<SCase> aCases = {
        {L"$a = 'application.components.", aComponents},
        {L"$a = \"application.components.Al", aComponents},
        {L"$a = 'application . components . ", aComponents},
        {L"Brisk::import('Application.components.", aComponents},
        {L"$a = 'application.", {L"briskc", L"components", L"controllers"}},
        {L"$a = 'webroot.", {L"lib", L"protected", L"site"}},
        {L"$a = 'system.", {L"Brisk", L"base"}},
        {L"$a = 'system.base.", {L"Component"}},
        {L"$a = 'application.components.sub.", {L"Deep"}},
        {L"$a = 'nosuch.components.", {}},
        {L"$a = 'application.nosuch.", {}},
        {L"$this->foo.", {}},
        {L"$a = 'application.components.Alpha.", {}},
    };
    int y = 1;
    for (const SCase& c : aCases)
    {
        // The rest of the statement follows the caret, so that no string stays open.
        const std::wstring sTyped = c.szTyped;
        const std::wstring sRest = sTyped.find(L'(') != std::wstring::npos ? L"');"
                                   : sTyped.find(L'\'') != std::wstring::npos ? L"';"
                                   : sTyped.find(L'"') != std::wstring::npos   ? L"\";"
                                                                              : L"x;";
        TypeAt(m_pHost, y, sTyped + sRest + L"\n");
        const QM::Base::CTextPoint caret(static_cast<int>(sTyped.size()), y);
        ++y;
        const bool bInContext = m_pHandler->IsInContext(caret.x, caret.y);
        EXPECT_EQ(bInContext, !c.aExpected.empty()) << Win::ToUtf8(c.szTyped);
        if (bInContext)
        {
            EXPECT_EQ(m_pHandler->GetCandidates(), c.aExpected) << Win::ToUtf8(c.szTyped);
        }
        // The manager's list: the folder's entries alone while the handler answers. A dot just typed opens the list; further letters are a request for it.
        VS aList = sTyped.back() == L'.' || sTyped.back() == L' ' ? OnChar(m_pHost, L'.', caret)
                                                                 : Texts(CompletionOf(m_pHost)->GetItems(caret));
        if (!c.aExpected.empty())
        {
            VS aWanted = c.aExpected;
            std::sort(aWanted.begin(), aWanted.end());
            aWanted.erase(std::unique(aWanted.begin(), aWanted.end()), aWanted.end());
            std::sort(aList.begin(), aList.end());
            EXPECT_EQ(aList, aWanted) << Win::ToUtf8(c.szTyped);
        }
        else
            EXPECT_FALSE(Has(aList, L"Alpha") || Has(aList, L"components")) << Win::ToUtf8(c.szTyped);
    }

    // A stored alias takes the place of an unknown word; "$this->foo." then lists its folder.
    Wiring().GetAliasResolver().SetAliases({{L"foo", m_site.Path("protected/components/sub")}});
    const QM::Base::CTextPoint caret = TypeAt(m_pHost, y, L"$this->foo.\n");
    EXPECT_TRUE(m_pHandler->IsInContext(11, caret.y - 1));
    EXPECT_EQ(m_pHandler->GetCandidates(), VS{L"Deep"});
}

TEST_F(BriskPathAC, WithoutADotTheOrdinaryPhpListAnswersAndOutsidePhpNothing)
{
    // No dot before the word being typed: the path handler is out, the PHP completion answers.
    TypeAt(m_pHost, 1, L"$x = 1; whi\n");
    EXPECT_FALSE(m_pHandler->IsInContext(11, 1));
    const VS aList = Texts(CompletionOf(m_pHost)->GetItems(QM::Base::CTextPoint(11, 1)));
    EXPECT_TRUE(Has(aList, L"while")) << aList.size();
    EXPECT_FALSE(Has(aList, L"Alpha"));

    // A path on a line of its own starts after the line break; the page after "?>" is no PHP.
    TypeAt(m_pHost, 2, L"application.components.\n");
    EXPECT_TRUE(m_pHandler->IsInContext(23, 2));
    EXPECT_EQ(m_pHandler->GetCandidates().front(), L"Alpha");
    const int yHtml = 5;
    TypeAt(m_pHost, yHtml, L"application.components.\n");
    EXPECT_FALSE(m_pHandler->IsInContext(23, yHtml));
    EXPECT_FALSE(Has(OnChar(m_pHost, L'.', QM::Base::CTextPoint(23, yHtml)), L"Alpha"));
}

// The words read before the caret: the text the handler reads runs from column 0 two lines up.
// A path that starts that text keeps its first word (in a PHP file that is a document whose first
// line is code, the window of a caret on line 0 or 1).
TEST(BriskPathWords, TheDottedPathBeforeTheCaretIsReadBackToItsFirstWord)
{
    const std::pair<const wchar_t*, VS> aCases[] = {
        {L"application.components.", {L"application", L"components"}},
        {L"application.components.Us", {L"application", L"components"}},
        {L"x = 'application.", {L"application"}},
        {L"<?php\napplication.models.", {L"application", L"models"}},
        {L"a.b\napplication.models.", {L"application", L"models"}},
        {L"$this->foo.", {L"foo"}},
        {L"application . components . Us", {L"application", L"components"}},
        {L"$x = application", {}},
        {L"", {}},
        {L".", {}},
    };
    for (const auto& [szText, aWords] : aCases)
        EXPECT_EQ(Brisk::CBriskPathACHandler::AliasWords(szText), aWords) << Win::ToUtf8(szText);
}

// ---- Behaviour completion --------------------------------------------------------------------

// Behaviour classes of a definition library, so that the code model lists real members for them.
const char* const kBehaviorLibrary = R"(<?xml version="1.0" encoding="utf-8"?>
<library name="BriskBehaviorFixture">
  <class name="QmStampBehavior"><function name="touchStamp"/></class>
  <class name="QmTrashBehavior"><function name="softDelete"/></class>
  <class name="QmCycleA"><function name="fromCycleA"/></class>
  <class name="QmCycleB"><function name="fromCycleB"/></class>
  <class name="QmPost"><function name="savePost"/></class>
</library>
)";

const char* const kController = R"(<?php
class PostController
{
    public function actionIndex()
    {

    }
}

class PlainController
{
    public function runPlain()
    {

    }
}
)";

class BriskBehaviors : public BriskDocsTest
{
protected:
    void SetUp() override
    {
        BriskDocsTest::SetUp();
        m_site.Write("protected/briskc.php", "<?php\n");
        m_site.Write("protected/controllers/PostController.php", kController);
        m_site.Write("fixture_ac.xml", kBehaviorLibrary);
        QM::SyntaxParser::IPreparseManager* pManager = Parser().GetPreparseManager();
        pManager->AddLibrary(L"BriskBehaviorFixture", m_site.Path("fixture_ac.xml"));
        pManager->AttachLibrary(L"BriskBehaviorFixture");
        ASSERT_TRUE(PumpUntil([] { return Parser().GetCodeStructure()->HasPreparsed(L"BriskBehaviorFixture"); }, 20000));
        m_site.Open();
        Wiring().GetBehaviorsKeeper().Merge(
            {{L"PostController", {{L"stamp", L"QmStampBehavior"}, {L"trash", L"QmTrashBehavior"}}},
             {L"QmPost", {{L"postStamp", L"QmStampBehavior"}}},
             {L"QmCycleA", {{L"toCycleB", L"QmCycleB"}}},
             {L"QmCycleB", {{L"toCycleA", L"QmCycleA"}}}},
            {{L"$model", {{L"modelStamp", L"QmStampBehavior"}}}, {L"$a->b()", {{L"chained", L"QmTrashBehavior"}}}});
        m_pHost = OpenForTyping(m_site.Path("protected/controllers/PostController.php"));
        ASSERT_NE(m_pHost, nullptr);
        m_pHandler =
            std::dynamic_pointer_cast<Brisk::CBriskBehaviorsAC>(CompletionOf(m_pHost)->FindHandler(L"CBriskBehaviorsAC"));
        ASSERT_NE(m_pHandler, nullptr);
        ASSERT_TRUE(WaitForTheMembersGetter());
    }
    void TearDown() override
    {
        Parser().GetPreparseManager()->DetachLibrary(L"BriskBehaviorFixture");
        BriskDocsTest::TearDown();
    }

    // The handler's own entries at pt, in the order it appends them.
    VS Collected(QM::Base::CTextPoint pt)
    {
        if (!m_pHandler->IsInContext(pt.x, pt.y))
            return {};
        QM::SyntaxParser::TACItems aItems;
        m_pHandler->CollectItems(aItems, pt.x, pt.y);
        return Texts(aItems);
    }

    CSite m_site;
    QM::SDK::IDocument* m_pHost = nullptr;
    std::shared_ptr<Brisk::CBriskBehaviorsAC> m_pHandler;
};

TEST(BriskBehaviorsKeeper, MergeTouchesOnlyTheKeysItIsGiven)
{
    Brisk::CBriskBehaviorsKeeper keeper;
    keeper.Merge({{L"A", {{L"a1", L"C1"}}}, {L"B", {{L"b1", L"C2"}, {L"b2", L"C3"}}}}, {{L"$x", {{L"x1", L"C4"}}}});
    keeper.Merge({{L"B", {}}, {L"D", {{L"d1", L"C5"}}}}, {});
    TBriskBehaviorMap byClass;
    keeper.GetClassBehaviors(byClass);
    EXPECT_EQ(byClass, (TBriskBehaviorMap{{L"A", {{L"a1", L"C1"}}}, {L"B", {}}, {L"D", {{L"d1", L"C5"}}}}));
    EXPECT_EQ(keeper.Find(L"$x", false), (Brisk::TBriskBehaviors{{L"x1", L"C4"}})) << "the expressions kept theirs";
    EXPECT_EQ(keeper.Find(L"$x", true), Brisk::TBriskBehaviors{}) << "the two maps are apart";
    EXPECT_EQ(keeper.Find(L"a", true), Brisk::TBriskBehaviors{}) << "keys match exactly";
    keeper.SetClassBehaviors({{L"E", {{L"e1", L"C6"}}}});
    keeper.GetClassBehaviors(byClass);
    EXPECT_EQ(byClass, (TBriskBehaviorMap{{L"E", {{L"e1", L"C6"}}}}));
    EXPECT_EQ(keeper.Find(L"$x", false).size(), 1u) << "setting the classes leaves the expressions";
    keeper.Clear();
    EXPECT_EQ(keeper.Find(L"E", true), Brisk::TBriskBehaviors{});
    EXPECT_EQ(keeper.Find(L"$x", false), Brisk::TBriskBehaviors{});
}

// A seeded run of merges, replacements of the class map and clears against two plain maps: every
// lookup answers what the model holds.
TEST(BriskBehaviorsKeeper, ARandomRunOfMergesSetsAndClearsAnswersAsAModelSaysSeed205)
{
    std::mt19937 random(205);
    const auto Pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto Key = [&](bool bClass) { return (bClass ? L"Class" : L"$var") + std::to_wstring(Pick(12)); };
    const auto List = [&]
    {
        Brisk::TBriskBehaviors aList;
        for (int n = Pick(3); n > 0; --n)
            aList.push_back({L"b" + std::to_wstring(Pick(5)), L"C" + std::to_wstring(Pick(5))});
        return aList;
    };
    Brisk::CBriskBehaviorsKeeper keeper;
    TBriskBehaviorMap modelClasses, modelExpressions;
    for (int nStep = 0; nStep < 3000; ++nStep)
    {
        const int nOp = Pick(20);
        if (nOp < 14)
        {
            TBriskBehaviorMap byClass, byExpression;
            for (int n = Pick(4); n > 0; --n)
                byClass[Key(true)] = List();
            for (int n = Pick(3); n > 0; --n)
                byExpression[Key(false)] = List();
            keeper.Merge(byClass, byExpression);
            for (const auto& [sKey, aList] : byClass)
                modelClasses[sKey] = aList;
            for (const auto& [sKey, aList] : byExpression)
                modelExpressions[sKey] = aList;
        }
        else if (nOp < 17)
        {
            TBriskBehaviorMap byClass;
            for (int n = Pick(4); n > 0; --n)
                byClass[Key(true)] = List();
            keeper.SetClassBehaviors(byClass);
            modelClasses = byClass;
        }
        else if (nOp < 18)
        {
            keeper.Clear();
            modelClasses.clear();
            modelExpressions.clear();
        }
        else
        {
            TBriskBehaviorMap byClass;
            keeper.GetClassBehaviors(byClass);
            ASSERT_EQ(byClass, modelClasses) << "step " << nStep;
        }
        for (const bool bClass : {true, false})
        {
            const std::wstring sKey = Key(bClass);
            const TBriskBehaviorMap& model = bClass ? modelClasses : modelExpressions;
            const auto it = model.find(sKey);
            ASSERT_EQ(keeper.Find(sKey, bClass), it == model.end() ? Brisk::TBriskBehaviors{} : it->second)
                << "step " << nStep << " " << Win::ToUtf8(sKey);
        }
    }
}

// The semantic pass writes the stores on the parser's worker while completion reads them: every
// read sees one whole list, the one before or the one after a write.
TEST(BriskBehaviorsKeeper, ReadsBesideWritesOnAnotherThreadSeeWholeLists)
{
    Brisk::CBriskBehaviorsKeeper keeper;
    const Brisk::TBriskBehaviors aOne{{L"a", L"A"}}, aTwo{{L"b", L"B"}, {L"c", L"C"}};
    keeper.Merge({{L"Post", aOne}}, {{L"$model", aOne}});
    std::atomic<bool> bStop{false};
    std::thread writer(
        [&]
        {
            for (int i = 0; !bStop; ++i)
            {
                keeper.Merge({{L"Post", i % 2 ? aOne : aTwo}}, {{L"$model", i % 2 ? aTwo : aOne}});
                if (i % 50 == 0)
                    keeper.SetClassBehaviors({{L"Post", aTwo}, {L"Other", aOne}});
            }
        });
    for (int i = 0; i < 20000; ++i)
    {
        const Brisk::TBriskBehaviors aClass = keeper.Find(L"Post", true);
        const Brisk::TBriskBehaviors aExpression = keeper.Find(L"$model", false);
        ASSERT_TRUE(aClass == aOne || aClass == aTwo) << i;
        ASSERT_TRUE(aExpression == aOne || aExpression == aTwo) << i;
    }
    bStop = true;
    writer.join();
}

TEST_F(BriskBehaviors, ThisInAClassListsItsBehavioursEachFollowedByItsClassesMembers)
{
    const QM::Base::CTextPoint pt = TypeAt(m_pHost, 5, L"        $this->");
    EXPECT_EQ(Collected(pt), (VS{L"stamp", L"touchStamp", L"trash", L"softDelete"}));
    const VS aList = OnChar(m_pHost, L'>', pt);
    for (const wchar_t* szText : {L"stamp", L"touchStamp", L"trash", L"softDelete", L"actionIndex"})
        EXPECT_TRUE(Has(aList, szText)) << Win::ToUtf8(szText) << " among " << aList.size();

    // Outside the class nothing of the handler's; in a class without behaviours nothing either,
    // and the PHP completion still answers there.
    TypeAt(m_pHost, 8, L"$this->x;");
    const QM::Base::CTextPoint outside(7, 8);
    EXPECT_EQ(Collected(outside), VS{});
    EXPECT_FALSE(Has(OnChar(m_pHost, L'>', outside), L"stamp"));
    TypeAt(m_pHost, 13, L"        $this->x;");
    const QM::Base::CTextPoint plain(15, 13);
    EXPECT_EQ(Collected(plain), VS{});
    const VS aPlain = OnChar(m_pHost, L'>', plain);
    EXPECT_TRUE(Has(aPlain, L"runPlain")) << aPlain.size();
    EXPECT_FALSE(Has(aPlain, L"stamp"));
}

TEST_F(BriskBehaviors, AnyOtherObjectIsLookedUpAsWrittenAndOnlyTheArrowAsksTheHandler)
{
    const QM::Base::CTextPoint model = TypeAt(m_pHost, 8, L"$model->\n");
    const QM::Base::CTextPoint at{8, model.y - 1};
    EXPECT_EQ(Collected(at), (VS{L"modelStamp", L"touchStamp"}));
    EXPECT_TRUE(Has(OnChar(m_pHost, L'>', at), L"modelStamp"));
    const QM::Base::CTextPoint upper = TypeAt(m_pHost, 8, L"$Model->\n");
    EXPECT_EQ(Collected({8, upper.y - 1}), VS{}) << "keys are exact";
    TypeAt(m_pHost, 8, L"$a->b()->\n");
    EXPECT_EQ(Collected({9, 8}), (VS{L"chained", L"softDelete"}));
    TypeAt(m_pHost, 8, L"$a->b( $c->d() )->\n");
    EXPECT_EQ(Collected({18, 8}), VS{}) << "the expression as written is the key";

    // "-" alone: the handler is not asked; ">" right after it: it is.
    TypeAt(m_pHost, 8, L"$model-\n");
    wchar_t chMinus = L'-';
    wchar_t chMore = L'>';
    EXPECT_FALSE(m_pHandler->IsTriggerChar(chMinus));
    EXPECT_TRUE(m_pHandler->IsTriggerChar(chMore));
    EXPECT_FALSE(Has(OnChar(m_pHost, L'-', {7, 8}), L"modelStamp"));
}

TEST_F(BriskBehaviors, ListingAClassesMembersShowsItsBehavioursAndACycleListsEachClassOnce)
{
    QM::SyntaxParser::ICSACItemsGetter* pGetter = Parser().GetCodeStructure()->GetMembersGetter();
    QM::SyntaxParser::CACItemList aItems;
    pGetter->CollectClassMembers(aItems, L"QmPost", 1, false);
    VS aTexts = Texts(aItems);
    EXPECT_TRUE(Has(aTexts, L"savePost"));
    EXPECT_TRUE(Has(aTexts, L"postStamp"));
    EXPECT_TRUE(Has(aTexts, L"touchStamp")) << "the behaviour's class's members";
    aItems.clear();
    pGetter->CollectClassMembers(aItems, L"QmPost", 1, true);
    EXPECT_FALSE(Has(Texts(aItems), L"postStamp")) << "a static-only listing has no behaviours";

    // Through the PHP completion: an object of the class.
    const QM::Base::CTextPoint pt = TypeAt(m_pHost, 8, L"$post = new QmPost(); $post->");
    const VS aList = OnChar(m_pHost, L'>', pt);
    EXPECT_TRUE(Has(aList, L"savePost")) << aList.size();
    EXPECT_TRUE(Has(aList, L"postStamp"));

    // Two behaviour classes naming each other: each class and each behaviour once, and back.
    aItems.clear();
    pGetter->CollectClassMembers(aItems, L"QmCycleA", 1, false);
    aTexts = Texts(aItems);
    for (const wchar_t* szText : {L"fromCycleA", L"toCycleB", L"fromCycleB", L"toCycleA"})
        EXPECT_EQ(std::count(aTexts.begin(), aTexts.end(), szText), 1) << Win::ToUtf8(szText);
}

} // namespace
