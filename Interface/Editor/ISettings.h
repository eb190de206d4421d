#pragma once
// The editor settings shared by every edit view: the options an edit reads.

namespace QM::Editor
{

class ISettings
{
public:
    // The "editor_tabsize" preference; never below 1 (a stored value of 0 or
    // less reads as 4).
    virtual int GetTabSize() = 0;
    // The "Use spaces instead tab" preference ("editor_indentwithspaces").
    virtual bool GetIndentWithSpaces() = 0;

protected:
    virtual ~ISettings() = default;
};

} // namespace QM::Editor
