#include "Stepper/Components/VarKit/VariableOrder.h"

namespace QM::Stepper
{

namespace
{

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

} // namespace

int CompareNatural(std::wstring_view a, std::wstring_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        const wchar_t ca = i < a.size() ? a[i] : L'\0';
        const wchar_t cb = j < b.size() ? b[j] : L'\0';
        if (IsDigit(ca) && IsDigit(cb))
        {
            std::size_t ea = i;
            while (ea < a.size() && IsDigit(a[ea]))
                ++ea;
            std::size_t eb = j;
            while (eb < b.size() && IsDigit(b[eb]))
                ++eb;
            // Without leading zeros the longer run is the greater number; runs of one length
            // compare digit by digit.
            std::size_t sa = i;
            while (sa + 1 < ea && a[sa] == L'0')
                ++sa;
            std::size_t sb = j;
            while (sb + 1 < eb && b[sb] == L'0')
                ++sb;
            if (ea - sa != eb - sb)
                return ea - sa < eb - sb ? -1 : 1;
            for (; sa < ea; ++sa, ++sb)
                if (a[sa] != b[sb])
                    return a[sa] < b[sb] ? -1 : 1;
            i = ea;
            j = eb;
            continue;
        }
        if (ca != cb)
            return static_cast<unsigned>(ca) < static_cast<unsigned>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}

bool operator<(const CPhpVariable& a, const CPhpVariable& b)
{
    if (a.m_sName == b.m_sName)
        return a.m_nId < b.m_nId;
    return CompareNatural(a.m_sName, b.m_sName) < 0;
}

} // namespace QM::Stepper
