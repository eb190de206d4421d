// "Go To Corresponding File" in Strata projects in the running program: fixture projects of both
// layouts opened through the real project manager (names spelled on disk in another case than
// the framework writes them), their files opened in the editor and parsed by the real lexer, and
// the parser component's command signal answered by Strata.so.

#include "Interface/Base/Exception.h"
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
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Components/StrataFileNavigator.h"
#include "Plugins/Strata/Components/StrataTemplatesACHandler.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <QTest>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_strata_nav");

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::IDocManager& Docs()
{
    return *Host().Get().GetDocManager();
}

QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pDocument)
{
    auto* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    return pView ? pView->GetViewEdit() : nullptr;
}

QM::Base::CTextPoint CaretOf(QM::SDK::IDocument* pDocument)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
    return pEdit ? pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos()
                 : QM::Base::CTextPoint(-1, -1);
}

void SetCaret(QM::SDK::IDocument* pDocument, QM::Base::CTextPoint pt)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
    QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
    at.SetPos(pt);
    const QM::Editor::SViewRange range(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at));
    pEdit->GetTextProcessor()->GetSelection()->SetSel(range, true);
}

bool FullParse(QM::SDK::IDocument* pHost)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = Parser().GetSynxDocManager()->GetDocument(pHost);
    const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pSynx->GetComponent(L"IParser"));
    if (!pParser || !PumpUntil([&] { return !pParser->IsBackgroundPending(); }, 20000))
        return false;
    int nParsed = 0;
    const boost::signals2::scoped_connection parsed =
        pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    pSynx->Parse(true);
    return PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 20000);
}

// Opens the file, parses it and puts the caret on the line holding the text (after it).
QM::SDK::IDocument* OpenAt(const std::wstring& sPath, const std::wstring& sLineText)
{
    QM::SDK::IDocument* pDocument = Docs().OpenDocument(sPath, nullptr, true);
    EXPECT_TRUE(pDocument) << Win::ToUtf8(sPath);
    if (!pDocument)
        return nullptr;
    EXPECT_TRUE(FullParse(pDocument));
    if (!sLineText.empty())
    {
        QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
        const std::wstring sText = pEdit->GetDocBuffer()->GetText(L"\n");
        const std::size_t nAt = sText.find(sLineText);
        EXPECT_NE(nAt, std::wstring::npos) << Win::ToUtf8(sLineText);
        const std::size_t nLineStart = sText.rfind(L'\n', nAt) == std::wstring::npos ? 0 : sText.rfind(L'\n', nAt) + 1;
        const int nLine = int(std::count(sText.begin(), sText.begin() + std::ptrdiff_t(nAt), L'\n'));
        SetCaret(pDocument, QM::Base::CTextPoint(int(nAt - nLineStart + sLineText.size()), nLine));
    }
    return pDocument;
}

std::wstring ActivePath()
{
    QM::SDK::IDocument* pDocument = Docs().GetActiveDocument();
    return pDocument ? pDocument->GetPathName() : L"";
}

class CSite
{
public:
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::filesystem::path path = File(sRelative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sText;
    }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    void Open()
    {
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        OpenAgain();
    }
    // The project file as the last close left it (with the code model's cache).
    void OpenAgain()
    {
        bool bParsed = false;
        boost::signals2::scoped_connection parsed =
            Parser().GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
        Project().OpenProject(Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 60000)) << "the project's run ends";
        Pump();
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_strata_nav"};
};

const char* const kBlogActions = R"(<?php
class blogActions extends stActions
{
    public function executeIndex(stWebRequest $request)
    {
        $this->posts = PostPeer::doSelect(new Criteria());
    }

    public function executeShowPost(stWebRequest $request)
    {
        $this->post = PostPeer::retrieveByPk($request->getParameter('id'));
    }

    public function executeEdit(stWebRequest $request)
    {
        $this->form = new PostForm();
    }

    public function run()
    {
    }
}
)";

const char* const kController = R"(<?php
namespace Shop\CartBundle\Controller;

class DefaultController
{
    public function indexAction()
    {
        return [];
    }

