#pragma once
// Keeps the document windows in most-recently-used order and walks back through that order
// while Ctrl is held and Tab is pressed; releasing Ctrl makes the chosen window the most
// recent one. Windows opened in the background are not part of the order.

#include <boost/signals2/trackable.hpp>

#include <vector>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IView;
} // namespace QM::SDK

class CTabController : public boost::signals2::trackable
{
public:
    // Listens to the application's new views (the application may be null).
    explicit CTabController(QM::SDK::IApplication* pApp);
    virtual ~CTabController() = default;
    CTabController(const CTabController&) = delete;
    CTabController& operator=(const CTabController&) = delete;

    virtual void OnFrameActivated(QM::SDK::IChildFrame* pFrame);
    virtual void OnViewCreated(QM::SDK::IView* pView);
    virtual void OnFrameDestroying(QM::SDK::IChildFrame* pFrame);
    virtual void OnFrameDestroyed(QM::SDK::IChildFrame* pFrame);
    // Ctrl+Tab: activates the next window back in the order.
    virtual void SelectNext();
    // Ctrl released: the selected window becomes the most recent.
    virtual void CommitSelection();

    // The order, least recently used first.
    const std::vector<QM::SDK::IChildFrame*>& GetOrder() const { return m_aOrder; }

private:
    void OnBeforeActivation(int nCtrlState) { m_nPending = nCtrlState; }

    std::vector<QM::SDK::IChildFrame*> m_aOrder;
    QM::SDK::IChildFrame* m_pLastActivated = nullptr;
    unsigned m_nCycle = 1;
    QM::SDK::IChildFrame* m_pSelected = nullptr;
    bool m_bSwitching = false;
    int m_nPending = 0;
};
