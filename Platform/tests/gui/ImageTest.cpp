// Numbered resources, bitmaps, icons and image lists.
//
// The layer carries two tiny test modules of resources (PlatformResources.qrc):
//   PlatformTest/bitmap/65501  24x8 strip of three 8x8 cells: red framed by magenta (255,0,255),
//                              green with a magenta top-left pixel, plain blue
//   PlatformTest/icon/65502    16x16 light blue with a transparent 4x4 top-left corner
//   PlatformTest2/bitmap/65501 16x8 yellow (the same number in another module)
//   PlatformTest2/bitmap/65503 8x8 cyan
//   PlatformTest/bitmap/65504  a pixel file (PixelFile.h), 16x8 ARGB32: red with a magenta
//                              top-left pixel, then blue at half opacity; beside it a PNG of the
//                              same number, 8x8 white, which the pixel file hides
//   PlatformTest/bitmap/65505  a pixel file, 4x2 RGB32: green with a red top-left pixel
#include "Win/Gui/Image.h"
#include "Win/Color.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/PixelFile.h"
#include "Win/Gui/QtConvert.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

using namespace Win;

namespace
{

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

COLORREF Px(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

QImage Filled(int w, int h, COLORREF cr, QImage::Format eFormat = QImage::Format_RGB32)
{
    QImage image(w, h, eFormat);
    image.fill(ToQColor(cr));
    return image;
}

// Writes bytes as the whole of the file at sPath.
bool WriteBytes(const QString& sPath, const QByteArray& bytes)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(ImageTest, NumberedResourcesAreFoundInAnyModuleOrInTheOneAskedFirst)
{
    const std::vector<std::wstring> aModules = GetResourceModules();
    EXPECT_NE(std::find(aModules.begin(), aModules.end(), L"PlatformTest"), aModules.end());
    EXPECT_NE(std::find(aModules.begin(), aModules.end(), L"PlatformTest2"), aModules.end());
    EXPECT_TRUE(std::is_sorted(aModules.begin(), aModules.end()));

    EXPECT_EQ(FindResource(L"bitmap", 65501), L":/res/PlatformTest/bitmap/65501.png");
    EXPECT_EQ(FindResource(L"bitmap", 65501, L"PlatformTest2"), L":/res/PlatformTest2/bitmap/65501.png");
    // Not in the module asked first: the others are searched.
    EXPECT_EQ(FindResource(L"bitmap", 65503, L"PlatformTest"), L":/res/PlatformTest2/bitmap/65503.png");
    EXPECT_EQ(FindResource(L"icon", 65502), L":/res/PlatformTest/icon/65502.png");
    EXPECT_TRUE(FindResource(L"icon", 65501).empty());
    EXPECT_TRUE(FindResource(L"cursor", 65501).empty());
    EXPECT_TRUE(FindResource(L"bitmap", 1, L"NoSuchModule").empty());
    EXPECT_TRUE(FindResource(L"../bitmap", 65501).empty());

    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(65501));
    EXPECT_EQ(strip.GetSize(), (SIZE{24, 8}));
    CBitmap other;
    ASSERT_TRUE(other.LoadBitmap(65501, L"PlatformTest2"));
    EXPECT_EQ(other.GetSize(), (SIZE{16, 8}));
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(4242));
    EXPECT_TRUE(missing.IsNull());
}

TEST(ImageTest, ALibrarysResourcesAreFoundFromItsLoadUntilItsUnload)
{
    // The test program's own resources leave the root and come back as a library's do when it
    // unloads and loads: every lookup sees the root as it is at that moment.
    auto listed = [](const wchar_t* pszModule)
    {
        const std::vector<std::wstring> aModules = GetResourceModules();
        return std::find(aModules.begin(), aModules.end(), pszModule) != aModules.end();
    };
    ASSERT_TRUE(listed(L"PlatformTest"));
    ASSERT_EQ(FindResource(L"bitmap", 65501), L":/res/PlatformTest/bitmap/65501.png");
    Q_CLEANUP_RESOURCE(TestResources);
    EXPECT_FALSE(listed(L"PlatformTest"));
    EXPECT_FALSE(listed(L"PlatformTest2"));
    EXPECT_TRUE(FindResource(L"bitmap", 65501).empty());
    Q_INIT_RESOURCE(TestResources);
    EXPECT_TRUE(listed(L"PlatformTest"));
    EXPECT_TRUE(listed(L"PlatformTest2"));
    EXPECT_EQ(FindResource(L"bitmap", 65503, L"PlatformTest"), L":/res/PlatformTest2/bitmap/65503.png");
}

