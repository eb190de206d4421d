#pragma once
// What the theme parser finds in a Blogstead theme's PHP file: its PHP blocks, the template-tag
// calls and includes of each with their argument texts, and the blocks that stand for an
// attribute value naming one of the site's files. The preview renders a file from its blocks; the
// store keeps each file's blocks as its last complete parse found them.

#include "Lib/buffer/TextPoint.h"
#include "Lib/pluginkit/DocumentStore.h"

#include <string>
#include <vector>

namespace Blogstead
{

using TPoint = QM::Base::CTextPoint;

// One template-function call or include statement, or a precomputed value.
struct SBXFuncCall
{
    enum EKind
    {
        Value = 0, // m_sValue stands in the preview as it is
        Call = 1,  // rendered by the converter of m_sName
    };
    int m_nKind = Call;
    std::wstring m_sValue;
    // The name region (the keyword of an include); the end moves to the closing ")" when the
    // call is complete.
    TPoint m_start, m_end;
    // Just after the call's own "(", (0, 0) when there is none.
    TPoint m_argsStart{0, 0};
    // Trimmed, letters as written.
    std::wstring m_sName;
    // Each argument's source text, trimmed, quotes included; empty arguments are left out.
    std::vector<std::wstring> m_args;
    bool operator==(const SBXFuncCall&) const = default;
};

// One PHP block, from the first non-blank character of its "<?php" to the end of its "?>".
struct SBXPhpBlock
{
    TPoint m_start, m_end;
    // The block began inside a markup tag (an attribute value).
    int m_nInTag = 0;
    std::vector<SBXFuncCall> m_calls;
    bool operator==(const SBXPhpBlock&) const = default;
};

// The blocks of each theme file, keyed by the file's path.
class CBXPhpBlocksKeeper : public QM::PluginKit::CDocumentStore<SBXPhpBlock>
{
public:
    void Set(const std::wstring& sPath, std::vector<SBXPhpBlock> aBlocks, const void* pOwner = nullptr)
    {
        Store(sPath, std::move(aBlocks), pOwner);
    }
    void Erase(const std::wstring& sPath, const void* pOwner = nullptr) { Remove(sPath, pOwner); }
};

} // namespace Blogstead
