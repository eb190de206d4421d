#pragma once
// The debugger engine's builds: the names the "Php version:" list offers, the engine file of
// each, and the choice of a build for a detected PHP. Only the builds a PHP of this system can
// load are listed; "Undefined" (the last entry) has no engine file.

#include <optional>
#include <string>
#include <vector>

namespace QM::Stepper
{

inline constexpr const wchar_t* kUndefinedBuild = L"Undefined";

struct SEngineBuild
{
    const wchar_t* szName;
    const wchar_t* szEngineFile; // null for "Undefined"
};

// In the order of the list.
const std::vector<SEngineBuild>& GetEngineBuilds();
// Every build name in list order, "Undefined" last.
std::vector<std::wstring> GetEngineBuildNames();

// The build for a PHP version text (only its first and third characters are looked at: "8x2y3"
// chooses as "8.2.3"), the toolset and processor tags and the thread model of that PHP.
std::wstring ChooseBuildName(const std::wstring& sVersion, const std::wstring& sToolset,
                             const std::wstring& sPlatform, bool bThreadSafe);

// The engine file of the build whose name equals the text exactly; nothing for "Undefined" and
// for a text that names no build.
std::optional<std::wstring> FindEngineFile(const std::wstring& sBuildName);

} // namespace QM::Stepper