namespace
{

// A numbered lookup as it is defined, one resource walk per name tried: the module asked for,
// then every module at the root in the order of their names, in each the pixel file of the
// number before its PNG file, and only files.
class CEntry : public QResource
{
public:
    using QResource::children;
    using QResource::isDir;
    using QResource::QResource;
};

std::wstring LookedUpOneByOne(const QString& sKind, UINT nID, const QString& sModule)
{
    std::vector<QString> aModules;
    if (!sModule.isEmpty())
        aModules.push_back(sModule);
    QStringList aRoot = CEntry(QStringLiteral(":/res")).children();
    aRoot.sort();
    for (const QString& sName : aRoot)
        if (sName != sModule && CEntry(QStringLiteral(":/res/") + sName).isDir())
            aModules.push_back(sName);
    for (const QString& sName : aModules)
        for (const char* pszSuffix : {".pix", ".png"})
        {
            const QString sPath = QStringLiteral(":/res/%1/%2/%3%4").arg(sName, sKind).arg(nID).arg(QLatin1String(pszSuffix));
            const CEntry entry(sPath);
            if (entry.isValid() && !entry.isDir())
                return FromQString(sPath);
        }
    return {};
}

} // namespace

TEST(ImageTest, NumberedLookupsTakeOnlyFilesNamedAsTheNumber)
{
    const struct
    {
        const wchar_t* pszKind;
        UINT nID;
        const wchar_t* pszModule;
        const wchar_t* pszFound;
    } aCases[] = {
        // "065507.png" is no spelling of 65507, nor a ".txt" a picture's.
        {L"bitmap", 65507, L"", L""},
        {L"bitmap", 65509, L"", L""},
        {L"bitmap", 65509, L"PlatformTest", L""},
        // A folder named as the picture is passed over for the next module's file.
        {L"icon", 65508, L"", L":/res/PlatformTest2/icon/65508.png"},
        {L"icon", 65508, L"PlatformTest", L":/res/PlatformTest2/icon/65508.png"},
        {L"bitmap", 65504, L"PlatformTest2", L":/res/PlatformTest/bitmap/65504.pix"},
        {L"bitmap", 65505, L"", L":/res/PlatformTest/bitmap/65505.pix"},
        {L"bitmap", 65503, L"", L":/res/PlatformTest2/bitmap/65503.png"},
        {L"bitmap", 6550, L"", L""},
        {L"bitmap", 655010, L"", L""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszKind << " " << c.nID << " in '" << c.pszModule << "'");
        EXPECT_EQ(FindResource(c.pszKind, c.nID, c.pszModule), c.pszFound);
        EXPECT_EQ(LookedUpOneByOne(QString::fromWCharArray(c.pszKind), c.nID, QString::fromWCharArray(c.pszModule)),
                  c.pszFound);
    }
}

// Lookups in any order while the test program's resources leave the root and come back (as a
// library's do when it unloads and loads): each answer is the one a lookup name by name gives
// at that moment, whatever the lookups before it learnt.
TEST(ImageTest, SeededLookupsAcrossLoadsAndUnloadsAnswerAsTheRootIsThen)
{
    for (const unsigned nSeed : {11u, 404u, 9090u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        const wchar_t* apKinds[] = {L"bitmap", L"icon", L"cursor"};
        const wchar_t* apModules[] = {L"", L"PlatformTest", L"PlatformTest2", L"NoSuchModule"};
        bool bLoaded = true;
        int nUnloaded = 0;
        int nFound = 0;
        for (int nStep = 0; nStep < 300; ++nStep)
        {
            if (Pick(0, 19) == 0)
            {
                if (bLoaded)
                    Q_CLEANUP_RESOURCE(TestResources);
                else
                    Q_INIT_RESOURCE(TestResources);
                bLoaded = !bLoaded;
                nUnloaded += bLoaded ? 0 : 1;
                continue;
            }
            const wchar_t* pszKind = apKinds[Pick(0, 2)];
            const UINT nID = static_cast<UINT>(Pick(0, 9) == 0 ? Pick(1, 9) : 65500 + Pick(0, 10));
            const wchar_t* pszModule = apModules[Pick(0, 3)];
            const std::wstring sFound = FindResource(pszKind, nID, pszModule);
            ASSERT_EQ(sFound, LookedUpOneByOne(QString::fromWCharArray(pszKind), nID, QString::fromWCharArray(pszModule)))
                << "step " << nStep << ": " << pszKind << " " << nID << " in '" << pszModule << "'";
            nFound += sFound.empty() ? 0 : 1;
        }
        if (!bLoaded)
            Q_INIT_RESOURCE(TestResources);
        EXPECT_GT(nUnloaded, 3);
        EXPECT_GT(nFound, 10);
    }
}

TEST(ImageTest, AStripWithAMaskColourBecomesTransparentImages)
{
    CImageList list;
    ASSERT_TRUE(list.Create(65501, 8, 4, kMagenta));
    ASSERT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.GetImageSize(), (SIZE{8, 8}));

    const QImage first = list.GetImage(0);
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0); // magenta frame
    EXPECT_EQ(qAlpha(first.pixel(7, 3)), 0);
    EXPECT_EQ(qAlpha(first.pixel(3, 3)), 255); // red inside
    EXPECT_EQ(Px(first, 3, 3), kRed);
    const QImage second = list.GetImage(1);
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
    EXPECT_EQ(Px(second, 1, 0), kGreen);

    // Drawn on green, the transparent pixels show the green.
    QImage canvas = Filled(30, 10, kGreen);
    {
        CImageDC dc(canvas);
        EXPECT_TRUE(list.Draw(&dc, 0, POINT{2, 1}, ILD_TRANSPARENT));
        EXPECT_TRUE(list.Draw(&dc, 2, POINT{12, 1}, ILD_NORMAL));
        EXPECT_FALSE(list.Draw(&dc, 3, POINT{0, 0}, ILD_NORMAL));
    }
    EXPECT_EQ(Px(canvas, 2, 1), kGreen);
    EXPECT_EQ(Px(canvas, 5, 4), kRed);
    EXPECT_EQ(Px(canvas, 12, 1), kBlue);
    EXPECT_EQ(Px(canvas, 20, 1), kGreen);

    // A background colour makes ILD_NORMAL opaque; ILD_MASK shows the shape.
    list.SetBkColor(kWhite);
    QImage masked = Filled(30, 10, kGreen);
    {
        CImageDC dc(masked);
        list.Draw(&dc, 0, POINT{0, 0}, ILD_NORMAL);
        list.Draw(&dc, 0, POINT{10, 0}, ILD_MASK);
    }
    EXPECT_EQ(Px(masked, 0, 0), kWhite);
    EXPECT_EQ(Px(masked, 3, 3), kRed);
    EXPECT_EQ(Px(masked, 10, 0), kWhite);
    EXPECT_EQ(Px(masked, 13, 3), RGB(0, 0, 0));

    // A strip narrower than one cell adds nothing.
    CImageList wide;
    ASSERT_TRUE(wide.Create(32, 8, ILC_COLOR32 | ILC_MASK, 0, 1));
    CBitmap strip;
    strip.LoadBitmap(65501);
    EXPECT_EQ(wide.Add(&strip, kMagenta), -1);
    EXPECT_FALSE(CImageList().Create(65501, 0, 1, kMagenta));
}

