// A document line's cells two bytes each while they fit: the bounds of what fits (a character
// and a look number below 256), a line widened once by the first cell past them, copies narrow
// again, and seeded random sequences of every operation against a model of the words, with the
// form checked after each step: wide only when a cell that does not fit entered the line since it
// was last made anew, and always when one is in it.

#include "Lib/buffer/DocText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using QM::Editor::CDocLine;
using QM::Editor::SDocCharData;
using TCells = QM::Base::CNarrowCells<SDocCharData>;
using TTraits = QM::Base::SPackedCellTraits<SDocCharData>;
namespace CellWord = QM::Editor::CellWord;

std::uint32_t Word(wchar_t ch, std::uint32_t nLook)
{
    return CellWord::WithLook(static_cast<std::uint32_t>(ch) & CellWord::kCharMask, nLook);
}
SDocCharData Cell(std::uint32_t nWord)
{
    return TTraits::FromWord(nWord);
}
std::vector<std::uint32_t> WordsOf(const TCells& cells)
{
    std::vector<std::uint32_t> aWords;
    for (const SDocCharData cell : cells)
        aWords.push_back(TTraits::Word(cell));
    return aWords;
}

TEST(NarrowCells, SixteenBytesAndADocumentLineToo)
{
    static_assert(sizeof(TCells) == 16);
    static_assert(sizeof(CDocLine) == 16);
    static_assert(std::is_same_v<CDocLine::TCells, TCells>);
    SUCCEED();
}

// Each character and look at the bound of the narrow form, written into the middle of a narrow
// line: the line widens exactly for those past it, every cell reads back as written, its fields
// too, and a copy of the line is narrow again once the wide cell has gone.
TEST(NarrowCells, ACellPastACharacterOrLookOf255WidensItsLineAndNoOther)
{
    struct SCase
    {
        wchar_t ch;
        std::uint32_t nLook;
        bool bFits;
    };
    const SCase aCases[] = {
        {L'a', 0, true},    {0, 0, true},          {L'\t', 1, true},      {0xFF, 255, true},    {0xE9, 17, true},
        {0x100, 0, false},  {0x2014, 3, false},    {0xDC80, 0, false},    {0xFFFF, 0, false},   {0x10FFFF, 0, false},
        {L'a', 256, false}, {0xFF, 256, false},    {L'a', 2047, false},   {0x1F600, 2047, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << int(c.ch) << " look " << c.nLook);
        const std::uint32_t nWord = Word(c.ch, c.nLook);
        EXPECT_EQ(TTraits::FitsNarrow(nWord), c.bFits);
        if (c.bFits)
        {
            EXPECT_EQ(TTraits::FromNarrow(TTraits::ToNarrow(nWord)), nWord);
        }

        CDocLine line(L"<?php echo $x; ?>");
        TCells& cells = line.Cells();
        ASSERT_FALSE(cells.IsWide());
        ASSERT_EQ(cells.BlockBytes(), 2 * cells.size());
        std::vector<std::uint32_t> model = WordsOf(cells);
        cells.Set(6, Cell(nWord));
        model[6] = nWord;
        EXPECT_EQ(cells.IsWide(), !c.bFits);
        EXPECT_EQ(cells.BlockBytes(), (c.bFits ? 2 : 4) * cells.capacity());
        EXPECT_EQ(WordsOf(cells), model);
        const SDocCharData read = cells[6];
        EXPECT_EQ(static_cast<wchar_t>(read.ch), c.ch);
        EXPECT_EQ(static_cast<std::uint32_t>(read.nLook), c.nLook);
        EXPECT_EQ(line.GetText(), std::wstring(L"<?php ") + c.ch + L"cho $x; ?>");

        // Another line of the document stays as it was.
        CDocLine other(L"echo");
        other.Cells().insert(other.Cells().end(), cells.begin(), cells.begin() + 5);
        EXPECT_FALSE(other.Cells().IsWide());

        // The wide cell written back to a narrow one: the line keeps its form, a copy fits.
        cells.Set(6, Cell(Word(L'e', 0)));
        EXPECT_EQ(cells.IsWide(), !c.bFits);
        const TCells copy(cells);
        EXPECT_FALSE(copy.IsWide());
        EXPECT_EQ(copy, cells);
        EXPECT_EQ(line.GetText(), L"<?php echo $x; ?>");
        cells.shrink_to_fit();
        EXPECT_FALSE(cells.IsWide());
        EXPECT_EQ(WordsOf(cells), WordsOf(copy));
    }
}

