#pragma once
// The per-document checks: one driver (CCADocParser) for each parser document of a PHP, HTML or
// CSS file the user opens, from its creation until its host document closes. A driver whose
// document closed while its check ran lives on until the check's end; the manager still knows
// it, so that the program's end asks every running check to stop and waits for it (a bounded
// wait: the check stops at its next look, nothing is killed) before the parser library goes.

#include "Inspecta/Components/CACheckNames.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::Encoding
{
class IEnc;
}

namespace QM::SyntaxParser
{
class CDefRegions;
class ISynxDocument;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser

namespace QM::Inspecta
{

class CCADocParser;
class CCAErrorsManager;
class CHtmlCustomItemsKeeper;

// What the drivers of one manager count together. Shared with every driver and check thread: a
// check that outlasted the end of the program may still count down here.
struct SCACheckCounts
{
    // Checks started whose thread's body has not returned.
    std::atomic<int> nRunning{0};
    // Drivers destroyed elsewhere than on the user-interface thread (none should be).
    std::atomic<int> nDestroyedOffUIThread{0};
};

class CCADocManager
{
public:
    // How long the end of the program waits for the running checks together.
    static constexpr unsigned kStopWaitMs = 5000;

    CCADocManager();
    ~CCADocManager();
    CCADocManager(const CCADocManager&) = delete;
    CCADocManager& operator=(const CCADocManager&) = delete;

    // Once, from the component's initialisation: follows the parser documents that are made and
    // the application's end. CCriticalError "Can't find component IParserComponent" without the
    // parser library.
    void Init(QM::SDK::IApplication* pApp, CCAErrorsManager* pErrors, CHtmlCustomItemsKeeper* pKeeper);
    // The same with the parser library's document manager and region kinds given.
    void InitWith(QM::SDK::IApplication* pApp, CCAErrorsManager* pErrors, CHtmlCustomItemsKeeper* pKeeper,
                  QM::SyntaxParser::ISynxDocumentManager* pDocuments, QM::SyntaxParser::CDefRegions* pRegions);
    // The program ends: every running check is asked to stop and waited for, at most nWaitMs in
    // all; no check starts after. True when none runs any more. One that outlasted the wait is
    // let go and logged, and what it still reads is kept to the end of the process: its driver
    // (its private document, parser and checkers) and the parser component's region kinds,
    // which the program releases with the component. Past its next look at the stop a check
    // reads nothing else.
    bool Shutdown(unsigned nWaitMs = kStopWaitMs);

    void OnSynxDocCreated(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);
    // A document closes. Once its driver has gone, the closed handler gets the file's path, a
    // reader of the text the document still holds (the text its last checks saw) and the
    // encoding its file was read in (null when the document names none).
    void OnSynxDocClosed(QM::SDK::IDocument* pHost);
    using TClosedHandler =
        std::function<void(const std::wstring&, const std::function<std::wstring()>&, QM::Encoding::IEnc*)>;
    void SetClosedHandler(TClosedHandler fn) { m_fnClosed = std::move(fn); }

    // The driver of that host document; null when it has none.
    std::shared_ptr<CCADocParser> FindDriver(QM::SDK::IDocument* pHost) const;
    std::size_t GetDriverCount() const { return m_aDrivers.size(); }
    // Drivers whose document closed while their check ran, and that have not ended yet.
    std::size_t GetFinishingCount() const;
    bool IsShutDown() const { return m_bShutDown; }
    const std::shared_ptr<SCACheckCounts>& GetCounts() const { return m_pCounts; }
    int GetRunningCount() const { return m_pCounts->nRunning.load(); }
    int GetDestroyedOffUIThread() const { return m_pCounts->nDestroyedOffUIThread.load(); }

    // The names the next check looks up, read from the code model at the first need (and again
    // until its tables have been read). User-interface thread.
    std::shared_ptr<const SCACheckNames> GetCheckNames();

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    CCAErrorsManager* GetErrorsManager() const { return m_pErrors; }
    CHtmlCustomItemsKeeper* GetKeeper() const { return m_pKeeper; }
    QM::SyntaxParser::CDefRegions* GetDefRegions() const { return m_pRegions; }
    QM::SyntaxParser::ISynxDocumentManager* GetDocuments() const { return m_pDocuments; }

private:
    // Keeps the driver of a check that did not end in time, and the region kinds it reads.
    void KeepForTheRun(const std::shared_ptr<CCADocParser>& pDriver);

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
    // The same, shared, for a check let go at the end.
    std::shared_ptr<QM::SyntaxParser::CDefRegions> m_pSharedRegions;
    QM::SyntaxParser::ISynxDocumentManager* m_pDocuments = nullptr;
    std::vector<std::shared_ptr<CCADocParser>> m_aDrivers;
    std::vector<std::weak_ptr<CCADocParser>> m_aFinishing;
    CCAErrorsManager* m_pErrors = nullptr;
    CHtmlCustomItemsKeeper* m_pKeeper = nullptr;
    std::shared_ptr<const SCACheckNames> m_pNames;
    std::shared_ptr<SCACheckCounts> m_pCounts = std::make_shared<SCACheckCounts>();
    bool m_bShutDown = false;
    TClosedHandler m_fnClosed;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Inspecta
