#include "Win/Gui/ZOrder.h"

#include "Win/Gui/Wnd.h"

#include <QWidget>

namespace Win
{

void RaiseAboveSiblings(CWnd* pWnd)
{
    if (pWnd && pWnd->GetWidget())
        pWnd->GetWidget()->raise();
}

} // namespace Win
