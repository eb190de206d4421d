#pragma once
// How the recent lists sit in the settings store: numbered keys ("File0",
// "File1"... under "RFiles\\" or "WFiles\\"), numbers as decimal text read
// with WideToInt (Lib/helpers/PathHelpers.h).

#include <string>
#include <string_view>

namespace QM::SDK
{
class IQMRegistryManager;
}

namespace QM::Recent
{

inline constexpr const wchar_t* kRecentKey = L"RFiles";
inline constexpr const wchar_t* kOpenedKey = L"WFiles";

// The key of entry nIndex of a list: prefix, "\\", name and the index in decimal.
std::wstring IndexedKey(std::wstring_view sPrefix, std::wstring_view sName, std::size_t nIndex);

// Deletes the keys of entries nFrom, nFrom + 1... that a longer list left behind,
// up to the first that does not exist.
void DeleteLeftoverEntries(QM::SDK::IQMRegistryManager& store, std::wstring_view sPrefix,
                           std::wstring_view sName, std::size_t nFrom);

} // namespace QM::Recent
