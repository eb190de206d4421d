// Printing an edit view into PDF files, read back from the positions of the
// printed words (pdftotext -bbox): the line-number column against the margin,
// wrapping at the right edge, page breaks, tabs, what each request prints, and
// failures that must leave no file behind.

#include "Editor/Print/PrintJob.h"
#include "Editor/Render/tests/RenderFakes.h"

#include "Win/Gui/Printer.h"
#include "Win/Gui/Responder.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace QM::Editor::RenderTest
{
namespace
{

// pdftotext's coordinates are points; the printer's are its own pixels.
constexpr double kEps = 0.05;

// Cell (x, y) of the document in text colour cr, written as colouring writes it.
void SetTextColour(CDocBufferNew& doc, int x, int y, Win::COLORREF cr)
{
    auto& cells = doc.m_Text[static_cast<size_t>(y)]->m_Chars;
    SDocCharData cell = cells[static_cast<size_t>(x)];
    cell.crText = cr;
    cells.Set(static_cast<size_t>(x), cell);
}

struct SWord
{
    int nPage = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::wstring sText;
};

struct SPdfText
{
    int nPages = 0;
    std::vector<SWord> aWords;

    std::vector<SWord> Matching(const QString& sPattern) const
    {
        const QRegularExpression re(QStringLiteral("^(?:") + sPattern + QStringLiteral(")$"));
        std::vector<SWord> aFound;
        for (const SWord& word : aWords)
            if (re.match(QString::fromStdWString(word.sText)).hasMatch())
                aFound.push_back(word);
        return aFound;
    }
};

// Every word of a PDF with its box, in reading order.
SPdfText ReadPdf(const QString& sPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), sPath, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext (package poppler-utils) did not run";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString sHtml = QString::fromUtf8(process.readAllStandardOutput());
    SPdfText text;
    static const QRegularExpression reTag(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                       "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    for (auto it = reTag.globalMatch(sHtml); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page")))
        {
            ++text.nPages;
            continue;
        }
        QString sWord = m.captured(5);
        sWord.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.aWords.push_back(SWord{text.nPages, m.captured(1).toDouble(), m.captured(2).toDouble(),
                                    m.captured(3).toDouble(), m.captured(4).toDouble(),
                                    sWord.toStdWString()});
    }
    return text;
}

// Lines "L1 text" ... "Ln text".
std::wstring NumberedText(int nLines)
{
    std::wstring sText;
    for (int i = 1; i <= nLines; ++i)
    {
        sText += L"L" + std::to_wstring(i) + L" text";
        if (i < nLines)
            sText += L"\n";
    }
    return sText;
}

// A view printed into a PDF in a folder of its own.
struct SPrinted
{
    explicit SPrinted(const std::wstring& sText) : view(sText) {}

    // Prints through the view's Print and reads the result back.
    SPdfText Print(int nFirst, int nLast, int nSelection, int nAll)
    {
        Win::CPrinterDC dc;
        EXPECT_TRUE(dc.CreatePdf(Path().toStdWString()));
        view.Print(&dc, nFirst, nLast, nSelection, nAll, L"test.php");
        dpi = dc.GetResolution();
        rcArea = dc.GetPrintableAreaPixels();
        EXPECT_TRUE(QFile::exists(Path()));
        return ReadPdf(Path());
    }

    QString Path() const { return dir.filePath(QStringLiteral("out.pdf")); }
    double ToPoints(int nPixels) const { return nPixels * 72.0 / dpi; }

    // The printer's line height in points: the pitch of the first two rows.
    static double RowPitch(const std::vector<SWord>& aRows)
    {
        EXPECT_GE(aRows.size(), 2U);
        return aRows.size() < 2 ? 1.0 : aRows[1].yMin - aRows[0].yMin;
    }

    QTemporaryDir dir;
    CRenderView view;
    int dpi = 1200;
    Win::RECT rcArea{};
};

std::vector<int> Numbers(const std::vector<SWord>& aWords)
{
    std::vector<int> aNumbers;
    for (const SWord& word : aWords)
        aNumbers.push_back(std::stoi(word.sText));
    return aNumbers;
}

std::vector<int> Sequence(int nFirst, int nLast)
{
    std::vector<int> a;
    for (int i = nFirst; i <= nLast; ++i)
        a.push_back(i);
    return a;
}

