#pragma once
// The check of the open project's PHP code, also of the files no editor shows: each time the code
// model has parsed the project, a run on a thread of the host's thread manager (lowest priority)
// checks the project's files one after the other, each in a check document of its own (the file's
// lexer and the PHP statement checker, nothing else), and the "Errors" bar lists what it finds.
// The findings of every project file are kept in the project file ("errors") from one opening to
// the next: after the parse they are read back, and when the project file knows which files
// changed meanwhile only the new and changed files are checked again.
//
// One run at a time: a parse while a run goes asks it to stop (it stops between two files) and
// the next run starts once it has ended. A run's findings reach the errors manager on the
// user-interface thread, file by file, and only while the project it was started for is open:
// a run stopped by the project's close adds nothing after the close.

#include "Interface/Inspecta/ICAComponent.h"
#include "Interface/SDK/IThread.h"
#include "Win/Thread.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Encoding
{
class IEnc;
}

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::SyntaxParser
{
class CDefRegions;
class ISynxDocument;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser

namespace QM::Inspecta
{

class CCAComponent;
class CCAErrorsManager;

class CCAProjectHandler : public QM::SDK::IThread
{
public:
    // Files above this many bytes get no findings from the project check.
    static constexpr std::uint64_t kLargestFile = 1000000;
    // How long the program's end waits for a run to end (its file's parse is stopped too).
    static constexpr unsigned kStopWaitMs = 10000;

    CCAProjectHandler();
    ~CCAProjectHandler() override;
    CCAProjectHandler(const CCAProjectHandler&) = delete;
    CCAProjectHandler& operator=(const CCAProjectHandler&) = delete;

    // Once, from the component's initialisation: follows the project's close and the code
    // model's project parse, and the program's end. Without a project manager or a code model
    // nothing is followed.
    void Init(QM::SDK::IApplication* pApp, CCAComponent* pComponent, CCAErrorsManager* pErrors);

    // The handler is a member of the component: nothing to free.
    void Release() override {}
    // The run, on its worker thread.
    void Run() override;
    int GetPriority() override { return -2; }
    std::wstring GetThreadName() override { return L"CCAProjectHandler"; }

    // User-interface thread. The project was parsed: the stored report is read and a run starts
    // (once the run still going has stopped, if one is).
    void OnProjectParsed();
    // The project closes: a run going is asked to stop, the report is written and, unless the
    // project closes keeping its documents, the rows of every project file go.
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);

    // User-interface thread: the stored findings of the files that have not disappeared, when
    // the project file had a file cache.
    void ReadErrorsReport(QM::Projectory::IProjectory* pProject);
    // The findings of a report's text, but for those of the files named missing; a text of
    // another version or not well-formed stores nothing.
    void LoadErrorsReport(const std::wstring& sReport, const std::vector<std::wstring>& aMissing);
    // User-interface thread: every project file's findings into the project file, in one write.
    void WriteErrorsReport(QM::Projectory::IProjectory* pProject);
    // The report's text for those findings (files in that order; files without findings left
    // out). File paths are escaped for the attribute they stand in.
    std::wstring MakeErrorsReport(const std::vector<std::wstring>& aFiles);
    // "3;12;9;12;102;1;": the record's six fields in order, each followed by ';'.
    static std::wstring FormatErrorValue(const SCAError& error);
    // The six fields read back; a field that is not a number gives 0, and a field without a
    // ';' after it makes the next start again at the text's beginning ("5;6" gives 5, 6, 5, 6,
    // 5, 6), as stored reports were read.
    static SCAError ParseErrorValue(const std::wstring& sText);
    // The kinds no run checks: ".sql", ".htm" (".html" with it) or ".css" anywhere in the path.
    static bool IsSkippedKind(const std::wstring& sPath);

    // The check of one file as a run makes it, on the calling thread: findings into aFound.
    // False when the file is not checked (of a skipped kind, above kLargestFile, or of no kind
    // the check reads). What loading or parsing the file raises goes to the caller. The parse
    // stops with the program's end, or with pStop when one is given.
    bool CheckFile(const std::wstring& sPath, std::vector<SCAError>& aFound,
                   const std::atomic<bool>* pStop = nullptr);

    // User-interface thread: a file's document closed, holding the text fnText reads, its file
    // read in pEncoding (null: UTF-8). When the file belongs to the open project and its text on
    // disk, decoded as the document decoded it, differs (the user closed it without saving), the
    // findings listed for it came from text that is now gone: the file is checked again as it
    // stands on disk and its findings replaced (removed for a file CheckFile does not read). This
    // runs at the program's end too, before the project file stores the findings.
    void OnDocumentClosed(const std::wstring& sPath, const std::function<std::wstring()>& fnText,
                          QM::Encoding::IEnc* pEncoding);

    // The program's end: a run going is asked to stop, its file's parse with it, and waited for
    // at most that long; true when none runs any more. No run starts after.
    bool Shutdown(unsigned nWaitMs = kStopWaitMs);

    // For tests and measurements: check documents made by runs (every file a run parsed), runs
    // whose end has been handed back to the user-interface thread, and whether a run is going.
    int GetDocumentsMade() const { return m_nDocumentsMade.load(); }
    int GetRunsEnded() const { return m_nRunsEnded; }
    bool IsRunning() const { return m_bActive; }
    // Called on the run's thread for each file right before its parse, with its check document.
    void SetBeforeParseHook(std::function<void(const std::wstring&, QM::SyntaxParser::ISynxDocument&)> fn)
    {
        m_fnBeforeParse = std::move(fn);
    }

private:
    // What a run is started with, made on the user-interface thread.
    struct SRunInput
    {
        unsigned nRun = 0;
        std::vector<std::wstring> aFiles;
        Win::CStopFlag stop;
        std::shared_ptr<QM::SDK::IThreadCtrl> pCtrl;
    };

    // User-interface thread: reads the report and starts the run for the open project.
    void StartRun();
    void OnRunEnded(unsigned nRun, bool bStopped);
    void OnFileChecked(unsigned nRun, const std::wstring& sPath, std::vector<SCAError> aFound);
    QM::Projectory::IProjectory* Project() const;

    QM::SDK::IApplication* m_pApp = nullptr;
    CCAErrorsManager* m_pErrors = nullptr;
    CCAComponent* m_pComponent = nullptr;
    QM::SyntaxParser::ISynxDocumentManager* m_pDocuments = nullptr;
    QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
    // The thread control of the run going, empty when none.
    std::shared_ptr<QM::SDK::IThreadCtrl> m_pThreadCtrl;
    // The stop of the run going (set by the close, a newer parse or the program's end).
    Win::CStopFlag m_runStop;
    // Set only at the program's end: the parse of the file under way stops too.
    std::atomic<bool> m_bExitStop{false};
    // User-interface thread: the number of the current run; a close makes every run's results
    // out of date.
    unsigned m_nRun = 0;
    bool m_bActive = false;
    bool m_bPending = false;
    bool m_bShutDown = false;
    int m_nRunsEnded = 0;
    std::atomic<int> m_nDocumentsMade{0};
    // Handed from StartRun to the run's thread.
    std::mutex m_inputLock;
    std::shared_ptr<SRunInput> m_pInput;
    // Whether a run's body has not returned yet, for the program's end.
    std::mutex m_endLock;
    std::condition_variable m_endCond;
    bool m_bBodyRunning = false;
    std::function<void(const std::wstring&, QM::SyntaxParser::ISynxDocument&)> m_fnBeforeParse;
    // Calls posted to the user-interface thread find the handler through it; cleared when the
    // handler goes.
    std::shared_ptr<CCAProjectHandler*> m_pSelf;
    // Gone with the handler (and so with the application it serves).
    std::shared_ptr<void> m_pAlive = std::make_shared<int>(0);
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Inspecta
