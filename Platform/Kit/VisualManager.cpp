#include "Kit/VisualManager.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <map>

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

// Fusion, with the pictures that do not depend on the widget or the state kept.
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
        {
            QIcon& kept = m_kept[ePicture];
            if (kept.isNull())
                kept = QProxyStyle::standardIcon(ePicture, pOption, pWidget);
            return kept;
        }
        default:
            return QProxyStyle::standardIcon(ePicture, pOption, pWidget);
        }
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
    mutable std::map<StandardPixmap, QIcon> m_kept;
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
