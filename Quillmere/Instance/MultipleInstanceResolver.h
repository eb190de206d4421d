#pragma once
// Decides at start-up whether this process becomes the running IDE or hands
// its command line to the IDE that already runs and ends, and opens the
// command line's files at the end of start-up.
//
// The running IDE holds the per-user meeting point "Quillmere Mutex" (a local
// socket of the platform layer, Win/LocalSocket.h). A later start sends it
// its command line as hand-overs (HandOver.h), as many as the bounds need; the
// running IDE answers each as soon as it has read it, then opens its files
// from the message loop, so no later start ever waits on a dialog. Until the
// IDE is ready to receive (StartReceiving), hand-overs wait.
//
// Files are opened through a function the document manager provides (it
// throws a QM::Base::CException for a file it cannot open); without one
// nothing is opened.

#include "Quillmere/Instance/CommandLine.h"
#include "Quillmere/Instance/HandOver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK
namespace Win
{
class CLocalServer;
}

class CMultipleInstanceResolver
{
public:
    static constexpr const wchar_t* kInstanceName = L"Quillmere Mutex";
    static constexpr const wchar_t* kAllowMultiInstance = L"qm_allowmultiinstance";
    // How long a second start waits for the running IDE to take its files (that IDE may still
    // be starting up: it answers from its message loop).
    static constexpr unsigned kHandOverTimeoutMs = 10000;
    // How often a later start tries the claim again while the holder neither takes its files nor lets go.
    static constexpr unsigned kClaimRetryMs = 50;

    // Opens one file with a code page (QM::Instance::kNoCodePage: detect it) and shows it.
    using OpenDocumentFn = std::function<void(const std::wstring& sPath, int nCodePage)>;
    // Opens the files a later start handed over; called from the message loop after the later
    // start had its answer.
    using HandOverReceiver = std::function<void(const QM::Instance::SHandOver& handOver)>;
    // Whether the files of a later start can be taken now (false while the IDE closes); asked
    // as a hand-over arrives, so it answers at once. Without one, files are always taken.
    using HandOverCheck = std::function<bool()>;
    // The receiver gets the files in slices of at most this many, one slice per turn of the
    // message loop: a later start is answered between two slices however many files wait.
    static constexpr std::size_t kFilesPerSlice = 512;

    // pApp gives the preferences manager (it may be null: the preference then counts as off).
    explicit CMultipleInstanceResolver(QM::SDK::IApplication* pApp);
    ~CMultipleInstanceResolver();
    CMultipleInstanceResolver(const CMultipleInstanceResolver&) = delete;
    CMultipleInstanceResolver& operator=(const CMultipleInstanceResolver&) = delete;

    // The arguments after the program name and the folder relative paths are taken in
    // (empty: the current folder when Resolve runs).
    void SetCommandLine(std::vector<std::wstring> aArguments, std::wstring sCurrentFolder = std::wstring());
    void SetOpenDocument(OpenDocumentFn fnOpen) { m_fnOpen = std::move(fnOpen); }
    void SetHandOverReceiver(HandOverReceiver fnReceiver) { m_fnReceiver = std::move(fnReceiver); }
    void SetHandOverCheck(HandOverCheck fnCheck) { m_fnCheck = std::move(fnCheck); }
    // Called once the receiver has had every file that arrived (after the last slice of a run
    // of slices), so that work put off while they were opened can be done once.
    void SetHandOversDone(std::function<void()> fnDone) { m_fnDone = std::move(fnDone); }

    // True: start-up goes on and this process is the running IDE (or a second IDE for a
    // project, when "qm_allowmultiinstance" is on). False: the command line went to the running
    // IDE, or it could not be delivered; start-up ends.
    bool Resolve();
    // Hand-overs that arrived so far, and from now on every one, reach the receiver from the
    // message loop. Only the first instance receives.
    void StartReceiving();

    // Opens the command line's files; true when at least one open returned normally.
    bool OpenCommandLineFiles();
    // Opens the files with the code page; a file that raises a QM::Base::CException is skipped.
    // True when at least one open returned normally.
    static bool OpenFiles(const std::vector<std::wstring>& aFiles, int nCodePage,
                          const OpenDocumentFn& fnOpen);

    bool IsFirstInstance() const { return m_bFirstInstance; }
    const QM::Instance::SCommandLine& GetCommandLine() const { return m_commandLine; }

private:
    void RegisterPreference();
    bool IsMultiInstanceAllowed() const;
    bool BecomeFirstInstance();
    // Sends the files not sent yet, each part by the deadline; false when a part was not taken.
    bool HandOver(std::uint64_t nDeadline);
    std::string Receive(const std::string& sMessage);
    // Queues the next slice for the message loop; false when there is none to queue on.
    bool QueueDelivery();
    // Gives the receiver one slice of the files that arrived; queues the next one.
    void Deliver();
    // The files that no hand-over took, named in the log and in a message.
    void ReportNotHandedOver(const std::vector<std::wstring>& aFiles) const;

    QM::SDK::IApplication* m_pApp;
    std::unique_ptr<Win::CLocalServer> m_pServer;
    QM::Instance::SCommandLine m_commandLine;
    std::vector<std::wstring> m_aArguments;
    std::wstring m_sCurrentFolder;
    bool m_bFirstInstance = false;
    QM::SDK::IPreferenceVariable* m_pAllowMultiInstance = nullptr;
    OpenDocumentFn m_fnOpen;
    HandOverReceiver m_fnReceiver;
    HandOverCheck m_fnCheck;
    std::function<void()> m_fnDone;
    // Hand-overs answered and not yet delivered, and whether a delivery is queued; shared with
    // the queued call, which may run after this object went.
    struct SPending;
    std::shared_ptr<SPending> m_pPending;
};
