// The view buffer over a real document buffer: layouts with word wrap and
// collapsed blocks, kept in step with edits, folds and settings changes, each
// checked against a buffer laid out afresh from the same text.

#include "Editor/Components/View/tests/FoldingFakes.h"
#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"
#include "Editor/DocBufferNew.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Lib/testing/ViewEditStub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <sstream>

namespace QM::Editor::Test
{
namespace
{

// Everything a view line shows and maps, as text, so that a difference
// names the line and the field.
std::string Dump(CViewBufferNew& buffer)
{
    std::ostringstream out;
    for (int i = 0; i < buffer.GetLinesCount(); ++i)
    {
        const CViewLine& line = *buffer.m_Text[i];
        const CTextPoint start = line.DocStartPos();
        out << i << ": start " << start.x << "," << start.y << (line.m_bPhantom ? " fake" : "")
            << (line.m_bWrapped ? " wraps" : "") << (line.m_bFirstViewLine ? "" : " cont") << " [";
        for (const SViewCharData& cell : line.Cells())
            out << static_cast<char>(cell.ch < 32 ? '#' : cell.ch) << cell.rc.left << "-" << cell.rc.right
                << " ";
        out << "] zones";
        for (const SDocZone& zone : line.Zones())
            out << " " << zone.nViewX << ":" << zone.docStart.x << "," << zone.docStart.y << "-"
                << zone.docEnd.x << "," << zone.docEnd.y << "/" << int(zone.nKind);
        for (const SFoldRecord& fold : line.Folds())
            out << " fold " << fold.nViewX << ":" << fold.start.x << "," << fold.start.y << "-" << fold.end.x
                << "," << fold.end.y;
        out << "\n";
    }
    out << "widest " << buffer.GetMaxLineNum() << " size " << buffer.GetTextSize().cx << "x"
        << buffer.GetTextSize().cy;
    return out.str();
}

std::string Narrow(const std::wstring& s)
{
    std::string sOut;
    for (wchar_t ch : s)
        sOut += static_cast<char>(ch < 128 ? ch : '?');
    return sOut;
}

// A document, its view buffer and the folding manager of the view.
struct SView
{
    // bOwnFiller: no folding manager, so the view buffer lays lines out itself.
    explicit SView(const std::wstring& sText, bool bWrap = false, int nWidth = 80, bool bOwnFiller = false)
        : doc(sText), folding(settings), pManager(bOwnFiller ? nullptr : &folding)
    {
        settings.m_bWrap = bWrap;
        settings.m_nWidth = nWidth;
        pBuffer = std::make_unique<CViewBufferNew>(&doc, &settings, pManager);
        pBuffer->RebuildAll();
        pBuffer->RegisterSettingsUser();
    }

    // The same text laid out from scratch, with the same folds and settings.
    std::string Fresh()
    {
        CViewBufferNew fresh(&doc, &settings, pManager);
        fresh.RebuildAll();
        return Dump(fresh);
    }

    // Lines laid out on demand whose cells are built now.
    int LinesHoldingCells() const
    {
        int nCount = 0;
        for (const CViewLine* pLine : pBuffer->m_Text)
            nCount += pLine->IsLaidOutOnDemand() && pLine->HasCells() ? 1 : 0;
        return nCount;
    }

    CTextIterator At(int x, int y)
    {
        CTextIterator it = doc.Begin();
        it.SetPos(x, y);
        return it;
    }

    void Insert(int x, int y, const std::wstring& sText) { doc.InsertText(At(x, y), sText); }
    void Delete(int x1, int y1, int x2, int y2)
    {
        CTextIterator from = At(x1, y1);
        CTextIterator to = At(x2, y2);
        doc.DeleteText(from, to);
    }
    std::wstring Line(int nViewLine)
    {
        std::wstring s;
        for (const SViewCharData& cell : pBuffer->m_Text[nViewLine]->Cells())
            s += cell.ch == 1 ? L'~' : cell.ch;
        return s;
    }