    public function transactionAction()
    {
        return [];
    }

    public function helper()
    {
    }
}

class Basket
{
    public function showAction()
    {
    }
}

function listAction()
{
}
)";

class StrataNavTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Strata.so from the program's Plugins/"; }
    void TearDown() override
    {
        Docs().CloseAll()->Close();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump();
    }
};

using StrataNav = StrataNavTest;

TEST_F(StrataNav, LegacyActionsAndTemplatesLeadToEachOtherWhateverTheCaseOnDisk)
{
    CSite site;
    site.Write("strata/VERSION", "1.4\n");
    site.Write("apps/frontend/modules/blog/actions/Actions.class.php", kBlogActions);
    site.Write("apps/frontend/modules/blog/templates/showPostSuccess.php", "<h1><?php echo $post ?></h1>\n");
    site.Write("apps/frontend/modules/blog/templates/editSuccess.php", "<?php echo $form ?>\n");
    site.Write("apps/frontend/modules/blog/templates/_layout.php", "<?php echo 1 ?>\n");
    site.Open();
    ASSERT_EQ(Plugin()->GetDocManager().GetProjectKind(), 1);
    const std::wstring sActions = site.Path("apps/frontend/modules/blog/actions/Actions.class.php");

    // The action's lower-cased name finds the template spelled in mixed case.
    OpenAt(sActions, L"$this->post = ");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), site.Path("apps/frontend/modules/blog/templates/showPostSuccess.php"));

    // An action without a template, and a method that is no action: nothing opens.
    OpenAt(sActions, L"$this->posts = ");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    EXPECT_EQ(ActivePath(), sActions);
    OpenAt(sActions, L"public function run()");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);

    // From the template, the actions file (spelled "Actions.class.php") with the caret at the
    // start of the line declaring executeEdit.
    OpenAt(site.Path("apps/frontend/modules/blog/templates/editSuccess.php"), L"");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), sActions);
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()), QM::Base::CTextPoint(0, 13));

    OpenAt(site.Path("apps/frontend/modules/blog/templates/_layout.php"), L"");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    EXPECT_EQ(ActivePath(), site.Path("apps/frontend/modules/blog/templates/_layout.php"));
}

TEST_F(StrataNav, ANewLayoutActionOpensTheFirstOfItsSixViewsAndOnlyAControllersActionsCount)
{
    CSite site;
    site.Write("app/Resources/views/base.html.twig", "{{ 1 }}\n");
    site.Write("src/Shop/CartBundle/Controller/DefaultController.php", kController);
    const std::vector<std::string> aViews = {
        "app/Resources/ShopCartBundle/views/Default/index.html.twig",
        "app/Resources/ShopCartBundle/views/Default/index.html.php",
        "app/Resources/ShopCartBundle/views/Default/index.css.twig",
        "src/Shop/CartBundle/Resources/views/Default/index.html.twig",
        "src/Shop/CartBundle/Resources/views/Default/index.html.php",
        "src/Shop/CartBundle/Resources/views/Default/index.css.twig",
    };
    for (const std::string& s : aViews)
        site.Write(s, "x\n");
    site.Write("src/Shop/CartBundle/Resources/views/Default/Transaction.html.twig", "y\n");
    site.Open();
    ASSERT_EQ(Plugin()->GetDocManager().GetProjectKind(), 2);
    const std::wstring sController = site.Path("src/Shop/CartBundle/Controller/DefaultController.php");

    EXPECT_EQ(Strata::BuildViewCandidates(sController, L"Default", L"index").size(), 6u);
    for (std::size_t i = 0; i < aViews.size(); ++i)
    {
        EXPECT_EQ(Strata::BuildViewCandidates(sController, L"Default", L"index")[i], site.Path(aViews[i]));
        OpenAt(sController, L"public function indexAction()");
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1) << aViews[i];
        EXPECT_EQ(ActivePath(), site.Path(aViews[i]));
        Docs().GetActiveDocument()->Close();
        std::filesystem::remove(site.File(aViews[i]));
    }
    OpenAt(sController, L"public function indexAction()");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0) << "no view is left";

    // transactionAction gives "transaction", found spelled "Transaction" on disk.
    OpenAt(sController, L"public function transactionAction()");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), site.Path("src/Shop/CartBundle/Resources/views/Default/Transaction.html.twig"));

    // A method not ending in Action, a class not ending in Controller, a function outside a class.
    site.Write("src/Shop/CartBundle/Resources/views/Default/helper.html.twig", "z\n");
    site.Write("src/Shop/CartBundle/Resources/views/Basket/show.html.twig", "z\n");
    site.Write("src/Shop/CartBundle/Resources/views/Default/list.html.twig", "z\n");
    for (const wchar_t* szLine :
         {L"public function helper()", L"public function showAction()", L"function listAction()"})
    {
        OpenAt(sController, szLine);
        EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0) << Win::ToUtf8(szLine);
        EXPECT_EQ(ActivePath(), sController);
    }
}

