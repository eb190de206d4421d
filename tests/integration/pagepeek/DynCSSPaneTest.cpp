// The CSS pane of a frame in the running host: its real edit view and CSS parser document, the
// text its highlighter writes for a selected element's section, the dynamic CSS code filler over
// the pane's parse (pairs, properties written back, binds, labels, read-only ranges, struck
// declarations) and the pane's focus and undo reaching the pane's content.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/DynCSSCodeContentHighLighter.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "PagePeek/tests/CSSSectionMaker.h"
#include "Quillmere/View/QuillmereView.h"
#include "tests/integration/inspector/InspectorTextHost.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace DynCSSPaneTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::MakeSection;
using InspectorTest::Narrow;
using InspectorTest::SRuleFacts;

// The pane's text with LF breaks, as the buffer gives it.
std::wstring Lf(std::wstring s)
{
    for (std::size_t n; (n = s.find(L"\r\n")) != std::wstring::npos;)
        s.replace(n, 2, L"\n");
    return s;
}

std::wstring LineText(QM::Editor::IDocBuffer* pBuffer, int nLine)
{
    QM::Editor::CTextIterator from = pBuffer->Begin();
    from.SetPos(0, nLine);
    QM::Editor::CTextIterator to = from;
    to.SetPos(from.GetCurLineLength(), nLine);
    return pBuffer->GetText(from, to, L"\n");
}

// One line per node of the pane's parse: depth, region, name, start-end; for a failure's message.
std::string Regions(const InspectorTest::HostTree* pTree)
{
    std::wstring s;
    for (auto n = pTree ? pTree->begin() : nullptr; n; n = InspectorTest::HostTree::next(n))
    {
        auto* pRegion = const_cast<QM::SyntaxParser::ISynRegion*>(n->data.m_pRegion);
        s += std::to_wstring(InspectorTest::HostTree::depth(n)) + L" [" +
             (pRegion ? pRegion->GetName() : L"") + L"] \"" + n->data.m_sName + L"\" " +
             std::to_wstring(n->data.m_ptStart.y) + L":" + std::to_wstring(n->data.m_ptStart.x) + L"-" +
             std::to_wstring(n->data.m_ptEnd.y) + L":" + std::to_wstring(n->data.m_ptEnd.x) + L"\n";
    }
    return Narrow(s);
}

class DynCSSPaneHost : public CPreviewFixture
{
protected:
    bool WiresItsOwnInspector() const override { return true; }
    // The frame's CSS pane shown, and the pane's contents, highlighter, observer and filler set
    // up over it as the CSS view content managers do.
    bool OpenPane()
    {
        CFrameStorage* pStorage = OpenPage(L"pane.html", "<p>x</p>\n");
        if (!pStorage)
            return false;
        m_pCss = pStorage->GetCSSViewStorage();
        if (!m_pCss->Init())
            return false;
        m_pCss->Activate(nullptr, false);
        m_pView = m_pCss->GetStandartView();
        m_pEdit = m_pView ? m_pView->GetViewEdit() : nullptr;
        if (!m_pEdit || !m_pCss->GetContentDocument())
            return false;
        m_pBuffer = m_pEdit->GetDocBuffer();
        m_page.Init();
        m_other.Init();
        m_dyn = std::make_unique<CDynCSSCodeContent>(nullptr);
        m_dyn->SetDocBuffer(m_pBuffer);
        m_dyn->Init();
        m_pHighLighter = std::make_unique<CDynCSSCodeContentHighLighter>(&m_binds);
        m_pHighLighter->Init();
        m_pHighLighter->SetSourceContent(&m_code);
        m_pHighLighter->SetCodeContent(m_dyn.get());
        m_pHighLighter->SetViewHolder(m_pView);
        m_pObserver = std::make_unique<CHighLightedNodeObserver>(m_pHighLighter.get(), &m_code);
        m_pFiller = std::make_shared<CDynCSSCodeContentFiller>(&m_binds, m_dyn.get(), m_pObserver.get());
        m_pFiller->SetCodeBufferContent(&m_code);
        m_pFiller->AddBufferContent(&m_page);
        m_pFiller->AddBufferContent(&m_other);
        m_pFiller->AddBufferContent(&m_code);
        m_pFiller->SetDocumentPath(File(L"pane.html"));
        m_pFiller->AttachView(m_pEdit);
        return true;
    }
    // The element selected as a click selects it: its code-side section (and a page-side one
    // beside it) in one bind, highlighted through the pane's highlighter.
    CNodeBindStorage::BindPtr Select(const std::shared_ptr<CBufferCSSSectionNode>& pSection,
                                     const std::wstring& sReason = L"onmouseclick")
    {
        CNodeBindStorage::BindPtr pBind = m_binds.Bind(nullptr, nullptr, pSection, &m_code);
        m_aPageSections.push_back(
            MakeSection({{L"", L"page", {}}, {L"", L"page", {}}, {L"", L"page", {}}}, 1, 99));
        m_binds.Bind(pSection, &m_code, m_aPageSections.back(), &m_page);
        m_pHighLighter->HighLightBind(pBind, sReason);
        return pBind;
    }
    // The pane's text parsed by its own parser and the filler run as the refresh runs it.
    std::shared_ptr<IContentNode> Fill()
    {
        m_pTree = InspectorTest::ParseCaughtUp(m_pCss->GetContentDocument(), m_pBuffer, L"CSS");
        EXPECT_NE(m_pTree, nullptr) << Narrow(Text());
        if (!m_pTree)
            return nullptr;
        m_dyn->SetCodeTree(m_pTree);
        return m_pFiller->Refill();
    }
    std::wstring Text() { return m_pBuffer->GetText(L"\n"); }
    // The pane's text replaced as the user replaces it, one undo step.
    void Replace(const std::wstring& sText)
    {
        QM::Editor::IURBase* pGroup = m_pEdit->CreateURBase();
        pGroup->Begin(m_pEdit, 0);
        QM::Editor::IViewBuffer* pView = m_pEdit->GetViewBuffer();
        pGroup->Add(m_pEdit->CreateURDelete(QM::Editor::SViewRange(pView->Begin(), pView->End(), false)));
        pGroup->Add(m_pEdit->CreateURInsert(QM::Editor::SViewRange(pView->Begin(), pView->Begin(), false),
                                            sText, false));
        pGroup->End(true);
    }
    void PutCaret(int x, int y)
    {
        QM::Editor::CTextIterator pos = m_pBuffer->Begin();
        pos.SetPos(x, y);
        m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*m_pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
    }
    bool ReadOnlyAt(int x, int y)
    {
        QM::Editor::CTextIterator pos = m_pBuffer->Begin();
        pos.SetPos(x, y);
        QM::Editor::CViewTextIterator it = m_pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        return m_pEdit->GetReadOnlyManager()->IsReadOnly(it) != 0;
    }
    std::shared_ptr<CDynCSSCodeContentNode> LastRoot()
    {
        auto top = m_dyn->GetContentNodeTree()->begin();
        auto* pLast = top ? top->last_child : nullptr;
        return pLast ? pLast->data : nullptr;
    }
    // "name:value;" of each property of a buffer rule.
    static std::wstring Declarations(const CBufferCSSRule& rule)
    {
        std::wstring s;
        for (const CBufferCSSProperty* p : rule.GetProperties())
            s += p->GetName()->GetText() + L":" + p->GetValue()->GetText() + L";";
        return s;
    }

