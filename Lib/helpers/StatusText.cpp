#include "Lib/helpers/StatusText.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "Win/Gui/Wnd.h"

#include <exception>

namespace QM::Helpers
{

CPostedStatusText::CPostedStatusText(QM::SDK::IApplication* pApplication, const std::wstring& sText,
                                     const std::shared_ptr<void>& pAlive)
    : m_pLayer(std::make_shared<QM::SDK::IStatusBarLayer*>(nullptr))
{
    Win::PostToUIThread(
        [pApplication, sText, pLayer = m_pLayer, wAlive = std::weak_ptr<void>(pAlive)]
        {
            if (wAlive.expired())
                return;
            try
            {
                QM::SDK::IMainFrame* pFrame = pApplication ? pApplication->GetMainFrame() : nullptr;
                if (QM::SDK::IStatusBarHandler* pHandler = pFrame ? pFrame->GetStatusBarHandler() : nullptr)
                    *pLayer = pHandler->AddLayer(1, sText);
            }
            catch (const std::exception&)
            {
                // No main frame (a run without windows): nothing to show.
            }
        });
}

CPostedStatusText::~CPostedStatusText()
{
    // Behind the call that made the layer: the user-interface thread takes them in order.
    Win::PostToUIThread(
        [pLayer = m_pLayer]
        {
            // A layer outlives its status bar (it only forgets it): released after the
            // application ended, it still goes.
            if (*pLayer)
                (*pLayer)->Release();
            *pLayer = nullptr;
        });
}

} // namespace QM::Helpers
