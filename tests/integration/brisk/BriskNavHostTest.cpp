// "Go To Corresponding File" in a Brisk project in the running program: a fixture project opened
// through the project manager (its files parsed by the code model's worker, so the views keeper
// holds their layouts and render names), its files opened in the editor and parsed, the command
// fired through the parser component's signal, as its "&Edit" menu entry does.

#include "tests/integration/brisk/BriskDocsKit.h"

#include "Plugins/Brisk/Components/BriskCorrespondingFileHandler.h"
#include "tests/integration/synx/ParsedView.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace
{

using QM::Base::CTextPoint;

const char* const kSiteController = R"(<?php
class SiteController extends Controller
{
    public $layout='//layouts/column2';

    public function filters()
    {
        return array('accessControl');
    }

    public function actionIndex()
    {
        $index = 1;
    }

    public function actionLogin()
    {
        $model = 2;
    }

    public function actionaxb()
    {
        return 3;
    }

    public function actionx1 ()
    {
        return 4;
    }

    public function actionNoView()
    {
        return 5;
    }
}

class NewsController extends CController
{
    public function actionList()
    {
        return 6;
    }
}
)";

// Its layout comes from its parent.
const char* const kPostController = R"(<?php
class PostController extends Controller
{
    public function filters()
    {
        return array();
    }
}
)";

const char* const kBaseController = R"(<?php
class Controller extends CController
{
    public $layout='//layouts/column1';
}
)";

const char* const kLowController = R"(<?php
class LowController extends Controller
{
    public function other()
    {
    }
    public function actionlogin ()
    {
    }
}
)";

const char* const kWidget = R"(<?php
class RecentPosts extends CWidget
{
    public function run()
    {
        $this->render('recentPosts');
    }
}
)";

// Where sText stands in sIn: its zero-based line, its column and the line's length.
struct SFound
{
    int y = -1;
    int x = -1;
    int nLength = -1;
};
SFound Find(const std::string& sIn, const std::string& sText)
{
    std::istringstream in(sIn);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
        if (const std::size_t x = sLine.find(sText); x != std::string::npos)
            return {y, int(x), int(sLine.size())};
    ADD_FAILURE() << "no line holds " << sText;
    return {};
}

QM::SDK::IDocument* Active()
{
    return Host().Get().GetDocManager()->GetActiveDocument();
}

std::wstring ActivePath()
{
    return Active() ? Active()->GetPathName() : std::wstring();
}

// Every document left unmodified: one an earlier test of the program left changed would stop a
// closing of them all at its question.
void CloseAll()
{
    for (QM::SDK::IDocument* pDocument : Host().Get().GetDocManager()->GetDocuments())
        if (!pDocument->IsModified())
            pDocument->Close();
    QM::Testing::Pump();
}

class BriskNav : public BriskDocsTest
{
protected:
    void SetUp() override
    {
        BriskDocsTest::SetUp();
        m_site.Write("protected/briskc.php", "<?php\n");
        m_site.Write("protected/controllers/SiteController.php", kSiteController);
        m_site.Write("protected/controllers/PostController.php", kPostController);
        m_site.Write("protected/controllers/LowController.php", kLowController);
        m_site.Write("protected/controllers/admin/UserController.php", kLowController);
        m_site.Write("protected/components/Controller.php", kBaseController);
        m_site.Write("protected/components/RecentPosts.php", kWidget);
        for (const char* szView :
             {"protected/views/site/login.php", "protected/views/site/index.php", "protected/views/site/a.b.php",
              "protected/views/site/x(1).php", "protected/views/site/partials/x.php", "protected/views/low/login.php",
              "protected/views/user/login.php", "protected/views/ghost/login.php", "protected/views/layouts/main.php",
              "protected/views/layouts/column1.php", "protected/views/layouts/column2.php",
              "protected/components/views/recentPosts.php", "other/Views/site/login.php"})
            m_site.Write(szView, "<p><?php echo 1; ?></p>\n");
        m_site.Write("other/controllers/SiteController.php", "<?php\nclass OtherSite\n{\n    public function actionLogin()\n    {\n    }\n}\n");
        m_site.Open();
        ASSERT_TRUE(Wiring().IsBriskProject());
    }

