#include "Synx/Components/ParserComponent/ParseWorkers.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/FolderListing.h"
#include "Win/Heap.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"
#include "Win/Process.h"
#include "Win/RegularFile.h"
#include "Win/Reaper.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{
using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

constexpr unsigned kMostWorkers = 8;
// How many files the workers may parse ahead of the merge: enough that no worker waits for a
// slow file's neighbours, few enough that the parsed keepers do not pile up. The merge waits
// for each file in turn, and while it waits for a large one (tens of milliseconds) the other
// workers parse a file each in a millisecond or two: at four files each they ran out of work
// behind every large file of WordPress and the parse took about twice what its processor time
// over the workers gives.
constexpr std::size_t kLookAheadPerWorker = 16;
// How many files the merge waits for at once (see ParseFilesInto).
constexpr std::size_t kMergeBatch = 8;
// About what a file takes of the heap of the thread that merges the run (over WordPress 21 KiB
// for the merged trees) and of the worker that parses it (12 KiB beyond what the next file
// takes up again): the room each thread's heap is given at once for its share of the run.
constexpr std::size_t kMergedBytesPerFile = std::size_t(24) << 10;
constexpr std::size_t kParsedBytesPerFile = std::size_t(12) << 10;
// The room for a folder's listing (see RunFolder).
constexpr std::size_t kListingBytes = std::size_t(4) << 20;

using FIsWanted = std::function<bool(const std::wstring& sPath, const Win::SDirEntry& entry)>;

// How many files a listing finds before it hands them on (see Collect): the first few reach the
// parse's workers before the rest of their folder has been looked at.
constexpr std::size_t kListedHandOver = 16;

// pStamps: each collected file's size and time as the listing tells them, beside aFiles.
// fnListed (null: none) is called whenever files were added since its last call: every
// kListedHandOver files, before a folder's listing and at the end: a listing's files may be handed
// on to a parse as they come.
void Collect(const std::wstring& sFolder, const FIsWanted& fnIsWanted,
             const std::function<bool(const std::wstring&)>& fnIsIgnoredFolder,
             std::vector<std::wstring>& aFiles, std::vector<SFileStamp>* pStamps,
             const std::function<void()>& fnListed = {})
{
    std::optional<Win::CFolderListing> listing;
    try
    {
        listing.emplace(sFolder);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                "Cannot list the folder " + Win::ToUtf8(sFolder) + ": " + e.what());
        return;
    }
    std::size_t nUnhanded = 0;
    Win::SDirEntry entry;
    bool bIsLink = false;
    while (listing->Next(entry, &bIsLink))
    {
        const std::wstring sPath = Win::Path::Join(sFolder, entry.sName);
        if (entry.bIsFolder)
        {
            // A link to a folder may lead back up the tree; the folder it names is scanned
            // where it lies.
            if (!bIsLink && !(fnIsIgnoredFolder && fnIsIgnoredFolder(entry.sName)))
            {
                if (fnListed)
                    fnListed();
                nUnhanded = 0;
                Collect(sPath, fnIsWanted, fnIsIgnoredFolder, aFiles, pStamps, fnListed);
            }
        }
        else if (!fnIsWanted || fnIsWanted(sPath, entry))
        {
            aFiles.push_back(sPath);
            if (pStamps)
                pStamps->push_back({entry.nSize, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                     entry.tModified.time_since_epoch())
                                                     .count()});
            if (fnListed && ++nUnhanded == kListedHandOver)
            {
                fnListed();
                nUnhanded = 0;
            }
        }
    }
    if (fnListed)
        fnListed();
}

void RemoveFilesBelow(CTree& tree, CNode* pParent, const std::unordered_set<std::wstring>& files)
{
    std::unordered_set<std::wstring> carried;
    for (CNode* c = pParent->first_child; c;)
    {
        CNode* pNext = c->next_sibling;
        carried.clear();
        std::erase_if(c->data.m_aLocations,
                      [&](const SMemberLocation& location)
                      {
                          if (!files.count(location.file))
                              return false;
                          carried.insert(location.file);
                          return true;
                      });
        if (!carried.empty())
        {
            if (c->data.m_aLocations.empty())
            {
                tree.sigMemberErased(c);
                tree.Erase(c);
            }
            else
                RemoveFilesBelow(tree, c, carried);
        }
        c = pNext;
    }
}

