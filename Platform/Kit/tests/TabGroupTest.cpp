// The document area's tab group: a strip of tabs over a stack of pages that keep one order,
// whatever is added, removed, moved, renamed or brought to the front, and a strip that places its
// tabs side by side, scrolls the front tab into view and moves a tab dragged past its neighbours.
#include "Kit/TabGroup.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using Kit::CTabGroup;
using Kit::CTabStrip;

QWidget* Page(const QString& sName)
{
    auto* pPage = new QLabel(sName);
    pPage->setObjectName(sName);
    return pPage;
}

void SendMouse(CTabStrip* pStrip, QEvent::Type eType, const QPoint& point)
{
    const Qt::MouseButton eButton = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons eHeld = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(eType, QPointF(point), pStrip->mapToGlobal(QPointF(point)), eButton, eHeld, Qt::NoModifier);
    QApplication::sendEvent(pStrip, &event);
}

// Every tab's text names its page, tab and page orders agree, the tabs lie edge to edge, and the
// tab under the middle of each tab in view is that tab.
void ExpectConsistent(const CTabGroup& group, const std::vector<QString>& model, int nCurrent, const char* pWhere)
{
    SCOPED_TRACE(pWhere);
    const CTabStrip* pStrip = group.tabBar();
    ASSERT_EQ(group.count(), int(model.size()));
    ASSERT_EQ(group.Stack()->count(), int(model.size()));
    EXPECT_EQ(group.currentIndex(), nCurrent);
    for (int i = 0; i < group.count(); ++i)
    {
        EXPECT_EQ(group.tabText(i), model[std::size_t(i)]) << i;
        EXPECT_EQ(group.widget(i)->objectName(), model[std::size_t(i)]) << i;
        EXPECT_EQ(group.indexOf(group.widget(i)), i);
        const QRect rect = pStrip->tabRect(i);
        EXPECT_GT(rect.width(), 0) << i;
        if (i > 0)
        {
            EXPECT_EQ(pStrip->tabRect(i - 1).right() + 1, rect.left()) << i;
        }
        if (pStrip->rect().contains(rect.center()) && pStrip->tabAt(rect.center()) >= 0)
        {
            EXPECT_EQ(pStrip->tabAt(rect.center()), i) << i;
        }
    }
    if (nCurrent >= 0)
    {
        EXPECT_EQ(group.currentWidget(), group.widget(nCurrent));
    }
}