    std::string Text(const std::string& sRelative) const
    {
        std::ifstream file(m_site.File(sRelative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    CSite m_site{"qm_brisk_nav"};
};

int Command()
{
    return Parser().sigGoToCorrespondingFile();
}

// From a controller: the view of the action around the caret, else the layout of the outermost
// class (its own, its parent's, else "main"), found from the view folder upwards.
TEST_F(BriskNav, AControllerOpensTheViewOfItsActionOrItsClasssLayout)
{
    struct SCase
    {
        const char* szController;
        const char* szAt;
        // Empty: nothing opens and the answer is 0.
        const char* szOpened;
    };
    const SCase aCases[] = {
        {"protected/controllers/SiteController.php", "$model = 2;", "protected/views/site/login.php"},
        {"protected/controllers/SiteController.php", "$index = 1;", "protected/views/site/index.php"},
        // Outside an action, in a method, between the members, in an action without its view.
        {"protected/controllers/SiteController.php", "return array('accessControl')", "protected/views/layouts/column2.php"},
        {"protected/controllers/SiteController.php", "public $layout", "protected/views/layouts/column2.php"},
        {"protected/controllers/SiteController.php", "return 5;", "protected/views/layouts/column2.php"},
        // The parent's layout; none anywhere: "main".
        {"protected/controllers/PostController.php", "return array();", "protected/views/layouts/column1.php"},
        {"protected/controllers/SiteController.php", "return 6;", "protected/views/layouts/main.php"},
        // Before any class; a controller below controllers/; a controller's parent outside.
        {"protected/controllers/SiteController.php", "<?php", ""},
        {"protected/controllers/admin/UserController.php", "public function other", ""},
        {"protected/components/Controller.php", "public $layout", ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.szController) + " at " + c.szAt);
        HostTest::CParsedView controller(Host(), m_site.Path(c.szController));
        ASSERT_NE(controller.Doc(), nullptr);
        const SFound at = Find(Text(c.szController), c.szAt);
        controller.Caret(CTextPoint(at.x + 1, at.y));
        const int nAnswer = Command();
        if (*c.szOpened)
        {
            EXPECT_EQ(nAnswer, 1);
            EXPECT_EQ(ActivePath(), m_site.Path(c.szOpened));
        }
        else
        {
            EXPECT_EQ(nAnswer, 0);
            EXPECT_EQ(Active(), controller.Doc());
        }
        CloseAll();
    }
    // No main layout anywhere: nothing opens.
    std::filesystem::remove(m_site.File("protected/views/layouts/main.php"));
    HostTest::CParsedView news(Host(), m_site.Path("protected/controllers/SiteController.php"));
    const SFound at = Find(kSiteController, "return 6;");
    news.Caret(CTextPoint(at.x + 1, at.y));
    EXPECT_EQ(Command(), 0);
    EXPECT_EQ(Active(), news.Doc());
}

// From a view: its controller, the caret at the end of the line declaring the view's action;
// a view name holding regular-expression characters matches only itself.
TEST_F(BriskNav, AViewOpensItsControllerAtTheActionsLine)
{
    auto EndOf = [](const char* szText, const char* szLine)
    {
        const SFound found = Find(szText, szLine);
        return CTextPoint(found.nLength, found.y);
    };
    struct SCase
    {
        const char* szView;
        const char* szController;
        CTextPoint caret;
    };
    const CTextPoint kUnmoved(-1, -1);
    CloseAll();
    const SCase aCases[] = {
        {"protected/views/site/login.php", "protected/controllers/SiteController.php", EndOf(kSiteController, "function actionLogin(")},
        {"protected/views/site/index.php", "protected/controllers/SiteController.php", EndOf(kSiteController, "function actionIndex(")},
        {"protected/views/low/login.php", "protected/controllers/LowController.php", EndOf(kLowController, "function actionlogin ()")},
        // Unquoted, "a.b" would match actionaxb and "x(1)" actionx1: the caret is not moved; it
        // stays where the controller's caret stood when it was last closed (the recent files keep it).
        {"protected/views/site/a.b.php", "protected/controllers/SiteController.php", kUnmoved},
        {"protected/views/site/x(1).php", "protected/controllers/SiteController.php", kUnmoved},
    };
    std::map<std::wstring, CTextPoint> closedAt;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szView);
        ASSERT_NE(Open(m_site.Path(c.szView)), nullptr);
        EXPECT_EQ(Command(), 1);
        ASSERT_EQ(ActivePath(), m_site.Path(c.szController));
        const auto last = closedAt.find(ActivePath());
        const CTextPoint unmoved = last == closedAt.end() ? CTextPoint(0, 0) : last->second;
        EXPECT_EQ(HostTest::CaretOf(Active()), c.caret == kUnmoved ? unmoved : c.caret);
        closedAt[ActivePath()] = HostTest::CaretOf(Active());
        CloseAll();
    }
    // A partial, a layout, a view of a controller below controllers/ or of none, and a project
    // folder spelled "Views": the handler opens nothing (the command may still reach a plug-in of
    // another layout, which reads "Views" as its own).
    CloseAll();
    const std::size_t nLeft = Host().Get().GetDocManager()->GetDocuments().size();
    for (const char* szView : {"protected/views/site/partials/x.php", "protected/views/layouts/main.php",
                               "protected/views/user/login.php", "protected/views/ghost/login.php", "other/Views/site/login.php"})
    {
        SCOPED_TRACE(szView);
        QM::SDK::IDocument* pView = Open(m_site.Path(szView));
        ASSERT_NE(pView, nullptr);
        EXPECT_FALSE(Plugin()->GetDocManager().GetCorrespondingFileHandler().Navigate());
        EXPECT_EQ(Active(), pView);
        EXPECT_EQ(Host().Get().GetDocManager()->GetDocuments().size(), nLeft + 1);
        CloseAll();
    }
}

