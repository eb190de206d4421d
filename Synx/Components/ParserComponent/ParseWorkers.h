#pragma once
// Parsing many files for the code model on several workers at once, and the run over one folder
// with its cache that the library threads make (a headless indexer makes the same run).
//
// Every worker parses into keepers of its own, one per file, and the files' keepers are merged
// into the target in the order of the list: the trees come out as one worker parsing the list
// in order into the target leaves them, however the files fall to the workers.

#include "Synx/Components/ParserComponent/LocalCSKeeper.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Win
{
struct SDirEntry;
} // namespace Win

namespace QM::SyntaxParser
{

class CDefRegions;
class ISynxDocument;
class ISynxDocumentManager;

// One worker per core, at most eight: beyond that the merge in file order, not the parse, is
// what a run waits for.
unsigned DefaultParseWorkers();

// Parses one file into the trees; false when nothing was parsed (no factory takes the file).
using FParseFile = std::function<bool(const std::wstring& sPath, ICodeStructureTrees& trees)>;

// Parses one file through the document manager, whose file document feeds the trees and is let
// go at once; a file that cannot be read or that no factory takes answers false. A document
// parsed off the user-interface thread is held by its notices there until they are heard: this
// thread keeps it too and frees it at its next file (or when ParseFilesInto ends), so that it is
// freed where it was made.
bool ParseFileForCodeModel(ISynxDocumentManager* pDocuments, const std::wstring& sPath, ICodeStructureTrees& trees);
// The same, with a look at the parsed document before it is let go: when fnAccept answers false
// the file's members are taken out of the trees again and the answer is false.
bool ParseFileForCodeModel(ISynxDocumentManager* pDocuments, const std::wstring& sPath, ICodeStructureTrees& trees,
                           const std::function<bool(ISynxDocument& document)>& fnAccept);
// Parses one file whose bytes were read already (as the file's text is read above).
using FParseBytes = std::function<bool(const std::wstring& sPath, std::string&& bytes, ICodeStructureTrees& trees)>;
// The same for bytes read already (a manager that cannot take them reads the file itself).
bool ParseFileForCodeModel(ISynxDocumentManager* pDocuments, const std::wstring& sPath, std::string&& bytes,
                           ICodeStructureTrees& trees);

struct SParseOutcome
{
    // The files fnParse answered true for.
    std::size_t nParsed = 0;
    // A stop came before the last file: the target holds the files merged before it.
    bool bStopped = false;
};

// Parses the files into the target, with nWorkers workers (1: on the calling thread), each
// file into a keeper of its own merged into the target in the list's order, appending each
// parsed file to the target's list of files; a file listed again replaces what its earlier
// parse gave. fnStop is asked before each file (null: never); every worker has ended when this
// returns.
SParseOutcome ParseFilesInto(CLocalCSKeeper& target, const std::vector<std::wstring>& aFiles, unsigned nWorkers,
                             const FParseFile& fnParse, const std::function<bool()>& fnStop = {});

// The members of the source's five trees merged into the target's, in the source's order; the
// source's members are moved, so the source is left to be cleared or destroyed.
void MoveMembersInto(ICodeStructureTrees& target, ICodeStructureTrees& source);
// The same for the children of one node, merged below pTo (the caller holds the target's lock).
void MoveMembers(CCodeStructureTree<CPhpMember>& target, tree_node_<CPhpMember>* pTo,
                 tree_node_<CPhpMember>* pFrom);

// Takes the files' places from the tree in one walk, as RemoveFile of each file in turn would:
// a member left without places goes with its subtree (after sigMemberErased), and the members
// below a member are looked at for the files it had places in.
void RemoveFiles(CCodeStructureTree<CPhpMember>& tree, const std::unordered_set<std::wstring>& files);

// One folder as a library is loaded: its files collected, a current cache taken for the files
// it holds unchanged, the others parsed and the cache written again.
struct SFolderRun
{
    std::wstring sFolder;
    // The cache file of the folder; empty: no cache is read or written.
    std::wstring sCacheFile;
    unsigned nWorkers = 1;
    // Whether a file counts (null: every file), with what the folder's listing tells of it
    // (kind, size, time: no second look at the file needed); whether a folder of that name is
    // left out (null: none is).
    std::function<bool(const std::wstring& sPath, const Win::SDirEntry& entry)> fnIsWanted;
    std::function<bool(const std::wstring& sName)> fnIsIgnoredFolder;
    std::function<bool()> fnStop;
    // Parses a file whose bytes the run read (null: the run's fnParse reads each file itself).
    // With it, a file whose record goes into the cache is read once, for its checksum and its
    // parse alike.
    FParseBytes fnParseBytes;
};

struct SFolderRunResult
{
    // The files collected from the folder.
    std::size_t nFiles = 0;
    std::size_t nParsed = 0;
    // The files the cache held unchanged.
    std::size_t nFromCache = 0;
    bool bCacheRead = false;
    // How long reading the cache took (its judging of the files included).
    std::chrono::steady_clock::duration cacheLoad{};
    // Why a cache that was there did not count (every file was parsed then); it is logged too.
    std::wstring sCacheError;
    // A stop ended the run: the keeper holds a part and no cache was written.
    bool bStopped = false;
    bool bCacheWritten = false;
};

// The run over one folder into the keeper, which is cleared first. The PHP members of the
// files the cache holds unchanged come from it (a file is unchanged when its size and time are
// those the cache recorded, or else its checksum is: see SFileRecord); the cache's members of every other file (a
// changed file, one gone from the folder) are removed before the files to parse are parsed, so
// nothing of an old version survives. Pages, style sheets, scripts and SQL are left out of the
// parse, as in the project's own run, and are never read: the cache records them by the
// listing's size and time alone. The cache is written again unless a stop came, and only
// when something differs from what it held.
SFolderRunResult RunFolder(const SFolderRun& run, CDefRegions& regions, const FParseFile& fnParse,
                           CLocalCSKeeper& keeper);

// The files of the folder and its sub-folders, in the order a scan finds them (entries by
// name, a folder's files where the folder's name sorts), without the folders fnIsIgnoredFolder
// names; a folder that cannot be listed adds nothing.
std::vector<std::wstring> CollectFolderFiles(const std::wstring& sFolder,
                                             const std::function<bool(const std::wstring&)>& fnIsWanted,
                                             const std::function<bool(const std::wstring&)>& fnIsIgnoredFolder);

} // namespace QM::SyntaxParser
