#pragma once
// One foldable block of a document, as the folding manager keeps it.

#include <cstdint>
#include <string>

namespace QM::SDK
{

struct CccBlock
{
    // Where the block begins and ends (just after its closing brace or tag).
    std::int32_t nStartX = 0;
    std::int32_t nStartY = 0;
    std::int32_t nEndX = 0;
    std::int32_t nEndY = 0;
    // What a collapsed block hides.
    std::int32_t nFoldStartX = 0;
    std::int32_t nFoldStartY = 0;
    std::int32_t nFoldEndX = 0;
    std::int32_t nFoldEndY = 0;
    std::int32_t nCollapsed = 0;
    std::int32_t nRemoved = 0;
    // What the block shows collapsed. Its text is read from the document where it is wanted (the
    // placeholder's tooltip): a copy here cost a large file's 35,000 blocks 32 bytes each.
    std::wstring sPlaceholder;
};
static_assert(sizeof(CccBlock) <= 72, "a large file's folding manager holds tens of thousands of blocks");

} // namespace QM::SDK
