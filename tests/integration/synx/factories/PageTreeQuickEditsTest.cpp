// The element tree of a page open in a real view, its HTML parser keeping attributes (as the
// inspector sets it): seeded style values written over the attribute's old one (a deletion and an
// insertion in one undo group, as a pane's edit writes them), some right after the other, some
// while the last one's pass runs, some during a wait of the user-interface thread, leave the tree
// a document that reads the final text whole stores; so do elements typed and taken away with
// passes on the worker and whole parses on this thread in turn.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/Semantic/TreeDump.h"
#include "Win/Gui/BoundedWait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>

using namespace FactoryKit;

namespace PageTreeQuickEdits
{

using QM::Base::CTextPoint;

// Two styled elements on one line and one on a line of its own, between a style block and a table.
const char* const kPage = "<!DOCTYPE html>\n"
                          "<html><head><style>p { margin: 0 }</style></head>\n"
                          "<body><div class=\"c\"><p id=\"a\" style=\"padding: 3px\">one</p><b id=\"b\" "
                          "style=\"color: red\">two</b></div>\n"
                          "<span id=\"c\" title=\"t\" style=\"margin: 1px\">three</span>\n"
                          "<table><tr><td>cell</td></tr></table>\n"
                          "</body></html>\n";

std::wstring StoredTree(ISynxDocument& document)
{
    CSemanticTree tree;
    document.GetStructuresKeeper()->GetSemanticTree(L"HTML", tree);
    return DumpSemanticTree(tree);
}

void KeepAttributes(ISynxDocument& document)
{
    document.GetSemanticParser(L"HTML")->SetXmlMode(true);
}

// The HTML parser's own tree, as the last pass it took part in left it.
std::wstring OwnTree(ISynxDocument& document)
{
    const auto* pTree =
        dynamic_cast<const CSemanticTree*>(document.GetSemanticParser(L"HTML")->GetSemanticTree());
    return pTree ? DumpSemanticTree(*pTree) : L"no tree";
}

CTextPoint PointAt(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        pt = s[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
    return pt;
}

QM::Editor::CTextIterator At(QM::Editor::IViewEdit* pEdit, CTextPoint pt)
{
    QM::Editor::CTextIterator it = pEdit->GetDocBuffer()->Begin();
    it.SetPos(pt.x, pt.y);
    return it;
}

// The text from..to replaced by sText in one undo group.
void Replace(QM::Editor::IViewEdit* pEdit, CTextPoint from, CTextPoint to, const std::wstring& sText)
{
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 1);
    QM::Editor::IViewBuffer* pView = pEdit->GetViewBuffer();
    pGroup->Add(pEdit->CreateURDelete(QM::Editor::SViewRange(*pView, QM::Editor::SDocRange(At(pEdit, from), At(pEdit, to)))));
    const QM::Editor::CTextIterator start = At(pEdit, from);
    pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pView, QM::Editor::SDocRange(start, start)), sText, false));
    pGroup->End(true);
}

class PageTreeQuickEditsTest : public CFactoryFixture
{
protected:
    std::wstring WholeParse(const std::wstring& sText,
                            const std::function<std::wstring(ISynxDocument&)>& fnTree = StoredTree)
    {
        return CFactoryFixture::WholeParse(sText, L"/srv/whole.html", fnTree, KeepAttributes);
    }
    // The page open in a view, its HTML parser keeping attributes, parsed whole and its passes
    // caught up.
    void OpenPage()
    {
        m_pHost = Open(L"page.html", kPage);
        ASSERT_NE(m_pHost, nullptr);
        m_pDocument = m_pManager->OpenDocument(m_pHost);
        ASSERT_NE(m_pDocument, nullptr);
        KeepAttributes(*m_pDocument);
        m_pParser = std::dynamic_pointer_cast<IParser>(m_pDocument->GetComponent(L"IParser"));
        ASSERT_NE(m_pParser, nullptr);
        m_pDocument->Parse(true);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return CaughtUp(); }));
    }
    // No pass is under way or to come, and none is awaited for the edits made.
    bool CaughtUp()
    {
        return !m_pParser->IsBackgroundPending() &&
               !m_pDocument->GetStructuresKeeper()->GetStructures(L"HTML").AwaitsPass();
    }

    CQuillmereDoc* m_pHost = nullptr;
    std::shared_ptr<ISynxDocument> m_pDocument;
    std::shared_ptr<IParser> m_pParser;
};

