// The MVC navigator in the running program: PHP files opened in the real editor and parsed by
// the real lexer, the caret put on the declaration line the navigator finds, the class and
// method around the caret read from the document's semantic tree, and the handler bound to the
// parser component's "Go To Corresponding File" signal.

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/MvcNavigator.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using QM::PluginKit::CMvcNavigator;
using QM::PluginKit::ECaretAt;
using QM::PluginKit::EMatchCase;
using QM::PluginKit::SMvcContext;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_mvcnav_host");

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

QM::SDK::IDocManager& Docs()
{
    return *Host().Get().GetDocManager();
}

QM::Base::CTextPoint CaretOf(QM::SDK::IDocument* pDocument)
{
    auto* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
    if (!pEdit)
        return QM::Base::CTextPoint(-1, -1);
    return pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos();
}

void SetCaret(QM::SDK::IDocument* pDocument, QM::Base::CTextPoint pt)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
    at.SetPos(pt);
    const QM::Editor::SViewRange range(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at));
    pEdit->GetTextProcessor()->GetSelection()->SetSel(range, true);
}

// A full parse of the document and its end; the passes before it end first.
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

const char* const kController = R"(<?php
namespace Shop\CartBundle\Controller;

use Symfony\Bundle\FrameworkBundle\Controller\Controller;

class DefaultController extends Controller
{
    private array $items = [];

    public function indexAction(int $page = 1): array
    {
        return ['items' => $this->items, 'page' => $page];
    }

    public function showAction(string $id)
    {
        $item = $this->items[$id] ?? null;
        return ['item' => $item];
    }
}

function helper(): void {}
)";

class MvcNavigatorHost : public ::testing::Test
{
protected:
    void TearDown() override { Docs().CloseAll()->Close(); }
};

TEST_F(MvcNavigatorHost, TheCaretGoesToTheStartOrEndOfTheFirstDeclarationAndNoMatchStillOpens)
{
    QM::Testing::CTempFolder site("qm_mvcnav");
    const std::wstring sFile = Win::FromUtf8(site.Write("src/DefaultController.php", kController));
    CMvcNavigator navigator(&Host().Get(), L"Test");

    ASSERT_TRUE(navigator.OpenAtFirstMatch(sFile, L"showAction", EMatchCase::Exact, ECaretAt::LineStart));
    QM::SDK::IDocument* pDocument = Docs().GetActiveDocument();
    ASSERT_TRUE(pDocument);
    EXPECT_EQ(pDocument->GetPathName(), sFile);
    EXPECT_EQ(CaretOf(pDocument), QM::Base::CTextPoint(0, 14));

    ASSERT_TRUE(navigator.OpenAtFirstMatch(sFile, L"INDEXACTION", EMatchCase::Lower, ECaretAt::LineEnd));
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()),
              QM::Base::CTextPoint(int(std::string("    public function indexAction(int $page = 1): array").size()), 9));

    // No declaration of the name: the file is open, the caret stays where it was.
    ASSERT_TRUE(navigator.OpenAtFirstMatch(sFile, L"index.ction", EMatchCase::Exact, ECaretAt::LineStart));
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()).y, 9);
    ASSERT_TRUE(navigator.OpenAtFirstMatch(sFile, L"show(Action", EMatchCase::Exact, ECaretAt::LineStart));
    EXPECT_EQ(CaretOf(Docs().GetActiveDocument()).y, 9);

    EXPECT_FALSE(navigator.OpenAtFirstMatch(site.W() + L"/src/missing.php", L"x", EMatchCase::Exact,
                                            ECaretAt::LineStart));
}

