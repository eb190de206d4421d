#pragma once
// What the tests that type into the running program's views and watch its completion list
// share: the list as the screen shows it, a key as the keyboard sends it, and a line of the
// document as the user reads it.

#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace ListTyping
{

// The edit view's list is a frameless tool window of its own (and so is a tooltip).
inline std::vector<QWidget*> VisiblePopups()
{
    std::vector<QWidget*> aPopups;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget->isVisible() && (pWidget->windowFlags() & Qt::Tool) &&
            (pWidget->windowFlags() & Qt::FramelessWindowHint))
            aPopups.push_back(pWidget);
    return aPopups;
}

// A key to the view's window, then a moment for what it sets off.
inline void Key(CQuillmereView* pView, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int nPumpMs = 80)
{
    QTest::keyClick(pView->GetWidget(), key, mods);
    DocTest::Pump(nPumpMs);
}

// Line y of the document's text, without its line break.
inline std::wstring Line(CQuillmereDoc* pHost, int y)
{
    const std::wstring sText = DocTest::TextOf(pHost);
    std::size_t nStart = 0;
    for (int i = 0; i < y; ++i)
        nStart = sText.find(L'\n', nStart) + 1;
    return sText.substr(nStart, sText.find(L'\n', nStart) - nStart);
}

} // namespace ListTyping
