#include "Win/Shell.h"

#include "Win/Error.h"
#include "Win/Process.h"
#include "Win/QtString.h"

#include <QMimeDatabase>

#include <mutex>

namespace Win
{

namespace
{

bool DefaultLauncher(const std::wstring& sVerb, const std::wstring& sTarget)
{
    if (!(sVerb.empty() || sVerb == L"open") || sTarget.empty())
        return false;
    SProcessOptions options;
    // The target goes as its own argument; a leading '-' must not read as an option.
    options.aArgs = {L"xdg-open", sTarget[0] == L'-' ? L"./" + sTarget : sTarget};
    try
    {
        CProcess process;
        process.Start(options);
        process.Detach();
        return true;
    }
    catch (const CSystemError&)
    {
        return false;
    }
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

std::wstring GetFileTypeName(const std::wstring& sPath, bool bFolder)
{
    const QMimeDatabase mimes;
    const QString sComment = bFolder ? mimes.mimeTypeForName(QStringLiteral("inode/directory")).comment()
                                     : mimes.mimeTypeForFile(ToQString(sPath)).comment();
    return FromQString(sComment);
}

} // namespace Win
