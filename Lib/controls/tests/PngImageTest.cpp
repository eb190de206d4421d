// The shared controls' picture: the PNG reader against fixtures written here with libpng, the
// scaling of a drawn PNG checked in pixels, the choice of reader by extension, and pictures on
// the web fetched once from a loopback server into the per-user cache.
#include "Lib/controls/PngImage.h"
#include "Lib/controls/Image.h"
#include "Lib/controls/tests/ControlsTestHost.h"
#include "Lib/controls/tests/PhpTestServer.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

#include <QImage>

#include <png.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Win;

namespace
{

// A PNG written by libpng: the given header fields and rows, optionally a palette and a tRNS chunk.
struct SPngSpec
{
    int nWidth = 2, nHeight = 1, nBitDepth = 8, nColorType = PNG_COLOR_TYPE_GRAY;
    std::vector<std::vector<std::uint8_t>> aRows;
    std::vector<png_color> aPalette;
    std::vector<std::uint8_t> aTransAlpha; // palette pictures
    bool bTransGrey = false;
    png_color_16 transColor{};
};

void AppendBytes(png_structp pPng, png_bytep pData, png_size_t nLength)
{
    static_cast<std::string*>(png_get_io_ptr(pPng))->append(reinterpret_cast<const char*>(pData), nLength);
}

std::string WritePng(const SPngSpec& spec)
{
    std::string out;
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
    if (setjmp(png_jmpbuf(pPng)))
    {
        png_destroy_write_struct(&pPng, &pInfo);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(pPng, &out, AppendBytes, nullptr);
    png_set_IHDR(pPng, pInfo, spec.nWidth, spec.nHeight, spec.nBitDepth, spec.nColorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.aPalette.empty())
        png_set_PLTE(pPng, pInfo, spec.aPalette.data(), int(spec.aPalette.size()));
    if (!spec.aTransAlpha.empty())
        png_set_tRNS(pPng, pInfo, spec.aTransAlpha.data(), int(spec.aTransAlpha.size()), nullptr);
    if (spec.bTransGrey)
        png_set_tRNS(pPng, pInfo, nullptr, 0, &spec.transColor);
    png_write_info(pPng, pInfo);
    for (const auto& row : spec.aRows)
        png_write_row(pPng, row.data());
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    return out;
}

// A plain RGB picture of one colour.
std::string SolidPng(int nWidth, int nHeight, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    SPngSpec spec;
    spec.nWidth = nWidth;
    spec.nHeight = nHeight;
    spec.nColorType = PNG_COLOR_TYPE_RGB;
    std::vector<std::uint8_t> row;
    for (int x = 0; x < nWidth; ++x)
        row.insert(row.end(), {r, g, b});
    spec.aRows.assign(std::size_t(nHeight), row);
    return WritePng(spec);
}

using Bgra = std::vector<std::uint8_t>;

} // namespace

TEST(PngImageTest, EveryColourTypeGivesBlueGreenRedAlphaByThePictureRules)
{
    struct SCase
    {
        const char* szWhat;
        SPngSpec spec;
        Bgra expected; // two pixels
    };
    SPngSpec grey;
    grey.aRows = {{10, 200}};
    SPngSpec greyTrns = grey;
    greyTrns.bTransGrey = true;
    greyTrns.transColor.gray = 200;
    SPngSpec greyAlpha;
    greyAlpha.nColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.aRows = {{10, 77, 200, 255}};
    SPngSpec palette;
    palette.nColorType = PNG_COLOR_TYPE_PALETTE;
    palette.aPalette = {png_color{255, 0, 0}, png_color{0, 128, 0}};
    palette.aTransAlpha = {128};
    palette.aRows = {{0, 1}};
    SPngSpec rgb;
    rgb.nColorType = PNG_COLOR_TYPE_RGB;
    rgb.aRows = {{1, 2, 3, 4, 5, 6}};
    SPngSpec rgba;
    rgba.nColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.aRows = {{1, 2, 3, 40, 5, 6, 7, 80}};
    SPngSpec rgb16;
    rgb16.nColorType = PNG_COLOR_TYPE_RGB;
    rgb16.nBitDepth = 16;
    rgb16.aRows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00}};
    SPngSpec grey1;
    grey1.nBitDepth = 1;
    grey1.aRows = {{0x80}}; // white, black
    const SCase aCases[] = {
        {"grey: alpha 0", grey, {10, 10, 10, 0, 200, 200, 200, 0}},
        {"grey with tRNS: the transparent grey gets alpha 0, the rest 255",
         greyTrns,
         {10, 10, 10, 255, 200, 200, 200, 0}},
        {"grey and alpha", greyAlpha, {10, 10, 10, 77, 200, 200, 200, 255}},
        {"palette with tRNS", palette, {0, 0, 255, 128, 0, 128, 0, 255}},
        {"RGB: alpha 0", rgb, {3, 2, 1, 0, 6, 5, 4, 0}},
        {"RGBA", rgba, {3, 2, 1, 40, 7, 6, 5, 80}},
        {"16-bit RGB: the high bytes", rgb16, {0x9A, 0x56, 0x12, 0, 0x80, 0x00, 0xFF, 0}},
        {"1-bit grey: expanded to 8 bits", grey1, {255, 255, 255, 0, 0, 0, 0, 0}},
    };
    for (const SCase& c : aCases)
    {
        Controls::PngImage png;
        ASSERT_TRUE(png.LoadFromMemory(WritePng(c.spec))) << c.szWhat << ": " << ToUtf8(png.GetError());
        EXPECT_TRUE(png.IsValid()) << c.szWhat;
        EXPECT_EQ(png.GetWidth(), 2) << c.szWhat;
        EXPECT_EQ(png.GetHeight(), 1) << c.szWhat;
        EXPECT_EQ(png.GetPixels(), c.expected) << c.szWhat;
    }
}