    CNodeBindStorage m_binds;
    CViewStorageCodeCSS* m_pCss = nullptr;
    QM::SDK::IStandartView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    QM::Editor::IDocBuffer* m_pBuffer = nullptr;
    InspectorTest::HostTree* m_pTree = nullptr;
    CBufferCSSCodeContent m_code;
    CBufferCSSContent m_page;
    CBufferCSSContent m_other;
    std::vector<std::shared_ptr<CBufferCSSSectionNode>> m_aPageSections;
    std::unique_ptr<CDynCSSCodeContent> m_dyn;
    std::unique_ptr<CDynCSSCodeContentHighLighter> m_pHighLighter;
    std::unique_ptr<CHighLightedNodeObserver> m_pObserver;
    std::shared_ptr<CDynCSSCodeContentFiller> m_pFiller;
};

const std::vector<SRuleFacts> kRulesA = {
    {L"", L"p.a", {{L"color", L" red"}, {L"margin", L" 0"}}},
    {L"", L"p", {{L"color", L" blue"}}},
    {L"DIV", L"div", {{L"padding", L" 1px"}}},
};
const std::vector<SRuleFacts> kRulesB = {{L"", L"em", {{L"font-style", L" normal"}}}};

TEST_F(DynCSSPaneHost, TheSelectedSectionIsThePanesTextWithOneUndoHistoryPerElement)
{
    ASSERT_TRUE(OpenPane());
    QM::Editor::IUndoRedo* pUndo = m_pEdit->GetUndoRedo();
    const auto pA = MakeSection(kRulesA, 1, 1);
    const auto pB = MakeSection(kRulesB, 2, 2);
    Select(pA);
    const std::wstring sA = Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*pA));
    EXPECT_EQ(Text(), sA);
    EXPECT_EQ(m_dyn->GetState(), 3);
    EXPECT_EQ(pA->GetShownFlag(), 1);
    // The highlighted content's state is back as it was after the highlight.
    EXPECT_EQ(m_code.GetState(), 0);
    EXPECT_EQ(m_pObserver->GetHighLightedNode(), pA);

    // The user adds an empty line: the same element again differs only in line breaks, and
    // neither the text nor the undo stack is touched.
    PutCaret(0, 0);
    Replace(L"\n" + sA);
    const std::wstring sUndo = pUndo->ToXml();
    int nChanges = 0;
    boost::signals2::scoped_connection c = m_pBuffer->sigBeforeTextChange.connect([&] { ++nChanges; });
    Select(pA);
    EXPECT_EQ(nChanges, 0);
    EXPECT_EQ(Text(), L"\n" + sA);
    EXPECT_EQ(pUndo->ToXml(), sUndo);

    // The user's edit of A, written back into its rule; then B; then A again: A's own history
    // is back, and an undo brings A's earlier text.
    Replace(sA);
    const std::wstring sEdited =
        Lf(L"p.a             \r\n{ color: green }\r\n") + sA.substr(sA.find(L"p             "));
    Replace(sEdited);
    pA->GetRules()[0]->SetCurrentStyleText(L"{ color: green }");
    ASSERT_EQ(Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*pA)), sEdited);
    Select(pB);
    EXPECT_EQ(Text(), Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*pB)));
    Select(pA);
    EXPECT_EQ(Text(), sEdited);
    ASSERT_TRUE(pUndo->CanUndo());
    pUndo->Undo(m_pEdit);
    EXPECT_EQ(Text(), sA);
    // B's history is B's: one step, from A's edited text to B's.
    Select(pB);
    pUndo->Undo(m_pEdit);
    EXPECT_EQ(Text(), sEdited);
}

