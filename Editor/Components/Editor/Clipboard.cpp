#include "Editor/Components/Editor/Clipboard.h"

#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Wnd.h"

#include <optional>

namespace QM::Editor
{

bool CClipboard::SetText(const std::wstring& sText, bool bBlock)
{
    if (sText.empty())
        return false;
    Win::CWaitCursor wait;
    std::vector<Win::SClipboardFormat> aExtra;
    // A mark of our own next to the text, rather than a guess from the text:
    // another program's text is never taken for a block, and the mark goes
    // with the text when another program replaces it.
    if (bBlock)
        aExtra.push_back(Win::SClipboardFormat{kBlockFormat, "1"});
    if (!Win::SetClipboardText(sText, aExtra))
        return false;
    m_bBlock = bBlock;
    return true;
}

bool CClipboard::GetText(std::wstring& sText, bool& bBlock)
{
    std::optional<std::wstring> text = Win::GetClipboardText();
    if (!text)
        return false;
    sText = std::move(*text);
    bBlock = Win::IsClipboardFormatAvailable(kBlockFormat);
    m_bBlock = bBlock;
    return true;
}

bool CClipboard::IsTextAvailable()
{
    return Win::IsClipboardTextAvailable();
}

bool CClipboard::AppendText(const std::wstring& sText)
{
    std::wstring sOld;
    bool bBlock = false;
    if (GetText(sOld, bBlock) && !bBlock)
        return SetText(sOld + sText, false);
    return SetText(sText, false);
}

} // namespace QM::Editor