// A list made from a numbered strip reads the picture only when an image is first wanted: what
// is done with the list before then must come out as if it had been read at once.
TEST(ImageTest, AStripReadLaterGivesTheSameImagesAndIcons)
{
    HICON hFirst = nullptr;
    HICON hLast = nullptr;
    {
        CImageList list;
        ASSERT_TRUE(list.Create(65501, 8, 4, kMagenta));
        hFirst = list.ExtractIcon(0);
        hLast = list.ExtractIcon(2);
        EXPECT_EQ(list.ExtractIcon(3), nullptr);
    } // the list goes before its icons are looked at
    ASSERT_TRUE(IsIcon(hFirst));
    EXPECT_EQ(GetIconSize(hFirst), (SIZE{8, 8}));
    EXPECT_EQ(qAlpha(GetIconImage(hFirst).pixel(0, 0)), 0);
    EXPECT_EQ(Px(GetIconImage(hFirst), 3, 3), kRed);
    EXPECT_EQ(Px(GetIconImage(hLast), 4, 4), kBlue);
    EXPECT_TRUE(DestroyIcon(hFirst));
    EXPECT_TRUE(DestroyIcon(hLast));

    // An icon looked at before its list's images is cut from the strip alone; one looked at after
    // comes from the list's cut cells: each the same picture as the list's image.
    {
        CImageList list;
        ASSERT_TRUE(list.Create(65501, 8, 4, kMagenta));
        HICON hBefore = list.ExtractIcon(1);
        HICON hAfter = list.ExtractIcon(2);
        const QImage before = GetIconImage(hBefore);
        ASSERT_FALSE(before.isNull());
        const QImage listFirst = list.GetImage(1);
        EXPECT_EQ(before.convertToFormat(listFirst.format()), listFirst);
        const QImage listLast = list.GetImage(2);
        EXPECT_EQ(GetIconImage(hAfter).convertToFormat(listLast.format()), listLast);
        EXPECT_EQ(qAlpha(before.pixel(0, 0)), 0);
        EXPECT_TRUE(DestroyIcon(hBefore));
        EXPECT_TRUE(DestroyIcon(hAfter));
    }

    // Images added or removed before the strip was read keep their places after its images.
    CImageList list;
    ASSERT_TRUE(list.Create(65501, 8, 4, kMagenta));
    CBitmap other;
    ASSERT_TRUE(other.LoadBitmap(65501, L"PlatformTest2"));
    EXPECT_EQ(list.Add(&other, kMagenta), 3);
    EXPECT_EQ(list.GetImageCount(), 5);
    EXPECT_EQ(Px(list.GetImage(2), 4, 4), kBlue);
    CImageList removed;
    ASSERT_TRUE(removed.Create(65501, 8, 4, kMagenta));
    EXPECT_TRUE(removed.Remove(0));
    ASSERT_EQ(removed.GetImageCount(), 2);
    EXPECT_EQ(Px(removed.GetImage(1), 4, 4), kBlue);
}

