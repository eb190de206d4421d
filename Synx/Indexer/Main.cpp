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
#include "Win/Process.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace QM::SyntaxParser::Index;
    const std::optional<SOptions> options = ReadArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!options)
        return 2;
    // The parser component's region pictures need the toolkit, never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    try
    {
        Win::CApp app(argc, argv);
        const SResult result = Run(*options);
        Print(result, Win::PeakResidentBytes(), std::cout);
        for (const auto& [sCache, sWhy] : result.aUnread)
            std::cerr << "qmindex: the cache " << Win::ToUtf8(sCache) << " cannot be read (" << Win::ToUtf8(sWhy)
                      << "): every file was parsed\n";
        for (const std::wstring& sCache : result.aUnwritten)
            std::cerr << "qmindex: cannot write the cache " << Win::ToUtf8(sCache) << '\n';
        return result.aUnwritten.empty() ? 0 : 1;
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
