#include "PagePeek/components/Strings.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/Image.h"

namespace QM::PagePeek
{

std::wstring LoadEnglish(unsigned nId)
{
    return Win::LoadString(nId, kModuleName);
}

std::wstring LoadTranslated(unsigned nId)
{
    const std::wstring sEnglish = LoadEnglish(nId);
    return sEnglish.empty() ? sEnglish : QM::Polyglot::CPolyglot::LoadStr(sEnglish);
}

} // namespace QM::PagePeek
