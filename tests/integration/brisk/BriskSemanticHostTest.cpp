// The Brisk semantic parser in the running program: Brisk projects on disk opened through the
// project manager (their files parsed on the code model's worker), PHP documents opened in the
// editor and parsed by the real lexer and PHP semantic parser, text typed into them afterwards;
// what reaches the behaviour and views keepers, the widget class the PHP completion then reads,
// and the class the PHP completion asks for "$this" in a view file.

#include "tests/integration/brisk/BriskDocsKit.h"

#include "Plugins/Brisk/Components/BriskProjectData.h"
#include "Plugins/Brisk/Semantic/BriskSemanticParser.h"
#include "Plugins/Brisk/Semantic/BriskThisInViewHandler.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{

using Brisk::SBriskBehavior;
using Brisk::TBriskBehaviors;

TBriskBehaviorMap ClassMap()
{
    TBriskBehaviorMap byClass;
    Wiring().GetBehaviorsKeeper().GetClassBehaviors(byClass);
    return byClass;
}

std::string Describe(const TBriskBehaviorMap& map)
{
    std::string s;
    for (const auto& [sClass, aList] : map)
    {
        s += "[" + Win::ToUtf8(sClass) + ":";
        for (const SBriskBehavior& b : aList)
            s += " " + Win::ToUtf8(b.sName) + "=" + Win::ToUtf8(b.sClass);
        s += "]";
    }
    return s;
}

std::wstring Lower(const std::wstring& s)
{
    return Win::ToLowerCase(s);
}

// A Brisk project holding one file under test besides the framework's console entry.
struct SBriskSite
{
    explicit SBriskSite(const std::string& sFile, const std::string& sText)
    {
        site.Write("protected/briskc.php", "<?php\n");
        site.Write(sFile, sText);
        site.Open();
        EXPECT_TRUE(Wiring().IsBriskProject());
    }
    CSite site;
};

class BriskSemantic : public BriskDocsTest
{
};

// ---- What one full parse of a file records ---------------------------------------------------