// Elements selected one after another in a seeded order, their sections drawn from shared
// ancestors' rules as neighbouring elements' are (so that the pane writes only the lines that
// change), with a style text of several kinds of line break and now and then an empty section:
// after each the pane holds the section's text with the caret at its start, and an undo and a
// redo of the pane's step come back to that text.
TEST_F(DynCSSPaneHost, ElementsSelectedInAnyOrderLeaveEachTheTextItsSectionWrites)
{
    ASSERT_TRUE(OpenPane());
    const std::vector<SRuleFacts> aPool = {
        {L"", L"p.a", {{L"color", L" red"}, {L"margin", L" 0"}}},
        {L"", L"em", {{L"font-style", L" normal"}}},
        {L"", L"h1", {{L"font-size", L" 2em"}, {L"color", L" navy"}}},
        {L"DIV", L"div", {{L"padding", L" 1px"}}},
        {L"DIV", L".wrap", {{L"margin", L" auto"}, {L"width", L" 40em"}}},
        {L"SECTION", L"section", {{L"display", L" block"}}},
        {L"BODY", L"body", {{L"font", L" 12px serif"}, {L"color", L" black"}}},
        {L"HTML", L"html", {{L"background", L" white"}}},
    };
    std::mt19937 random(145);
    std::vector<std::shared_ptr<CBufferCSSSectionNode>> aSections;
    for (int n = 0; n < 12; ++n)
    {
        std::vector<SRuleFacts> aRules;
        // Own rules, then a run of the ancestors' (the pool's tail) from a random depth.
        for (int i = 0; i < 3; ++i)
            if (random() % 2)
                aRules.push_back(aPool[std::size_t(i)]);
        for (std::size_t i = 3 + random() % 5; i < aPool.size(); ++i)
            aRules.push_back(aPool[i]);
        if (n == 5)
            aRules.clear();
        aSections.push_back(MakeSection(aRules, n + 1, n + 1));
        if (n == 7 && !aSections.back()->GetRules().empty())
            aSections.back()->GetRules()[0]->SetCurrentStyleText(L"{\r\n\tcolor: red;\n\tmargin: 0\r}");
    }
    for (int nStep = 0; nStep < 80; ++nStep)
    {
        const auto& pSection = aSections[random() % aSections.size()];
        Select(pSection);
        // The buffer breaks a line at a lone CR too.
        std::wstring sExpected = Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*pSection));
        std::replace(sExpected.begin(), sExpected.end(), L'\r', L'\n');
        ASSERT_EQ(Text(), sExpected) << "step " << nStep;
        EXPECT_EQ(m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos(),
                  QM::Base::CTextPoint(0, 0))
            << "step " << nStep;
        QM::Editor::IUndoRedo* pUndo = m_pEdit->GetUndoRedo();
        if (nStep % 5 == 0 && pUndo->CanUndo())
        {
            pUndo->Undo(m_pEdit);
            pUndo->Redo(m_pEdit);
            ASSERT_EQ(Text(), sExpected) << "step " << nStep << ", undone and done again";
        }
    }
}

TEST_F(DynCSSPaneHost, AnEndFillWhileThePanesFillRunsKeepsTheUsersText)
{
    ASSERT_TRUE(OpenPane());
    const auto pA = MakeSection(kRulesA, 1, 1);
    const auto pB = MakeSection(kRulesB, 2, 2);
    Select(pA);
    const std::wstring sA = Text();
    m_dyn->SetChangingFlag(1);
    Select(pB, L"EndFill");
    EXPECT_EQ(Text(), sA);
    EXPECT_EQ(m_dyn->GetState(), 0);
    EXPECT_EQ(pB->GetShownFlag(), 0);
    // Any other reason shows the section, flag or not; so does EndFill once the flag is clear.
    Select(pB, L"ChangeCaret");
    EXPECT_EQ(Text(), Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*pB)));
    EXPECT_EQ(m_dyn->GetState(), 3);
    m_dyn->SetChangingFlag(0);
    Select(pA, L"EndFill");
    EXPECT_EQ(Text(), sA);
}

