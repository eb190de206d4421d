#pragma once
// The keyword lists of the states systems: words of 1 to 30 characters, each with
// a value (the region the word is coloured with, or just a non-zero mark). A
// lookup scans only the words of the looked-up text's length.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;

class CKeywordTable
{
public:
    // Pointer-sized, so that a region can be stored; 0 means absent.
    using Value = std::intptr_t;

    static constexpr std::size_t kMaxLength = 30;

    static Value FromRegion(const ISynRegion* pRegion) { return reinterpret_cast<Value>(pRegion); }
    static ISynRegion* ToRegion(Value nValue) { return reinterpret_cast<ISynRegion*>(nValue); }

    // An empty word is ignored; a word already present or longer than 30 characters
    // raises CHashException and leaves the table unchanged.
    void AddKeyword(const std::wstring& sWord, Value nValue);
    // The value of the word, compared exactly; 0 when absent, empty or too long.
    Value FindKeyword(std::wstring_view sText) const;
    // The same, ignoring case.
    Value FindKeywordNoCase(std::wstring_view sText) const;

    std::size_t GetCount() const;

private:
    struct SEntry
    {
        std::wstring m_sWord;
        Value m_nValue;
        // NoCaseHash of the word.
        std::uint32_t m_nHash;
    };
    // A bit for a folded first character (its low six bits), set for the words of a length that
    // begin with one: most identifiers looked up are no keyword and go at this test.
    static std::uint64_t FirstBit(wchar_t chFolded) { return std::uint64_t(1) << (static_cast<unsigned>(chFolded) & 63); }
    // The search ignoring case hashes a word of at least one character by its first, middle and
    // last characters folded: words equal ignoring case have the same hash.
    static std::uint32_t NoCaseHash(std::wstring_view sText, wchar_t chFirstFolded);
    // Places the entry n of the bucket in its slots, doubling them when they are half full.
    void Place(std::size_t nBucket, std::size_t n);

    // By length.
    std::vector<SEntry> m_aBuckets[kMaxLength];
    std::uint64_t m_aFirstBits[kMaxLength] = {};
    // By length, the words' open hash for the search ignoring case (a power of two in size): an
    // entry's index plus one, 0 for a free slot. Words that hash alike sit along one probe run in
    // the order they were added, so the first added of words equal ignoring case is found first.
    std::vector<std::uint32_t> m_aSlots[kMaxLength];
};

} // namespace QM::SyntaxParser
