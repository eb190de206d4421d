#pragma once
// Once per start, when the user has not switched it off, a worker asks the maker's server for
// the newest released version; a newer one than this program's is announced in a small dialog
// with a link to the download page. Nothing is downloaded, and every failure is silent.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IThread.h"
#include "Win/Gui/Dialog.h"

#include <optional>
#include <string>

namespace Controls
{
class CStaticLink;
}
namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

// The program's own version.
inline constexpr const wchar_t* kOwnVersion = L"5.10.1";

// Where the check asks and where the dialog sends the user: values "Server" and "DownloadPage"
// of this key of the settings store, these addresses when they are not set.
inline constexpr const wchar_t* kUpdateKey = L"Update";
inline constexpr const wchar_t* kDefaultUpdateServer = L"https://quillmere.org";
inline constexpr const wchar_t* kDefaultDownloadPage = L"https://quillmere.org/download/";
inline constexpr const wchar_t* kVersionObject = L"/scripts/verinfo.php";

struct SVersion
{
    int nMajor = 0;
    int nMinor = 0;
    int nBuild = 0;
};

// The version in a text of numbers separated by "." (runs of separators count as one); a token
// that is no number counts 0, a missing third one too. Nothing for fewer than two tokens.
std::optional<SVersion> ParseVersion(const std::wstring& sText);
bool IsNewer(const SVersion& server, const SVersion& own);

// Owned by the main frame: registers the preference and starts the check when it is on. Given a
// timer controller, the check waits a few seconds, so that the program's start does not share its
// time with the network and the secure channel's set-up; without one it starts at once.
class CUpdateCheck : public QM::Base::ITimerHandler
{
public:
    static constexpr Win::UINT kStartDelayMs = 3000;

    explicit CUpdateCheck(QM::SDK::IApplication* pApp, QM::Base::ITimerController* pTimers = nullptr);
    ~CUpdateCheck() override;
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;

    QM::SDK::IPreferenceVariable* GetVariable() const { return m_pVariable; }

    void OnTimer() override;
    Win::UINT GetPeriod() override { return kStartDelayMs; }
    std::wstring GetName() override { return L"CUpdateCheck"; }

    int m_nValid = 10;

private:
    void Start();

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::Base::ITimerController* m_pTimers = nullptr;
    QM::SDK::IPreferenceVariable* m_pVariable = nullptr;
};

// The check, run by the thread manager. The answer is read on the worker; the dialog is shown
// by the user-interface thread, owned by the main window.
class CUpdateThread : public QM::SDK::IThread
{
public:
    CUpdateThread(std::wstring sServer, std::wstring sDownloadPage);

    void Release() override;
    void Run() override;
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CUpdateThread"; }

private:
    std::wstring m_sServer;
    std::wstring m_sDownloadPage;
};

class CNewVersionDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kLinkId = 1006;

    CNewVersionDlg(Win::CWnd* pParent, std::wstring sDownloadPage);
    ~CNewVersionDlg() override;

    const std::wstring& GetDownloadPage() const { return m_sDownloadPage; }
    // The link 1006, once the dialog has initialised.
    Controls::CStaticLink* GetLink() const { return m_pLink; }

protected:
    bool OnInitDialog() override;

private:
    std::wstring m_sDownloadPage;
    Controls::CStaticLink* m_pLink = nullptr;
};
