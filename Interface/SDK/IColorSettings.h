#pragma once
// The colour settings (IASManager::GetColorSettings): every text style of the
// system is the colour variable "<group>:<region>" (AddColorVariable), grouped
// by language on the "Editor/Colors" page. A language gives its group a
// display caption and a preview sample once its first colour variable is
// registered.
//
// A sample file is XML: a "root" element with "var" elements, each naming a
// region in its "name" attribute and holding the text drawn in that region's
// colours; "$$$" in the text stands for a line feed, "===" for a space.
//
// User-interface thread only.

#include <string>

namespace QM::SDK
{

class IColorSettings
{
public:
    // Hands the group's sample to the colour preview (a later call for the same group wins);
    // the file is read when the colours page first needs it, not during start-up. A file that cannot be read leaves the group's sample as it
    // was; entries naming no registered variable are skipped. Returns 0.
    virtual int SetPreviewSample(std::wstring sGroup, std::wstring sSamplePath) = 0;
    // The group named sGroup is shown as sCaption; nothing happens while no such group exists.
    // Returns 0.
    virtual int SetGroupCaption(std::wstring sGroup, std::wstring sCaption) = 0;

protected:
    ~IColorSettings() = default;
};

} // namespace QM::SDK