TEST_F(BriskSemantic, AFilesClassesBehavioursLayoutsAndRenderNameReachTheKeepers)
{
    struct SCase
    {
        const char* szName;
        const char* szText;
        TBriskBehaviorMap classes;
        std::vector<std::pair<std::wstring, TBriskBehaviors>> targets;
        std::vector<std::pair<std::wstring, std::wstring>> layouts;
        std::wstring sRender;
    };
    const SCase aCases[] = {
        {"two classes: each fact goes to the class declared last before it",
         "<?php\nclass PostA extends CActiveRecord\n{\n    public $layout='//layouts/column2';\n"
         "    public function behaviors()\n    {\n        return array('ts' => array('class' => 'zii.behaviors.TimestampBehavior', 'attr' => 'x'));\n    }\n}\n"
         "class PostB extends CActiveRecord\n{\n    public function init()\n    {\n"
         "        $this->attachBehavior('soft', new SoftDelete());\n        $this->layout = 'main';\n    }\n}\n",
         {{L"PostA", {{L"ts", L"TimestampBehavior"}}}, {L"PostB", {{L"soft", L"SoftDelete"}}}},
         {},
         {{L"PostA", L"//layouts/column2"}, {L"PostB", L"main"}},
         L""},
        {"before any class: behaviours under the empty name, the layout dropped",
         "<?php\n$this->attachBehavior('early', new Early);\n$this->layout = 'lost';\nclass Later {}\n",
         {{L"", {{L"early", L"Early"}}}},
         {},
         {{L"", L""}, {L"Later", L""}},
         L""},
        {"a view's layout records nothing", "<?php $this->layout = 'x'; ?>\n<p>view</p>\n", {}, {}, {{L"", L""}}, L""},
        {"the owner of $this counts as $this; a target of its own",
         "<?php\nclass Owned\n{\n    function init()\n    {\n        $this->owner->attachBehavior('b', new B);\n"
         "        $model->attachBehavior('t', new TargetBehavior());\n    }\n}\n",
         {{L"Owned", {{L"b", L"B"}}}},
         {{L"$model", {{L"t", L"TargetBehavior"}}}},
         {},
         L""},
        {"receivers the three lines do not show, static and broken receivers record nothing",
         "<?php\nclass Far\n{\n    function init()\n    {\n        $this\n\n\n            ->attachBehavior('far', new FarB);\n"
         "        Brisk::app()->attachBehavior('stat', new StatB);\n        $model->\n            attachBehavior('broken', new BrokenB);\n"
         "        $model->attachBehavior('kept', new KeptB);\n    }\n}\n",
         {},
         {{L"$model", {{L"kept", L"KeptB"}}}},
         {},
         L""},
        {"behaviors(): only options arrays count, a nested call in an option is skipped",
         "<?php\nclass Opts\n{\n    public function behaviors()\n    {\n        return array(\n"
         "            'b1' => 'x.y.B',\n            'b2' => array('class' => 'B'),\n            'b3' => array('class' => 'a.b.C'),\n"
         "            'b4' => array('opt' => f(g(1), 2), 'class' => 'D'),\n            'b5' => make(array(1), 2),\n"
         "            'b6' => array('class' => 'E'),\n        );\n    }\n}\n",
         {{L"Opts", {{L"b2", L"B"}, {L"b3", L"C"}, {L"b4", L"D"}, {L"b6", L"E"}}}},
         {},
         {},
         L""},
        {"comments and markup between the words are passed over",
         "<?php\nclass Noted\n{\n    public $layout /* the site's */ = 'noted';\n    function init()\n    {\n"
         "        $this->attachBehavior( // the stamp\n            'stamp', new Stamp);\n    }\n}\n?>\n<p>$this->layout = 'html';</p>\n",
         {{L"Noted", {{L"stamp", L"Stamp"}}}},
         {},
         {{L"Noted", L"noted"}},
         L""},
        {"the short array syntax is not read",
         "<?php\nclass Short\n{\n    public function behaviors()\n    {\n        return ['s' => ['class' => 'S']];\n    }\n}\n",
         {},
         {},
         {},
         L""},
        {"several render calls keep the last one's first string",
         "<?php\nclass SiteController extends Controller\n{\n    public function actionIndex()\n    {\n"
         "        $this->render('first');\n        $this->render( 'second' , array('a' => 'b'));\n    }\n}\n",
         {},
         {},
         {},
         L"second"},
        {"setPathOfAlias names the file too",
         "<?php\nBrisk::setPathOfAlias('shop', dirname(__FILE__) . '/../shop');\n", {}, {}, {}, L"shop"},
    };
    for (const SCase& c : aCases)
    {
        SBriskSite brisk("protected/components/Case.php", c.szText);
        const std::wstring sPath = brisk.site.Path("protected/components/Case.php");
        QM::SDK::IDocument* pHost = Open(sPath);
        ASSERT_NE(pHost, nullptr) << c.szName;
        ASSERT_TRUE(FullParse(pHost)) << c.szName;
        EXPECT_EQ(Describe(ClassMap()), Describe(c.classes)) << c.szName;
        for (const auto& [sTarget, aList] : c.targets)
            EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(sTarget, false), aList) << c.szName << " " << Win::ToUtf8(sTarget);
        EXPECT_TRUE(Wiring().GetBehaviorsKeeper().Find(L"$this", false).empty()) << c.szName;
        for (const auto& [sClass, sLayout] : c.layouts)
            EXPECT_EQ(Wiring().GetViewsKeeper().GetClassLayout(sClass), sLayout) << c.szName << " " << Win::ToUtf8(sClass);
        EXPECT_EQ(Wiring().GetViewsKeeper().GetNameByFile(Lower(sPath)), c.sRender) << c.szName;
        if (!c.sRender.empty())
        {
            EXPECT_EQ(Wiring().GetViewsKeeper().GetFileByName(Lower(c.sRender)), sPath) << c.szName;
        }
        Host().Get().GetDocManager()->CloseAll()->Close();
        Project().CloseProject(false);
    }
}

// A name the first of several render calls gave still leads to its file.
TEST_F(BriskSemantic, EveryRenderNameLeadsToItsFileWhileTheFileKeepsTheLast)
{
    SBriskSite brisk("protected/controllers/SiteController.php",
                     "<?php\nclass SiteController\n{\n    function a() { $this->render('index'); }\n"
                     "    function b() { $this->render('about'); }\n}\n");
    const std::wstring sPath = brisk.site.Path("protected/controllers/SiteController.php");
    // The project's parse on the worker has read the file already: no document is open.
    EXPECT_EQ(Wiring().GetViewsKeeper().GetNameByFile(Lower(sPath)), L"about");
    EXPECT_EQ(Wiring().GetViewsKeeper().GetFileByName(L"about"), sPath);
    EXPECT_TRUE(Wiring().GetViewsKeeper().GetFileByName(L"index").empty()) << "only the last name reaches the keeper";
}

