// Tortel completion in the running program: Tortel.so as the program loads it, fixture Tortel
// projects in both folder layouts opened through the real project manager (whose run fills the
// helper and behaviour stores and the code model), a small definition library of the framework's
// classes attached through the parser component's preparse manager, and the controller and view
// opened in the editor, typed into with the keyboard and asked through the document's own
// completion manager, with the handlers the plug-in's hook-up gave it.

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsACHandler.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelViewHelpersACHandler.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/tortel/TortelEditorKit.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <boost/signals2/connection.hpp>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Base::CTextPoint;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_tortel_ac_host");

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

bool ModelHasClass(const std::wstring& sClass)
{
    auto* pTree = Parser().GetCodeStructure()->GetPhpTree();
    std::lock_guard lock(pTree->m_cs);
    for (auto* n = pTree->GetRoot(); n; n = std::remove_pointer_t<decltype(pTree)>::next(n))
        if (n->data.m_sName == sClass)
            return true;
    return false;
}

// The framework's classes the fixtures name, each with one or two members of its own.
const char* const kLibrary = R"(<?xml version="1.0" encoding="utf-8"?>
<library name="TortelFixture">
  <class name="EmailComponent">
    <function name="send"><info descr="" return="bool" visibility="0" static="0"/></function>
    <function name="reset"><info descr="" return="void" visibility="0" static="0"/></function>
  </class>
  <class name="CommentComponent">
    <function name="notifyAuthor"><info descr="" return="void" visibility="0" static="0"/></function>
  </class>
  <class name="HtmlHelper">
    <function name="link"><info descr="" return="string" visibility="0" static="0"/></function>
  </class>
  <class name="FormHelper">
    <function name="create"><info descr="" return="string" visibility="0" static="0"/></function>
  </class>
  <class name="JsHelper">
    <function name="buffer"><info descr="" return="void" visibility="0" static="0"/></function>
  </class>
  <class name="SessionHelper">
    <function name="flash"><info descr="" return="string" visibility="0" static="0"/></function>
  </class>
  <class name="SluggableBehavior">
    <function name="slugify"><info descr="" return="string" visibility="0" static="0"/></function>
  </class>
</library>
)";

// The controller: an empty line in index() (line 13) and in CommentsController::add (line 23)
// for the typing.
const char* const kController = R"(<?php
class PostsController extends AppController
{
    var $uses = array('Post');
    var $components = array('Email');
    var $helpers = array('Html', 'Js');

    function admin_index()
    {
    }

    function index()
    {

    }
}

class CommentsController extends AppController
{
    var $uses = array('Comment');
    public $components = array('Comment');
    function add()
    {

    }
}
)";
constexpr int kIndexLine = 13;
constexpr int kAddLine = 23;

const char* const kPostModel = R"(<?php
class Post extends AppModel
{
    var $actsAs = array('Sluggable');
    function publish($id)
    {
    }
}
)";

const char* const kCommentModel = R"(<?php
class Comment extends AppModel
{
    function approve()
    {
    }
}
)";

// The view: PHP code on line 1 for the typing, then markup.
const char* const kView = "<h1>Posts</h1>\n<?php  ?>\n<p>$this-></p>\n";

struct SLayout
{
    const char* szName;
    const char* szController;
    const char* szModels;
    const char* szView;
};

const SLayout kLayouts[] = {
    {"View", "app/Controller/PostsController.php", "app/Model/", "app/View/Posts/index.ctp"},
    {"views", "app/controllers/posts_controller.php", "app/models/", "app/views/posts/index.ctp"},
};

class CFixtureProject
{
public:
    explicit CFixtureProject(const SLayout& layout) : m_layout(layout)
    {
        Write("lib/Tortel/tortel.php", "<?php\n");
        Write(layout.szController, kController);
        Write(std::string(layout.szModels) + "Post.php", kPostModel);
        Write(std::string(layout.szModels) + "Comment.php", kCommentModel);
        Write(layout.szView, kView);
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }

    const SLayout& m_layout;

private:
    QM::Testing::CTempFolder m_folder{"qm_tortel_ac"};
};

std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pDocument)
{
    return Parser().GetSynxDocManager()->GetDocument(pDocument);
}

