// Printing into PDF files, driven as GDI code drives a printer.
#include "Win/Gui/Printer.h"
#include "Win/Gui/QtConvert.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Win;

namespace
{

QByteArray ReadAll(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Page objects of a PDF ("/Type /Page", not "/Type /Pages").
int CountPages(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Everything in the folder but the named files: what a job left behind.
QStringList Leftovers(const QTemporaryDir& dir, const QStringList& aExpected)
{
    QStringList aFiles = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& s : aExpected)
        aFiles.removeAll(s);
    return aFiles;
}

// Prints nPages pages with a line of text each.
int PrintPages(CPrinterDC& dc, int nPages)
{
    if (dc.StartDoc(L"Quillmere test") <= 0)
        return -1;
    CFont font;
    font.CreateFont(-MulDiv(12, dc.GetDeviceCaps(LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                    DEFAULT_CHARSET, 0, 0, 0, 0, L"Courier New");
    for (int i = 0; i < nPages; ++i)
    {
        if (dc.StartPage() <= 0)
            return -1;
        CFont* pOld = dc.SelectObject(&font);
        dc.TextOut(0, 0, L"Page " + std::to_wstring(i + 1));
        dc.Rectangle(0, 200, 400, 400);
        dc.SelectObject(pOld);
        if (dc.EndPage() <= 0)
            return -1;
    }
    return dc.EndDoc();
}

} // namespace

TEST(PrinterTest, PagesPrintIntoAPdfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sOne = dir.filePath(QStringLiteral("one.pdf"));
    const QString sTwo = dir.filePath(QStringLiteral("two.pdf"));
    {
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreatePdf(FromQString(sTwo)));
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_GT(PrintPages(dc, 2), 0) << dc.GetLastError().size();
        EXPECT_EQ(dc.GetPageCount(), 2);
    }
    {
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreatePdf(FromQString(sOne)));
        EXPECT_GT(PrintPages(dc, 1), 0);
    }
    const QByteArray two = ReadAll(sTwo);
    const QByteArray one = ReadAll(sOne);
    ASSERT_TRUE(two.startsWith("%PDF"));
    ASSERT_TRUE(one.startsWith("%PDF"));
    EXPECT_EQ(CountPages(two), 2);
    EXPECT_EQ(CountPages(one), 1);
    EXPECT_GT(two.size(), one.size());
    EXPECT_TRUE(Leftovers(dir, {QStringLiteral("one.pdf"), QStringLiteral("two.pdf")}).isEmpty());

    // The same context prints a second job, into the file DOCINFO names.
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePdf(FromQString(sOne)));
    const std::wstring sThird = FromQString(dir.filePath(QStringLiteral("third.pdf")));
    DOCINFOW di;
    di.lpszDocName = L"Third";
    di.lpszOutput = sThird.c_str();
    ASSERT_GT(dc.StartDoc(&di), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(10, 10, L"third");
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(CountPages(ReadAll(QString::fromStdWString(sThird))), 1);
    EXPECT_EQ(ReadAll(sOne), one); // untouched
    // The next job goes where jobs went before.
    EXPECT_GT(PrintPages(dc, 3), 0);
    EXPECT_EQ(CountPages(ReadAll(sOne)), 3);
}

TEST(PrinterTest, CallsOutOfOrderFailLikeGdi)
{
    QTemporaryDir dir;
    const QString sPath = dir.filePath(QStringLiteral("order.pdf"));
    CPrinterDC dc;
    EXPECT_LE(dc.StartDoc(L"no printer chosen"), 0);
    EXPECT_FALSE(dc.GetLastError().empty());
    ASSERT_TRUE(dc.CreatePdf(FromQString(sPath)));
    EXPECT_LE(dc.StartPage(), 0);
    EXPECT_LE(dc.EndPage(), 0);
    EXPECT_LE(dc.EndDoc(), 0);
    EXPECT_LE(dc.AbortDoc(), 0);
    ASSERT_GT(dc.StartDoc(L"order"), 0);
    EXPECT_LE(dc.StartDoc(L"again"), 0);
    EXPECT_LE(dc.EndPage(), 0);
    ASSERT_GT(dc.StartPage(), 0);
    EXPECT_LE(dc.StartPage(), 0);
    // Set-up cannot change in the middle of a job.
    EXPECT_FALSE(dc.SetResolution(300));
    EXPECT_FALSE(dc.CreatePdf(FromQString(sPath)));
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(CountPages(ReadAll(sPath)), 1);
}

TEST(PrinterTest, AnAbortedOrFailedJobLeavesNoFileBehind)
{
    QTemporaryDir dir;
    const QString sPath = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(sPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the older file");
    }
    {
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreatePdf(FromQString(sPath)));
        ASSERT_GT(dc.StartDoc(L"aborted"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(0, 0, L"never printed");
        EXPECT_GT(dc.AbortDoc(), 0);
        EXPECT_LE(dc.EndDoc(), 0);
    }
    {
        // Going away in the middle of a job aborts it.
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreatePdf(FromQString(sPath)));
        ASSERT_GT(dc.StartDoc(L"dropped"), 0);
        ASSERT_GT(dc.StartPage(), 0);
    }
    EXPECT_EQ(ReadAll(sPath), QByteArray("the older file"));
    EXPECT_TRUE(Leftovers(dir, {QStringLiteral("old.pdf")}).isEmpty())
        << Leftovers(dir, {}).join(u' ').toStdString();

    // A folder that does not exist: StartDoc says so.
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePdf(FromQString(dir.filePath(QStringLiteral("no/such/folder/x.pdf")))));
    EXPECT_LE(dc.StartDoc(L"nowhere"), 0);
    EXPECT_NE(dc.GetLastError().find(L"no/such/folder"), std::wstring::npos);
    EXPECT_FALSE(CPrinterDC().CreatePdf(L""));
    EXPECT_FALSE(CPrinterDC().CreatePrinter(L"No printer has this name"));
}

