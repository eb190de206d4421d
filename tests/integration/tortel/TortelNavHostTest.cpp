// "Go To Corresponding File" in a Tortel project in the running program: Tortel.so as the program
// loads it, a fixture project opened through the real project manager, its views and controllers
// opened in the editor and parsed by the real parser, and the command run from its "&Edit" menu
// entry or through the parser component's signal it fires.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/MvcNavigator.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/tortel/TortelEditorKit.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using QM::Base::CTextPoint;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_tortel_nav_host");

CTortelComponent* Plugin()
{
    return TortelTest::Plugin(Host().Get());
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return TortelTest::Parser(Host().Get());
}

QM::Projectory::IProjectory& Project()
{
    return TortelTest::Project(Host().Get());
}

using TortelTest::CaretOf;
using TortelTest::EditOf;
using TortelTest::Line;
using TortelTest::PlaceCaret;
using TortelTest::WriteFile;

// admin_index comes before index, whose name it ends in; Index2 begins with it.
const char* const kController = R"(<?php
class PostsController extends AppController
{
    var $helpers = array('Html');

    function admin_index()
    {
    }

    function index()
    {
    }

    function Index2()
    {
    }

    function &view($id = null)
    {
    }

    public function edit($id)
    {
        $this->set('id', $id);
        function inner_step($x)
        {
            return $x;
        }
    }
}
)";
constexpr int kIndexLine = 9;
constexpr int kIndex2Line = 13;
constexpr int kViewLine = 17;
constexpr int kEditBodyLine = 23;
constexpr int kInnerBodyLine = 26;

const char* const kOddControllers = R"(<?php
class Controller
{
    function index()
    {
    }
}
class ControllerXController extends Controller
{
    function index()
    {
    }
}
)";

class CFixtureProject
{
public:
    CFixtureProject()
    {
        Write("lib/Tortel/tortel.php", "<?php\n");
        Write("app/Controller/PostsController.php", kController);
        Write("app/Controller/OddControllers.php", kOddControllers);
        for (const char* szView : {"index", "edit", "inner_step", "view"})
            Write(std::string("app/View/Posts/") + szView + ".ctp", "<h1><?php echo $title; ?></h1>\n");
        Write("app/View/ControllerX/index.ctp", "<p></p>\n");
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }

private:
    QM::Testing::CTempFolder m_folder{"qm_tortel_nav"};
};

QM::SDK::IDocument* Active()
{
    return Host().Get().GetDocManager()->GetActiveDocument();
}

int LineLength(QM::SDK::IDocument* pDocument, int y)
{
    QM::Editor::CTextIterator it = EditOf(pDocument)->GetDocBuffer()->Begin();
    return it.GetLineLength(y);
}

std::wstring Normal(const std::wstring& sPath)
{
    return std::filesystem::path(sPath).lexically_normal().wstring();
}

// "Go To Corresponding File" from the "&Edit" menu, as the user chooses it.
void ChooseGoToCorrespondingFile()
{
    ASSERT_TRUE(HostTest::ChooseMenuEntry(Host(), QStringLiteral("&Edit"), QStringLiteral("Go To Corresponding File")))
        << "the parser component's entry in Edit";
    QM::Testing::Pump();
}

class TortelNav : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Tortel.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
    void OpenProject()
    {
        Project().OpenProject(m_project.Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
    }
    QM::SDK::IDocument* Open(const std::string& sRelative)
    {
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(m_project.Path(sRelative), nullptr, true);
        EXPECT_NE(pDocument, nullptr) << sRelative;
        return pDocument;
    }
    // A controller opened with its classes and methods in the keeper's tree.
    QM::SDK::IDocument* OpenParsed(const std::string& sRelative)
    {
        QM::SDK::IDocument* pDocument = Open(sRelative);
        if (!pDocument)
            return nullptr;
        const auto pSynx = Parser().GetSynxDocManager()->GetDocument(pDocument);
        const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pSynx->GetComponent(L"IParser"));
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return !pParser->IsBackgroundPending() &&
                       !QM::PluginKit::EnclosingMembers(*pSynx->GetStructuresKeeper(), CTextPoint(0, 3)).empty();
            },
            20000))
            << "the first parse of " << sRelative;
        return pDocument;
    }
    // The path of the active document after the command, with the caret there.
    std::wstring ActivePath() const { return Active() ? Normal(Active()->GetPathName()) : std::wstring(); }

    CFixtureProject m_project;
};

