// The picture loader on real files of each format it is asked to show, and the
// inputs it must refuse: addresses and pictures too large to decode.
#include "Lib/controls/PictureLoader.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/QtConvert.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Win;

namespace
{

// Qt reads GIF but does not write it, so the test writes its own: a w x h picture whose
// pixels are palette indexes, as raw LZW codes (a clear code before every second pixel keeps
// every code three bits wide, which any reader accepts).
QByteArray MakeGif(int nWidth, int nHeight, const std::vector<int>& aPixels)
{
    QByteArray gif("GIF89a");
    auto put16 = [&](int n)
    {
        gif.append(char(n & 0xFF));
        gif.append(char((n >> 8) & 0xFF));
    };
    put16(nWidth);
    put16(nHeight);
    gif.append(char(0x91)); // a global table of 4 colours
    gif.append(char(0));
    gif.append(char(0));
    const unsigned char aPalette[12] = {255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0};
    gif.append(reinterpret_cast<const char*>(aPalette), 12);
    gif.append(char(0x2C));
    put16(0);
    put16(0);
    put16(nWidth);
    put16(nHeight);
    gif.append(char(0));
    gif.append(char(2)); // minimum code size

    std::vector<int> aCodes;
    for (std::size_t i = 0; i < aPixels.size(); ++i)
    {
        if (i % 2 == 0)
            aCodes.push_back(4); // clear
        aCodes.push_back(aPixels[i]);
    }
    aCodes.push_back(5); // end of information
    QByteArray data;
    unsigned nBits = 0, nCount = 0;
    for (const int nCode : aCodes)
    {
        nBits |= unsigned(nCode) << nCount;
        nCount += 3;
        while (nCount >= 8)
        {
            data.append(char(nBits & 0xFF));
            nBits >>= 8;
            nCount -= 8;
        }
    }
    if (nCount > 0)
        data.append(char(nBits & 0xFF));
    gif.append(char(data.size()));
    gif.append(data);
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

class PictureLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::wstring PathOf(const QString& sName) const { return FromQString(m_dir.filePath(sName)); }

    // A picture of the size, red with a blue top-left pixel, saved in the format.
    std::wstring Save(const QString& sName, int nWidth, int nHeight, const char* pszFormat)
    {
        QImage image(nWidth, nHeight, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 0));
        image.setPixelColor(0, 0, QColor(0, 0, 255));
        EXPECT_TRUE(image.save(m_dir.filePath(sName), pszFormat));
        return PathOf(sName);
    }

