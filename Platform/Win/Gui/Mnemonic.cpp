#include "Win/Gui/Mnemonic.h"

namespace Win
{

std::wstring StripMnemonics(std::wstring_view sText, int* pnMnemonic)
{
    std::wstring sPlain;
    sPlain.reserve(sText.size());
    int nMnemonic = -1;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        if (sText[i] != L'&')
            sPlain.push_back(sText[i]);
        else if (i + 1 < sText.size())
        {
            if (sText[i + 1] == L'&')
            {
                sPlain.push_back(L'&');
                ++i;
            }
            else
                nMnemonic = int(sPlain.size());
        }
    }
    if (pnMnemonic)
        *pnMnemonic = nMnemonic;
    return sPlain;
}

} // namespace Win
