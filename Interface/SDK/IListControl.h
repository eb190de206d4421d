#pragma once
// A report list whose rows a user sorts by clicking a column header. A child
// frame makes one inside a window the caller names (IChildFrame's
// CreateListControl gives the list window, which also has this face); the
// caller fills columns and rows through the list window and asks for a new
// sort after it changed the rows. User-interface thread only.

namespace Kit
{
class CListCtrl;
}

namespace QM::SDK
{

class IListControl
{
public:
    virtual Kit::CListCtrl* GetListCtrl() = 0;
    // true: sort again by the last column in the last direction; false: take the sort marker
    // off the header and leave the rows as they are.
    virtual void Resort(bool bKeep) = 0;

protected:
    virtual ~IListControl() = default;
};

} // namespace QM::SDK
