// A line's 16-byte cell vector against std::vector: every operation the editor uses, in seeded
// random sequences (inserts and erases anywhere, from the vector itself too, growth, shrinking,
// copies, moves, swaps), and through real document lines of a buffer.

#include "Lib/buffer/CellVector.h"
#include "Lib/buffer/DocText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using QM::Base::CCellVector;
using QM::Editor::CDocLine;
using QM::Editor::SDocCharData;

SDocCharData Cell(wchar_t ch)
{
    return QM::Base::STextCellTraits<SDocCharData>::FromChar(ch);
}

std::wstring TextOf(const CCellVector<SDocCharData>& cells)
{
    std::wstring s;
    for (const SDocCharData& cell : cells)
        s += static_cast<wchar_t>(cell.ch);
    return s;
}

TEST(CellVector, IsSixteenBytesAndADocumentLineToo)
{
    static_assert(sizeof(CCellVector<SDocCharData>) == 16);
    static_assert(sizeof(CDocLine) == 16);
    SUCCEED();
}

// The model is a wide string (a cell is its character here); each step does one operation to
// both and compares the whole text, the size and that the room never falls below the size.
TEST(CellVector, RandomOperationsKeepTheSameCellsAsAStandardVector)
{
    std::mt19937 random(20270103);
    for (int nRound = 0; nRound < 40; ++nRound)
    {
        SCOPED_TRACE(nRound);
        CCellVector<SDocCharData> cells;
        std::wstring model;
        CCellVector<SDocCharData> other;
        std::wstring otherModel;
        for (int nStep = 0; nStep < 400; ++nStep)
        {
            const auto Pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % (n + 1)); };
            const wchar_t ch = static_cast<wchar_t>(L'a' + random() % 26);
            const int nOp = static_cast<int>(random() % 16);
            switch (nOp)
            {
            case 0:
            case 1:
                cells.push_back(Cell(ch));
                model.push_back(ch);
                break;
            case 2:
            {
                const std::size_t nAt = Pick(model.size());
                const auto it = cells.insert(cells.begin() + nAt, Cell(ch));
                ASSERT_EQ(it, cells.begin() + nAt);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(nAt), ch);
                break;
            }
            case 3:
            {
                // A run typed or pasted: from a vector of its own, sometimes a large one.
                const std::size_t nAt = Pick(model.size());
                const std::size_t n = random() % 4 == 0 ? 100 + random() % 300 : random() % 8;
                std::vector<SDocCharData> run;
                std::wstring runModel;
                for (std::size_t i = 0; i < n; ++i)
                {
                    const wchar_t c = static_cast<wchar_t>(L'A' + (nStep + i) % 26);
                    run.push_back(Cell(c));
                    runModel.push_back(c);
                }
                cells.insert(cells.begin() + nAt, run.begin(), run.end());
                model.insert(nAt, runModel);
                break;
            }
            case 4:
            {
                // A part of the line inserted into itself (a duplicated selection).
                const std::size_t nFrom = Pick(model.size());
                const std::size_t nTo = nFrom + Pick(model.size() - nFrom);
                const std::size_t nAt = Pick(model.size());
                const std::wstring part = model.substr(nFrom, nTo - nFrom);
                cells.insert(cells.begin() + nAt, cells.begin() + nFrom, cells.begin() + nTo);
                model.insert(nAt, part);
                break;
            }
            case 5:
            case 6:
            {
                const std::size_t nFrom = Pick(model.size());
                const std::size_t nTo = nFrom + Pick(model.size() - nFrom);
                const auto it = cells.erase(cells.begin() + nFrom, cells.begin() + nTo);
                ASSERT_EQ(it, cells.begin() + nFrom);
                model.erase(nFrom, nTo - nFrom);
                break;
            }
            case 7:
                if (!model.empty())
                {
                    const std::size_t nAt = random() % model.size();
                    cells.erase(cells.begin() + nAt);
                    model.erase(nAt, 1);
                }
                break;
            case 8:
            {
                const std::size_t n = Pick(model.size() + 20);
                cells.resize(n, Cell(ch));
                model.resize(n, ch);
                break;
            }
            case 9:
            {
                const std::size_t nRoom = cells.capacity();
                const std::size_t n = Pick(model.size() + 50);
                cells.reserve(n);
                ASSERT_EQ(cells.capacity(), std::max(nRoom, n));
                break;
            }
            case 10:
                cells.shrink_to_fit();
                ASSERT_EQ(cells.capacity(), cells.size());
                break;
            case 11:
                other = cells;
                otherModel = model;
                break;
            case 12:
                cells.swap(other);
                model.swap(otherModel);
                break;
            case 13:
            {
                CCellVector<SDocCharData> moved(std::move(cells));
                ASSERT_TRUE(cells.empty());
                cells = std::move(moved);
                break;
            }
            case 14:
                // The line's own cells given to it again, and a part of them.
                if (random() % 2)
                    cells = cells;
                else if (!model.empty())
                {
                    const std::size_t nFrom = random() % model.size();
                    cells.assign(cells.begin() + nFrom, cells.end());
                    model.erase(0, nFrom);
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
            ASSERT_EQ(cells.size(), model.size()) << "step " << nStep << " op " << nOp;
            ASSERT_GE(cells.capacity(), cells.size());
            ASSERT_EQ(TextOf(cells), model) << "step " << nStep << " op " << nOp;
            ASSERT_EQ(TextOf(other), otherModel);
            ASSERT_EQ(cells.empty(), model.empty());
            if (!model.empty())
            {
                ASSERT_EQ(static_cast<wchar_t>(cells.back().ch), model.back());
                ASSERT_EQ(static_cast<wchar_t>(cells.at(0).ch), model[0]);
            }
            ASSERT_THROW(cells.at(model.size()), std::out_of_range);
        }
    }
}

