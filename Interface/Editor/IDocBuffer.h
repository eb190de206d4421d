#pragma once
// The text of one open document, and the only way it changes. Every change is
// announced synchronously through the public signals below, in a fixed order;
// listeners cannot veto it, and every holder of a position moves that position
// itself through the change context of sigAfterTextChange.

#include "Lib/buffer/DocRange.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/LineBreak.h"
#include "Win/Liveness.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::Editor
{

// The whole text of a buffer as it was when the snapshot was taken, read once, on any thread,
// while the buffer goes on changing on its own thread.
class ITextSnapshot
{
public:
    virtual ~ITextSnapshot() = default;
    // The text, lines joined by the break the snapshot was taken with. Once: a second read gives
    // nothing.
    virtual std::wstring Read() = 0;
};

// A snapshot that holds its copy of the text already.
class CCopiedTextSnapshot final : public ITextSnapshot
{
public:
    explicit CCopiedTextSnapshot(std::wstring sText) : m_sText(std::move(sText)) {}
    std::wstring Read() override { return std::move(m_sText); }

private:
    std::wstring m_sText;
};

class CLineHashes;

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
    // sigAfterTextChange. SetText fires sigTextReset alone. Each of the three is
    // one change, followed by sigChangeComplete once the outermost change is
    // over (also when a listener failed).
    boost::signals2::signal<void()> sigBeforeTextChange;
    boost::signals2::signal<void(const CTextIterator& pos, int nLength)> sigTextDeleted;
    boost::signals2::signal<void(IChangeContext* pContext)> sigAfterTextChange;
    boost::signals2::signal<void(const CTextIterator& from, const CTextIterator& to)> sigBeforeTextDelete;
    boost::signals2::signal<void(const CTextIterator& pos, int nLength)> sigAfterTextDelete;
    boost::signals2::signal<void(const CTextIterator& pos, int nLength)> sigBeforeTextInsert;
    boost::signals2::signal<void(const CTextIterator& from, const CTextIterator& to)> sigAfterTextInsert;
    boost::signals2::signal<void()> sigTextReset;
    // Layout that follows the text (the margins' widths, the wrap width, the
    // view lines they decide) waits for this: a listener that relaid the view
    // out between the signals of one change would pull the lines from under
    // the listeners after it.
    boost::signals2::signal<void()> sigChangeComplete;

    // True from the start of a change until its sigChangeComplete.
    bool IsChanging() const { return m_nChangeDepth > 0; }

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
    // The whole text as it is now, lines joined by sLineBreak, for a reader on another thread:
    // edits after this do not reach it. A buffer that cannot do better copies the text here.
    virtual std::shared_ptr<ITextSnapshot> TakeSnapshot(const std::wstring& sLineBreak)
    {
        return std::make_shared<CCopiedTextSnapshot>(GetText(sLineBreak));
    }

    // What the changed-lines margin compares the lines with (Lib/buffer/LineHashes.h), kept by a
    // buffer that follows every change of its lines; null for one that does not (a stand-in), whose
    // lines then read as unchanged.
    virtual CLineHashes* GetLineHashes() { return nullptr; }

    // Line breaks, kept line by line (Lib/buffer/LineBreak.h). The text given at construction
    // and to SetText gives each line the break that ends it there. A line broken by an
    // insertion gives its break to every line made of it, whatever breaks the inserted text
    // had; a deletion that joins lines leaves the joined line the break of the later one.
    // Setting breaks changes no character and fires no signal. A buffer that keeps no breaks
    // of its own (a stand-in) answers as if every line were Default.

    // The whole text as its file holds it: every line but the last followed by its own break,
    // a line without one (Default) by sDefault.
    virtual std::wstring GetFileText(const std::wstring& sDefault) { return GetText(sDefault); }
    // The breaks of nCount lines from line nFirst.
    virtual std::vector<QM::Base::ELineBreak> GetLineBreaks(int /*nFirst*/, int nCount)
    {
        return std::vector<QM::Base::ELineBreak>(static_cast<std::size_t>(nCount > 0 ? nCount : 0));
    }
    // Lines nFirst to nFirst + aBreaks.size() - 1 take those breaks.
    virtual void SetLineBreaks(int /*nFirst*/, const std::vector<QM::Base::ELineBreak>& /*aBreaks*/) {}
    // How many breaks of each kind the file text has (indexed by ELineBreak; the last line,
    // which no break ends, is not counted).
    virtual std::array<int, QM::Base::kLineBreakKinds> CountLineBreaks() { return {GetLinesCount() - 1, 0, 0, 0}; }
    // The breaks of the lines a buffer was made of, every line's (the last one's too) counted by
    // kind where they were split (off the user-interface thread): a buffer that has not counted
    // them yet, nor changed since, takes them instead of reading every line again.
    virtual void TakeLineBreakCounts(const std::array<int, QM::Base::kLineBreakKinds>& /*anCounts*/) {}

    int m_nValid = QM::Base::kValidAlive;

protected:
    // Runs one change: fnChange raises the change's own signals; when the
    // outermost change ends, also by an error, sigChangeComplete follows. The
    // change is whole by then, so an error of a completion listener is not
    // the change's: those listeners log and mend their own failures.
    template <class TChange> decltype(auto) RunChange(TChange&& fnChange)
    {
        struct SEnd
        {
            IDocBuffer* pBuffer;
            ~SEnd() { pBuffer->EndChange(); }
        } end{this};
        ++m_nChangeDepth;
        return fnChange();
    }

private:
    void EndChange() noexcept
    {
        if (--m_nChangeDepth > 0)
            return;
        try
        {
            sigChangeComplete();
        }
        catch (...)
        {
        }
    }

    int m_nChangeDepth = 0;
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