    CDocBufferNew doc;
    CFakeTextSettings settings;
    CFakeFolding folding;
    QM::SDK::ICodeColapsingManager* pManager;
    std::unique_ptr<CViewBufferNew> pBuffer;
};

const wchar_t* const kSample = L"<?php\nfunction a($x) {\n\treturn $x * 2;\n}\n\nclass B {\n  public $name = "
                               L"'some longer value here';\n  function c() { return 1; }\n}\n";

// A random edit away from the collapsed blocks: an insertion (often of a
// line break) or a deletion, possibly across lines.
void RandomEdit(SView& view, std::mt19937& rng)
{
    const auto outsideFolds = [&](const CTextPoint& a, const CTextPoint& b)
    {
        for (const SFoldBlock& fold : view.folding.m_folds)
            if (!(b < fold.start || a > fold.end))
                return false;
        return true;
    };
    for (int nTry = 0; nTry < 50; ++nTry)
    {
        const int nLines = view.doc.GetLinesCount();
        const int y = std::uniform_int_distribution<int>(0, nLines - 1)(rng);
        const int nLength = view.doc.m_Text[y]->GetLength();
        const int x = std::uniform_int_distribution<int>(0, nLength)(rng);
        const int nKind = std::uniform_int_distribution<int>(0, 3)(rng);
        if (nKind < 2)
        {
            if (!outsideFolds(CTextPoint(x, y), CTextPoint(x, y)))
                continue;
            static const wchar_t* const aTexts[] = {L"x", L"\n", L"abc def ghi jkl mno", L"a\nbb\n\tccc",
                                                    L"\t"};
            view.Insert(x, y, aTexts[std::uniform_int_distribution<int>(0, 4)(rng)]);
            return;
        }
        // A deletion up to a few characters on, or into a later line.
        int y2 = std::min(nLines - 1, y + std::uniform_int_distribution<int>(0, 2)(rng));
        int x2 = y2 == y ? std::min(nLength, x + std::uniform_int_distribution<int>(1, 6)(rng))
                         : std::uniform_int_distribution<int>(0, view.doc.m_Text[y2]->GetLength())(rng);
        if (CTextPoint(x2, y2) <= CTextPoint(x, y) || !outsideFolds(CTextPoint(x, y), CTextPoint(x2, y2)))
            continue;
        view.Delete(x, y, x2, y2);
        return;
    }
}

struct SLayoutCase
{
    const char* szName;
    bool bWrap;
    int nWidth;
    // Collapsed before the edits: (start, end) pairs.
    std::vector<std::pair<CTextPoint, CTextPoint>> folds;
    bool bOwnFiller = false;
};

TEST(ViewBuffer, EditsRebuildOnlyWhatTheyTouchAndMatchAFreshLayout)
{
    const SLayoutCase aCases[] = {
        {"no wrap", false, 80, {}},
        {"wrap at 10 columns", true, 80, {}},
        {"wrap at 3 columns", true, 24, {}},
        {"a folded function", false, 80, {{CTextPoint(16, 1), CTextPoint(1, 3)}}},
        {"two folds, wrapped",
         true,
         96,
         {{CTextPoint(16, 1), CTextPoint(1, 3)}, {CTextPoint(9, 5), CTextPoint(1, 8)}}},
        {"own filler, no wrap", false, 80, {}, true},
        {"own filler, wrap at 3 columns", true, 24, {}, true},
    };
    for (const SLayoutCase& c : aCases)
        for (unsigned nSeed = 1; nSeed <= 4; ++nSeed)
        {
            SCOPED_TRACE(std::string(c.szName) + ", seed " + std::to_string(nSeed));
            SView view(kSample, c.bWrap, c.nWidth, c.bOwnFiller);
            for (const auto& fold : c.folds)
                view.folding.Collapse(fold.first, fold.second);
            ASSERT_EQ(Dump(*view.pBuffer), view.Fresh());
            std::mt19937 rng(nSeed);
            for (int nEdit = 0; nEdit < 60; ++nEdit)
            {
                try
                {
                    RandomEdit(view, rng);
                }
                catch (const QM::Base::CException& e)
                {
                    FAIL() << "edit " << nEdit << " failed: " << std::string(e.GetNarrowMessage()) << " at "
                           << e.GetFile() << ":" << e.GetLine() << " in " << Narrow(view.doc.GetText(L"|"));
                }
                ASSERT_EQ(Dump(*view.pBuffer), view.Fresh())
                    << "after edit " << nEdit << ": " << Narrow(view.doc.GetText(L"|"));
            }
        }
}

// The text and the collapsed ranges as plain values, edited the simple way: what the document and
// the folding should hold after each edit.
struct SModel
{
    std::vector<std::wstring> lines;
    std::vector<SFoldBlock> folds;

