#include "Win/Gui/Image.h"

#include "Win/Color.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/PixelFile.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace Win
{

// ---- Numbered resources -------------------------------------------------------------

namespace
{

const QString kResourceRoot = QStringLiteral(":/res");

// The program's own pictures are pixel files (see PixelFile.h) where the build made them, PNG
// files otherwise; a number looks for the first, then the second.
const QString kPngSuffix = QStringLiteral(".png");

QString ResourcePath(const QString& sModule, const QString& sKind, UINT nID, const QString& sSuffix)
{
    return kResourceRoot + QLatin1Char('/') + sModule + QLatin1Char('/') + sKind + QLatin1Char('/') +
           QString::number(nID) + sSuffix;
}

// An entry of the compiled-in resource tree, asked for directly (QDir and QFile reach it through
// the file engines, which costs many times more; the program looks its pictures up as it starts).
class CResourceEntry : public QResource
{
public:
    using QResource::children;
    using QResource::isDir;
    using QResource::QResource;

    // (QResource::isFile is true of a missing entry.)
    bool IsFile() const { return isValid() && !isDir(); }
};

// The pixel formats the layer keeps images in: painted on directly and read pixel by pixel.
QImage::Format WorkFormat(const QImage& image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QImage ReadImage(const QString& sPath, QString* pError)
{
    if (sPath.endsWith(PixelFile::kSuffix) && sPath.startsWith(kResourceRoot))
    {
        // A picture compiled in: seen where it lies (or where it was inflated to), not copied.
        QImage image = PixelFile::View(CResourceEntry(sPath).uncompressedData());
        if (image.isNull() && pError)
            *pError = QStringLiteral("not a whole pixel file");
        return image;
    }
    if (sPath.endsWith(PixelFile::kSuffix))
    {
        QFile file(sPath);
        QImage image;
        if (file.open(QIODevice::ReadOnly))
            image = PixelFile::View(file.readAll());
        if (image.isNull() && pError)
            *pError = file.error() != QFileDevice::NoError ? file.errorString()
                                                           : QStringLiteral("not a whole pixel file");
        return image;
    }
    QImageReader reader(sPath);
    if (sPath.startsWith(kResourceRoot) && sPath.endsWith(kPngSuffix))
    {
        // The program's own PNG pictures are PNG files: read as such, not first offered to every
        // image plug-in installed to see whether one recognises the bytes (which loads each of
        // them, and the libraries they need, into the process).
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && pError)
        *pError = reader.errorString();
    return image;
}

} // namespace

namespace
{

// What the numbered lookups know of the resource root: its module folders and, once asked for,
// the numbers each module's folder of a kind holds. A lookup of a number in every module asked
// each module for both file names in turn, each a walk over every library's resource tree (some
// six hundred walks at start, a tenth of its instructions); a folder's listing is one walk. A
// library's resources join the root as it loads and leave as it unloads, so all of it is made
// again whenever the root's names have changed.
struct SResourceIndex
{
    std::mutex mutex;
    QStringList aNames;
    std::vector<std::wstring> aModules;
    // Module and kind -> number -> the names it may have there, the pixel file's first.
    std::map<std::pair<QString, QString>, std::unordered_map<UINT, std::vector<QString>>> numbered;
};

SResourceIndex& ResourceIndex()
{
    // Never destroyed: a library's static object may still look a resource up as the process ends.
    static SResourceIndex* pIndex = new SResourceIndex;
    return *pIndex;
}

// The index brought up to the root as it is now; the caller holds the index's lock.
void Refresh(SResourceIndex& index)
{
    QStringList aNames = CResourceEntry(kResourceRoot).children();
    if (!aNames.isEmpty() && aNames == index.aNames)
        return;
    std::vector<std::wstring> aModules;
    QStringList aSorted = aNames;
    aSorted.sort();
    for (const QString& sName : aSorted)
        if (CResourceEntry(kResourceRoot + QLatin1Char('/') + sName).isDir())
            aModules.push_back(FromQString(sName));
    index.aNames = std::move(aNames);
    index.aModules = std::move(aModules);
    index.numbered.clear();
}

// The path of the number's resource in the module's folder of the kind, if it has one; the
// folder is listed at its first lookup.
std::optional<QString> FindInModule(SResourceIndex& index, const QString& sModule, const QString& sKind, UINT nID)
{
    auto it = index.numbered.find({sModule, sKind});
    if (it == index.numbered.end())
    {
        std::unordered_map<UINT, std::vector<QString>> files;
        const QString sFolder = kResourceRoot + QLatin1Char('/') + sModule + QLatin1Char('/') + sKind;
        for (const QString& sName : CResourceEntry(sFolder).children())
        {
            const bool bPixels = sName.endsWith(PixelFile::kSuffix);
            const QString& sSuffix = bPixels ? PixelFile::kSuffix : kPngSuffix;
            if (!bPixels && !sName.endsWith(kPngSuffix))
                continue;
            // Only the number's own spelling ("7", never "07"): the name a lookup makes.
            const QStringView stem = QStringView(sName).chopped(sSuffix.size());
            bool bNumber = false;
            const UINT n = stem.toUInt(&bNumber);
            if (!bNumber || stem != QString::number(n))
                continue;
            std::vector<QString>& aPaths = files[n];
            aPaths.insert(bPixels ? aPaths.begin() : aPaths.end(), ResourcePath(sModule, sKind, n, sSuffix));
        }
        it = index.numbered.emplace(std::pair(sModule, sKind), std::move(files)).first;
    }
    const auto itNumber = it->second.find(nID);
    if (itNumber == it->second.end())
        return std::nullopt;
    // (A folder of the name is no resource.)
    for (const QString& sPath : itNumber->second)
        if (CResourceEntry(sPath).IsFile())
            return sPath;
    return std::nullopt;
}

} // namespace

std::vector<std::wstring> GetResourceModules()
{
    SResourceIndex& index = ResourceIndex();
    std::lock_guard lock(index.mutex);
    Refresh(index);
    return index.aModules;
}

std::wstring FindResource(std::wstring_view sKind, UINT nID, std::wstring_view sModule)
{
    const QString sQKind = ToQString(sKind);
    if (sQKind.isEmpty() || sQKind.contains(QLatin1Char('/')))
        return {};
    // The module asked for, by its two names: a walk or two, where the root's listing alone
    // costs more (most look-ups name their own module and find the number there).
    if (!sModule.empty())
        for (const QString* pSuffix : {&PixelFile::kSuffix, &kPngSuffix})
            if (QString sPath = ResourcePath(ToQString(sModule), sQKind, nID, *pSuffix); CResourceEntry(sPath).IsFile())
                return FromQString(sPath);
    SResourceIndex& index = ResourceIndex();
    std::lock_guard lock(index.mutex);
    Refresh(index);
    for (const std::wstring& sName : index.aModules)
    {
        if (sName == sModule)
            continue;
        if (const auto sPath = FindInModule(index, ToQString(sName), sQKind, nID))
            return FromQString(*sPath);
    }
    return {};
}

namespace
{

std::optional<std::wstring> FindString(const QString& sModule, UINT nID)
{
    QFile file(kResourceRoot + QLatin1Char('/') + sModule + QStringLiteral("/string/table.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray sKey = QByteArray::number(nID) + '\t';
    while (!file.atEnd())
    {
        QByteArray sLine = file.readLine();
        if (!sLine.startsWith(sKey))
            continue;
        while (sLine.endsWith('\n') || sLine.endsWith('\r'))
            sLine.chop(1);
        QString sText = QString::fromUtf8(sLine.mid(sKey.size()));
        sText.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        return FromQString(sText);
    }
    return std::nullopt;
}

} // namespace

std::wstring LoadString(UINT nID, std::wstring_view sModule)
{
    if (!sModule.empty())
        if (auto sText = FindString(ToQString(sModule), nID))
            return *sText;
    for (const std::wstring& sName : GetResourceModules())
        if (sName != sModule)
            if (auto sText = FindString(ToQString(sName), nID))
                return *sText;
    return {};
}

// ---- Strips read when first wanted -----------------------------------------------------

namespace
{

std::vector<QImage> CellsWithMaskColour(const QImage& strip, int cx, int cy, COLORREF crMask, int nFirst = 0,
                                        int nCount = -1);

// The size a pixel or PNG file states in its header, read without decoding the picture and
// without Qt's image readers (which load every image plug-in to ask whether one of them reads the file).
std::optional<QSize> HeaderSize(const QString& sPath)
{
    QByteArray head;
    if (sPath.startsWith(kResourceRoot))
    {
        // A compiled-in picture's first bytes, seen where they lie (QFile reaches them through
        // the file engines, which costs more than the look-up).
        const CResourceEntry entry(sPath);
        if (!entry.isValid() || entry.isDir())
            return std::nullopt;
        if (entry.compressionAlgorithm() == QResource::NoCompression)
            head = QByteArray(reinterpret_cast<const char*>(entry.data()), int(std::min<qint64>(24, entry.size())));
        else
            head = entry.uncompressedData().left(24);
    }
    else
    {
        QFile file(sPath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        head = file.read(24);
    }
    if (const auto header = PixelFile::ReadHeader(head))
        return QSize(header->nWidth, header->nHeight);
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 24 || std::memcmp(head.constData(), kSignature, 8) != 0 || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    const auto big32 = [&head](int i)
    {
        return int(std::uint32_t(std::uint8_t(head[i])) << 24 |
                   std::uint32_t(std::uint8_t(head[i + 1])) << 16 |
                   std::uint32_t(std::uint8_t(head[i + 2])) << 8 | std::uint32_t(std::uint8_t(head[i + 3])));
    };
    const QSize size(big32(16), big32(20));
    return size.width() > 0 && size.height() > 0 ? std::optional<QSize>(size) : std::nullopt;
}

// A numbered strip of images, cut into cells the first time one of them is wanted: the program
// makes its image lists and icons when it starts, but shows most of them only later, if at all.
struct SPendingStrip
{
    QString sPath;
    int cx = 0;
    int cy = 0;
    COLORREF crMask = CLR_NONE;
    int nCells = 0; // as the header says
    // Read as a loaded bitmap is (in the layer's pixel formats) before it is cut: the cells of a
    // bitmap's resource added to a list before the bitmap was read.
    bool bAsBitmap = false;

    // Every cell, cut once and kept (a list that draws any of its images holds them all).
    const std::vector<QImage>& Cells()
    {
        std::lock_guard lock(mutex);
        if (!bCut)
        {
            aCells = CellsWithMaskColour(Source(), cx, cy, crMask);
            bCut = true;
            source = QImage();
        }
        return aCells;
    }
    // One cell (null past the strip's end): an icon taken from a strip that is not cut yet is cut
    // alone, without the strip's other cells, of which a start wants few.
    QImage Cell(int nCell)
    {
        std::lock_guard lock(mutex);
        if (bCut)
            return nCell >= 0 && nCell < int(aCells.size()) ? aCells[std::size_t(nCell)] : QImage();
        std::vector<QImage> aOne = CellsWithMaskColour(Source(), cx, cy, crMask, nCell, 1);
        return aOne.empty() ? QImage() : std::move(aOne.front());
    }

private:
    // The strip's picture, read at the first cell wanted (a compiled-in pixel file is seen where
    // it lies, not copied).
    const QImage& Source()
    {
        if (!bSourceRead)
        {
            source = ReadImage(sPath, nullptr);
            if (bAsBitmap && !source.isNull())
                source.convertTo(WorkFormat(source));
            // In the format the cutting reads, once: cells cut one at a time would convert the
            // whole strip each time.
            if (!source.isNull() && source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
                source.convertTo(QImage::Format_ARGB32);
            bSourceRead = true;
        }
        return source;
    }

    std::mutex mutex;
    bool bCut = false;
    bool bSourceRead = false;
    QImage source;
    std::vector<QImage> aCells;
};

} // namespace

// ---- Icons ------------------------------------------------------------------------------

namespace
{

struct SIcon
{
    std::vector<QImage> aImages; // the sizes of one picture
    bool bShared = false;        // a loaded resource: lives as long as the process
    // An icon of a strip not read yet: its cell, taken into aImages when first wanted.
    std::shared_ptr<SPendingStrip> pStrip;
    int nCell = -1;
};

// Handles are numbers that are never reused, so a stale one is recognised.
std::mutex g_iconMutex;
std::unordered_map<std::uintptr_t, SIcon> g_icons;
std::map<std::pair<std::wstring, UINT>, std::uintptr_t> g_loadedIcons;
std::uintptr_t g_nNextIcon = 1;

HICON RegisterIcon(std::vector<QImage> aImages, bool bShared = false)
{
    aImages.erase(std::remove_if(aImages.begin(), aImages.end(), [](const QImage& i) { return i.isNull(); }),
                  aImages.end());
    if (aImages.empty())
        return nullptr;
    for (QImage& image : aImages)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::lock_guard lock(g_iconMutex);
    const std::uintptr_t nHandle = g_nNextIcon++;
    g_icons[nHandle] = SIcon{std::move(aImages), bShared, nullptr, -1};
    return reinterpret_cast<HICON>(nHandle);
}

// An icon of cell nCell of a strip read later.
HICON RegisterPendingIcon(std::shared_ptr<SPendingStrip> pStrip, int nCell)
{
    std::lock_guard lock(g_iconMutex);
    const std::uintptr_t nHandle = g_nNextIcon++;
    SIcon& icon = g_icons[nHandle];
    icon.pStrip = std::move(pStrip);
    icon.nCell = nCell;
    return reinterpret_cast<HICON>(nHandle);
}

bool IconImages(HICON hIcon, std::vector<QImage>* pImages)
{
    std::lock_guard lock(g_iconMutex);
    auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(hIcon));
    if (it == g_icons.end())
        return false;
    SIcon& icon = it->second;
    if (icon.pStrip)
    {
        if (QImage cell = icon.pStrip->Cell(icon.nCell); !cell.isNull())
            icon.aImages = {std::move(cell)};
        icon.pStrip.reset();
    }
    *pImages = icon.aImages;
    return !pImages->empty();
}

// The strip and cell of an icon whose picture is not read yet; false for any other.
bool PendingIconCell(HICON hIcon, std::shared_ptr<SPendingStrip>* pStrip, int* pnCell)
{
    std::lock_guard lock(g_iconMutex);
    auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(hIcon));
    if (it == g_icons.end() || !it->second.pStrip)
        return false;
    *pStrip = it->second.pStrip;
    *pnCell = it->second.nCell;
    return true;
}

} // namespace

HICON LoadIcon(UINT nID, std::wstring_view sModule)
{
    const std::wstring sPath = FindResource(L"icon", nID, sModule);
    if (sPath.empty())
        return nullptr;
    // As on Windows, a loaded icon is shared: loading it again gives the same handle.
    {
        std::lock_guard lock(g_iconMutex);
        auto it = g_loadedIcons.find({sPath, nID});
        if (it != g_loadedIcons.end())
            return reinterpret_cast<HICON>(it->second);
    }
    HICON hIcon = RegisterIcon({ReadImage(ToQString(sPath), nullptr)}, true);
    if (hIcon)
    {
        std::lock_guard lock(g_iconMutex);
        auto [it, bNew] =
            g_loadedIcons.emplace(std::make_pair(sPath, nID), reinterpret_cast<std::uintptr_t>(hIcon));
        if (!bNew)
        {
            // Another thread loaded it meanwhile: keep one handle.
            g_icons.erase(reinterpret_cast<std::uintptr_t>(hIcon));
            hIcon = reinterpret_cast<HICON>(it->second);
        }
    }
    return hIcon;
}

HICON LoadIconFromFile(const std::wstring& sPath)
{
    QImageReader reader(ToQString(sPath));
    std::vector<QImage> aImages;
    const int nCount = std::max(1, reader.imageCount());
    for (int i = 0; i < nCount; ++i)
    {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        aImages.push_back(image);
        if (!reader.jumpToNextImage())
            break;
    }
    return RegisterIcon(std::move(aImages));
}

HICON LoadFileIcon(const std::wstring& sPath, int nSize)
{
    if (sPath.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(ToQString(sPath)));
    return icon.isNull() ? nullptr : CreateIconFromImage(icon.pixmap(nSize, nSize).toImage());
}

std::wstring GetFileIconName(const std::wstring& sPath)
{
    if (sPath.empty())
        return {};
    const QMimeDatabase database;
    return FromQString(database.mimeTypeForFile(ToQString(sPath)).iconName());
}

bool SaveWindowPicture(const CWnd* pWnd, const std::wstring& sPngFile)
{
    QWidget* pWidget = pWnd ? pWnd->GetWidget() : nullptr;
    return pWidget && pWidget->grab().save(ToQString(sPngFile), "PNG");
}

HICON CopyIcon(HICON hIcon, int cx, int cy)
{
    const QImage image = GetIconImage(hIcon, cx, cy);
    return image.isNull() ? nullptr : CreateIconFromImage(image);
}

HICON CopyIcon(HICON hIcon)
{
    std::vector<QImage> aImages;
    return IconImages(hIcon, &aImages) ? RegisterIcon(std::move(aImages)) : nullptr;
}

bool DestroyIcon(HICON hIcon)
{
    std::lock_guard lock(g_iconMutex);
    auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(hIcon));
    if (it == g_icons.end())
        return false;
    // A shared (loaded) icon stays, as Windows keeps shared icons whatever DestroyIcon says.
    if (!it->second.bShared)
        g_icons.erase(it);
    return true;
}

bool IsIcon(HICON hIcon)
{
    std::lock_guard lock(g_iconMutex);
    return g_icons.count(reinterpret_cast<std::uintptr_t>(hIcon)) != 0;
}

SIZE GetIconSize(HICON hIcon)
{
    std::vector<QImage> aImages;
    if (!IconImages(hIcon, &aImages))
        return SIZE{};
    return SIZE{aImages.front().width(), aImages.front().height()};
}

HICON CreateIconFromImage(const QImage& image)
{
    return RegisterIcon({image});
}

HICON CreateIconFromQIcon(const QIcon& icon)
{
    QList<QSize> aSizes = icon.availableSizes();
    if (aSizes.isEmpty())
        aSizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    std::vector<QImage> aImages;
    for (const QSize& size : aSizes)
        aImages.push_back(icon.pixmap(size).toImage());
    return RegisterIcon(std::move(aImages));
}

QImage GetIconImage(HICON hIcon, int cx, int cy)
{
    std::vector<QImage> aImages;
    if (!IconImages(hIcon, &aImages))
        return QImage();
    if (cx <= 0 || cy <= 0)
        return aImages.front();
    // The image nearest in size, preferring a larger one to scale down.
    const QImage* pBest = &aImages.front();
    auto distance = [cx, cy](const QImage& i)
    { return std::abs(i.width() - cx) + std::abs(i.height() - cy) + (i.width() < cx ? 1 : 0); };
    for (const QImage& image : aImages)
        if (distance(image) < distance(*pBest))
            pBest = &image;
    if (pBest->width() == cx && pBest->height() == cy)
        return *pBest;
    return pBest->scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon GetQIcon(HICON hIcon)
{
    std::vector<QImage> aImages;
    QIcon icon;
    if (IconImages(hIcon, &aImages))
        for (const QImage& image : aImages)
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// ---- CBitmap ---------------------------------------------------------------------------

namespace
{

struct SBitmapData
{
    QImage image;
    // A numbered resource not read yet: its path and the size its header gives. Most bitmaps a
    // start loads only go into image lists whose pictures are drawn later, if at all; such a
    // list takes the resource's cells as it draws them (CImageList::Add), and anything that looks
    // at the pixels reads them here, once.
    QString sPending;
    QSize pendingSize;
    std::mutex mutex;
    bool bRead = false;
};

SBitmapData* BitmapData(const std::shared_ptr<void>& pData)
{
    return static_cast<SBitmapData*>(pData.get());
}

} // namespace

bool CBitmap::LoadBitmap(UINT nID, std::wstring_view sModule)
{
    const std::wstring sPath = FindResource(L"bitmap", nID, sModule);
    if (sPath.empty())
        return false;
    const QString sQPath = ToQString(sPath);
    if (const auto size = HeaderSize(sQPath))
    {
        auto pData = std::make_shared<SBitmapData>();
        pData->sPending = sQPath;
        pData->pendingSize = *size;
        m_pData = std::move(pData);
        return true;
    }
    QImage image = ReadImage(sQPath, nullptr);
    return !image.isNull() && AdoptImage(std::move(image));
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    if (image.isNull()) // too large to allocate
        return false;
    image.fill(Qt::black);
    auto pData = std::make_shared<SBitmapData>();
    pData->image = std::move(image);
    m_pData = std::move(pData);
    return true;
}

bool CBitmap::LoadFromFile(const std::wstring& sPath, std::wstring* pError)
{
    QString sError;
    QImage image = ReadImage(ToQString(sPath), &sError);
    if (image.isNull())
    {
        if (pError)
            *pError = L"Cannot read the picture \"" + sPath + L"\": " + FromQString(sError);
        return false;
    }
    if (!AdoptImage(std::move(image)))
    {
        if (pError)
            *pError = L"Not enough memory for the picture \"" + sPath + L"\"";
        return false;
    }
    return true;
}

SIZE CBitmap::GetSize() const
{
    if (const SBitmapData* pData = BitmapData(m_pData); pData && !pData->sPending.isEmpty())
        return SIZE{pData->pendingSize.width(), pData->pendingSize.height()};
    const QImage* pImage = GetImage();
    return pImage ? SIZE{pImage->width(), pImage->height()} : SIZE{};
}

int CBitmap::GetBitmap(BITMAP* pBitmap) const
{
    const QImage* pImage = GetImage();
    if (!pImage || !pBitmap)
        return 0;
    *pBitmap = BITMAP{};
    pBitmap->bmWidth = pImage->width();
    pBitmap->bmHeight = pImage->height();
    pBitmap->bmWidthBytes = LONG(pImage->bytesPerLine());
    pBitmap->bmBitsPixel = WORD(pImage->depth());
    return int(sizeof(BITMAP));
}

bool CBitmap::CreateBitmap32(int nWidth, int nHeight, const void* pBits)
{
    if (nWidth <= 0 || nHeight <= 0 || !pBits)
        return false;
    // Format_RGB32 keeps a pixel as the bytes blue, green, red, unused on this machine's byte
    // order, and ignores the fourth.
    const QImage view(static_cast<const uchar*>(pBits), nWidth, nHeight, qsizetype(nWidth) * 4, QImage::Format_RGB32);
    return CreateFromImage(view);
}

bool CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull())
        return false;
    // A deep copy: the bitmap's pixels are its own, whatever happens to the source.
    return AdoptImage(image.copy());
}

bool CBitmap::AdoptImage(QImage image)
{
    if (image.isNull())
        return false;
    image.convertTo(WorkFormat(image));
    if (image.isNull())
        return false;
    auto pData = std::make_shared<SBitmapData>();
    pData->image = std::move(image);
    m_pData = std::move(pData);
    return true;
}

QImage* CBitmap::GetImage() const
{
    SBitmapData* pData = BitmapData(m_pData);
    if (!pData)
        return nullptr;
    if (!pData->sPending.isEmpty())
    {
        std::lock_guard lock(pData->mutex);
        if (!pData->bRead)
        {
            QImage image = ReadImage(pData->sPending, nullptr);
            if (!image.isNull())
                image.convertTo(WorkFormat(image));
            pData->image = std::move(image);
            pData->bRead = true;
        }
        // (A resource whose header was whole but whose pixels are not is no bitmap.)
        if (pData->image.isNull())
            return nullptr;
    }
    return &pData->image;
}

namespace
{

// The resource of a bitmap loaded and not read yet, with its size; empty for any other.
QString PendingPath(const CBitmap& bitmap, QSize* pSize)
{
    const SBitmapData* pData = static_cast<const SBitmapData*>(bitmap.GetSafeHandle());
    if (!pData || pData->sPending.isEmpty())
        return {};
    // (Read already: the pixels may have been drawn on since.)
    std::lock_guard lock(const_cast<SBitmapData*>(pData)->mutex);
    if (pData->bRead)
        return {};
    *pSize = pData->pendingSize;
    return pData->sPending;
}

} // namespace

// ---- CImageList --------------------------------------------------------------------------

struct CImageList::SPrivate
{
    bool bCreated = false;
    int cx = 0;
    int cy = 0;
    UINT nFlags = 0;
    COLORREF crBk = CLR_NONE;
    std::vector<QImage> aImages; // ARGB32 premultiplied, cx x cy each
    // Made from a numbered strip that is read when its images are first wanted (then null);
    // until then aImages is empty. Only taken into aImages under g_stripMutex, so that lists
    // read from several threads stay safe as they were.
    std::shared_ptr<SPendingStrip> pPending;
    bool bLazy = false;
    // Images added from a resource not read yet (a bitmap just loaded, an icon of such a list):
    // by index, the strip and cell each is cut from when it is first drawn or looked at; empty
    // while there were none, else as long as aImages (a null strip where the image is there).
    // A list holds the pictures of all its commands, of which a start draws few.
    struct SPendingCell
    {
        std::shared_ptr<SPendingStrip> pStrip;
        int nCell = -1;
    };
    std::vector<SPendingCell> aPendingCells;

    // The images, the strip's read in if it was pending (cells added pending stay so).
    std::vector<QImage>& Images();
    // Image nImage (in range), read if it was pending.
    const QImage& Image(int nImage);
    int Count();
    // Appends the cells; the index of the first, -1 when there are none.
    int Append(const std::vector<QImage>& aCells);
    // Appends nCount cells of the strip from nFirst, read when each is first wanted.
    int AppendPending(const std::shared_ptr<SPendingStrip>& pStrip, int nFirst, int nCount);
    // The image nImage no longer waits for its cell (it was replaced).
    void Settled(int nImage);
};

namespace
{

// Cuts a strip into cells (nCount of them from nFirst; all from there when negative);
// bTransparent(x, y, rgb) says which source pixels become transparent.
template <class Transparent>
std::vector<QImage> CutStrip(const QImage& strip, int cx, int cy, Transparent bTransparent, int nFirst = 0,
                             int nCount = -1)
{
    std::vector<QImage> aCells;
    if (strip.isNull() || cx <= 0 || cy <= 0 || nFirst < 0)
        return aCells;
    // The pixels of RGB32 are ARGB32's with an opaque alpha: such a strip is read as it is.
    const QImage source = strip.format() == QImage::Format_RGB32 || strip.format() == QImage::Format_ARGB32
                              ? strip
                              : strip.convertToFormat(QImage::Format_ARGB32);
    const int nCells = source.width() / cx;
    const int nRows = std::min(cy, source.height());
    const int nEnd = nCount < 0 ? nCells : std::min(nCells, nFirst + nCount);
    for (int i = nFirst; i < nEnd; ++i)
    {
        QImage cell(cx, cy, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        for (int y = 0; y < nRows; ++y)
        {
            const QRgb* pIn = reinterpret_cast<const QRgb*>(source.constScanLine(y)) + i * cx;
            QRgb* pOut = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < cx; ++x)
                pOut[x] = bTransparent(i * cx + x, y, pIn[x]) ? 0 : pIn[x];
        }
        aCells.push_back(cell.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return aCells;
}

std::vector<QImage> CellsWithMaskColour(const QImage& strip, int cx, int cy, COLORREF crMask, int nFirst,
                                        int nCount)
{
    const QRgb mask = ToQRgb(crMask) & 0x00FFFFFF;
    const bool bMask = crMask != CLR_NONE && crMask != CLR_DEFAULT;
    return CutStrip(
        strip, cx, cy, [bMask, mask](int, int, QRgb rgb) { return bMask && (rgb & 0x00FFFFFF) == mask; },
        nFirst, nCount);
}

std::vector<QImage> CellsWithMaskBitmap(const QImage& strip, const QImage* pMask, int cx, int cy)
{
    // The mask's white pixels are the transparent ones.
    return CutStrip(strip, cx, cy,
                    [pMask](int x, int y, QRgb)
                    { return pMask && pMask->rect().contains(x, y) && qGray(pMask->pixel(x, y)) >= 128; });
}

std::mutex g_stripMutex;

} // namespace

std::vector<QImage>& CImageList::SPrivate::Images()
{
    if (bLazy)
    {
        std::lock_guard lock(g_stripMutex);
        if (pPending)
        {
            aImages = pPending->Cells();
            pPending.reset();
        }
    }
    return aImages;
}

int CImageList::SPrivate::Count()
{
    if (bLazy)
    {
        std::lock_guard lock(g_stripMutex);
        if (pPending)
            return pPending->nCells;
    }
    return int(aImages.size());
}

const QImage& CImageList::SPrivate::Image(int nImage)
{
    std::vector<QImage>& aAll = Images();
    std::lock_guard lock(g_stripMutex);
    if (std::size_t(nImage) < aPendingCells.size() && aPendingCells[std::size_t(nImage)].pStrip)
    {
        SPendingCell& pending = aPendingCells[std::size_t(nImage)];
        aAll[std::size_t(nImage)] = pending.pStrip->Cell(pending.nCell);
        pending = SPendingCell{};
    }
    return aAll[std::size_t(nImage)];
}

int CImageList::SPrivate::Append(const std::vector<QImage>& aCells)
{
    if (aCells.empty())
        return -1;
    std::vector<QImage>& aAll = Images();
    const int nFirst = int(aAll.size());
    aAll.insert(aAll.end(), aCells.begin(), aCells.end());
    if (!aPendingCells.empty())
        aPendingCells.resize(aAll.size());
    return nFirst;
}

int CImageList::SPrivate::AppendPending(const std::shared_ptr<SPendingStrip>& pStrip, int nFirst, int nCount)
{
    if (nCount <= 0)
        return -1;
    std::vector<QImage>& aAll = Images();
    const int nIndex = int(aAll.size());
    aAll.resize(aAll.size() + std::size_t(nCount));
    aPendingCells.resize(std::size_t(nIndex));
    for (int i = 0; i < nCount; ++i)
        aPendingCells.push_back(SPendingCell{pStrip, nFirst + i});
    return nIndex;
}

void CImageList::SPrivate::Settled(int nImage)
{
    if (std::size_t(nImage) < aPendingCells.size())
        aPendingCells[std::size_t(nImage)] = SPendingCell{};
}

CImageList::CImageList() : m_p(std::make_unique<SPrivate>()) {}
CImageList::~CImageList() = default;
CImageList::CImageList(CImageList&&) noexcept = default;
CImageList& CImageList::operator=(CImageList&&) noexcept = default;

bool CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    if (cx <= 0 || cy <= 0)
        return false;
    if (!m_p)
        m_p = std::make_unique<SPrivate>();
    *m_p = SPrivate{};
    m_p->bCreated = true;
    m_p->cx = cx;
    m_p->cy = cy;
    m_p->nFlags = nFlags;
    if (nInitial > 0)
        m_p->aImages.reserve(std::size_t(nInitial));
    return true;
}

bool CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    // A strip is read when its images are first wanted; its header gives the size now.
    const QString sPath = ToQString(FindResource(L"bitmap", nBitmapID, {}));
    if (sPath.isEmpty())
        return false;
    if (const auto size = HeaderSize(sPath); size && cx > 0 && size->width() >= cx)
    {
        if (!Create(cx, size->height(), ILC_COLOR32 | (crMask == CLR_NONE ? 0 : ILC_MASK), 0, nGrow))
            return false;
        auto pStrip = std::make_shared<SPendingStrip>();
        pStrip->sPath = sPath;
        pStrip->cx = cx;
        pStrip->cy = size->height();
        pStrip->crMask = crMask;
        pStrip->nCells = size->width() / cx;
        m_p->pPending = std::move(pStrip);
        m_p->bLazy = true;
        return true;
    }
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapID))
        return false;
    const SIZE size = bitmap.GetSize();
    if (!Create(cx, size.cy, ILC_COLOR32 | (crMask == CLR_NONE ? 0 : ILC_MASK), size.cx / std::max(1, cx),
                nGrow))
        return false;
    return Add(&bitmap, crMask) >= 0;
}

bool CImageList::DeleteImageList()
{
    if (!IsCreated())
        return false;
    *m_p = SPrivate{};
    return true;
}

bool CImageList::IsCreated() const
{
    return m_p && m_p->bCreated;
}
const void* CImageList::GetSafeHandle() const
{
    return IsCreated() ? m_p.get() : nullptr;
}
int CImageList::GetImageCount() const
{
    return IsCreated() ? m_p->Count() : 0;
}
SIZE CImageList::GetImageSize() const
{
    return IsCreated() ? SIZE{m_p->cx, m_p->cy} : SIZE{};
}

bool CImageList::GetIconSize(int* pcx, int* pcy) const
{
    if (!IsCreated())
        return false;
    if (pcx)
        *pcx = m_p->cx;
    if (pcy)
        *pcy = m_p->cy;
    return true;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!IsCreated() || !pbmImage)
        return -1;
    // A resource loaded and not read yet: its cells are cut from it as they are wanted, the same
    // cells as now (nothing can draw on a bitmap that was never read).
    QSize size;
    if (const QString sPath = PendingPath(*pbmImage, &size); !sPath.isEmpty())
    {
        auto pStrip = std::make_shared<SPendingStrip>();
        pStrip->sPath = sPath;
        pStrip->cx = m_p->cx;
        pStrip->cy = m_p->cy;
        pStrip->crMask = crMask;
        pStrip->nCells = size.width() / m_p->cx;
        pStrip->bAsBitmap = true;
        return m_p->AppendPending(pStrip, 0, pStrip->nCells);
    }
    if (!pbmImage->GetImage())
        return -1;
    return m_p->Append(CellsWithMaskColour(*pbmImage->GetImage(), m_p->cx, m_p->cy, crMask));
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!IsCreated() || !pbmImage || !pbmImage->GetImage())
        return -1;
    return m_p->Append(
        CellsWithMaskBitmap(*pbmImage->GetImage(), pbmMask ? pbmMask->GetImage() : nullptr, m_p->cx, m_p->cy));
}