// A refill's show of the element the pane shows (at the fill's end, or after a linked sheet's
// parse) while the user edits it: a pane edited since its last show keeps its text, keys not yet
// written and all (the refill comes from the source's parse of the key before), and stands at
// rest only once the source has every key of it; then it shows the section again if it holds it.
TEST_F(DynCSSPaneHost, ARefillsShowOfTheShownElementKeepsAnEditedPanesTextAtRestOnceItsKeysAreWritten)
{
    ASSERT_TRUE(OpenPane());
    const auto rules = [](const wchar_t* szColor)
    { return std::vector<SRuleFacts>{{L"", L"p.a", {{L"color", szColor}, {L"margin", L" 0"}}}, kRulesA[1]}; };
    enum EText { kShown, kTyped, kTypedMore, kOther };
    const std::vector<SRuleFacts> aRules[] = {rules(L" red"), rules(L" reed"), rules(L" reedy"), rules(L" ree;")};
    const struct
    {
        const wchar_t* szReason;
        EText typed;     // the pane's text as the user's keys leave it (kShown: no key)
        bool bWritten;   // the source took the keys up to kTyped
        EText refill;    // the section the refill brings
        EText expected;  // the pane's text after it
        int nState;      // the pane's state after it
        bool bShowsLast; // whether the pane holds what it last showed then
    } cases[] = {
        {L"EndFill", kShown, false, kOther, kOther, 3, true},
        {L"EndFill", kTyped, false, kShown, kTyped, 1, false},
        {L"EndFill", kTyped, true, kTyped, kTyped, 0, true},
        {L"EndFill", kTypedMore, true, kTyped, kTypedMore, 1, false},
        {L"EndFill", kTyped, true, kOther, kTyped, 0, false},
        {L"PostFill", kTyped, false, kShown, kTyped, 1, false},
        {L"PostFill", kTyped, true, kTyped, kTyped, 0, true},
        {L"PostFill", kTypedMore, true, kTyped, kTypedMore, 1, false},
    };
    long long hElement = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(c.szReason) + " typed " + std::to_string(c.typed) + (c.bWritten ? " written" : "") +
                     ", refill " + std::to_string(c.refill));
        const auto pShown = MakeSection(aRules[kShown], 1, ++hElement);
        Select(pShown);
        // The pane's parse brings the show to rest; the user's first key sets it at work.
        m_dyn->SetState(0);
        ASSERT_TRUE(m_pHighLighter->ShowsLastSection());
        if (c.typed != kShown)
        {
            Replace(CDynCSSCodeContentHighLighter::BuildSectionText(*MakeSection(aRules[kTyped])));
            m_dyn->SetState(1);
            if (c.bWritten)
                m_dyn->KeepWrittenText();
            if (c.typed == kTypedMore)
                Replace(CDynCSSCodeContentHighLighter::BuildSectionText(*MakeSection(aRules[kTypedMore])));
        }
        Select(MakeSection(aRules[c.refill], 1, hElement), c.szReason);
        EXPECT_EQ(Text(), Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*MakeSection(aRules[c.expected]))));
        EXPECT_EQ(m_dyn->GetState(), c.nState);
        EXPECT_EQ(m_pHighLighter->ShowsLastSection(), c.bShowsLast);
        // Another element's show writes its text and forgets the written one.
        Select(MakeSection(kRulesB, 2, ++hElement));
        EXPECT_FALSE(m_dyn->HoldsWrittenText());
    }
}

// A key typed into the pane and written, then taken back (Ctrl+Z, or erased by hand) before any
// refill came: the pane holds the text it last showed, but it was edited since, and the section a
// later refill brings holds the write that was taken back (the rule keeps the pane's last write
// until its source is parsed again). The pane keeps the user's text; shown again, the key came back
// and the next Ctrl+Y doubled it. The section as the pane holds it counts as shown again.
TEST_F(DynCSSPaneHost, APaneEditedBackToItsShownTextKeepsItAgainstARefillOfTheWriteTakenBack)
{
    ASSERT_TRUE(OpenPane());
    const auto rules = [](const wchar_t* szColor)
    { return std::vector<SRuleFacts>{{L"", L"h1.t", {{L"color", szColor}}}, kRulesA[1]}; };
    long long hElement = 40;
    for (const wchar_t* szReason : {L"EndFill", L"PostFill"})
        for (const bool bUndo : {true, false})
        {
            SCOPED_TRACE(Narrow(szReason) + (bUndo ? " after an undo" : " after a key erased"));
            const auto pShown = MakeSection(rules(L" rgb(0, 0, 20)"), 1, ++hElement);
            Select(pShown);
            m_dyn->SetState(0);
            const std::wstring sShown = Text();
            const std::wstring sTyped =
                Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*MakeSection(rules(L" rgb(0, 0, 200)"))));
            Replace(sTyped);
            m_dyn->SetState(1);
            m_dyn->KeepWrittenText();
            if (bUndo)
            {
                QM::Editor::IUndoRedo* pUndo = m_pEdit->GetUndoRedo();
                ASSERT_TRUE(pUndo->CanUndo());
                pUndo->Undo(m_pEdit);
            }
            else
                Replace(sShown);
            ASSERT_EQ(Text(), sShown);
            // The pane's edit is written again (the page's changer takes every edit).
            m_dyn->KeepWrittenText();
            EXPECT_FALSE(m_pHighLighter->ShowsLastSection()) << "edited since its show";
            Select(MakeSection(rules(L" rgb(0, 0, 200)"), 1, hElement), szReason);
            EXPECT_EQ(Text(), sShown);
            EXPECT_EQ(m_dyn->GetState(), 0);
            m_pHighLighter->ShowAgain();
            EXPECT_EQ(Text(), sShown);
            // The source's parse of the edit taken back: the section as the pane holds it.
            Select(MakeSection(rules(L" rgb(0, 0, 20)"), 1, hElement), szReason);
            EXPECT_EQ(Text(), sShown);
            EXPECT_TRUE(m_pHighLighter->ShowsLastSection());
            Select(MakeSection(kRulesB, 2, ++hElement));
        }
}

