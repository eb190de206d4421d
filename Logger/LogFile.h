#pragma once
// The two log files and the one way they are written: open, append, close.
// Internal to the library.

#include <string_view>

namespace QM::Log::Detail
{

enum class ELogFile
{
    Main,    // quillmere.log
    Special, // quillmere_spec.log
};

// Opens the file for appending (created when missing, together with the data
// folder; the program folder when the data folder cannot be had). -1 on any failure.
int OpenLog(ELogFile eFile) noexcept;

// One open-append-close of the whole text as a single write, so that lines of
// other writers never land inside it. Failures are swallowed.
void AppendToLog(ELogFile eFile, std::string_view text) noexcept;

} // namespace QM::Log::Detail