namespace
{

// A numbered bitmap read at once (its pixels looked at), as every loaded bitmap was.
CBitmap ReadBitmap(UINT nID, const wchar_t* pszModule)
{
    CBitmap bitmap;
    if (bitmap.LoadBitmap(nID, pszModule))
        bitmap.GetImage();
    return bitmap;
}

// What a list draws of its image at its own size, on grey (transparent pixels show the grey).
QImage Drawn(const CImageList& list, int nImage)
{
    const SIZE size = list.GetImageSize();
    QImage canvas = Filled(size.cx + 2, size.cy + 2, RGB(128, 128, 128));
    {
        CImageDC dc(canvas);
        list.Draw(&dc, nImage, POINT{1, 1}, ILD_TRANSPARENT);
    }
    return canvas;
}

// Everything the two lists give of their images is the same picture.
void ExpectSameImages(const CImageList& read, const CImageList& later)
{
    ASSERT_EQ(later.GetImageCount(), read.GetImageCount());
    for (int i = 0; i < read.GetImageCount(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "image " << i);
        // The icon first, while the image may still wait to be read.
        HICON hLater = later.ExtractIcon(i);
        HICON hRead = read.ExtractIcon(i);
        EXPECT_EQ(GetIconImage(hLater), GetIconImage(hRead));
        EXPECT_TRUE(DestroyIcon(hLater));
        EXPECT_TRUE(DestroyIcon(hRead));
        EXPECT_EQ(Drawn(later, i), Drawn(read, i));
        EXPECT_EQ(later.GetImage(i), read.GetImage(i));
    }
}

} // namespace

// A bitmap loaded and put into a list before anything looked at its pixels is read when the
// list's image is wanted: the images, the icons taken from them (and the icons' images put into
// other lists) and what is drawn are those of the bitmap read at once.
TEST(ImageTest, ABitmapAddedToAListBeforeItIsReadGivesTheSamePictures)
{
    const struct
    {
        UINT nID;
        const wchar_t* pszModule;
        COLORREF crMask;
        int cx;
        int cy;
    } aCases[] = {
        {65501, L"PlatformTest", kMagenta, 8, 8},  // three cells, a mask colour
        {65501, L"PlatformTest", CLR_NONE, 8, 8},  // no mask
        {65501, L"PlatformTest", kMagenta, 8, 6},  // a list lower than the picture
        {65501, L"PlatformTest", kMagenta, 12, 10}, // cells wider and higher than the picture's
        {65501, L"PlatformTest2", kMagenta, 8, 8}, // the same number in the other module
        {65504, L"PlatformTest", kMagenta, 8, 8},  // a pixel file with half-transparent pixels
        {65505, L"PlatformTest", kRed, 2, 2},      // a pixel file without alpha
        {65501, L"PlatformTest", kMagenta, 32, 8}, // narrower than a cell: nothing added
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nID << " in " << QString::fromWCharArray(c.pszModule).toStdString()
                                        << ", cells " << c.cx << "x" << c.cy);
        CImageList read;
        CImageList later;
        ASSERT_TRUE(read.Create(c.cx, c.cy, ILC_COLOR32 | ILC_MASK, 0, 4));
        ASSERT_TRUE(later.Create(c.cx, c.cy, ILC_COLOR32 | ILC_MASK, 0, 4));
        CBitmap readBitmap = ReadBitmap(c.nID, c.pszModule);
        CBitmap laterBitmap;
        ASSERT_TRUE(laterBitmap.LoadBitmap(c.nID, c.pszModule));
        EXPECT_EQ(laterBitmap.GetSize(), readBitmap.GetSize());
        EXPECT_EQ(later.Add(&laterBitmap, c.crMask), read.Add(&readBitmap, c.crMask));
        ExpectSameImages(read, later);

        // Icons of images not read yet, put into lists of the same size and of another size.
        for (const SIZE size : {SIZE{c.cx, c.cy}, SIZE{16, 16}})
        {
            CImageList readIcons;
            CImageList laterIcons;
            ASSERT_TRUE(readIcons.Create(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 0, 4));
            ASSERT_TRUE(laterIcons.Create(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 0, 4));
            CImageList fresh;
            ASSERT_TRUE(fresh.Create(c.cx, c.cy, ILC_COLOR32 | ILC_MASK, 0, 4));
            CBitmap freshBitmap;
            ASSERT_TRUE(freshBitmap.LoadBitmap(c.nID, c.pszModule));
            fresh.Add(&freshBitmap, c.crMask);
            for (int i = fresh.GetImageCount() - 1; i >= 0; --i)
            {
                HICON hLater = fresh.ExtractIcon(i);
                HICON hRead = read.ExtractIcon(i);
                EXPECT_EQ(laterIcons.Add(hLater), readIcons.Add(hRead));
                EXPECT_TRUE(DestroyIcon(hLater)); // the list keeps what it took
                EXPECT_TRUE(DestroyIcon(hRead));
            }
            ExpectSameImages(readIcons, laterIcons);
        }
    }
}

