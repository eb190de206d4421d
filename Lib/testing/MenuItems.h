#pragma once
// Reading a menu as the user sees it open: each is filled first (its aboutToShow handlers run),
// then its entries are read by their captions.

#include <QAction>
#include <QMenu>
#include <QString>

#include <string>
#include <vector>

namespace QM::Testing
{

// The captions of the menu's entries in order, "-" for a separator; none for no menu.
inline std::vector<std::wstring> MenuEntries(QMenu* pMenu)
{
    std::vector<std::wstring> a;
    if (!pMenu)
        return a;
    Q_EMIT pMenu->aboutToShow();
    for (QAction* pAction : pMenu->actions())
        a.push_back(pAction->isSeparator() ? L"-" : pAction->text().toStdWString());
    return a;
}

// The menu's entry captioned sText; null when it has none.
inline QAction* MenuEntry(QMenu* pMenu, const QString& sText)
{
    if (!pMenu)
        return nullptr;
    Q_EMIT pMenu->aboutToShow();
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == sText)
            return pAction;
    return nullptr;
}

// The submenu of the entry captioned sText; null when there is none.
inline QMenu* SubMenu(QMenu* pMenu, const QString& sText)
{
    QAction* pAction = MenuEntry(pMenu, sText);
    return pAction ? pAction->menu() : nullptr;
}

} // namespace QM::Testing