TEST_F(StrataNav, AViewLeadsToItsControllerThroughTheCodeModelElseTheFileOfItsBundle)
{
    CSite site;
    site.Write("app/Resources/views/base.html.twig", "{{ 1 }}\n");
    site.Write("src/Shop/CartBundle/Controller/DefaultController.php", kController);
    site.Write("src/Shop/CartBundle/Resources/views/Default/index.html.twig", "x\n");
    site.Write("app/Resources/ShopCartBundle/views/Default/index.html.twig", "x\n");
    site.Open();
    const std::wstring sController = site.Path("src/Shop/CartBundle/Controller/DefaultController.php");

    // The code model knows DefaultController::indexAction: its location.
    OpenAt(site.Path("src/Shop/CartBundle/Resources/views/Default/index.html.twig"), L"");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), sController);
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()).y, 5);
    Docs().CloseAll()->Close();

    // A controller written after the project's run is not in the code model: the file found from
    // the view's own path, with the caret at the start of the declaring line.
    const char* const kOther = "<?php\nclass OtherController\n{\n    // list\n    public function listAction()\n    {\n    }\n}\n";
    site.Write("src/Shop/CartBundle/Controller/othercontroller.php", kOther);
    site.Write("src/Shop/CartBundle/Resources/views/Other/list.html.twig", "x\n");
    site.Write("app/Resources/ShopCartBundle/views/Other/list.html.php", "x\n");
    OpenAt(site.Path("src/Shop/CartBundle/Resources/views/Other/list.html.twig"), L"");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), site.Path("src/Shop/CartBundle/Controller/othercontroller.php"));
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()), QM::Base::CTextPoint(0, 4));
    Docs().CloseAll()->Close();

    // The override view's fallback is its bundle's controller under src/.
    OpenAt(site.Path("app/Resources/ShopCartBundle/views/Other/list.html.php"), L"");
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), site.Path("src/Shop/CartBundle/Controller/othercontroller.php"));
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()), QM::Base::CTextPoint(0, 4));
}

// The template handler of an open template, as the wiring added it to the document's own
// completion manager; null when it has none.
std::shared_ptr<CStrataTemplatesACHandler> TemplateHandlerOf(QM::SDK::IDocument* pHost)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = Parser().GetSynxDocManager()->GetDocument(pHost);
    auto* pManager = dynamic_cast<QM::SyntaxParser::IACManager*>(pSynx->GetComponent(L"IACManager").get());
    return pManager ? std::dynamic_pointer_cast<CStrataTemplatesACHandler>(pManager->FindHandler(L"CStrataTemplatesACHandler"))
                    : nullptr;
}

// The texts the handler offers at the position; "-" when it is not in context there.
std::vector<std::wstring> Offered(CStrataTemplatesACHandler& handler, int x, int y)
{
    if (!handler.IsInContext(x, y))
        return {L"-"};
    QM::SyntaxParser::TACItems aItems;
    handler.CollectItems(aItems, x, y);
    std::vector<std::wstring> aTexts;
    for (const auto& pItem : aItems)
        aTexts.push_back(pItem->GetText());
    return aTexts;
}

using StrataTemplatesAC = StrataNavTest;

