// Build tool: cuts the frame's numbered image strips out of an installed icon theme.
//
//   qm_theme_strips TABLE THEME_DIR OUT_DIR [MODULE]
//
// TABLE lines are "strip index icon" (see theme_strips.txt), or "strip base FILE": the strip
// starts as that picture (a drawn strip whose background colour is its transparent colour,
// read relative to the working folder) and the listed images replace its cells, drawn over
// that background colour; a strip of a base alone is that picture as it is. For every strip,
// OUT_DIR gets <strip>.pix (16x16 images side by side, transparent where the icons are; a pixel
// file, see Platform/Private/Win/Gui/PixelFile.h, which the program reads without decoding anything;
// a picture of a base alone that is a flat drawing is written as its runs, unpacked when read) and
// ThemeImages.qrc lists them as the bitmaps of MODULE ("Quillmere" unless named:
// the program; "Editor" for the editor library's own strips). A missing icon is an error: the
// build stops rather than ship an empty picture. (Compile the list with rcc --no-compress: a
// compressed resource is inflated when read.)
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "Win/Gui/PixelFile.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{

constexpr int kSize = 16;
// The theme's own text colour, which the desktop paints symbolic icons in.
const QColor kSymbolicColour(0x2e, 0x34, 0x36);

QImage LoadIcon(const QString& sThemeDir, const QString& sIcon)
{
    const QString sBase = sThemeDir + QStringLiteral("/16x16/") + sIcon;
    for (const QString& sPath : {sBase + QStringLiteral(".symbolic.png"), sBase + QStringLiteral(".png")})
    {
        QImage image;
        if (QFile::exists(sPath) && image.load(sPath))
        {
            image = image.convertToFormat(QImage::Format_ARGB32);
            if (sIcon.endsWith(QStringLiteral("-symbolic")))
                // Symbolic icons come in a neutral grey for the desktop to colour; their grey
                // pixels take the text colour, coloured accents stay.
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                    {
                        const QRgb px = image.pixel(x, y);
                        if (qRed(px) == qGreen(px) && qGreen(px) == qBlue(px))
                            image.setPixel(x, y,
                                           qRgba(kSymbolicColour.red(), kSymbolicColour.green(),
                                                 kSymbolicColour.blue(), qAlpha(px)));
                    }
            if (image.width() != kSize || image.height() != kSize)
                image = image.scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return image;
        }
    }
    return QImage();
}

bool Save(const QImage& image, const QString& sPath, bool bDrawing = false)
{
    QFile file(sPath);
    const QByteArray bytes = bDrawing ? Win::PixelFile::EncodeDrawing(image) : Win::PixelFile::Encode(image);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(sPath));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4 && argc != 5)
    {
        std::fprintf(stderr, "usage: %s TABLE THEME_DIR OUT_DIR [MODULE]\n", argv[0]);
        return 2;
    }
    const QString sModule = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("Quillmere");
    const QString sThemeDir = QString::fromLocal8Bit(argv[2]);
    const QString sOutDir = QString::fromLocal8Bit(argv[3]);
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<int, std::map<int, QString>> strips;
    std::map<int, QString> bases;
    QTextStream in(&table);
    int nLine = 0;
    while (!in.atEnd())
    {
        const QString sLine = in.readLine().trimmed();
        ++nLine;
        if (sLine.isEmpty() || sLine.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = sLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool bStrip = false, bIndex = false;
        if (fields.size() == 3 && fields[1] == QStringLiteral("base"))
        {
            const int nBase = fields[0].toInt(&bStrip);
            if (!bStrip)
            {
                std::fprintf(stderr, "%s:%d: expected \"strip base file\"\n", argv[1], nLine);
                return 1;
            }
            bases[nBase] = fields[2];
            strips[nBase];
            continue;
        }
        const int nStrip = fields.size() == 3 ? fields[0].toInt(&bStrip) : 0;
        const int nIndex = fields.size() == 3 ? fields[1].toInt(&bIndex) : 0;
        if (!bStrip || !bIndex || nIndex < 0 || nIndex > 255)
        {
            std::fprintf(stderr, "%s:%d: expected \"strip index icon\"\n", argv[1], nLine);
            return 1;
        }
        strips[nStrip][nIndex] = fields[2];
    }
    QDir().mkpath(sOutDir);
    QFile qrc(sOutDir + QStringLiteral("/ThemeImages.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/res\">\n";
    for (const auto& [nStrip, images] : strips)
    {
        QImage base;
        if (bases.count(nStrip) && !base.load(bases[nStrip]))
        {
            std::fprintf(stderr, "strip %d: cannot read %s\n", nStrip, qPrintable(bases[nStrip]));
            return 1;
        }
        const QString sName = QString::number(nStrip) + Win::PixelFile::kSuffix;
        if (images.empty())
        {
            // Kept as the picture reads, in the format the program's image reader gives it; a
            // flat drawing as its runs.
            if (!Save(base, sOutDir + QLatin1Char('/') + sName, true))
                return 1;
            out << "    <file alias=\"" << sModule << "/bitmap/" << sName << "\">" << sName << "</file>\n";
            continue;
        }
        const int nCount = std::max(images.rbegin()->first + 1, base.width() / kSize);
        QImage strip(kSize * nCount, kSize, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        // A drawn strip's background is its transparent colour: replaced cells keep it around
        // the theme's picture.
        const QColor background = base.isNull() ? QColor(Qt::transparent) : QColor(base.pixel(0, 0));
        if (!base.isNull())
            painter.drawImage(0, 0, base.convertToFormat(QImage::Format_ARGB32));
        for (const auto& [nIndex, sIcon] : images)
        {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(nIndex * kSize, 0, kSize, kSize, background);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QImage icon = LoadIcon(sThemeDir, sIcon);
            if (icon.isNull())
            {
                std::fprintf(stderr, "strip %d image %d: no icon %s in %s\n", nStrip, nIndex,
                             qPrintable(sIcon), qPrintable(sThemeDir));
                return 1;
            }
            painter.drawImage(nIndex * kSize, 0, icon);
        }
        painter.end();
        if (!Save(strip, sOutDir + QLatin1Char('/') + sName))
            return 1;
        out << "    <file alias=\"" << sModule << "/bitmap/" << sName << "\">" << sName << "</file>\n";
    }
    out << "  </qresource>\n</RCC>\n";
    return 0;
}