TEST(PngImageTest, FilesThatAreNoWholePngAreRefusedWithAReason)
{
    const std::string good = SolidPng(40, 30, 1, 2, 3);
    std::string badCrc = good;
    badCrc[good.size() / 2] ^= 0x55;
    SPngSpec huge;
    huge.nWidth = 20000;
    huge.nHeight = 2;
    struct SCase
    {
        const char* szWhat;
        std::string bytes;
    };
    const SCase aCases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a not a png at all"},
        {"the signature alone", good.substr(0, 8)},
        {"cut in its header", good.substr(0, 20)},
        {"cut in its pixels", good.substr(0, good.size() - 30)},
        {"a damaged byte", badCrc},
    };
    for (const SCase& c : aCases)
    {
        Controls::PngImage png;
        EXPECT_FALSE(png.LoadFromMemory(c.bytes)) << c.szWhat;
        EXPECT_FALSE(png.IsValid()) << c.szWhat;
        EXPECT_TRUE(png.GetPixels().empty()) << c.szWhat;
        EXPECT_FALSE(png.GetError().empty()) << c.szWhat;
    }
    // Wider than any picture shown here: refused from its header, before a row is decoded.
    std::string wide = good;
    const std::uint32_t nWide = 20000;
    for (int i = 0; i < 4; ++i)
        wide[16 + i] = char((nWide >> (24 - 8 * i)) & 0xFF);
    Controls::PngImage png;
    EXPECT_FALSE(png.LoadFromMemory(wide));
    EXPECT_TRUE(png.GetPixels().empty());
    // A missing file.
    EXPECT_FALSE(png.Load(L"/nonexistent/picture.png"));
    EXPECT_FALSE(png.GetError().empty());
}

namespace
{

// An offscreen 50 by 50 surface, white.
struct SSurface
{
    CBitmap bitmap;
    CDC dc;
    CBitmap* pOld = nullptr;
    SSurface(int cx, int cy)
    {
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, cx, cy));
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        pOld = dc.SelectObject(&bitmap);
        dc.FillSolidRect(RECT{0, 0, cx, cy}, RGB(255, 255, 255));
    }
    ~SSurface() { dc.SelectObject(pOld); }
};

Controls::CImage* NewImage()
{
    return new Controls::CImage;
}

} // namespace