// The line-number column is as wide as the largest number printed, and every
// number stays between the margin and the text.
TEST(PrintTest, NumberColumnFitsTheLargestNumberInsideTheMargin)
{
    struct SCase
    {
        int nDocLines, nFirst, nLast, nDigits;
    };
    const SCase aCases[] = {
        {1000, 900, 910, 3},     // eleven lines, three-digit numbers
        {120, 1, 100, 3},        // exactly 100 lines: "100" needs three
        {120, 1, 99, 2},         //
        {12, 1, 10, 2},          // fewer than eleven lines, yet "10" has two digits
        {12, 5, 9, 1},           //
        {10010, 10000, 10010, 5} // a long document's numbers never spill to the left
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE("lines " + std::to_string(c.nFirst) + "-" + std::to_string(c.nLast));
        SPrinted printed(NumberedText(c.nDocLines));
        const SPdfText pdf = printed.Print(c.nFirst, c.nLast, 0, 0);
        const std::vector<SWord> aNumbers = pdf.Matching(QStringLiteral("[0-9]+"));
        const std::vector<SWord> aTexts = pdf.Matching(QStringLiteral("L[0-9]+"));
        ASSERT_EQ(Numbers(aNumbers), Sequence(c.nFirst, c.nLast));
        ASSERT_EQ(aTexts.size(), aNumbers.size());
        for (std::size_t i = 0; i < aTexts.size(); ++i)
            EXPECT_EQ(aTexts[i].sText, L"L" + aNumbers[i].sText);

        const double dLine = SPrinted::RowPitch(aNumbers);
        const double dMargin = printed.ToPoints(printed.rcArea.left) + 3 * dLine;
        const double dTextLeft = aTexts.front().xMin;
        // The text column starts one line height after the number column.
        EXPECT_NEAR((dTextLeft - dMargin) / dLine, c.nDigits + 1, kEps);
        for (const SWord& number : aNumbers)
        {
            EXPECT_GE(number.xMin, dMargin - kEps) << "number spills into the margin";
            EXPECT_NEAR(number.xMax, dMargin + c.nDigits * dLine, dLine / 2) << "right-aligned";
            EXPECT_LE(number.xMax, dTextLeft);
        }
        for (const SWord& text : aTexts)
            EXPECT_NEAR(text.xMin, dTextLeft, kEps);
    }
}

