#pragma once
// The entries of the popup menu open in the program, as a user reads them.

#include "Lib/testing/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <string>
#include <vector>

namespace QM::Testing
{

// The texts of the open popup menu's entries, without their mnemonic marks; the entry whose text
// is sTrigger is chosen, then the popup closes. Empty when no popup is open.
inline std::vector<std::wstring> PopupEntries(const std::wstring& sTrigger = {})
{
    std::vector<std::wstring> a;
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!pPopup)
        return a;
    QAction* pChosen = nullptr;
    for (QAction* pAction : pPopup->actions())
    {
        a.push_back(pAction->text().replace(QLatin1Char('&'), QString()).toStdWString());
        if (a.back() == sTrigger)
            pChosen = pAction;
    }
    if (pChosen)
        pChosen->trigger();
    pPopup->close();
    Pump();
    return a;
}

} // namespace QM::Testing
