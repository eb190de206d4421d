#pragma once
// Conversion between bytes in a code page and the system's wide strings
// (std::wstring holding UTF-32 code points).
//
// Code pages are named by their Windows numbers. Every decoding keeps every
// byte: bytes that are not valid in the code page decode to U+DC80..U+DCFF
// ("escaped bytes") and encode back to themselves, so opening and saving a
// file never changes it. In UTF-16 an odd last byte and a lone unit in
// U+DC00..U+DCFF decode to the escapes of their bytes (U+DC00 + byte), which
// encode back to those bytes; other lone surrogates stay as they stand.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

// Windows code-page numbers with a meaning of their own here.
constexpr unsigned CP_ACP = 0; // the ANSI code page (see GetACP)
constexpr unsigned CP_UTF16LE = 1200;
constexpr unsigned CP_UTF16BE = 1201;
constexpr unsigned CP_UTF8 = 65001;

// What a conversion could not carry over as it stands.
struct SConversionInfo
{
    std::size_t nEscapedBytes = 0;    // decoding: bytes that became escapes (or lone UTF-16 surrogates)
    std::size_t nUnrepresentable = 0; // encoding: characters replaced by the default character
    bool Lossless() const { return nUnrepresentable == 0; }
};

// The code page that code page 0 stands for: 65001 unless the environment
// variable QM_ANSI_CODEPAGE names another supported page (read once).
unsigned GetACP();

// The code page that stands for the OEM page of Windows. Linux has none, so it is chosen from
// the ANSI page as Windows pairs them (1252 with 850, 1251 with 866, ...), the ANSI page itself
// where the pair is not available; with the ANSI page UTF-8 it is 1252, so that legacy 8-bit
// files, most often Western ones, still have a page to be read in.
unsigned GetOEMCP();

// What GetCPInfoEx tells of a code page.
struct SCodePageInfo
{
    unsigned nCodePage = 0;
    unsigned nMaxCharSize = 1; // bytes of the longest character (1 for 8-bit pages)
    std::wstring sName;        // "1252  (ANSI - Latin I)": number, two blanks, description in brackets
};

// The code pages this system can convert, ascending (UTF-8 included, UTF-16 not: its numbers
// name no byte-string page), as EnumSystemCodePages lists the installed ones.
std::vector<unsigned> EnumCodePages();
// False when the page (after resolving 0) cannot be converted.
bool GetCodePageInfo(unsigned nCodePage, SCodePageInfo& info);

// Whether the code page (after resolving 0) can be converted.
bool IsCodePageSupported(unsigned nCodePage);

// Bytes in the code page to text. Throws Win::CSystemError for an unsupported code page.
std::wstring MultiByteToWide(unsigned nCodePage, std::string_view bytes, SConversionInfo* pInfo = nullptr);

// Text to bytes in the code page. A character the page cannot represent becomes
// cDefault and is counted in pInfo->nUnrepresentable. Throws Win::CSystemError
// for an unsupported code page.
std::string WideToMultiByte(unsigned nCodePage, std::wstring_view text, SConversionInfo* pInfo = nullptr,
                            char cDefault = '?');

// UTF-8 with escaped bytes, the form of file names, exception texts and log lines.
std::wstring FromUtf8(std::string_view bytes, SConversionInfo* pInfo = nullptr);
std::string ToUtf8(std::wstring_view text, SConversionInfo* pInfo = nullptr);

} // namespace Win