// ---- Text typed after opening ------------------------------------------------------------------

// The program hands this parser the passes after an edit with the edit's mode while it delivers
// the whole document: each of them is the file as it now stands, and what the user types or
// takes away reaches the keepers without a save.
TEST_F(BriskSemantic, WhatIsTypedIntoTheFileAfterOpeningReplacesItsFacts)
{
    SBriskSite brisk("protected/models/Post.php",
                     "<?php\nclass Post\n{\n    public $layout = 'column1';\n    function init()\n    {\n\n    }\n}\n");
    QM::SDK::IDocument* pHost = OpenForTyping(brisk.site.Path("protected/models/Post.php"));
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(Wiring().GetViewsKeeper().GetClassLayout(L"Post"), L"column1");
    EXPECT_TRUE(ClassMap().empty());

    TypeAt(pHost, 6, L"        $this->attachBehavior('typed', new TypedBehavior());", false);
    EXPECT_TRUE(PumpUntil([] { return !Wiring().GetBehaviorsKeeper().Find(L"Post", true).empty(); }, 20000))
        << "the behaviour typed in reaches the keeper";
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"Post", true), (TBriskBehaviors{{L"typed", L"TypedBehavior"}}));

    // The layout commented out: the next parse of the file takes its class's layout away.
    TypeAt(pHost, 3, L"//", false);
    EXPECT_TRUE(PumpUntil([] { return Wiring().GetViewsKeeper().GetClassLayout(L"Post").empty(); }, 20000))
        << "a parse without the layout removes it";
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"Post", true), (TBriskBehaviors{{L"typed", L"TypedBehavior"}}))
        << "and keeps what the file still holds";
}

// A seeded run of typed lines against a model of the file: each step types an attach line into
// init() or comments one out, and the keeper then holds the class's behaviours in the order of
// the lines left.
TEST_F(BriskSemantic, ASeededRunOfTypedAndCommentedAttachLinesMatchesTheModel)
{
    SBriskSite brisk("protected/models/Item.php", "<?php\nclass Item\n{\n    function init()\n    {\n    }\n}\n");
    QM::SDK::IDocument* pHost = OpenForTyping(brisk.site.Path("protected/models/Item.php"));
    ASSERT_NE(pHost, nullptr);
    // The lines of init()'s body, from line 5 on: the behaviour each names, empty when commented.
    std::vector<std::wstring> aLines;
    std::mt19937 random(206);
    for (int nStep = 0; nStep < 24; ++nStep)
    {
        const bool bComment = !aLines.empty() && random() % 3 == 0;
        if (bComment)
        {
            const std::size_t n = random() % aLines.size();
            TypeAt(pHost, 5 + static_cast<int>(n), L"//", false);
            aLines[n].clear();
        }
        else
        {
            const std::size_t n = random() % (aLines.size() + 1);
            const std::wstring sName = L"b" + std::to_wstring(nStep);
            TypeAt(pHost, 5 + static_cast<int>(n), L"$this->attachBehavior('" + sName + L"', new C" + sName + L");\n", false);
            aLines.insert(aLines.begin() + static_cast<std::ptrdiff_t>(n), sName);
        }
        TBriskBehaviors aExpected;
        for (const std::wstring& sName : aLines)
            if (!sName.empty())
                aExpected.push_back({sName, L"C" + sName});
        ASSERT_TRUE(PumpUntil([&] { return Wiring().GetBehaviorsKeeper().Find(L"Item", true) == aExpected; }, 20000))
            << "step " << nStep << ": " << Describe(ClassMap());
    }
}

// ---- The widget class in the PHP tree --------------------------------------------------------

