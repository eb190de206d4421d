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
#include <vector>

namespace QM::SyntaxParser
{
class CLocalCSKeeper;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser

namespace QM::SyntaxParser::Index
{

// The files below the folder that the project's own parse takes, in the order of a project
// tree: depth first, each folder's entries by name, the project manager's ignored folders
// left out, and without what the parse leaves to others (pages, style sheets, scripts, SQL,
// files past its size limit).
std::vector<std::wstring> ProjectRunFilesOf(const std::wstring& sFolder);

// Parses the files for the code model on nWorkers threads, a few files into each keeper (its
// list of files set), and hands the keepers to fnHandOver on the calling thread, which must be
// the user-interface thread, in file order, with the count of files a parser document was made
// for; returns once the last one was handed over. The calling thread runs its messages
// meanwhile.
void ParseInChunks(ISynxDocumentManager& manager, const std::vector<std::wstring>& aFiles, unsigned nWorkers,
                   const std::function<void(std::unique_ptr<CLocalCSKeeper> pKeeper, std::size_t nTaken)>& fnHandOver);

struct SOptions
{
    // Where the caches are read and written; empty: none.
    std::wstring sCacheFolder;
    // Parsing threads; 0 until the arguments are read (then one per core, at most four).
    unsigned nWorkers = 0;
    std::vector<std::wstring> aFolders;
};

// qmindex [--cache DIR] [--workers N] FOLDER...: the options, or nothing after a message to
// errs (an unknown option, a count that is no whole number from 1 to 256, no folder, a folder
// that is not there).
std::optional<SOptions> ReadArguments(const std::vector<std::string>& aArgs, std::ostream& errs);

struct SResult
{
    // Files handed to the parser, and of those the ones a parser document was made for.
    std::size_t nParsed = 0;
    // Members below "root" (at any depth) of the PHP, JavaScript, CSS, SCSS and LESS trees.
    std::size_t aMembers[5] = {};
    // From the start of the run to the trees complete, in seconds.
    double dSeconds = 0;
    // Reading the caches that were current, in seconds; nothing when none was.
    std::optional<double> dCacheLoad;
    // Folders whose cache could not be written.
    std::vector<std::wstring> aUnwritten;
};

// Indexes the folders; the user-interface thread (the caller) merges the workers' keepers in
// file order while they parse. Needs the application object of the layer.
SResult Run(const SOptions& options);

// The report: files, members per tree, time, cache load time when there was one, peak memory.
void Print(const SResult& result, unsigned long long nPeakBytes, std::ostream& out);

} // namespace QM::SyntaxParser::Index
