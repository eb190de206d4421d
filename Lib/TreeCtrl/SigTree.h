#pragma once
// The data side of the owner-drawn tree control: sigtree<T>, a tree kept
// sorted by T's order that announces every change, and BaseAdapter<T>, which
// says how a value is shown and hears what the user does with it. Both are
// plain C++: they work, and are tested, without a window.

#include "Lib/TreeCtrl/Tree.h"
#include "Win/Gui/Messages.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

template <class T> class sigtree : public ::tree<T>
{
public:
    using iterator = typename ::tree<T>::iterator;

    // Before a node goes: 0 for one node with its subtree, non-zero when everything goes.
    boost::signals2::signal<void(iterator, int)> sigErasing;
    // After a node was inserted.
    boost::signals2::signal<void(iterator)> sigInserted;
    // After a node's value was replaced.
    boost::signals2::signal<void(iterator)> sigChanged;

    ~sigtree() override = default;

    // Inserts value among the children of parent (the top level for the end iterator) before
    // the first sibling greater than it, so equal values keep their insertion order.
    iterator AppendSorted(iterator parent, const T& value)
    {
        iterator before = this->first_of(parent);
        while (before.node && !(value < *before))
            before = ::tree<T>::next_sibling(before);
        iterator it = this->insert(parent, before, value);
        sigInserted(it);
        return it;
    }

    // Inserts value as the last child of parent (the top level for the end iterator).
    iterator Append(iterator parent, const T& value)
    {
        iterator it = this->insert(parent, iterator(), value);
        sigInserted(it);
        return it;
    }

    // Removes the node with its subtree; returns the node that followed it.
    iterator Erase(iterator it)
    {
        sigErasing(it, 0);
        return this->erase(it);
    }

    void Replace(iterator it, const T& value)
    {
        *it = value;
        sigChanged(it);
    }

    // Removes every node, telling the listeners first that all state goes.
    void Clear()
    {
        sigErasing(this->end(), 1);
        this->clear();
    }
};

// How the tree control shows a value and what it does when the user acts on it. The owner
// derives one per payload type; the defaults show no icon, offer no menu and take no edits.
template <class T> class BaseAdapter
{
public:
    using iterator = typename sigtree<T>::iterator;

    virtual ~BaseAdapter() = default;

    // One text per column.
    virtual std::vector<std::wstring> GetColumnTexts(const T& value) = 0;
    // A value built from edited column texts.
    virtual T MakeItem(std::vector<std::wstring> aTexts) = 0;
    virtual Win::HICON GetIcon(bool bExpanded, const T& value) { return nullptr; }
    virtual void CopyToClipboard(const T& value, Win::HWND hWnd, bool bAll) {}
    virtual bool IsExpandable(const T& value) { return true; }
    virtual void OnLinkClick(const T& value, int nColumn) {}
    virtual void OnItemClick(const T& value, int nColumn) {}
    virtual void OnDblClick(const T& value, int nColumn) {}
    // False keeps a double-clicked row as it is (OnDblClick still runs).
    virtual bool ExpandsOnDblClick(const T& value) { return true; }
    // The keyboard moved the selection.
    virtual void OnSelChanged(const T& value) {}
    // kind 2: the pointer is over a link cell.
    virtual void OnSetCursor(int nKind, const T& value) {}
    virtual void IsBold(const T& value, int nColumn, bool* pbBold) {}
    // x, y in the control's client coordinates.
    virtual void OnContextMenu(const T& value, int nColumn, int x, int y) {}
    // True when the adapter took the edited text itself.
    virtual bool OnEndEdit(iterator node, std::wstring sText, int nColumn) { return false; }
    // True stops the control's own handling of the key.
    virtual bool OnKey(iterator node, unsigned nKey) { return false; }
};
