#pragma once
// The line break a document line ends with. Every line of a document keeps its own, so a file
// whose lines end differently is written back as it was read, apart from the lines edited.

#include <cstdint>
#include <string_view>

namespace QM::Base
{

// One byte beside a line. The numbers of CR LF, LF and CR are the text-file reader's kinds.
// Default: the line has no break of its own (the last line of a file, every line of a new text,
// lines split from one without a break) and ends with the break its document writes by default.
enum class ELineBreak : std::uint8_t
{
    Default = 0,
    CRLF = 1,
    LF = 2,
    CR = 3,
};

inline constexpr int kLineBreakKinds = 4;

// The characters of a break; a Default line takes sDefault.
constexpr std::wstring_view LineBreakText(ELineBreak eBreak, std::wstring_view sDefault)
{
    switch (eBreak)
    {
    case ELineBreak::CRLF:
        return L"\r\n";
    case ELineBreak::LF:
        return L"\n";
    case ELineBreak::CR:
        return L"\r";
    case ELineBreak::Default:
        break;
    }
    return sDefault;
}

// "\r\n", "\n" and "\r" name their kind; any other text is Default.
constexpr ELineBreak LineBreakOfText(std::wstring_view sBreak)
{
    if (sBreak == L"\r\n")
        return ELineBreak::CRLF;
    if (sBreak == L"\n")
        return ELineBreak::LF;
    if (sBreak == L"\r")
        return ELineBreak::CR;
    return ELineBreak::Default;
}

} // namespace QM::Base