// Growth is geometric (a line typed character by character does not copy itself at every key),
// reserve and assign give exactly what they are asked for, as std::vector's do.
TEST(CellVector, GrowsByDoublingAndReservesExactly)
{
    CCellVector<SDocCharData> cells;
    std::size_t nGrowths = 0;
    std::size_t nRoom = cells.capacity();
    for (int i = 0; i < 100000; ++i)
    {
        cells.push_back(Cell(L'x'));
        if (cells.capacity() != nRoom)
        {
            ++nGrowths;
            nRoom = cells.capacity();
        }
    }
    EXPECT_LE(nGrowths, 18u);
    CCellVector<SDocCharData> exact;
    exact.reserve(37);
    EXPECT_EQ(exact.capacity(), 37u);
    exact.assign(100, Cell(L'y'));
    EXPECT_EQ(exact.capacity(), 100u);
    EXPECT_EQ(TextOf(exact), std::wstring(100, L'y'));
    const CCellVector<SDocCharData> copy(exact);
    EXPECT_EQ(copy.capacity(), 100u);
    EXPECT_TRUE(copy == exact);
}

// Through real document lines split from a text as a document's are when it opens: cells typed
// into, cut and moved between lines as the document buffer does keep the text, its hash and the
// lines' breaks.
TEST(CellVector, DocumentLinesEditedAtRandomKeepTheirTextAndHash)
{
    std::wstring sText;
    std::mt19937 random(7);
    std::vector<std::wstring> model;
    for (int i = 0; i < 200; ++i)
    {
        std::wstring line(random() % 120, L' ');
        for (wchar_t& ch : line)
            ch = static_cast<wchar_t>(L'a' + random() % 26);
        model.push_back(line);
        sText += line + (i % 3 == 0 ? L"\r\n" : L"\n");
    }
    model.emplace_back();
    auto lines = QM::Base::SplitTextIntoOwnedLines<CDocLine>(sText);
    ASSERT_EQ(lines.size(), model.size());
    for (int nStep = 0; nStep < 5000; ++nStep)
    {
        const std::size_t nLine = random() % model.size();
        CDocLine& line = *lines[nLine];
        auto& cells = line.Cells();
        std::wstring& text = model[nLine];
        const std::size_t nAt = random() % (text.size() + 1);
        switch (random() % 4)
        {
        case 0:
        {
            const std::wstring typed(1 + random() % 30, static_cast<wchar_t>(L'A' + random() % 26));
            std::vector<SDocCharData> run;
            for (const wchar_t ch : typed)
                run.push_back(Cell(ch));
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(nAt), run.begin(), run.end());
            text.insert(nAt, typed);
            break;
        }
        case 1:
        {
            const std::size_t nTo = nAt + random() % (text.size() - nAt + 1);
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.begin() + static_cast<std::ptrdiff_t>(nTo));
            text.erase(nAt, nTo - nAt);
            break;
        }
        case 2:
        {
            // The tail moves to the next line's start (as a line break splits a line).
            const std::size_t nNext = (nLine + 1) % model.size();
            if (nNext == nLine)
                break;
            auto& next = lines[nNext]->Cells();
            next.insert(next.begin(), cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.end());
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(nAt), cells.end());
            model[nNext].insert(0, text.substr(nAt));
            text.erase(nAt);
            break;
        }
        default:
            cells.push_back(Cell(L'z'));
            text.push_back(L'z');
            break;
        }
        ASSERT_EQ(line.GetText(), text) << "step " << nStep;
        ASSERT_EQ(line.TextHash(), CDocLine::TextHash(text)) << "step " << nStep;
    }
    for (std::size_t i = 0; i < model.size(); ++i)
    {
        ASSERT_EQ(lines[i]->GetText(), model[i]) << "line " << i;
        const QM::Base::ELineBreak eBreak = lines[i]->m_eLineBreak;
        if (i + 1 < model.size())
        {
            EXPECT_EQ(eBreak, i % 3 == 0 ? QM::Base::ELineBreak::CRLF : QM::Base::ELineBreak::LF) << "line " << i;
        }
    }
}

} // namespace
