#include "Synx/Indexer/Indexer.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"
#include "Win/Heap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iomanip>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace QM::SyntaxParser::Index
{

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;
using CClock = std::chrono::steady_clock;

constexpr const char* kUsage = "usage: qmindex [--cache DIR] [--workers N] FOLDER...\n";
constexpr unsigned kMostWorkers = 256;
// Workers unless told otherwise, at most one per core: past four the run hardly gets faster
// (the hand-overs and the documents' notices on the user-interface thread, and the memory
// allocator, which the parse keeps busy, are shared), while each worker adds the memory of the
// documents it has in flight.
constexpr unsigned kDefaultWorkers = 4;
// Files a worker parses into one keeper: small enough that the workers stay busy to the end,
// large enough that merging the keepers costs little beside the parses.
constexpr std::size_t kChunkFiles = 8;
// How many hand-overs pass between two returns of freed memory to the system.
constexpr std::size_t kChunksPerTrim = 16;

// The project manager's own default list of folders it never enters.
bool IsIgnoredFolder(const std::wstring& sName)
{
    static const std::unordered_set<std::wstring> ignored = {L".hg", L".git", L".cvs", L".svn", L"_svn"};
    return ignored.count(Win::ToLowerCase(sName)) != 0;
}

// Every file below the folder, each folder's entries in name order, as a project tree lists
// them: depth first, folders the project manager ignores left out.
void CollectFiles(const std::wstring& sFolder, std::vector<std::wstring>& aFiles)
{
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sFolder);
    }
    catch (const std::exception&)
    {
        // A folder that cannot be listed holds nothing for the index.
        return;
    }
    std::sort(aEntries.begin(), aEntries.end(),
              [](const Win::SDirEntry& a, const Win::SDirEntry& b) { return a.sName < b.sName; });
    for (const Win::SDirEntry& entry : aEntries)
    {
        const std::wstring sPath = sFolder + L"/" + entry.sName;
        // A link that leads nowhere is no file of the project.
        if (!entry.bIsFolder)
        {
            if (Win::IsFile(sPath))
                aFiles.push_back(sPath);
        }
        else if (!IsIgnoredFolder(entry.sName))
            CollectFiles(sPath, aFiles);
    }
}

std::size_t CountBelow(const CNode* pNode)
{
    std::size_t n = 0;
    for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
        n += 1 + CountBelow(c);
    return n;
}

void CollectLocationFiles(const CNode* pNode, std::unordered_set<std::wstring>& files)
{
    for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
    {
        for (const auto& location : c->data.m_aLocations)
            files.insert(location.file);
        CollectLocationFiles(c, files);
    }
}

double SecondsSince(CClock::time_point tStart)
{
    return std::chrono::duration<double>(CClock::now() - tStart).count();
}

// One folder of the run: its files, its members and its cache.
struct SFolder
{
    std::wstring sPath;
    std::vector<std::wstring> aFiles;
    std::wstring sCache;
    CLocalCSKeeper keeper;
};

// Files that one worker parses into a keeper of its own.
struct SChunk
{
    std::unique_ptr<CLocalCSKeeper> pKeeper = std::make_unique<CLocalCSKeeper>();
    std::size_t nTaken = 0;
    bool bReady = false;
};

// Reads the folder's cache when it is current: its members join the folder's keeper, and the
// files it still describes as they are need no parse. Answers the files to parse.
std::vector<std::wstring> ApplyCache(SFolder& folder, const CDefRegions& regions, std::optional<double>& dLoad)
{
    if (folder.sCache.empty() || !Win::IsFile(folder.sCache))
        return folder.aFiles;
    const CClock::time_point tStart = CClock::now();
    CProjectCSLoader loader(&folder.keeper, regions.GetRegions());
    if (!loader.Read(folder.sCache, false))
        return folder.aFiles;
    dLoad = dLoad.value_or(0) + SecondsSince(tStart);
    const std::unordered_set<std::wstring>& unchanged = loader.GetUnchangedFiles();
    std::vector<std::wstring> aParse;
    for (const std::wstring& sFile : folder.aFiles)
        if (!unchanged.count(sFile))
            aParse.push_back(sFile);
    // What the cache holds of a file that changed or went gives way to the file as it is now.
    std::unordered_set<std::wstring> cached;
    CollectLocationFiles(folder.keeper.GetPhpTree()->GetRoot(), cached);
    const std::unordered_set<std::wstring> present(folder.aFiles.begin(), folder.aFiles.end());
    for (const std::wstring& sFile : cached)
        if (!present.count(sFile) || !unchanged.count(sFile))
            folder.keeper.GetPhpTree()->RemoveFile(sFile);
    return aParse;
}