// The files whose members the tree holds.
std::unordered_set<std::wstring> FilesIn(CTree& tree)
{
    std::unordered_set<std::wstring> files;
    std::lock_guard lock(tree.m_cs);
    // A class's members are in its file: a location in the pooled path of the one before is
    // passed over without hashing the path again (over WordPress 5,000 paths in 26,000 places).
    const std::wstring* pLast = nullptr;
    for (CNode* n = tree.GetRoot(); n; n = tree.next(n))
        for (const SMemberLocation& location : n->data.m_aLocations)
            if (!location.file.empty() && &location.file.str() != pLast)
            {
                pLast = &location.file.str();
                files.insert(location.file);
            }
    return files;
}
// The file documents this thread parsed that the user-interface thread has still to hear of.
// A document is freed where it was made, in the heap its thread allocates from, where the next
// file reuses the memory at once; freed on the user-interface thread, the documents of every
// worker waited there in a queue, held the run's memory up, and each free took the lock of the
// heap of a worker busy with its next file.
thread_local std::vector<std::shared_ptr<ISynxDocument>> t_aNoticed;

// Frees the documents whose notices have been heard (only this thread holds them now).
void FreeHeardDocuments()
{
    std::erase_if(t_aNoticed,
                  [](const std::shared_ptr<ISynxDocument>& pDocument) { return pDocument.use_count() == 1; });
}

// At the end of a thread's parsing: the documents not yet heard of go with their notices.
void LetGoOfNoticedDocuments()
{
    t_aNoticed.clear();
}

} // namespace

void RemoveFiles(CTree& tree, const std::unordered_set<std::wstring>& files)
{
    if (files.empty())
        return;
    std::lock_guard lock(tree.m_cs);
    RemoveFilesBelow(tree, tree.GetRoot(), files);
}

void MoveMembers(CTree& target, CNode* pTo, CNode* pFrom)
{
    for (CNode* c = pFrom->first_child; c; c = c->next_sibling)
    {
        CNode* n = target.InsertMember(pTo, std::move(c->data));
        MoveMembers(target, n, c);
    }
}

unsigned DefaultParseWorkers()
{
    return std::clamp(Win::UsableProcessorCount(), 1u, kMostWorkers);
}

namespace
{
// A file's document through fnGet, kept as ParseFileForCodeModel says.
template <class FGet> bool ParseDocumentFor(const std::wstring& sPath, FGet&& fnGet)
{
    FreeHeardDocuments();
    try
    {
        std::shared_ptr<ISynxDocument> pDocument = fnGet();
        if (!pDocument)
            return false;
        // Its notices still hold it on the user-interface thread: this thread frees it once
        // they are heard.
        if (pDocument.use_count() > 1 && !pDocument->GetDocument())
            t_aNoticed.push_back(std::move(pDocument));
        return true;
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, "Cannot parse " + Win::ToUtf8(sPath) + ": " + e.what());
        return false;
    }
}
} // namespace

bool ParseFileForCodeModel(ISynxDocumentManager* pDocuments, const std::wstring& sPath, ICodeStructureTrees& trees)
{
    if (!pDocuments)
        return false;
    return ParseDocumentFor(sPath, [&] { return pDocuments->GetFileDocument(sPath, &trees); });
}