// The pane shows a section (state 3 until its parse of the shown text brings it to rest) and the
// user types at once, before that parse: the key is an edit of the pane (state 1), for the
// changers to write when the parse comes; the show's own writing, of a text that shares lines or
// none with the last one, never is. Left in state 3, the parse's refresh passed the keys by and the
// source never had them.
TEST_F(DynCSSPaneHost, AKeyTypedBeforeThePanesParseOfTheShownSectionIsAnEditOfThePane)
{
    ASSERT_TRUE(OpenPane());
    long long hElement = 60;
    for (const bool bAtRestFirst : {false, true})
    {
        SCOPED_TRACE(bAtRestFirst ? "typed after the parse" : "typed before the parse");
        Select(MakeSection(kRulesA, 1, ++hElement));
        EXPECT_EQ(m_dyn->GetState(), 3);
        Select(MakeSection(kRulesB, 2, ++hElement));
        EXPECT_EQ(m_dyn->GetState(), 3) << "a show is no edit";
        EXPECT_TRUE(m_pHighLighter->ShowsLastSection());
        if (bAtRestFirst)
            m_dyn->SetState(0);
        PutCaret(0, 2);
        Replace(Text() + L"x");
        EXPECT_EQ(m_dyn->GetState(), bAtRestFirst ? 0 : 1) << "the pane's controller marks a key at rest";
        EXPECT_FALSE(m_pHighLighter->ShowsLastSection());
    }
}

TEST_F(DynCSSPaneHost, TheParsedRulesPairWithTheSectionsRulesAndWriteTheirDeclarationsBack)
{
    ASSERT_TRUE(OpenPane());
    const auto pA = MakeSection(kRulesA, 1, 1);
    const CNodeBindStorage::BindPtr pBind = Select(pA);
    int nFilled = 0;
    m_pFiller->sigFilled.connect([&] { ++nFilled; });
    ASSERT_NE(Fill(), nullptr);
    EXPECT_EQ(nFilled, 1);
    const std::shared_ptr<CDynCSSCodeContentNode> pRoot = LastRoot();
    ASSERT_NE(pRoot, nullptr);
    ASSERT_EQ(pRoot->GetRules()->GetRules().size(), 3u) << Regions(m_pTree);
    // The root stands for the selected section; each rule for its section's rule in every
    // buffer content that has the section, the content without one skipped.
    EXPECT_EQ(m_binds.FindBind(pRoot.get(), m_dyn.get())->GetNode(&m_code), pA);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& pRule = pRoot->GetRules()->GetRules()[i];
        const CNodeBindStorage::BindPtr pRuleBind = m_binds.FindBind(pRule.get(), m_dyn.get());
        EXPECT_EQ(pRuleBind->GetNode(&m_code), pA->GetRules()[i]) << i;
        EXPECT_EQ(pRuleBind->GetNode(&m_page), m_aPageSections.back()->GetRules()[i]) << i;
        EXPECT_THROW(pRuleBind->GetNode(&m_other), CNoSuchNodeInBindException);
    }
    EXPECT_EQ(pRoot->GetRules()->GetRules()[0]->GetSelector(), L"p.a") << Regions(m_pTree);
    // A property's name range covers its text on its line.
    const CDynCSSCodeProperty* pColor = pRoot->GetRules()->GetRules()[0]->GetProperties()[0];
    EXPECT_EQ(pColor->GetName()->GetText(), L"color");
    EXPECT_EQ(pColor->GetName()->GetRange(), (SCodeRange{1, 2, 6, 2}));
    // Of the own rules' declarations the later "color" is struck, on its name.
    COverridenMng* pMarker = m_pFiller->GetOverridenMng();
    EXPECT_TRUE(pMarker->IsCharStruck(m_pBuffer, QM::Base::CTextPoint(2, 7))) << Narrow(Text());
    EXPECT_FALSE(pMarker->IsCharStruck(m_pBuffer, QM::Base::CTextPoint(2, 2)));
    EXPECT_FALSE(pMarker->IsCharStruck(nullptr, QM::Base::CTextPoint(2, 7)));

    // The user changes a value, empties the second rule and deletes the third: two pairs; the
    // buffer rules hold the pane's declarations, the third keeps its own.
    Replace(L"p.a             \n{\n\tcolor : navy;\n\tmargin : 0;\n}\np             \n{\n}\n\n");
    ASSERT_NE(Fill(), nullptr);
    EXPECT_EQ(LastRoot()->GetRules()->GetRules().size(), 2u) << Regions(m_pTree);
    EXPECT_EQ(Declarations(*pA->GetRules()[0]), L"color: navy;margin: 0;");
    EXPECT_EQ(Declarations(*pA->GetRules()[1]), L"");
    EXPECT_EQ(Declarations(*pA->GetRules()[2]), L"padding: 1px;");
    EXPECT_EQ(nFilled, 2);
}