TEST(PngImageTest, APngIsDrawnScaledByTheSmallerFactorAndTheExtensionChoosesTheReader)
{
    QM::Testing::CTempFolder folder("qm_png");
    const std::wstring sPng = folder.W() + L"/wide.png";
    WriteFileAtomic(sPng, SolidPng(200, 100, 255, 0, 0));
    Controls::CImage* pImage = NewImage();
    ASSERT_TRUE(pImage->Load(sPng)) << ToUtf8(pImage->GetLastError());
    EXPECT_EQ(pImage->GetKind(), Controls::CImage::kPng);
    EXPECT_TRUE(pImage->IsLoaded());
    EXPECT_EQ(pImage->GetSize(), (SIZE{200, 100}));
    EXPECT_EQ(pImage->GetPath(), sPng);
    {
        SSurface surface(50, 50);
        pImage->Draw(&surface.dc, RECT{0, 0, 50, 50});
        for (int y = 0; y < 50; y += 3)
            for (int x = 0; x < 50; x += 7)
                EXPECT_EQ(surface.dc.GetPixel(x, y), y < 25 ? RGB(255, 0, 0) : RGB(255, 255, 255))
                    << x << "," << y;
        EXPECT_EQ(surface.dc.GetPixel(49, 24), RGB(255, 0, 0));
        EXPECT_EQ(surface.dc.GetPixel(49, 25), RGB(255, 255, 255));
    }

    // A capital extension is not the PNG reader's: the picture loader reads it.
    const std::wstring sCaps = folder.W() + L"/CAPS.PNG";
    WriteFileAtomic(sCaps, SolidPng(8, 6, 0, 0, 255));
    ASSERT_TRUE(pImage->Load(sCaps));
    EXPECT_EQ(pImage->GetKind(), Controls::CImage::kPicture);
    EXPECT_EQ(pImage->GetSize(), (SIZE{8, 6}));

    // An icon answers 32 by 32.
    const std::wstring sIco = folder.W() + L"/site.ico";
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::darkGreen);
    ASSERT_TRUE(icon.save(QString::fromStdWString(sIco), "ICO"));
    ASSERT_TRUE(pImage->Load(sIco));
    EXPECT_EQ(pImage->GetKind(), Controls::CImage::kIcon);
    EXPECT_EQ(pImage->GetSize(), (SIZE{32, 32}));
    {
        SSurface surface(40, 40);
        pImage->Draw(&surface.dc, RECT{4, 4, 40, 40});
        EXPECT_EQ(surface.dc.GetPixel(20, 20), RGB(0, 128, 0));
        EXPECT_EQ(surface.dc.GetPixel(37, 37), RGB(255, 255, 255));
    }

    // A damaged PNG: no picture, and Unload forgets the one before.
    const std::wstring sBad = folder.W() + L"/bad.png";
    WriteFileAtomic(sBad, "\x89PNG\r\n\x1a\n garbage");
    EXPECT_FALSE(pImage->Load(sBad));
    EXPECT_FALSE(pImage->IsLoaded());
    EXPECT_FALSE(pImage->GetLastError().empty());
    ASSERT_TRUE(pImage->Load(sPng));
    pImage->Unload();
    EXPECT_FALSE(pImage->IsLoaded());
    pImage->Release();
}

namespace
{

class RemoteImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsUp());
        setenv("XDG_CACHE_HOME", m_cache.Path().c_str(), 1);
        m_server.Serve("site-a/logo.png", SolidPng(4, 4, 255, 0, 0));
        m_server.Serve("site-b/logo.png", SolidPng(6, 6, 0, 0, 255));
    }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

    // The files of the cache folder.
    std::vector<std::wstring> CacheFiles() const
    {
        std::vector<std::wstring> aNames;
        try
        {
            for (const SDirEntry& e : ListDirectory(Controls::CImage::GetCacheFolder()))
                aNames.push_back(e.sName);
        }
        catch (const std::exception&)
        {
        }
        return aNames;
    }
    static SIZE LoadedSize(Controls::CImage* pImage)
    {
        return pImage->IsLoaded() ? pImage->GetSize() : SIZE{-1, -1};
    }

    QM::Testing::CTempFolder m_cache{"qm_cache"};
    ControlsTest::CPhpTestServer m_server;
};

} // namespace

