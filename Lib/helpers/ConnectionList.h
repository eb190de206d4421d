#pragma once

// Connections to objects that come and go, one or two per open document. Those whose other end
// has gone are dropped in a sweep once the list has doubled since the last one: a sweep on every
// addition cost as much as the documents already open, and opening thousands of files at once
// cost the square of their number.

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QM::Helpers
{

class CConnectionList
{
public:
    void Add(boost::signals2::connection connection)
    {
        if (m_aConnections.size() >= m_nSweepAt)
        {
            std::erase_if(m_aConnections, [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
            m_nSweepAt = std::max(kFirstSweep, 2 * m_aConnections.size());
        }
        m_aConnections.emplace_back(std::move(connection));
    }
    void Clear() { m_aConnections.clear(); }
    std::size_t Size() const { return m_aConnections.size(); }

private:
    static constexpr std::size_t kFirstSweep = 16;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::size_t m_nSweepAt = kFirstSweep;
};

} // namespace QM::Helpers