TEST_F(DynCSSPaneHost, EachRuleIsLabelledWithItsFileAndOnlyItsBodyIsEditable)
{
    ASSERT_TRUE(OpenPane());
    CQuillmereDoc* pOpen = Open(L"b.css", "em { color: red }\n");
    ASSERT_NE(pOpen, nullptr);
    pOpen->SetModifiedFlag(true);
    // A selector over two lines, a file open and modified, and the page's own rule.
    const auto pA = MakeSection({{L"", L"h1,\nh2", {{L"color", L" red"}}, File(L"a.css"), 4, 2},
                                 {L"", L"em", {{L"color", L" red"}}, File(L"b.css"), 0, 0},
                                 {L"BODY", L"body", {{L"margin", L" 0"}}, L"", 3, 0}},
                                1, 1);
    Select(pA);
    ASSERT_NE(Fill(), nullptr);
    ASSERT_EQ(Text(), L"h1,\nh2             \n{\n\tcolor : red;\n}\nem             \n{\n\tcolor : red;\n}\n"
                      L"/* inherit from BODY*/\nbody             \n{\n\tmargin : 0;\n}\n\n");
    QM::Editor::ILinkManager* pLinks = m_pEdit->GetLinkManager();
    EXPECT_EQ(pLinks->GetText(0), L"a.css(5)");
    EXPECT_EQ(pLinks->GetTarget(0).m_sPath, File(L"a.css"));
    EXPECT_EQ(pLinks->GetTarget(0).m_nColumn, 2);
    // The second selector line takes no label: the next rule is labelled with its own file.
    EXPECT_FALSE(pLinks->HasLink(1));
    EXPECT_EQ(pLinks->GetText(5), L"b.css*(1)");
    EXPECT_EQ(pLinks->GetTarget(5).m_sPath, File(L"b.css"));
    // The page's own rule names the page; an element name's line there is one less.
    EXPECT_EQ(pLinks->GetText(10), L"pane.html(3)");
    EXPECT_EQ(pLinks->GetTarget(10).m_nLine, 2);

    // Selectors are read-only, bodies are not; nor is anything after the last rule.
    EXPECT_TRUE(ReadOnlyAt(0, 0));
    EXPECT_TRUE(ReadOnlyAt(2, 1));
    EXPECT_FALSE(ReadOnlyAt(2, 3));
    EXPECT_TRUE(ReadOnlyAt(0, 5));
    EXPECT_FALSE(ReadOnlyAt(3, 7));
    EXPECT_TRUE(ReadOnlyAt(0, 15));
    // Typing into a selector is refused; into a body it is taken.
    auto* pWidgetView = dynamic_cast<CQuillmereView*>(m_pView);
    ASSERT_NE(pWidgetView, nullptr);
    PutCaret(1, 0);
    DocTest::Type(pWidgetView, "x");
    EXPECT_EQ(m_pBuffer->GetText(L"\n").substr(0, 3), L"h1,");
    PutCaret(1, 3);
    DocTest::Type(pWidgetView, "x");
    const std::wstring sTyped = L"h1,\nh2             \n{\n\tx";
    EXPECT_EQ(Text().substr(0, sTyped.size()), sTyped) << Narrow(Text());
}

TEST_F(DynCSSPaneHost, RulesOnTheFirstLineOnlyOrNothingSelectedLeaveTheWholeTextReadOnly)
{
    ASSERT_TRUE(OpenPane());
    // Nothing selected yet: no root, and the ranges follow the text there is.
    Replace(L"a { color: red }\n");
    EXPECT_EQ(Fill(), nullptr);
    EXPECT_EQ(m_dyn->GetContentNodeTree()->size(), 1u);
    EXPECT_TRUE(ReadOnlyAt(0, 0));
    EXPECT_TRUE(ReadOnlyAt(5, 0));

    const auto pA = MakeSection(kRulesA, 1, 1);
    Select(pA);
    // The user joined the rules onto the first line; the pane's last line break stays.
    Replace(L"p.a { color: red } p { color: blue }\n");
    ASSERT_NE(Fill(), nullptr);
    for (int x : {0, 6, 20, 30})
        EXPECT_TRUE(ReadOnlyAt(x, 0)) << x;
}

TEST_F(DynCSSPaneHost, ThePanesFocusAndUndoReachItsContentUntilTheFillerGoes)
{
    ASSERT_TRUE(OpenPane());
    QM::Editor::IWnd* pWnd = m_pEdit->GetWnd();
    pWnd->sigSetFocus(nullptr);
    EXPECT_EQ(m_dyn->GetEditFlag(), 1);
    pWnd->sigKillFocus(nullptr);
    EXPECT_EQ(m_dyn->GetEditFlag(), 0);
    Replace(L"a { color: red }\n");
    m_dyn->SetState(0);
    m_pEdit->GetUndoRedo()->Undo(m_pEdit);
    EXPECT_EQ(m_dyn->GetState(), 4);

    m_pFiller.reset();
    m_dyn->SetState(0);
    m_pEdit->GetUndoRedo()->Redo(m_pEdit);
    pWnd->sigSetFocus(nullptr);
    EXPECT_EQ(m_dyn->GetState(), 0);
    EXPECT_EQ(m_dyn->GetEditFlag(), 0);
}

