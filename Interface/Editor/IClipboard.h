#pragma once
// The editor's way to the system clipboard: Unicode text, and whether that
// text is a column block the editor copied itself, so that pasting it inserts
// a block again.

#include <string>

namespace QM::Editor
{

class IClipboard
{
public:
    // Puts the text on the clipboard (nothing for an empty text: false),
    // marked as a block when bBlock.
    virtual bool SetText(const std::wstring& sText, bool bBlock) = 0;
    // The clipboard's text and whether it is the editor's own block copy;
    // false (sText unchanged) when the clipboard holds no text.
    virtual bool GetText(std::wstring& sText, bool& bBlock) = 0;
    virtual bool IsTextAvailable() = 0;
    // The clipboard's text followed by sText; sText alone when the clipboard
    // holds no text or a block.
    virtual bool AppendText(const std::wstring& sText) = 0;

protected:
    virtual ~IClipboard() = default;
};

} // namespace QM::Editor
