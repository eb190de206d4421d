#include "Lib/helpers/Checksum.h"

#include "Win/File.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace QM::Base
{

namespace
{
constexpr std::size_t kBlockBytes = std::size_t(1) << 16;
} // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t nStart)
{
    uLong nCrc = nStart;
    // zlib takes lengths as uInt: large inputs go in pieces.
    while (!bytes.empty())
    {
        const std::size_t nPart = std::min<std::size_t>(bytes.size(), 1u << 30);
        nCrc = crc32(nCrc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(nPart));
        bytes.remove_prefix(nPart);
    }
    return static_cast<std::uint32_t>(nCrc);
}

bool FileCrc32(std::wstring_view path, std::uint32_t& nCrc)
{
    nCrc = 0;
    struct SCloser
    {
        void operator()(std::FILE* p) const { std::fclose(p); }
    };
    std::unique_ptr<std::FILE, SCloser> pFile(std::fopen(Win::ToOsPath(path).c_str(), "rb"));
    if (!pFile)
        return false;
    // Read straight into the block, a system call per block: the stream's own buffer would
    // read in pieces of 4 KiB, a dozen calls for a file of a common size.
    std::setvbuf(pFile.get(), nullptr, _IONBF, 0);
    uLong nValue = crc32(0L, Z_NULL, 0);
    std::unique_ptr<unsigned char[]> pBlock(new unsigned char[kBlockBytes]);
    unsigned char* aBlock = pBlock.get();
    std::size_t nRead = 0;
    while ((nRead = std::fread(aBlock, 1, kBlockBytes, pFile.get())) > 0)
        nValue = crc32(nValue, aBlock, static_cast<uInt>(nRead));
    if (std::ferror(pFile.get()))
        return false;
    nCrc = static_cast<std::uint32_t>(nValue);
    return true;
}

std::int32_t FileChecksum(std::wstring_view path)
{
    std::uint32_t nCrc = 0;
    FileCrc32(path, nCrc);
    return static_cast<std::int32_t>(nCrc);
}

} // namespace QM::Base