TEST_F(BriskSemantic, AVariableTakingAWidgetGetsItsClassAndThePhpCompletionListsItsMembers)
{
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    site.Write("framework/zii/widgets/Menu.php",
               "<?php\nclass Menu extends CWidget\n{\n    public $items = array();\n    public function renderMenuItem($item) {}\n}\n");
    site.Write("protected/views/site/index.php",
               "<?php\nfunction page()\n{\n    $menu = $this->widget('zii.widgets.Menu', array('items' => array()));\n\n}\n");
    site.Open();
    ASSERT_TRUE(WaitForTheMembersGetter());
    QM::SDK::IDocument* pHost = OpenForTyping(site.Path("protected/views/site/index.php"));
    ASSERT_NE(pHost, nullptr);
    const QM::Base::CTextPoint pt = TypeAt(pHost, 4, L"    $menu->");
    VS aItems;
    EXPECT_TRUE(PumpUntil([&] { return Has(aItems = OnChar(pHost, L'>', pt), L"renderMenuItem"); }, 20000))
        << "Menu's members after $menu->";
    EXPECT_TRUE(Has(aItems, L"items"));

    // Without the assignment the variable has no class: nothing of Menu's.
    const QM::Base::CTextPoint ptOther = TypeAt(pHost, 5, L"    $other->");
    EXPECT_FALSE(Has(OnChar(pHost, L'>', ptOther), L"renderMenuItem"));
}

// ---- A large real corpus ---------------------------------------------------------------------

// Debian's WordPress as a Brisk project: every PHP file of the project's parse gets the parser on
// the worker before its parse, and the run over the whole tree ends with the program going on.
TEST_F(BriskSemantic, TheWordPressTreeParsesAsABriskProject)
{
    const char* szCache = std::getenv("QM_WORDPRESS_CACHE");
    const char* szHome = std::getenv("HOME");
    const std::string sTree = (szCache ? std::string(szCache) : std::string(szHome ? szHome : "") + "/.cache/quillmere/wordpress") +
                              "/usr/share/wordpress";
    if (!std::filesystem::exists(sTree + "/wp-settings.php"))
        GTEST_SKIP() << "no WordPress tree at " << sTree << " (tools/common.sh unpacks it)";
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    std::filesystem::create_directory_symlink(sTree, site.File("wordpress"));
    // The project's files are told to the listeners after their parse.
    int nPhp = 0, nEquipped = 0;
    const boost::signals2::scoped_connection created = Parser().GetSynxDocManager()->sigDocumentCreated.connect(
        [&](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
        {
            if (!pDocument->GetPathName().ends_with(L".php"))
                return;
            ++nPhp;
            nEquipped += pDocument->GetComponents(L"CBriskSemanticParser").empty() ? 0 : 1;
        });
    site.Open();
    EXPECT_GT(nPhp, 900) << "the tree's files went through the project parse";
    EXPECT_EQ(nEquipped, nPhp) << "each with the Brisk parser";
    // The program goes on: a document of the tree opens and parses with the parser.
    QM::SDK::IDocument* pHost = Open(site.Path("wordpress/wp-includes/class-wp-customize-control.php"));
    ASSERT_NE(pHost, nullptr);
    EXPECT_TRUE(FullParse(pHost));
}

// ---- $this in a view file --------------------------------------------------------------------

using BriskThisInView = BriskDocsTest;

std::wstring AskThisClass(const std::wstring& sBefore)
{
    std::wstring sClass = sBefore;
    Parser().sigResolveThisClass(sClass);
    return sClass;
}

TEST_F(BriskThisInView, AViewFileNamesTheControllerOfItsFolder)
{
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    site.Write("protected/controllers/SiteController.php",
               "<?php\nclass SiteController extends CController\n{\n    public function actionIndex() {}\n}\n");
    struct SCase
    {
        const char* szFile;
        std::wstring sAnswer;
    };
    const SCase aCases[] = {
        {"protected/views/site/index.php", L"SiteController"},
        {"protected/views/Site/edit.php", L"SiteController"},
        {"protected/views/post/index.php", L"CController"},
        {"protected/views/userAdmin/index.php", L"CController"},
        {"protected/views/site/sub/x.php", L"before"},
        {"protected/views/index.php", L"before"},
        {"protected/views/site/notes.txt", L"before"},
        {"protected/controllers/other.php", L"before"},
    };
    for (const SCase& c : aCases)
        site.Write(c.szFile, "<?php\n");
    site.Open();
    for (const SCase& c : aCases)
    {
        ASSERT_NE(Open(site.Path(c.szFile)), nullptr) << c.szFile;
        EXPECT_EQ(AskThisClass(L"before"), c.sAnswer) << c.szFile;
    }
    // The folder's name with its first letter upper-cased, the rest lower-cased.
    EXPECT_EQ(Brisk::CBriskThisInViewHandler::ControllerOfView(site.Path("protected/views/userAdmin/index.php")),
              L"UseradminController");
    Host().Get().GetDocManager()->CloseAll()->Close();
    Project().CloseProject(false);

    // Outside a Brisk project the question keeps its answer.
    CSite plain("qm_brisk_plain");
    plain.Write("protected/controllers/SiteController.php", "<?php\nclass SiteController {}\n");
    plain.Write("protected/views/site/index.php", "<?php\n");
    plain.Open();
    ASSERT_FALSE(Wiring().IsBriskProject());
    ASSERT_NE(Open(plain.Path("protected/views/site/index.php")), nullptr);
    EXPECT_EQ(AskThisClass(L"before"), L"before");
}

TEST_F(BriskThisInView, ThisInAViewListsTheControllersMembersInThePhpCompletion)
{
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    site.Write("protected/controllers/SiteController.php",
               "<?php\nclass SiteController\n{\n    public function actionContact() {}\n    public $pageTitle;\n}\n");
    site.Write("protected/views/site/contact.php", "<?php\n\n");
    site.Open();
    ASSERT_TRUE(WaitForTheMembersGetter());
    QM::SDK::IDocument* pHost = OpenForTyping(site.Path("protected/views/site/contact.php"));
    ASSERT_NE(pHost, nullptr);
    const QM::Base::CTextPoint pt = TypeAt(pHost, 1, L"$this->");
    VS aItems;
    EXPECT_TRUE(PumpUntil([&] { return Has(aItems = OnChar(pHost, L'>', pt), L"actionContact"); }, 20000))
        << "the controller's members after $this->";
    EXPECT_TRUE(Has(aItems, L"pageTitle"));
}

} // namespace

