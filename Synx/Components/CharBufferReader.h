#pragma once
// The reader over an open document's own text buffer: parsing needs no copy of
// the text. The cursor is a text iterator of the buffer; every line end reads as
// one LF, whatever line breaks the file has. The buffer's end position doubles
// as the position before the first character. Asked for a snapshot (the re-parse worker's
// start), it keeps a line-shared copy of the text until told to let it go, following the buffer's
// every change, so that each later snapshot is a list of handles instead of a copy of every
// character.
// That copy can be made ahead, in slices, so that a large file's first run does not hold the
// user-interface thread for the whole of it.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/SharedText.h"

#include <memory>
#include <optional>

namespace QM::SDK
{
class IStandartDocument;
}

namespace QM::SyntaxParser
{

class CCharBufferReader : public IReader, public ITextSnapshotSource
{
public:
    // The document must be alive (CAccessViolation otherwise); the reader starts
    // before the first character.
    explicit CCharBufferReader(QM::SDK::IStandartDocument* pDocument);
    ~CCharBufferReader() override;

    void Reset() override;
    // From the before-first position to (0, 0); false once the cursor is at the end.
    bool MoveNext() override;
    // Stays at (0, 0); false on arriving there.
    bool MovePrev() override;
    wchar_t GetChar() override;
    // (0, 0) while before the first character.
    QM::Base::CTextPoint GetPos() override;
    void SetPos(int x, int y) override;
    std::wstring GetText() override;
    // Errors: a start before (0, 0), or an end before the start: CCriticalError.
    std::wstring GetTextRange(int x1, int y1, int x2, int y2) override;
    // The reader never changes the document.
    void SetText(const std::wstring&) override {}
    // The first line holding more than blanks and tabs, lower-cased.
    std::wstring GetFirstLine() override;
    void Release() override { delete this; }
    QM::Base::CTextPoint GetEndPos() override;

    // A new reader over the same document, before its first character.
    std::shared_ptr<CCharBufferReader> Clone();

    // The buffer's text now, none while a change is under way (its listeners have not all
    // heard of it) or once the buffer is gone.
    std::optional<CSharedText::CSnapshot> TakeSnapshot() override;
    // Copies about nChars more characters (whole lines) into the shared copy; true once it holds
    // the whole text, or while no snapshot can be had (the buffer changing or gone).
    bool PrepareSnapshot(std::size_t nChars) override;
    // The shared copy's characters, and letting it go with its listeners: the next snapshot
    // begins a copy afresh.
    std::size_t GetPreparedChars() const override;
    void DropPrepared() override;

private:
    struct SFollower;

    bool AtEnd() const;
    // The shared copy and its listeners, made at the first call.
    SFollower& Follower();
    // Copies whole lines into the shared copy from where it ends until about nChars more
    // characters are in (begun afresh when it lost track); whether it holds the whole text.
    bool CopyMore(std::size_t nChars);

    QM::SDK::IStandartDocument* m_pDocument;
    QM::Editor::IDocBuffer* m_pBuffer;
    std::optional<QM::Editor::CTextIterator> m_it;
    // The shared copy of the text and what keeps it up to date; made at the first snapshot.
    std::unique_ptr<SFollower> m_pFollower;
};

} // namespace QM::SyntaxParser