// The whole way over a real page: the page built in the inspector's browser from a source with
// two linked sheets opened as documents, a click on an element building its sections through
// the CSS panel fillers, the pane's text for the code-side section, its parse and the fill.
class DynCSSRealPageHost : public PageBuilderTest::PageBuilderHost
{
protected:
    bool OpenSheet(const std::wstring& sName, const std::string& sText)
    {
        CQuillmereDoc* pDoc = Open(sName, sText);
        InspectorTest::HostTree* pTree =
            pDoc ? InspectorTest::ParseNow(dynamic_cast<QM::SDK::IDocument*>(pDoc), L"CSS") : nullptr;
        if (!pTree)
            return false;
        auto pContent = std::make_unique<CStaticCSSCodeContent>();
        pContent->SetDocBuffer(InspectorTest::BufferOf(pDoc));
        pContent->SetHRef(File(sName));
        pContent->Init();
        pContent->SetCodeTree(pTree);
        CStaticCSSCodeFiller(&m_binds, pContent.get(), nullptr).Refill();
        m_aSheets.push_back(std::move(pContent));
        m_aSheetDocs.push_back(pDoc);
        return true;
    }

    std::vector<std::unique_ptr<CStaticCSSCodeContent>> m_aSheets;
    std::vector<CQuillmereDoc*> m_aSheetDocs;
    CStaticCSSCodeContent m_pageBlocks;
    CBufferCSSContent m_buffer;
    CBufferCSSCodeContent m_codeBuffer;
};

TEST_F(DynCSSRealPageHost, AClickedElementsRulesAreThePanesTextLabelledWithTheirFilesAndBound)
{
    ASSERT_TRUE(OpenSheet(L"a.css", "p,\n.x { color: red }\n"));
    ASSERT_TRUE(OpenSheet(L"b.css", "div { margin: 0 }\np { color: blue; padding: 1px }\n"));
    ASSERT_TRUE(OpenInspected(L"page.html", "<!DOCTYPE html>\n<html><head><title>t</title>"
                                            "<link rel=\"stylesheet\" href=\"a.css\">"
                                            "<link rel=\"stylesheet\" href=\"b.css\"></head>\n<body>\n"
                                            "<div><p class=\"x\">t</p></div>\n</body></html>\n"));
    ASSERT_TRUE(Build());
    m_aSheetDocs[1]->SetModifiedFlag(true);
    m_buffer.Init();
    m_codeBuffer.Init();
    CHTMLDOMToBufferCSSDOMContentFiller pageFiller(&m_binds, m_dom.get(), &m_buffer, L"page.html");
    CHTMLDOMToBufferCSSCodeContentFiller codeFiller(&m_binds, m_dom.get(), &m_codeBuffer, 0, File(L""),
                                                    File(L"page.html"));
    m_pageBlocks.SetHRef(File(L"page.html"));
    for (auto& pSheet : m_aSheets)
        codeFiller.AddStaticContent(pSheet.get());
    codeFiller.AddStaticContent(&m_pageBlocks);
    pageFiller.Refill();
    codeFiller.Refill();

    // The frame's CSS pane and its parts, as the CSS view content managers make them.
    CViewStorageCodeCSS* pCss = m_pStorage->GetCSSViewStorage();
    ASSERT_TRUE(pCss->Init());
    pCss->Activate(nullptr, false);
    QM::Editor::IViewEdit* pEdit = pCss->GetStandartView()->GetViewEdit();
    QM::Editor::IDocBuffer* pPane = pEdit->GetDocBuffer();
    CDynCSSCodeContent dyn(nullptr);
    dyn.SetDocBuffer(pPane);
    dyn.Init();
    CDynCSSCodeContentHighLighter highlighter(&m_binds);
    highlighter.Init();
    highlighter.SetSourceContent(&m_codeBuffer);
    highlighter.SetCodeContent(&dyn);
    highlighter.SetViewHolder(pCss->GetStandartView());
    CHighLightedNodeObserver observer(&highlighter, &m_codeBuffer);
    CDynCSSCodeContentFiller filler(&m_binds, &dyn, &observer);
    filler.SetCodeBufferContent(&m_codeBuffer);
    filler.AddBufferContent(&m_buffer);
    filler.AddBufferContent(&m_codeBuffer);
    filler.SetDocumentPath(File(L"page.html"));
    filler.AttachView(pEdit);

    // The click: the sections first, then the pane's highlight.
    std::shared_ptr<CHTMLDOMContentNode> pP;
    for (auto n = m_dom->GetContentNodeTree()->begin(); n && !pP; n = CHTMLDOMContent::NodeTree::next(n))
        if (!n->data->IsRoot() && n->data->GetElement()->GetTagName() == L"P")
            pP = n->data;
    ASSERT_NE(pP, nullptr);
    const CNodeBindStorage::BindPtr pBind = m_binds.FindBind(pP.get(), m_dom.get());
    m_binds.FireSelected(pBind, L"onmouseclick");
    highlighter.HighLightBind(pBind, L"onmouseclick");
    const auto pSection = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(&m_codeBuffer));
    const auto pPageSection = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(&m_buffer));
    ASSERT_NE(pSection, nullptr);
    ASSERT_NE(pPageSection, nullptr);
    EXPECT_EQ(pPane->GetText(L"\n"), Lf(CDynCSSCodeContentHighLighter::BuildSectionText(*pSection)));

    InspectorTest::HostTree* pTree = InspectorTest::ParseCaughtUp(pCss->GetContentDocument(), pPane, L"CSS");
    ASSERT_NE(pTree, nullptr);
    dyn.SetCodeTree(pTree);
    ASSERT_NE(filler.Refill(), nullptr);
    auto top = dyn.GetContentNodeTree()->begin();
    ASSERT_TRUE(top && top->last_child);
    const auto& aRules = top->last_child->data->GetRules()->GetRules();
    const auto aBufferRules = pSection->GetRules();
    // The element's own rules (a.css's "p,\n.x", b.css's "p") and the DIV batch (b.css's "div").
    ASSERT_EQ(aRules.size(), 3u) << Narrow(pPane->GetText(L"\n")) << Regions(pTree);
    ASSERT_EQ(aBufferRules.size(), 3u);
    QM::Editor::ILinkManager* pLinks = pEdit->GetLinkManager();
    const std::wstring sText = pPane->GetText(L"\n");
    int nLine = -1;
    for (std::size_t i = 0; i < aRules.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Each rule is labelled at its selector's first line with its own file, whatever the
        // selector before it spans; the modified document's label has its "*".
        const std::wstring& sSelector = aBufferRules[i]->GetSelector();
        const std::wstring sFirst = sSelector.substr(0, sSelector.find(L'\n'));
        // The next line that holds the selector's first line and blanks.
        auto isSelectorLine = [&](int n)
        {
            const std::wstring sLine = LineText(pPane, n);
            return sLine.rfind(sFirst, 0) == 0 &&
                   sLine.find_first_not_of(L' ', sFirst.size()) == std::wstring::npos;
        };
        do
            ++nLine;
        while (nLine < pPane->GetLinesCount() && !isSelectorLine(nLine));
        ASSERT_LT(nLine, pPane->GetLinesCount()) << Narrow(sSelector);
        const std::wstring sFile = aBufferRules[i]->GetReference();
        const std::wstring sName = sFile.substr(sFile.find_last_of(L'/') + 1);
        EXPECT_EQ(pLinks->GetText(nLine).substr(0, sName.size() + 1),
                  sName + (sName == L"b.css" ? L"*" : L"("))
            << Narrow(sFile) << "\n"
            << Narrow(sText);
        // Bound to the rule of both sections, the pane's declarations written back.
        const CNodeBindStorage::BindPtr pRuleBind = m_binds.FindBind(aRules[i].get(), &dyn);
        EXPECT_EQ(pRuleBind->GetNode(&m_codeBuffer), aBufferRules[i]);
        EXPECT_EQ(pRuleBind->GetNode(&m_buffer), pPageSection->GetRules()[i]);
        EXPECT_EQ(aBufferRules[i]->GetProperties().size(), aRules[i]->GetProperties().size());
    }
    // The two-line selector's second line has no label of its own.
    const std::size_t nTwoLine = sText.find(L"p,\n.x");
    ASSERT_NE(nTwoLine, std::wstring::npos) << Narrow(sText);
    const int nSecondLine =
        int(std::count(sText.begin(), sText.begin() + std::ptrdiff_t(nTwoLine), L'\n')) + 1;
    EXPECT_FALSE(pLinks->HasLink(nSecondLine));
}