// Lists fed bitmaps read at once and bitmaps read later go through the same seeded sequences of
// additions, removals, replacements, copies of one list into another, icons and drawing: at
// every step each gives the same pictures as its twin.
TEST(ImageTest, SeededListSequencesGiveTheSamePicturesWhenBitmapsAreReadLater)
{
    const struct
    {
        UINT nID;
        const wchar_t* pszModule;
        COLORREF crMask;
    } aSources[] = {
        {65501, L"PlatformTest", kMagenta}, {65501, L"PlatformTest2", kMagenta}, {65503, L"PlatformTest2", CLR_NONE},
        {65504, L"PlatformTest", kMagenta}, {65501, L"PlatformTest", CLR_NONE},
    };
    for (const unsigned nSeed : {3u, 77u, 2024u, 50505u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        CImageList aRead[2];
        CImageList aLater[2];
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_TRUE(aRead[k].Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 4));
            ASSERT_TRUE(aLater[k].Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 4));
        }
        for (int nStep = 0; nStep < 120; ++nStep)
        {
            SCOPED_TRACE(testing::Message() << "step " << nStep);
            const int k = Pick(0, 1);
            CImageList& read = aRead[k];
            CImageList& later = aLater[k];
            const int nCount = read.GetImageCount();
            const int nAt = nCount > 0 ? Pick(0, nCount - 1) : 0;
            switch (Pick(0, 7))
            {
            case 0:
            case 1:
            {
                const auto& source = aSources[std::size_t(Pick(0, int(std::size(aSources)) - 1))];
                CBitmap readBitmap = ReadBitmap(source.nID, source.pszModule);
                CBitmap laterBitmap;
                ASSERT_TRUE(laterBitmap.LoadBitmap(source.nID, source.pszModule));
                ASSERT_EQ(later.Add(&laterBitmap, source.crMask), read.Add(&readBitmap, source.crMask));
                break;
            }
            case 2:
            {
                const int nRemoved = nCount > 0 && Pick(0, 9) == 0 ? -1 : nAt;
                ASSERT_EQ(later.Remove(nRemoved), read.Remove(nRemoved));
                break;
            }
            case 3:
            {
                HICON hIcon = LoadIcon(65502);
                ASSERT_EQ(later.Replace(nAt, hIcon), read.Replace(nAt, hIcon));
                break;
            }
            case 4:
                ASSERT_EQ(later.Add(aLater[1 - k]), read.Add(aRead[1 - k]));
                break;
            case 5:
            {
                // An icon of the other list's image comes into this one.
                const int nOther = aRead[1 - k].GetImageCount();
                if (nOther == 0)
                    break;
                const int nImage = Pick(0, nOther - 1);
                HICON hLater = aLater[1 - k].ExtractIcon(nImage);
                HICON hRead = aRead[1 - k].ExtractIcon(nImage);
                ASSERT_EQ(later.Add(hLater), read.Add(hRead));
                DestroyIcon(hLater);
                DestroyIcon(hRead);
                break;
            }
            default:
                if (nCount > 0)
                {
                    ASSERT_EQ(Drawn(later, nAt), Drawn(read, nAt));
                }
                break;
            }
            ASSERT_EQ(later.GetImageCount(), read.GetImageCount());
        }
        for (int k = 0; k < 2; ++k)
            ExpectSameImages(aRead[k], aLater[k]);
    }
}

// A bitmap read after it went into a list is its own: drawing into it changes neither the list's
// images nor those of another bitmap of the resource.
TEST(ImageTest, ABitmapDrawnIntoAfterItWentIntoAListLeavesTheListAlone)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 4));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(65501, L"PlatformTest"));
    ASSERT_EQ(list.Add(&bitmap, CLR_NONE), 0);
    {
        CImageDC dc(*bitmap.GetImage());
        dc.FillSolidRect(RECT{0, 0, 24, 8}, kWhite);
    }
    EXPECT_EQ(Px(*bitmap.GetImage(), 3, 3), kWhite);
    EXPECT_EQ(Px(list.GetImage(0), 3, 3), kRed);
    EXPECT_EQ(Px(list.GetImage(2), 3, 3), kBlue);
    CBitmap other = ReadBitmap(65501, L"PlatformTest");
    EXPECT_EQ(Px(*other.GetImage(), 3, 3), kRed);

    // Read before it went in, the bitmap's drawing is what the list takes.
    CImageList drawn;
    ASSERT_TRUE(drawn.Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 4));
    ASSERT_EQ(drawn.Add(&bitmap, CLR_NONE), 0);
    EXPECT_EQ(Px(drawn.GetImage(0), 3, 3), kWhite);
}

TEST(ImageTest, PixelFilesComeBeforeAPngOfTheNumberAndReadAsStored)
{
    EXPECT_EQ(FindResource(L"bitmap", 65504), L":/res/PlatformTest/bitmap/65504.pix");
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(65504));
    EXPECT_EQ(bitmap.GetSize(), (SIZE{16, 8}));
    EXPECT_EQ(bitmap.GetImage()->pixelColor(12, 4), QColor(0, 0, 255, 128));

    // A compiled-in picture is read without a copy, over the resource's own bytes: drawing into
    // the bitmap changes the bitmap, never those bytes, which the next load reads again.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        CBitmap opaque;
        ASSERT_TRUE(opaque.LoadBitmap(65505));
        ASSERT_EQ(opaque.GetSize(), (SIZE{4, 2}));
        EXPECT_EQ(Px(*opaque.GetImage(), 0, 0), kRed) << nPass;
        EXPECT_EQ(Px(*opaque.GetImage(), 3, 1), RGB(0, 255, 0)) << nPass;
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap* pOld = dc.SelectObject(&opaque);
        dc.FillSolidRect(0, 0, 4, 2, RGB(0, 0, 255));
        dc.SelectObject(pOld);
        EXPECT_EQ(Px(*opaque.GetImage(), 0, 0), RGB(0, 0, 255)) << nPass;
    }

    // Read lazily as a strip: the header gives the count, the mask colour still counts.
    CImageList list;
    ASSERT_TRUE(list.Create(65504, 8, 4, kMagenta));
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(qAlpha(list.GetImage(0).pixel(0, 0)), 0);
    EXPECT_EQ(Px(list.GetImage(0), 3, 3), kRed);
    EXPECT_EQ(list.GetImage(1).pixelColor(3, 3), QColor(0, 0, 255, 128));
}

