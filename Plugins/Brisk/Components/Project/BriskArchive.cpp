#include "Plugins/Brisk/Components/Project/BriskArchive.h"

#include "Win/ConfinedTree.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <vector>

namespace Brisk
{

QM::PluginKit::SUnpackResult UnpackTarArchive(const std::wstring& sArchive, const std::wstring& sDestination,
                                              const std::wstring& sTopFolder, const Win::CStopFlag* pStop,
                                              const QM::PluginKit::FProgress& fnProgress)
{
    if (sTopFolder.empty())
        return QM::PluginKit::UnpackTarGz(sArchive, sDestination, false, L"", {}, pStop, fnProgress);
    const std::wstring sTarget = Win::Path::Join(sDestination, sTopFolder);
    const bool bWasThere = Win::EntryExists(sTarget);
    QM::PluginKit::SUnpackResult result =
        QM::PluginKit::UnpackTarGz(sArchive, sTarget, true, L"", {}, pStop, fnProgress);
    if (!result.bOk && !bWasThere && Win::CConfinedTree::IsSafePath(sTopFolder))
        try
        {
            // What a failed or stopped unpacking began is no folder of the caller's.
            std::vector<Win::STreeFailure> aFailures;
            Win::CConfinedTree(sDestination).RemoveTree(sTopFolder, aFailures);
        }
        catch (const std::exception&)
        {
        }
    return result;
}

} // namespace Brisk