std::shared_ptr<QM::SyntaxParser::IACManager> CompletionOf(QM::SDK::IDocument* pDocument)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(SynxOf(pDocument)->GetComponent(L"IACManager"));
}

// Replaces the text between the two positions as one edit of the view.
void Edit(QM::SDK::IDocument* pDocument, CTextPoint from, CTextPoint to, const std::wstring& sInsert)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
    const auto At = [&](CTextPoint pt)
    {
        QM::Editor::CTextIterator it = pEdit->GetDocBuffer()->Begin();
        it.SetPos(pt);
        return it;
    };
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 0);
    if (from != to)
        pGroup->Add(pEdit->CreateURDelete(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(At(from), At(to)))));
    if (!sInsert.empty())
        pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(At(from), At(from))),
                                          sInsert, false));
    pGroup->End(true);
}

// A whole parse of the document and its end: the declarations are read from whole passes.
bool FullParse(QM::SDK::IDocument* pDocument)
{
    const auto pSynx = SynxOf(pDocument);
    const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pSynx->GetComponent(L"IParser"));
    if (!pParser || !PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 20000))
        return false;
    int nParsed = 0;
    const boost::signals2::scoped_connection parsed =
        pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    pSynx->Parse(true);
    return PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 20000);
}

// Keys to the view's window as the keyboard sends them; a list the arrow opened is closed again.
void Type(QM::SDK::IDocument* pDocument, const std::string& sKeys)
{
    QWidget* pWidget = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView())->GetWidget();
    for (char c : sKeys)
    {
        if (c == '\n')
            QTest::keyClick(pWidget, Qt::Key_Return);
        else
            QTest::keyClicks(pWidget, QString(QLatin1Char(c)));
        if (c == '>')
            QTest::keyClick(pWidget, Qt::Key_Escape);
    }
    QM::Testing::Pump();
}

// Empties the line, puts the caret on it and types the text.
void TypeOnLine(QM::SDK::IDocument* pDocument, int y, const std::string& sKeys)
{
    Edit(pDocument, CTextPoint(0, y), CTextPoint(int(Line(pDocument, y).size()), y), L"");
    PlaceCaret(pDocument, CTextPoint(0, y));
    Type(pDocument, sKeys);
}

VS Texts(const QM::SyntaxParser::TACItems& aItems)
{
    VS a;
    for (const auto& pItem : aItems)
        a.push_back(pItem->GetText());
    return a;
}

bool Has(const VS& aTexts, const std::wstring& sText)
{
    return std::find(aTexts.begin(), aTexts.end(), sText) != aTexts.end();
}

