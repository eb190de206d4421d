#pragma once
// The records a parser of a document finds in a pass, with their texts, kept in room of the
// parser's own: a file of a project's run makes a few (a controller's loads, its database
// results), and each record's vector growth and text would otherwise be a heap block of its own,
// tens of thousands over the run. Room for the usual count of records is taken at once (growing
// one by one would leave the smaller blocks unused in the room); past the room the records go on
// in blocks from the heap. All of it is given back at once when the next pass begins.

#include <array>
#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

template <class TRecord, std::size_t nRoom, std::size_t nUsual> class CEMPassRecords
{
public:
    CEMPassRecords() { m_aRecords.reserve(nUsual); }
    CEMPassRecords(const CEMPassRecords&) = delete;
    CEMPassRecords& operator=(const CEMPassRecords&) = delete;

    const std::pmr::vector<TRecord>& Get() const { return m_aRecords; }
    // A text of a record, made in the room (the records' texts must be made so: a record moved
    // into the vector keeps the resource its texts were made with).
    std::pmr::wstring Text(std::wstring_view s)
    {
        m_bUsed = true;
        return std::pmr::wstring(s, &m_room);
    }
    // The room itself, for what else a pass keeps with its records (a container made with it
    // is emptied before Clear, and each of its blocks follows a Text of the same pass).
    std::pmr::memory_resource* Room() { return &m_room; }
    void Add(TRecord&& record)
    {
        m_bUsed = true;
        m_aRecords.push_back(std::move(record));
    }
    // The records and their room given back, before the next pass. (Nothing to give back when
    // nothing was taken since: most files of a project's run find nothing, and each parser
    // clears at its first pass.)
    void Clear()
    {
        if (!m_bUsed)
            return;
        // (The vector's block first: the room's blocks go with release.)
        std::pmr::vector<TRecord>(&m_room).swap(m_aRecords);
        m_room.release();
        m_aRecords.reserve(nUsual);
        m_bUsed = false;
    }

private:
    alignas(std::max_align_t) std::array<std::byte, nRoom> m_aRoom;
    std::pmr::monotonic_buffer_resource m_room{m_aRoom.data(), m_aRoom.size()};
    std::pmr::vector<TRecord> m_aRecords{&m_room};
    // A text or a record was made since the room was last given back.
    bool m_bUsed = false;
};