TEST(TabGroup, ASeededRunOfChangesKeepsTabsPagesAndFrontTabAsAModelHasThem)
{
    CTabGroup group;
    group.resize(500, 300);
    group.show();
    QApplication::processEvents();
    QSignalSpy changes(&group, &CTabGroup::currentChanged);

    std::vector<QString> model;
    int nCurrent = -1;
    std::mt19937 random(20261219);
    int nNext = 0;
    for (int step = 0; step < 3000; ++step)
    {
        const int nCount = int(model.size());
        const int nAction = int(random() % 10);
        const QString sBefore = nCurrent >= 0 ? model[std::size_t(nCurrent)] : QString();
        changes.clear();
        if (nAction < 4 || nCount == 0)
        {
            const int nAt = int(random() % std::uint32_t(nCount + 1));
            const QString sName = QStringLiteral("file%1.php").arg(nNext++);
            EXPECT_EQ(group.insertTab(nAt, Page(sName), sName), nAt);
            model.insert(model.begin() + nAt, sName);
            if (nCount == 0)
                nCurrent = 0;
            else if (nAt <= nCurrent)
                ++nCurrent;
        }
        else if (nAction < 6)
        {
            // Taken out as the frame does, or destroyed where it stands, or taken out and put in
            // again (as a page moved to the other group and back), to be destroyed where it
            // stands later.
            const int nAt = int(random() % std::uint32_t(nCount));
            QWidget* pPage = group.widget(nAt);
            const std::uint32_t nHow = random() % 3;
            if (nHow == 0)
            {
                group.removeTab(nAt);
                delete pPage;
            }
            else if (nHow == 1)
                delete pPage;
            else
            {
                const QString sName = model[std::size_t(nAt)];
                group.removeTab(nAt);
                model.erase(model.begin() + nAt);
                const int nTo = int(random() % std::uint32_t(nCount));
                EXPECT_EQ(group.insertTab(nTo, pPage, sName), nTo);
                model.insert(model.begin() + nTo, sName);
                // The strip brings the page after the one taken out to the front, and the
                // page put in again moves it along if it goes before it.
                if (nAt == nCurrent)
                    nCurrent = std::min(nAt, nCount - 2);
                else if (nAt < nCurrent)
                    --nCurrent;
                if (nCurrent >= 0 && nTo <= nCurrent)
                    ++nCurrent;
                if (nCurrent < 0)
                    nCurrent = 0;
                ExpectConsistent(group, model, nCurrent, ("put in again at step " + std::to_string(step)).c_str());
                if (HasFailure())
                    return;
                continue;
            }
            model.erase(model.begin() + nAt);
            if (model.empty())
                nCurrent = -1;
            else if (nAt == nCurrent)
                nCurrent = std::min(nAt, int(model.size()) - 1);
            else if (nAt < nCurrent)
                --nCurrent;
        }
        else if (nAction < 8)
        {
            const int nAt = int(random() % std::uint32_t(nCount));
            group.setCurrentIndex(nAt);
            nCurrent = nAt;
        }
        else if (nAction < 9)
        {
            const int nFrom = int(random() % std::uint32_t(nCount));
            const int nTo = int(random() % std::uint32_t(nCount));
            group.tabBar()->moveTab(nFrom, nTo);
            const QString sMoved = model[std::size_t(nFrom)];
            model.erase(model.begin() + nFrom);
            model.insert(model.begin() + nTo, sMoved);
            if (nCurrent >= 0)
                nCurrent = int(std::find(model.begin(), model.end(), sBefore) - model.begin());
        }
        else
        {
            // A new title, longer or shorter, moves the tabs after it.
            const int nAt = int(random() % std::uint32_t(nCount));
            const QString sName = model[std::size_t(nAt)];
            const QString sTitle = random() % 2 ? sName + QStringLiteral(" (modified, and much longer)") : sName;
            group.setTabText(nAt, sTitle);
            group.setTabText(nAt, sName); // back: the page's name stays the model's
        }
        ExpectConsistent(group, model, nCurrent, ("step " + std::to_string(step)).c_str());
        // The front tab is in view, and a change of it is told with the new index.
        if (nCurrent >= 0)
        {
            const QRect front = group.tabBar()->tabRect(nCurrent);
            EXPECT_GE(front.left(), 0) << step;
            EXPECT_LE(front.right(), group.tabBar()->width()) << step;
        }
        const QString sAfter = nCurrent >= 0 ? model[std::size_t(nCurrent)] : QString();
        if (sAfter != sBefore)
        {
            ASSERT_FALSE(changes.isEmpty()) << step;
            EXPECT_EQ(changes.last().at(0).toInt(), nCurrent) << step;
        }
        if (HasFailure())
            return;
    }
}