class TortelAC : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(Plugin(), nullptr) << "Tortel.so from the program's Plugins/";
        static QM::Testing::CTempFolder s_library("qm_tortel_ac_library");
        WriteFile(s_library.Path() + "/tortel_fixture.xml", kLibrary);
        Parser().GetPreparseManager()->AddLibrary(L"TortelFixture", Win::FromUtf8(s_library.Path() + "/tortel_fixture.xml"));
        Parser().GetPreparseManager()->AttachLibrary(L"TortelFixture");
        ASSERT_TRUE(PumpUntil([] { return ModelHasClass(L"SluggableBehavior"); }, 10000)) << "the fixture library attached";
    }
    void TearDown() override
    {
        for (QM::SDK::IDocument* pDocument : Host().Get().GetDocManager()->GetDocuments())
            if (pDocument->IsModified())
                pDocument->Save();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }

    // Opens the project and waits for the code model's run over it, which fills the stores.
    void OpenProject(const CFixtureProject& project)
    {
        bool bParsed = false;
        boost::signals2::scoped_connection parsed =
            Parser().GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
        Project().OpenProject(project.Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 30000)) << "the project's run ends";
        ASSERT_EQ(Plugin()->GetDocManager().IsFrameworkProject(), 1);
        ASSERT_TRUE(PumpUntil([] { return ModelHasClass(L"Post") && ModelHasClass(L"PostsController"); }, 10000));
    }
    // Opens the file and waits for its first parse, which gives the keeper the code area at pt.
    QM::SDK::IDocument* OpenFile(const std::wstring& sPath, CTextPoint pt = CTextPoint(1, 1))
    {
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(sPath, nullptr, true);
        EXPECT_NE(pDocument, nullptr);
        if (!pDocument)
            return nullptr;
        const auto pSynx = SynxOf(pDocument);
        EXPECT_TRUE(PumpUntil([&] { return pSynx->GetStructuresKeeper()->GetLanguageAt(pt.x, pt.y) == L"PHP"; }, 20000));
        // The members getter reads its tables at an idle moment after a document opened: idle
        // work runs in a loop that waits for events, as the program's own does.
        const auto Answers = []
        {
            QM::SyntaxParser::CACItemList aItems;
            Parser().GetCodeStructure()->GetMembersGetter()->CollectClassMembers(aItems, L"EmailComponent", 1, false);
            return !aItems.empty();
        };
        QElapsedTimer clock;
        clock.start();
        while (!Answers() && clock.elapsed() < 20000)
            Win::CApp::PumpMessages(20);
        EXPECT_TRUE(Answers()) << "the members of the library's classes";
        return pDocument;
    }

    template <class THandler> static std::shared_ptr<THandler> HandlerOf(QM::SDK::IDocument* pDocument, const wchar_t* szName)
    {
        return std::dynamic_pointer_cast<THandler>(CompletionOf(pDocument)->FindHandler(szName));
    }
    // What the handler appends at the caret, in its order, once the document's parse after the
    // typing lets it answer (an empty list when it never does).
    template <class THandler> static VS OwnItems(QM::SDK::IDocument* pDocument, const wchar_t* szName)
    {
        const auto pHandler = HandlerOf<THandler>(pDocument, szName);
        if (!pHandler)
            return {L"no handler"};
        const CTextPoint caret = CaretOf(pDocument);
        QM::SyntaxParser::TACItems aItems;
        PumpUntil([&] { return pHandler->IsInContext(caret.x, caret.y); }, 3000);
        if (pHandler->IsInContext(caret.x, caret.y))
            pHandler->CollectItems(aItems, caret.x, caret.y);
        return Texts(aItems);
    }
    // The document's list at the caret, as typing ch there (or Ctrl+Space, with 0) asks for it.
    static VS ListAt(QM::SDK::IDocument* pDocument, wchar_t ch)
    {
        const auto pCompletion = CompletionOf(pDocument);
        return Texts(ch ? pCompletion->GetItemsOnChar(ch, CaretOf(pDocument)) : pCompletion->GetItems(CaretOf(pDocument)));
    }
};

// ---- In a controller --------------------------------------------------------------------------

