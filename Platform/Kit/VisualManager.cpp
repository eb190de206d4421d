#include "Kit/VisualManager.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Kit
{

namespace
{

EVisualManager g_eManager = EVisualManager::VS2005;

struct SLookColours
{
    QColor window;
    QColor button;
    QColor highlight;
    QColor base;
};

SLookColours ColoursOf(EVisualManager eManager)
{
    switch (eManager)
    {
    case EVisualManager::Windows2000:
        return {QColor(212, 208, 200), QColor(212, 208, 200), QColor(10, 36, 106), QColor(255, 255, 255)};
    case EVisualManager::Office2003:
        return {QColor(196, 218, 250), QColor(221, 236, 254), QColor(251, 230, 148), QColor(255, 255, 255)};
    case EVisualManager::OfficeXP:
        return {QColor(219, 216, 209), QColor(239, 237, 234), QColor(182, 189, 210), QColor(255, 255, 255)};
    case EVisualManager::WindowsXP:
        return {QColor(236, 233, 216), QColor(245, 244, 234), QColor(49, 106, 197), QColor(255, 255, 255)};
    case EVisualManager::VS2005:
    default:
        return {QColor(240, 240, 234), QColor(252, 252, 249), QColor(193, 210, 238), QColor(255, 255, 255)};
    }
}

// An icon whose pictures are made the first time anything asks about it. The first picture a
// program reads from an image file loads the toolkit's image readers; the arrows of the menu bar's
// and toolbars' overflow buttons are such pictures, asked for as those bars are made, and shown
// only when a bar is too narrow for its buttons.
class CIconOnFirstUse : public QIconEngine
{
public:
    explicit CIconOnFirstUse(std::function<QIcon()> fnMake)
        : m_pMade(std::make_shared<SMade>(SMade{std::move(fnMake), {}}))
    {
    }

    void paint(QPainter* pPainter, const QRect& rc, QIcon::Mode eMode, QIcon::State eState) override
    {
        // As the toolkit's own engines paint: the picture for the rectangle's size, drawn into it
        // (QIcon::paint would align it a second time, a pixel off for pictures that are not square).
        const QPaintDevice* pDevice = pPainter->device();
        const qreal dScale = pDevice ? pDevice->devicePixelRatio() : qApp->devicePixelRatio();
        pPainter->drawPixmap(rc, Icon().pixmap(rc.size(), dScale, eMode, eState));
    }
    QSize actualSize(const QSize& size, QIcon::Mode eMode, QIcon::State eState) override
    {
        return Icon().actualSize(size, eMode, eState);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode eMode, QIcon::State eState) override
    {
        return Icon().pixmap(size, 1.0, eMode, eState);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode eMode, QIcon::State eState, qreal dScale) override
    {
        return Icon().pixmap(size / dScale, dScale, eMode, eState);
    }
    QList<QSize> availableSizes(QIcon::Mode eMode, QIcon::State eState) override
    {
        return Icon().availableSizes(eMode, eState);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("QmIconOnFirstUse"); }
    QIconEngine* clone() const override { return new CIconOnFirstUse(*this); }

private:
    struct SMade
    {
        std::function<QIcon()> fnMake;
        std::optional<QIcon> icon;
    };
    // Copies of the icon share what is made.
    std::shared_ptr<SMade> m_pMade;

    const QIcon& Icon()
    {
        if (!m_pMade->icon)
            m_pMade->icon = m_pMade->fnMake();
        return *m_pMade->icon;
    }
};

// The overflow arrows of the common style in the sizes it has them, for the direction; null
// when they are not where the style keeps them.
QIcon ExtensionArrows(QStyle::StandardPixmap ePicture, Qt::LayoutDirection eDirection)
{
    const bool bVertical = ePicture == QStyle::SP_ToolBarVerticalExtensionButton;
    const QString sStem = bVertical ? QStringLiteral("toolbar-ext-v-")
                          : eDirection == Qt::RightToLeft ? QStringLiteral("toolbar-ext-h-rtl-")
                                                          : QStringLiteral("toolbar-ext-h-");
    static constexpr int s_aVertical[] = {5, 10, 20};
    static constexpr int s_aHorizontal[] = {8, 16, 32};
    QIcon icon;
    for (const int nSize : bVertical ? s_aVertical : s_aHorizontal)
    {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + sStem +
                                QString::number(nSize) + QStringLiteral(".png"),
                            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return QIcon();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Fusion, with the pictures that do not depend on the widget or the state kept, and made when
// first looked at where that is later than when they are asked for.
class CKitStyle : public QProxyStyle
{
public:
    explicit CKitStyle(QStyle* pFusion) : QProxyStyle(pFusion) {}

    QIcon standardIcon(StandardPixmap ePicture, const QStyleOption* pOption,
                       const QWidget* pWidget) const override
    {
        switch (ePicture)
        {
        case SP_TitleBarNormalButton:
        case SP_TitleBarCloseButton:
        case SP_DockWidgetCloseButton:
            return Kept(ePicture, Qt::LeftToRight,
                        [&] { return QProxyStyle::standardIcon(ePicture, pOption, pWidget); });
        case SP_ToolBarHorizontalExtensionButton:
        case SP_ToolBarVerticalExtensionButton:
        {
            // Their arrows depend on the direction alone: the one given, or the application's.
            const Qt::LayoutDirection eDirection =
                pOption ? pOption->direction : QGuiApplication::layoutDirection();
            return Kept(ePicture, eDirection,
                        [&]
                        {
                            QPointer<const QStyle> pBase(baseStyle());
                            return QIcon(new CIconOnFirstUse(
                                [pBase, ePicture, eDirection]
                                {
                                    // Fusion's own pictures, read as the PNG files they are: the
                                    // style's own reading offers them to every image plug-in
                                    // first, which loads each into the process.
                                    QIcon icon = ExtensionArrows(ePicture, eDirection);
                                    if (!icon.isNull())
                                        return icon;
                                    QStyleOption option;
                                    option.direction = eDirection;
                                    const QStyle* pFrom = pBase ? pBase.data() : QApplication::style();
                                    return pFrom->standardIcon(ePicture, &option);
                                }));
                        });
        }
        default:
            break;
        }
        return QProxyStyle::standardIcon(ePicture, pOption, pWidget);
    }

    // A compact toolbar (CToolBar::SetCompact): no room between its items, narrow separators, and
    // buttons a little larger than their pictures.
    static bool IsCompactBar(const QWidget* pWidget)
    {
        return pWidget && pWidget->property(kCompactBarProperty).toBool();
    }
    int pixelMetric(PixelMetric eMetric, const QStyleOption* pOption, const QWidget* pWidget) const override
    {
        // The metric first: every widget asks for many metrics as it is laid out and painted,
        // and a property looked up by name costs a walk over the names of its class's properties.
        switch (eMetric)
        {
        case PM_ToolBarItemSpacing:
        case PM_ToolBarItemMargin:
        case PM_ToolBarFrameWidth:
            if (IsCompactBar(pWidget))
                return 0;
            break;
        case PM_ToolBarSeparatorExtent:
            if (IsCompactBar(pWidget))
                return 5;
            break;
        default:
            break;
        }
        return QProxyStyle::pixelMetric(eMetric, pOption, pWidget);
    }
    QSize sizeFromContents(ContentsType eType, const QStyleOption* pOption, const QSize& size,
                           const QWidget* pWidget) const override
    {
        if (eType == CT_ToolButton && pWidget && IsCompactBar(pWidget->parentWidget()))
            return size + QSize(3, 4);
        return QProxyStyle::sizeFromContents(eType, pOption, size, pWidget);
    }

    int styleHint(StyleHint eHint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturn) const override
    {
        // A main window places its docked widgets through animations of this length, one made
        // for each widget at each placement even when it is not to be animated (0 ms): in a
        // window nobody sees yet (a frame being built) they are placed at once.
        if (eHint == SH_Widget_Animation_Duration && pWidget && !pWidget->window()->isVisible())
            return 0;
        return QProxyStyle::styleHint(eHint, pOption, pWidget, pReturn);
    }

private:
    mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> m_kept;

    template <class FMake> QIcon Kept(StandardPixmap ePicture, Qt::LayoutDirection eDirection, FMake fnMake) const
    {
        // Looked up, not tested for a picture: that would make a picture made on first use.
        auto it = m_kept.find({ePicture, eDirection});
        if (it == m_kept.end())
            it = m_kept.emplace(std::pair{ePicture, eDirection}, fnMake()).first;
        return it->second;
    }
};

} // namespace

void UseKitStyle()
{
    if (!qApp || dynamic_cast<CKitStyle*>(QApplication::style()))
        return;
    if (QStyle* pFusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new CKitStyle(pFusion));
}

void SetDefaultVisualManager(EVisualManager eManager)
{
    g_eManager = eManager;
    if (!qApp)
        return;
    UseKitStyle();
    const SLookColours colours = ColoursOf(eManager);
    QPalette palette(colours.button, colours.window);
    palette.setColor(QPalette::Base, colours.base);
    palette.setColor(QPalette::Highlight, colours.highlight);
    // Light highlights need dark text on them.
    palette.setColor(QPalette::HighlightedText,
                     colours.highlight.lightness() > 160 ? QColor(Qt::black) : QColor(Qt::white));
    QApplication::setPalette(palette);
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        pWidget->update();
}

EVisualManager GetDefaultVisualManager()
{
    return g_eManager;
}

} // namespace Kit
