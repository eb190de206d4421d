#pragma once
// What the application-face test programs share. Each program runs from a program folder of its
// own (the start takes a handed-over language file from it, so two programs running at once must
// not share one). The component library and the plug-in in that folder report to a trace kept
// here, with what the application looks like at that moment.
#include "Lib/testing/TempFolder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace QM::Testing::AppFace
{

void ClearTrace();
void Note(std::string s);
const std::vector<std::string>& TraceLines();
// Where the line stands in the trace (a failure when it is missing).
std::ptrdiff_t Pos(const std::string& s);

// A data folder and settings store of the test's own, for as long as it lives.
struct SDataFolder
{
    SDataFolder();
    CTempFolder data;
};

// The program's arguments, as main hands them over.
struct SArgs
{
    explicit SArgs(std::vector<std::string> aArgs);
    int Count() const { return int(aStrings.size()); }
    char** Values() { return aPointers.data(); }

    std::vector<std::string> aStrings;
    std::vector<char*> aPointers;
};

} // namespace QM::Testing::AppFace
