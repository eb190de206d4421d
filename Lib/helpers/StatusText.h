#pragma once
// A status-bar message for as long as a worker's run lasts. Made and taken away from any thread:
// both steps are posted to the user-interface thread, in order, so a worker never touches the
// window, and the message goes with the object on every path out of the run (an exception too).

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IStatusBarLayer;
} // namespace QM::SDK

namespace QM::Helpers
{

class CPostedStatusText
{
public:
    // The text is pushed as a layer of kind 1 of pane 0 (translated by the status bar). With
    // pAlive, the push is dropped once pAlive has gone: an owner that ends with the application
    // tells a push still queued when the application ended (a program started again in the same
    // process takes the queue over) from one for a live application.
    CPostedStatusText(QM::SDK::IApplication* pApplication, const std::wstring& sText,
                      const std::shared_ptr<void>& pAlive = nullptr);
    ~CPostedStatusText();
    CPostedStatusText(const CPostedStatusText&) = delete;
    CPostedStatusText& operator=(const CPostedStatusText&) = delete;

private:
    std::shared_ptr<QM::SDK::IStatusBarLayer*> m_pLayer;
};

} // namespace QM::Helpers