// ---- The briskdata element of the project file -----------------------------------------------

namespace
{

using Brisk::CBriskProjectDataLoader;

std::string ReadBytes(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A controller of a Brisk site whose behaviours() and render() name it by n.
std::string Controller(int n, const std::string& sBehavior = "")
{
    const std::string s = std::to_string(n);
    const std::string sKey = sBehavior.empty() ? "b" + s : sBehavior;
    return "<?php\nclass C" + s + "Controller\n{\n    public function behaviors()\n    {\n        return array('" + sKey +
           "' => array('class' => 'ext.B" + s + "'));\n    }\n    public function actionIndex()\n    {\n        $this->render('view" +
           s + "');\n    }\n}\n";
}

class BriskCache : public BriskDocsTest
{
protected:
    // Which of the site's controllers the project's last parse read: those whose render name
    // reached the views keeper (emptied as the parse starts).
    std::vector<int> Parsed(const CSite& site, int nFiles)
    {
        std::vector<int> aParsed;
        for (int n = 1; n <= nFiles; ++n)
            if (!Wiring().GetViewsKeeper().GetNameByFile(Lower(site.Path(ControllerFile(n)))).empty())
                aParsed.push_back(n);
        return aParsed;
    }
    static std::string ControllerFile(int n) { return "protected/controllers/C" + std::to_string(n) + "Controller.php"; }
    void Close()
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Project().CloseProject(false);
    }
};

} // namespace

TEST_F(BriskCache, TheElementListsClassesThenAliasesInCodePointOrderWithItsOwnLayout)
{
    const Brisk::TBriskBehaviorMap byClass = {
        {L"alpha", {}},
        {L"Zed", {{L"ts", L"TimestampBehavior"}, {L"soft", L"SoftDelete"}}},
    };
    const std::map<std::wstring, std::wstring> aliases = {{L"shop", L"/srv/shop"}, {L"Admin", L"/srv/admin"}};
    EXPECT_EQ(CBriskProjectDataLoader::FormatElement(byClass, aliases),
              L"<briskdata>\n"
              L"\t<briskclass name=\"Zed\">\n"
              L"\t\t<behavior name=\"ts\" class=\"TimestampBehavior\"/>\n"
              L"\t\t<behavior name=\"soft\" class=\"SoftDelete\"/>\n"
              L"\t</briskclass>\n"
              L"\t<briskclass name=\"alpha\">\n"
              L"\t</briskclass>\n"
              L"\t<briskpath aliace=\"Admin\" path=\"/srv/admin\"/>\n"
              L"\t<briskpath aliace=\"shop\" path=\"/srv/shop\"/>\n"
              L"\t</briskdata>\n");
}