// What each request of the print command reaches the job as.
TEST(PrintTest, RequestChoosesAllSelectionOrLines)
{
    struct SCase
    {
        const char* pszName;
        int nFirst, nLast, nSelection, nAll;
        std::vector<int> aNumbers;
    };
    const SCase aCases[] = {
        {"all", -1, -1, 0, 1, Sequence(1, 12)},
        {"all wins", 5, 9, 1, 1, Sequence(1, 12)},
        {"selection", -1, -1, 1, 0, Sequence(3, 6)},
        {"lines 5-9", 5, 9, 0, 0, Sequence(5, 9)},
        {"range past the end", 10, 40, 0, 0, Sequence(10, 12)},
        {"reversed range", 9, 5, 0, 0, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SPrinted printed(NumberedText(12));
        // Selected backwards, from the middle of line 6 to the middle of line 3.
        printed.view.Select(3, 5, 2, 2);
        const SPdfText pdf = printed.Print(c.nFirst, c.nLast, c.nSelection, c.nAll);
        EXPECT_EQ(Numbers(pdf.Matching(QStringLiteral("[0-9]+"))), c.aNumbers);
    }
}

TEST(PrintTest, CollectsCharactersWithTheirAttributes)
{
    CRenderView view(L"ab\tc\n\nxyz");
    SetTextColour(view.m_doc, 2, 0, 0x0000FF); // the tab is red

    CPrintJob all(&view, SPrintParams{nullptr, -1, -1, 0, 1, L""});
    all.Collect();
    const std::vector<SPrintLine>& aLines = all.GetLines();
    ASSERT_EQ(aLines.size(), 3U);
    EXPECT_EQ(aLines[0].m_nNumber, 1);
    EXPECT_EQ(aLines[1].m_nNumber, 2);
    EXPECT_TRUE(aLines[1].m_aCells.empty());
    EXPECT_EQ(aLines[2].m_nNumber, 3);
    // A tab becomes three blanks, the last of them with the tab's attributes.
    std::wstring sFirst;
    for (const SDocCharData& cell : aLines[0].m_aCells)
        sFirst += cell.ch;
    EXPECT_EQ(sFirst, L"ab   c");
    EXPECT_EQ(aLines[0].m_aCells[2].crText, kDefaultTextColor);
    EXPECT_EQ(aLines[0].m_aCells[3].crText, kDefaultTextColor);
    EXPECT_EQ(aLines[0].m_aCells[4].crText, 0x0000FFU);

    // An empty selection collects nothing.
    view.Select(1, 0, 1, 0);
    CPrintJob empty(&view, SPrintParams{nullptr, -1, -1, 1, 0, L""});
    empty.Collect();
    EXPECT_TRUE(empty.GetLines().empty());

    // A range ending on an empty line still prints that line's number.
    CPrintJob range(&view, SPrintParams{nullptr, 1, 2, 0, 0, L""});
    range.Collect();
    ASSERT_EQ(range.GetLines().size(), 2U);
    EXPECT_EQ(range.GetLines()[1].m_nNumber, 2);
}

// A line wider than the page goes on in the next rows, under the text column,
// and nothing crosses the right edge or is lost.
TEST(PrintTest, LongLineWrapsUnderTheTextColumn)
{
    std::wstring sLong;
    for (int i = 0; i < 40; ++i)
        sLong += L"abcdefghij";
    SPrinted printed(L"short\n" + sLong + L"\nend");
    const SPdfText pdf = printed.Print(-1, -1, 0, 1);

    const std::vector<SWord> aRows = pdf.Matching(QStringLiteral("[a-j]+"));
    ASSERT_GE(aRows.size(), 2U);
    std::wstring sJoined;
    for (const SWord& row : aRows)
        sJoined += row.sText;
    EXPECT_EQ(sJoined, sLong);

    const SWord first = pdf.Matching(QStringLiteral("short")).at(0);
    const double dRight = printed.ToPoints(printed.rcArea.right);
    for (const SWord& row : aRows)
    {
        EXPECT_NEAR(row.xMin, first.xMin, kEps);
        EXPECT_LE(row.xMax, dRight + kEps);
    }
    // Only the first row of the line carries its number; "end" follows the last row.
    EXPECT_EQ(Numbers(pdf.Matching(QStringLiteral("[0-9]+"))), Sequence(1, 3));
    const SWord end = pdf.Matching(QStringLiteral("end")).at(0);
    const double dLine = aRows[1].yMin - aRows[0].yMin;
    EXPECT_NEAR(end.yMin - aRows.back().yMin, dLine, kEps);
}

// Pages hold as many rows as fit below the top margin; the next page goes on
// where the last one stopped, also in the middle of a wrapped line.
TEST(PrintTest, PagesBreakBetweenAndInsideLines)
{
    SPrinted printed(NumberedText(150));
    const SPdfText pdf = printed.Print(-1, -1, 0, 1);
    ASSERT_GE(pdf.nPages, 2);
    const std::vector<SWord> aNumbers = pdf.Matching(QStringLiteral("[0-9]+"));
    EXPECT_EQ(Numbers(aNumbers), Sequence(1, 150));
    const double dBottom = printed.ToPoints(printed.rcArea.bottom);
    for (const SWord& word : pdf.aWords)
        EXPECT_LE(word.yMax, dBottom + kEps) << "below the printable area";
    const auto nFirstPageRows =
        std::count_if(aNumbers.begin(), aNumbers.end(), [](const SWord& word) { return word.nPage == 1; });
    // Every page starts its rows at the same place.
    for (std::size_t i = 1; i < aNumbers.size(); ++i)
    {
        if (aNumbers[i].nPage != aNumbers[i - 1].nPage)
        {
            EXPECT_NEAR(aNumbers[i].yMin, aNumbers[0].yMin, kEps);
        }
    }

    // One line longer than a page: it fills the first page and goes on on the second.
    std::wstring sHuge;
    const int nRowsWanted = int(nFirstPageRows) + 5;
    while (int(sHuge.size()) < nRowsWanted * 120)
        sHuge += L"abcdefghij";
    SPrinted huge(sHuge);
    const SPdfText pdfHuge = huge.Print(-1, -1, 0, 1);
    ASSERT_GE(pdfHuge.nPages, 2);
    std::wstring sJoined;
    for (const SWord& word : pdfHuge.Matching(QStringLiteral("[a-j]+")))
    {
        sJoined += word.sText;
        EXPECT_LE(word.yMax, dBottom + kEps);
    }
    EXPECT_EQ(sJoined, sHuge);
    EXPECT_EQ(Numbers(pdfHuge.Matching(QStringLiteral("[0-9]+"))), std::vector<int>{1});
}

TEST(PrintTest, TabTakesThreeAdvances)
{
    SPrinted printed(L"a\tb\n    b");
    printed.view.m_settings.m_bLineNumbers = false;
    const SPdfText pdf = printed.Print(-1, -1, 0, 1);
    const std::vector<SWord> aB = pdf.Matching(QStringLiteral("b"));
    ASSERT_EQ(aB.size(), 2U);
    EXPECT_NEAR(aB[0].xMin, aB[1].xMin, kEps);
    // Without numbers the text starts at the margin.
    const SWord a = pdf.Matching(QStringLiteral("a")).at(0);
    const double dLine = aB[1].yMin - aB[0].yMin;
    EXPECT_NEAR(a.xMin, printed.ToPoints(printed.rcArea.left) + 3 * dLine, kEps);
    EXPECT_TRUE(pdf.Matching(QStringLiteral("[0-9]+")).empty());
}

// Each character in its own text colour, the default one in the editor's;
// numbers in black. Read from the first page rendered at 72 dpi.
TEST(PrintTest, CharactersKeepTheirTextColour)
{
    SPrinted printed(L"MMMM\nMMMM");
    printed.view.m_settings.m_crDefaultText = 0x00FF00; // green
    for (int x = 0; x < 4; ++x)
        SetTextColour(printed.view.m_doc, x, 0, 0x0000FF); // red
    const SPdfText pdf = printed.Print(-1, -1, 0, 1);
    const std::vector<SWord> aRows = pdf.Matching(QStringLiteral("MMMM"));
    const std::vector<SWord> aNumbers = pdf.Matching(QStringLiteral("[0-9]+"));
    ASSERT_EQ(aRows.size(), 2U);
    ASSERT_EQ(aNumbers.size(), 2U);

    QProcess process;
    const QString sPrefix = printed.dir.filePath(QStringLiteral("page"));
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), printed.Path(), sPrefix});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    const QImage page(sPrefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());

    // The most saturated colour inside a word's box.
    const auto Ink = [&page](const SWord& word)
    {
        QColor best = Qt::white;
        for (int y = int(word.yMin); y <= int(std::ceil(word.yMax)); ++y)
            for (int x = int(word.xMin); x <= int(std::ceil(word.xMax)); ++x)
            {
                const QColor c = page.pixelColor(x, y);
                if (c.valueF() * (1 - c.hsvSaturationF()) < best.valueF() * (1 - best.hsvSaturationF()))
                    best = c;
            }
        return best;
    };
    const QColor red = Ink(aRows[0]);
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
    const QColor green = Ink(aRows[1]);
    EXPECT_GT(green.green(), 150);
    EXPECT_LT(green.red(), 100);
    for (const SWord& number : aNumbers)
        EXPECT_LT(Ink(number).value(), 100) << "numbers are black";
}