TEST_F(StrataTemplatesAC, DollarInAnActionsTemplateOffersWhatTheActionAssignedThenTheFrameworksFour)
{
    CSite site;
    site.Write("strata/VERSION", "1.4\n");
    site.Write("apps/frontend/modules/blog/actions/actions.class.php",
               "<?php\nclass blogActions extends stActions\n{\n    public function executeShow($request)\n    {\n"
               "        $this->post = 1;\n        $this->comments = 2;\n        $this->post = 3;\n    }\n}\n");
    site.Write("apps/frontend/modules/cold/actions/actions.class.php",
               "<?php\nclass coldActions extends stActions\n{\n    public function executeShow($r) { $this->x = 1; }\n}\n");
    // An actions file spelled with a capital on disk is an actions file all the same.
    site.Write("apps/frontend/modules/news/actions/Actions.class.php",
               "<?php\nclass newsActions extends stActions\n{\n    public function executeList($r) { $this->items = 1; }\n}\n");
    const std::string kTemplate = "$\n<?php echo $po ?>\n<?php po ?>\n$\n";
    for (const char* sz : {"blog/templates/showSuccess.php", "blog/templates/ShowSuccess.php",
                           "blog/templates/Success.php", "cold/templates/showSuccess.php", "news/templates/listSuccess.php"})
        site.Write(std::string("apps/frontend/modules/") + sz, kTemplate);
    site.Open();
    Docs().CloseAll()->Close();
    // The project's run parsed every actions file; the store forgets them but for the one opened.
    Plugin()->GetActionStore().Clear();
    for (const char* sz : {"blog/actions/actions.class.php", "news/actions/Actions.class.php"})
        ASSERT_TRUE(FullParse(Docs().OpenDocument(site.Path(std::string("apps/frontend/modules/") + sz), nullptr, true)));

    const std::vector<std::wstring> aFour = {L"st_context", L"st_request", L"st_params", L"st_user"};
    const std::vector<std::wstring> aBlog = {L"post", L"comments", L"post", L"st_context", L"st_request", L"st_params", L"st_user"};
    const std::vector<std::wstring> aNone = {L"-"};
    struct SCase
    {
        const char* szTemplate;
        int x, y;
        std::vector<std::wstring> aOffered;
    } aCases[] = {
        {"blog/templates/showSuccess.php", 1, 0, aBlog},
        {"blog/templates/showSuccess.php", 0, 0, aNone},
        {"blog/templates/showSuccess.php", 14, 1, aBlog}, // after "$po"
        {"blog/templates/showSuccess.php", 13, 1, aBlog}, // inside it
        {"blog/templates/showSuccess.php", 15, 1, aNone}, // after the space
        {"blog/templates/showSuccess.php", 8, 2, aNone},  // "po" without "$"
        {"blog/templates/showSuccess.php", 1, 3, aBlog},  // "$" at the start of a line
        {"blog/templates/ShowSuccess.php", 1, 0, aBlog},
        {"cold/templates/showSuccess.php", 1, 0, aFour},
        {"news/templates/listSuccess.php", 1, 0, {L"items", L"st_context", L"st_request", L"st_params", L"st_user"}},
    };
    for (const SCase& c : aCases)
    {
        QM::SDK::IDocument* pTemplate =
            Docs().OpenDocument(site.Path(std::string("apps/frontend/modules/") + c.szTemplate), nullptr, true);
        ASSERT_TRUE(FullParse(pTemplate));
        const auto pHandler = TemplateHandlerOf(pTemplate);
        ASSERT_TRUE(pHandler) << c.szTemplate;
        std::string sGot;
        for (const auto& s : Offered(*pHandler, c.x, c.y))
            sGot += Win::ToUtf8(s) + " ";
        EXPECT_EQ(Offered(*pHandler, c.x, c.y), c.aOffered) << c.szTemplate << " at " << c.x << "," << c.y << ": " << sGot;
    }
    // Success.php names no action: the handler is there and offers nothing.
    QM::SDK::IDocument* pBare =
        Docs().OpenDocument(site.Path("apps/frontend/modules/blog/templates/Success.php"), nullptr, true);
    ASSERT_TRUE(FullParse(pBare));
    const auto pBareHandler = TemplateHandlerOf(pBare);
    ASSERT_TRUE(pBareHandler);
    EXPECT_EQ(Offered(*pBareHandler, 1, 0), aNone);
}

