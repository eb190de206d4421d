#pragma once
// What the results window of find all and replace all holds: a plain line for each header and
// summary, and for each result a status that remembers its file and where its match starts, so
// that a double click (or "Go To") opens the file at the match. Results of one file share a
// group; once the file's document is open, the group moves its results' offsets with every
// edit, so a result still leads to its match after lines above it changed.
//
// Everything here lives on the user-interface thread. Find all, on its worker thread, hands its
// lines over in batches (Post), which are added here when they arrive; a batch of a run that
// the window was cleared of since is dropped.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IOutputWnd.h"

#include <boost/signals2/trackable.hpp>

#include "Interface/Editor/IDocBuffer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::Find
{

class CFindOutputStatusFileGroup;

// A plain line: a header or a summary.
class CBaseOutputStatus : public QM::SDK::IOutputStatus
{
public:
    explicit CBaseOutputStatus(std::wstring sText = {}) : m_sText(std::move(sText)) {}
    ~CBaseOutputStatus() override = default;
    void Release() override { delete this; }
    std::wstring GetText() override { return m_sText; }
    int GetKind() override { return m_nKind; }

protected:
    std::wstring m_sText;
    int m_nKind = QM::SDK::IOutputWnd::kindPlain;
};

// One find result: "file(line):text".
class CFindOutputStatus : public CBaseOutputStatus
{
public:
    CFindOutputStatus(CFindOutputStatusFileGroup* pGroup, int nStart, int nColumn, int nLine);
    // Composes the text; called by the factory right after construction.
    virtual void BuildText(const std::wstring& sLineText);

    CFindOutputStatusFileGroup* GetGroup() const { return m_pGroup; }
    int GetStart() const { return m_nStart; }
    void SetStart(int nStart) { m_nStart = nStart; }
    int GetColumn() const { return m_nColumn; }
    int GetLine() const { return m_nLine; }

protected:
    CFindOutputStatusFileGroup* m_pGroup;
    int m_nStart;
    int m_nColumn;
    int m_nLine;
};

// One replace result: "file(line,column):text".
class CReplaceOutputStatus : public CFindOutputStatus
{
public:
    using CFindOutputStatus::CFindOutputStatus;
    void BuildText(const std::wstring& sLineText) override;
};

// The results of one file; owns their statuses. Attached to the file's document buffer, it
// moves their start offsets with each edit.
class CFindOutputStatusFileGroup : public boost::signals2::trackable
{
public:
    explicit CFindOutputStatusFileGroup(std::wstring sFileName) : m_sFileName(std::move(sFileName)) {}
    ~CFindOutputStatusFileGroup();
    CFindOutputStatusFileGroup(const CFindOutputStatusFileGroup&) = delete;
    CFindOutputStatusFileGroup& operator=(const CFindOutputStatusFileGroup&) = delete;

    const std::wstring& GetFileName() const { return m_sFileName; }
    void Add(CFindOutputStatus* pStatus);
    // The statuses added at once: an attached group finds where all of them lie in one walk
    // over its buffer's lines.
    void Add(const std::vector<CFindOutputStatus*>& aStatuses);
    const std::vector<CFindOutputStatus*>& GetStatuses() const { return m_aStatuses; }
    // CAccessViolation for a dead buffer. A second attach is ignored.
    void Attach(QM::Editor::IDocBuffer* pBuffer);
    QM::Editor::IDocBuffer* GetBuffer() const { return m_pBuffer; }

private:
    void OnBufferChanged(QM::Editor::IDocBuffer::IChangeContext* pContext);
    // Where the starts of the statuses from nFirst on lie in the attached buffer as it is now.
    void AddPointsFrom(size_t nFirst);

    int m_nValid = QM::Base::kValidAlive;
    std::wstring m_sFileName;
    std::vector<CFindOutputStatus*> m_aStatuses;
    QM::Editor::IDocBuffer* m_pBuffer = nullptr;
    // Once attached: each status's start as a (column, line) point, moved by every edit. A
    // change is announced after the text changed, so an offset turned into a point then would
    // be read in the new text; the point is what the change context knows how to move.
    std::vector<QM::Base::CTextPoint> m_aPoints;
};

// One line of a find-all batch, made on the worker thread.
struct SOutputLine
{
    bool bResult = false;
    std::wstring sFileName;
    std::wstring sText;
    int nStart = 0;
    int nColumn = 0;
    int nLine = 0;
};

class CFindOutputMgr
{
public:
    class IFindOutputStatusFactory
    {
    public:
        virtual ~IFindOutputStatusFactory() = default;
        virtual CFindOutputStatus* Create(CFindOutputStatusFileGroup* pGroup, const std::wstring& sLineText,
                                          int nStart, int nColumn, int nLine) = 0;
    };
    class CFindOutputStatusFactory : public IFindOutputStatusFactory
    {
    public:
        CFindOutputStatus* Create(CFindOutputStatusFileGroup* pGroup, const std::wstring& sLineText, int nStart,
                                  int nColumn, int nLine) override;
    };
    class CReplaceOutputStatusFactory : public IFindOutputStatusFactory
    {
    public:
        CFindOutputStatus* Create(CFindOutputStatusFileGroup* pGroup, const std::wstring& sLineText, int nStart,
                                  int nColumn, int nLine) override;
    };

    CFindOutputMgr();
    virtual ~CFindOutputMgr();
    CFindOutputMgr(const CFindOutputMgr&) = delete;
    CFindOutputMgr& operator=(const CFindOutputMgr&) = delete;

    // The document manager's opened signal and the window's double click come here.
    // CAccessViolation for a dead application or window. A second Init moves to the new window.
    void Init(QM::SDK::IApplication* pApplication, QM::SDK::IOutputWnd* pWindow);
    QM::SDK::IOutputWnd* GetWindow() const { return m_pWindow; }

    void Clear();
    void AddLine(const std::wstring& sText);
    void AddResult(const std::wstring& sFileName, const std::wstring& sLineText, int nStart, int nColumn,
                   int nLine, bool bReplace);
    // The results of one run of replace all, added in one go.
    void AddReplaceResults(const std::vector<SOutputLine>& aLines) { AddLines(aLines, true); }
    void GoToResult(int nWindowLine, bool bHighlight);
    void GoToCurrentLine();
    virtual void OnDoubleClick(QM::SDK::IOutputWnd* pWindow, int nLine);
    virtual void OnDocumentOpened(QM::SDK::IDocument* pDocument);
    bool CanGoTo();

    // The result on a window line; null for a plain line or none.
    CFindOutputStatus* GetResultAt(int nWindowLine) const;
    const std::vector<std::unique_ptr<CFindOutputStatusFileGroup>>& GetGroups() const { return m_aGroups; }

    // From any thread: the lines are added on the user-interface thread, in the order posted,
    // unless the window was cleared after nRun began (Clear starts a new run number).
    void Post(int nRun, std::vector<SOutputLine> aLines);
    int GetRun() const { return m_nRun.load(); }
    // Batches posted and not yet added (for waiting on them).
    int GetPendingBatches() const;
    // For a worker: waits while nMax batches or more are still to be added, so that a run
    // finding far more than the window can take in neither fills the memory with lines
    // nor floods the user-interface thread, whose next stop or click then waits behind
    // them. fnGiveUp is asked every few milliseconds (a stop, a cleared window).
    void WaitForRoom(int nMax, const std::function<bool()>& fnGiveUp) const;

    int m_nValid = QM::Base::kValidAlive;

private:
    // What Clear took out of the manager, freed later.
    struct SClearedLines;

    CFindOutputStatusFileGroup* GroupOf(const std::wstring& sFileName, bool bCreate);
    void CheckWindow() const;
    // Adds the lines in one go: plain lines, and results of the kind given.
    void AddLines(const std::vector<SOutputLine>& aLines, bool bReplace);

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::SDK::IOutputWnd* m_pWindow = nullptr;
    std::vector<std::unique_ptr<CFindOutputStatusFileGroup>> m_aGroups;
    // The groups by the last component of their file name (Win::PathMatchKey), so that a result
    // finds its group without comparing its name with every other; names without one are
    // compared with each of m_aUnkeyedGroups.
    std::unordered_multimap<std::wstring, CFindOutputStatusFileGroup*> m_groupsByKey;
    std::vector<CFindOutputStatusFileGroup*> m_aUnkeyedGroups;
    std::vector<QM::SDK::IOutputStatus*> m_aPlainLines;
    std::map<int, CFindOutputStatus*> m_lineMap;
    int m_nNextLine = 0;
    CFindOutputStatusFactory m_findFactory;
    CReplaceOutputStatusFactory m_replaceFactory;
    boost::signals2::scoped_connection m_openedConnection;
    boost::signals2::scoped_connection m_clickConnection;
    // Changed only on the user-interface thread; read by the worker when its run begins.
    std::atomic<int> m_nRun{0};
    // Lets a posted batch find out that the manager is gone.
    std::shared_ptr<CFindOutputMgr*> m_pSelf;
    mutable std::mutex m_pendingMutex;
    mutable std::condition_variable m_pendingTaken;
    int m_nPending = 0;
};

} // namespace QM::Find
