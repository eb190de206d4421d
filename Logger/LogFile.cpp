// Appending to the log files. The data folder is looked up on every open:
// QM_USER_DATA may change between writes (tests point it at fresh folders),
// and a lookup costs far less than the open that follows it.

#include "LogFile.h"

#include "Win/Append.h"
#include "Win/CodePage.h"
#include "Win/Folders.h"

#include <string>

namespace QM::Log::Detail
{

namespace
{

const char* FileName(ELogFile eFile)
{
    return eFile == ELogFile::Special ? "quillmere_spec.log" : "quillmere.log";
}

int OpenAppend(const std::wstring& folder, ELogFile eFile)
{
    const std::string path = Win::ToUtf8(folder) + "/" + FileName(eFile);
    return Win::OpenForAppend(path.c_str());
}

} // namespace

int OpenLog(ELogFile eFile) noexcept
{
    try
    {
        std::wstring folder;
        try
        {
            folder = Win::GetUserDataFolder();
        }
        catch (...)
        {
            // No home folder at all: the program folder is the only place left.
            return OpenAppend(Win::GetProgramFolder(), eFile);
        }
        const int nFd = OpenAppend(folder, eFile);
        if (nFd >= 0)
            return nFd;
        // Most often the first write of a fresh user: make the folder and try
        // again. Only a folder that cannot be made sends the line elsewhere.
        try
        {
            folder = Win::EnsureUserDataFolder();
        }
        catch (...)
        {
            folder = Win::GetProgramFolder();
        }
        return OpenAppend(folder, eFile);
    }
    catch (...)
    {
        return -1;
    }
}

void AppendToLog(ELogFile eFile, std::string_view text) noexcept
{
    const int nFd = OpenLog(eFile);
    if (nFd < 0)
        return;
    Win::WriteAllTo(nFd, text);
    Win::CloseDescriptor(nFd);
}

} // namespace QM::Log::Detail
