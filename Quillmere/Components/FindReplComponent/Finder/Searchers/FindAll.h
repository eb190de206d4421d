#pragma once
// The two searchers that go through every text of their scope in one run and list what they
// did in the results window: find all (one result line per occurrence and a summary, on the
// finder's worker thread, stoppable) and replace all (every occurrence replaced, one result
// line per replacement, a summary and a message box, on the user-interface thread).

#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Output/FindOutput.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Searcher.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace QM::Find
{

class CFindData;

// The header, options and counts lines both searchers write.
class CSearcherOutput
{
public:
    virtual ~CSearcherOutput() = default;
    virtual void WriteResult() {}
    // ", Match case, Whole word, Subfolders" and the scope, each after a comma and a space.
    virtual std::wstring GetOptionsText(const CFindData* pRequest);
    // "5    Matching files: 2    Total files searched: 3".
    virtual std::wstring GetCountsText(int nTotal, int nFilesSearched);
    virtual void WriteHeader(CFindOutputMgr* pOutput) = 0;

    // Binds and clears the results window; no file has matched yet.
    void Attach(CFindOutputMgr* pOutput);
    int GetMatchingFiles() const { return m_nMatchingFiles; }

protected:
    CFindOutputMgr* m_pOutput = nullptr;
    int m_nMatchingFiles = 0;
};

class CFindAll : public CFindBase, public CSearcherOutput
{
public:
    CFindAll(CFinder* pFinder, CSearchPass* pPass);

    // CWorkError "!m_Flag" when a run is in progress already.
    void SetRunning();
    // CWorkError "m_Flag" when no run is in progress.
    void SetFinished();
    // While a run is in progress: it stops at its next check.
    void RequestStop();
    bool IsRunning() const { return m_nRunning.load() != 0; }
    // Signalled when a run finishes; reset by a stop request.
    bool WaitFinished(unsigned nMs);

    void WriteHeader(CFindOutputMgr* pOutput) override;
    void WriteResult() override;

    bool Begin(int& nPosition) override;
    bool NextBuffer() override;
    CBufferStorage* GetStorage() override;
    bool IsPastStart(int nPosition) override { return IsPastStartDown(nPosition); }
    int WrapPosition(int) override { return WrapPositionDown(); }
    void Finish() override;
    bool OnFound(const CSearchResults& results) override;
    int GetStartPosition() override;
    void OnExpressionError(const CExpressionError& error) override;
    // A file kept as its bytes is searched in them, and only its results' lines are decoded.
    bool SearchWhole(bool& bEnded) override;

private:
    bool IsStopPending() const { return m_nStopRequests.load() > 0; }
    // Into the batch; a full batch goes to the user-interface thread.
    void AddToBatch(SOutputLine line);
    // Hands the lines made so far to the user-interface thread.
    void Flush();

    int m_nLastStart = 0;
    int m_nLastEnd = 0;
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nStopRequests{0};
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_bFinishedSignalled = false;
    // The results window's run that this run writes to.
    int m_nOutputRun = 0;
    std::vector<SOutputLine> m_aBatch;
    bool m_bFinished = false;
    // A file's bytes with line feeds alone, for an expression (reused from file to file).
    std::string m_sLineFeeds;
};

class CReplaceAll : public CFindBase, public CSearcherOutput
{
public:
    using CFindBase::CFindBase;

    void WriteHeader(CFindOutputMgr* pOutput) override;
    // Its own loop over the texts: each text gets every replacement at once.
    void Run() override;

    CBufferStorage* GetStorage() override;
    bool IsPastStart(int) override { return false; }
    int WrapPosition(int nPosition) override { return nPosition; }
    void Finish() override;
    bool OnFound(const CSearchResults&) override { return false; }
    int GetStartPosition() override { return 0; }

private:
    // Replaces every occurrence in the current text; the results to list.
    std::vector<SOutputLine> ReplaceInCurrent();
};

} // namespace QM::Find
