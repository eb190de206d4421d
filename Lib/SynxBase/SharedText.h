#pragma once
// A text kept as immutable blocks of whole lines that its copies share. A copy (a snapshot) is
// a list of block handles; an edit makes new blocks for the lines it changes and leaves the
// blocks a snapshot holds as they were, so a snapshot can be read on another thread while the
// text goes on changing. The re-parse worker reads the text of its run this way: starting a run
// copies a few hundred handles instead of every character of a large document.
//
// The blocks keep every character in one to seven bytes (UTF-8's scheme stretched over every
// 32-bit value), about one byte a character of ASCII beside the document's own cells. A line
// feed ends each stored line; one inside a line is written in two bytes, so that a single LF
// byte always ends a line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CSharedText
{
public:
    struct SBlock;

    // The text as it stood when the snapshot was taken; copies are cheap and may be read on any
    // thread.
    class CSnapshot
    {
    public:
        // The lines joined by LF (none after the last).
        std::wstring Text() const;
        int GetLineCount() const { return m_nLines; }

    private:
        friend class CSharedText;
        std::vector<std::shared_ptr<const SBlock>> m_aBlocks;
        std::size_t m_nChars = 0;
        int m_nLines = 0;
    };

    // Writes the characters of new lines in the blocks' form.
    class CLineWriter
    {
    public:
        void Put(wchar_t ch)
        {
            const auto n = static_cast<std::uint32_t>(ch);
            if (n < 0x80 && n != '\n')
                m_sBytes.push_back(static_cast<char>(n));
            else
                PutWide(n);
            ++m_nChars;
        }

    private:
        friend class CSharedText;
        void PutWide(std::uint32_t n);
        void EndLine()
        {
            m_sBytes.push_back('\n');
            ++m_nChars;
        }

        std::string m_sBytes;
        std::size_t m_nChars = 0;
    };

    // One empty line.
    CSharedText();

    // The text becomes nLines lines (at least one); fnLine(y, writer) puts line y's characters.
    template <class FLine> void Assign(int nLines, FLine&& fnLine)
    {
        CLineWriter writer;
        for (int y = 0; y < nLines; ++y)
        {
            fnLine(y, writer);
            writer.EndLine();
        }
        AssignWritten(writer, nLines);
    }

    // Lines nFirst to nFirst + nOld - 1 become nNew lines, fnLine(i, writer) putting the
    // characters of the i-th of them. nFirst + nOld may not pass the line count, and the text
    // keeps at least one line. Any failure (no memory) leaves the text as it was.
    template <class FLine> void Replace(int nFirst, int nOld, int nNew, FLine&& fnLine)
    {
        CLineWriter writer;
        for (int i = 0; i < nNew; ++i)
        {
            fnLine(i, writer);
            writer.EndLine();
        }
        ReplaceWritten(nFirst, nOld, writer, nNew);
    }

    CSnapshot Snapshot() const;
    int GetLineCount() const { return m_nLines; }
    // The characters of the lines, a line end after each.
    std::size_t GetCharCount() const { return m_nChars; }

private:
    void AssignWritten(const CLineWriter& writer, int nLines);
    void ReplaceWritten(int nFirst, int nOld, const CLineWriter& writer, int nNew);

    std::vector<std::shared_ptr<const SBlock>> m_aBlocks;
    std::size_t m_nChars = 0;
    int m_nLines = 0;
};

// A text that can hand out snapshots of itself (the reader over a document's buffer).
class ITextSnapshotSource
{
public:
    virtual ~ITextSnapshotSource() = default;
    // The text as it stands now; none while the source cannot vouch for it (in the middle of a
    // change), and the caller then copies the text itself.
    virtual std::optional<CSharedText::CSnapshot> TakeSnapshot() = 0;
    // Readies what the next snapshot needs a slice at a time, about nChars characters a call, so
    // that no single call holds the caller's thread for long; true once TakeSnapshot is cheap.
    // A source that keeps nothing ready is always ready.
    virtual bool PrepareSnapshot(std::size_t /*nChars*/) { return true; }
    // The characters kept ready for the next snapshot (none when nothing is kept).
    virtual std::size_t GetPreparedChars() const { return 0; }
    // Lets go of what is kept ready: the next snapshot is made afresh. The snapshots handed out
    // keep their text.
    virtual void DropPrepared() {}
};

} // namespace QM::SyntaxParser