    std::wstring Text() const
    {
        std::wstring s;
        for (size_t i = 0; i < lines.size(); ++i)
            s += (i ? L"\n" : L"") + lines[i];
        return s;
    }
    // Where the text from `at` on stands after sText went in at `at`.
    static CTextPoint After(const CTextPoint& at, const std::wstring& sText, const CTextPoint& pt)
    {
        const size_t nBreaks = static_cast<size_t>(std::count(sText.begin(), sText.end(), L'\n'));
        const size_t nLast = sText.size() - (nBreaks ? sText.rfind(L'\n') + 1 : 0);
        if (pt.y != at.y)
            return CTextPoint(pt.x, pt.y + static_cast<int>(nBreaks));
        return CTextPoint(static_cast<int>(nLast) + (nBreaks ? pt.x - at.x : pt.x), at.y + static_cast<int>(nBreaks));
    }
    CTextPoint Insert(const CTextPoint& at, const std::wstring& sText)
    {
        const std::wstring sTail = lines[at.y].substr(at.x);
        lines[at.y].erase(at.x);
        size_t y = at.y;
        for (const wchar_t ch : sText)
            if (ch == L'\n')
                lines.insert(lines.begin() + static_cast<long>(++y), std::wstring());
            else
                lines[y] += ch;
        const CTextPoint end(static_cast<int>(lines[y].size()), static_cast<int>(y));
        lines[y] += sTail;
        for (SFoldBlock& fold : folds)
            for (CTextPoint* p : {&fold.start, &fold.end})
                if (!(*p < at))
                    *p = After(at, sText, *p);
        return end;
    }
    std::wstring Delete(const CTextPoint& from, const CTextPoint& to)
    {
        std::wstring sGone;
        for (int y = from.y; y <= to.y; ++y)
        {
            const int x0 = y == from.y ? from.x : 0;
            const int x1 = y == to.y ? to.x : static_cast<int>(lines[y].size());
            sGone += lines[y].substr(x0, x1 - x0) + (y < to.y ? L"\n" : L"");
        }
        lines[from.y] = lines[from.y].substr(0, from.x) + lines[to.y].substr(to.x);
        lines.erase(lines.begin() + from.y + 1, lines.begin() + to.y + 1);
        for (SFoldBlock& fold : folds)
            for (CTextPoint* p : {&fold.start, &fold.end})
                if (!(*p < to))
                    *p = CTextPoint(p->y == to.y ? p->x - to.x + from.x : p->x, p->y - (to.y - from.y));
        return sGone;
    }
};

// Inserting and deleting, line breaks most of all, and undoing the edit before, many times over
// (far more moves than the view lines are left to take when next read): after each edit the lines
// the view reads map the document as the model holds it, each collapsed range shows as the model
// moved it, and now and then the whole view is a fresh layout's.
TEST(ViewBuffer, LinesBelowEditsFollowThemAsAModelOfLinesAndFoldsDoesThroughUndo)
{
    std::wstring sText;
    for (int i = 0; i < 40; ++i)
        sText += kSample;
    struct SCase
    {
        const char* szName;
        bool bWrap;
        int nWidth;
        bool bOwnFiller;
        bool bFolds;
    };
    const SCase aCases[] = {
        {"own filler, wrapped", true, 24, true, false},
        {"folding filler, two folds, no wrap", false, 80, false, true},
        {"folding filler, two folds, wrapped", true, 96, false, true},
    };
    for (const SCase& c : aCases)
        for (unsigned nSeed = 1; nSeed <= 2; ++nSeed)
        {
            SCOPED_TRACE(std::string(c.szName) + ", seed " + std::to_string(nSeed));
            SView view(sText, c.bWrap, c.nWidth, c.bOwnFiller);
            SModel model;
            {
                std::wstringstream in(sText);
                for (std::wstring sLine; std::getline(in, sLine);)
                    model.lines.push_back(sLine);
                model.lines.emplace_back();
            }
            if (c.bFolds)
            {
                // Function a of the first copy and class B of the last.
                const int nLast = 9 * 39;
                for (const SFoldBlock& fold : {SFoldBlock{CTextPoint(16, 1), CTextPoint(1, 3)},
                                               SFoldBlock{CTextPoint(9, nLast + 5), CTextPoint(1, nLast + 8)}})
                {
                    view.folding.Collapse(fold.start, fold.end);
                    model.folds.push_back(fold);
                }
            }
            ASSERT_EQ(Narrow(view.doc.GetText(L"\n")), Narrow(model.Text()));
            const auto outsideFolds = [&](const CTextPoint& a, const CTextPoint& b)
            {
                for (const SFoldBlock& fold : model.folds)
                    if (!(b < fold.start || fold.end < a))
                        return false;
                return true;
            };
            std::mt19937 rng(nSeed);
            const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
            // What undoes the edit before: a deletion of what went in, or the text that went out.
            bool bUndo = false;
            CTextPoint undoFrom;
            CTextPoint undoTo;
            std::wstring sUndoText;
            int nMoves = 0;
            for (int nEdit = 0; nEdit < 600; ++nEdit)
            {
                const int nKind = pick(0, 9);
                const int y = pick(0, static_cast<int>(model.lines.size()) - 1);
                const CTextPoint at(pick(0, static_cast<int>(model.lines[y].size())), y);
                std::string sDid;
                if (nKind < 2 && bUndo)
                {
                    if (sUndoText.empty())
                    {
                        model.Delete(undoFrom, undoTo);
                        view.Delete(undoFrom.x, undoFrom.y, undoTo.x, undoTo.y);
                    }
                    else
                    {
                        model.Insert(undoFrom, sUndoText);
                        view.Insert(undoFrom.x, undoFrom.y, sUndoText);
                    }
                    nMoves += undoFrom.y != undoTo.y ? 1 : 0;
                    bUndo = false;
                    sDid = "undo";
                }
                else if (nKind < 7)
                {
                    if (!outsideFolds(at, at))
                        continue;
                    static const wchar_t* const aTexts[] = {L"\n", L"\n", L"\n\t", L"x", L"a\nbb\n\tccc {\n"};
                    const std::wstring sInsert = aTexts[pick(0, 4)];
                    const CTextPoint end = model.Insert(at, sInsert);
                    view.Insert(at.x, at.y, sInsert);
                    bUndo = true;
                    undoFrom = at;
                    undoTo = end;
                    sUndoText.clear();
                    nMoves += end.y != at.y ? 1 : 0;
                    sDid = "insert " + Narrow(sInsert);
                }
                else
                {
                    const int y2 = std::min(static_cast<int>(model.lines.size()) - 1, y + pick(0, 2));
                    const CTextPoint to(y2 == y ? std::min(static_cast<int>(model.lines[y].size()), at.x + pick(1, 4))
                                                : pick(0, static_cast<int>(model.lines[y2].size())),
                                        y2);
                    if (!(at < to) || !outsideFolds(at, to))
                        continue;
                    sUndoText = model.Delete(at, to);
                    view.Delete(at.x, at.y, to.x, to.y);
                    bUndo = true;
                    undoFrom = at;
                    undoTo = to;
                    nMoves += to.y != at.y ? 1 : 0;
                    sDid = "delete " + Narrow(sUndoText);
                }
                SCOPED_TRACE("edit " + std::to_string(nEdit) + ": " + sDid);
                ASSERT_EQ(view.doc.GetLinesCount(), static_cast<int>(model.lines.size()));
                // A few positions, as a caret or a paint reads them: the view shows each where it is.
                for (int nProbe = 0; nProbe < 3; ++nProbe)
                {
                    const int py = pick(0, static_cast<int>(model.lines.size()) - 1);
                    const CTextPoint pt(pick(0, static_cast<int>(model.lines[py].size())), py);
                    if (!outsideFolds(pt, pt))
                        continue;
                    CViewTextIterator it = view.pBuffer->Begin();
                    it.SetDocPos(view.At(pt.x, pt.y));
                    ASSERT_EQ(it.GetDocPos().GetPos(), pt);
                    const CViewLine& line = *view.pBuffer->m_Text[it.GetPos().y];
                    ASSERT_EQ(Narrow(view.doc.m_Text[line.DocStartPos().y]->GetText()),
                              Narrow(model.lines[line.DocStartPos().y]));
                }
                // Each collapsed range is shown by exactly one view line, where the model has it.
                for (const SFoldBlock& fold : model.folds)
                {
                    int nShown = 0;
                    for (const CViewLine* pLine : view.pBuffer->m_Text)
                        for (const SFoldRecord& record : pLine->Folds())
                            nShown += record.start == fold.start && record.end == fold.end ? 1 : 0;
                    ASSERT_EQ(nShown, 1) << "fold at " << fold.start.x << "," << fold.start.y;
                }
                if (nEdit % 50 == 49)
                {
                    ASSERT_EQ(Dump(*view.pBuffer), view.Fresh());
                }
            }
            ASSERT_EQ(Narrow(view.doc.GetText(L"\n")), Narrow(model.Text()));
            ASSERT_EQ(Dump(*view.pBuffer), view.Fresh());
            // More edits across lines than the moves left waiting for the lines to read them.
            EXPECT_GT(nMoves, 256);
        }
}

// A large document's view holds cells only for the lines that were read
// lately: the rest keep their length, zones and width. Cells read again after
// they were given back, and after edits, are the same as a fresh layout's.
// Line breaks typed and taken away near the top of a long document, far more of them than the
// lines wait for before they take their moves all together, while the lines below are left
// unread (all but a few read now and then, which so take the moves apart from the rest): every
// line ends where a fresh layout puts it, wrapped or not, over a collapsed block below.
TEST(ViewBuffer, LinesLeftUnreadOverManyMovesTakeThemTogetherWhereAFreshLayoutPutsThem)
{
    std::wstring sText;
    while (sText.size() < 400 * std::wstring(kSample).size())
        sText += kSample;
    const SLayoutCase aCases[] = {{"own filler, wrapped", true, 24, {}, true},
                                  {"folding filler, no wrap", false, 80, {}, false},
                                  {"folding filler, wrapped", true, 40, {}, false}};
    for (const SLayoutCase& c : aCases)
        for (unsigned nSeed = 1; nSeed <= 2; ++nSeed)
        {
            SCOPED_TRACE(std::string(c.szName) + ", seed " + std::to_string(nSeed));
            SView view(sText, c.bWrap, c.nWidth, c.bOwnFiller);
            if (!c.bOwnFiller)
            {
                // Function a of the 350th copy.
                const int nCopy = 9 * 350;
                view.folding.Collapse(CTextPoint(16, nCopy + 1), CTextPoint(1, nCopy + 3));
            }
            std::mt19937 rng(nSeed);
            const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
            for (int nEdit = 1; nEdit <= 700; ++nEdit)
            {
                const int y = pick(0, 40);
                switch (pick(0, 3))
                {
                case 0:
                    view.Insert(pick(0, view.doc.m_Text[y]->GetLength()), y, L"\n");
                    break;
                case 1:
                    view.Insert(0, y, L"a\nbb\n");
                    break;
                default:
                    // The line break at the end of line y, with a little of the next line.
                    view.Delete(view.doc.m_Text[y]->GetLength(), y, std::min(2, view.doc.m_Text[y + 1]->GetLength()), y + 1);
                    break;
                }
                if (nEdit % 45 == 0)
                    for (int i = 0; i < 3; ++i)
                        (void)view.pBuffer->m_Text[pick(0, view.pBuffer->GetLinesCount() - 1)]->DocStartPos();
                if (nEdit == 350)
                {
                    ASSERT_EQ(Dump(*view.pBuffer), view.Fresh()) << "after " << nEdit << " edits";
                }
            }
            ASSERT_EQ(Dump(*view.pBuffer), view.Fresh());
        }
}

TEST(ViewBuffer, LinesHoldCellsOnlyWhileTheyAreRead)
{
    std::wstring sText;
    for (int i = 0; i < 3000; ++i)
        sText += L"line " + std::to_wstring(i) + L":\tsome $text = \"here\";\n";
    for (const bool bOwnFiller : {true, false})
        for (const bool bWrap : {false, true})
        {
            SCOPED_TRACE(std::string(bOwnFiller ? "own filler" : "folding filler") + (bWrap ? ", wrap" : ""));
            SView view(sText, bWrap, 120, bOwnFiller);
            EXPECT_EQ(view.LinesHoldingCells(), 0);
            EXPECT_TRUE(view.pBuffer->m_Text[5]->IsLaidOutOnDemand());

            // Every line read twice: far more lines than are kept built.
            const std::string sFirst = Dump(*view.pBuffer);
            EXPECT_LE(view.LinesHoldingCells(), 1024);
            EXPECT_EQ(Dump(*view.pBuffer), sFirst);
            EXPECT_EQ(sFirst, view.Fresh());

            // Lines below an inserted line break move; lines above keep theirs.
            view.Insert(0, 0, L"new\n");
            view.Delete(3, 2000, 5, 2000);
            EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());
        }
}

// Cells read by a listener that runs before the view buffer has followed an
// edit show the lines' old places; they must not outlive the edit.
TEST(ViewBuffer, CellsReadDuringAnEditAreLaidOutAgainAfterIt)
{
    CDocBufferNew doc(L"first\nsecond\nthird line\nfourth");
    CFakeTextSettings settings;
    CViewBufferNew* pBuffer = nullptr;
    boost::signals2::scoped_connection c = doc.sigAfterTextInsert.connect(
        [&](const CTextIterator&, const CTextIterator&)
        {
            for (CViewLine* pLine : pBuffer->m_Text)
                pLine->Cells();
        });
    CViewBufferNew buffer(&doc, &settings, nullptr);
    pBuffer = &buffer;
    buffer.RebuildAll();
    CTextIterator start = doc.Begin();
    doc.InsertText(start, L"zero\n");

    CViewBufferNew fresh(&doc, &settings, nullptr);
    fresh.RebuildAll();
    EXPECT_EQ(Dump(buffer), Dump(fresh));
}

TEST(ViewBuffer, FoldsCollapseIntoOneViewLineAndFollowEditsOnTheirLines)
{
    SView view(L"a\nb\nc\nif (x) {\n  one;\n  two;\n  three;\n} else y;\nz\n");
    const int nBefore = view.pBuffer->GetLinesCount();
    int nBeforeSignals = 0;
    int nAfterSignals = 0;
    view.pBuffer->sigBeforeChange.connect([&] { ++nBeforeSignals; });
    view.pBuffer->sigAfterChange.connect([&] { ++nAfterSignals; });

    // Lines 3 to 7 behind one placeholder, the rest of line 7 after it.
    view.folding.Collapse(CTextPoint(8, 3), CTextPoint(1, 7));
    EXPECT_EQ(nBeforeSignals, 1);
    EXPECT_EQ(nAfterSignals, 1);
    EXPECT_EQ(view.pBuffer->GetLinesCount(), nBefore - 4);
    EXPECT_EQ(view.Line(3), L"if (x) {~ else y;");
    EXPECT_EQ(view.Line(4), L"z");
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());