// A widget opens the view it renders from the views folder beside it, and that view the widget;
// through the menu entry the user chooses.
TEST_F(BriskNav, AWidgetAndTheViewItRendersOpenEachOther)
{
    ASSERT_EQ(Wiring().GetViewsKeeper().GetNameByFile(Win::ToLowerCase(m_site.Path("protected/components/RecentPosts.php"))),
              L"recentPosts");
    ASSERT_NE(Open(m_site.Path("protected/components/RecentPosts.php")), nullptr);
    ASSERT_TRUE(HostTest::ChooseMenuEntry(Host(), QStringLiteral("&Edit"), QStringLiteral("Go To Corresponding File")));
    QM::Testing::Pump();
    EXPECT_EQ(ActivePath(), m_site.Path("protected/components/views/recentPosts.php"));
    EXPECT_TRUE(Plugin()->GetDocManager().GetCorrespondingFileHandler().Navigate());
    EXPECT_EQ(ActivePath(), m_site.Path("protected/components/RecentPosts.php"));
    // A file rendering nothing, and a view nothing renders.
    for (const char* szFile : {"protected/briskc.php", "protected/views/layouts/column1.php"})
    {
        SCOPED_TRACE(szFile);
        ASSERT_NE(Open(m_site.Path(szFile)), nullptr);
        EXPECT_FALSE(Plugin()->GetDocManager().GetCorrespondingFileHandler().Navigate());
        EXPECT_EQ(ActivePath(), m_site.Path(szFile));
    }
}

// A step that fails answers 0 and the next still runs; with no document nothing runs.
TEST_F(BriskNav, AFailingStepGivesWayToTheNext)
{
    Brisk::CBriskCorrespondingFileHandler& handler = Plugin()->GetDocManager().GetCorrespondingFileHandler();
    int nRuns = 0;
    const std::vector<QM::PluginKit::TMvcStep> aSteps = {
        [&](QM::PluginKit::SMvcContext&) -> int
        {
            ++nRuns;
            throw std::runtime_error("step broke");
        },
        [&](QM::PluginKit::SMvcContext& context) -> int
        {
            ++nRuns;
            return handler.ViewToController(context);
        }};
    if (Host().Get().GetDocManager()->GetDocuments().empty())
    {
        EXPECT_FALSE(handler.Run(aSteps));
        EXPECT_EQ(nRuns, 0) << "no active document";
    }
    ASSERT_NE(Open(m_site.Path("protected/views/site/login.php")), nullptr);
    EXPECT_TRUE(handler.Run(aSteps));
    EXPECT_EQ(nRuns, 2);
    EXPECT_EQ(ActivePath(), m_site.Path("protected/controllers/SiteController.php"));
}

// With no Brisk project open and Brisk completion off the layout is another framework's: the
// handler leaves the command to that framework's plug-in.
TEST_F(BriskNav, OutsideABriskProjectTheHandlerOpensNothing)
{
    CloseAll();
    Project().CloseProject(false);
    ASSERT_FALSE(Wiring().IsBriskProject());
    QM::SDK::IDocument* pView = Open(m_site.Path("protected/views/site/login.php"));
    ASSERT_NE(pView, nullptr);
    EXPECT_FALSE(Plugin()->GetDocManager().GetCorrespondingFileHandler().Navigate());
    EXPECT_EQ(Active(), pView);
    // Brisk 1 completion switched on: the layout holds again.
    QAction* pToggle = Toggle("Brisk 1");
    ASSERT_NE(pToggle, nullptr);
    pToggle->trigger();
    ASSERT_TRUE(Wiring().IsCompletionEnabled());
    EXPECT_TRUE(Plugin()->GetDocManager().GetCorrespondingFileHandler().Navigate());
    EXPECT_EQ(ActivePath(), m_site.Path("protected/controllers/SiteController.php"));
}

} // namespace
