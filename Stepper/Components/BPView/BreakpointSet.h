#pragma once
// The debugger's breakpoints: pairs of a file path and a line. The breakpoint commands and the
// margin change them on the user-interface thread; the debug session reads them as XML on its
// own thread, under the set's lock. Each change is written to the settings store at once (under
// "Breakpoints"), so that a program that dies keeps them, and the next start reads them back.

#include "Lib/buffer/DocText.h"
#include "Stepper/Components/StepperControlsManager/StepperParts.h"
#include "Win/Sync.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IStandartDocument;
} // namespace QM::SDK
namespace QM::Editor
{
class IDocBuffer;
} // namespace QM::Editor

namespace QM::Stepper
{

class CBreakpointSet : public IStepperBreakpointSet
{
public:
    CBreakpointSet();
    ~CBreakpointSet() override;
    CBreakpointSet(const CBreakpointSet&) = delete;
    CBreakpointSet& operator=(const CBreakpointSet&) = delete;

    // Reads the breakpoints the settings store holds; from now on every change is written there.
    void SetApplication(QM::SDK::IApplication* pApp);
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

    // Removes the path's first breakpoint on the line, or adds one when the line is breakable.
    void Toggle(const std::wstring& sPath, int nLine) override;
    // A line of a file that is not open is breakable unchecked; a line of an open document is
    // when it holds anything but spaces and tabs. Any failure to read it makes it breakable.
    bool IsBreakableLine(const std::wstring& sPath, int nLine);
    void Remove(const std::wstring& sPath, int nLine);
    void Clear() override;
    // User-interface thread only: takes no lock.
    bool Contains(const std::wstring& sPath, int nLine) const;
    // Every breakpoint of the path at or below nFirst moves by nDelta lines.
    void ShiftLines(const std::wstring& sPath, int nFirst, int nDelta);
    // The bookkeeping of an edit of the document at sPath (columns x, lines y, from 0).
    void OnTextInserted(const std::wstring& sPath, int x1, int y1, int x2, int y2);
    void OnTextDeleted(const std::wstring& sPath, int x1, int y1, int x2, int y2);
    // For the debug session's thread: one <bp filename="..." line="..."/> per breakpoint.
    std::wstring ToXml() override;

    // The breakpoints in the set's order (a path's entries in the order they were added).
    std::vector<std::pair<std::wstring, int>> GetBreakpoints() const;
    // The lines of one path, in the order they were added.
    std::vector<int> GetLines(const std::wstring& sPath) const;

    // Every margin of a document's views hands its document here; the set follows the edits of
    // each document buffer once, however many views show it (each margin following them would
    // move the breakpoints once per view). The last margin of a buffer to go ends it.
    void TrackDocument(QM::SDK::IStandartDocument* pDocument, QM::Editor::IDocBuffer* pBuffer);
    void UntrackDocument(QM::Editor::IDocBuffer* pBuffer);

    int m_nValid = 10;

private:
    using CMap = std::multimap<std::wstring, int>;
    CMap::const_iterator Find(const std::wstring& sPath, int nLine) const;
    void OnBufferInserted(QM::Editor::IDocBuffer* pBuffer, const QM::Editor::CTextIterator& from,
                          const QM::Editor::CTextIterator& to);
    void OnBufferDeleted(QM::Editor::IDocBuffer* pBuffer, const QM::Editor::CTextIterator& from,
                         const QM::Editor::CTextIterator& to);
    std::wstring PathOf(QM::Editor::IDocBuffer* pBuffer) const;
    // Writes the set, unless an operation that makes several changes holds the write back.
    void Changed();
    void Save();
    void Load();

    struct STracked
    {
        QM::SDK::IStandartDocument* pDocument = nullptr;
        int nMargins = 0;
        boost::signals2::scoped_connection inserted;
        boost::signals2::scoped_connection deleted;
    };

    mutable Win::CCriticalSection m_lock;
    QM::SDK::IApplication* m_pApp = nullptr;
    CMap m_breakpoints;
    // While above 0 a change is only noted; the operation writes once at its end.
    int m_nHoldWrites = 0;
    bool m_bChanged = false;
    std::map<QM::Editor::IDocBuffer*, STracked> m_tracked;
};

} // namespace QM::Stepper