int CImageList::Add(const CImageList& source)
{
    if (!IsCreated() || !source.IsCreated() || &source == this || source.m_p->cx != m_p->cx ||
        source.m_p->cy != m_p->cy)
        return -1;
    const std::vector<QImage>& aSource = source.m_p->Images();
    std::vector<SPrivate::SPendingCell> aSourcePending;
    {
        std::lock_guard lock(g_stripMutex);
        aSourcePending = source.m_p->aPendingCells;
    }
    const int nFirst = m_p->Append(aSource);
    if (nFirst >= 0 && !aSourcePending.empty())
    {
        // The source's pictures not read yet are read in this list when it wants them.
        aSourcePending.resize(aSource.size());
        m_p->aPendingCells.resize(std::size_t(nFirst));
        m_p->aPendingCells.insert(m_p->aPendingCells.end(), aSourcePending.begin(), aSourcePending.end());
    }
    return nFirst;
}

int CImageList::Add(HICON hIcon)
{
    if (!IsCreated())
        return -1;
    // An icon of a list's picture not read yet, of this list's size: read when this list wants it.
    std::shared_ptr<SPendingStrip> pStrip;
    int nCell = -1;
    if (PendingIconCell(hIcon, &pStrip, &nCell) && pStrip->cx == m_p->cx && pStrip->cy == m_p->cy &&
        nCell >= 0 && nCell < pStrip->nCells)
        return m_p->AppendPending(pStrip, nCell, 1);
    const QImage image = GetIconImage(hIcon, m_p->cx, m_p->cy);
    if (image.isNull())
        return -1;
    std::vector<QImage>& aImages = m_p->Images();
    if (!m_p->aPendingCells.empty())
        m_p->aPendingCells.resize(aImages.size() + 1);
    aImages.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return int(aImages.size()) - 1;
}