    // Typing on the block's first line lays the whole folded line out again.
    view.Insert(0, 3, L"} ");
    EXPECT_EQ(view.Line(3), L"} if (x) {~ else y;");
    view.Insert(6, 7, L"!");
    EXPECT_EQ(view.Line(3), L"} if (x) {~ else! y;");
    // A line break above moves the block and the lines below it.
    view.Insert(0, 1, L"\n");
    EXPECT_EQ(view.Line(4), L"} if (x) {~ else! y;");
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());
    // Joining the lines again moves everything back up.
    view.Delete(1, 0, 0, 1);
    EXPECT_EQ(view.Line(3), L"} if (x) {~ else! y;");
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());

    view.folding.Expand(0);
    EXPECT_EQ(view.pBuffer->GetLinesCount(), nBefore);
    EXPECT_EQ(view.Line(7), L"} else! y;");
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());
    EXPECT_EQ(nAfterSignals, 2);
}

TEST(ViewBuffer, SettingsChangesLayOutAgainOnlyWhenTheyMatter)
{
    SView view(L"0123456789abcdefghij\nshort\n\n");
    int nChanges = 0;
    view.pBuffer->sigAfterChange.connect([&] { ++nChanges; });
    EXPECT_EQ(view.pBuffer->GetLinesCount(), 4);
    EXPECT_EQ(view.pBuffer->GetTextSize().cx, 160);
    EXPECT_EQ(view.pBuffer->GetTextSize().cy, 4 * 16);

    // Resizing without word wrap changes nothing.
    view.settings.m_nWidth = 40;
    view.pBuffer->OnTextWidthChanged();
    EXPECT_EQ(nChanges, 0);
    EXPECT_EQ(view.pBuffer->GetLinesCount(), 4);

    // Word wrap on: 40 pixels take 4 characters a line (x + 2 * 8 must fit).
    view.settings.m_bWrap = true;
    view.pBuffer->OnTextSettingsChanged();
    EXPECT_EQ(nChanges, 1);
    EXPECT_EQ(view.pBuffer->GetLinesCount(), 5 + 2 + 1 + 1);
    EXPECT_EQ(view.pBuffer->GetTextSize().cx, 32);
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());
    // The same width again: nothing; another width: all lines again.
    view.pBuffer->OnTextWidthChanged();
    EXPECT_EQ(nChanges, 1);
    view.settings.m_nWidth = 100;
    view.pBuffer->OnTextWidthChanged();
    EXPECT_EQ(nChanges, 2);
    EXPECT_EQ(view.pBuffer->GetLinesCount(), 2 + 1 + 1 + 1);

    // RebuildLines needs a range; an empty buffer line counts 0 wide.
    const std::string sBefore = Dump(*view.pBuffer);
    view.pBuffer->RebuildLines(2, 2);
    view.pBuffer->RebuildLines(3, 1);
    EXPECT_EQ(Dump(*view.pBuffer), sBefore);
    view.pBuffer->RebuildLines(0, 9);
    EXPECT_EQ(Dump(*view.pBuffer), sBefore);
    SView empty(L"");
    EXPECT_EQ(empty.pBuffer->GetTextSize().cx, 0);
}