// A document line made from text: two bytes a cell when every character is below 256, four
// otherwise, in a block of exactly its size; its text and hash read the same either way.
TEST(NarrowCells, LinesMadeFromTextTakeTheFormTheirCharactersNeed)
{
    const struct
    {
        const wchar_t* szText;
        bool bWide;
    } aCases[] = {
        {L"", false},
        {L"$wpdb->query( \"SELECT * FROM wp_posts\" );", false},
        {L"caf\u00e9 \u00ff\t", false},
        {L"// \u2014 a dash", true},
        {L"\U0001F600", true},
        {L"bad \xDC80 byte", true},
    };
    for (const auto& c : aCases)
    {
        const std::wstring sText = c.szText;
        SCOPED_TRACE(testing::Message() << sText.size() << " characters");
        const CDocLine line(sText);
        EXPECT_EQ(line.Cells().IsWide(), c.bWide);
        EXPECT_EQ(line.Cells().capacity(), sText.size());
        EXPECT_EQ(line.Cells().BlockBytes(), (c.bWide ? 4 : 2) * sText.size());
        EXPECT_EQ(line.GetText(), sText);
        EXPECT_EQ(line.TextHash(), CDocLine::TextHash(sText));
        std::wstring sPart = L">";
        line.AppendText(sPart, 1, 4);
        EXPECT_EQ(sPart, L">" + sText.substr(std::min<size_t>(1, sText.size()), 3));
    }
}