bool ParseFileForCodeModel(ISynxDocumentManager* pDocuments, const std::wstring& sPath, ICodeStructureTrees& trees,
                           const std::function<bool(ISynxDocument& document)>& fnAccept)
{
    if (!pDocuments)
        return false;
    bool bAccepted = true;
    const bool bParsed = ParseDocumentFor(sPath,
                                          [&]
                                          {
                                              std::shared_ptr<ISynxDocument> pDocument = pDocuments->GetFileDocument(sPath, &trees);
                                              bAccepted = !pDocument || fnAccept(*pDocument);
                                              return pDocument;
                                          });
    if (bParsed && !bAccepted)
        for (const auto Get : {&ICodeStructureTrees::GetPhpTree, &ICodeStructureTrees::GetJsTree,
                               &ICodeStructureTrees::GetCssTree, &ICodeStructureTrees::GetScssTree,
                               &ICodeStructureTrees::GetLessTree})
            RemoveFiles(*(trees.*Get)(), {sPath});
    return bParsed && bAccepted;
}

bool ParseFileForCodeModel(ISynxDocumentManager* pDocuments, const std::wstring& sPath, std::string&& bytes,
                           ICodeStructureTrees& trees)
{
    if (!pDocuments)
        return false;
    return ParseDocumentFor(sPath,
                            [&] { return pDocuments->GetFileDocumentFromBytes(sPath, std::move(bytes), &trees); });
}

namespace
{
// The five trees of each, in one order.
template <class FEach> void ForEachTreePair(ICodeStructureTrees& target, ICodeStructureTrees& source, FEach&& fnEach)
{
    for (const auto Get : {&ICodeStructureTrees::GetPhpTree, &ICodeStructureTrees::GetJsTree,
                           &ICodeStructureTrees::GetCssTree, &ICodeStructureTrees::GetScssTree,
                           &ICodeStructureTrees::GetLessTree})
        fnEach(*(target.*Get)(), *(source.*Get)());
}

// MoveMembersInto of a file's keeper, whose trees a parse filled by merging: the members the
// target has none of yet move over node and subtree (over WordPress three of four members lie
// below a top-level one that is new to the run's trees), instead of being made again one by one.
void AdoptMembersInto(ICodeStructureTrees& target, ICodeStructureTrees& source)
{
    ForEachTreePair(target, source,
                    [](CTree& to, CTree& from)
                    {
                        std::scoped_lock lock(to.m_cs, from.m_cs);
                        to.AdoptMembers(to.GetRoot(), from, from.GetRoot());
                    });
}
} // namespace

void MoveMembersInto(ICodeStructureTrees& target, ICodeStructureTrees& source)
{
    ForEachTreePair(target, source,
                    [](CTree& to, CTree& from)
                    {
                        std::lock_guard lock(to.m_cs);
                        MoveMembers(to, to.GetRoot(), from.GetRoot());
                    });
}

namespace
{
// The files of a parse on several workers, as a listing still under way finds them: the workers
// and the merge take each file once it is there. A folder's listing looks at every file it
// holds (over a site of 6,000 files some 15 ms of the system's time on one thread): handed over
// folder by folder, the parse no longer waits for the whole walk before its first file.
class CFileFeed
{
public:
    // Every file known from the start.
    explicit CFileFeed(const std::vector<std::wstring>& aFiles) : m_pGiven(&aFiles), m_nKnown(aFiles.size()), m_bComplete(true) {}
    // Files to come through Add, until Finish.
    CFileFeed() = default;
    CFileFeed(const CFileFeed&) = delete;
    CFileFeed& operator=(const CFileFeed&) = delete;

    // From the listing's thread: more files at the end, then the end of the list.
    void Add(std::vector<std::wstring>&& aFiles)
    {
        if (aFiles.empty())
            return;
        {
            std::lock_guard lock(m_mutex);
            for (std::wstring& sFile : aFiles)
                m_aAdded.push_back(std::move(sFile));
            m_nKnown = m_aAdded.size();
        }
        Tell();
    }
    void Finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bComplete = true;
        }
        Tell();
    }

    // The rest under Lock(): the files known so far, whether no more will come, the path of a
    // known file (it stays where it is while more are added).
    std::mutex& Lock() { return m_mutex; }
    std::size_t Known() const { return m_nKnown; }
    bool Complete() const { return m_bComplete; }
    const std::wstring& At(std::size_t i) const { return m_pGiven ? (*m_pGiven)[i] : m_aAdded[i]; }
    // What the parse's merge and its workers wait on: each is told when files are added or the
    // list ends, besides what the parse tells them itself.
    std::condition_variable& MergeWaits() { return m_merge; }
    std::condition_variable& WorkersWait() { return m_workers; }