TEST_F(PageTreeQuickEditsTest, StyleValuesWrittenInQuickSuccessionLeaveTheTreeOfAWholeParse)
{
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    CQuillmereDoc* pHost = m_pHost;
    std::shared_ptr<ISynxDocument> pDocument = m_pDocument;
    std::shared_ptr<IParser> pParser = m_pParser;
    const auto caughtUp = [&] { return CaughtUp(); };
    ASSERT_EQ(StoredTree(*pDocument), WholeParse(DocTest::TextOf(pHost)));

    QM::Editor::IViewEdit* pEdit = DocTest::ViewEditOf(pHost);
    ASSERT_NE(pEdit, nullptr);
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nSeed = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 2243u;
    const int nRounds = std::getenv("QM_FUZZ_ROUNDS") ? std::atoi(std::getenv("QM_FUZZ_ROUNDS")) : 40;
    std::mt19937 random(nSeed);
    std::string sDigits = "3";
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        std::string sWrites;
        for (int nWrites = 1 + int(random() % 3); nWrites > 0; --nWrites)
        {
            if (sDigits.size() > 1 && random() % 2)
                sDigits.pop_back();
            else if (sDigits.size() < 3)
                sDigits += char('1' + random() % 9);
            else
                sDigits.erase(sDigits.begin());
            const bool bEmpty = random() % 5 == 0;
            const std::wstring sText = DocTest::TextOf(pHost);
            const wchar_t* const aIds[] = {L"id=\"a\"", L"id=\"b\"", L"id=\"c\""};
            const std::size_t nEq = sText.find(L"style=", sText.find(aIds[random() % 3])) + 5;
            const std::size_t nEnd = sText.find(L'"', nEq + 2) + 1;
            const std::wstring sValue =
                L"=\"padding : " + (bEmpty ? std::wstring() : std::wstring(sDigits.begin(), sDigits.end())) + L"px; \"";
            Replace(pEdit, PointAt(sText, nEq), PointAt(sText, nEnd), sValue);
            sWrites += (bEmpty ? std::string("-") : sDigits);
            switch (random() % 4)
            {
            case 0:
                break;
            case 1:
                DocTest::Pump(int(random() % 40));
                break;
            case 2:
            {
                Win::CBoundedWait wait;
                wait.Wait(unsigned(random() % 60));
                break;
            }
            default:
                DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); });
                break;
            }
            sWrites += " ";
        }
        SCOPED_TRACE("seed " + std::to_string(nSeed) + ", round " + std::to_string(nRound) + ": " + sWrites);
        ASSERT_TRUE(DocTest::PumpUntil(caughtUp));
        ASSERT_EQ(StoredTree(*pDocument), WholeParse(DocTest::TextOf(pHost))) << Win::ToUtf8(DocTest::TextOf(pHost));
    }
}

// The parser's own tree and the stored one hold nodes of their own after a pass on either side:
// an edit moves the stored tree at once and leaves the parser's as the pass read the text, and
// the next pass on either side (which builds over its last tree's nodes) leaves the stored tree
// whole and alone too.
TEST_F(PageTreeQuickEditsTest, APassLeavesTheParserATreeOfItsOwnBesideTheStoredOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    QM::Editor::IViewEdit* pEdit = DocTest::ViewEditOf(m_pHost);
    ASSERT_NE(pEdit, nullptr);
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    const auto* pOwn = dynamic_cast<const CSemanticTree*>(m_pDocument->GetSemanticParser(L"HTML")->GetSemanticTree());
    ASSERT_NE(pOwn, nullptr);
    const auto Shared = [&]
    {
        CStructuresLock lock(*pKeeper);
        const CSemanticTree* pStored = pKeeper->GetSemanticTreeUnlocked(L"HTML");
        std::set<const void*> setStored;
        for (auto n = pStored ? pStored->begin() : nullptr; n; n = CSemanticTree::next(n))
            setStored.insert(n);
        int nShared = 0;
        for (auto n = pOwn->begin(); n; n = CSemanticTree::next(n))
            nShared += int(setStored.count(n));
        return nShared;
    };
    // Each element typed before the first paragraph, then read by the worker's pass or by a whole
    // parse here.
    const struct
    {
        const wchar_t* pszElement;
        bool bWhole;
    } aSteps[] = {{L"<b>x</b>", false}, {L"<i>y</i>", true}, {L"<em>z</em>", true}, {L"<br>", false},
                  {L"<span>w</span>", false}, {L"<u>v</u>", true}};
    for (const auto& step : aSteps)
    {
        SCOPED_TRACE(Win::ToUtf8(step.pszElement) + (step.bWhole ? " (whole)" : " (worker)"));
        std::wstring sText = DocTest::TextOf(m_pHost);
        QM::Editor::CTextIterator at = At(pEdit, PointAt(sText, sText.find(L"<p id")));
        pBuffer->InsertText(at, step.pszElement);
        if (step.bWhole)
            m_pDocument->Parse(true);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return CaughtUp(); }));
        sText = DocTest::TextOf(m_pHost);
        const std::wstring sWhole = WholeParse(sText, StoredTree);
        ASSERT_EQ(StoredTree(*m_pDocument), sWhole);
        // No edit since the pass: the parser holds what it stored.
        ASSERT_EQ(OwnTree(*m_pDocument), sWhole);
        EXPECT_EQ(Shared(), 0);
        // A line put in front of the body moves every stored element down at once; the parser's
        // tree stays as its pass read the text until the next pass.
        const std::wstring sOwn = OwnTree(*m_pDocument);
        const CTextPoint body = PointAt(sText, sText.find(L"<body>"));
        QM::Editor::CTextIterator lineAt = At(pEdit, body);
        pBuffer->InsertText(lineAt, L"\n");
        EXPECT_EQ(OwnTree(*m_pDocument), sOwn);
        EXPECT_EQ(StoredTree(*m_pDocument), WholeParse(DocTest::TextOf(m_pHost), StoredTree));
        QM::Editor::CTextIterator from = At(pEdit, body);
        QM::Editor::CTextIterator to = At(pEdit, CTextPoint(0, body.y + 1));
        pBuffer->DeleteText(from, to);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return CaughtUp(); }));
    }
}