bool ReadCount(const std::string& sText, unsigned& nCount)
{
    if (sText.empty() || sText.size() > 3 || !std::all_of(sText.begin(), sText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    nCount = unsigned(std::stoul(sText));
    return nCount >= 1 && nCount <= kMostWorkers;
}

} // namespace

std::vector<std::wstring> ProjectRunFilesOf(const std::wstring& sFolder)
{
    std::vector<std::wstring> aAll;
    CollectFiles(sFolder, aAll);
    std::vector<std::wstring> aFiles;
    for (std::wstring& sFile : aAll)
        if (!IsLeftOutOfProjectRun(sFile) && !IsTooLargeForProjectRun(sFile))
            aFiles.push_back(std::move(sFile));
    return aFiles;
}

void ParseInChunks(ISynxDocumentManager& manager, const std::vector<std::wstring>& aFiles, unsigned nWorkers,
                   const std::function<void(std::unique_ptr<CLocalCSKeeper> pKeeper, std::size_t nTaken)>& fnHandOver)
{
    std::vector<SChunk> aChunks((aFiles.size() + kChunkFiles - 1) / kChunkFiles);
    for (std::size_t c = 0; c < aChunks.size(); ++c)
        aChunks[c].pKeeper->m_aFiles.assign(aFiles.begin() + long(c * kChunkFiles),
                                            aFiles.begin() + long(std::min((c + 1) * kChunkFiles, aFiles.size())));
    // The workers take the chunks in order and post each finished one to this thread, which
    // hands them over as soon as all before it are in: the trees come out as one worker would
    // have made them. A worker runs at most a few chunks ahead of the hand-overs: a finished
    // chunk waits with its documents' notices still queued, and a run far ahead holds the
    // memory of hundreds of documents at once.
    const std::size_t nThreads = std::min<std::size_t>(std::max(nWorkers, 1u), aChunks.size());
    const std::size_t nAhead = 2 * nThreads;
    std::mutex lock;
    std::condition_variable handed;
    std::size_t nHanded = 0;
    const auto HandOverReady = [&]
    {
        std::size_t n = 0;
        {
            std::lock_guard guard(lock);
            n = nHanded;
        }
        while (n < aChunks.size() && aChunks[n].bReady)
        {
            SChunk& chunk = aChunks[n++];
            fnHandOver(std::move(chunk.pKeeper), chunk.nTaken);
            // What the parses freed goes back now, not at the end: the run's peak stays that
            // of the chunks in flight.
            if (n % kChunksPerTrim == 0)
                Win::ReturnFreedMemory();
            {
                std::lock_guard guard(lock);
                nHanded = n;
            }
            handed.notify_all();
        }
    };
    std::atomic<std::size_t> nNext{0};
    std::vector<std::thread> aWorkers;
    for (std::size_t w = 0; w < nThreads; ++w)
        aWorkers.emplace_back(
            [&]
            {
                for (std::size_t c = nNext++; c < aChunks.size(); c = nNext++)
                {
                    {
                        std::unique_lock guard(lock);
                        handed.wait(guard, [&] { return c < nHanded + nAhead; });
                    }
                    SChunk& chunk = aChunks[c];
                    for (const std::wstring& sFile : chunk.pKeeper->m_aFiles)
                    {
                        try
                        {
                            if (manager.GetFileDocument(sFile, chunk.pKeeper.get()))
                                ++chunk.nTaken;
                        }
                        catch (const std::exception&)
                        {
                            // A file that cannot be read or parsed is left out, as in the project.
                        }
                    }
                    Win::PostToUIThread(
                        [&, c]
                        {
                            aChunks[c].bReady = true;
                            HandOverReady();
                        });
                }
            });
    const auto AllHanded = [&]
    {
        std::lock_guard guard(lock);
        return nHanded == aChunks.size();
    };
    while (!AllHanded())
        Win::CApp::PumpMessages(5);
    for (std::thread& worker : aWorkers)
        worker.join();
    // The documents' own notices, which the workers posted, go before the documents do.
    Win::CApp::PumpMessages();
}

std::optional<SOptions> ReadArguments(const std::vector<std::string>& aArgs, std::ostream& errs)
{
    SOptions options;
    for (std::size_t i = 0; i < aArgs.size(); ++i)
    {
        const std::string& sArg = aArgs[i];
        if (sArg == "--cache" || sArg == "--workers")
        {
            if (i + 1 == aArgs.size())
            {
                errs << "qmindex: " << sArg << " needs a value\n" << kUsage;
                return std::nullopt;
            }
            const std::string& sValue = aArgs[++i];
            if (sArg == "--cache")
                options.sCacheFolder = Win::FromUtf8(sValue);
            else if (!ReadCount(sValue, options.nWorkers))
            {
                errs << "qmindex: --workers takes a whole number from 1 to " << kMostWorkers << ", not \"" << sValue
                     << "\"\n";
                return std::nullopt;
            }
        }
        else if (sArg.size() > 1 && sArg[0] == '-')
        {
            errs << "qmindex: unknown option " << sArg << '\n' << kUsage;
            return std::nullopt;
        }
        else
        {
            std::wstring sFolder = Win::FromUtf8(sArg);
            while (sFolder.size() > 1 && sFolder.back() == L'/')
                sFolder.pop_back();
            if (!Win::IsDirectory(sFolder))
            {
                errs << "qmindex: no such folder: " << sArg << '\n';
                return std::nullopt;
            }
            options.aFolders.push_back(std::move(sFolder));
        }
    }
    if (options.aFolders.empty())
    {
        errs << "qmindex: no folder to index\n" << kUsage;
        return std::nullopt;
    }
    if (!options.sCacheFolder.empty() && Win::FileExists(options.sCacheFolder) && !Win::IsDirectory(options.sCacheFolder))
    {
        errs << "qmindex: the cache is no folder: " << Win::ToUtf8(options.sCacheFolder) << '\n';
        return std::nullopt;
    }
    if (options.nWorkers == 0)
        options.nWorkers = std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultWorkers);
    return options;
}

