#pragma once
// The host components the plug-in reaches by name; each raises the storage's "Can't find
// component" error when the component is missing.

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/pluginkit/FrameworkDetect.h"

#include <filesystem>

#include <memory>
#include <string>

inline std::shared_ptr<QM::SyntaxParser::IParserComponent> TortelParserOf(QM::SDK::IApplication* pApp)
{
    auto pParser = pApp ? std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"))
                        : nullptr;
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    return pParser;
}

inline QM::Projectory::IProjectory* TortelProjectOf(QM::SDK::IApplication* pApp)
{
    QM::Projectory::IProjectory* pProject = pApp ? QM::Projectory::FindProjectory(pApp) : nullptr;
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    return pProject;
}

// Whether the folder is a Tortel project's: it holds "tortel", else "lib/tortel", each name found
// as a file system that ignores case finds it (a checkout's "lib/Tortel" too).
inline bool IsTortelFolder(const std::wstring& sFolder)
{
    const auto IsFolder = [](const std::wstring& sPath)
    {
        std::error_code error;
        return !sPath.empty() && std::filesystem::is_directory(std::filesystem::path(sPath), error);
    };
    if (IsFolder(QM::PluginKit::FindNoCase(sFolder, L"tortel")))
        return true;
    const std::wstring sLib = QM::PluginKit::FindNoCase(sFolder, L"lib");
    return IsFolder(sLib) && IsFolder(QM::PluginKit::FindNoCase(sLib, L"tortel"));
}
