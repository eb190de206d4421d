#include "Win/Gui/ColorDialog.h"

#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <QColorDialog>

namespace Win
{

std::optional<COLORREF> PickColor(CWnd* pOwner, COLORREF crInitial)
{
    SDialogRequest request;
    request.eKind = EDialogKind::Color;
    request.crInitial = crInitial;
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(request))
    {
        if (answer->nResult != IDOK)
            return std::nullopt;
        return answer->crColor & 0x00FFFFFF;
    }
    const QColor initial(int(crInitial & 0xFF), int((crInitial >> 8) & 0xFF), int((crInitial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(initial, pOwner ? pOwner->GetWidget() : nullptr);
    if (!chosen.isValid())
        return std::nullopt;
    return COLORREF(chosen.red()) | (COLORREF(chosen.green()) << 8) | (COLORREF(chosen.blue()) << 16);
}

} // namespace Win
