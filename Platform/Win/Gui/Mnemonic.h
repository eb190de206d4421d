#pragma once
// Mnemonic marks in the texts of labels, buttons and menu entries.

#include <string>
#include <string_view>

namespace Win
{

// The text as shown: '&' marks the character after it as the mnemonic and is not shown,
// "&&" shows one '&', and a '&' at the very end is dropped. *pnMnemonic (when given) gets
// the index in the result of the marked character (the last one when several are), -1
// when there is none.
std::wstring StripMnemonics(std::wstring_view sText, int* pnMnemonic = nullptr);

} // namespace Win