TEST(ViewBuffer, AWidthChangeDuringAnEditWaitsUntilTheEditIsComplete)
{
    // A listener of the document that moves the text area in the middle of an edit, as the
    // line-number margin did when the line count gained a digit: the lines must not be laid out
    // again between the edit's own signals, only once it is complete, and then once.
    for (const bool bDelete : {false, true})
    {
        SView view(L"0123456789abcdefghij\nshort\n\n", true, 100);
        std::vector<std::string> aLog;
        view.pBuffer->sigAfterChange.connect([&] { aLog.push_back("relayout"); });
        view.doc.sigAfterTextChange.connect(
            [&](IDocBuffer::IChangeContext*)
            {
                aLog.push_back("after change");
                view.settings.m_nWidth = view.settings.m_nWidth == 100 ? 40 : 100;
                view.pBuffer->OnTextWidthChanged();
                EXPECT_TRUE(view.pBuffer->IsChanging());
            });
        view.doc.sigChangeComplete.connect([&] { aLog.push_back("complete"); });
        if (bDelete)
            view.Delete(0, 1, 0, 2);
        else
            view.Insert(0, 2, L"new line\n");
        EXPECT_EQ(aLog, (std::vector<std::string>{"after change", "relayout", "complete"})) << bDelete;
        EXPECT_FALSE(view.pBuffer->IsChanging());
        EXPECT_EQ(Dump(*view.pBuffer), view.Fresh()) << bDelete;
    }
}

