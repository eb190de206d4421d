#pragma once
// A test of a plug-in must reach no other machine: with QM_TEST_OFFLINE=1 (which the build sets
// for every plug-in test) the kit's fetch refuses any address whose host is not this machine.
// The host is judged as the address writes it, never looked up, so a refused host costs no
// name lookup either.

#include <string_view>

namespace QM::PluginKit
{

// Whether QM_TEST_OFFLINE is "1".
bool IsOfflineRun();

// Throws CPluginException naming the host when this is an offline run and the address's host is
// not 127.0.0.1, ::1 or localhost (or the text is no address at all); returns otherwise.
void CheckFetchHost(std::wstring_view sUrl);

} // namespace QM::PluginKit
