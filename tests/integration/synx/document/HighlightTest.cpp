// Pair highlighting over a real host document and view: the manager follows the caret and
// the parses of its parser document, asks its handlers and hands the innermost answer to the
// view's pair highlighter. The brackets and tags come from the structures keeper, filled here
// as the semantic parsers fill it.
#include "Synx/Components/SynxDocument/HighlightHandlers.h"
#include "Synx/Components/SynxDocument/HighlightManager.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "tests/integration/synx/document/LanguageParserStandIn.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using QM::SyntaxParser::Testing::CLanguageParser;

namespace
{

SBracketKeeper Pair(CTextPoint open, CTextPoint close, bool bClosed = true)
{
    SBracketKeeper pair(open, CTextPoint(open.x + 1, open.y), close, CTextPoint(close.x + 1, close.y),
                        CTextPoint(open.x + 1, open.y));
    pair.m_bClosed = bClosed ? 1 : 0;
    return pair;
}

// Answers fixed ranges with a colour of its own.
class CFixedHandler : public IHighlightHandler
{
public:
    CFixedHandler(std::vector<SHighlightRange> aRanges, Win::COLORREF cr)
        : m_aRanges(std::move(aRanges)), m_cr(cr)
    {
    }
    std::vector<SHighlightRange> GetPairs(const CTextPoint&) override { return m_aRanges; }
    QM::SDK::SPrefColor GetHighlightColors() override { return {0, m_cr, m_cr}; }
    int GetHighlightFont() override { return static_cast<int>(m_cr & 0xF); }

    std::vector<SHighlightRange> m_aRanges;
    Win::COLORREF m_cr;
};

class HighlightTest : public DocTest::CDocFixture
{
protected:
    // Opens the text with a parser document, a PHP and an XML semantic parser and the manager,
    // which follows the view the document reports.
    void OpenWithManager(const std::string& sText)
    {
        m_pHost = Open(L"pairs.php", sText);
        ASSERT_NE(m_pHost, nullptr);
        m_pDoc = std::make_shared<CSynxDocument>(&DocTest::Host());
        m_pManager = std::make_shared<CHighlightManager>(&DocTest::Host());
        m_pDoc->AddComponent(m_pPhp);
        m_pDoc->AddComponent(m_pXml);
        m_pDoc->AddComponent(m_pManager);
        m_pDoc->Attach(m_pHost);
        m_pDoc->InitComponents();
        m_pDoc->sigHostViewAttached(DocTest::ViewOf(m_pHost));
    }

    QM::Editor::IViewEdit* Edit() { return m_pHost->GetActiveView()->GetViewEdit(); }

    void MoveCaret(int x, int y)
    {
        QM::Editor::CTextIterator at = m_pHost->GetController()->GetDocBuffer()->Begin();
        at.SetPos(x, y);
        Edit()->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*Edit()->GetViewBuffer(), QM::Editor::SDocRange(at, at)), true);
    }

    std::vector<SHighlightRange> Shown()
    {
        std::vector<SHighlightRange> a;
        for (const QM::Editor::SViewRange& r : Edit()->GetPairHighlight()->GetPairs())
        {
            const CTextPoint b = r.begin.GetDocPos().GetPos();
            const CTextPoint e = r.end.GetDocPos().GetPos();
            a.push_back({b.x, b.y, e.x, e.y});
        }
        return a;
    }

    CQuillmereDoc* m_pHost = nullptr;
    std::shared_ptr<CSynxDocument> m_pDoc;
    std::shared_ptr<CHighlightManager> m_pManager;
    std::shared_ptr<CLanguageParser> m_pPhp = std::make_shared<CLanguageParser>(L"PHP");
    std::shared_ptr<CLanguageParser> m_pXml = std::make_shared<CLanguageParser>(L"XML");
    CDefRegions m_regions;
};

TEST_F(HighlightTest, ScriptBracketsFollowTheCaretInTheEditorsPairColours)
{
    OpenWithManager("a(b[c]d)e\n");
    CBracketTree tree;
    auto outer = tree.AddChild(tree.begin(), Pair({1, 0}, {7, 0}));
    tree.AddChild(outer, Pair({3, 0}, {5, 0}));
    m_pDoc->GetStructuresKeeper()->AddLanguage(L"PHP");
    m_pDoc->GetStructuresKeeper()->SetBracketTree(L"PHP", tree);
    m_pManager->AddHandler(std::make_shared<CScriptHighlightHandler>(m_pPhp, m_pDoc.get(), &DocTest::Host()));

    MoveCaret(4, 0);
    EXPECT_EQ(Shown(), (std::vector<SHighlightRange>{{3, 0, 4, 0}, {5, 0, 6, 0}}));
    QM::SDK::IASManager* pPrefs = DocTest::Host().GetASManager();
    EXPECT_EQ(Edit()->GetPairHighlight()->GetPairColor(),
              pPrefs->GetVariable(L"Editor:Pair highlight")->GetColor());
    EXPECT_EQ(Edit()->GetPairHighlight()->GetFontStyle(),
              pPrefs->GetVariable(L"Editor:Pair highlight_fnt")->GetInt());
    MoveCaret(2, 0);
    EXPECT_EQ(Shown(), (std::vector<SHighlightRange>{{1, 0, 2, 0}, {7, 0, 8, 0}}));
    // Outside every pair the highlight is cleared.
    MoveCaret(9, 0);
    EXPECT_TRUE(Shown().empty());

    // A parse refreshes too: the keeper now holds an unclosed inner pair.
    MoveCaret(4, 0);
    CBracketTree changed;
    auto outer2 = changed.AddChild(changed.begin(), Pair({1, 0}, {7, 0}));
    changed.AddChild(outer2, Pair({3, 0}, {5, 0}, false));
    m_pDoc->GetStructuresKeeper()->SetBracketTree(L"PHP", changed);
    m_pDoc->sigParsed(m_pDoc.get());
    EXPECT_EQ(Shown(), (std::vector<SHighlightRange>{{1, 0, 2, 0}, {7, 0, 8, 0}}));
}

