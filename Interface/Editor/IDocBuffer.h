#pragma once
// The text of one open document, and the only way it changes. Every change is
// announced synchronously through the public signals below, in a fixed order;
// listeners cannot veto it, and every holder of a position moves that position
// itself through the change context of sigAfterTextChange.

#include "Lib/buffer/DocRange.h"
#include "Lib/buffer/DocText.h"
#include "Win/Liveness.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::Editor
{

class IDocBuffer
{
public:
    // Describes one change, so that a listener can move the positions it
    // holds. Valid only while the signal that hands it out runs.
    class IChangeContext
    {
    public:
        // Moves range.begin (when bBegin) and range.end (when bEnd).
        virtual void AdjustRange(SDocRange* pRange, bool bBegin, bool bEnd) = 0;
        // Moves a position held as a point.
        virtual void AdjustPoint(QM::Base::CTextPoint* pPoint) = 0;

        int m_nValid = QM::Base::kValidAlive;

    protected:
        IChangeContext() = default;
        IChangeContext(const IChangeContext&) = default;
        IChangeContext& operator=(const IChangeContext&) = default;
        virtual ~IChangeContext() { m_nValid = QM::Base::kValidDestroyed; }
    };

    IDocBuffer() { Win::MarkAlive(this); }
    IDocBuffer(const IDocBuffer&) = delete;
    IDocBuffer& operator=(const IDocBuffer&) = delete;
    virtual ~IDocBuffer()
    {
        m_nValid = QM::Base::kValidDestroyed;
        Win::MarkDead(this);
    }

    // In firing order for a deletion: sigBeforeTextChange, sigBeforeTextDelete,
    // sigAfterTextDelete, sigAfterTextChange, sigTextDeleted; for an insertion:
    // sigBeforeTextChange, sigBeforeTextInsert, sigAfterTextInsert,
    // sigAfterTextChange. SetText fires sigTextReset alone.
    boost::signals2::signal<void()> sigBeforeTextChange;
    boost::signals2::signal<void(const CTextIterator& pos, int nLength)> sigTextDeleted;
    boost::signals2::signal<void(IChangeContext* pContext)> sigAfterTextChange;
    boost::signals2::signal<void(const CTextIterator& from, const CTextIterator& to)> sigBeforeTextDelete;
    boost::signals2::signal<void(const CTextIterator& pos, int nLength)> sigAfterTextDelete;
    boost::signals2::signal<void(const CTextIterator& pos, int nLength)> sigBeforeTextInsert;
    boost::signals2::signal<void(const CTextIterator& from, const CTextIterator& to)> sigAfterTextInsert;
    boost::signals2::signal<void()> sigTextReset;

    virtual CTextIterator Begin() = 0;
    // At the end of the last line.
    virtual CTextIterator End() = 0;
    virtual CLineIterator LineBegin() = 0;
    // At the line count.
    virtual CLineIterator LineEnd() = 0;
    virtual std::wstring GetText(const SDocRange& range, const std::wstring& sLineBreak) = 0;
    // Empty unless from is before to.
    virtual std::wstring GetText(const CTextIterator& from, const CTextIterator& to,
                                 const std::wstring& sLineBreak) = 0;
    // The whole text, lines joined by sLineBreak.
    virtual std::wstring GetText(const std::wstring& sLineBreak) = 0;
    virtual void DeleteText(SDocRange& range) = 0;
    // Deletes from `from` up to `to`; `to` is then moved onto `from`.
    virtual void DeleteText(CTextIterator& from, CTextIterator& to) = 0;
    // Kept free; raises CNotImplementedYetError whatever it is given.
    virtual void Reserved(const CTextIterator& from, const CTextIterator& to, const std::wstring& sText) = 0;
    // Returns the iterator at the end of the inserted text.
    virtual CTextIterator InsertText(const CTextIterator& pos, const std::wstring& sText) = 0;
    virtual int GetLinesCount() = 0;

    int m_nValid = QM::Base::kValidAlive;
};

} // namespace QM::Editor

namespace QM::Base
{

// Liveness of a document buffer for QM_CHECK_ALIVE: it is not an IBase (its
// owner, the controller, deletes it), so it registers itself the same way.
inline bool IsAlive(const QM::Editor::IDocBuffer* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == kValidAlive;
}

} // namespace QM::Base