TEST(PrinterTest, DeviceCapsDescribeThePaperInPrinterPixels)
{
    QTemporaryDir dir;
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePdf(FromQString(dir.filePath(QStringLiteral("caps.pdf")))));
    ASSERT_TRUE(dc.SetResolution(600));
    ASSERT_TRUE(dc.SetPaper(DMPAPER_A4));
    ASSERT_TRUE(dc.SetMarginsMM(10, 10, 10, 10));
    EXPECT_EQ(dc.GetResolution(), 600);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    double dWidth = 0, dHeight = 0;
    dc.GetPaperSizeMM(&dWidth, &dHeight);
    EXPECT_NEAR(dWidth, 210, 1);
    EXPECT_NEAR(dHeight, 297, 1);
    const int nPaperWidth = dc.GetDeviceCaps(PHYSICALWIDTH);
    EXPECT_NEAR(nPaperWidth, 210 / 25.4 * 600, 10);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), 10 / 25.4 * 600, 5);
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 190 / 25.4 * 600, 10);
    EXPECT_NEAR(dc.GetDeviceCaps(HORZSIZE), 190, 1);
    const RECT rcArea = dc.GetPrintableAreaPixels();
    EXPECT_EQ(rcArea.left, dc.GetDeviceCaps(PHYSICALOFFSETX));
    EXPECT_EQ(rcArea.Width(), dc.GetDeviceCaps(HORZRES));

    ASSERT_TRUE(dc.SetOrientation(DMORIENT_LANDSCAPE));
    dc.GetPaperSizeMM(&dWidth, &dHeight);
    EXPECT_NEAR(dWidth, 297, 1);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 297 / 25.4 * 600, 10);
    EXPECT_FALSE(dc.SetOrientation(7));
    EXPECT_FALSE(dc.SetPaper(999));

    // Fonts are sized in printer pixels: 12 points is a sixth of an inch.
    CFont font;
    font.CreateFont(-MulDiv(12, dc.GetDeviceCaps(LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                    DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    dc.SelectObject(&font);
    TEXTMETRICW tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 100);
    CFont points;
    ASSERT_TRUE(points.CreatePointFont(120, L"Arial", &dc));
    LOGFONTW lf;
    points.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -100);
}