// $this-> in a controller's method offers the names the class declares in map order, and each
// name with one arrow more the members of the class behind it; other chains offer nothing.
TEST_F(TortelAC, InAControllerThisOffersTheDeclaredNamesAndEachNameTheMembersOfItsClass)
{
    CFixtureProject project(kLayouts[0]);
    OpenProject(project);
    QM::SDK::IDocument* pController = OpenFile(project.Path(project.m_layout.szController));
    ASSERT_NE(pController, nullptr);
    ASSERT_NE((HandlerOf<CTortelComponentsACHandler>(pController, L"CTortelComponentsACHandler")), nullptr)
        << "the hook-up gave the controller's completion manager the handler";
    EXPECT_EQ((HandlerOf<CTortelViewHelpersACHandler>(pController, L"CTortelViewHelpersACHandler")), nullptr)
        << "a controller is no view";

    struct SCase
    {
        const char* szTyped;
        int y;
        VS own;
        // The members that must be in the document's list, and one that must not.
        VS listed;
        const wchar_t* szNotListed;
    };
    const SCase aCases[] = {
        {"$this->", kIndexLine, {L"Email", L"Html", L"Js", L"Post"}, {L"Email", L"Post"}, L"send"},
        {"$this->Email->", kIndexLine, {L"reset", L"send"}, {L"send", L"reset"}, L"link"},
        {"$this->Html->", kIndexLine, {L"link"}, {L"link"}, L"send"},
        {"$this->Js->", kIndexLine, {L"buffer"}, {L"buffer"}, L"link"},
        // The model's own members, then its behaviours'.
        {"$this->Post->", kIndexLine, {L"publish", L"actsAs", L"slugify"}, {L"publish", L"slugify"}, L"send"},
        {"$this->Post->pu", kIndexLine, {L"publish", L"actsAs", L"slugify"}, {L"publish"}, L"send"},
        // A name among the uses and the components is a model.
        {"$this->Comment->", kAddLine, {L"approve"}, {L"approve"}, L"notifyAuthor"},
        {"$this->", kAddLine, {L"Comment"}, {L"Comment"}, L"Email"},
        {"$that->", kIndexLine, {}, {}, L"Email"},
        {"$this->Email->send->", kIndexLine, {}, {}, L"reset"},
        {"$this->Cookie->", kIndexLine, {}, {}, L"send"},
        {"this->", kIndexLine, {L"Email", L"Html", L"Js", L"Post"}, {L"Email"}, L"send"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szTyped);
        TypeOnLine(pController, c.y, c.szTyped);
        EXPECT_EQ((OwnItems<CTortelComponentsACHandler>(pController, L"CTortelComponentsACHandler")), c.own);
        const VS aList = ListAt(pController, c.szTyped[std::strlen(c.szTyped) - 1] == '>' ? L'>' : 0);
        for (const std::wstring& sListed : c.listed)
            EXPECT_TRUE(Has(aList, sListed)) << Win::ToUtf8(sListed);
        EXPECT_FALSE(Has(aList, c.szNotListed)) << Win::ToUtf8(c.szNotListed);
    }

    // A chain broken over line breaks is none; the two lines above the caret are read.
    TypeOnLine(pController, kIndexLine, "$this->\n\n\n");
    EXPECT_EQ((OwnItems<CTortelComponentsACHandler>(pController, L"CTortelComponentsACHandler")), VS{});
    // Outside a class and outside the PHP code nothing is offered.
    Edit(pController, CTextPoint(0, 0), CTextPoint(5, 0), L"$this-> <?php");
    PlaceCaret(pController, CTextPoint(7, 0));
    EXPECT_EQ((OwnItems<CTortelComponentsACHandler>(pController, L"CTortelComponentsACHandler")), VS{});
}

// Choosing an entry with the caret inside a word replaces the whole word, also what follows the
// caret, and one undo gives the word back.
TEST_F(TortelAC, ChoosingAnEntryInsideAWordReplacesTheWholeWordInOneUndoStep)
{
    CFixtureProject project(kLayouts[0]);
    OpenProject(project);
    QM::SDK::IDocument* pController = OpenFile(project.Path(project.m_layout.szController));
    ASSERT_NE(pController, nullptr);
    TypeOnLine(pController, kIndexLine, "$this->Emxyz;");
    ASSERT_EQ(Line(pController, kIndexLine).find(L"$this->Emxyz;") != std::wstring::npos, true);
    const std::wstring sBefore = Line(pController, kIndexLine);
    const std::size_t nAt = sBefore.find(L"Emxyz");
    PlaceCaret(pController, CTextPoint(int(nAt + 2), kIndexLine));
    const auto pHandler = HandlerOf<CTortelComponentsACHandler>(pController, L"CTortelComponentsACHandler");
    ASSERT_TRUE(PumpUntil([&] { return pHandler->IsInContext(int(nAt + 2), kIndexLine); }, 5000));
    QM::SyntaxParser::TACItems aItems;
    pHandler->CollectItems(aItems, int(nAt + 2), kIndexLine);
    const auto it = std::find_if(aItems.begin(), aItems.end(), [](const auto& p) { return p->GetText() == L"Email"; });
    ASSERT_NE(it, aItems.end());
    EXPECT_EQ((*it)->GetTypeText(), L"Tortel");
    EXPECT_EQ((*it)->GetKeyText(), L"email");
    EXPECT_NE((*it)->GetImage(), nullptr) << "the plug-in's picture 2000";
    (*it)->Apply();
    EXPECT_EQ(Line(pController, kIndexLine), sBefore.substr(0, nAt) + L"Email;");
    EXPECT_EQ(CaretOf(pController), CTextPoint(int(nAt + 5), kIndexLine));
    EditOf(pController)->GetUndoRedo()->Undo(EditOf(pController));
    EXPECT_EQ(Line(pController, kIndexLine), sBefore) << "one undo gives the word back";
}