// A legacy project opened again from its cache reads its actions files again, spelt as they may
// be on disk: the template still offers what the action assigns.
TEST_F(StrataTemplatesAC, AnActionsFileSpeltWithACapitalIsReadAgainWhenTheProjectComesBackFromItsCache)
{
    CSite site;
    site.Write("strata/VERSION", "1.4\n");
    site.Write("apps/frontend/modules/news/actions/Actions.class.php",
               "<?php\nclass newsActions extends stActions\n{\n    public function executeList($r) { $this->items = 1; }\n}\n");
    site.Write("apps/frontend/modules/news/templates/listSuccess.php", "$\n");
    site.Open();
    Docs().CloseAll()->Close();
    Project().CloseProject(false);
    Pump();
    ASSERT_TRUE(Plugin()->GetActionStore().IsEmpty()) << "the store is emptied when the project closes";
    site.OpenAgain();
    QM::SDK::IDocument* pTemplate =
        Docs().OpenDocument(site.Path("apps/frontend/modules/news/templates/listSuccess.php"), nullptr, true);
    ASSERT_TRUE(FullParse(pTemplate));
    const auto pHandler = TemplateHandlerOf(pTemplate);
    ASSERT_TRUE(pHandler);
    EXPECT_EQ(Offered(*pHandler, 1, 0),
              (std::vector<std::wstring>{L"items", L"st_context", L"st_request", L"st_params", L"st_user"}));
}