TEST(ImageTest, PixelFilesKeepEveryStoredFormatAndRefuseDamagedBytes)
{
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(QColor(10, 20, 30, 40));
    argb.setPixelColor(2, 1, QColor(200, 0, 0, 255));
    for (const QImage::Format eFormat :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
    {
        const QImage image = argb.convertToFormat(eFormat);
        EXPECT_EQ(PixelFile::Decode(PixelFile::Encode(image)), image) << eFormat;
    }
    // Other formats are stored as ARGB32.
    const QImage rgb888 = argb.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(PixelFile::Decode(PixelFile::Encode(rgb888)), rgb888.convertToFormat(QImage::Format_ARGB32));

    const QByteArray good = PixelFile::Encode(argb);
    auto with = [&good](int nAt, std::uint32_t nValue)
    {
        QByteArray bytes = good;
        std::memcpy(bytes.data() + nAt, &nValue, 4);
        return bytes;
    };
    const struct
    {
        const char* pszWhat;
        QByteArray bytes;
    } aDamaged[] = {
        {"cut short", good.left(good.size() - 1)},
        {"too long", good + QByteArray(1, '\0')},
        {"header only", good.left(PixelFile::kHeaderSize)},
        {"no header", good.left(10)},
        {"another magic", QByteArray("QMPIXEX") + good.mid(7)},
        {"no width", with(8, 0)},
        {"huge height", with(12, 1u << 20)},
        {"16-bit format", with(16, std::uint32_t(QImage::Format_RGB16))},
        {"no format", with(16, 0)},
    };
    for (const auto& c : aDamaged)
    {
        EXPECT_TRUE(PixelFile::Decode(c.bytes).isNull()) << c.pszWhat;
        EXPECT_TRUE(PixelFile::View(c.bytes).isNull()) << c.pszWhat;
    }
    // Seen over its bytes, the picture is the one decoded; the bytes stay as they were when the
    // view is drawn on.
    QImage view = PixelFile::View(good);
    EXPECT_EQ(view, PixelFile::Decode(good));
    view.fill(Qt::black);
    EXPECT_EQ(PixelFile::Decode(good), argb);

    // Read from a file, a damaged one fails with a reason and leaves the bitmap as it was.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sPath = dir.filePath(QStringLiteral("strip.pix"));
    ASSERT_TRUE(WriteBytes(sPath, good));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(FromQString(sPath)));
    EXPECT_EQ(bitmap.GetImage()->pixelColor(2, 1), QColor(200, 0, 0));
    ASSERT_TRUE(WriteBytes(sPath, good.left(30)));
    std::wstring sError;
    EXPECT_FALSE(bitmap.LoadFromFile(FromQString(sPath), &sError));
    EXPECT_NE(sError.find(L"pixel file"), std::wstring::npos);
    EXPECT_EQ(bitmap.GetSize(), (SIZE{3, 2}));
}