private:
    const std::vector<std::wstring>* m_pGiven = nullptr;
    std::deque<std::wstring> m_aAdded;
    std::size_t m_nKnown = 0;
    bool m_bComplete = false;
    std::mutex m_mutex;
    std::condition_variable m_merge;
    std::condition_variable m_workers;

    void Tell()
    {
        m_merge.notify_all();
        m_workers.notify_all();
    }
};

// What a thread lets its heap grow by for the files known so far (see ReserveThreadHeap): once
// for a list given whole, in steps while a listing adds to it.
class CHeapRoom
{
public:
    explicit CHeapRoom(std::size_t nBytesPerFile, unsigned nShare = 1) : m_nBytesPerFile(nBytesPerFile), m_nShare(nShare) {}
    // Called outside the feed's lock with the count read under it.
    void For(std::size_t nKnown)
    {
        const std::size_t nFiles = nKnown / m_nShare;
        if (nFiles < m_nFiles + kStep && !(m_nFiles == 0 && nFiles > 0))
            return;
        Win::ReserveThreadHeap((nFiles - m_nFiles) * m_nBytesPerFile);
        m_nFiles = nFiles;
    }

private:
    static constexpr std::size_t kStep = 256;
    std::size_t m_nBytesPerFile;
    unsigned m_nShare;
    std::size_t m_nFiles = 0;
};