TEST_F(MvcNavigatorHost, TheMembersAroundTheCaretAreTheClassThenTheMethodThroughTheRealSignal)
{
    QM::Testing::CTempFolder site("qm_mvcnav");
    const std::wstring sFile = Win::FromUtf8(site.Write("src/DefaultController.php", kController));
    CMvcNavigator navigator(&Host().Get(), L"Test");
    ASSERT_TRUE(navigator.OpenAtFirstMatch(sFile, L"showAction", EMatchCase::Exact, ECaretAt::LineEnd));
    ASSERT_TRUE(FullParse(Docs().GetActiveDocument()));

    std::vector<std::vector<std::wstring>> aSeen;
    std::wstring sSeenPath;
    navigator.Connect(&Parser(), {[&](SMvcContext& context)
                                  {
                                      sSeenPath = context.sSlashPath;
                                      std::vector<std::wstring> aNames;
                                      for (const auto& node : context.EnclosingMembers())
                                          aNames.push_back(node.m_sName);
                                      aSeen.push_back(aNames);
                                      return 0;
                                  }});
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    ASSERT_EQ(aSeen.size(), 1u);
    EXPECT_EQ(sSeenPath, sFile);
    EXPECT_EQ(aSeen[0], (std::vector<std::wstring>{L"DefaultController", L"showAction"}));

    // The function outside the class has no class around it, a line before the class none, a
    // line between the members only the class.
    ASSERT_TRUE(navigator.OpenAtFirstMatch(sFile, L"helper", EMatchCase::Exact, ECaretAt::LineEnd));
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    SetCaret(Docs().GetActiveDocument(), QM::Base::CTextPoint(3, 3));
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    SetCaret(Docs().GetActiveDocument(), QM::Base::CTextPoint(0, 8));
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    ASSERT_EQ(aSeen.size(), 4u);
    EXPECT_EQ(aSeen[1], std::vector<std::wstring>{});
    EXPECT_EQ(aSeen[2], std::vector<std::wstring>{});
    EXPECT_EQ(aSeen[3], std::vector<std::wstring>{L"DefaultController"});
    navigator.Disconnect();
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    EXPECT_EQ(aSeen.size(), 4u) << "a disconnected navigator hears nothing";
}

TEST_F(MvcNavigatorHost, StepsRunInOrderUntilOneAnswersAndAThrowingStepGivesNothing)
{
    QM::Testing::CTempFolder site("qm_mvcnav");
    const std::wstring sFile = Win::FromUtf8(site.Write("a.php", "<?php\necho 1;\n"));
    CMvcNavigator navigator(&Host().Get(), L"Test");
    std::vector<int> aRan;
    const auto Answer = [&](int nStep, int nAnswer)
    {
        return [&aRan, nStep, nAnswer](SMvcContext&)
        {
            aRan.push_back(nStep);
            return nAnswer;
        };
    };
    // Without an active document no step runs.
    EXPECT_EQ(navigator.Run({Answer(1, 1)}), 0);
    EXPECT_TRUE(aRan.empty());

    ASSERT_TRUE(navigator.OpenFile(sFile));
    EXPECT_EQ(navigator.Run({Answer(1, 0), Answer(2, 1), Answer(3, 1)}), 1);
    EXPECT_EQ(aRan, (std::vector<int>{1, 2}));

    aRan.clear();
    const auto Throws = [](SMvcContext&) -> int { throw std::runtime_error("broken step"); };
    const auto ThrowsOurs = [](SMvcContext&) -> int { throw QM::Base::CCriticalError(L"broken step", __LINE__, __FILE__); };
    EXPECT_EQ(navigator.Run({Answer(1, 0), Throws, Answer(3, 1)}), 0);
    EXPECT_EQ(navigator.Run({ThrowsOurs, Answer(4, 1)}), 0);
    EXPECT_EQ(aRan, (std::vector<int>{1}));

    // Through the signal, the throwing step ends in 0 as well and the program goes on.
    navigator.Connect(&Parser(), {Throws});
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 0);
    navigator.Connect(&Parser(), {Answer(5, 1)});
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
}

// Two plug-ins' navigators on the one signal: the later one, seeing the file the first opened
// active, would navigate straight back; it leaves the command to the first. Each runs again at
// the next command.
TEST_F(MvcNavigatorHost, ANavigatorAfterOneThatOpenedAFileLeavesTheCommandToIt)
{
    QM::Testing::CTempFolder site("qm_mvcnav");
    const std::wstring sFrom = Win::FromUtf8(site.Write("from.php", "<?php\necho 1;\n"));
    const std::wstring sTo = Win::FromUtf8(site.Write("to.php", "<?php\necho 2;\n"));
    CMvcNavigator first(&Host().Get(), L"First");
    CMvcNavigator second(&Host().Get(), L"Second");
    // Each opens the other file of the two.
    const auto Switch = [](CMvcNavigator& navigator, const std::wstring& sA, const std::wstring& sB)
    {
        return [&navigator, sA, sB](SMvcContext& context)
        { return navigator.OpenFile(context.sPath == sA ? sB : sA) ? 1 : 0; };
    };
    first.Connect(&Parser(), {Switch(first, sFrom, sTo)});
    second.Connect(&Parser(), {Switch(second, sFrom, sTo)});
    ASSERT_TRUE(first.OpenFile(sFrom));
    auto ActivePath = [] { return Host().Get().GetDocManager()->GetActiveDocument()->GetPathName(); };
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), sTo);
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), sFrom);
    // The first answering nothing, the second navigates.
    first.Connect(&Parser(), {[](SMvcContext&) { return 0; }});
    EXPECT_EQ(Parser().sigGoToCorrespondingFile(), 1);
    EXPECT_EQ(ActivePath(), sTo);
}

} // namespace
