#include "Quillmere/DBGrid/DBGridItems.h"

#include "Win/Gui/DC.h"

#include <charconv>
#include <string>

using namespace Win;

bool DrawNullValue(const Kit::CGridItem& item, CDC* pDC, RECT rect)
{
    if (!item.m_value.IsEmpty())
        return false;
    rect.left += 3;
    rect.right -= 3;
    const int nAlign = item.GetOwnerList() ? item.GetOwnerList()->GetColumnAlign(item.GetColumn()) : Kit::HDF_LEFT;
    const UINT nFormat = nAlign == Kit::HDF_RIGHT ? DT_RIGHT : nAlign == Kit::HDF_CENTER ? DT_CENTER : DT_LEFT;
    const COLORREF crOld = pDC->SetTextColor(RGB(156, 156, 156));
    pDC->DrawText(L"Null", &rect, nFormat | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    pDC->SetTextColor(crOld);
    return true;
}

std::wstring BinaryValueText(std::size_t nBytes)
{
    return L"(binary, " + std::to_wstring(nBytes) + (nBytes == 1 ? L" byte)" : L" bytes)");
}

CDBGridItemInt::CDBGridItemInt()
{
    m_sValidChars = L"1234567890-";
    m_nMin = -32768;
    m_nMax = 32768;
}

bool CDBGridItemInt::TextToVar(const std::wstring& sText)
{
    if (sText.empty())
        return CGridItem::TextToVar(sText);
    // A decimal integer that prints back as exactly the same text: "007" and "+5" are not.
    std::string sNarrow;
    for (const wchar_t c : sText)
    {
        if (c > 0x7F)
            return false;
        sNarrow += char(c);
    }
    long long n = 0;
    const auto [pEnd, ec] = std::from_chars(sNarrow.data(), sNarrow.data() + sNarrow.size(), n);
    if (ec != std::errc() || pEnd != sNarrow.data() + sNarrow.size() || std::to_string(n) != sNarrow)
        return false;
    return CGridItem::TextToVar(sText);
}

std::unique_ptr<Kit::CGridItem> MakeDBGridItem(int nKind)
{
    switch (nKind)
    {
    case 2:
        return std::make_unique<CDBGridItemInt>();
    case 3:
        return std::make_unique<CDBGridItemFloat>();
    case 4:
        return std::make_unique<CDBGridItemDate>();
    case 5:
        return std::make_unique<CDBGridItemTime>();
    case 6:
        return std::make_unique<CDBGridItemDateTime>();
    case 7:
    case 8:
        return std::make_unique<CDBGridItemBlow>();
    default:
        return std::make_unique<CDBGridItemString>();
    }
}
