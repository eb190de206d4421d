#include "Quillmere/Controls/ColorPickCtrl.h"

#include "Quillmere/Controls/QMColorDialog.h"

namespace Controls
{

bool CColorPickCtrl::PickColor(Win::COLORREF& crColor)
{
    CQMColorDialog dialog(crColor);
    if (dialog.DoModal() != Win::IDOK)
        return false;
    crColor = dialog.GetColor();
    return true;
}

} // namespace Controls