// The model is the words; each step does one operation to both. After each step: the same
// words, room at least the size, the block two bytes a cell when narrow, and the form: wide when
// a word that does not fit is in the line, narrow when none has entered it since the line was
// last made anew (assigned, copied, shrunk to fit).
TEST(NarrowCells, RandomOperationsKeepTheWordsAndTheNarrowestFormTheyAllow)
{
    std::mt19937 random(20270103);
    // Mostly narrow words, as a large file's are; a wide character or look now and then.
    const auto RandomWord = [&]
    {
        const unsigned n = random() % 100;
        const wchar_t ch = n < 3    ? static_cast<wchar_t>(0x100 + random() % 0x10FF00)
                           : n < 8  ? static_cast<wchar_t>(0x80 + random() % 0x80)
                                    : static_cast<wchar_t>(L' ' + random() % 95);
        const unsigned m = random() % 100;
        const std::uint32_t nLook = m < 3 ? 256 + random() % 1792 : m < 50 ? 0 : 1 + random() % 255;
        return Word(ch, nLook);
    };
    const auto Fits = [](const std::vector<std::uint32_t>& aWords)
    { return std::all_of(aWords.begin(), aWords.end(), [](std::uint32_t n) { return TTraits::FitsNarrow(n); }); };
    int nWidened = 0;
    int nNarrowAgain = 0;
    for (int nRound = 0; nRound < 40; ++nRound)
    {
        SCOPED_TRACE(nRound);
        TCells cells;
        std::vector<std::uint32_t> model;
        // Whether a word that does not fit has entered the line since it was last made anew.
        bool bMayBeWide = false;
        TCells other;
        std::vector<std::uint32_t> otherModel;
        bool bOtherMayBeWide = false;
        for (int nStep = 0; nStep < 400; ++nStep)
        {
            SCOPED_TRACE(nStep);
            const auto Pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % (n + 1)); };
            const std::uint32_t nWord = RandomWord();
            const bool bWasWide = cells.IsWide();
            bool bFresh = false;
            const int nOp = static_cast<int>(random() % 18);
            switch (nOp)
            {
            case 0:
            case 1:
                cells.push_back(Cell(nWord));
                model.push_back(nWord);
                bMayBeWide |= !TTraits::FitsNarrow(nWord);
                break;
            case 2:
            {
                const std::size_t nAt = Pick(model.size());
                const std::size_t n = Pick(5);
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(nAt), n, Cell(nWord));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(nAt), n, nWord);
                bMayBeWide |= n > 0 && !TTraits::FitsNarrow(nWord);
                break;
            }
            case 3:
            case 4:
            {
                // Cells of the other line, or of this one.
                const bool bSelf = random() % 3 == 0;
                const TCells& source = bSelf ? cells : other;
                const std::vector<std::uint32_t> sourceModel = bSelf ? model : otherModel;
                const std::size_t nFrom = Pick(sourceModel.size());
                const std::size_t nTo = nFrom + Pick(sourceModel.size() - nFrom);
                const std::size_t nAt = Pick(model.size());
                const auto it = cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(nAt),
                                             source.begin() + static_cast<std::ptrdiff_t>(nFrom),
                                             source.begin() + static_cast<std::ptrdiff_t>(nTo));
                ASSERT_EQ(it.Index(), nAt);
                const std::vector<std::uint32_t> added(sourceModel.begin() + static_cast<std::ptrdiff_t>(nFrom),
                                                       sourceModel.begin() + static_cast<std::ptrdiff_t>(nTo));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(nAt), added.begin(), added.end());
                bMayBeWide |= !Fits(added);
                break;
            }
            case 5:
            {
                // From a plain vector of cells.
                std::vector<SDocCharData> aCells;
                std::vector<std::uint32_t> added;
                for (std::size_t i = 0, n = Pick(6); i < n; ++i)
                {
                    added.push_back(RandomWord());
                    aCells.push_back(Cell(added.back()));
                }
                const std::size_t nAt = Pick(model.size());
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(nAt), aCells.begin(), aCells.end());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(nAt), added.begin(), added.end());
                bMayBeWide |= !Fits(added);
                break;
            }
            case 6:
            {
                // Typed text: new cells of no look.
                std::wstring sText;
                for (std::size_t i = 0, n = Pick(4); i < n; ++i)
                    sText += static_cast<wchar_t>(TTraits::Word(Cell(RandomWord())) & CellWord::kCharMask);
                const std::size_t nAt = Pick(model.size());
                cells.InsertText(nAt, sText);
                std::vector<std::uint32_t> added;
                for (const wchar_t ch : sText)
                    added.push_back(Word(ch, 0));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(nAt), added.begin(), added.end());
                bMayBeWide |= !Fits(added);
                break;
            }
            case 7:
            case 8:
            {
                const std::size_t nFirst = Pick(model.size());
                const std::size_t nLast = nFirst + Pick(std::min<std::size_t>(8, model.size() - nFirst));
                const auto it = cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nFirst),
                                            cells.begin() + static_cast<std::ptrdiff_t>(nLast));
                ASSERT_EQ(it.Index(), nFirst);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(nFirst),
                            model.begin() + static_cast<std::ptrdiff_t>(nLast));
                break;
            }
            case 9:
            case 10:
                // A colouring's write, or a typed character over one.
                if (!model.empty())
                {
                    const std::size_t i = Pick(model.size() - 1);
                    cells.Set(i, Cell(nWord));
                    model[i] = nWord;
                    bMayBeWide |= !TTraits::FitsNarrow(nWord);
                }
                break;
            case 11:
            {
                const std::size_t n = Pick(model.size() + 6);
                cells.resize(n, Cell(nWord));
                bMayBeWide |= n > model.size() && !TTraits::FitsNarrow(nWord);
                model.resize(n, nWord);
                break;
            }
            case 12:
                cells.reserve(Pick(2 * model.size() + 4));
                break;
            case 13:
                cells.shrink_to_fit();
                ASSERT_EQ(cells.capacity(), model.size());
                bFresh = true;
                break;
            case 14:
                if (random() % 2)
                {
                    cells = other;
                    model = otherModel;
                }
                else
                {
                    cells.assign(Pick(5), Cell(nWord));
                    model.assign(cells.size(), nWord);
                }
                bFresh = true;
                break;
            case 15:
                // Each line's history goes with its cells.
                cells.swap(other);
                std::swap(model, otherModel);
                std::swap(bMayBeWide, bOtherMayBeWide);
                break;
            case 16:
                if (random() % 2)
                {
                    other = cells;
                    otherModel = model;
                    bOtherMayBeWide = !Fits(otherModel);
                }
                else
                {
                    TCells moved(std::move(cells));
                    cells = TCells();
                    other = std::move(moved);
                    otherModel = std::move(model);
                    model.clear();
                    bOtherMayBeWide = std::exchange(bMayBeWide, false);
                }
                break;
            default:
                if (random() % 8 == 0)
                {
                    cells.clear();
                    model.clear();
                }
                break;
            }
            ASSERT_EQ(WordsOf(cells), model) << "operation " << nOp;
            ASSERT_EQ(cells.size(), model.size());
            ASSERT_GE(cells.capacity(), cells.size());
            ASSERT_EQ(cells.BlockBytes(), cells.capacity() * (cells.IsWide() ? 4 : 2));
            if (bFresh)
                bMayBeWide = !Fits(model);
            if (!Fits(model))
            {
                ASSERT_TRUE(cells.IsWide()) << "a wide word in a narrow line, operation " << nOp;
            }
            if (!bMayBeWide)
            {
                ASSERT_FALSE(cells.IsWide()) << "widened with no wide word, operation " << nOp;
            }
            ASSERT_EQ(WordsOf(other), otherModel);
            if (!bOtherMayBeWide)
            {
                ASSERT_FALSE(other.IsWide());
            }
            if (!Fits(otherModel))
            {
                ASSERT_TRUE(other.IsWide());
            }
            nWidened += !bWasWide && cells.IsWide();
            nNarrowAgain += bWasWide && !cells.IsWide();
            for (std::size_t i = 0; i < model.size(); i += 7)
                ASSERT_EQ(TTraits::Word(cells[i]), model[i]);
            ASSERT_EQ(cells, TCells(cells));
        }
    }
    // Both ways were met often.
    EXPECT_GT(nWidened, 100);
    EXPECT_GT(nNarrowAgain, 50);
}