// The names follow the declarations as they are edited: a seeded random run of additions and
// removals in the $components list, each followed by the parse, against the set it must give.
TEST_F(TortelAC, EditedDeclarationsChangeWhatThisOffersSeed220)
{
    CFixtureProject project(kLayouts[0]);
    OpenProject(project);
    QM::SDK::IDocument* pController = OpenFile(project.Path(project.m_layout.szController));
    ASSERT_NE(pController, nullptr);
    const auto pHandler = HandlerOf<CTortelComponentsACHandler>(pController, L"CTortelComponentsACHandler");
    ASSERT_NE(pHandler, nullptr);
    const VS aPool = {L"Auth", L"Cookie", L"RequestHandler", L"Security", L"Paginator", L"Acl", L"Session"};
    std::vector<std::wstring> aComponents = {L"Email"};
    std::mt19937 random(220);
    const auto Expected = [&]
    {
        std::set<std::wstring> names(aComponents.begin(), aComponents.end());
        names.insert({L"Html", L"Js", L"Post"});
        return VS(names.begin(), names.end());
    };
    const int nComponentsLine = 4;
    for (int nStep = 0; nStep < 24; ++nStep)
    {
        if (aComponents.empty() || random() % 3 != 0)
            aComponents.push_back(aPool[random() % aPool.size()]);
        else
            aComponents.erase(aComponents.begin() + std::ptrdiff_t(random() % aComponents.size()));
        std::wstring sList;
        for (const std::wstring& sName : aComponents)
            sList += (sList.empty() ? L"'" : L", '") + sName + L"'";
        const std::wstring sLine = L"    var $components = array(" + sList + L");";
        Edit(pController, CTextPoint(0, nComponentsLine), CTextPoint(int(Line(pController, nComponentsLine).size()), nComponentsLine),
             sLine);
        ASSERT_EQ(Line(pController, nComponentsLine), sLine);
        ASSERT_TRUE(FullParse(pController)) << "step " << nStep;
        PlaceCaret(pController, CTextPoint(0, kIndexLine));
        if (nStep % 4 == 0)
            TypeOnLine(pController, kIndexLine, "$this->");
        const CTextPoint caret(int(Line(pController, kIndexLine).size()), kIndexLine);
        const VS aWanted = Expected();
        VS aOwn;
        PumpUntil(
            [&]
            {
                QM::SyntaxParser::TACItems aItems;
                aOwn.clear();
                if (pHandler->IsInContext(caret.x, caret.y))
                    pHandler->CollectItems(aItems, caret.x, caret.y);
                aOwn = Texts(aItems);
                return aOwn == aWanted;
            },
            20000);
        ASSERT_EQ(aOwn, aWanted) << "step " << nStep << ": " << Win::ToUtf8(sLine);
    }
}

// ---- In a view --------------------------------------------------------------------------------

class TortelACViews : public TortelAC, public ::testing::WithParamInterface<int>
{
};

