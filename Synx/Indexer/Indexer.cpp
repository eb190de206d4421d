#include "Synx/Indexer/Indexer.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Process.h"
#include "Win/Thread.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <memory>
#include <ostream>
#include <stdexcept>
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
constexpr unsigned kDefaultWorkers = 4;

std::size_t CountBelow(const CNode* pNode)
{
    std::size_t n = 0;
    for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
        n += 1 + CountBelow(c);
    return n;
}

double SecondsSince(CClock::time_point tStart)
{
    return std::chrono::duration<double>(CClock::now() - tStart).count();
}

} // namespace

bool IsIgnoredFolder(const std::wstring& sName)
{
    static const std::unordered_set<std::wstring> ignored = {L".hg", L".git", L".cvs", L".svn", L"_svn"};
    return ignored.count(Win::ToLowerCase(sName)) != 0;
}

bool ReadWorkerCount(const std::string& sText, unsigned& nCount)
{
    if (sText.empty() || sText.size() > 3 || !std::all_of(sText.begin(), sText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    nCount = unsigned(std::stoul(sText));
    return nCount >= 1 && nCount <= kMostWorkers;
}

unsigned DefaultWorkers()
{
    return std::clamp(Win::UsableProcessorCount(), 1u, kDefaultWorkers);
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
            else if (!ReadWorkerCount(sValue, options.nWorkers))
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
    // One worker per processor the run may use (taskset may allow fewer than the machine has),
    // up to four, unless told otherwise. Over WordPress, whose files take a millisecond or two
    // each, more workers shortened the run little (0.36 s on fifteen against 0.40 s on four) and
    // cost a tenth more processor time (every worker warms a heap and caches of its own).
    if (options.nWorkers == 0)
        options.nWorkers = DefaultWorkers();
    return options;
}

ISynxDocumentManager& StartFileDocumentManager(CParserComponent& component)
{
    auto* pManager = dynamic_cast<CSynxDocumentManager*>(component.GetSynxDocManager());
    if (!pManager)
        throw std::runtime_error("the parser component has no document manager of its own");
    pManager->Init(nullptr);
    return *pManager;
}

class CRunState
{
public:
    CParserComponent component;
    // After the component: the keepers go first.
    std::vector<std::unique_ptr<CLocalCSKeeper>> aKeepers;
};

void SRunStateEnd::operator()(CRunState* pState) const
{
    delete pState;
}

SResult Run(const SOptions& options, PRunState* pKeep)
{
    const CClock::time_point tStart = CClock::now();
    SResult result;
    PRunState pState(new CRunState);
    pState->component.SetKeepsFileTasks(options.bFileTasks);
    ISynxDocumentManager* pManager = &StartFileDocumentManager(pState->component);
    CDefRegions& regions = *pState->component.GetDefRegions();
    if (options.fnDocumentsStarted)
        options.fnDocumentsStarted(*pManager, regions);
    if (!options.sCacheFolder.empty())
        Win::CreateFolder(options.sCacheFolder, true);
    // Each file's document lets go of its regions and its lexer as soon as the file's keeper has
    // the members, and the next file on the worker takes them up again: what the parses free is
    // used again at once, so the run's peak stays near what its files in flight hold.
    const FParseFile fnParse = [pManager](const std::wstring& sPath, ICodeStructureTrees& trees)
    { return ParseFileForCodeModel(pManager, sPath, trees); };

    std::vector<std::unique_ptr<CLocalCSKeeper>>& aKeepers = pState->aKeepers;
    for (const std::wstring& sPath : options.aFolders)
    {
        SFolderRun run;
        run.sFolder = sPath;
        if (!options.sCacheFolder.empty())
            if (const std::wstring sName = GetLibraryCacheName(sPath); !sName.empty())
                run.sCacheFile = options.sCacheFolder + L"/" + sName;
        run.nWorkers = options.nWorkers;
        // The files the project's own parse reads: files of a project tree (no link that leads
        // nowhere) within its size limit, the folders the project manager never enters left out.
        run.fnIsWanted = [](const std::wstring&, const Win::SDirEntry& entry)
        { return entry.bIsFile && entry.nSize <= kProjectRunFileLimit; };
        run.fnIsIgnoredFolder = IsIgnoredFolder;
        run.fnParseBytes = [pManager](const std::wstring& sFile, std::string&& bytes, ICodeStructureTrees& trees)
        { return ParseFileForCodeModel(pManager, sFile, std::move(bytes), trees); };
        aKeepers.push_back(std::make_unique<CLocalCSKeeper>());
        // The run waits on its workers; this thread meanwhile hears the documents' notices,
        // which hold each document until they are heard.
        SFolderRunResult folder;
        Win::CApp::RunWhileResponsive([&](const Win::CStopFlag&)
                                      { folder = RunFolder(run, regions, fnParse, *aKeepers.back()); });
        result.nParsed += folder.nParsed;
        if (!folder.sCacheError.empty())
            result.aUnread.emplace_back(run.sCacheFile, folder.sCacheError);
        if (folder.bCacheRead)
            result.dCacheLoad = result.dCacheLoad.value_or(0) + std::chrono::duration<double>(folder.cacheLoad).count();
        // A cache is written again only where something differs from what it held.
        if (!run.sCacheFile.empty() && !folder.bCacheWritten && !Win::IsFile(run.sCacheFile))
            result.aUnwritten.push_back(run.sCacheFile);
    }
    // The documents' own notices, which the workers posted, go before the documents do.
    Win::CApp::PumpMessages();
    result.dSeconds = SecondsSince(tStart);
    for (const auto& pKeeper : aKeepers)
        for (std::size_t t = 0; t < 5; ++t)
            result.aMembers[t] += CountBelow(pKeeper->m_aTrees[t].GetRoot());
    if (pKeep)
        *pKeep = std::move(pState);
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
