#pragma once
// The system clipboard: Unicode text, and private formats (by MIME type) that
// travel next to the text, such as a mark that the text is the editor's own
// block copy. For the user-interface thread; elsewhere every call fails.

#include <optional>
#include <string>
#include <vector>

namespace Win
{

// A private format: its MIME type ("application/x-quillmere-block") and its bytes.
struct SClipboardFormat
{
    std::string sMimeType;
    std::string data;
};

// Replaces the clipboard's contents with the text and, together with it, the extra formats.
// False when there is no clipboard (no application, or not the user-interface thread).
bool SetClipboardText(const std::wstring& sText, const std::vector<SClipboardFormat>& aExtra = {});
// The clipboard's text; std::nullopt when it holds none.
std::optional<std::wstring> GetClipboardText();
bool IsClipboardTextAvailable();

// Replaces the clipboard's contents with one private format.
bool SetClipboardData(const std::string& sMimeType, const std::string& data);
// The bytes of a format on the clipboard; std::nullopt when it is not there.
std::optional<std::string> GetClipboardData(const std::string& sMimeType);
bool IsClipboardFormatAvailable(const std::string& sMimeType);

// Empties the clipboard; false when there is none.
bool EmptyClipboard();

} // namespace Win