// In the view of either layout: "$" offers the helper variables of the view's controller as
// stored, then the three every view has; $this-> the same names with the first letter raised;
// $this->Html->, $html-> and $this->Js-> the members of the helper's class.
TEST_P(TortelACViews, TheHelpersOfTheViewsControllerAreOffered)
{
    const SLayout& layout = kLayouts[GetParam()];
    SCOPED_TRACE(layout.szName);
    CFixtureProject project(layout);
    OpenProject(project);
    QM::SDK::IDocument* pView = OpenFile(project.Path(layout.szView), CTextPoint(6, 1));
    ASSERT_NE(pView, nullptr);
    ASSERT_NE((HandlerOf<CTortelViewHelpersACHandler>(pView, L"CTortelViewHelpersACHandler")), nullptr);
    struct SCase
    {
        const char* szTyped;
        VS own;
        const wchar_t* szListed;
    };
    const SCase aCases[] = {
        {"$", {L"Html", L"Js", L"html", L"form", L"session"}, L"session"},
        {"$ht", {L"Html", L"Js", L"html", L"form", L"session"}, L"html"},
        {"$this->", {L"Html", L"Js", L"Html", L"Form", L"Session"}, L"Session"},
        {"$this->Html->", {L"link"}, L"link"},
        {"$html->", {L"link"}, L"link"},
        {"$this->Js->", {L"buffer"}, L"buffer"},
        {"$js->", {L"buffer"}, L"buffer"},
        {"$session->", {L"flash"}, L"flash"},
        {"$this->Cookie->", {}, nullptr},
        {"ht", {}, nullptr},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szTyped);
        // Inside the PHP block of line 1.
        Edit(pView, CTextPoint(0, 1), CTextPoint(int(Line(pView, 1).size()), 1), L"<?php  ?>");
        PlaceCaret(pView, CTextPoint(6, 1));
        Type(pView, c.szTyped);
        EXPECT_EQ((OwnItems<CTortelViewHelpersACHandler>(pView, L"CTortelViewHelpersACHandler")), c.own);
        if (c.szListed)
        {
            EXPECT_TRUE(Has(ListAt(pView, c.szTyped[std::strlen(c.szTyped) - 1] == '>' ? L'>' : 0), c.szListed));
        }
    }
    // In the markup nothing is the handler's.
    PlaceCaret(pView, CTextPoint(10, 2));
    EXPECT_EQ((OwnItems<CTortelViewHelpersACHandler>(pView, L"CTortelViewHelpersACHandler")), VS{});
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, TortelACViews, ::testing::Values(0, 1));

// The controller a view's path names.
TEST(TortelViewPaths, TheFolderBelowTheViewsFolderNamesTheController)
{
    struct SCase
    {
        const wchar_t* szPath;
        const wchar_t* szController;
    };
    const SCase aCases[] = {
        {L"/s/app/views/posts/index.ctp", L"Posts"},
        {L"/s/app/View/Posts/index.ctp", L"Posts"},
        {L"/s/app/VIEWS/POSTS/index.ctp", L"Posts"},
        {L"C:\\s\\app\\views\\posts\\index.ctp", L"Posts"},
        {L"/s/app/View/Posts/admin/index.ctp", L"Posts"},
        {L"/s/app/View/blog_posts/index.ctp", L"Blog_posts"},
        // The first of the two folder names decides.
        {L"/s/app/View/Posts/view/index.ctp", L"Posts"},
        // No folder below it.
        {L"/s/app/View/index.ctp", L""},
        {L"/s/app/views/", L""},
        {L"/s/app/Templates/Posts/index.ctp", L""},
        {L"/s/app/myviews/posts/index.ctp", L""},
        {L"index.ctp", L""},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CTortelViewHelpersACHandler::ControllerOfView(c.szPath), c.szController) << Win::ToUtf8(c.szPath);
}

// A document without a PHP semantic parser is refused.
TEST_F(TortelAC, AHandlerForADocumentWithoutPhpIsRefused)
{
    QM::Testing::CTempFolder folder("qm_tortel_ac_nophp");
    WriteFile(folder.Path() + "/site.css", "p { color: red; }\n");
    QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenDocument(Win::FromUtf8(folder.Path() + "/site.css"), nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    const auto pSynx = SynxOf(pDocument);
    ASSERT_NE(pSynx, nullptr);
    CTortelDocManager& docs = Plugin()->GetDocManager();
    for (int nHandler = 0; nHandler < 2; ++nHandler)
    {
        try
        {
            if (nHandler == 0)
                CTortelComponentsACHandler(nullptr, &docs.GetItemFactory(), &docs.GetBehaviourStore(), pSynx.get(),
                                           Parser().GetDefRegions(), &Host().Get());
            else
                CTortelViewHelpersACHandler(&docs.GetItemFactory(), &docs.GetHelperStore(), pSynx.get(), &Host().Get());
            ADD_FAILURE() << "handler " << nHandler << " made";
        }
        catch (const QM::Base::CCriticalError& e)
        {
            EXPECT_NE(e.GetMessage().find(L"Error! No Php Synx!!!"), std::wstring::npos) << nHandler;
        }
    }
}

} // namespace
