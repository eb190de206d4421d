#pragma once
// The per-document stores of the Vellum template consumers, on the kit's locked document store.

#include "Lib/pluginkit/DocumentStore.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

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

// The PHP blocks of each template document.
class CVellumPhpBlocksKeeper : public CDocumentStore<SPhpBlock>
{
public:
    void SetBlocks(const std::wstring& sName, std::vector<SPhpBlock> aBlocks, const void* pOwner = nullptr)
    {
        Store(sName, std::move(aBlocks), pOwner);
    }
    std::vector<SPhpBlock> GetBlocks(const std::wstring& sName) const { return Get(sName); }
    void RemoveBlocks(const std::wstring& sName) { Remove(sName); }
};

} // namespace Vellum