SParseOutcome ParseFedFilesInto(CLocalCSKeeper& target, CFileFeed& feed, unsigned nWorkers, const FParseFile& fnParse,
                                const std::function<bool()>& fnStop)
{
    SParseOutcome outcome;
    const auto Stopped = [&] { return fnStop && fnStop(); };
    // Every file is parsed into a keeper of its own and merged into the target, however many
    // workers there are: a file parsed straight into the target would match its members against
    // every member the target holds by then.
    std::unordered_set<std::wstring> mergedFiles;
    const auto Merge = [&](const std::wstring& sPath, CLocalCSKeeper& parsed)
    {
        // A file listed twice: its later parse replaces the earlier one.
        if (!mergedFiles.insert(sPath).second)
            for (CTree* pTree : {target.GetPhpTree(), target.GetJsTree(), target.GetCssTree(), target.GetScssTree(),
                                 target.GetLessTree()})
                RemoveFiles(*pTree, {sPath});
        AdoptMembersInto(target, parsed);
        target.m_aFiles.push_back(sPath);
        ++outcome.nParsed;
    };
    std::mutex& mutex = feed.Lock();
    // The trees grow here by a few members at a time, each file's merged in turn.
    CHeapRoom mergedRoom(kMergedBytesPerFile);
    std::size_t nKnownAtStart = 0;
    bool bComplete = false;
    {
        std::lock_guard lock(mutex);
        nKnownAtStart = feed.Known();
        bComplete = feed.Complete();
    }
    mergedRoom.For(nKnownAtStart);
    if (bComplete)
        nWorkers = std::max(1u, std::min<unsigned>(nWorkers, static_cast<unsigned>(nKnownAtStart)));
    if (nWorkers <= 1)
    {
        // One worker parses a listing's files as they come, here. What each file's document
        // frees goes back here, to the next file (see Work); its notices reach the
        // user-interface thread a batch at a time, as the workers' do.
        const Win::CReapHere reapHere;
        const Win::CGatherPosts gatherNotices;
        CLocalCSKeeper parsed;
        for (std::size_t i = 0;; ++i)
        {
            const std::wstring* pPath = nullptr;
            std::size_t nKnown = 0;
            {
                std::unique_lock lock(mutex);
                feed.MergeWaits().wait(lock, [&] { return i < feed.Known() || feed.Complete(); });
                if (i >= feed.Known())
                    break;
                pPath = &feed.At(i);
                nKnown = feed.Known();
            }
            mergedRoom.For(nKnown);
            const std::wstring& sPath = *pPath;
            if (Stopped())
            {
                outcome.bStopped = true;
                LetGoOfNoticedDocuments();
                return outcome;
            }
            parsed.Clear();
            if (fnParse(sPath, parsed))
                Merge(sPath, parsed);
        }
        LetGoOfNoticedDocuments();
        return outcome;
    }

    // One slot per file: a worker leaves the file's keeper there, the merge takes the slots in
    // order. (A deque: slots are added as the feed's files come, and stay where they are.)
    struct SSlot
    {
        std::unique_ptr<CLocalCSKeeper> pKeeper;
        unsigned nWorker = 0; // the worker that parsed it
        bool bParsed = false;
        bool bDone = false;
    };
    std::deque<SSlot> aSlots;
    // The slot of a known file (under the lock).
    const auto Slot = [&](std::size_t i) -> SSlot&
    {
        while (aSlots.size() <= i)
            aSlots.emplace_back();
        return aSlots[i];
    };
    // The keepers the merge has emptied, back to the worker that filled them: it clears each
    // for a file of its own, so that their members are freed in the heap they were made in, not
    // on the merge's thread, which every worker waits for.
    std::vector<std::vector<std::unique_ptr<CLocalCSKeeper>>> aEmptied(nWorkers);
    // A slot is done (or the workers stop) and the merge moved on (workers may take more files)
    // are told through the feed's own signal too, which a listing tells as files come.
    std::condition_variable& done = feed.MergeWaits();
    std::condition_variable& merged = feed.WorkersWait();
    std::size_t nNext = 0;          // the next file a worker takes
    std::size_t nMerged = 0;        // the files merged so far
    bool bStop = false;
    const std::size_t nLookAhead = kLookAheadPerWorker * nWorkers;
    // The merge, once it has caught up with the workers, waits for the next few files at once
    // rather than being woken for each (the workers may run that far ahead of it), and a worker
    // wakes it only with the last of them: files take a millisecond or so, and a wake for each
    // cost about as much as merging it.
    const std::size_t nMergeBatch = std::min<std::size_t>(kMergeBatch, nLookAhead);
    std::size_t nAwaitedFrom = 0, nAwaitedTo = 0; // the files the merge waits for
    std::size_t nAwaitedLeft = 0;                 // how many of them are not done

    const auto Work = [&](unsigned nWorker)
    {
        // A file's document, its regions and trees are freed on this worker, in its own heap, for
        // its next file: not on the reaper's thread, which the documents of the user-interface
        // thread hand theirs to.
        const Win::CReapHere reapHere;
        const Win::CGatherPosts gatherNotices;
        CHeapRoom parsedRoom(kParsedBytesPerFile, nWorkers);
        // The lock is taken once a file: a worker leaves the file it parsed and takes its next
        // one in one turn (four workers, the merge and the listing share it, and each wait
        // for it was a trip to the kernel).
        std::unique_lock lock(mutex);
        for (;;)
        {
            merged.wait(lock,
                        [&]
                        {
                            return bStop || (nNext >= feed.Known() && feed.Complete()) ||
                                   (nNext < feed.Known() && nNext < nMerged + nLookAhead);
                        });
            if (bStop || nNext >= feed.Known())
                break;
            const std::size_t i = nNext++;
            const std::wstring* pPath = &feed.At(i);
            const std::size_t nKnown = feed.Known();
            std::unique_ptr<CLocalCSKeeper> pKeeper;
            if (!aEmptied[nWorker].empty())
            {
                pKeeper = std::move(aEmptied[nWorker].back());
                aEmptied[nWorker].pop_back();
            }
            lock.unlock();
            parsedRoom.For(nKnown);
            if (pKeeper)
                pKeeper->Clear();
            else
                pKeeper = std::make_unique<CLocalCSKeeper>();
            bool bParsed = false;
            if (!Stopped())
            {
                try
                {
                    bParsed = fnParse(*pPath, *pKeeper);
                }
                catch (const std::exception& e)
                {
                    QM::Log::CMessageWriter(__FILE__, __LINE__,
                                            "Cannot parse " + Win::ToUtf8(*pPath) + ": " + e.what());
                }
            }
            lock.lock();
            SSlot& slot = Slot(i);
            slot.pKeeper = std::move(pKeeper);
            slot.nWorker = nWorker;
            slot.bParsed = bParsed;
            slot.bDone = true;
            if (i >= nAwaitedFrom && i < nAwaitedTo && nAwaitedLeft > 0 && --nAwaitedLeft == 0)
                done.notify_all();
        }
        lock.unlock();
        LetGoOfNoticedDocuments();
    };
    std::vector<std::thread> aWorkers;
    aWorkers.reserve(nWorkers);
    for (unsigned n = 0; n < nWorkers; ++n)
        aWorkers.emplace_back(Work, n);

    // The merge, too, takes the lock once a file: it gives the keeper it emptied back and looks
    // for its next file in one turn.
    std::unique_lock lock(mutex);
    for (std::size_t i = 0;; ++i)
    {
        done.wait(lock, [&] { return i < feed.Known() || feed.Complete(); });
        if (i >= feed.Known())
            break;
        if (!Slot(i).bDone)
        {
            nAwaitedFrom = i;
            nAwaitedTo = std::min(feed.Known(), i + nMergeBatch);
            nAwaitedLeft = 0;
            for (std::size_t j = nAwaitedFrom; j < nAwaitedTo; ++j)
                nAwaitedLeft += Slot(j).bDone ? 0 : 1;
            done.wait(lock, [&] { return nAwaitedLeft == 0; });
        }
        SSlot& slot = Slot(i);
        std::unique_ptr<CLocalCSKeeper> pKeeper = std::move(slot.pKeeper);
        const bool bParsed = slot.bParsed;
        const std::wstring* pPath = &feed.At(i);
        const std::size_t nKnown = feed.Known();
        lock.unlock();
        mergedRoom.For(nKnown);
        // Asked after the file, so that a stop during the last parse is not taken for a run
        // that ended whole.
        if (Stopped())
        {
            outcome.bStopped = true;
            pKeeper.reset();
            lock.lock();
            break;
        }
        if (bParsed)
            Merge(*pPath, *pKeeper);
        lock.lock();
        aEmptied[aSlots[i].nWorker].push_back(std::move(pKeeper));
        nMerged = i + 1;
        merged.notify_all();
    }
    bStop = true;
    merged.notify_all();
    lock.unlock();
    for (std::thread& worker : aWorkers)
        worker.join();
    return outcome;
}
} // namespace

