#pragma once

// Connections to objects that come and go, one or two per open document. Those whose other end
// has gone are dropped in a sweep once the list has doubled since the last one: a sweep on every
// addition cost as much as the documents already open, and opening thousands of files at once
// cost the square of their number. Kept without a sweep, each closed document's entries stayed
// for the program's life, a few small blocks among the next documents' memory each time.

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace QM::Helpers
{

// The sweep itself, for a list or map of the caller's whose entries hold such connections:
// before an addition, the entries fnGone answers true for are erased once the container has
// doubled since the last sweep; nSweepAt (start it at kFirstConnectionSweep) keeps the size
// that calls for the next one.
inline constexpr std::size_t kFirstConnectionSweep = 16;

template <class TContainer, class TGone> void SweepWhenDoubled(TContainer& entries, std::size_t& nSweepAt, TGone&& fnGone)
{
    if (std::size(entries) < nSweepAt)
        return;
    std::erase_if(entries, fnGone);
    nSweepAt = std::max(kFirstConnectionSweep, 2 * std::size(entries));
}

class CConnectionList
{
public:
    void Add(boost::signals2::connection connection)
    {
        SweepWhenDoubled(m_aConnections, m_nSweepAt,
                         [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
        m_aConnections.emplace_back(std::move(connection));
    }
    void Clear() { m_aConnections.clear(); }
    std::size_t Size() const { return m_aConnections.size(); }

private:
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::size_t m_nSweepAt = kFirstConnectionSweep;
};

} // namespace QM::Helpers