bool CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!IsCreated() || nImage < 0 || nImage >= int(m_p->Images().size()) || !pbmImage ||
        !pbmImage->GetImage())
        return false;
    std::vector<QImage> aCells =
        CellsWithMaskBitmap(*pbmImage->GetImage(), pbmMask ? pbmMask->GetImage() : nullptr, m_p->cx, m_p->cy);
    if (aCells.empty())
        return false;
    m_p->aImages[std::size_t(nImage)] = aCells.front();
    m_p->Settled(nImage);
    return true;
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    if (!IsCreated())
        return -1;
    if (nImage == -1) // as ImageList_ReplaceIcon: -1 appends
        return Add(hIcon);
    if (nImage < 0 || nImage >= int(m_p->Images().size()))
        return -1;
    const QImage image = GetIconImage(hIcon, m_p->cx, m_p->cy);
    if (image.isNull())
        return -1;
    m_p->aImages[std::size_t(nImage)] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_p->Settled(nImage);
    return nImage;
}

bool CImageList::Remove(int nImage)
{
    if (!IsCreated())
        return false;
    std::vector<QImage>& aImages = m_p->Images();
    if (nImage == -1)
    {
        aImages.clear();
        m_p->aPendingCells.clear();
        return true;
    }
    if (nImage < 0 || nImage >= int(aImages.size()))
        return false;
    aImages.erase(aImages.begin() + nImage);
    if (std::size_t(nImage) < m_p->aPendingCells.size())
        m_p->aPendingCells.erase(m_p->aPendingCells.begin() + nImage);
    return true;
}

