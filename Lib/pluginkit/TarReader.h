#pragma once
// What the tar.gz reader module (libqm_pluginkit_tar.so, on libarchive's read side, loaded at the
// first unpacking of a tar.gz) offers UnpackTarGz: the archive inflated into memory, and a walk over
// the members, in order, with their data on request. libarchive never writes anything here: what is written goes through the
// confined tree writer.

#include <cstdint>
#include <functional>
#include <string>

namespace QM::PluginKit::Tar
{

enum class EMember
{
    File,
    Folder,
    SymbolicLink,
    HardLink,
    Special // a device, FIFO or socket
};

struct SMember
{
    std::string sName; // as the archive holds it (UTF-8)
    EMember eKind = EMember::File;
    unsigned nMode = 0;
    std::int64_t nModified = 0;
    std::uint64_t nSize = 0;
};

// What a walk reads: the archive's file (tar.gz, or plain tar), or, with pData set, its tar stream
// already inflated into memory.
struct SSource
{
    std::string sPath;
    const char* pData = nullptr;
    std::size_t nSize = 0;
};

// fnMember answers each member: 1 to be given its data (through fnData, false from it ends the
// walk), 0 to pass over it, -1 to end the walk. False with sError when the archive cannot be read.
using WalkFn = bool(const SSource& source, const std::function<int(const SMember&)>& fnMember,
                    const std::function<bool(const char*, std::size_t)>& fnData, std::string& sError);
inline constexpr const char* kWalkEntry = "QmPluginKitTarWalk";
// The archive's whole tar stream, its gzip undone, into sOut when it is at most nMaxBytes long: 1;
// 0 (sOut empty) when it is longer; -1 with sError when the file cannot be read.
using InflateFn = int(const std::string& sPath, std::uint64_t nMaxBytes, std::string& sOut, std::string& sError);
inline constexpr const char* kInflateEntry = "QmPluginKitTarInflate";
// Beside the layer's own library.
inline constexpr const wchar_t* kModuleName = L"libqm_pluginkit_tar.so";

} // namespace QM::PluginKit::Tar