// What the element is read back into, and what a text the reader cannot take leaves.
TEST_F(BriskCache, ReadingTheElementBackGivesTheSameMapsAndABrokenOneLeavesNothing)
{
    CBriskProjectDataLoader& loader = Wiring().GetDataLoader();
    const Brisk::TBriskBehaviorMap byClass = {
        {L"Plain", {{L"one", L"One"}, {L"two", L"Two"}}},
        {L"Empty", {}},
        {L"A<b>&\"c'", {{L"x&y", L"Q\"R<"}, {L"\U0001F600", L"caf\u00e9"}}},
    };
    const std::map<std::wstring, std::wstring> aliases = {{L"shop", L"/srv/a&b \"c\" <d>"}, {L"\U0001F600", L"/x'y"}};
    ASSERT_TRUE(loader.LoadMarkup(CBriskProjectDataLoader::FormatElement(byClass, aliases)));
    EXPECT_EQ(Describe(ClassMap()), Describe(byClass));
    Brisk::CBriskPathAliasResolver::TAliases restored;
    Wiring().GetAliasResolver().CopyAliases(restored);
    EXPECT_EQ(restored, aliases);

    // A class named twice keeps its first entry with the behaviours of both; a behaviour before
    // any class is passed over; missing attributes read as empty.
    ASSERT_TRUE(loader.LoadMarkup(L"<briskdata><behavior name=\"stray\" class=\"S\"/>"
                                  L"<briskclass name=\"A\"><behavior name=\"x\" class=\"X\"/></briskclass>"
                                  L"<briskclass><behavior name=\"n\"/></briskclass>"
                                  L"<briskclass name=\"A\"><behavior name=\"y\" class=\"Y\"/></briskclass>"
                                  L"<briskpath path=\"/p\"/></briskdata>"));
    EXPECT_EQ(Describe(ClassMap()), Describe({{L"", {{L"n", L""}}}, {L"A", {{L"x", L"X"}, {L"y", L"Y"}}}}));
    Wiring().GetAliasResolver().CopyAliases(restored);
    EXPECT_EQ(restored, (Brisk::CBriskPathAliasResolver::TAliases{{L"", L"/p"}}));

    for (const wchar_t* szBroken : {L"", L"<briskdata><briskclass name=\"A\"><behavior name=\"x\" class=\"X\"/></briskdata>",
                                    L"<briskdata><briskclass name=\"A&\"/></briskdata>"})
    {
        Wiring().GetBehaviorsKeeper().Merge({{L"Old", {{L"o", L"O"}}}}, {});
        EXPECT_FALSE(loader.LoadMarkup(szBroken)) << Win::ToUtf8(szBroken);
        EXPECT_TRUE(ClassMap().empty()) << Win::ToUtf8(szBroken) << ": the stores were emptied first";
    }
}

// Closing a Brisk project writes the element; opening it again restores the behaviours before
// any file is parsed and the code model parses only the files changed meanwhile. Without the
// element it parses every file, those with a current cache entry too.
TEST_F(BriskCache, AReopenedProjectParsesOnlyChangedFilesWhileItsElementHoldsAndEveryFileWithout)
{
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    for (int n = 1; n <= 3; ++n)
        site.Write(ControllerFile(n), Controller(n));
    site.Open();
    EXPECT_EQ(Parsed(site, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Wiring().GetDataLoader().IsDataMissing(L""), 1) << "a new project file has no element";
    Close();
    const std::string sProjectFile = site.File("site.qmpprj");
    ASSERT_NE(ReadBytes(sProjectFile).find("<briskclass name=\"C2Controller\">"), std::string::npos) << ReadBytes(sProjectFile);
    EXPECT_TRUE(ClassMap().empty()) << "closing empties the stores";

    // The second controller changes while the project is closed.
    const auto written = std::filesystem::last_write_time(site.File(ControllerFile(2)));
    site.Write(ControllerFile(2), Controller(2, "changed"));
    // Later by more than any file system's time step.
    std::filesystem::last_write_time(site.File(ControllerFile(2)), written + std::chrono::seconds(5));
    std::vector<TBriskBehaviors> aAtStart;
    const boost::signals2::scoped_connection started = Parser().GetCodeStructure()->sigProjectParseStarted.connect(
        [&] { aAtStart.push_back(Wiring().GetBehaviorsKeeper().Find(L"C1Controller", true)); });
    site.Open(false);
    EXPECT_EQ(Wiring().GetDataLoader().IsDataMissing(L""), 0);
    EXPECT_EQ(Parsed(site, 3), (std::vector<int>{2})) << "only the changed file is parsed";
    ASSERT_EQ(aAtStart.size(), 1u);
    EXPECT_EQ(aAtStart[0], (TBriskBehaviors{{L"b1", L"B1"}})) << "restored as the parse starts";
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"C3Controller", true), (TBriskBehaviors{{L"b3", L"B3"}}));
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"C2Controller", true), (TBriskBehaviors{{L"changed", L"B2"}}));
    Close();

    // The element taken out of the file: every file again, though none changed.
    std::string sText = ReadBytes(sProjectFile);
    const std::size_t nFrom = sText.find("<briskdata>"), nTo = sText.find("</briskdata>");
    ASSERT_TRUE(nFrom != std::string::npos && nTo != std::string::npos);
    sText.erase(nFrom, nTo + std::strlen("</briskdata>") - nFrom);
    site.Write("site.qmpprj", sText);
    site.Open(false);
    EXPECT_EQ(Wiring().GetDataLoader().IsDataMissing(L""), 1);
    EXPECT_EQ(Parsed(site, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"C1Controller", true), (TBriskBehaviors{{L"b1", L"B1"}}));
}

