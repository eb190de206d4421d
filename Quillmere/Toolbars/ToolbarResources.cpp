#include "Quillmere/Toolbars/ToolbarResources.h"

#include "Kit/ToolBar.h"
#include "Quillmere/Toolbars/Toolbar.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace
{

// The About image: a blue disc with a white "i", as information is shown everywhere.
QImage DrawAboutImage(int cx, int cy, QColor mask)
{
    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(mask);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0, 40, 120));
    painter.setBrush(QColor(30, 90, 200));
    painter.drawEllipse(QRect(1, 0, cx - 3, cy - 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int nMid = cx / 2 - 1;
    painter.drawRect(QRect(nMid - 1, 3, 2, 2));  // the dot
    painter.drawRect(QRect(nMid - 1, 6, 2, 6));  // the stem
    painter.drawRect(QRect(nMid - 2, 11, 4, 1)); // its foot
    return image;
}

} // namespace

void RegisterHostToolbarResources()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    Kit::SToolBarResource about;
    about.cxImage = 16;
    about.cyImage = 15;
    about.aIDs = {kAboutCommand};
    about.crMask = Win::RGB(192, 192, 192);
    about.bmImages.CreateFromImage(DrawAboutImage(16, 15, QColor(192, 192, 192)));
    Kit::RegisterToolBarResource(CMainToolbar::kResourceId, std::move(about), L"Quillmere");
}
