#include "Lib/helpers/Wildcard.h"

#include "Win/File.h"

namespace QM::Base
{

bool WildcardMatch(std::wstring_view sMask, std::wstring_view sName)
{
    return sMask.empty() || Win::MatchPattern(sMask, sName);
}

} // namespace QM::Base