TEST(ViewBuffer, FakeLinesKeepTheirPlaceOverEdits)
{
    SView view(L"one\ntwo\nthree");
    view.pBuffer->InsertFakeLine(view.At(0, 0), true);
    view.pBuffer->InsertFakeLine(view.At(0, 0), true);
    view.pBuffer->InsertFakeLine(view.At(3, 1), false);
    ASSERT_EQ(view.pBuffer->GetLinesCount(), 6);
    EXPECT_TRUE(view.pBuffer->m_Text[0]->m_bPhantom);
    EXPECT_TRUE(view.pBuffer->m_Text[4]->m_bPhantom);

    // Typing at (0, 0) keeps the fake lines on top.
    view.Insert(0, 0, L"x");
    EXPECT_TRUE(view.pBuffer->m_Text[0]->m_bPhantom);
    EXPECT_TRUE(view.pBuffer->m_Text[1]->m_bPhantom);
    EXPECT_EQ(view.Line(2), L"xone");
    // A new line above the anchored fake line moves it down with its line.
    view.Insert(0, 0, L"zero\n");
    EXPECT_EQ(view.Line(4), L"two");
    EXPECT_TRUE(view.pBuffer->m_Text[5]->m_bPhantom);
    EXPECT_EQ(view.pBuffer->m_Text[5]->DocStartPos(), CTextPoint(3, 2));
    // Joining lines moves it back up, anchored at the end of its line.
    view.Delete(4, 0, 0, 1);
    EXPECT_TRUE(view.pBuffer->m_Text[4]->m_bPhantom);
    EXPECT_EQ(view.pBuffer->m_Text[4]->DocStartPos(), CTextPoint(3, 1));
    EXPECT_EQ(view.Line(5), L"three");

    view.pBuffer->RemoveFakeLines();
    EXPECT_EQ(view.pBuffer->GetLinesCount(), 3);
}

// Just enough of an edit view for the view buffer to read where the caret is.
class CCaretView : public QM::Testing::CViewEditStub, public ITextProcessor, public ISelection
{
public:
    explicit CCaretView(CViewBufferNew*& pBuffer) : m_pBuffer(pBuffer) {}
    void Release() override {}
    IViewBuffer* GetViewBuffer() override { return m_pBuffer; }
    IDocBuffer* GetDocBuffer() override { return nullptr; }
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    ITextProcessor* GetTextProcessor() override { return this; }
    ILinkManager* GetLinkManager() override { return nullptr; }
    ICharSizeInfo* GetCharSizeInfo() override { return nullptr; }
    ISettings* GetSettings() override { return nullptr; }
    IUndoRedo* GetUndoRedo() override { return nullptr; }
    QM::SDK::IApplication* GetApplication() override { return nullptr; }
    IViewScreen* GetViewScreen() override { return nullptr; }
    IPairHighlight* GetPairHighlight() override { return nullptr; }
    IReadOnlyManager* GetReadOnlyManager() override { return nullptr; }
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    void Print(Win::CDC*, int, int, int, int, const std::wstring&) override {}
    ISelection* GetSelection() override { return this; }
    ISelection* GetLinkSelection() override { return this; }
    IVisible* GetVisible() override { return nullptr; }
    SViewRange GetSel() override
    {
        CViewTextIterator it = m_pBuffer->Begin();
        it.SetPos(m_caret);
        return SViewRange(it, it, false);
    }
    void SetSel(const SViewRange& range, bool) override { m_caret = range.end.GetPos(); }

