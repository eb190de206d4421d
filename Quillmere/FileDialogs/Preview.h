#pragma once
// The start of a file decoded with a code page, as the open and change-encoding dialogs show
// it while the user picks an encoding. Only what is read here is shown: scrolling reads
// nothing further.

#include <string>

class CPreview
{
public:
    // Up to nLines lines of the file decoded with the code page (the system's numbers, with
    // the negative ones of the Unicode encodings), each followed by "\r\n". Empty for an empty
    // path, a folder, a missing file and a file that cannot be read.
    static std::wstring Load(const std::wstring& sPath, int nCodePage, int nLines);
};
