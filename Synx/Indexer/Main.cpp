// qmindex [--cache DIR] [--workers N] FOLDER...: parses the folders as the project's own parse
// does, without a window, and prints the files parsed, the members per tree, the time to the
// complete trees, the cache load time when a current cache was read, and the peak resident
// memory. A cache that cannot be read is named on the standard error and the folder parsed whole.
// Exit status 0; 2 for bad arguments; 1 when the index could not be made or a cache
// not written.
#include "Interface/Base/Exception.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Heap.h"
#include "Win/Process.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace QM::SyntaxParser::Index;
    std::optional<SOptions> options = ReadArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!options)
        return 2;
    // The index has members only: finding the tasks read every comment of every file.
    options->bFileTasks = false;
    // The heap as the program sets it: blocks up to many megabytes (the texts and region lists
    // of the largest files) and the free room at the top of each heap stay for the next file.
    // Given back and taken again for every file, their pages were faulted in afresh each time:
    // at the default 128 KB some 20,000 page faults over WordPress, a seventh of the run's
    // processor time; with blocks of a megabyte and more given back, 900 to 1,000 more faults
    // than now, at a mebibyte more of peak memory.
    Win::PrepareHeap();
    // The parser component's region pictures need the toolkit, never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    try
    {
        Win::CApp app(argc, argv);
        PRunState pTrees;
        const SResult result = Run(*options, &pTrees);
        Print(result, Win::PeakResidentBytes(), std::cout);
        for (const auto& [sCache, sWhy] : result.aUnread)
            std::cerr << "qmindex: the cache " << Win::ToUtf8(sCache) << " cannot be read (" << Win::ToUtf8(sWhy)
                      << "): every file was parsed\n";
        for (const std::wstring& sCache : result.aUnwritten)
            std::cerr << "qmindex: cannot write the cache " << Win::ToUtf8(sCache) << '\n';
        if (!result.aUnwritten.empty())
            return 1;
        // Every cache is committed and the report out: freeing tens of thousands of members one
        // by one, and the toolkit after them, would only keep the caller waiting for the
        // system to take back what it takes back whole.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    catch (const QM::Base::CException& e)
    {
        std::cerr << "qmindex: " << Win::ToUtf8(e.GetText()) << '\n';
    }
    catch (const std::exception& e)
    {
        std::cerr << "qmindex: " << e.what() << '\n';
    }
    return 1;
}
