#pragma once
// Compares two sorted sibling ranges of member trees, an old one (what a view
// shows) and a new one (built afresh), and reports member by member which old
// members stand unchanged (matches), which new members are missing from the old
// range (additions) and which old members are gone (removals). Unchanged
// members keep their nodes in the view.
//
// The member type needs only its equality (operator==) and its ordering
// (operator<, the order every tree level is kept in). The receiver offers
// OnMatched(old, new), which reconciles the pair's children before it returns
// (so reports come depth first), OnAdded(new), and the list m_aRemoved.
// Iterators are handed over as they are. One pass per level, no copies.

namespace QM::SyntaxParser
{

template <class TIterator, class TReceiver>
void ReconcileSiblings(TIterator oldFirst, TIterator oldLast, TIterator newFirst, TIterator newLast,
                       TReceiver* pReceiver)
{
    for (;;)
    {
        if (oldFirst == oldLast)
        {
            if (newFirst == newLast)
                return;
            pReceiver->OnAdded(newFirst);
            ++newFirst;
        }
        else if (newFirst == newLast)
        {
            pReceiver->m_aRemoved.push_back(oldFirst);
            ++oldFirst;
        }
        // Equality first: a member that moved or changed kind is a removal and an addition.
        else if (*oldFirst == *newFirst)
        {
            pReceiver->OnMatched(oldFirst, newFirst);
            ++oldFirst;
            ++newFirst;
        }
        else if (*newFirst < *oldFirst)
        {
            pReceiver->OnAdded(newFirst);
            ++newFirst;
        }
        else
        {
            pReceiver->m_aRemoved.push_back(oldFirst);
            ++oldFirst;
        }
    }
}

} // namespace QM::SyntaxParser