SParseOutcome ParseFilesInto(CLocalCSKeeper& target, const std::vector<std::wstring>& aFiles, unsigned nWorkers,
                             const FParseFile& fnParse, const std::function<bool()>& fnStop)
{
    CFileFeed feed(aFiles);
    return ParseFedFilesInto(target, feed, nWorkers, fnParse, fnStop);
}

std::vector<std::wstring> CollectFolderFiles(const std::wstring& sFolder,
                                             const std::function<bool(const std::wstring&)>& fnIsWanted,
                                             const std::function<bool(const std::wstring&)>& fnIsIgnoredFolder)
{
    std::vector<std::wstring> aFiles;
    FIsWanted fnWanted;
    if (fnIsWanted)
        fnWanted = [&](const std::wstring& sPath, const Win::SDirEntry&) { return fnIsWanted(sPath); };
    Collect(sFolder, fnWanted, fnIsIgnoredFolder, aFiles, nullptr);
    return aFiles;
}

SFolderRunResult RunFolder(const SFolderRun& run, CDefRegions& regions, const FParseFile& fnParse,
                           CLocalCSKeeper& keeper)
{
    SFolderRunResult result;
    keeper.Clear();
    if (run.sCacheFile.empty())
    {
        // Without a cache every file listed is parsed but those left out of the project's run,
        // and nothing is recorded: the workers (or the one worker, this thread) start on the
        // first folder's files while the listing goes on beside them.
        CFileFeed feed;
        std::exception_ptr pListingError;
        std::size_t nListed = 0;
        std::jthread listing(
            [&]
            {
                try
                {
                    Win::ReserveThreadHeap(kListingBytes);
                    std::vector<std::wstring> aFiles;
                    std::size_t nHanded = 0;
                    Collect(run.sFolder, run.fnIsWanted, run.fnIsIgnoredFolder, aFiles, nullptr,
                            [&]
                            {
                                std::vector<std::wstring> aNew;
                                for (; nHanded < aFiles.size(); ++nHanded)
                                    if (!IsLeftOutOfProjectRun(aFiles[nHanded]))
                                        aNew.push_back(aFiles[nHanded]);
                                feed.Add(std::move(aNew));
                            });
                    nListed = aFiles.size();
                }
                catch (...)
                {
                    pListingError = std::current_exception();
                }
                feed.Finish();
            });
        const SParseOutcome outcome = ParseFedFilesInto(keeper, feed, run.nWorkers, fnParse, run.fnStop);
        listing.join();
        if (pListingError)
            std::rethrow_exception(pListingError);
        result.nFiles = nListed;
        result.nParsed = outcome.nParsed;
        result.bStopped = outcome.bStopped;
        return result;
    }
    // The listing's paths and stamps, and the sets made of them, come a few bytes at a time
    // (over WordPress 2,568 paths, 3 MiB).
    Win::ReserveThreadHeap(kListingBytes);
    std::vector<std::wstring> aFiles;
    std::vector<SFileStamp> aStamps;
    Collect(run.sFolder, run.fnIsWanted, run.fnIsIgnoredFolder, aFiles, &aStamps);
    result.nFiles = aFiles.size();

    // What the cache tells of the files; nothing without a cache.
    CProjectCSLoader loader(&keeper, regions.GetRegions());
    const std::unordered_set<std::wstring>& unchanged = loader.GetUnchangedFiles();
    const std::unordered_map<std::wstring, SFileRecord>& records = loader.GetUnchangedRecords();
    bool bCacheDiffers = true;
    if (!run.sCacheFile.empty() && Win::IsFile(run.sCacheFile))
    {
        const auto tStart = std::chrono::steady_clock::now();
        std::unordered_map<std::wstring_view, SFileStamp> stamps;
        stamps.reserve(aFiles.size());
        for (std::size_t i = 0; i < aFiles.size(); ++i)
            stamps.emplace(aFiles[i], aStamps[i]);
        loader.UseFileStamps(&stamps, run.nWorkers);
        result.bCacheRead = loader.Read(run.sCacheFile, false);
        loader.UseFileStamps(nullptr, 1);
        result.cacheLoad = std::chrono::steady_clock::now() - tStart;
        // Files read again whose text had not changed have new records to keep.
        bCacheDiffers = !result.bCacheRead || loader.HasNewRecords();
        if (!result.bCacheRead)
        {
            result.sCacheError = loader.GetReadError();
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    "The code-structure cache " + Win::ToUtf8(run.sCacheFile) +
                                        " cannot be read (" + Win::ToUtf8(result.sCacheError) +
                                        "): every file of " + Win::ToUtf8(run.sFolder) + " is parsed");
        }
    }

    std::vector<std::wstring> aToParse;
    // The listing's stamps of the files to parse (beside aToParse).
    std::vector<SFileStamp> aToParseStamps;
    for (std::size_t i = 0; i < aFiles.size(); ++i)
        if (unchanged.count(aFiles[i]))
            ++result.nFromCache;
        else
        {
            aToParse.push_back(aFiles[i]);
            aToParseStamps.push_back(aStamps[i]);
        }
    // The cache's members of a file that changed or left the folder would survive the parse
    // beside the new ones: they go first.
    std::unordered_set<std::wstring> stale;
    if (const std::unordered_set<std::wstring> cached = FilesIn(*keeper.GetPhpTree()); !cached.empty())
    {
        const std::unordered_set<std::wstring_view> wanted(aFiles.begin(), aFiles.end());
        for (const std::wstring& sCached : cached)
            if (!unchanged.count(sCached) || !wanted.count(sCached))
                stale.insert(sCached);
    }
    if (!stale.empty())
    {
        // The cache holds PHP members only.
        RemoveFiles(*keeper.GetPhpTree(), stale);
        bCacheDiffers = true;
    }
    // A file the cache did not list (a new one, or one left out of the parse) is listed now.
    if (aToParse.size() > 0)
        bCacheDiffers = true;

    // The records of the files not taken from the cache (aNewRecords follows aToParse). A file
    // to parse has its record taken on its worker right before its parse: a change while the
    // parse reads it gives it another stamp and checksum than the ones kept. A file left out of
    // the parse is recorded from the listing alone: its bytes give the cache nothing (over
    // WordPress 1,600 images, scripts and style sheets, two and a half times the bytes of its
    // PHP files, were read for checksums no run compared with anything that mattered).
    const bool bRecords = !run.sCacheFile.empty();
    std::vector<std::optional<SFileRecord>> aNewRecords(bRecords ? aToParse.size() : 0);
    std::vector<std::wstring> aParsed;
    std::unordered_map<std::wstring_view, std::size_t> recordOf;
    for (std::size_t i = 0; i < aToParse.size(); ++i)
        if (!IsLeftOutOfProjectRun(aToParse[i]))
        {
            aParsed.push_back(aToParse[i]);
            if (bRecords)
                recordOf.emplace(aToParse[i], i);
        }
        else if (bRecords)
            aNewRecords[i] = RecordOfListing(aToParseStamps[i]);
    const FParseFile fnRecordAndParse = [&](const std::wstring& sPath, ICodeStructureTrees& trees)
    {
        // Each file has a slot of its own: the workers never write the same one.
        const auto it = recordOf.find(sPath);
        if (it == recordOf.end())
            return fnParse(sPath, trees);
        std::string bytes;
        // The file is read once: its checksum comes from the bytes parsed, its stamp from the
        // listing (taken before they were read). A file that cannot be read that way now (gone,
        // or no regular file any more) is judged and parsed as before.
        if (!run.fnParseBytes || !Win::ReadRegularFile(sPath, bytes))
        {
            aNewRecords[it->second] = TakeFileRecord(sPath);
            return fnParse(sPath, trees);
        }
        aNewRecords[it->second] = RecordOfBytes(aToParseStamps[it->second], bytes);
        return run.fnParseBytes(sPath, std::move(bytes), trees);
    };
    const SParseOutcome outcome =
        ParseFilesInto(keeper, aParsed, run.nWorkers, bRecords ? fnRecordAndParse : fnParse, run.fnStop);
    result.nParsed = outcome.nParsed;
    if (outcome.bStopped)
    {
        result.bStopped = true;
        return result;
    }
    if (!run.sCacheFile.empty() && bCacheDiffers)
    {
        // Every file that is there, in the order of the scan.
        std::vector<SLibraryFile> aListed;
        aListed.reserve(aFiles.size());
        // aNewRecords follows aToParse: the files that are not unchanged, in the same order.
        std::size_t nNew = 0;
        for (const std::wstring& sFile : aFiles)
        {
            if (unchanged.count(sFile))
                aListed.push_back({sFile, records.at(sFile)});
            else if (const std::optional<SFileRecord>& record = aNewRecords[nNew++])
                aListed.push_back({sFile, *record});
        }
        std::lock_guard lock(keeper.GetPhpTree()->m_cs);
        result.bCacheWritten = WriteLibraryCache(run.sCacheFile, *keeper.GetPhpTree(), aListed, run.nWorkers);
    }
    return result;
}

} // namespace QM::SyntaxParser
