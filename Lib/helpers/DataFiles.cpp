#include "Lib/helpers/DataFiles.h"

#include "Lib/helpers/PathHelpers.h"
#include "Logger/Logger.h"
#include "Win/File.h"
#include "Win/Folders.h"

namespace
{

void Log(const std::string& sWhat, const std::string& sText)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, sWhat + ": " + sText);
}

} // namespace

std::vector<std::pair<std::wstring, std::wstring>> ListDataFiles(const std::wstring& sFolder,
                                                                 const std::wstring& sExtension,
                                                                 const std::string& sWhat)
{
    std::vector<std::pair<std::wstring, std::wstring>> aFiles;
    if (!Win::IsDirectory(sFolder))
        return aFiles;
    try
    {
        for (const Win::SDirEntry& entry : Win::ListDirectory(sFolder, L"*" + sExtension))
            if (!entry.bIsFolder && entry.sName.size() >= sExtension.size())
                aFiles.emplace_back(entry.sName, entry.sName.substr(0, entry.sName.size() - sExtension.size()));
    }
    catch (const std::exception& e)
    {
        Log(sWhat, e.what());
    }
    return aFiles;
}

void CopyDataFilesOnPortableSwitch(int nPortable, const std::wstring& sTo, const std::wstring& sProgramFolder,
                                   const std::wstring& sSubfolder, const std::wstring& sExtension,
                                   const std::string& sWhat)
{
    const std::wstring sDestination = CollapseDoubledSlashes(sTo);
    std::wstring sSource;
    try
    {
        sSource = nPortable != 0 ? EnsureTrailingSlash(Win::GetUserDataFolder()) + sSubfolder
                                 : EnsureTrailingSlash(sProgramFolder) + L"Data/" + sSubfolder;
    }
    catch (const std::exception& e)
    {
        Log(sWhat, e.what());
        return;
    }
    sSource = CollapseDoubledSlashes(sSource);
    if (sSource == sDestination)
        return;
    try
    {
        Win::CreateFolder(sDestination, true);
    }
    catch (const std::exception& e)
    {
        Log(sWhat, e.what());
        return;
    }
    for (const auto& [sFile, sTitle] : ListDataFiles(sSource, sExtension, sWhat))
        try
        {
            Win::WriteFileAtomic(sDestination + sFile, Win::ReadWholeFile(sSource + sFile));
        }
        catch (const std::exception& e)
        {
            Log(sWhat, std::string("not copied: ") + e.what());
        }
}