// Behaviour names holding markup characters are saved and restored as they are (written as
// they stood, the element would not be taken and the project file would keep a stale one).
TEST_F(BriskCache, NamesHoldingMarkupCharactersSurviveClosingAndReopening)
{
    CSite site;
    site.Write("protected/briskc.php", "<?php\n");
    site.Write(ControllerFile(1), Controller(1, "a<b & \"c\""));
    site.Open();
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"C1Controller", true), (TBriskBehaviors{{L"a<b & \"c\"", L"B1"}}));
    Close();
    site.Open(false);
    EXPECT_TRUE(Parsed(site, 1).empty()) << "the file is unchanged";
    EXPECT_EQ(Wiring().GetBehaviorsKeeper().Find(L"C1Controller", true), (TBriskBehaviors{{L"a<b & \"c\"", L"B1"}}));
}

// A project of another kind gets no element, and its files are not parsed again for one.
TEST_F(BriskCache, AProjectOfAnotherKindGetsNoElement)
{
    CSite site("qm_brisk_other");
    site.Write("index.php", Controller(1));
    site.Open();
    EXPECT_FALSE(Wiring().IsBriskProject());
    EXPECT_EQ(Wiring().GetDataLoader().IsDataMissing(L""), 0) << "nothing read, nothing asked of the code model";
    Close();
    EXPECT_EQ(ReadBytes(site.File("site.qmpprj")).find("briskdata"), std::string::npos);
}

TEST(BriskViewsKeeper, AFileParsedAgainReplacesItsClassesLayoutsAndItsName)
{
    Brisk::CBriskViewsKeeper keeper;
    keeper.SetFileClasses({L"Post", L"Page"}, {{L"Post", L"column1"}, {L"Page", L"column2"}});
    keeper.SetFileClasses({L"Other"}, {{L"Other", L"main"}});
    keeper.SetFileClasses({L"Post", L"Page"}, {{L"Page", L"wide"}});
    EXPECT_EQ(keeper.GetClassLayout(L"Post"), L"") << "a class without a layout now loses it";
    EXPECT_EQ(keeper.GetClassLayout(L"Page"), L"wide");
    EXPECT_EQ(keeper.GetClassLayout(L"Other"), L"main") << "another file's class keeps its own";

    keeper.SetFileRenderName(L"/Site/Views/A.php", L"Index");
    keeper.SetFileRenderName(L"/Site/Views/A.php", L"About");
    EXPECT_EQ(keeper.GetNameByFile(L"/site/views/a.php"), L"About");
    EXPECT_EQ(keeper.GetFileByName(L"index"), L"/Site/Views/A.php") << "the first name still leads to the file";
    EXPECT_EQ(keeper.GetFileByName(L"about"), L"/Site/Views/A.php");
    EXPECT_EQ(keeper.GetFileByName(L"About"), L"") << "the keys are lower-cased";
    keeper.Clear();
    EXPECT_EQ(keeper.GetFileByName(L"index"), L"");
    EXPECT_EQ(keeper.GetClassLayout(L"Page"), L"");
}
