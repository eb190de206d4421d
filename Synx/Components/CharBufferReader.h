#pragma once
// The reader over an open document's own text buffer: parsing needs no copy of
// the text. The cursor is a text iterator of the buffer; every line end reads as
// one LF, whatever line breaks the file has. The buffer's end position doubles
// as the position before the first character. Asked for a snapshot (the re-parse worker's
// start), it keeps a line-shared copy of the text from then on, following the buffer's every
// change, so that each later snapshot is a list of handles instead of a copy of every character.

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

private:
    struct SFollower;

    bool AtEnd() const;

    QM::SDK::IStandartDocument* m_pDocument;
    QM::Editor::IDocBuffer* m_pBuffer;
    std::optional<QM::Editor::CTextIterator> m_it;
    // The shared copy of the text and what keeps it up to date; made at the first snapshot.
    std::unique_ptr<SFollower> m_pFollower;
};

} // namespace QM::SyntaxParser
