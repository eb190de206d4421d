#pragma once
// The library's own string table: numbered English texts, translated through Polyglot.

#include <string>

namespace QM::PagePeek
{

// The resource module that holds the library's strings and toolbar pictures.
inline constexpr const wchar_t* kModuleName = L"PagePeek";

constexpr unsigned kStrInspector = 30504;     // "Toogle inspector"
constexpr unsigned kStrBack = 30505;          // "Back"
constexpr unsigned kStrForward = 30506;       // "Forward"
constexpr unsigned kStrStop = 30507;          // "Stop"
constexpr unsigned kStrRefresh = 30508;       // "Refresh"
constexpr unsigned kStrHome = 30510;          // "Home"
constexpr unsigned kStrGoToUrl = 30511;       // "Go to URL"
constexpr unsigned kStrSplitHorizontal = 30512;
constexpr unsigned kStrSplitVertical = 30513;
constexpr unsigned kStrPreview = 30514;       // "Preview"
constexpr unsigned kStrViewInCode = 30515;    // "View in code"
constexpr unsigned kStrViaWebServer = 30521;  // "Preview via Webserver"

// The English text of the number; empty when the table has none.
std::wstring LoadEnglish(unsigned nId);
// The same, translated.
std::wstring LoadTranslated(unsigned nId);

} // namespace QM::PagePeek