// A document line's cells edited as the buffer edits them (typed text, colours, tails moved to
// another line), a wide character among them now and then: text and hash always those of the
// model, and the line narrow again once copied after the wide character has gone.
TEST(NarrowCells, DocumentLinesEditedAtRandomKeepTheirTextHashAndLooks)
{
    std::mt19937 random(7);
    std::vector<CDocLine> aLines;
    std::vector<std::wstring> aText;
    std::vector<std::vector<std::uint32_t>> aLooks;
    for (int i = 0; i < 12; ++i)
    {
        aText.push_back(std::wstring(static_cast<size_t>(i * 3), L'x'));
        aLines.emplace_back(aText.back());
        aLooks.emplace_back(aText.back().size(), 0);
    }
    for (int nStep = 0; nStep < 4000; ++nStep)
    {
        SCOPED_TRACE(nStep);
        const std::size_t y = random() % aLines.size();
        auto& cells = aLines[y].Cells();
        std::wstring& sText = aText[y];
        std::vector<std::uint32_t>& aLook = aLooks[y];
        switch (random() % 4)
        {
        case 0:
        {
            const wchar_t ch = random() % 20 == 0 ? wchar_t(0x4E2D) : wchar_t(L'a' + random() % 26);
            const std::size_t nAt = random() % (sText.size() + 1);
            cells.InsertText(nAt, std::wstring(1, ch));
            sText.insert(nAt, 1, ch);
            aLook.insert(aLook.begin() + static_cast<std::ptrdiff_t>(nAt), 0);
            break;
        }
        case 1:
            if (!sText.empty())
            {
                const std::size_t nAt = random() % sText.size();
                const std::size_t n = 1 + random() % std::min<std::size_t>(4, sText.size() - nAt);
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nAt),
                            cells.begin() + static_cast<std::ptrdiff_t>(nAt + n));
                sText.erase(nAt, n);
                aLook.erase(aLook.begin() + static_cast<std::ptrdiff_t>(nAt),
                            aLook.begin() + static_cast<std::ptrdiff_t>(nAt + n));
            }
            break;
        case 2:
            // A colouring run over a span, as the buffer writes it.
            if (!sText.empty())
            {
                const std::uint32_t nLook = random() % 30 == 0 ? 300 : random() % 40;
                const std::size_t nAt = random() % sText.size();
                for (std::size_t i = nAt; i < std::min(sText.size(), nAt + 6); ++i)
                {
                    SDocCharData cell = cells[i];
                    cell.nLook = nLook;
                    cells.Set(i, cell);
                    aLook[i] = nLook;
                }
            }
            break;
        default:
        {
            // The tail moved onto the end of another line.
            const std::size_t z = (y + 1) % aLines.size();
            const std::size_t nAt = random() % (sText.size() + 1);
            auto& target = aLines[z].Cells();
            target.insert(target.end(), cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.end());
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.end());
            aText[z] += sText.substr(nAt);
            sText.erase(nAt);
            aLooks[z].insert(aLooks[z].end(), aLook.begin() + static_cast<std::ptrdiff_t>(nAt), aLook.end());
            aLook.erase(aLook.begin() + static_cast<std::ptrdiff_t>(nAt), aLook.end());
            break;
        }
        }
        for (std::size_t i = 0; i < aLines.size(); ++i)
        {
            ASSERT_EQ(aLines[i].GetText(), aText[i]) << "line " << i;
            ASSERT_EQ(aLines[i].TextHash(), CDocLine::TextHash(aText[i])) << "line " << i;
            for (std::size_t x = 0; x < aText[i].size(); ++x)
                ASSERT_EQ(static_cast<std::uint32_t>(aLines[i].Cells()[x].nLook), aLooks[i][x]) << i << "," << x;
            const bool bFits = std::all_of(aText[i].begin(), aText[i].end(), [](wchar_t ch) { return ch < 256; }) &&
                               std::all_of(aLooks[i].begin(), aLooks[i].end(), [](std::uint32_t n) { return n < 256; });
            if (!bFits)
            {
                ASSERT_TRUE(aLines[i].Cells().IsWide()) << "line " << i;
            }
            const CDocLine copy(aLines[i]);
            ASSERT_EQ(copy.Cells().IsWide(), !bFits) << "line " << i;
            ASSERT_EQ(copy.GetText(), aText[i]);
        }
    }
}

