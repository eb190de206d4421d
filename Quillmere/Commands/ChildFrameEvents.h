#pragma once
// What a multi-command needs to follow the active document frame: the child frame of the
// active view and of every new view, and each frame's activation and destruction signals.
// The application answers these once its views and child frames exist; tests hand in frames
// of their own.

#include <boost/signals2/signal.hpp>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IView;
} // namespace QM::SDK

class IChildFrameEvents
{
public:
    using CFrameSignal = boost::signals2::signal<void(QM::SDK::IChildFrame*)>;
    using CViewSignal = boost::signals2::signal<void(QM::SDK::IView*)>;

    virtual ~IChildFrameEvents() = default;

    // The child frame of the application's active view; null (or an exception) when there is
    // none.
    virtual QM::SDK::IChildFrame* GetActiveFrame() = 0;
    // Fired for every new view; null when there is nothing to follow.
    virtual CViewSignal* GetViewCreatedSignal() = 0;
    // The child frame a view lives in; null when unknown.
    virtual QM::SDK::IChildFrame* GetFrameOfView(QM::SDK::IView* pView) = 0;
    // The frame's signals "became the active child" and "is being destroyed"; null when the
    // frame has none.
    virtual CFrameSignal* GetActivatedSignal(QM::SDK::IChildFrame* pFrame) = 0;
    virtual CFrameSignal* GetDestroyedSignal(QM::SDK::IChildFrame* pFrame) = 0;
};

// The application's answers. The view-created signal is the application's own; a view names
// its frame and a frame carries its own signals. The active view's frame waits for the
// application's active view, so until then that answer is null.
class CAppChildFrameEvents : public IChildFrameEvents
{
public:
    explicit CAppChildFrameEvents(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

    QM::SDK::IChildFrame* GetActiveFrame() override;
    CViewSignal* GetViewCreatedSignal() override;
    QM::SDK::IChildFrame* GetFrameOfView(QM::SDK::IView* pView) override;
    CFrameSignal* GetActivatedSignal(QM::SDK::IChildFrame* pFrame) override;
    CFrameSignal* GetDestroyedSignal(QM::SDK::IChildFrame* pFrame) override;

private:
    QM::SDK::IApplication* m_pApp;
};