// From a view to its controller: the file found ignoring case, the caret at the end of the line
// that declares exactly the action (lower-cased on both sides, a "&" allowed before the name).
TEST_F(TortelNav, AViewOpensItsControllerAtTheEndOfTheLineDeclaringTheAction)
{
    m_project.Write("app/View/Posts/Index.ctp", "<p></p>\n");
    m_project.Write("app/View/Posts/index2.ctp", "<p></p>\n");
    m_project.Write("app/View/Posts/missing.ctp", "<p></p>\n");
    m_project.Write("app/View/posts/index.ctp", "<p></p>\n");
    m_project.Write("app/View/Posts.ctp/index.ctp", "<p></p>\n");
    OpenProject();
    struct SCase
    {
        const char* szView;
        // -1: the controller opened with the caret where the document manager put it: where the
        // file's caret stood when it was last closed (the recent files keep it), else its start.
        int nLine;
    };
    const SCase aCases[] = {
        {"app/View/Posts/index.ctp", kIndexLine},
        {"app/View/Posts/Index.ctp", kIndexLine},
        {"app/View/Posts/index2.ctp", kIndex2Line},
        {"app/View/Posts/view.ctp", kViewLine},
        {"app/View/posts/index.ctp", kIndexLine},
        {"app/View/Posts/missing.ctp", -1},
    };
    const std::wstring sController = Normal(m_project.Path("app/Controller/PostsController.php"));
    CTextPoint closedAt(0, 0);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szView);
        ASSERT_NE(Open(c.szView), nullptr);
        ChooseGoToCorrespondingFile();
        ASSERT_EQ(ActivePath(), sController);
        if (c.nLine >= 0)
            EXPECT_EQ(CaretOf(Active()), CTextPoint(LineLength(Active(), c.nLine), c.nLine));
        else
            EXPECT_EQ(CaretOf(Active()), closedAt);
        closedAt = CaretOf(Active());
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }

    // No controller of that name, and a ".ctp" in a folder's name: nothing opens.
    m_project.Write("app/View/Comments/index.ctp", "<p></p>\n");
    for (const char* szView : {"app/View/Comments/index.ctp", "app/View/Posts.ctp/index.ctp"})
    {
        SCOPED_TRACE(szView);
        QM::SDK::IDocument* pView = Open(szView);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
        EXPECT_EQ(Active(), pView);
    }
}

// A view path without a folder above the file names no controller.
TEST_F(TortelNav, AViewPathWithoutItsFolderGivesNothing)
{
    OpenProject();
    CTortelCorrespondingFileHandler& handler = Plugin()->GetCorrespondingFileHandler();
    for (const wchar_t* szPath : {L"index.ctp", L"/index.ctp", L"Posts/", L".ctp"})
    {
        QM::PluginKit::SMvcContext context(&Host().Get(), nullptr);
        context.sPath = context.sSlashPath = szPath;
        EXPECT_EQ(handler.OnGoToCorrespondingFile(context), 0) << Win::ToUtf8(szPath);
    }
}

// From a controller's method to its view; the innermost function around the caret is the
// action; methods of classes that are no controllers, and methods without a view, give nothing.
TEST_F(TortelNav, AControllerMethodOpensItsView)
{
    OpenProject();
    QM::SDK::IDocument* pController = OpenParsed("app/Controller/PostsController.php");
    ASSERT_NE(pController, nullptr);
    struct SCase
    {
        CTextPoint caret;
        const char* szView;
    };
    const SCase aCases[] = {
        {{8, kEditBodyLine}, "app/View/Posts/edit.ctp"},
        // PHP declares the inner function at the top level, and the tree keeps it there.
        {{12, kInnerBodyLine}, "app/View/Posts/inner_step.ctp"},
        {{5, kViewLine + 1}, "app/View/Posts/view.ctp"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szView);
        ASSERT_EQ(Open("app/Controller/PostsController.php"), pController);
        PlaceCaret(pController, c.caret);
        ChooseGoToCorrespondingFile();
        EXPECT_EQ(ActivePath(), Normal(m_project.Path(c.szView)));
    }
    // admin_index has no view; line 3 lies in the class between its members.
    for (const CTextPoint caret : {CTextPoint(5, 6), CTextPoint(0, 3)})
    {
        ASSERT_EQ(Open("app/Controller/PostsController.php"), pController);
        PlaceCaret(pController, caret);
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0) << caret.x << "," << caret.y;
        EXPECT_EQ(Active(), pController);
    }

    QM::SDK::IDocument* pOdd = OpenParsed("app/Controller/OddControllers.php");
    ASSERT_NE(pOdd, nullptr);
    for (const CTextPoint caret : {CTextPoint(5, 4), CTextPoint(5, 10)})
    {
        PlaceCaret(pOdd, caret);
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0) << "Controller and ControllerXController, line " << caret.y;
        EXPECT_EQ(Active(), pOdd);
    }
}

// With no project open neither direction does anything.
TEST_F(TortelNav, WithoutAnOpenProjectNothingIsOpened)
{
    QM::SDK::IDocument* pController = Open("app/Controller/PostsController.php");
    ASSERT_NE(pController, nullptr);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const auto pSynx = Parser().GetSynxDocManager()->GetDocument(pController);
            return !QM::PluginKit::EnclosingMembers(*pSynx->GetStructuresKeeper(), CTextPoint(0, 3)).empty();
        },
        20000));
    PlaceCaret(pController, CTextPoint(8, kEditBodyLine));
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    EXPECT_EQ(Active(), pController);
    QM::SDK::IDocument* pView = Open("app/View/Posts/index.ctp");
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    EXPECT_EQ(Active(), pView);
    EXPECT_EQ(Host().Get().GetDocManager()->GetDocuments().size(), 2u);
}

} // namespace
