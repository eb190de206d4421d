#pragma once

// The document area's tab groups: a strip of tabs over a stack of pages.
//
// The toolkit's own tab bar lays out every tab again whenever one is added (it looks for the tab
// under the mouse after each insertion), shown or not, so that adding thousands of documents
// cost the square of their number whatever was cached. This strip keeps each tab's width once
// measured and the tabs' positions as running sums, brought up to date only when something asks
// where a tab is (a paint, a click): adding or removing a tab costs the same with one tab open or
// with thousands.

#include <QString>
#include <QWidget>

#include <vector>

class QStackedWidget;
class QStyleOptionTab;
class QToolButton;

namespace Kit
{

class CTabStrip : public QWidget
{
    Q_OBJECT

public:
    explicit CTabStrip(QWidget* pParent = nullptr);

    int count() const { return int(m_tabs.size()); }
    int currentIndex() const { return m_nCurrent; }
    void setCurrentIndex(int nIndex);

    int insertTab(int nIndex, const QString& sText);
    int addTab(const QString& sText) { return insertTab(count(), sText); }
    void removeTab(int nIndex);
    void moveTab(int nFrom, int nTo);
    QString tabText(int nIndex) const;
    void setTabText(int nIndex, const QString& sText);

    // Where tab nIndex lies in the strip (it may be scrolled out of sight); empty for no tab.
    QRect tabRect(int nIndex) const;
    // The tab at a point of the strip, or -1.
    int tabAt(const QPoint& point) const;
    // Where tab nIndex shows its close button; empty without one.
    QRect CloseButtonRect(int nIndex) const;

    void SetCloseButtons(bool bShow);
    bool IsMovable() const { return m_bMovable; }
    void SetMovable(bool bMovable) { m_bMovable = bMovable; }
    // During a batch the strip is out of sight and lays nothing out; it comes back as it was.
    void SetBatch(bool bBatch);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int nIndex);
    void tabBarClicked(int nIndex);
    void tabCloseRequested(int nIndex);
    void tabMoved(int nFrom, int nTo);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    struct STab
    {
        QString sText;
        mutable int nWidth = -1; // measured when first asked for
    };

    void Invalidate(bool bWidths);
    void Layout() const;
    QSize ContentsSize(const QString& sText) const;
    int TabWidth(int nIndex) const;
    int TabHeight() const;
    int ScrollButtonWidth() const;
    int Room() const; // the width the tabs may use, beside the scroll buttons
    void ClampOffset();
    void MakeVisible(int nIndex);
    void Scroll(int nDirection);
    void UpdateButtons();
    void InitOption(QStyleOptionTab* pOption, int nIndex) const;
    int CloseButtonAt(const QPoint& point) const;
    void SetHovered(int nTab, int nButton);
    void ForgetPointer();
    QSize CloseButtonSize() const;
    bool CloseOnLeft() const;

    std::vector<STab> m_tabs;
    mutable std::vector<int> m_aLeft; // each tab's left edge before scrolling, and the end
    mutable bool m_bLayoutDue = true;
    mutable int m_nTabHeight = -1;
    int m_nCurrent = -1;
    int m_nOffset = 0; // how far the tabs are scrolled to the left
    bool m_bCloseButtons = false;
    bool m_bMovable = true;
    bool m_bBatch = false;
    bool m_bShownBeforeBatch = true;
    int m_nHoveredTab = -1;
    int m_nHoveredButton = -1;
    int m_nPressedButton = -1;
    int m_nDragged = -1; // the tab a left press is on, while it may be dragged
    QPoint m_ptPress;
    bool m_bDragging = false;
    QToolButton* m_pScrollLeft = nullptr;
    QToolButton* m_pScrollRight = nullptr;
};

// A strip over a stack of pages, the stack's order the strip's. Pages are children of the stack,
// so a page's parents name its group.
class CTabGroup : public QWidget
{
    Q_OBJECT

public:
    explicit CTabGroup(QWidget* pParent = nullptr);

    CTabStrip* tabBar() const { return m_pStrip; }
    QStackedWidget* Stack() const { return m_pStack; }

    int count() const;
    int addTab(QWidget* pPage, const QString& sText) { return insertTab(count(), pPage, sText); }
    int insertTab(int nIndex, QWidget* pPage, const QString& sText);
    void removeTab(int nIndex);
    int indexOf(const QWidget* pPage) const;
    QWidget* widget(int nIndex) const;
    int currentIndex() const;
    QWidget* currentWidget() const;
    void setCurrentIndex(int nIndex);
    void setCurrentWidget(QWidget* pPage);
    QString tabText(int nIndex) const;
    void setTabText(int nIndex, const QString& sText);
    // A widget at the strip's right end.
    void setCornerWidget(QWidget* pWidget);
    void SetBatch(bool bBatch);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int nIndex);
    void tabBarClicked(int nIndex);

protected:
    bool event(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    int CornerWidth() const;
    int TopHeight() const;
    void Place();
    void OnStripChanged(int nIndex);
    void OnTabMoved(int nFrom, int nTo);

    CTabStrip* m_pStrip;
    QStackedWidget* m_pStack;
    QWidget* m_pCorner = nullptr;
    bool m_bBatch = false;
    // The pages were hidden during the batch (removeTab).
    bool m_bPagesHidden = false;
};

// Where a document tab shows its close button; empty where it has none.
QRect TabCloseButtonRect(const CTabStrip* pStrip, int nIndex);

} // namespace Kit