TEST(ImageTest, FlatDrawingsAreKeptAsTheirRunsAndDamagedRunsAreRefused)
{
    // A flat drawing: long stretches of a few colours, running on from one row into the next,
    // with one pixel of its own at the end of a row and at the very end.
    QImage flat(40, 6, QImage::Format_RGB32);
    flat.fill(QColor(30, 60, 90));
    for (int x = 10; x < 40; ++x)
        flat.setPixelColor(x, 2, QColor(255, 255, 255));
    for (int x = 0; x < 20; ++x)
        flat.setPixelColor(x, 3, QColor(255, 255, 255));
    flat.setPixelColor(39, 0, QColor(1, 2, 3));
    flat.setPixelColor(39, 5, QColor(4, 5, 6));
    for (const QImage::Format eFormat :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
    {
        const QImage image = flat.convertToFormat(eFormat);
        const QByteArray runs = PixelFile::EncodeRuns(image);
        EXPECT_EQ(PixelFile::Decode(runs), image) << eFormat;
        EXPECT_EQ(PixelFile::View(runs), image) << eFormat;
        EXPECT_EQ(PixelFile::Decode(PixelFile::EncodeDrawing(image)), image) << eFormat;
        EXPECT_EQ(PixelFile::EncodeDrawing(image), runs) << eFormat;
    }
    // A picture without long stretches stays plain: its runs would be larger, not smaller.
    QImage detailed(16, 4, QImage::Format_ARGB32);
    for (int y = 0; y < detailed.height(); ++y)
        for (int x = 0; x < detailed.width(); ++x)
            detailed.setPixel(x, y, qRgba(x * 16, y * 60, (x * y) % 256, 255));
    EXPECT_EQ(PixelFile::EncodeDrawing(detailed), PixelFile::Encode(detailed));
    EXPECT_EQ(PixelFile::Decode(PixelFile::EncodeRuns(detailed)), detailed);

    const QByteArray good = PixelFile::EncodeRuns(flat);
    const auto header = PixelFile::ReadHeader(good);
    ASSERT_TRUE(header.has_value());
    EXPECT_TRUE(header->bRuns);
    EXPECT_EQ(header->nWidth, 40);
    EXPECT_EQ(header->nHeight, 6);
    auto withCount = [&good](int nRun, std::uint32_t nCount)
    {
        QByteArray bytes = good;
        std::memcpy(bytes.data() + PixelFile::kHeaderSize + nRun * 8, &nCount, 4);
        return bytes;
    };
    std::uint32_t nFirst = 0;
    std::memcpy(&nFirst, good.constData() + PixelFile::kHeaderSize, 4);
    const struct
    {
        const char* pszWhat;
        QByteArray bytes;
    } aDamaged[] = {
        {"a cut pair", good.left(good.size() - 4)},
        {"a run missing", good.left(good.size() - 8)},
        {"a run too many", good + good.right(8)},
        {"no runs", good.left(PixelFile::kHeaderSize)},
        {"a count of zero", withCount(0, 0)},
        {"one pixel too many", withCount(0, nFirst + 1)},
        {"one pixel too few", withCount(0, nFirst - 1)},
        {"a count past the picture", withCount(0, 0xFFFFFFFFu)},
    };
    for (const auto& c : aDamaged)
    {
        EXPECT_TRUE(PixelFile::Decode(c.bytes).isNull()) << c.pszWhat;
        EXPECT_TRUE(PixelFile::View(c.bytes).isNull()) << c.pszWhat;
    }

    // Read from a file like a plain one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sPath = dir.filePath(QStringLiteral("drawing.pix"));
    ASSERT_TRUE(WriteBytes(sPath, good));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(FromQString(sPath)));
    EXPECT_EQ(bitmap.GetImage()->convertToFormat(QImage::Format_RGB32), flat);
}

TEST(ImageTest, IconsComeOutOfImageListsAndAreFreedOnce)
{
    CImageList list;
    ASSERT_TRUE(list.Create(65501, 8, 4, kMagenta));
    EXPECT_EQ(list.ExtractIcon(3), nullptr);
    EXPECT_EQ(list.ExtractIcon(-1), nullptr);
    HICON hIcon = list.ExtractIcon(2);
    ASSERT_NE(hIcon, nullptr);
    EXPECT_TRUE(IsIcon(hIcon));
    EXPECT_EQ(GetIconSize(hIcon), (SIZE{8, 8}));
    EXPECT_EQ(Px(GetIconImage(hIcon), 4, 4), kBlue);

    // Into another list at its size, and drawn directly.
    CImageList big;
    ASSERT_TRUE(big.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(big.Add(hIcon), 0);
    EXPECT_EQ(big.GetImage(0).size(), QSize(16, 16));
    EXPECT_EQ(big.Replace(0, hIcon), 0);
    EXPECT_EQ(big.Replace(5, hIcon), -1);
    EXPECT_EQ(big.Replace(-1, hIcon), 1);
    QImage canvas = Filled(20, 20, kWhite);
    {
        CImageDC dc(canvas);
        EXPECT_TRUE(dc.DrawIcon(4, 4, hIcon));
    }
    EXPECT_EQ(Px(canvas, 4, 4), kBlue);
    EXPECT_EQ(Px(canvas, 12, 12), kWhite);

    HICON hCopy = CopyIcon(hIcon);
    EXPECT_NE(hCopy, hIcon);
    EXPECT_TRUE(DestroyIcon(hIcon));
    EXPECT_FALSE(IsIcon(hIcon));
    EXPECT_FALSE(DestroyIcon(hIcon));
    EXPECT_EQ(GetIconSize(hIcon), (SIZE{}));
    EXPECT_EQ(big.Add(hIcon), -1);
    EXPECT_TRUE(IsIcon(hCopy));
    EXPECT_TRUE(DestroyIcon(hCopy));

    EXPECT_TRUE(big.Remove(0));
    EXPECT_EQ(big.GetImageCount(), 1);
    EXPECT_FALSE(big.Remove(1));
    EXPECT_TRUE(big.Remove(-1));
    EXPECT_EQ(big.GetImageCount(), 0);

    // A loaded icon is shared, as on Windows.
    HICON hLoaded = LoadIcon(65502);
    ASSERT_NE(hLoaded, nullptr);
    EXPECT_EQ(LoadIcon(65502), hLoaded);
    EXPECT_EQ(GetIconSize(hLoaded), (SIZE{16, 16}));
    EXPECT_EQ(qAlpha(GetIconImage(hLoaded).pixel(1, 1)), 0);
    EXPECT_EQ(LoadIcon(4242), nullptr);
}

TEST(ImageTest, AMaskBitmapMarksTransparentPixelsWhite)
{
    CBitmap image;
    ASSERT_TRUE(image.CreateFromImage(Filled(8, 4, kRed)));
    QImage maskPixels = Filled(8, 4, RGB(0, 0, 0));
    maskPixels.setPixel(2, 1, qRgb(255, 255, 255));
    CBitmap mask;
    ASSERT_TRUE(mask.CreateFromImage(maskPixels));
    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2));
    EXPECT_EQ(list.Add(&image, &mask), 0);
    ASSERT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(qAlpha(list.GetImage(0).pixel(2, 1)), 0);
    EXPECT_EQ(qAlpha(list.GetImage(0).pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(list.GetImage(1).pixel(2, 1)), 255);

    CBitmap blue;
    blue.CreateFromImage(Filled(4, 4, kBlue));
    EXPECT_TRUE(list.Replace(1, &blue, nullptr));
    EXPECT_EQ(Px(list.GetImage(1), 0, 0), kBlue);
    EXPECT_FALSE(list.Replace(2, &blue, nullptr));
}

