#pragma once
// The run of one export behind its progress window: the export writer (CSQLScriptCreator) on a
// worker thread while the modal window "Progress" shows how far it got. The worker reports
// through posted messages only; "&Close" stops it between tables and rows and the window keeps
// painting while it ends (at most 10 s; a worker that does not end by then is left to end by
// itself and said to be running). A second Start on the same object runs the export again.

#include "Plugins/MySQL/Components/SQLScriptCreator.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/ProgressCtrl.h"

#include <memory>
#include <mutex>
#include <string>

namespace Win
{
class CThread;
}

namespace DbDesk
{

class IProgressHandler
{
public:
    // Asks the run to stop and waits for its end (with a way out, see above).
    virtual void StopAndWait() = 0;

protected:
    virtual ~IProgressHandler() = default;
};

class CProgressDlg : public Win::CDialog
{
public:
    enum : Win::UINT
    {
        kStatus = 1021,
        kBar = 1020,
        kCloseWizard = 1015
    };
    // Posted by the worker: the percentage in wParam; the end of the run.
    static constexpr Win::UINT kPosMessage = Win::WM_APP + 0x140;
    static constexpr Win::UINT kEndMessage = Win::WM_APP + 0x141;

    explicit CProgressDlg(IProgressHandler* pHandler, Win::CWnd* pParent = nullptr);

    void Reset();
    // From the worker: through the window's messages while it exists.
    void SetPos(int nPos);
    void SetMessage(const std::wstring& sText);
    void SetCompleted();

    int m_bCloseWizard = 1;
    std::wstring GetStatus() const;
    int IsCompleted() const { return m_bCompleted; }
    int GetBarPos() const { return m_pBar ? m_pBar->GetPos() : m_nLastPos; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { OnOK(); }
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void ShowStatus();

    IProgressHandler* m_pHandler;
    mutable std::mutex m_mutex;
    std::wstring m_sStatus;
    int m_bCompleted = 0;
    int m_nLastPos = 0;
    Win::CProgressCtrl* m_pBar = nullptr;
};

class CExportMng : public IProgressHandler, public CSQLScriptCreator
{
public:
    CExportMng();
    ~CExportMng() override;

    // The source's label in the wizard (display name, ":", database); m_source is the record
    // of the connection it names.
    std::wstring m_sConnection;

    // Runs the export behind the window; bCloseWizard takes the window's check.
    void Start(bool& bCloseWizard);
    // Non-zero when the export produced its text (or its file).
    int GetExportResult() const { return m_nExportResult; }
    // The text made for a new document written to m_sFileName (UTF-8, replaced whole); the run
    // that wrote to the file wrote it already. False with the error shown.
    bool SaveToFile();
    CProgressDlg& GetProgress() { return m_progress; }

    void StopAndWait() override;

private:
    CProgressDlg m_progress;
    std::unique_ptr<Win::CThread> m_pThread;
    int m_nExportResult = 0;
};

} // namespace DbDesk