// A line's room is kept in 16 bits: exact below 1,024 cells, above rounded up to ten significant
// bits. Every size at the bounds gets a room at least its size and less than a 512th more, a room
// is its own room (a block shrunk to its cells is not made again at the next shrink), and rooms
// grow with the sizes; through a real line, reserve, growth and shrink take exactly those rooms
// and the block is as many cells as the room says.
TEST(NarrowCells, RoomsPastAThousandCellsAreRoundedUpByLessThanA512th)
{
    const std::size_t aSizes[] = {0,      1,      7,       255,     1023,      1024,      1025,       1535,
                                  2047,   2048,   2049,    4097,    65535,     65536,     65537,      1000001,
                                  9787743, 16777215, 16777217, 123456789, 0x7FFFFFFFu};
    for (const std::size_t n : aSizes)
    {
        SCOPED_TRACE(n);
        const std::size_t nRoom = TCells::RoomFor(n);
        ASSERT_GE(nRoom, n);
        if (n < 1024)
        {
            EXPECT_EQ(nRoom, n);
        }
        else
        {
            EXPECT_LT((nRoom - n) * 512, n);
        }
        EXPECT_EQ(TCells::RoomFor(nRoom), nRoom);
        EXPECT_LE(TCells::RoomFor(n > 0 ? n - 1 : 0), nRoom);
        EXPECT_GE(TCells::RoomFor(n + 1), nRoom);
    }
    // Every size up to a few thousand, and a walk of steps through the millions.
    for (std::size_t n = 0, nLast = 0; n < 40000000; n += n < 5000 ? 1 : 9973)
    {
        const std::size_t nRoom = TCells::RoomFor(n);
        ASSERT_GE(nRoom, n);
        ASSERT_GE(nRoom, nLast);
        ASSERT_EQ(TCells::RoomFor(nRoom), nRoom) << n;
        nLast = nRoom;
    }

    for (const std::size_t n : {std::size_t(900), std::size_t(1024), std::size_t(1500), std::size_t(5000),
                                std::size_t(300001)})
    {
        SCOPED_TRACE(n);
        for (const bool bWide : {false, true})
        {
            TCells cells;
            std::wstring sText(n, L'a');
            if (bWide)
                sText[n / 2] = 0x2014;
            cells.InsertText(0, sText);
            EXPECT_EQ(cells.IsWide(), bWide);
            EXPECT_EQ(cells.capacity(), TCells::RoomFor(n));
            EXPECT_EQ(cells.BlockBytes(), cells.capacity() * (bWide ? 4 : 2));
            cells.reserve(n + 3);
            EXPECT_EQ(cells.capacity(), TCells::RoomFor(n + 3));
            // Grown one at a time: twice the room each time it runs out, as a vector grows.
            const std::size_t nRoom = cells.capacity();
            while (cells.size() <= nRoom)
                cells.push_back(Cell(Word(L'b', 3)));
            EXPECT_EQ(cells.capacity(), TCells::RoomFor(2 * nRoom));
            EXPECT_EQ(cells.size(), nRoom + 1);
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(n), cells.end());
            cells.shrink_to_fit();
            EXPECT_EQ(cells.capacity(), TCells::RoomFor(n));
            const void* pBlock = cells.BlockData();
            cells.shrink_to_fit();
            EXPECT_EQ(cells.BlockData(), pBlock) << "a block its cells fill is kept";
            std::wstring sRead;
            for (const SDocCharData cell : cells)
                sRead.push_back(static_cast<wchar_t>(cell.ch));
            EXPECT_EQ(sRead, sText);
        }
    }
}