TEST(ImageTest, PictureFilesLoadIntoBitmapsAndFailuresSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture = Filled(12, 6, RGB(200, 40, 40));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    // The toolkit writes no GIF: this one is the same picture made by hand (two colours,
    // uncompressed codes).
    static const char aGif[] =
        "GIF89a\x0c\x00\x06\x00\x80\x00\x00\xc8\x28\x28\x00\x00\x00\x2c\x00\x00\x00\x00\x0c\x00\x06"
        "\x00\x00\x02\x29\x0c\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02"
        "\x04\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20"
        "\x50\x00\x3b";
    for (const char* pszFormat : {"png", "bmp", "jpg", "gif"})
    {
        const QString sPath = dir.filePath(QStringLiteral("picture.") + QLatin1String(pszFormat));
        if (QLatin1String(pszFormat) == QLatin1String("gif"))
        {
            QFile gif(sPath);
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            gif.write(aGif, sizeof(aGif) - 1);
        }
        else
            ASSERT_TRUE(picture.save(sPath, pszFormat)) << pszFormat;
        CBitmap bitmap;
        std::wstring sError;
        ASSERT_TRUE(bitmap.LoadFromFile(FromQString(sPath), &sError)) << pszFormat;
        EXPECT_TRUE(sError.empty());
        EXPECT_EQ(bitmap.GetSize(), (SIZE{12, 6})) << pszFormat;
        const QColor c = bitmap.GetImage()->pixelColor(8, 3);
        EXPECT_NEAR(c.red(), 200, 12) << pszFormat;
        EXPECT_NEAR(c.green(), 40, 12) << pszFormat;
        BITMAP bm;
        ASSERT_NE(bitmap.GetBitmap(&bm), 0);
        EXPECT_EQ(bm.bmWidth, 12);
        EXPECT_EQ(bm.bmBitsPixel, 32);
    }

    CBitmap kept;
    ASSERT_TRUE(kept.CreateFromImage(picture));
    const void* pBefore = kept.GetSafeHandle();
    std::wstring sError;
    const std::wstring sMissing = FromQString(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(kept.LoadFromFile(sMissing, &sError));
    EXPECT_NE(sError.find(sMissing), std::wstring::npos);
    EXPECT_EQ(kept.GetSafeHandle(), pBefore); // unchanged

    const QString sGarbage = dir.filePath(QStringLiteral("garbage.png"));
    QFile garbage(sGarbage);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("\x89PNG\r\n\x1a\n not really a picture", 30));
    garbage.close();
    sError.clear();
    EXPECT_FALSE(kept.LoadFromFile(FromQString(sGarbage), &sError));
    EXPECT_FALSE(sError.empty());
    EXPECT_EQ(kept.GetSize(), (SIZE{12, 6}));
    EXPECT_FALSE(kept.LoadFromFile(FromQString(dir.path()))); // a folder
}

TEST(ImageTest, BitmapCopiesShareThePixelsAMemoryContextDrawsInto)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 10, 10));
    EXPECT_FALSE(CBitmap().CreateCompatibleBitmap(nullptr, 0, 10));
    CBitmap copy = bitmap;
    EXPECT_EQ(copy.GetSafeHandle(), bitmap.GetSafeHandle());
    {
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
        CBitmap* pOld = mem.SelectObject(&bitmap);
        mem.FillSolidRect(RECT{0, 0, 5, 5}, kGreen);
        mem.SelectObject(pOld);
    }
    EXPECT_EQ(Px(*copy.GetImage(), 2, 2), kGreen);
    EXPECT_EQ(Px(*copy.GetImage(), 7, 7), RGB(0, 0, 0));

    // An image list keeps its own pixels: later drawing into the bitmap leaves it alone.
    CImageList list;
    ASSERT_TRUE(list.Create(10, 10, ILC_COLOR32, 1, 1));
    ASSERT_EQ(list.Add(&bitmap, CLR_NONE), 0);
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        mem.SelectObject(&bitmap);
        mem.FillSolidRect(RECT{0, 0, 10, 10}, kRed);
    }
    EXPECT_EQ(Px(list.GetImage(0), 2, 2), kGreen);
    EXPECT_EQ(Px(*bitmap.GetImage(), 2, 2), kRed);
}
