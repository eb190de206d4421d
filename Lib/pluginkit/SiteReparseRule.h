#pragma once
// A framework plug-in's rule that makes the project's code model parse some of a site's files
// again at every project parse although their cached entries are current (template or theme
// files, whose PHP the plug-in reads from the model). Whether the project is such a site is
// decided on the user-interface thread when the project opens (the folder test may look at the
// disk and asks the project manager); the parse start on the code model's worker only publishes
// that answer for its run, and the reparse question reads it. Worker and user-interface thread
// share atomic flags only, never the project manager.

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

namespace QM::PluginKit
{

class CSiteReparseRule
{
public:
    // fnIsSite: whether the project folder is a site whose files are forced. sStep: the folders
    // a forced path runs through, between slashes ("/wp-content/themes/"); a path with
    // backslashes in their place is forced too.
    CSiteReparseRule(std::function<bool(const std::wstring& sFolder)> fnIsSite, std::wstring sStep);
    ~CSiteReparseRule() { Disconnect(); }
    CSiteReparseRule(const CSiteReparseRule&) = delete;
    CSiteReparseRule& operator=(const CSiteReparseRule&) = delete;

    // Connects to the code model's parse start and reparse question and to the project's open
    // and close; raises the storage's "Can't find component" for a missing "IParserComponent"
    // or "IPMComponent".
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect();

    // User-interface thread: the folder test of the project opened, kept for the next parse
    // start; a close forgets it.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory*);
    // The code model's worker: publishes what the project open found for this parse.
    void OnParseStarted();
    // The code model's worker: 1 for a path through the step (either separator) while the
    // parse's project is a site, else 0.
    int IsForcedReparse(const std::wstring& sPath) const;

private:
    std::function<bool(const std::wstring&)> m_fnIsSite;
    std::wstring m_sStep;
    std::wstring m_sBackslashStep;
    std::atomic<bool> m_bOpenedSite{false};
    std::atomic<bool> m_bSite{false};
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::PluginKit