// The actions file edited by keys after it was opened, in a seeded random sequence: assignments
// typed into an action, deleted, renamed. After each step the template of a random action offers
// what a plain model of the file says that action assigns, in source order, then the four.
TEST_F(StrataTemplatesAC, EditsTypedIntoTheActionsFileReachItsTemplatesAsAModelOfTheFileHoldsThem)
{
    CSite site;
    site.Write("strata/VERSION", "1.4\n");
    const std::vector<std::string> aActions = {"index", "show", "edit"};
    // The model: each action's assigned names in source order; the file is rendered from it.
    std::map<std::string, std::vector<std::string>> model = {{"index", {"posts"}}, {"show", {"post"}}, {"edit", {"form"}}};
    const auto Render = [&]
    {
        std::string sText = "<?php\nclass blogActions extends stActions\n{\n";
        for (const std::string& sAction : aActions)
        {
            std::string sName = sAction;
            sName[0] = char(std::toupper(sName[0]));
            sText += "    public function execute" + sName + "($request)\n    {\n";
            for (const std::string& sVar : model[sAction])
                sText += "        $this->" + sVar + " = 1;\n";
            sText += "    }\n";
        }
        return sText + "}\n";
    };
    site.Write("apps/frontend/modules/blog/actions/actions.class.php", Render());
    for (const std::string& sAction : aActions)
        site.Write("apps/frontend/modules/blog/templates/" + sAction + "Success.php", "$\n");
    site.Open();
    Docs().CloseAll()->Close();

    std::map<std::string, std::shared_ptr<CStrataTemplatesACHandler>> handlers;
    for (const std::string& sAction : aActions)
    {
        QM::SDK::IDocument* pTemplate =
            Docs().OpenDocument(site.Path("apps/frontend/modules/blog/templates/" + sAction + "Success.php"), nullptr, true);
        ASSERT_TRUE(FullParse(pTemplate));
        handlers[sAction] = TemplateHandlerOf(pTemplate);
        ASSERT_TRUE(handlers[sAction]) << sAction;
    }
    QM::SDK::IDocument* pActions =
        Docs().OpenDocument(site.Path("apps/frontend/modules/blog/actions/actions.class.php"), nullptr, true);
    ASSERT_TRUE(FullParse(pActions));
    QM::Editor::IViewEdit* pEdit = EditOf(pActions);
    ASSERT_TRUE(pEdit);
    QWidget* pWidget = dynamic_cast<CQuillmereView*>(pActions->GetActiveView())->GetWidget();
    ASSERT_TRUE(pWidget);

    const auto Lines = [&]
    {
        std::vector<std::wstring> aLines;
        std::wstring sText = pEdit->GetDocBuffer()->GetText(L"\n");
        std::size_t nStart = 0;
        for (;;)
        {
            const std::size_t nEnd = sText.find(L'\n', nStart);
            aLines.push_back(sText.substr(nStart, nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nStart));
            if (nEnd == std::wstring::npos)
                return aLines;
            nStart = nEnd + 1;
        }
    };
    // The line of the action's n-th assignment (n = count: its closing brace).
    const auto LineOfAssignment = [&](const std::string& sAction, std::size_t n)
    {
        int y = 3;
        for (const std::string& s : aActions)
        {
            y += 2;
            if (s == sAction)
                return y + int(n);
            y += int(model[s].size()) + 1;
        }
        return -1;
    };
    const auto TypeKeys = [&](const std::string& sKeys)
    {
        for (char ch : sKeys)
        {
            QTest::keyClick(pWidget, ch);
            Pump(2);
        }
        // Whatever list the typing opened is closed, as the user would before moving on.
        QTest::keyClick(pWidget, Qt::Key_Escape);
        Pump(2);
    };
    const auto Trimmed = [](const std::wstring& s)
    {
        const std::size_t nStart = s.find_first_not_of(L" \t");
        return nStart == std::wstring::npos ? std::wstring() : s.substr(nStart, s.find_last_not_of(L" \t") - nStart + 1);
    };
    const std::vector<std::string> aPool = {"post", "posts", "pager", "form", "user", "items", "comment", "total"};
    std::mt19937 random(20270101);
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        const std::string sAction = aActions[random() % aActions.size()];
        std::vector<std::string>& aVars = model[sAction];
        const int nOp = aVars.empty() ? 0 : int(random() % 3);
        std::string sDone;
        if (nOp == 0)
        {
            // A new assignment typed at the end of a line of the action: its opening brace or an
            // assignment.
            const std::size_t nAfter = random() % (aVars.size() + 1);
            const std::string sVar = aPool[random() % aPool.size()];
            const int y = nAfter == 0 ? LineOfAssignment(sAction, 0) - 1 : LineOfAssignment(sAction, nAfter - 1);
            SetCaret(pActions, QM::Base::CTextPoint(int(Lines()[std::size_t(y)].size()), y));
            QTest::keyClick(pWidget, Qt::Key_Return);
            TypeKeys("$this->" + sVar + " = 1;");
            aVars.insert(aVars.begin() + std::ptrdiff_t(nAfter), sVar);
            sDone = "typed " + sVar + " into " + sAction;
        }
        else if (nOp == 1)
        {
            // An assignment deleted with its line break: from the end of the line before.
            const std::size_t n = random() % aVars.size();
            const int y = LineOfAssignment(sAction, n);
            QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
            a.SetPos(int(Lines()[std::size_t(y - 1)].size()), y - 1);
            QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
            b.SetPos(int(Lines()[std::size_t(y)].size()), y);
            pEdit->GetTextProcessor()->GetSelection()->SetSel(
                QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b)), true);
            QTest::keyClick(pWidget, Qt::Key_Delete);
            sDone = "deleted " + aVars[n] + " from " + sAction;
            aVars.erase(aVars.begin() + std::ptrdiff_t(n));
        }
        else
        {
            // A name selected and typed over.
            const std::size_t n = random() % aVars.size();
            const int y = LineOfAssignment(sAction, n);
            const std::wstring sLine = Lines()[std::size_t(y)];
            const int x = int(sLine.find(L"->")) + 2;
            QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
            a.SetPos(x, y);
            QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
            b.SetPos(x + int(aVars[n].size()), y);
            pEdit->GetTextProcessor()->GetSelection()->SetSel(
                QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b)), true);
            const std::string sVar = aPool[random() % aPool.size()];
            TypeKeys(sVar);
            sDone = "renamed " + aVars[n] + " to " + sVar + " in " + sAction;
            aVars[n] = sVar;
        }
        Pump(5);
        // The keys did what the model says: the file's lines, blanks aside.
        std::vector<std::wstring> aExpectedLines;
        {
            std::string sText = Render();
            std::size_t nStart = 0;
            for (std::size_t nEnd; (nEnd = sText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
                aExpectedLines.push_back(Trimmed(Win::FromUtf8(sText.substr(nStart, nEnd - nStart))));
            aExpectedLines.push_back(L"");
        }
        std::vector<std::wstring> aGotLines;
        for (const std::wstring& sLine : Lines())
            aGotLines.push_back(Trimmed(sLine));
        ASSERT_EQ(aGotLines, aExpectedLines) << "step " << nStep << ": " << sDone;

        // Every template offers its action's names once the parse that follows the keys is done.
        for (const std::string& s : aActions)
        {
            std::vector<std::wstring> aExpected;
            for (const std::string& sVar : model[s])
                aExpected.push_back(Win::FromUtf8(sVar));
            for (const wchar_t* sz : {L"st_context", L"st_request", L"st_params", L"st_user"})
                aExpected.push_back(sz);
            EXPECT_TRUE(PumpUntil([&] { return Offered(*handlers[s], 1, 0) == aExpected; }, 20000))
                << "step " << nStep << " (" << sDone << "): the template of " << s << " offers "
                << [&] {
                       std::string sGot;
                       for (const std::wstring& sName : Offered(*handlers[s], 1, 0))
                           sGot += Win::ToUtf8(sName) + " ";
                       return sGot;
                   }();
        }
    }
}

