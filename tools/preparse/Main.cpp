// qm-preparse [--name NAME] [--workers N] FOLDER OUTPUT: writes the preparsed library of the PHP
// files below FOLDER to OUTPUT (replaced whole, never left half written), names each file that
// does not parse on the standard error, and prints the files read and the members written.
// Exit status 0; 2 for bad arguments; 1 when the library could not be made or written.
#include "Interface/Base/Exception.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "tools/preparse/Preparse.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::optional<QM::Preparse::SOptions> options =
        QM::Preparse::ReadArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!options)
        return 2;
    // The parser component's region pictures need the toolkit, never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    try
    {
        Win::CApp app(argc, argv);
        std::shared_ptr<void> pParse;
        const QM::Preparse::SResult result = QM::Preparse::Run(*options, &pParse);
        for (const auto& [sFile, sWhy] : result.aSkipped)
            std::cerr << "qm-preparse: " << Win::ToUtf8(sFile) << " does not parse (" << Win::ToUtf8(sWhy)
                      << "): skipped\n";
        Win::WriteFileAtomic(options->sOutput, result.sLibrary);
        std::cout << "files read: " << result.nFiles << ", skipped: " << result.aSkipped.size()
                  << "\nmembers written: " << result.nTopMembers << '\n';
        // The library is written whole: freeing the code model member by member, and the toolkit
        // after it (whose font database is set up only to be taken down), would only keep the
        // caller waiting for what the system takes back at once.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    catch (const QM::Base::CException& e)
    {
        std::cerr << "qm-preparse: " << Win::ToUtf8(e.GetMessage()) << '\n';
    }
    catch (const std::exception& e)
    {
        std::cerr << "qm-preparse: " << e.what() << '\n';
    }
    return 1;
}