// The changed-rule observer over the pane's real parse: an edit's position finds the section's
// rule bound to the pane's rule there; a position outside every rule, or a rule bound into no
// rule of the content asked, leaves what was tracked; the pane's next fill finds the rule again
// at the caret and ends the tracking.
TEST_F(DynCSSPaneHost, TheChangedRuleObserverFollowsTheEditedRuleAndSwallowsItsLookups)
{
    ASSERT_TRUE(OpenPane());
    const auto pA = MakeSection(kRulesA, 1, 1);
    Select(pA);
    ASSERT_NE(Fill(), nullptr);
    std::vector<QM::Base::CTextPoint> aRuleStarts;
    for (const auto& pRule : LastRoot()->GetRules()->GetRules())
        aRuleStarts.push_back(pRule->GetCodeIterator()->data.m_ptStart);
    ASSERT_GE(aRuleStarts.size(), 2u) << Regions(m_pTree);

    CChangedRuleObserver observer(m_dyn.get(), &m_code, &m_binds, m_pFiller.get());
    // Right after a highlight (state 3) nothing is tracked yet: the pane's own text went in.
    m_dyn->SetState(3);
    observer.OnRuleTextChanged(aRuleStarts[1]);
    EXPECT_FALSE(observer.IsRuleTracked());
    m_dyn->SetState(0);
    observer.OnRuleTextChanged(aRuleStarts[1]);
    ASSERT_TRUE(observer.IsRuleTracked());
    EXPECT_EQ(observer.GetTrackedRule(), pA->GetRules()[1]);
    // Past the pane's text: no rule there, the tracked one stays.
    observer.OnRuleTextChanged({0, 500});
    EXPECT_EQ(observer.GetTrackedRule(), pA->GetRules()[1]);
    // A content the pane's rules are not bound into: the lookup fails quietly.
    CChangedRuleObserver elsewhere(m_dyn.get(), &m_other, &m_binds, nullptr);
    elsewhere.OnRuleTextChanged(aRuleStarts[0]);
    EXPECT_FALSE(elsewhere.IsRuleTracked());

    // The caret in the first rule, the pane filled again: that rule, and the tracking ends.
    PutCaret(aRuleStarts[0].x, aRuleStarts[0].y);
    ASSERT_NE(Fill(), nullptr);
    EXPECT_EQ(observer.GetTrackedRule(), pA->GetRules()[0]);
    EXPECT_FALSE(observer.IsRuleTracked());
}

} // namespace DynCSSPaneTest
