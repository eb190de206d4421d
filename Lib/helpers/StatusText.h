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
    // The text is pushed as a layer of kind 1 of pane 0 (translated by the status bar). pAlive
    // belongs to an owner that ends with the application: the push is dropped once it has gone.
    // A push still queued when the application ended would otherwise ask an application that is
    // no more for its frame: a program started again in the same process takes the queue over.
    CPostedStatusText(QM::SDK::IApplication* pApplication, const std::wstring& sText,
                      const std::shared_ptr<void>& pAlive);
    ~CPostedStatusText();
    CPostedStatusText(const CPostedStatusText&) = delete;
    CPostedStatusText& operator=(const CPostedStatusText&) = delete;

private:
    std::shared_ptr<QM::SDK::IStatusBarLayer*> m_pLayer;
};

} // namespace QM::Helpers