TEST(StrataNavPaths, AViewPathGivesItsActionControllerAndForAnOverrideItsVendorAndBundle)
{
    struct SCase
    {
        const wchar_t* szPath;
        Strata::SStrataViewPath view;
    } aCases[] = {
        {L"/s/src/Shop/CartBundle/Resources/views/Default/index.html.twig", {L"index", L"Default", L"", L""}},
        {L"/s/app/Resources/ShopCartBundle/views/Default/index.html.twig",
         {L"index", L"Default", L"CartBundle", L"Shop"}},
        {L"/s/app/Resources/Acme2Bundle/views/Default/index.html.twig", {L"index", L"Default", L"2Bundle", L"Acme"}},
        {L"/s/app/Resources/Xbundle/views/Default/a.b.html.twig", {L"a", L"Default", L"", L""}},
        {L"/s/app/Resources/AB/views/Default/a.html.php", {L"a", L"Default", L"", L""}},
        {L"/s/views/Default/index", {L"", L"", L"", L""}},
        {L"Default/index.html.twig", {L"index", L"", L"", L""}},
        {L"index.html.twig", {L"", L"", L"", L""}},
    };
    for (const SCase& c : aCases)
    {
        const Strata::SStrataViewPath view = Strata::ParseViewPath(c.szPath);
        EXPECT_EQ(view.sAction, c.view.sAction) << Win::ToUtf8(c.szPath);
        EXPECT_EQ(view.sController, c.view.sController) << Win::ToUtf8(c.szPath);
        EXPECT_EQ(view.sBundle, c.view.sBundle) << Win::ToUtf8(c.szPath);
        EXPECT_EQ(view.sVendor, c.view.sVendor) << Win::ToUtf8(c.szPath);
    }
    EXPECT_TRUE(Strata::BuildViewCandidates(L"/s/src/Shop/CartBundle/DefaultController.php", L"Default", L"index").empty());
}

} // namespace

namespace
{

TEST(StrataTemplatesACMade, WithoutAPhpSemanticParserTheHandlerIsRefused)
{
    try
    {
        CStrataTemplatesACHandler handler(nullptr, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "a handler without a PHP parser was made";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"Error! No Php Synx!!!"), std::wstring::npos) << Win::ToUtf8(e.GetMessage());
    }
}

} // namespace
