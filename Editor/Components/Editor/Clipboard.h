#pragma once
// The editor component's clipboard, shared by every edit view: a block copied
// in one view pastes as a block in another.

#include "Interface/Editor/IClipboard.h"

namespace QM::Editor
{

class CClipboard : public IClipboard
{
public:
    // The private format that travels next to the text of a block copy.
    static constexpr const char* kBlockFormat = "application/x-quillmere-block";

    bool SetText(const std::wstring& sText, bool bBlock) override;
    bool GetText(std::wstring& sText, bool& bBlock) override;
    bool IsTextAvailable() override;
    bool AppendText(const std::wstring& sText) override;

    int m_nValid = 10;
    // The last successful SetText was a block.
    bool m_bBlock = false;
};

} // namespace QM::Editor