// Elements typed into the page's texts and taken away again, and letters typed (which the element
// tree passes over), each followed at random by nothing, the worker's pass, a short turn of the
// loop or a whole parse asked for here at once: the tree a pass builds on one thread is let go of
// by the next pass on the other. Whenever a whole parse has run here, the parser's own tree and
// the stored one are those of a document that reads the text whole; whenever the passes have
// caught up, the stored one is.
TEST_F(PageTreeQuickEditsTest, ElementsTypedAndTakenAwayWithPassesOnBothThreadsLeaveTheTreesOfAWholeParse)
{
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    CQuillmereDoc* pHost = m_pHost;
    std::shared_ptr<ISynxDocument> pDocument = m_pDocument;
    std::shared_ptr<IParser> pParser = m_pParser;
    const auto caughtUp = [&] { return CaughtUp(); };

    QM::Editor::IViewEdit* pEdit = DocTest::ViewEditOf(pHost);
    ASSERT_NE(pEdit, nullptr);
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nSeed = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 5107u;
    const int nRounds = std::getenv("QM_FUZZ_ROUNDS") ? std::atoi(std::getenv("QM_FUZZ_ROUNDS")) : 40;
    std::mt19937 random(nSeed);
    const wchar_t* const aElements[] = {L"<b>x</b>", L"<i class=\"k\">y</i>", L"<br>",
                                        L"<span>z<em>w</em></span>"};
    const wchar_t* const aTexts[] = {L">one<", L">two<", L">three<", L">cell<"};
    int nWholeRounds = 0;
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        std::string sSteps;
        bool bWholeLast = false;
        for (int nEdits = 1 + int(random() % 3); nEdits > 0; --nEdits)
        {
            const std::wstring sText = DocTest::TextOf(pHost);
            const std::size_t nText = sText.find(aTexts[random() % 4]) + 1;
            const unsigned nKind = unsigned(random() % 3);
            std::size_t nTaken = std::wstring::npos, nTakenLength = 0;
            for (const wchar_t* pszElement : aElements)
                if (nTaken == std::wstring::npos && (nTaken = sText.find(pszElement)) != std::wstring::npos)
                    nTakenLength = std::wstring(pszElement).size();
            if (nKind == 0 && nTaken != std::wstring::npos)
            {
                QM::Editor::CTextIterator from = At(pEdit, PointAt(sText, nTaken));
                QM::Editor::CTextIterator to = At(pEdit, PointAt(sText, nTaken + nTakenLength));
                pBuffer->DeleteText(from, to);
                sSteps += "taken ";
            }
            else if (nKind == 1)
            {
                QM::Editor::CTextIterator at = At(pEdit, PointAt(sText, nText + 1));
                pBuffer->InsertText(at, L"q");
                sSteps += "letter ";
            }
            else
            {
                QM::Editor::CTextIterator at = At(pEdit, PointAt(sText, nText));
                pBuffer->InsertText(at, aElements[random() % 4]);
                sSteps += "element ";
            }
            switch (random() % 4)
            {
            case 0:
                bWholeLast = false;
                break;
            case 1:
                DocTest::Pump(int(random() % 20));
                bWholeLast = false;
                break;
            case 2:
                DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); });
                bWholeLast = false;
                break;
            default:
                pDocument->Parse(true);
                bWholeLast = true;
                sSteps += "(whole) ";
                break;
            }
        }
        SCOPED_TRACE("seed " + std::to_string(nSeed) + ", round " + std::to_string(nRound) + ": " + sSteps);
        const std::wstring sText = DocTest::TextOf(pHost);
        if (bWholeLast)
        {
            ++nWholeRounds;
            ASSERT_EQ(OwnTree(*pDocument), WholeParse(sText, OwnTree)) << Win::ToUtf8(sText);
            ASSERT_EQ(StoredTree(*pDocument), WholeParse(sText, StoredTree)) << Win::ToUtf8(sText);
            // Nothing typed since the parse: the parser holds what it stored.
            ASSERT_EQ(OwnTree(*pDocument), StoredTree(*pDocument)) << Win::ToUtf8(sText);
        }
        ASSERT_TRUE(DocTest::PumpUntil(caughtUp));
        ASSERT_EQ(StoredTree(*pDocument), WholeParse(sText, StoredTree)) << Win::ToUtf8(sText);
    }
    // Both kinds of rounds came.
    EXPECT_GT(nWholeRounds, 0);
    EXPECT_LT(nWholeRounds, nRounds);
}

} // namespace PageTreeQuickEdits
