#pragma once
// File checksums: CRC-32 as zlib computes it (reflected polynomial 0xEDB88320,
// all ones at the start, complemented at the end).

#include <cstdint>
#include <string_view>

namespace QM::Base
{

// nCrc: the checksum of the bytes before these, to go on from (0 for none).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t nCrc = 0);
// The checksum of the file's bytes, read in blocks of 64 KiB; false (nCrc 0) when
// the file cannot be opened or read.
bool FileCrc32(std::wstring_view path, std::uint32_t& nCrc);
// The checksum of the file's bytes, read in blocks of 64 KiB, as a signed
// 32-bit number (values at or above 2^31 are negative); 0 when the file cannot
// be opened.
std::int32_t FileChecksum(std::wstring_view path);

} // namespace QM::Base
