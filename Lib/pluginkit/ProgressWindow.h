#pragma once
// The progress window of a download or an unpacking: the caption, a status line with the bytes
// so far and the rate, a bar in per mille of the expected total (a busy bar without one) and a
// "Cancel" button, 300 pixels wide in the middle of the screen, with no close box. It runs as a
// modal dialog while a worker does the work; the worker reports through the user-interface
// thread's dispatcher and ends it there (Finish). Cancel only sets the stop flag: the window stays
// until the worker has seen it and ended.

#include "Win/Gui/Dialog.h"
#include "Win/Thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Win
{
class CProgressCtrl;
}

namespace QM::PluginKit
{

// The status line: its text centred in 12-point "Arial" (Liberation Sans where Arial is not
// installed) on a transparent background.
class CMyStatic : public Win::CWnd
{
public:
    using Win::CWnd::Create;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect, Win::UINT nID);
    void SetText(const std::wstring& sText);
    const std::wstring& GetText() const { return m_sText; }

protected:
    void OnPaint() override;

private:
    std::wstring m_sText;
};

class COperationProgressCtrl : public Win::CDialog
{
public:
    static constexpr Win::UINT kStatusId = 1001;
    static constexpr Win::UINT kBarId = 1002;
    static constexpr int kWidth = 300;

    // nTotal: the bytes expected, 0 when unknown. The stop flag is the worker's.
    COperationProgressCtrl(const std::wstring& sCaption, std::uint64_t nTotal, Win::CStopFlag stop,
                           Win::CWnd* pParent = nullptr);

    // User-interface thread: the bytes done so far, and the total when it became known (0 keeps
    // the one given).
    void SetProgress(std::uint64_t nBytes, std::uint64_t nTotal = 0);
    // User-interface thread: a new step of the work begins: the caption becomes the step's and the
    // bar starts again from 0 of nTotal (0: unknown, the busy bar).
    void BeginStep(const std::wstring& sCaption, std::uint64_t nTotal);
    // Ends the window (the worker has ended).
    void Finish() { EndDialog(Win::IDOK); }
    bool IsCancelled() const { return m_stop.IsSet(); }
    // The bar's position in per mille; -1 for the busy bar.
    int GetPerMille() const;
    std::wstring GetStatusText() const;

    // The status line's text for these figures ("3.5 MB of 10.0 MB, 1.2 MB/s").
    static std::wstring StatusText(std::uint64_t nBytes, std::uint64_t nTotal, double dBytesPerSecond);

protected:
    bool OnInitDialog() override;
    // Cancel, Escape and the window manager's close: the stop request, nothing more.
    void OnCancel() override;
    void OnOK() override {}
    void TakeAnswer(const Win::SDialogAnswer& answer) override;

private:
    Win::CStopFlag m_stop;
    std::uint64_t m_nTotal;
    std::uint64_t m_nBytes = 0;
    std::chrono::steady_clock::time_point m_start;
    Win::CProgressCtrl* m_pBar = nullptr;
    CMyStatic* m_pStatus = nullptr;
};

// What a worker reports: the bytes done and the total (0: the one the window was given).
using FProgress = std::function<void(std::uint64_t nBytes, std::uint64_t nTotal)>;
using FWork = std::function<void(const Win::CStopFlag& stop, const FProgress& fnProgress)>;
// What a worker reports when it begins a step of a work of several (the step's caption and the
// bytes it expects, 0 when unknown).
using FStep = std::function<void(const std::wstring& sCaption, std::uint64_t nTotal)>;
struct SWorkReports
{
    FProgress fnProgress;
    FStep fnStep;
};
using FSteppedWork = std::function<void(const Win::CStopFlag& stop, const SWorkReports& reports)>;

// Runs the work on a worker of the host's thread manager while the progress window shows, its
// reports reaching the window through the user-interface thread's dispatcher at most 20 times a
// second, and returns when the work has ended (the window's Cancel sets the stop flag the work
// watches). False, the work not run, when there is no worker to run it on.
bool RunWithProgressWindow(QM::SDK::IApplication* pApp, const std::wstring& sCaption, std::uint64_t nTotal,
                           Win::CWnd* pParent, FWork fnWork);
// The same for a work of several steps under one window, which shows the step under way; Cancel
// stops whichever step runs.
bool RunStepsWithProgressWindow(QM::SDK::IApplication* pApp, const std::wstring& sCaption,
                                std::uint64_t nTotal, Win::CWnd* pParent, FSteppedWork fnWork);

} // namespace QM::PluginKit
