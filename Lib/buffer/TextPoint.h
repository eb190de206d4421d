#pragma once
// A position in editor text: a column and a line, both 0-based.

namespace QM::Base
{

class CTextPoint
{
public:
    CTextPoint() = default;
    CTextPoint(int nX, int nY) : x(nX), y(nY) {}

    // Positions order by line first, then column.
    bool operator<(const CTextPoint& pt) const { return y < pt.y || (y == pt.y && x < pt.x); }
    bool operator>(const CTextPoint& pt) const { return pt < *this; }
    bool operator<=(const CTextPoint& pt) const { return !(pt < *this); }
    bool operator>=(const CTextPoint& pt) const { return !(*this < pt); }
    bool operator==(const CTextPoint& pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(const CTextPoint& pt) const { return !(*this == pt); }

    int x = 0;
    int y = 0;
};

} // namespace QM::Base
