#include "Win/Shell.h"

#include "Win/Error.h"
#include "Win/Process.h"
#include "Win/QtString.h"

#include "Win/Path.h"

#include <QMimeDatabase>
#include <QUrl>

#include <mutex>

namespace Win
{

namespace
{

// The desktop's opener ends at once with a failure when nothing takes the target (no browser, no
// program for the file's type: xdg-open's exit status 3 or 4), but may run on as long as the
// program it started does: its verdict is awaited this long, and a run that goes on counts as
// handed over.
constexpr unsigned kOpenerVerdictMs = 500;

bool StartOpener(std::vector<std::wstring> aArgs)
{
    SProcessOptions options;
    options.aArgs = std::move(aArgs);
    try
    {
        CProcess process;
        process.Start(options);
        if (process.Wait(kOpenerVerdictMs))
            return process.GetExitCode() == 0;
        process.Detach();
        return true;
    }
    catch (const CSystemError&)
    {
        return false;
    }
}

// The desktop's file manager shows the file selected (the freedesktop FileManager1 interface
// over the session bus). False when no file manager answers.
bool ShowItemInFileManager(const std::wstring& sPath)
{
    const QString sUri = QUrl::fromLocalFile(ToQString(sPath)).toString(QUrl::FullyEncoded);
    SProcessOptions options;
    options.aArgs = {L"gdbus", L"call", L"--session", L"--timeout", L"3", L"--dest", L"org.freedesktop.FileManager1",
                     L"--object-path", L"/org/freedesktop/FileManager1", L"--method",
                     L"org.freedesktop.FileManager1.ShowItems", L"['" + FromQString(sUri) + L"']", L"''"};
    try
    {
        CProcess process;
        process.Start(options);
        if (!process.Wait(5000))
        {
            process.Detach();
            return false;
        }
        return process.GetExitCode() == 0;
    }
    catch (const CSystemError&)
    {
        return false;
    }
}

bool DefaultLauncher(const std::wstring& sVerb, const std::wstring& sTarget)
{
    if (sTarget.empty())
        return false;
    if (sVerb == kShowSelectedVerb)
    {
        if (ShowItemInFileManager(sTarget))
            return true;
        // No file manager on the bus: its folder opens instead.
        return StartOpener({L"xdg-open", Path::Folder(sTarget)});
    }
    if (!(sVerb.empty() || sVerb == L"open"))
        return false;
    // The target goes as its own argument; a leading '-' must not read as an option.
    return StartOpener({L"xdg-open", sTarget[0] == L'-' ? L"./" + sTarget : sTarget});
}

std::mutex g_launcherMutex;
ShellLauncher g_launcher;

} // namespace

ShellLauncher SetShellLauncher(ShellLauncher launcher)
{
    std::lock_guard lock(g_launcherMutex);
    ShellLauncher previous = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return previous;
}

bool ShellExecute(const std::wstring& sVerb, const std::wstring& sTarget)
{
    ShellLauncher launcher;
    {
        std::lock_guard lock(g_launcherMutex);
        launcher = g_launcher;
    }
    return launcher ? launcher(sVerb, sTarget) : DefaultLauncher(sVerb, sTarget);
}

bool HasShellOpener()
{
    {
        std::lock_guard lock(g_launcherMutex);
        if (g_launcher)
            return true;
    }
    return FindProgram(L"xdg-open").has_value();
}

std::wstring GetFileTypeName(const std::wstring& sPath, bool bFolder)
{
    const QMimeDatabase mimes;
    const QString sComment = bFolder ? mimes.mimeTypeForName(QStringLiteral("inode/directory")).comment()
                                     : mimes.mimeTypeForFile(ToQString(sPath)).comment();
    return FromQString(sComment);
}

std::wstring GetFileIconName(const std::wstring& sPath, bool bFolder)
{
    const QMimeDatabase mimes;
    // By name alone: asking for the contents would read every file of a project.
    const QMimeType type = bFolder ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                   : mimes.mimeTypeForFile(ToQString(sPath), QMimeDatabase::MatchExtension);
    return FromQString(type.iconName());
}

} // namespace Win