HICON CImageList::ExtractIcon(int nImage) const
{
    if (!IsCreated() || nImage < 0 || nImage >= GetImageCount())
        return nullptr;
    if (m_p->bLazy)
    {
        std::lock_guard lock(g_stripMutex);
        if (m_p->pPending)
            return RegisterPendingIcon(m_p->pPending, nImage);
    }
    {
        std::lock_guard lock(g_stripMutex);
        if (std::size_t(nImage) < m_p->aPendingCells.size())
            if (const SPrivate::SPendingCell& pending = m_p->aPendingCells[std::size_t(nImage)]; pending.pStrip)
                return RegisterPendingIcon(pending.pStrip, pending.nCell);
    }
    return CreateIconFromImage(m_p->aImages[std::size_t(nImage)]);
}

bool CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) const
{
    if (!pDC || !IsCreated() || nImage < 0 || nImage >= int(m_p->Images().size()))
        return false;
    QImage image = m_p->Image(nImage);
    if (nStyle & ILD_MASK)
    {
        QImage mask(image.size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                mask.setPixel(x, y, qAlpha(image.pixel(x, y)) > 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return pDC->DrawImage(pt.x, pt.y, mask);
    }
    if (nStyle & (ILD_BLEND25 | ILD_BLEND50))
    {
        // Tinted with the highlight colour where the image has pixels, as a selected item.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setOpacity((nStyle & ILD_BLEND50) ? 0.5 : 0.25);
        painter.fillRect(image.rect(), ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    }
    if (!(nStyle & ILD_TRANSPARENT) && m_p->crBk != CLR_NONE)
    {
        QImage background(image.size(), QImage::Format_ARGB32_Premultiplied);
        background.fill(ToQColor(m_p->crBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_p->crBk));
        QPainter painter(&background);
        painter.drawImage(0, 0, image);
        painter.end();
        image = background;
    }
    return pDC->DrawImage(pt.x, pt.y, image);
}

COLORREF CImageList::SetBkColor(COLORREF crColor)
{
    if (!m_p)
        return CLR_NONE;
    return std::exchange(m_p->crBk, crColor);
}

COLORREF CImageList::GetBkColor() const
{
    return m_p ? m_p->crBk : CLR_NONE;
}

QImage CImageList::GetImage(int nImage) const
{
    if (!IsCreated() || nImage < 0 || nImage >= int(m_p->Images().size()))
        return QImage();
    return m_p->Image(nImage);
}

} // namespace Win
