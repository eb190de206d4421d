#pragma once
// The reader of the code-structure caches (the project cache and the library
// caches): an element handler that appends the cached PHP members to the
// trees of the keeper it fills, and collects the library files whose stored
// checksum still matches the file on disk.
//
// A library cache keeps a record of each file (its checksum and, mostly, its
// size and modification time, see SFileRecord): a file whose size and time
// are still those recorded counts as unchanged without being read; any other
// file is read and counts as unchanged when its checksum is still the one
// recorded. A cache of the older form, whose files have no size and time, is
// read all the same: each of its files is judged by its checksum, and the
// records it then has are new ones (HasNewRecords), to be written.
//
// A cache comes from a folder that may come from anywhere. A cache that does
// not read whole (another version, a fault in the XML or in a member's text)
// counts as no cache at all: the members read before the fault are taken out
// again, so that the caller parses every file instead of keeping a cut model.
//
// A large cache is read by two threads or more: the calling one reads the XML
// and collects the member texts, and threads of the read's own make members of
// them and append them, batch by batch in the order of the file, while the
// XML is read on. Making takes longer than reading: while batches wait that
// no maker has taken, and at the end, the calling thread makes them too.

#include "Lib/xml/XmlSaxParser.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QM::SyntaxParser
{

class CPhpMember;
class ICodeStructureTrees;
class ISynRegion;
template <class T> class CCodeStructureTree;
template <class T> struct tree_node_;

// The only cache version read and written.
inline constexpr const wchar_t* kCodeStructureVersion = L"5.11";

class CProjectCSLoader : public QM::XML::IXmlElementHandler
{
public:
    // aRegions: the default regions in list order, to resolve the region
    // names of the members (the first region of a name wins).
    CProjectCSLoader(ICodeStructureTrees* pTarget, const std::vector<ISynRegion*>& aRegions);
    ~CProjectCSLoader() override;
    CProjectCSLoader(const CProjectCSLoader&) = delete;
    CProjectCSLoader& operator=(const CProjectCSLoader&) = delete;

    IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // Member texts go on as the XML holds them, to be made wide where the
    // members are made.
    bool TakesUtf8Values() const override { return true; }

    // For the reads that follow: the stamps of the files as a scan of their
    // folder found them (null: each file is looked at when it is judged; a
    // file the scan did not find counts as changed), and the threads that
    // may checksum files at once.
    void UseFileStamps(const std::unordered_map<std::wstring_view, SFileStamp>* pStamps, unsigned nThreads);

    // Reads one cache (text, or the file it names) into the target trees.
    // True when the cache was read whole; otherwise the members it appended
    // are removed again, the unchanged-files set is empty, GetReadError says
    // why, and false means: parse everything.
    bool Read(const std::wstring& sSource, bool bText);
    // The files judged unchanged since the cache recorded them.
    const std::unordered_set<std::wstring>& GetUnchangedFiles() const { return m_unchanged; }
    void ClearUnchangedFiles() { m_unchanged.clear(); }
    // The record to keep of each unchanged file: the cache's own, or a new one
    // for a file that had to be read (its time changed, its text did not).
    const std::unordered_map<std::wstring, SFileRecord>& GetUnchangedRecords() const { return m_records; }
    // Whether any of those records differs from what the cache held.
    bool HasNewRecords() const { return m_bNewRecords; }
    // Why the last read did not count: the fault in the XML or in a member's
    // text, or the version; empty after a read that counted (or of no text).
    const std::wstring& GetReadError() const { return m_sError; }

private:
    using CTree = CCodeStructureTree<CPhpMember>;
    using CNode = tree_node_<CPhpMember>;

    class CBuilder;
    struct SBatch;

    // The start of one reading of the source (bRaw: by the plain reader, which hands on the
    // values as the document holds them), and its end: the last members built, and what the
    // reading appended taken out again unless it was whole; true when it was.
    void Begin(bool bRaw);
    bool End(bool bWhole);
    void Undo();
    // Fills the unchanged-files set from the files the cache listed.
    void JudgeFiles();

    ICodeStructureTrees* m_pTarget;
    // Makes the members and appends them (on its own thread during a large read).
    std::unique_ptr<CBuilder> m_pBuilder;
    // While Read runs: the member texts collected and not yet handed on.
    std::unique_ptr<SBatch> m_pBatch;
    bool m_bReading = false;
    bool m_bRawValues = false;
    CTree* m_pTree = nullptr;
    // The places, in the order of this read, of the members whose children
    // come now; -1 for "root".
    std::vector<std::int64_t> m_aParents;
    std::int64_t m_nMembers = 0;
    std::wstring m_sLastFile;
    // The "file" elements of this read, in their order.
    std::vector<SLibraryFile> m_aListed;
    const std::unordered_map<std::wstring_view, SFileStamp>* m_pStamps = nullptr;
    unsigned m_nChecksumThreads = 1;
    std::unordered_set<std::wstring> m_unchanged;
    std::unordered_map<std::wstring, SFileRecord> m_records;
    bool m_bNewRecords = false;
    std::wstring m_sError;
    bool m_bWrongVersion = false;
    bool m_bSawVersion = false;
    // How long the tree's appended list was before the read.
    std::size_t m_nAppendedBefore = 0;
};

} // namespace QM::SyntaxParser
