#include "Win/Gui/Responder.h"

#include "Win/CodePage.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <mutex>
#include <utility>

namespace Win
{

namespace
{

std::mutex g_responderMutex;
DialogResponder g_responder;

DialogResponder CurrentResponder()
{
    std::lock_guard lock(g_responderMutex);
    return g_responder;
}

bool HasWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool IsUserInterfaceThread()
{
    const QCoreApplication* pApp = QCoreApplication::instance();
    return pApp == nullptr || QThread::currentThread() == pApp->thread();
}

bool IsPlatformWithoutScreen()
{
    const QString sPlatform = QGuiApplication::platformName();
    return sPlatform == QLatin1String("offscreen") || sPlatform == QLatin1String("minimal");
}

} // namespace

DialogResponder SetDialogResponder(DialogResponder responder)
{
    std::lock_guard lock(g_responderMutex);
    return std::exchange(g_responder, std::move(responder));
}

bool HasDialogResponder()
{
    std::lock_guard lock(g_responderMutex);
    return bool(g_responder);
}

const wchar_t* DialogKindName(EDialogKind eKind)
{
    switch (eKind)
    {
    case EDialogKind::MessageBox:
        return L"message box";
    case EDialogKind::FileOpen:
        return L"file-open dialog";
    case EDialogKind::FileSave:
        return L"file-save dialog";
    case EDialogKind::Folder:
        return L"folder dialog";
    case EDialogKind::Dialog:
        return L"dialog";
    case EDialogKind::Color:
        return L"colour dialog";
    }
    return L"dialog";
}

std::optional<SDialogAnswer> ResolveDialogRequest(const SDialogRequest& request)
{
    const char* pWhy = nullptr;
    if (!IsUserInterfaceThread())
    {
        // Dialogs belong to the user-interface thread; a worker asking for one is cancelled
        // (and responders, written for that thread, are not called from another).
        pWhy = "not the user-interface thread";
    }
    else if (const DialogResponder responder = CurrentResponder())
    {
        // Called outside the lock: a responder may raise further dialogs or swap itself.
        if (std::optional<SDialogAnswer> answer = responder(request))
            return answer;
        // The responder stands for the person at the screen and asked for the real dialog:
        // taken at its word even offscreen (it has to see that something ends the dialog).
        if (HasWidgetApplication())
            return std::nullopt;
        pWhy = "no widget application";
    }
    else if (!HasWidgetApplication())
        pWhy = "no widget application";
    else if (IsPlatformWithoutScreen())
        pWhy = "no screen and no responder";
    else
        return std::nullopt;

    std::fprintf(stderr, "Quillmere: %s \"%s\" cancelled without being shown (%s)\n",
                 ToUtf8(DialogKindName(request.eKind)).c_str(), ToUtf8(request.sCaption).c_str(), pWhy);
    std::fflush(stderr);
    return SDialogAnswer{IDCANCEL, {}};
}

CScriptedResponder::CScriptedResponder()
{
    m_previous = SetDialogResponder([this](const SDialogRequest& request) { return Respond(request); });
}

CScriptedResponder::~CScriptedResponder()
{
    SetDialogResponder(std::move(m_previous));
}

void CScriptedResponder::Push(SDialogAnswer answer)
{
    m_aQueue.push_back([answer = std::move(answer)](const SDialogRequest&) { return answer; });
}

void CScriptedResponder::PushHandler(DialogResponder handler)
{
    m_aQueue.push_back(std::move(handler));
}

std::optional<SDialogAnswer> CScriptedResponder::Respond(const SDialogRequest& request)
{
    m_aRequests.push_back(request);
    if (m_aQueue.empty())
    {
        ++m_nUnexpected;
        std::fprintf(stderr, "Quillmere: unexpected %s \"%s\" cancelled by the scripted responder\n",
                     ToUtf8(DialogKindName(request.eKind)).c_str(), ToUtf8(request.sCaption).c_str());
        std::fflush(stderr);
        return SDialogAnswer{IDCANCEL, {}};
    }
    // Taken off the queue before it runs: a handler that raises another dialog gets the next
    // answer for it, not its own again.
    DialogResponder handler = std::move(m_aQueue.front());
    m_aQueue.pop_front();
    if (!handler)
        return SDialogAnswer{IDCANCEL, {}};
    return handler(request);
}

} // namespace Win
