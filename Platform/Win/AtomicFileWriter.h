#pragma once
// Replacing a file with content made a piece at a time, too large to be held whole, as
// WriteFileAtomic (Win/File.h) replaces it with content given at once: a reader or a crash sees
// either the old content or the new one, never a mix.

#include <memory>
#include <string_view>

namespace Win
{

// The pieces go to a new temporary file in the target's folder as they come; Commit flushes it
// and renames it over the target (a symbolic link is kept and the file it names replaced; an
// existing target keeps its permission bits and, where allowed, its owner). A writer destroyed
// before its commit (an exception on the way) removes the temporary and leaves the old file as
// it was. Every step throws CFileError; after a failed commit the old file stays whole.
class CAtomicFileWriter
{
public:
    explicit CAtomicFileWriter(std::wstring_view path);
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    // The flush, the rename and the flush of the folder.
    void Replace();

    struct SState;
    std::unique_ptr<SState> m_pState;
};

} // namespace Win
