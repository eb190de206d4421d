// "Go To Corresponding File" in a Raptorix application in the running program: Raptorix.so as
// the program loads it beside the other plug-ins, a fixture application tree on disk (no project
// open: the navigation reads paths and text only), its files opened in the editor and parsed by
// the real parser, and the command chosen from its "&Edit" menu entry or fired through the parser
// component's signal.

#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Raptorix/RaptorixComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using QM::Base::CTextPoint;

QM_RUNNING_HOST("qm_raptorix_nav_host");

CRaptorixComponent* Plugin()
{
    return dynamic_cast<CRaptorixComponent*>(Host().Get().GetPlugin(L"Raptorix"));
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

// fooListAction comes first and ends in listAction's name; helper() does not end in Action;
// nested() declares a function inside its body, which PHP (and the parser's tree) puts at the top.
const char* const kIndexController = R"(<?php
class IndexController extends \Raptorix\Mvc\Controller
{
    public function fooListAction()
    {
    }

    public function listAction ($id)
    {
        $this->view->id = $id;
    }

    public function otherAction()
    {
        return $this->helper();
    }

    public function helper()
    {
        return 1;
    }

    public function missingAction()
    {
        return 3;
    }

    public function nestedAction()
    {
        function listHelperAction()
        {
            return 2;
        }
    }
}
)";

// Where sText stands in the file's text: its zero-based line, its column and the line's length.
struct SFound
{
    int y = -1;
    int x = -1;
    int nLength = -1;
};
SFound Find(const std::string& sText, const std::string& sIn = kIndexController)
{
    std::istringstream in(sIn);
    std::string sLine;
    for (int y = 0; std::getline(in, sLine); ++y)
        if (const std::size_t x = sLine.find(sText); x != std::string::npos)
            return {y, int(x), int(sLine.size())};
    ADD_FAILURE() << "no line holds " << sText;
    return {};
}

// The caret at the end of the line that holds sText.
CTextPoint EndOfLine(const std::string& sText)
{
    const SFound found = Find(sText);
    return CTextPoint(found.nLength, found.y);
}

std::string ReadFile(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

std::wstring Normal(const std::wstring& sPath)
{
    return std::filesystem::path(sPath).lexically_normal().wstring();
}

QM::SDK::IDocument* Active()
{
    return Host().Get().GetDocManager()->GetActiveDocument();
}

std::wstring ActivePath()
{
    return Active() ? Normal(Active()->GetPathName()) : std::wstring();
}

class RaptorixNav : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Raptorix.so from the program's Plugins/";
        Write("app/controllers/IndexController.php", kIndexController);
        Write("app/controllers/EmptyController.php", "<?php\nclass EmptyController\n{\n}\n");
        Write("app/controllers/admin/UserController.php",
              "<?php\nclass UserController\n{\n    public function listAction()\n    {\n        return 0;\n    }\n}\n");
        Write("app/controllers/Controller.php", "<?php\nclass Controller\n{\n    public function listAction()\n    {\n        return 0;\n    }\n}\n");
        for (const char* szView : {"app/views/index/list.phtml", "app/views/index/list.php", "app/views/index/other.php",
                                   "app/views/index/nested.phtml", "app/views/index/missing.phtml.bak",
                                   "app/views/index/listhelper.phtml", "app/views/index/partials/row.phtml",
                                   "app/views/layout.phtml", "app/views/index/list.volt", "app/views/empty/list.phtml",
                                   "app/views/user/list.phtml", "app/views/ghost/list.phtml", "app/views/list.phtml"})
            Write(szView, "<p><?php echo $id; ?></p>\n");
        // The same application with the folders capitalised.
        Write("Site/App/Controllers/IndexController.php", kIndexController);
        Write("Site/App/Views/Index/List.phtml", "<p></p>\n");
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Normal(Win::FromUtf8(File(sRelative))); }
    QM::SDK::IDocument* Open(const std::string& sRelative)
    {
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(Path(sRelative), nullptr, true);
        EXPECT_NE(pDocument, nullptr) << sRelative;
        return pDocument;
    }
    void CloseAll()
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }

    QM::Testing::CTempFolder m_folder{"qm_raptorix_nav"};
};