    CViewBufferNew*& m_pBuffer;
    CTextPoint m_caret;
};

TEST(ViewBuffer, TypingOnAFakeLineTurnsExactlyThatLineIntoText)
{
    for (const wchar_t* szTyped : {L"x", L"\nX"})
    {
        SCOPED_TRACE(Narrow(szTyped));
        CDocBufferNew doc(L"one\ntwo\nthree");
        CFakeTextSettings settings;
        CViewBufferNew* pBuffer = nullptr;
        CCaretView view(pBuffer);
        CViewBufferNew buffer(&doc, &settings, nullptr, &view);
        pBuffer = &buffer;
        buffer.RebuildAll();
        CTextIterator anchor = doc.Begin();
        anchor.SetPos(3, 0);
        for (int i = 0; i < 3; ++i)
            buffer.InsertFakeLine(anchor, false);
        ASSERT_EQ(buffer.GetLinesCount(), 6);
        // The caret on the middle one of the three.
        view.m_caret = CTextPoint(0, 2);
        doc.InsertText(anchor, szTyped);
        int nFakes = 0;
        int nFakesAboveTwo = 0;
        for (int i = 0; i < buffer.GetLinesCount(); ++i)
            if (buffer.m_Text[i]->m_bPhantom)
                ++nFakes;
            else if (buffer.m_Text[i]->DocStartPos().y == doc.GetLinesCount() - 2)
                nFakesAboveTwo = nFakes;
        EXPECT_EQ(nFakes, 2);
        EXPECT_EQ(nFakesAboveTwo, 2) << "the run stays between the typed text and the next line";
        EXPECT_EQ(buffer.GetLinesCount(), doc.GetLinesCount() + 2);
    }
}

TEST(ViewBuffer, AChangeMadeInsideAnotherEndsInAWholeNewLayout)
{
    SView view(L"alpha\nbeta\ngamma", true, 40);
    bool bNested = false;
    // Connected after the view buffer: it runs inside the outer insertion.
    boost::signals2::scoped_connection c = view.doc.sigBeforeTextInsert.connect(
        [&](const CTextIterator&, int)
        {
            if (bNested)
                return;
            bNested = true;
            view.Insert(0, 2, L"inner\nline ");
        });
    view.Insert(5, 0, L" outer text");
    EXPECT_TRUE(bNested);
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());
    // And the next plain edit is kept in step again.
    view.Insert(0, 1, L"\n");
    EXPECT_EQ(Dump(*view.pBuffer), view.Fresh());
}

// A view line as a simple model lays it out: where it starts in the document, its text and the
// right edge of its text.
struct SModelViewLine
{
    CTextPoint start;
    std::wstring sText;
    int nRight = 0;
    bool operator==(const SModelViewLine&) const = default;
};

// The lines of the document as plain word wrap makes them, with the fake character sizes: a new
// view line starts before a character when the line has some and x + 2 * its width exceeds the
// width; a tab reaches the next multiple of 32 from where it stands.
std::vector<SModelViewLine> ModelLines(CDocBufferNew& doc, bool bWrap, int nWidth)
{
    std::vector<SModelViewLine> aLines;
    for (int y = 0; y < doc.GetLinesCount(); ++y)
    {
        const std::wstring sLine = doc.m_Text[y]->GetText();
        SModelViewLine cur{CTextPoint(0, y), {}, 0};
        for (int x = 0; x < static_cast<int>(sLine.size()); ++x)
        {
            const auto width = [&](int nAt) { return sLine[x] == L'\t' ? 32 - nAt % 32 : 8; };
            if (bWrap && !cur.sText.empty() && cur.nRight + 2 * width(cur.nRight) > nWidth)
            {
                aLines.push_back(cur);
                cur = SModelViewLine{CTextPoint(x, y), {}, 0};
            }
            cur.nRight += width(cur.nRight);
            cur.sText += sLine[x];
        }
        aLines.push_back(cur);
    }
    return aLines;
}

SModelViewLine ViewLineAt(CViewBufferNew& buffer, int nLine)
{
    SModelViewLine line;
    const CViewLine& view = *(buffer.LineBegin() + nLine);
    line.start = view.DocStartPos();
    for (const SViewCharData& cell : view.Cells())
        line.sText += cell.ch;
    line.nRight = view.GetTextRight();
    return line;
}