SResult Run(const SOptions& options)
{
    const CClock::time_point tStart = CClock::now();
    SResult result;
    CParserComponent component;
    auto* pManager = dynamic_cast<CSynxDocumentManager*>(component.GetSynxDocManager());
    if (!pManager)
        throw std::runtime_error("the parser component has no document manager of its own");
    pManager->Init(nullptr);
    const CDefRegions& regions = *component.GetDefRegions();
    if (!options.sCacheFolder.empty())
        Win::CreateFolder(options.sCacheFolder, true);

    std::vector<std::unique_ptr<SFolder>> aFolders;
    for (const std::wstring& sPath : options.aFolders)
    {
        auto pFolder = std::make_unique<SFolder>();
        SFolder& folder = *pFolder;
        aFolders.push_back(std::move(pFolder));
        folder.sPath = sPath;
        folder.aFiles = ProjectRunFilesOf(sPath);
        if (!options.sCacheFolder.empty())
            if (const std::wstring sName = GetLibraryCacheName(sPath); !sName.empty())
                folder.sCache = options.sCacheFolder + L"/" + sName;
        ParseInChunks(*pManager, ApplyCache(folder, regions, result.dCacheLoad), options.nWorkers,
                      [&](std::unique_ptr<CLocalCSKeeper> pKeeper, std::size_t nTaken)
                      {
                          for (std::size_t t = 0; t < 5; ++t)
                          {
                              CTree& to = folder.keeper.m_aTrees[t];
                              to.InsertCopies(to.GetRoot(), pKeeper->m_aTrees[t].GetRoot());
                          }
                          result.nParsed += nTaken;
                      });
    }
    result.dSeconds = SecondsSince(tStart);
    // The cache texts are built whole: the parses' freed memory goes back before them.
    Win::ReturnFreedMemory();

    for (const auto& pFolder : aFolders)
    {
        for (std::size_t t = 0; t < 5; ++t)
            result.aMembers[t] += CountBelow(pFolder->keeper.m_aTrees[t].GetRoot());
        if (pFolder->sCache.empty())
            continue;
        const std::wstring sText =
            MakeLibraryCacheText(*pFolder->keeper.GetPhpTree(), regions.m_pPhp->m_pVar->m_pName, pFolder->aFiles);
        if (!WriteCodeStructureCache(pFolder->sCache, sText))
            result.aUnwritten.push_back(pFolder->sCache);
    }
    return result;
}

void Print(const SResult& result, unsigned long long nPeakBytes, std::ostream& out)
{
    out << "files parsed: " << result.nParsed << '\n';
    out << "members: PHP " << result.aMembers[0] << ", JavaScript " << result.aMembers[1] << ", CSS "
        << result.aMembers[2] << ", SCSS " << result.aMembers[3] << ", LESS " << result.aMembers[4] << '\n';
    out << std::fixed << std::setprecision(3) << "trees complete: " << result.dSeconds << " s\n";
    if (result.dCacheLoad)
        out << std::setprecision(1) << "cache load: " << *result.dCacheLoad * 1000 << " ms\n";
    out << std::setprecision(1) << "peak memory: " << double(nPeakBytes) / (1024.0 * 1024.0) << " MiB\n";
}

} // namespace QM::SyntaxParser::Index