TEST_F(HighlightTest, TheInnermostAnswerWinsWhateverTheOrderAndTiesKeepTheFirst)
{
    OpenWithManager("0123456789\n");
    const std::vector<SHighlightRange> outer{{1, 0, 2, 0}, {8, 0, 9, 0}};
    const std::vector<SHighlightRange> inner{{3, 0, 4, 0}, {6, 0, 7, 0}};
    const std::vector<SHighlightRange> sameStart{{1, 0, 2, 0}, {5, 0, 6, 0}};
    struct SCase
    {
        std::vector<SHighlightRange> first, second, shown;
        Win::COLORREF crShown;
    };
    const SCase aCases[] = {
        {outer, inner, inner, 2}, {inner, outer, inner, 1}, {outer, sameStart, outer, 1},
        {{}, inner, inner, 2},    {{}, {}, {}, 2},
    };
    for (const SCase& c : aCases)
    {
        auto pFirst = std::make_shared<CFixedHandler>(c.first, 1);
        auto pSecond = std::make_shared<CFixedHandler>(c.second, 2);
        m_pManager->AddHandler(pFirst);
        m_pManager->AddHandler(pSecond);
        MoveCaret(5, 0);
        EXPECT_EQ(Shown(), c.shown);
        // Nothing found, nothing shown: no handler is asked for its colours then.
        if (!c.shown.empty())
        {
            EXPECT_EQ(Edit()->GetPairHighlight()->GetPairColor().m_crBack, c.crShown);
            EXPECT_EQ(Edit()->GetPairHighlight()->GetFontStyle(), static_cast<int>(c.crShown));
        }
        m_pManager->RemoveHandler(pFirst);
        m_pManager->RemoveHandler(pSecond);
    }
    // A view that is gone is refused.
    EXPECT_THROW(m_pManager->OnViewAttached(nullptr), QM::Base::CAccessViolation);
    // Without handlers: nothing, in the "no colour" value.
    auto pTwice = std::make_shared<CFixedHandler>(inner, 4);
    m_pManager->AddHandler(pTwice);
    m_pManager->AddHandler(pTwice);
    m_pManager->RemoveHandler(pTwice);
    MoveCaret(4, 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Edit()->GetPairHighlight()->GetPairColor(), (QM::SDK::SPrefColor{3, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(Edit()->GetPairHighlight()->GetFontStyle(), 0);
}

TEST_F(HighlightTest, XmlStartTagShowsItsNameItsEndAndTheClosingTagElseTheBrackets)
{
    //                 0         1
    //                 0123456789012345
    OpenWithManager("x\n<xy a=\"1\">t</xy>\n<p>{ }\n");
    CSemanticTree tree;
    auto root = tree.append_top(SSemanticTreeNode(L"--XML--", nullptr, 0, 0, 0, 9));
    auto element =
        tree.append_child(root, SSemanticTreeNode(L"xy", nullptr, 0, 1, 16, 1, XML_CLOSED_ELEMENT));
    tree.append_child(element, SSemanticTreeNode(L"xy", nullptr, 0, 1, 10, 1, XML_COMPLETE_START_TAG));
    tree.append_child(element, SSemanticTreeNode(L"xy", nullptr, 11, 1, 16, 1, XML_CLOSE_TAG));
    auto open = tree.append_child(root, SSemanticTreeNode(L"p", nullptr, 0, 2, 6, 2, XML_ELEMENT));
    tree.append_child(open, SSemanticTreeNode(L"p", nullptr, 0, 2, 3, 2, XML_COMPLETE_START_TAG));
    ISynxStructuresKeeper* pKeeper = m_pDoc->GetStructuresKeeper();
    pKeeper->AddLanguage(L"XML");
    pKeeper->SetSemanticTree(L"XML", tree);
    CBracketTree brackets;
    brackets.AddChild(brackets.begin(), Pair({3, 2}, {5, 2}));
    pKeeper->SetBracketTree(L"XML", brackets);
    m_pManager->AddHandler(std::make_shared<CXmlHighlightHandler>(m_pDoc.get(), &m_regions, m_pXml));

    MoveCaret(2, 1);
    EXPECT_EQ(Shown(), (std::vector<SHighlightRange>{{0, 1, 3, 1}, {9, 1, 10, 1}, {11, 1, 16, 1}}));
    ISynRegion* pPairRegion = nullptr;
    for (ISynRegion* pRegion : m_regions.GetRegions())
        if (pRegion->GetLanguage() == L"XML" && pRegion->GetName() == L"Pair Highlight")
            pPairRegion = pRegion;
    ASSERT_NE(pPairRegion, nullptr);
    EXPECT_EQ(Edit()->GetPairHighlight()->GetPairColor(), pPairRegion->GetColor());
    // A start tag whose element is still open shows nothing.
    MoveCaret(1, 2);
    EXPECT_TRUE(Shown().empty());
    // Outside every tag: the bracket pair, its opening up to where its content starts.
    MoveCaret(4, 2);
    EXPECT_EQ(Shown(), (std::vector<SHighlightRange>{{3, 2, 4, 2}, {5, 2, 6, 2}}));
}

} // namespace
