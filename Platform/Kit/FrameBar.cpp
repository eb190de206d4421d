#include "Kit/FrameBar.h"

#include "Kit/DockingBar.h"
#include "Kit/MenuBar.h"
#include "Kit/ToolBar.h"

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace Kit
{

namespace
{

// Menu bars and toolbars are shown and hidden as their widgets are.
class CWidgetBar : public IFrameBar
{
public:
    CWidgetBar(QWidget* pWidget, std::function<std::wstring()> caption)
        : m_pWidget(pWidget), m_caption(std::move(caption))
    {
    }
    std::wstring GetBarCaption() const override { return m_caption(); }
    void ShowBar(bool bShow, bool) override
    {
        if (m_pWidget)
            m_pWidget->setVisible(bShow);
    }
    bool IsBarVisible() const override { return m_pWidget && !m_pWidget->isHidden(); }

private:
    QPointer<QWidget> m_pWidget;
    std::function<std::wstring()> m_caption;
};

class CDockBar : public IFrameBar
{
public:
    explicit CDockBar(CDockingBar* pBar) : m_pBar(pBar) {}
    std::wstring GetBarCaption() const override { return m_pBar->GetWindowText(); }
    void ShowBar(bool bShow, bool bActivate) override
    {
        if (CDockManager* pManager = m_pBar->GetDockManager())
            pManager->ShowBar(m_pBar, bShow, bActivate);
    }
    bool IsBarVisible() const override
    {
        CDockManager* pManager = m_pBar->GetDockManager();
        return pManager && pManager->IsBarVisible(m_pBar);
    }
    bool IsAutoHide() const override
    {
        CDockManager* pManager = m_pBar->GetDockManager();
        return pManager && pManager->IsAutoHide(m_pBar);
    }
    CDockingBar* GetDockingBar() const override { return m_pBar; }

private:
    CDockingBar* m_pBar;
};

} // namespace

std::unique_ptr<IFrameBar> MakeFrameBar(CMenuBar* pMenuBar, const std::wstring& sCaption)
{
    return std::make_unique<CWidgetBar>(pMenuBar ? pMenuBar->GetWidget() : nullptr,
                                        [sCaption] { return sCaption; });
}

std::unique_ptr<IFrameBar> MakeFrameBar(CToolBar* pToolBar)
{
    return std::make_unique<CWidgetBar>(pToolBar ? pToolBar->GetToolBarWidget() : nullptr,
                                        [pToolBar] { return pToolBar->GetWindowText(); });
}

std::unique_ptr<IFrameBar> MakeFrameBar(CDockingBar* pBar)
{
    return std::make_unique<CDockBar>(pBar);
}

} // namespace Kit
