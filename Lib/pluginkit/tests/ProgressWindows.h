#pragma once
// For the tests of site creation: the plug-in kit's progress windows shown offscreen and left to
// end by themselves.

#include "Lib/pluginkit/ProgressWindow.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PluginKitTests
{

// The progress windows show offscreen and end by themselves; each caption a window took is
// recorded as the window takes it, and fnWatch (when set) is called every 20 ms on the window's
// own loop. A question is
// recorded and answered with m_nAnswer.
class CProgressWindows
{
public:
    CProgressWindows()
    {
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (request.eKind == Win::EDialogKind::MessageBox)
                {
                    m_aQuestions.push_back(Win::ToUtf8(request.sText));
                    return Win::SDialogAnswer{m_nAnswer, {}};
                }
                auto* pWindow = dynamic_cast<QM::PluginKit::COperationProgressCtrl*>(request.pDialog);
                if (!pWindow)
                    return std::nullopt;
                // Every caption the window takes, however short its step.
                m_aCaptions.push_back(Win::ToUtf8(request.sCaption));
                QObject::connect(pWindow->GetWidget(), &QWidget::windowTitleChanged,
                                 [this](const QString& sTitle)
                                 { m_aCaptions.push_back(sTitle.toStdString()); });
                // Timers of the window's widget: none fires once the window is gone.
                QWidget* pWidget = pWindow->GetWidget();
                auto watch = std::make_shared<std::function<void()>>();
                *watch = [this, pWindow, pWidget, watch]
                {
                    if (!pWindow->IsWindow())
                        return;
                    if (m_fnWatch)
                        m_fnWatch(*pWindow);
                    QTimer::singleShot(20, pWidget, *watch);
                };
                QTimer::singleShot(0, pWidget, *watch);
                return std::nullopt;
            });
    }
    ~CProgressWindows() { Win::SetDialogResponder(m_previous); }
    std::vector<std::string> m_aCaptions;
    std::vector<std::string> m_aQuestions;
    int m_nAnswer = Win::IDYES;
    std::function<void(QM::PluginKit::COperationProgressCtrl&)> m_fnWatch;

private:
    Win::DialogResponder m_previous;
};

} // namespace PluginKitTests
