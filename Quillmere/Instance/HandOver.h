#pragma once
// What a second start of the program hands to the running one: the files of
// its command line and the code page to open them with. Nothing else can be
// asked of the running program this way.
//
// The message: "QMH1", the code page (signed 32-bit), the file count
// (unsigned 32-bit), then each file as its byte count (unsigned 32-bit) and
// its UTF-8 bytes; numbers little-endian. The answer is "1" when the running
// program took the files and "0" when it cannot take them now.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace QM::Instance
{

struct SHandOver
{
    int nCodePage = 0;
    std::vector<std::wstring> aFiles;

    bool operator==(const SHandOver&) const = default;
};

// Bounds a received message must keep; the sender keeps them too (SplitHandOver).
constexpr std::size_t kMaxHandOverFiles = 4096;
constexpr std::size_t kMaxHandOverPathBytes = 16384;
constexpr std::size_t kMaxHandOverMessageBytes = std::size_t(1) << 20;

std::string EncodeHandOver(const SHandOver& handOver);
// Nullopt for anything but a well-formed hand-over within the bounds: a wrong
// tag, a count or length beyond the bounds or the message, bytes left over, an
// empty file, a NUL character, or a relative path (it would be taken in the
// wrong folder; addresses are taken as they are).
std::optional<SHandOver> DecodeHandOver(const std::string& sMessage);

// The command line as hand-overs the receiver takes, in order: no more files and bytes in one
// than the bounds allow (at least one hand-over, even for no files). A file no hand-over can
// carry (empty, a NUL, a relative path, over kMaxHandOverPathBytes) goes to aLeftOut instead.
std::vector<SHandOver> SplitHandOver(const SHandOver& handOver, std::vector<std::wstring>& aLeftOut);

inline const std::string kHandOverTaken = "1";
inline const std::string kHandOverRefused = "0";

} // namespace QM::Instance
