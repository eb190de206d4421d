#pragma once
// The program's command line: the files to open and the code page to open
// them with.
//
// Options begin with "-". Since absolute paths begin with "/" here, an
// argument beginning with "/" is an option only in the form "/cp..." with no
// further separator; any other is a file.

#include "Interface/Encoding/IEncoding.h"

#include <string>
#include <vector>

namespace QM::Instance
{

// No code page given: each file's encoding is detected.
using QM::Encoding::kNoCodePage;
// The code-page numbers of the Unicode encodings.
constexpr int kCodePageUtf16BE = -1;
constexpr int kCodePageUtf16LE = -2;
constexpr int kCodePageUtf8 = -3;

struct SCommandLine
{
    // In command-line order; every local path absolute.
    std::vector<std::wstring> aFiles;
    // Set when one of the files is a project (its name ends with ".qmpprj").
    bool bProject = false;
    int nCodePage = kNoCodePage;
};

// The code page an option sets: "-cp1251" -> 1251, "/CPutf8" -> -3, "-cputf16be"
// -> -1, "-cputf16le" and "-cputf16" -> -2; any other option -> -1000.
int CodePageOfOption(const std::wstring& sOption);

// Whether the argument is an option rather than a file.
bool IsOption(const std::wstring& sArgument);

// aArguments: the arguments after the program's name. A relative path is taken
// in sCurrentFolder, so that it names the same file whichever process opens it;
// an address ("scheme://...") stays as it is. Options take effect in order (a
// later option resets an earlier code page); without any file they are ignored.
SCommandLine ParseCommandLine(const std::vector<std::wstring>& aArguments,
                              const std::wstring& sCurrentFolder);

} // namespace QM::Instance