TEST_F(RemoteImageTest, AnAddressIsFetchedOnceAndTwoSitesNamesOfOneNameGetTwoFiles)
{
    Controls::CImage* pImage = NewImage();
    const std::wstring sA = m_server.Url("/site-a/logo.png");
    ASSERT_TRUE(pImage->Load(sA)) << ToUtf8(pImage->GetLastError());
    EXPECT_EQ(pImage->GetKind(), Controls::CImage::kPng);
    EXPECT_EQ(pImage->GetSize(), (SIZE{4, 4}));
    EXPECT_EQ(pImage->GetPath().rfind(Controls::CImage::GetCacheFolder(), 0), 0u);
    EXPECT_EQ(m_server.CountRequests("/site-a/logo.png"), 1);
    EXPECT_NE(m_server.Log().find("Quillmere /site-a/logo.png"), std::string::npos);

    // From the cache: no request reaches the server, whatever "#" part the address has.
    ASSERT_TRUE(pImage->Load(sA + L"#top"));
    EXPECT_EQ(m_server.CountRequests("/site-a/logo.png"), 1);

    // The same last part on another site is another picture.
    ASSERT_TRUE(pImage->Load(m_server.Url("/site-b/logo.png")));
    EXPECT_EQ(pImage->GetSize(), (SIZE{6, 6}));
    EXPECT_EQ(CacheFiles().size(), 2u);
    for (const std::wstring& sName : CacheFiles())
        EXPECT_EQ(sName.substr(sName.size() - 4), L".png");

    // A redirect is followed.
    ASSERT_TRUE(pImage->Load(m_server.Url("/redirect.png")));
    EXPECT_EQ(pImage->GetSize(), (SIZE{4, 4}));
    pImage->Release();
}

TEST_F(RemoteImageTest, FailedDownloadsLeaveNoFileAndRefusedNamesAreNeverRequested)
{
    struct SCase
    {
        const char* szWhat;
        std::string sPath;
        bool bRequested;
    };
    const SCase aCases[] = {
        {"a 404", "/missing.png", true},
        {"an answer said to be larger than any picture", "/huge.png", true},
        {"an answer cut short of its length", "/cut.png", true},
        {"a last part of dots only", "/pics/..", false},
        {"a last part with a colon", "/pics/a:b.png", false},
        {"no last part", "/pics/", false},
        {"an answer slower than the time-out", "/slow.png", true},
    };
    Controls::CImage* pImage = NewImage();
    pImage->SetDownloadTimeout(1000);
    for (const SCase& c : aCases)
    {
        const std::size_t nBefore = m_server.Log().size();
        EXPECT_FALSE(pImage->Load(m_server.Url(c.sPath))) << c.szWhat;
        EXPECT_FALSE(pImage->IsLoaded()) << c.szWhat;
        EXPECT_TRUE(CacheFiles().empty()) << c.szWhat;
        if (!c.bRequested)
        {
            EXPECT_EQ(m_server.Log().size(), nBefore) << c.szWhat;
        }
    }
    EXPECT_EQ(m_server.CountRequests("/missing.png"), 1) << m_server.Log();
    EXPECT_EQ(m_server.CountRequests("/slow.png"), 1);
    pImage->Release();
}

TEST_F(RemoteImageTest, TheWindowsRepaintWhileAPictureIsFetched)
{
    ControlsTest::SHostWindow host;
    CApp::PumpMessages(50);
    ControlsTest::CPaintCounter paints(host.wnd.GetWidget());
    // A repaint is due when the load starts; only the load's own wait can let it happen.
    host.wnd.Invalidate(false);
    Controls::CImage* pImage = NewImage();
    pImage->SetDownloadTimeout(1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pImage->Load(m_server.Url("/slow.png")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_GE(paints.m_nPaints, 1);
    pImage->Release();
}
