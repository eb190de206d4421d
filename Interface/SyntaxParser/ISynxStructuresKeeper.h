#pragma once
// The structures keeper of a parser document: per language, the last results
// of its semantic parsers (semantic, bracket and functions trees, the code area
// and the changes no parse has consumed yet). Semantic parsers store into it on
// the thread that parses; everything else reads copies on the user-interface
// thread. Every operation takes the keeper's one (re-entrant) lock and hands
// out values, never references into the saved trees.

#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::SyntaxParser
{

class CSemanticTree;
class CBracketTree;
class CFunctionsTree;

// The changes of one language that no parse has consumed yet.
struct SPendingChanges
{
    // Copies of the saved nodes from a child of the root down to the parent of
    // the node the next partial parse resumes at.
    std::vector<SSemanticTreeNode> ResumePath;
    QM::Base::CTextPoint ResumeFrom{INT_MAX, INT_MAX};
    QM::Base::CTextPoint ResumeTo{0, 0};
    QM::Base::CTextPoint ChangedFrom{INT_MAX, INT_MAX};
    QM::Base::CTextPoint ChangedTo{0, 0};
    // The keeper's text version when this record was read.
    TTextVersion m_nVersion = 0;
    // The last text version whose edits the language's parser declined to read (a letter typed
    // into a word, a change outside its code): they leave its trees as the keeper moved them,
    // and no pass of the language follows for them.
    TTextVersion m_nDeclinedThrough = 0;
    // The last text version whose edit took records of the language's tree away with their text
    // (an erased element); 0 when none has.
    TTextVersion m_nRecordsErasedAt = 0;

    bool IsClear() const
    {
        return ResumePath.empty() && ResumeFrom == QM::Base::CTextPoint(INT_MAX, INT_MAX) &&
               ResumeTo == QM::Base::CTextPoint() && ChangedFrom == QM::Base::CTextPoint(INT_MAX, INT_MAX) &&
               ChangedTo == QM::Base::CTextPoint();
    }
    // Edits are noted that a pass of the language is still to read: the trees are then only
    // moved along by them. Edits the parser declined stay noted (the next pass it takes reads
    // from the earliest of them on), but no pass comes for them alone.
    bool AwaitsPass() const { return !IsClear() && m_nVersion > m_nDeclinedThrough; }
};

// Whether a pass reads a copy of the text older than the structures the keeper holds now (the
// user went on editing between the copy and the pass's start): such a pass reads its copy whole
// and stamps what it stores with the copy's version, the stored trees and changes being newer.
inline bool ReadsOlderText(const SChangedRange& change, const SPendingChanges& pending)
{
    return change.m_nTextVersion != kLatestTextVersion && change.m_nTextVersion < pending.m_nVersion;
}

class ISynxStructuresKeeper
{
public:
    // Creates the language's entry, or resets an existing one to empty trees.
    virtual void AddLanguage(const std::wstring& sLanguage) = 0;

    // Store a whole result (Set) or the re-parsed stretch [from, to] of one
    // (Merge: the children of the given tree's root replace the saved nodes of
    // that stretch). nVersion is the text version the result was made from
    // (SPendingChanges::m_nVersion read at the start of the pass): changes made
    // since are applied to the result and stay pending. The semantic
    // operations clear the pending changes they consumed.
    virtual void SetSemanticTree(const std::wstring& sLanguage, const CSemanticTree& tree,
                                 TTextVersion nVersion = kLatestTextVersion) = 0;
    virtual void MergeSemanticTree(const std::wstring& sLanguage, const CSemanticTree& tree, int nFromX,
                                   int nFromY, int nToX, int nToY,
                                   TTextVersion nVersion = kLatestTextVersion) = 0;
    virtual void SetFunctionsTree(const std::wstring& sLanguage, const CFunctionsTree& tree,
                                  TTextVersion nVersion = kLatestTextVersion) = 0;
    virtual void MergeFunctionsTree(const std::wstring& sLanguage, const CFunctionsTree& tree, int nFromX,
                                    int nFromY, int nToX, int nToY,
                                    TTextVersion nVersion = kLatestTextVersion) = 0;
    // Set, for a parser that lets go of its trees once they are stored: the keeper may take the
    // nodes instead of copying them (the tree is then left as a new one is), and the caller
    // starts its tree afresh either way.
    virtual void TakeSemanticTree(const std::wstring& sLanguage, CSemanticTree& tree,
                                  TTextVersion nVersion = kLatestTextVersion)
    {
        SetSemanticTree(sLanguage, tree, nVersion);
    }
    virtual void TakeFunctionsTree(const std::wstring& sLanguage, CFunctionsTree& tree,
                                   TTextVersion nVersion = kLatestTextVersion)
    {
        SetFunctionsTree(sLanguage, tree, nVersion);
    }
    // Copies the area when it is a CCodeArea; any other kind is ignored. Like the trees, an
    // area made from an older text version is moved along by the changes made since.
    virtual void SetCodeArea(const std::wstring& sLanguage, ICodeArea& area,
                             TTextVersion nVersion = kLatestTextVersion) = 0;
    // SetCodeArea for a parser that starts its area afresh once it is stored: the keeper may
    // take the ranges instead of copying them (the area is then left with none, and with room
    // for the next pass's).
    virtual void TakeCodeArea(const std::wstring& sLanguage, ICodeArea& area,
                              TTextVersion nVersion = kLatestTextVersion)
    {
        SetCodeArea(sLanguage, area, nVersion);
    }
    virtual void SetBracketTree(const std::wstring& sLanguage, const CBracketTree& tree,
                                TTextVersion nVersion = kLatestTextVersion) = 0;
    virtual void MergeBracketTree(const std::wstring& sLanguage, const CBracketTree& tree, int nFromX,
                                  int nFromY, int nToX, int nToY,
                                  TTextVersion nVersion = kLatestTextVersion) = 0;
    // SetBracketTree for a bracket parser that starts its tree afresh once it is stored: the
    // keeper may take the nodes instead of copying them (the tree is then left as a new one is).
    virtual void TakeBracketTree(const std::wstring& sLanguage, CBracketTree& tree,
                                 TTextVersion nVersion = kLatestTextVersion)
    {
        SetBracketTree(sLanguage, tree, nVersion);
    }

    // Replace the target's nodes by a copy of the saved tree; for a language
    // without an entry an empty root is put in front of the target's nodes.
    virtual void GetSemanticTree(const std::wstring& sLanguage, CSemanticTree& target) = 0;
    virtual void GetBracketTree(const std::wstring& sLanguage, CBracketTree& target) = 0;
    virtual void GetFunctionsTree(const std::wstring& sLanguage, CFunctionsTree& target) = 0;
    // The stored bracket pairs of the language that hold a bracket and are not closed, in the
    // tree's order, read where they are kept: what the validators mark after every background
    // run, which a copy of the whole tree made cost a large file's thread dearly.
    virtual std::vector<SBracketKeeper> GetUnclosedBrackets(const std::wstring& sLanguage) = 0;
    // A copy of the code area of the first language (ascending) that contains
    // the position; an empty area when none does. A range that is a single
    // position holds it only when no other language's range does.
    virtual std::unique_ptr<ICodeArea> GetCodeAreaAt(int x, int y) = 0;
    // A copy of that language's code area (an empty one when the keeper has
    // none); the caller owns it.
    virtual std::unique_ptr<ICodeArea> GetCodeArea(const std::wstring& sLanguage) = 0;
    // The language of the code area GetCodeAreaAt gives; empty when none.
    virtual std::wstring GetLanguageAt(int x, int y) = 0;
    // The languages of the document, ascending.
    virtual std::vector<std::wstring> GetLanguages() = 0;
    // The text changed (told after every single edit the parser re-lexes): stored
    // areas move with it. Nothing to do for a full run (mode 2).
    virtual void OnTextChanged(const SChangedRange& change) = 0;
    // The innermost complete pair around the position; an empty pair when none.
    virtual SBracketKeeper GetBracketAt(const std::wstring& sLanguage, const QM::Base::CTextPoint& pt) = 0;
    // The nested nodes that contain the position, outermost first, root excluded.
    virtual std::vector<SSemanticTreeNode> GetSemanticPath(const std::wstring& sLanguage,
                                                           const QM::Base::CTextPoint& pt) = 0;
    // The children of a node (found on the path at pt; an empty root value names the root).
    virtual std::vector<SSemanticTreeNode> GetChildNodes(const std::wstring& sLanguage,
                                                         const SSemanticTreeNode& node,
                                                         const QM::Base::CTextPoint& pt) = 0;
    // Every pair around the position, outer before inner.
    virtual std::vector<SBracketKeeper> GetBracketPath(const std::wstring& sLanguage,
                                                       const QM::Base::CTextPoint& pt) = 0;
    // The innermost call around the position: inside its parentheses (bByParens)
    // or on its name; the empty root call when none.
    virtual SFunctionCall GetFunctionCallAt(const std::wstring& sLanguage, const QM::Base::CTextPoint& pt,
                                            bool bByParens) = 0;
    // The CSS outline for the file browser: containers, imports and selectors.
    virtual void GetCssBrowserTree(CSemanticTree& target) = 0;
    // The CSS tree without rule bodies.
    virtual void GetCssTreeWithoutBodies(CSemanticTree& target) = 0;
    // Append copies of the CSS nodes (FindCssNodes) or the language's nodes
    // whose region or kind is the given one, root included, in pre-order.
    virtual void FindCssNodes(std::vector<SSemanticTreeNode>& list, const ISynRegion* pRegion, int nKind) = 0;
    virtual void FindNodes(const std::wstring& sLanguage, std::vector<SSemanticTreeNode>& list,
                           const ISynRegion* pRegion, int nKind) = 0;
    // Hold the lock across several calls (re-entrant); GetSemanticTreeUnlocked
    // is valid only while it is held. Prefer CStructuresLock below.
    virtual void Lock() = 0;
    virtual const CSemanticTree* GetSemanticTreeUnlocked(const std::wstring& sLanguage) = 0;
    // The same tree for a reader of its nodes' names, regions, data and order alone, under the
    // same lock: the positions below its top nodes may still lag the edits made since a reader
    // last needed them, which moving them now would cost a large file's window thread after
    // every parse (the keeper moves them when something reads them).
    virtual const CSemanticTree* GetSemanticTreeShapeUnlocked(const std::wstring& sLanguage)
    {
        return GetSemanticTreeUnlocked(sLanguage);
    }
    virtual void Unlock() = 0;

    // A copy of the language's pending changes (a clear record when missing),
    // stamped with the current text version.
    virtual SPendingChanges GetStructures(const std::wstring& sLanguage) = 0;
    // The language's parser declined the pass over the text of that version (kLatestTextVersion:
    // the text as it is now): the edits through it need no pass of its own.
    virtual void NoteDeclined(const std::wstring& sLanguage, TTextVersion nVersion) = 0;
    // Under a root named "root": copies (without children) of the saved CSS
    // nodes of region A or B, the first node of each name per region.
    virtual void GetCssTreeByRegions(CSemanticTree& target, const ISynRegion* pRegionA,
                                     const ISynRegion* pRegionB) = 0;
    // Follows the buffer's insertions and deletions until destroyed; null: nothing.
    virtual void ConnectToDocument(QM::Editor::IDocBuffer* pBuffer) = 0;
    // How many insertions and deletions the keeper has followed.
    virtual TTextVersion GetTextVersion() = 0;

protected:
    virtual ~ISynxStructuresKeeper() = default;
};

// Holds a keeper's lock for a scope.
class CStructuresLock
{
public:
    explicit CStructuresLock(ISynxStructuresKeeper& keeper) : m_keeper(keeper) { m_keeper.Lock(); }
    ~CStructuresLock() { m_keeper.Unlock(); }
    CStructuresLock(const CStructuresLock&) = delete;
    CStructuresLock& operator=(const CStructuresLock&) = delete;

private:
    ISynxStructuresKeeper& m_keeper;
};

} // namespace QM::SyntaxParser
