#include "Stepper/Components/StepperSettings/BuildTable.h"

namespace QM::Stepper
{

const std::vector<SEngineBuild>& GetEngineBuilds()
{
    // The file name says the PHP line ("8_2"), "_nts" for a PHP that is not thread-safe and
    // "_x64" for the 64-bit processor.
    static const std::vector<SEngineBuild> aBuilds{
        {L"PHP_8.2.x_x64_Non_Thread_Safe", L"php_qm_step_8_2_nts_x64.so"},
        {kUndefinedBuild, nullptr},
    };
    return aBuilds;
}

std::vector<std::wstring> GetEngineBuildNames()
{
    std::vector<std::wstring> aNames;
    for (const SEngineBuild& build : GetEngineBuilds())
        aNames.emplace_back(build.szName);
    return aNames;
}

std::wstring ChooseBuildName(const std::wstring& sVersion, const std::wstring& sToolset,
                             const std::wstring& sPlatform, bool bThreadSafe)
{
    (void)sToolset; // no build here depends on a compiler
    auto At = [&sVersion](std::size_t n) { return n < sVersion.size() ? sVersion[n] : L'\0'; };
    if (At(0) == L'8' && At(2) == L'2' && sPlatform == L"x64" && !bThreadSafe)
        return GetEngineBuilds()[0].szName;
    return kUndefinedBuild;
}

std::optional<std::wstring> FindEngineFile(const std::wstring& sBuildName)
{
    for (const SEngineBuild& build : GetEngineBuilds())
        if (build.szEngineFile && sBuildName == build.szName)
            return std::wstring(build.szEngineFile);
    return std::nullopt;
}

} // namespace QM::Stepper
