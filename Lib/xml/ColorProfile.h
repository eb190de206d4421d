#pragma once
// A colour profile: the sample text of one colour page, as pairs of a colour
// variable's name (without the page) and the text drawn in its colour. In the
// file, "$$$" stands for a line feed and "===" for a space.
//
// A profile comes from a file on disk and is treated as outside input: a
// missing or damaged file gives a log line and no samples, never an error.

#include <string>
#include <vector>

namespace QM::XML
{

struct SColorSample
{
    std::wstring sName;
    std::wstring sText;
};

std::vector<SColorSample> LoadColorProfile(const std::wstring& sPath);

// "$$$" becomes a line feed, then "===" a space; every occurrence.
std::wstring ExpandSampleText(std::wstring sText);

} // namespace QM::XML