// Edits, wrap widths and word wrap changed, the view scrolled over (a screenful of lines read
// from a random top, cells and all) and its plain lines turned back into the store's records, in
// a seeded mix: without folding every line read, by the store and as an object, is the one
// the simple model lays out, and now and then all of them and the widest line are; with folds
// collapsed and expanded among the rest, the whole view is a fresh layout's after every step.
TEST(ViewBuffer, EditsFoldsWidthsAndScrollsKeepEveryLineWhereTheModelPutsIt)
{
    std::wstring sText;
    for (int i = 0; i < 30; ++i)
        sText += kSample;
    for (const bool bOwnFiller : {true, false})
        for (unsigned nSeed = 1; nSeed <= 3; ++nSeed)
        {
            SCOPED_TRACE(std::string(bOwnFiller ? "own filler" : "folding filler") + ", seed " +
                         std::to_string(nSeed));
            SView view(sText, true, 40, bOwnFiller);
            std::mt19937 rng(nSeed);
            const auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(rng); };
            int nWidthChanges = 0;
            int nFoldChanges = 0;
            int nTurnBacks = 0;
            for (int nStep = 0; nStep < 300; ++nStep)
            {
                std::string sDid;
                const int nKind = pick(0, 21);
                if (nKind < 9)
                {
                    RandomEdit(view, rng);
                    sDid = "edit";
                }
                else if (nKind < 12)
                {
                    view.settings.m_nWidth = std::array{24, 40, 56, 96, 300}[pick(0, 4)];
                    view.pBuffer->OnTextWidthChanged();
                    ++nWidthChanges;
                    sDid = "width " + std::to_string(view.settings.m_nWidth);
                }
                else if (nKind < 13)
                {
                    view.settings.m_bWrap = !view.settings.m_bWrap;
                    view.pBuffer->OnTextSettingsChanged();
                    sDid = view.settings.m_bWrap ? "wrap on" : "wrap off";
                }
                else if (nKind < 16 && !bOwnFiller)
                {
                    // Collapse a block from a line's end to a later line's start, clear of the
                    // folds there are; or expand one.
                    if (!view.folding.m_folds.empty() && pick(0, 1) == 0)
                        view.folding.Expand(pick(0, static_cast<int>(view.folding.m_folds.size()) - 1));
                    else
                    {
                        const int y = pick(0, view.doc.GetLinesCount() - 4);
                        const CTextPoint start(view.doc.m_Text[y]->GetLength(), y);
                        const CTextPoint end(0, y + pick(1, 3));
                        bool bClear = true;
                        for (const SFoldBlock& fold : view.folding.m_folds)
                            bClear = bClear && (end < fold.start || fold.end < start);
                        if (bClear)
                            view.folding.Collapse(start, end);
                    }
                    ++nFoldChanges;
                    sDid = "fold";
                }
                else if (nKind >= 20)
                {
                    // The plain lines made objects by reads turned back into records, all of them
                    // (as from the event loop) or a run (as after a fill).
                    CViewLines& lines = view.pBuffer->m_Text;
                    int a = pick(0, static_cast<int>(lines.size()) - 1);
                    int b = pick(0, static_cast<int>(lines.size()) - 1);
                    if (a > b)
                        std::swap(a, b);
                    if (pick(0, 1) == 0)
                        lines.TurnBack();
                    else
                        lines.TurnBack(static_cast<std::size_t>(a), static_cast<std::size_t>(b) + 1);
                    ++nTurnBacks;
                    sDid = "turned back";
                }
                else
                {
                    // A screenful of lines read from a random top, as a paint after a scroll.
                    const int nTop = pick(0, view.pBuffer->GetLinesCount() - 1);
                    for (int i = nTop; i < std::min(nTop + 30, view.pBuffer->GetLinesCount()); ++i)
                        (void)view.Line(i);
                    sDid = "scroll to " + std::to_string(nTop);
                }
                SCOPED_TRACE("step " + std::to_string(nStep) + ": " + sDid);
                if (!bOwnFiller)
                {
                    ASSERT_EQ(Dump(*view.pBuffer), view.Fresh());
                    continue;
                }
                const std::vector<SModelViewLine> aModel =
                    ModelLines(view.doc, view.settings.m_bWrap, view.settings.m_nWidth);
                ASSERT_EQ(view.pBuffer->GetLinesCount(), static_cast<int>(aModel.size()));
                const int nTop = pick(0, static_cast<int>(aModel.size()) - 1);
                const bool bAll = nStep % 20 == 19;
                for (int i = bAll ? 0 : nTop; i < (bAll ? static_cast<int>(aModel.size()) : std::min(nTop + 30, static_cast<int>(aModel.size()))); ++i)
                {
                    // Read by the store first (a record's reads, for a line kept as one), then as
                    // the line object.
                    const CViewLines& lines = view.pBuffer->m_Text;
                    const SModelViewLine& model = aModel[static_cast<size_t>(i)];
                    const auto n = static_cast<std::size_t>(i);
                    ASSERT_EQ(lines.DocStartAt(n), model.start) << "view line " << i;
                    ASSERT_EQ(lines.LengthAt(n), static_cast<int>(model.sText.size())) << "view line " << i;
                    ASSERT_EQ(lines.RightAt(n), model.nRight) << "view line " << i;
                    ASSERT_EQ(ViewLineAt(*view.pBuffer, i), model) << "view line " << i;
                }
                if (bAll)
                {
                    const auto itWidest = std::max_element(aModel.begin(), aModel.end(),
                                                           [](const SModelViewLine& a, const SModelViewLine& b)
                                                           { return a.nRight < b.nRight; });
                    EXPECT_EQ(view.pBuffer->GetMaxLineNum(), static_cast<int>(itWidest - aModel.begin()));
                    EXPECT_EQ(view.pBuffer->GetTextSize().cx, itWidest->nRight);
                }
            }
            EXPECT_GT(nWidthChanges, 20);
            EXPECT_GT(nTurnBacks, 10);
            if (!bOwnFiller)
            {
                EXPECT_GT(nFoldChanges, 20);
            }
            ASSERT_EQ(Dump(*view.pBuffer), view.Fresh());
        }
}

} // namespace
} // namespace QM::Editor::Test