    std::wstring Write(const QString& sName, const QByteArray& data)
    {
        QFile file(m_dir.filePath(sName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return PathOf(sName);
    }

    QTemporaryDir m_dir;
};

// An image context of the resolution: GetDeviceCaps(LOGPIXELSX) answers nDpi.
struct SDpiSurface
{
    QImage image;
    CImageDC dc;
    SDpiSurface(int nDpi, int nWidth = 40, int nHeight = 40)
        : image(MakeImage(nDpi, nWidth, nHeight)), dc(image)
    {
    }
    static QImage MakeImage(int nDpi, int nWidth, int nHeight)
    {
        QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        image.setDotsPerMeterX(int(nDpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(nDpi / 0.0254 + 0.5));
        return image;
    }
};

} // namespace

TEST_F(PictureLoaderTest, EveryFormatLoadsWithItsSizeAt96Dpi)
{
    struct SFixture
    {
        std::wstring sPath;
        SIZE size;
    };
    const std::vector<SFixture> aFixtures = {
        {Save(QStringLiteral("a.png"), 5, 3, "PNG"), {5, 3}},
        {Save(QStringLiteral("b.jpg"), 7, 4, "JPEG"), {7, 4}},
        {Save(QStringLiteral("c.bmp"), 6, 2, "BMP"), {6, 2}},
        {Write(QStringLiteral("d.gif"), MakeGif(3, 2, {1, 0, 0, 0, 0, 0})), {3, 2}},
    };
    SDpiSurface screen96(96);
    SDpiSurface printer192(192);
    for (const SFixture& f : aFixtures)
    {
        CPictureLoader loader;
        ASSERT_TRUE(loader.Load(f.sPath)) << ToQString(loader.GetLastError()).toStdString();
        EXPECT_TRUE(loader.GetLastError().empty());
        EXPECT_EQ(loader.GetSize(&screen96.dc), f.size) << ToQString(f.sPath).toStdString();
        EXPECT_EQ(loader.GetSize(&printer192.dc), (SIZE{f.size.cx * 2, f.size.cy * 2}));
    }
}

TEST_F(PictureLoaderTest, RendersWholeAtNaturalSizeOrScaled)
{
    CPictureLoader loader;
    ASSERT_TRUE(loader.Load(Write(QStringLiteral("p.gif"), MakeGif(3, 2, {1, 0, 0, 0, 0, 0}))));
    SDpiSurface surface(96);
    RECT rc{10, 10, 10, 10}; // empty: the natural size at its corner
    ASSERT_TRUE(loader.Render(&surface.dc, &rc));
    EXPECT_EQ(rc, (RECT{10, 10, 13, 12}));
    EXPECT_EQ(surface.image.pixelColor(10, 10), QColor(0, 0, 255));
    EXPECT_EQ(surface.image.pixelColor(12, 11), QColor(255, 0, 0));
    EXPECT_EQ(surface.image.pixelColor(13, 12), QColor(Qt::white));

    RECT rcBig{0, 20, 30, 40};
    ASSERT_TRUE(loader.Render(&surface.dc, &rcBig));
    EXPECT_EQ(surface.image.pixelColor(2, 22), QColor(0, 0, 255));
    EXPECT_EQ(surface.image.pixelColor(28, 38), QColor(255, 0, 0));
    EXPECT_EQ(surface.image.pixelColor(31, 38), QColor(Qt::white));
}

TEST_F(PictureLoaderTest, AddressesAreRefusedAndLocalFileAddressesRead)
{
    const std::wstring sPng = Save(QStringLiteral("local.png"), 4, 4, "PNG");
    for (const std::wstring& sAddress :
         {std::wstring(L"http://example.com/a.png"), std::wstring(L"https://example.com/a.png"),
          std::wstring(L"ftp://example.com/a.png"), std::wstring(L"HTTP://EXAMPLE.COM/A.PNG"),
          std::wstring(L"file://otherhost") + sPng, std::wstring(L"smb://server/share/a.png")})
    {
        CPictureLoader loader;
        EXPECT_FALSE(loader.Load(sAddress)) << ToQString(sAddress).toStdString();
        EXPECT_FALSE(loader.HasPicture());
        EXPECT_NE(loader.GetLastError().find(L"local files only"), std::wstring::npos);
        EXPECT_EQ(loader.GetSize(nullptr), (SIZE{0, 0}));
    }
    CPictureLoader loader;
    EXPECT_TRUE(loader.Load(L"file://" + sPng));
    EXPECT_TRUE(loader.HasPicture());
}

TEST_F(PictureLoaderTest, OversizedPicturesAreRefusedBeforeDecoding)
{
    // Too wide, and too many pixels although each side is allowed (6000 x 6000 would decode
    // to 144 MB). One-bit pictures keep the files themselves tiny.
    for (const QSize size : {QSize(CPictureLoader::MAX_SIDE + 1, 1), QSize(6000, 6000)})
    {
        QImage image(size, QImage::Format_Mono);
        image.fill(0);
        const QString sName = QStringLiteral("big%1.png").arg(size.width());
        ASSERT_TRUE(image.save(m_dir.filePath(sName), "PNG"));
        CPictureLoader loader;
        EXPECT_FALSE(loader.Load(PathOf(sName)));
        EXPECT_NE(loader.GetLastError().find(L"too large"), std::wstring::npos)
            << ToQString(loader.GetLastError()).toStdString();
    }
}

TEST_F(PictureLoaderTest, MissingOrBrokenFilesFailWithAReasonAndDropTheOldPicture)
{
    CPictureLoader loader;
    ASSERT_TRUE(loader.Load(Save(QStringLiteral("ok.png"), 2, 2, "PNG")));
    EXPECT_FALSE(loader.Load(PathOf(QStringLiteral("missing.png"))));
    EXPECT_FALSE(loader.HasPicture());
    EXPECT_NE(loader.GetLastError().find(L"does not exist"), std::wstring::npos);

    EXPECT_FALSE(loader.Load(Write(QStringLiteral("text.png"), "<?php echo 1;")));
    EXPECT_FALSE(loader.GetLastError().empty());
    EXPECT_FALSE(loader.Load(L""));
    SDpiSurface surface(96);
    RECT rc{};
    EXPECT_FALSE(loader.Render(&surface.dc, &rc));
}
