#include "Plugins/Drupal/Components/DrupalVersion.h"

#include "Lib/pluginkit/FrameworkDetect.h"

#include <atomic>

namespace Drupal
{

namespace
{

// Written on the user-interface thread when a project opens; completion may read it elsewhere.
std::atomic<int> g_nCurrentVersion{-1};

} // namespace

int DetectDrupalVersion(const std::wstring& sFolder)
{
    static const QM::PluginKit::SVersionMarker s_marker{L"modules/system/system.info",
                                                        L"version\\s*=\\s*\"([^\"]*)\"", -1};
    try
    {
        const int nVersion = QM::PluginKit::DetectMajorVersion(sFolder, s_marker);
        if (nVersion >= 0)
            g_nCurrentVersion = nVersion;
        return nVersion;
    }
    catch (...)
    {
        // The pattern is ours and well-formed; whatever else fails means no version was read.
        return -1;
    }
}

int GetDetectedDrupalVersion()
{
    return g_nCurrentVersion;
}

} // namespace Drupal
