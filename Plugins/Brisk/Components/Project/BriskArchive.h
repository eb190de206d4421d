#pragma once
// A framework archive (a tar stream, gzip-compressed or not) unpacked below a folder with its one
// top folder under the name the caller asks for. The kit's tar reader streams the members into the
// confined tree writer: no .tar is written in between and no outside program runs, a member that
// would leave the folder fails the whole unpacking before anything is written, and links are
// skipped with a warning.

#include "Lib/pluginkit/Unzip.h"

#include <string>

namespace Brisk
{

// sDestination must exist. With sTopFolder the members shared top folder is left out and the rest
// lands in sDestination/sTopFolder (an archive without one shared top folder keeps its layout
// there, with the kit's warning); without, the archive's own names are kept. A failed unpacking
// leaves no sDestination/sTopFolder that was not there before.
QM::PluginKit::SUnpackResult UnpackTarArchive(const std::wstring& sArchive, const std::wstring& sDestination,
                                              const std::wstring& sTopFolder, const Win::CStopFlag* pStop = nullptr,
                                              const QM::PluginKit::FProgress& fnProgress = {});

} // namespace Brisk
