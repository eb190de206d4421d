#pragma once
// The per-document stores of the Vellum template consumers, on the kit's locked document store.

#include "Lib/pluginkit/DocumentStore.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vellum
{

using QM::PluginKit::CDocumentStore;
using QM::PluginKit::DocumentKey;

// The `<jdoc:include>` statements of each document, as its last complete pass found them.
class CVellumJDocKeeper : public CDocumentStore<SJDocStatement>
{
public:
    void SetStatements(const std::wstring& sName, std::vector<SJDocStatement> aStatements, const void* pOwner = nullptr)
    {
        Store(sName, std::move(aStatements), pOwner);
    }
    std::vector<SJDocStatement> GetStatements(const std::wstring& sName) const { return Get(sName); }
    // The first statement (in text order) whose start lies before (x, y) and whose end after it,
    // both strictly; an all-zero statement when none does.
    SJDocStatement FindStatementAt(const std::wstring& sName, int x, int y) const;
};

// What a pass of the block parser found in a document, as the store keeps it: the blocks with
// their items of every kind but the function call, and the function calls (nearly all of a
// template's items: tens of thousands over a project's files) as records of their places and of
// where their name and arguments stand in one string of the pass. A call's item is made only when
// the blocks are read, which a project's run never does: the store keeps a few blocks of the heap
// for a document instead of an item of some two hundred bytes for each call, to be made, moved as
// the list grows, and freed with the document.
struct SPhpBlocksFound
{
    struct SCall
    {
        // Its block's place among the blocks, and how many of the block's other items come
        // before it.
        std::uint32_t nBlock = 0;
        std::uint32_t nBefore = 0;
        TPoint m_callStart{0, 0};
        TPoint m_callEnd{0, 0};
        TPoint m_callArgsStart{0, 0};
        // Its name and arguments in the pass's texts, each after a character that holds its
        // length (as CPackedTexts packs them): where they begin and how many characters they
        // take.
        std::uint32_t nTexts = 0;
        std::uint32_t nTextsSize = 0;
    };
    std::vector<SPhpBlock> aBlocks;
    // In the order of the text (by block, then by place in it).
    std::vector<SCall> aCalls;
    // The texts of the calls (only read: the records' copies share them).
    std::shared_ptr<const wchar_t[]> pTexts;

    // The blocks with every item in its place, the calls among the others.
    std::vector<SPhpBlock> Blocks() const;
};

// The PHP blocks of each template document.
class CVellumPhpBlocksKeeper : public CDocumentStore<SPhpBlocksFound>
{
public:
    void SetBlocks(const std::wstring& sName, SPhpBlocksFound found, const void* pOwner = nullptr)
    {
        std::vector<SPhpBlocksFound> aFound;
        aFound.push_back(std::move(found));
        Store(sName, std::move(aFound), pOwner);
    }
    // The blocks as SetBlocks gave them, each call's item in its place.
    std::vector<SPhpBlock> GetBlocks(const std::wstring& sName) const;
    void RemoveBlocks(const std::wstring& sName) { Remove(sName); }
};

} // namespace Vellum
