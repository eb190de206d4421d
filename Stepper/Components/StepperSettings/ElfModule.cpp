#include "Stepper/Components/StepperSettings/ElfModule.h"

#include "Win/File.h"

#include <cstdint>
#include <cstring>

namespace QM::Stepper
{

namespace
{

constexpr std::size_t kIdentSize = 16;
constexpr unsigned char kClass32 = 1;
constexpr unsigned char kClass64 = 2;
constexpr unsigned char kLittleEndian = 1;
constexpr std::uint16_t kMachine386 = 3;
constexpr std::uint16_t kMachineX86_64 = 62;
constexpr std::uint32_t kSectionDynSym = 11;
constexpr std::uint16_t kUndefinedSection = 0;
// Symbol bindings that other objects can link against: global and weak.
constexpr unsigned kBindGlobal = 1;
constexpr unsigned kBindWeak = 2;

std::uint64_t Get(const std::string& s, std::size_t nAt, std::size_t nBytes)
{
    if (nAt + nBytes > s.size())
        return 0;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < nBytes; ++i)
        n |= std::uint64_t(static_cast<unsigned char>(s[nAt + i])) << (8 * i);
    return n;
}

bool IsElf(const std::string& s)
{
    return s.size() >= 64 && std::memcmp(s.data(), "\x7f" "ELF", 4) == 0 &&
           (s[4] == char(kClass32) || s[4] == char(kClass64)) && s[5] == char(kLittleEndian);
}

std::string ReadAt(Win::CFile& file, std::uint64_t nOffset, std::uint64_t nSize)
{
    // A header that claims more than the file holds is a broken file, not a reason to allocate.
    if (nSize > file.GetLength() || nOffset > file.GetLength() - nSize)
        return {};
    file.Seek(static_cast<std::int64_t>(nOffset), Win::CFile::ESeek::Begin);
    std::string s(std::size_t(nSize), '\0');
    s.resize(file.Read(s.data(), s.size()));
    return s;
}

} // namespace

std::wstring ElfPlatformOf(const std::string& sHeader)
{
    if (!IsElf(sHeader))
        return {};
    switch (Get(sHeader, 18, 2))
    {
    case kMachineX86_64:
        return L"x64";
    case kMachine386:
        return L"x86";
    default:
        return {};
    }
}

std::wstring ReadElfPlatform(const std::wstring& sPath)
{
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        std::string s(64, '\0');
        s.resize(file.Read(s.data(), s.size()));
        return ElfPlatformOf(s);
    }
    catch (const Win::CFileError&)
    {
        return {};
    }
}

bool ExportsDynamicSymbol(const std::wstring& sPath, const std::string& sSymbol)
{
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        std::string sHeader(64, '\0');
        sHeader.resize(file.Read(sHeader.data(), sHeader.size()));
        if (!IsElf(sHeader))
            return false;
        const bool b64 = sHeader[4] == char(kClass64);
        const std::uint64_t nSectionsAt = b64 ? Get(sHeader, 0x28, 8) : Get(sHeader, 0x20, 4);
        const std::uint64_t nSectionSize = Get(sHeader, b64 ? 0x3A : 0x2E, 2);
        const std::uint64_t nSections = Get(sHeader, b64 ? 0x3C : 0x30, 2);
        if (nSectionSize < (b64 ? 64u : 40u))
            return false;
        const std::string sSections = ReadAt(file, nSectionsAt, nSectionSize * nSections);
        if (sSections.empty())
            return false;
        auto Field = [&](std::uint64_t nSection, std::size_t n64, std::size_t n32)
        { return Get(sSections, std::size_t(nSection * nSectionSize) + (b64 ? n64 : n32), b64 ? 8 : 4); };
        auto Word = [&](std::uint64_t nSection, std::size_t n64, std::size_t n32)
        { return Get(sSections, std::size_t(nSection * nSectionSize) + (b64 ? n64 : n32), 4); };
        for (std::uint64_t i = 0; i < nSections; ++i)
        {
            if (Word(i, 4, 4) != kSectionDynSym)
                continue;
            const std::uint64_t nLink = Word(i, 40, 24);
            if (nLink >= nSections)
                return false;
            const std::string sSymbols = ReadAt(file, Field(i, 24, 16), Field(i, 32, 20));
            const std::string sNames = ReadAt(file, Field(nLink, 24, 16), Field(nLink, 32, 20));
            const std::size_t nEntry = b64 ? 24 : 16;
            for (std::size_t nAt = 0; nAt + nEntry <= sSymbols.size(); nAt += nEntry)
            {
                const std::uint64_t nName = Get(sSymbols, nAt, 4);
                const unsigned nInfo = static_cast<unsigned char>(sSymbols[nAt + (b64 ? 4 : 12)]);
                const std::uint64_t nIndex = Get(sSymbols, nAt + (b64 ? 6 : 14), 2);
                const unsigned nBind = nInfo >> 4;
                if (nIndex == kUndefinedSection || (nBind != kBindGlobal && nBind != kBindWeak))
                    continue;
                if (nName < sNames.size() && sNames.compare(std::size_t(nName), sSymbol.size() + 1,
                                                            sSymbol.c_str(), sSymbol.size() + 1) == 0)
                    return true;
            }
            return false;
        }
        return false;
    }
    catch (const Win::CFileError&)
    {
        return false;
    }
}

} // namespace QM::Stepper