TEST(PrintTest, EmptySelectionStillMakesADocument)
{
    Win::CScriptedResponder responder;
    SPrinted printed(NumberedText(3));
    printed.view.Select(2, 1, 2, 1);
    const SPdfText pdf = printed.Print(-1, -1, 1, 0);
    EXPECT_TRUE(pdf.aWords.empty());
    EXPECT_TRUE(responder.GetRequests().empty());
}

// A job that cannot be printed says so once, reports failure and leaves no
// file, whole or partial, behind.
TEST(PrintTest, FailureIsShownOnceAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString sMissing = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    const QString sFolder = dir.filePath(QStringLiteral("taken.pdf")); // a folder in the way
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.pdf")));

    for (const QString& sTarget : {sMissing, sFolder, QString()})
    {
        SCOPED_TRACE(sTarget.toStdString());
        CRenderView view(NumberedText(5));
        Win::CPrinterDC dc;
        if (!sTarget.isEmpty())
        {
            ASSERT_TRUE(dc.CreatePdf(sTarget.toStdWString()));
        }
        Win::CScriptedResponder responder;
        responder.Push(Win::IDOK);
        CPrintJob job(&view, SPrintParams{sTarget.isEmpty() ? nullptr : &dc, -1, -1, 0, 1, L"doc"});
        EXPECT_FALSE(job.Run());
        ASSERT_EQ(responder.GetRequests().size(), 1U);
        EXPECT_EQ(responder.GetRequests()[0].sText, L"Printer is not accessible");
        EXPECT_EQ(responder.GetUnexpectedCount(), 0);
        // Only the folder that was in the way is left.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("taken.pdf")});
        EXPECT_TRUE(QDir(sFolder).isEmpty());
    }
}

} // namespace
} // namespace QM::Editor::RenderTest