TEST(TabGroup, ManyTabsScrollTheFrontTabIntoViewAndTheButtonsScrollTheStrip)
{
    CTabGroup group;
    group.resize(400, 200);
    group.show();
    for (int i = 0; i < 2000; ++i)
    {
        const QString sName = QStringLiteral("document-%1.php").arg(i);
        group.addTab(Page(sName), sName);
    }
    QApplication::processEvents();
    CTabStrip* pStrip = group.tabBar();
    std::vector<QToolButton*> buttons;
    for (QToolButton* pButton : pStrip->findChildren<QToolButton*>())
        if (pButton->isVisible())
            buttons.push_back(pButton);
    ASSERT_EQ(buttons.size(), 2u);
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton* a, QToolButton* b) { return a->geometry().left() < b->geometry().left(); });
    const int nRoom = buttons[0]->geometry().left();
    // The first tab is at the front: the strip starts at its left edge, nothing to scroll back.
    EXPECT_EQ(pStrip->tabRect(0).left(), 0);
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_TRUE(buttons[1]->isEnabled());

    group.setCurrentIndex(1500);
    const QRect front = pStrip->tabRect(1500);
    EXPECT_GE(front.left(), 0);
    EXPECT_LE(front.right(), nRoom);
    EXPECT_EQ(pStrip->tabAt(front.center()), 1500);
    EXPECT_EQ(pStrip->tabAt(QPoint(nRoom + 1, front.center().y())), -1); // under the buttons

    // The right button brings the next cut-off tab wholly into view; the left one goes back.
    const int nLeftBefore = pStrip->tabRect(1500).left();
    buttons[1]->click();
    const int nLeftScrolled = pStrip->tabRect(1500).left();
    EXPECT_LT(nLeftScrolled, nLeftBefore);
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_GT(pStrip->tabRect(1500).left(), nLeftScrolled);
    group.setCurrentIndex(1999);
    EXPECT_LE(pStrip->tabRect(1999).right(), nRoom);
    EXPECT_FALSE(buttons[1]->isEnabled());

    // A click on a tab brings it to the front, a press beside every tab does nothing.
    QSignalSpy clicks(pStrip, &CTabStrip::tabBarClicked);
    const int nTab = pStrip->tabAt(QPoint(nRoom / 2, front.center().y()));
    ASSERT_GE(nTab, 0);
    SendMouse(pStrip, QEvent::MouseButtonPress, pStrip->tabRect(nTab).center());
    SendMouse(pStrip, QEvent::MouseButtonRelease, pStrip->tabRect(nTab).center());
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(group.currentIndex(), nTab);
    EXPECT_EQ(group.currentWidget(), group.widget(nTab));
}

TEST(TabGroup, ATabDraggedPastItsNeighboursMovesWithItsPage)
{
    CTabGroup group;
    group.resize(800, 200);
    group.show();
    const std::vector<QString> names{QStringLiteral("a.php"), QStringLiteral("b.php"), QStringLiteral("c.php"),
                                     QStringLiteral("d.php")};
    for (const QString& sName : names)
        group.addTab(Page(sName), sName);
    QApplication::processEvents();
    CTabStrip* pStrip = group.tabBar();
    QSignalSpy moves(pStrip, &CTabStrip::tabMoved);

    const QPoint start = pStrip->tabRect(0).center();
    SendMouse(pStrip, QEvent::MouseButtonPress, start);
    EXPECT_EQ(group.currentIndex(), 0);
    // Past the middle of c.php: a.php goes after it; the page follows and stays at the front.
    const QPoint end(pStrip->tabRect(2).center().x() + 2, start.y());
    for (int x = start.x(); x <= end.x(); x += 3)
        SendMouse(pStrip, QEvent::MouseMove, QPoint(x, start.y()));
    SendMouse(pStrip, QEvent::MouseMove, end);
    SendMouse(pStrip, QEvent::MouseButtonRelease, end);
    EXPECT_EQ(moves.size(), 2);
    ExpectConsistent(group, {names[1], names[2], names[0], names[3]}, 2, "after the drag");
    EXPECT_EQ(group.currentWidget()->objectName(), QStringLiteral("a.php"));

    // A press and a small wobble is a click, not a drag.
    moves.clear();
    const QPoint d = pStrip->tabRect(3).center();
    SendMouse(pStrip, QEvent::MouseButtonPress, d);
    SendMouse(pStrip, QEvent::MouseMove, d + QPoint(1, 0));
    SendMouse(pStrip, QEvent::MouseButtonRelease, d + QPoint(1, 0));
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(group.currentIndex(), 3);
}

} // namespace