// From an action method to its view: .phtml before .php, the action's name without its suffix
// and found ignoring case; the innermost function around the caret is the action.
TEST_F(RaptorixNav, AnActionOpensItsViewAndOtherPlacesOpenNothing)
{
    struct SCase
    {
        const char* szController;
        const char* szInside;
        // Empty: nothing opens and the answer is 0.
        const char* szView;
    };
    const SCase aCases[] = {
        {"app/controllers/IndexController.php", "$this->view->id", "app/views/index/list.phtml"},
        {"app/controllers/IndexController.php", "return $this->helper", "app/views/index/other.php"},
        {"app/controllers/IndexController.php", "return 2;", "app/views/index/listhelper.phtml"},
        {"Site/App/Controllers/IndexController.php", "$this->view->id", "Site/App/Views/Index/List.phtml"},
        // No suffix; a view named as the action but not ending in .phtml or .php.
        {"app/controllers/IndexController.php", "return 1;", ""},
        {"app/controllers/IndexController.php", "return 3;", ""},
        // Between the class's members, and before the class.
        {"app/controllers/IndexController.php", "class IndexController", ""},
        // A controller in a folder below controllers/, and one with no name before the suffix.
        {"app/controllers/admin/UserController.php", "return 0;", ""},
        {"app/controllers/Controller.php", "return 0;", ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.szController) + " at " + c.szInside);
        HostTest::CParsedView controller(Host(), Path(c.szController));
        ASSERT_NE(controller.Doc(), nullptr);
        const SFound at = Find(c.szInside, ReadFile(File(c.szController)));
        controller.Caret(CTextPoint(at.x + 1, at.y));
        const int nAnswer = Parser().sigGoToCorrespondingFile();
        if (*c.szView)
        {
            EXPECT_EQ(nAnswer, 1);
            EXPECT_EQ(ActivePath(), Path(c.szView));
        }
        else
        {
            EXPECT_EQ(nAnswer, 0);
            EXPECT_EQ(Active(), controller.Doc());
        }
        CloseAll();
    }
    // No view of either kind.
    std::filesystem::remove(File("app/views/index/other.php"));
    HostTest::CParsedView controller(Host(), Path("app/controllers/IndexController.php"));
    const SFound at = Find("return $this->helper");
    controller.Caret(CTextPoint(at.x + 1, at.y));
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    EXPECT_EQ(Active(), controller.Doc());
}

// From a view to its controller, with the caret at the end of the line declaring exactly the
// action; a controller without it is opened with its caret where it was (the answer still 1).
TEST_F(RaptorixNav, AViewOpensItsControllerAtTheActionsDeclaration)
{
    const CTextPoint list = EndOfLine("function listAction ($id)");
    const CTextPoint other = EndOfLine("function otherAction()");
    struct SCase
    {
        const char* szView;
        const char* szController;
        CTextPoint caret;
    };
    const SCase aCases[] = {
        {"app/views/index/list.phtml", "app/controllers/IndexController.php", list},
        {"app/views/index/list.php", "app/controllers/IndexController.php", list},
        {"app/views/index/other.php", "app/controllers/IndexController.php", other},
        {"Site/App/Views/Index/List.phtml", "Site/App/Controllers/IndexController.php", list},
        {"app/views/empty/list.phtml", "app/controllers/EmptyController.php", {0, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szView);
        ASSERT_NE(Open(c.szView), nullptr);
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
        ASSERT_EQ(ActivePath(), Path(c.szController));
        EXPECT_EQ(HostTest::CaretOf(Active()), c.caret);
        CloseAll();
    }
    // A partial below a controller's folder, a layout directly in views/, a Volt template, a
    // file that only holds ".phtml" in its name, a controller in a subfolder and one that is
    // missing: nothing opens.
    for (const char* szView : {"app/views/index/partials/row.phtml", "app/views/layout.phtml", "app/views/index/list.volt",
                               "app/views/index/missing.phtml.bak", "app/views/user/list.phtml", "app/views/ghost/list.phtml",
                               "app/views/list.phtml"})
    {
        SCOPED_TRACE(szView);
        QM::SDK::IDocument* pView = Open(szView);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
        EXPECT_EQ(Active(), pView);
        EXPECT_EQ(Host().Get().GetDocManager()->GetDocuments().size(), 1u);
        CloseAll();
    }
}

// The user's way: the "&Edit" menu entry fires the signal every plug-in's handler hears; the
// others answer too, and the view is opened once.
TEST_F(RaptorixNav, TheMenuEntryRunsTheHandlerBesideTheOthers)
{
    int nOthers = 0;
    boost::signals2::scoped_connection other = Parser().sigGoToCorrespondingFile.connect(
        [&]
        {
            ++nOthers;
            return 0;
        });
    HostTest::CParsedView controller(Host(), Path("app/controllers/IndexController.php"));
    const SFound at = Find("$this->view->id");
    controller.Caret(CTextPoint(at.x, at.y));
    ASSERT_TRUE(HostTest::ChooseMenuEntry(Host(), QStringLiteral("&Edit"), QStringLiteral("Go To Corresponding File")));
    QM::Testing::Pump();
    EXPECT_EQ(ActivePath(), Path("app/views/index/list.phtml"));
    EXPECT_EQ(nOthers, 1);
    EXPECT_EQ(Host().Get().GetDocManager()->GetDocuments().size(), 2u);
    // And back, through the handler's own entry point.
    EXPECT_EQ(Plugin()->GetCorrespondingFileHandler().OnGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), Path("app/controllers/IndexController.php"));
    EXPECT_EQ(HostTest::CaretOf(Active()), EndOfLine("function listAction ($id)"));
}

} // namespace