// A document line keeps its break and its snapshot mark in the two bytes its cells leave after
// their room: through a seeded run of edits as the buffer makes them (typed text, pasted runs that
// take lines past a thousand cells and the room's rounding, deletions, colours, tails moved to
// another line, copies, reserves and shrinks, widening and narrowing), with breaks and marks
// written now and then, every line's text, looks, break and mark are the model's.
TEST(NarrowCells, DocumentLinesKeepTheirBreakAndMarkBesideTheirCellsAtAnyLength)
{
    std::mt19937 random(20270104);
    struct SLine
    {
        std::wstring sText;
        std::vector<std::uint32_t> aLooks;
        QM::Base::ELineBreak eBreak = QM::Base::ELineBreak::Default;
        std::uint8_t nMark = 0;
    };
    std::vector<CDocLine> aLines(10);
    std::vector<SLine> model(10);
    const auto Pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % (n + 1)); };
    const auto MarkOf = [](CDocLine& line) { return std::atomic_ref(line.m_snapshot.nState).load(); };
    int nPastRounding = 0;
    for (int nStep = 0; nStep < 6000; ++nStep)
    {
        SCOPED_TRACE(nStep);
        const std::size_t y = Pick(aLines.size() - 1);
        CDocLine& line = aLines[y];
        SLine& m = model[y];
        auto& cells = line.Cells();
        switch (random() % 10)
        {
        case 0:
        case 1:
        {
            // Typed, or pasted: a run of hundreds, now and then with a wide character.
            const std::size_t n = random() % 4 == 0 ? 100 + Pick(900) : 1 + Pick(3);
            std::wstring sRun(n, wchar_t(L'a' + random() % 26));
            if (random() % 10 == 0)
                sRun[Pick(n - 1)] = 0x4E2D;
            const std::size_t nAt = Pick(m.sText.size());
            cells.InsertText(nAt, sRun);
            m.sText.insert(nAt, sRun);
            m.aLooks.insert(m.aLooks.begin() + static_cast<std::ptrdiff_t>(nAt), n, 0);
            break;
        }
        case 2:
            if (!m.sText.empty())
            {
                const std::size_t nAt = Pick(m.sText.size() - 1);
                const std::size_t n = 1 + Pick(std::min<std::size_t>(random() % 3 == 0 ? 2000 : 4, m.sText.size() - nAt - 1));
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.begin() + static_cast<std::ptrdiff_t>(nAt + n));
                m.sText.erase(nAt, n);
                m.aLooks.erase(m.aLooks.begin() + static_cast<std::ptrdiff_t>(nAt),
                               m.aLooks.begin() + static_cast<std::ptrdiff_t>(nAt + n));
            }
            break;
        case 3:
            if (!m.sText.empty())
            {
                const std::uint32_t nLook = random() % 20 == 0 ? 300 : static_cast<std::uint32_t>(Pick(40));
                for (std::size_t i = Pick(m.sText.size() - 1), nEnd = std::min(m.sText.size(), i + 50); i < nEnd; ++i)
                {
                    SDocCharData cell = cells[i];
                    cell.nLook = nLook;
                    cells.Set(i, cell);
                    m.aLooks[i] = nLook;
                }
            }
            break;
        case 4:
        {
            // The tail moved onto another line's end, as a deletion that joins lines moves it.
            const std::size_t z = (y + 1 + Pick(aLines.size() - 2)) % aLines.size();
            const std::size_t nAt = Pick(m.sText.size());
            auto& target = aLines[z].Cells();
            target.ReserveFor(target.size() + (cells.size() - nAt), cells.begin() + static_cast<std::ptrdiff_t>(nAt),
                              cells.end());
            target.insert(target.end(), cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.end());
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.end());
            model[z].sText += m.sText.substr(nAt);
            m.sText.erase(nAt);
            model[z].aLooks.insert(model[z].aLooks.end(), m.aLooks.begin() + static_cast<std::ptrdiff_t>(nAt),
                                   m.aLooks.end());
            m.aLooks.erase(m.aLooks.begin() + static_cast<std::ptrdiff_t>(nAt), m.aLooks.end());
            break;
        }
        case 5:
            if (random() % 2)
                cells.shrink_to_fit();
            else
                cells.reserve(cells.size() + Pick(3000));
            break;
        case 6:
        {
            // Another line's cells copied over these: the break and mark are this line's still.
            const std::size_t z = Pick(aLines.size() - 1);
            if (z != y)
            {
                cells = aLines[z].Cells();
                m.sText = model[z].sText;
                m.aLooks = model[z].aLooks;
            }
            break;
        }
        case 7:
        {
            const auto eBreak = static_cast<QM::Base::ELineBreak>(Pick(3));
            line.m_eLineBreak = eBreak;
            m.eBreak = eBreak;
            break;
        }
        case 8:
        {
            const auto nMark = static_cast<std::uint8_t>(Pick(255));
            std::atomic_ref(line.m_snapshot.nState).store(nMark);
            m.nMark = nMark;
            break;
        }
        default:
            if (random() % 16 == 0)
            {
                cells.clear();
                cells.shrink_to_fit();
                m.sText.clear();
                m.aLooks.clear();
            }
            break;
        }
        for (std::size_t i = 0; i < aLines.size(); ++i)
        {
            const auto& lineCells = aLines[i].Cells();
            ASSERT_EQ(aLines[i].GetText(), model[i].sText) << "line " << i;
            ASSERT_EQ(aLines[i].m_eLineBreak, model[i].eBreak) << "line " << i;
            ASSERT_EQ(MarkOf(aLines[i]), model[i].nMark) << "line " << i;
            ASSERT_GE(lineCells.capacity(), lineCells.size());
            ASSERT_EQ(lineCells.BlockBytes(), lineCells.capacity() * (lineCells.IsWide() ? 4 : 2));
            for (std::size_t x = 0; x < model[i].aLooks.size(); x += 13)
                ASSERT_EQ(static_cast<std::uint32_t>(lineCells[x].nLook), model[i].aLooks[x]) << i << "," << x;
            nPastRounding += lineCells.capacity() >= 1024;
        }
    }
    EXPECT_GT(nPastRounding, 1000) << "lines past a thousand cells, where the room is rounded";
}

} // namespace
