#pragma once
// The headless indexer behind qmindex: folders parsed into the code model's member trees as
// the project's own parse does it, with the parser component and its document manager but no
// window, each folder's members kept in a cache of the library kind when a cache folder is
// given, so that a second run parses only what changed.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class CParserComponent;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser

namespace QM::SyntaxParser::Index
{

// The project manager's own default list of folders it never enters.
bool IsIgnoredFolder(const std::wstring& sName);
// A count of parsing threads as written on a command line: a whole number from 1 to 256.
bool ReadWorkerCount(const std::string& sText, unsigned& nCount);
// One worker per processor the process may run on (taskset may allow fewer than the machine
// has), up to four.
unsigned DefaultWorkers();

// The parser component's own document manager, started without an application, as the
// workers need it to parse files for the code model.
ISynxDocumentManager& StartFileDocumentManager(CParserComponent& component);

struct SOptions
{
    // Where the caches are read and written; empty: none.
    std::wstring sCacheFolder;
    // Parsing threads; 0 until the arguments are read (then one per processor the process may
    // run on, up to four).
    unsigned nWorkers = 0;
    std::vector<std::wstring> aFolders;
    // Whether the files' tasks are found, as the program's project parse finds them for its
    // "TODO" bar; qmindex, which shows none, leaves them.
    bool bFileTasks = true;
    // Called once the document manager is started, before any file is parsed: a bench adds the
    // factories of a plug-in's document consumers there.
    std::function<void(ISynxDocumentManager& manager, CDefRegions& regions)> fnDocumentsStarted;
};

// qmindex [--cache DIR] [--workers N] FOLDER...: the options, or nothing after a message to
// errs (an unknown option, a count that is no whole number from 1 to 256, no folder, a folder
// that is not there).
std::optional<SOptions> ReadArguments(const std::vector<std::string>& aArgs, std::ostream& errs);

struct SResult
{
    // Files a parser document was made for.
    std::size_t nParsed = 0;
    // Members below "root" (at any depth) of the PHP, JavaScript, CSS, SCSS and LESS trees.
    std::size_t aMembers[5] = {};
    // From the start of the run to the trees complete, in seconds.
    double dSeconds = 0;
    // Reading the caches that were current, in seconds; nothing when none was.
    std::optional<double> dCacheLoad;
    // Folders whose cache could not be written.
    std::vector<std::wstring> aUnwritten;
    // Caches that were there and could not be read (the folder was parsed whole): the cache
    // file and why.
    std::vector<std::pair<std::wstring, std::wstring>> aUnread;
};

// The parser component and the trees a run made; letting go of them frees every member.
class CRunState;
struct SRunStateEnd
{
    void operator()(CRunState* pState) const;
};
using PRunState = std::unique_ptr<CRunState, SRunStateEnd>;

// Indexes the folders one after the other, each as a library folder is loaded, its files
// parsed on the workers and merged in file order. Needs the application object of the layer,
// whose thread hears the documents' notices. With pKeep, what the run made is handed there
// instead of being freed here: a program about to exit leaves it to the system (the caches are
// committed when this returns).
SResult Run(const SOptions& options, PRunState* pKeep = nullptr);

// The report: files, members per tree, time, cache load time when there was one, peak memory.
void Print(const SResult& result, unsigned long long nPeakBytes, std::ostream& out);

} // namespace QM::SyntaxParser::Index
