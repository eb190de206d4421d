#pragma once
// The structures keeper of one parser document. The semantic parsers store
// their results here from the parsing thread; the user-interface thread moves
// the saved positions with every edit and reads copies. One re-entrant lock
// guards everything; a long copy out of it lets the lock go whenever another
// thread waits.

#include "Interface/SyntaxParser/IBracketTreeLender.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/SynxStructures/CodeArea.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace QM::SyntaxParser
{

class CDefRegions;

// A re-entrant lock that tells its holder whether another thread waits for it, so that a copy
// of a large tree can step aside for a keystroke and go on where it was.
class CKeeperLock
{
public:
    void lock()
    {
        if (!m_mutex.try_lock())
        {
            m_nWaiting.fetch_add(1, std::memory_order_relaxed);
            m_mutex.lock();
            m_nWaiting.fetch_sub(1, std::memory_order_relaxed);
        }
        ++m_nDepth;
    }
    void unlock()
    {
        --m_nDepth;
        m_mutex.unlock();
    }
    // Whether another thread waits and letting go once frees the lock (it is held once).
    bool Wanted() const { return m_nDepth == 1 && m_nWaiting.load(std::memory_order_relaxed) > 0; }
    // Lets the threads waiting now have the lock, then takes it again.
    void StepAside();
    // Whether the holder holds it once (letting go once frees it).
    bool HeldOnce() const { return m_nDepth == 1; }

private:
    std::recursive_mutex m_mutex;
    std::atomic<int> m_nWaiting = 0;
    // How often the holder holds it: read and changed only by the holder.
    int m_nDepth = 0;
};

struct SLanguageStructures
{
    SLanguageStructures();

    CSemanticTree m_SemanticTree;
    CBracketTree m_BracketTree;
    CFunctionsTree m_FunctionsTree;
    SPendingChanges m_Pending;
    CCodeArea m_CodeArea;
};

class CSynxStructuresKeeper : public ISynxStructuresKeeper, public IBracketTreeLender
{
public:
    // The CSS regions the browser filters use come from the table; without one
    // those filters keep only selectors.
    explicit CSynxStructuresKeeper(CDefRegions* pRegions = nullptr);
    ~CSynxStructuresKeeper() override;
    CSynxStructuresKeeper(const CSynxStructuresKeeper&) = delete;
    CSynxStructuresKeeper& operator=(const CSynxStructuresKeeper&) = delete;

    void AddLanguage(const std::wstring& sLanguage) override;
    void SetSemanticTree(const std::wstring& sLanguage, const CSemanticTree& tree,
                         TTextVersion nVersion = kLatestTextVersion) override;
    void MergeSemanticTree(const std::wstring& sLanguage, const CSemanticTree& tree, int nFromX, int nFromY,
                           int nToX, int nToY, TTextVersion nVersion = kLatestTextVersion) override;
    void SetFunctionsTree(const std::wstring& sLanguage, const CFunctionsTree& tree,
                          TTextVersion nVersion = kLatestTextVersion) override;
    void MergeFunctionsTree(const std::wstring& sLanguage, const CFunctionsTree& tree, int nFromX, int nFromY,
                            int nToX, int nToY, TTextVersion nVersion = kLatestTextVersion) override;
    // Without a copy: a file's tree and calls are not copied and freed again.
    void TakeSemanticTree(const std::wstring& sLanguage, CSemanticTree& tree,
                          TTextVersion nVersion = kLatestTextVersion) override;
    void TakeFunctionsTree(const std::wstring& sLanguage, CFunctionsTree& tree,
                           TTextVersion nVersion = kLatestTextVersion) override;
    void SetCodeArea(const std::wstring& sLanguage, ICodeArea& area,
                     TTextVersion nVersion = kLatestTextVersion) override;
    void TakeCodeArea(const std::wstring& sLanguage, ICodeArea& area,
                      TTextVersion nVersion = kLatestTextVersion) override;
    // The lines from *pnFirst up to *pnEnd (one past the last) where a stored code area's
    // ranges began or ended otherwise than the ones they replaced, since the last call; false
    // when none did. The views paint an area's background from the keeper, not from the text's
    // colours: whoever shows the text repaints these lines once the pass is told.
    bool TakeAreaChangedLines(int* pnFirst, int* pnEnd);
    void SetBracketTree(const std::wstring& sLanguage, const CBracketTree& tree,
                        TTextVersion nVersion = kLatestTextVersion) override;
    void MergeBracketTree(const std::wstring& sLanguage, const CBracketTree& tree, int nFromX, int nFromY,
                          int nToX, int nToY, TTextVersion nVersion = kLatestTextVersion) override;
    void TakeBracketTree(const std::wstring& sLanguage, CBracketTree& tree,
                         TTextVersion nVersion = kLatestTextVersion) override;
    void GetSemanticTree(const std::wstring& sLanguage, CSemanticTree& target) override;
    void GetBracketTree(const std::wstring& sLanguage, CBracketTree& target) override;
    std::vector<SBracketKeeper> GetUnclosedBrackets(const std::wstring& sLanguage) override;
    void GetFunctionsTree(const std::wstring& sLanguage, CFunctionsTree& target) override;
    std::unique_ptr<ICodeArea> GetCodeAreaAt(int x, int y) override;
    std::unique_ptr<ICodeArea> GetCodeArea(const std::wstring& sLanguage) override;
    std::wstring GetLanguageAt(int x, int y) override;
    std::vector<std::wstring> GetLanguages() override;
    void OnTextChanged(const SChangedRange& change) override;
    SBracketKeeper GetBracketAt(const std::wstring& sLanguage, const QM::Base::CTextPoint& pt) override;
    std::vector<SSemanticTreeNode> GetSemanticPath(const std::wstring& sLanguage,
                                                   const QM::Base::CTextPoint& pt) override;
    std::vector<SSemanticTreeNode> GetChildNodes(const std::wstring& sLanguage, const SSemanticTreeNode& node,
                                                 const QM::Base::CTextPoint& pt) override;
    std::vector<SBracketKeeper> GetBracketPath(const std::wstring& sLanguage,
                                               const QM::Base::CTextPoint& pt) override;
    SFunctionCall GetFunctionCallAt(const std::wstring& sLanguage, const QM::Base::CTextPoint& pt,
                                    bool bByParens) override;
    void GetCssBrowserTree(CSemanticTree& target) override;
    void GetCssTreeWithoutBodies(CSemanticTree& target) override;
    void FindCssNodes(std::vector<SSemanticTreeNode>& list, const ISynRegion* pRegion, int nKind) override;
    void FindNodes(const std::wstring& sLanguage, std::vector<SSemanticTreeNode>& list,
                   const ISynRegion* pRegion, int nKind) override;
    void Lock() override;
    const CSemanticTree* GetSemanticTreeUnlocked(const std::wstring& sLanguage) override;
    const CSemanticTree* GetSemanticTreeShapeUnlocked(const std::wstring& sLanguage) override;
    // IBracketTreeLender
    const CBracketTree* GetBracketTreeUnlocked(const std::wstring& sLanguage) override;
    const CBracketTree* GetBracketTreeOwing(const std::wstring& sLanguage) override;
    std::uint64_t GetStoreCount() override;
    void Unlock() override;
    SPendingChanges GetStructures(const std::wstring& sLanguage) override;
    void NoteDeclined(const std::wstring& sLanguage, TTextVersion nVersion) override;
    void GetCssTreeByRegions(CSemanticTree& target, const ISynRegion* pRegionA,
                             const ISynRegion* pRegionB) override;
    void ConnectToDocument(QM::Editor::IDocBuffer* pBuffer) override;
    TTextVersion GetTextVersion() override;

    // The buffer's handlers: text b..e was inserted, or is about to be deleted.
    void OnTextInserted(const QM::Base::CTextPoint& b, const QM::Base::CTextPoint& e);
    void OnTextDeleting(const QM::Base::CTextPoint& b, const QM::Base::CTextPoint& e);

private:
    // One followed edit, kept until every tree has been stored past it.
    struct SEdit
    {
        TTextVersion nVersion;
        QM::Base::CTextPoint b, e;
        bool bInsert;
    };
    struct SEntry
    {
        SLanguageStructures s;
        // The versions the stored trees were made from (semantic, bracket, functions).
        TTextVersion aStored[3] = {0, 0, 0};
        std::vector<SEdit> aEdits;
        // The last text version the language's parser declined (SPendingChanges).
        TTextVersion nDeclinedThrough = 0;
        // The last text version whose edit erased records of the semantic tree (SPendingChanges).
        TTextVersion nRecordsErasedAt = 0;
        // Whether the stored trees were made on the keeper's own thread or on a pass's (see
        // StoreCopy).
        bool aMadeAtHome[3] = {true, true, true};
    };
    struct SConnections;

    SEntry* Find(const std::wstring& sLanguage);
    // The trees of a language.
    enum class ETree
    {
        Members,
        Brackets,
        Calls,
    };
    // The same, the tree named owing no lines (see CCacheTree::DeferLineMoves): for whatever reads
    // its nodes otherwise than through the line index's lookups.
    SEntry* FindSettled(const std::wstring& sLanguage, ETree eTree);
    // The language whose code area holds the position (see GetLanguageAt); null when none does.
    const std::pair<const std::wstring, SEntry>* HolderAt(int x, int y) const;
    void ApplyEdit(SEntry& entry, const SEdit& edit, bool bLog);
    static SChangedRange ChangeOf(const SEdit& edit);
    void NotePending(SEntry& entry, const SEdit& edit);
    // Applies to a stored result the edits it has not seen; moves [from, to] along.
    template <class TTree>
    void Replay(const SEntry& entry, TTree& tree, TTextVersion nVersion, QM::Base::CTextPoint* pFrom,
                QM::Base::CTextPoint* pTo) const;
    void Stored(SEntry& entry, int nTree, TTextVersion nVersion);
    // Saves a whole result, or merges one over [*pFrom, *pTo].
    template <class TTree>
    void Store(const std::wstring& sLanguage, const TTree& tree, TTextVersion nVersion,
               const QM::Base::CTextPoint* pFrom, const QM::Base::CTextPoint* pTo);
    // Saves a whole result, taking its nodes (tree is left as a new one is).
    template <class TTree> void StoreTaken(const std::wstring& sLanguage, TTree& tree, TTextVersion nVersion);
    // Store's work on the result's own copy, which it uses up: copy is left with the nodes it
    // replaced, and true when those were made on the other side (the keeper's own thread, or a
    // pass's).
    template <class TTree>
    bool StoreCopy(const std::wstring& sLanguage, TTree& copy, TTextVersion nVersion,
                   const QM::Base::CTextPoint* pFrom, const QM::Base::CTextPoint* pTo);
    // SetCodeArea's work; with bTake the area's ranges are taken and it gets the ones they replace,
    // emptied, for their room.
    void StoreCodeArea(const std::wstring& sLanguage, ICodeArea& area, TTextVersion nVersion, bool bTake);
    // A copy of the code area fnFind gives under the lock; an empty one when it gives none.
    template <class TFind> std::unique_ptr<ICodeArea> CopyCodeArea(const TFind& fnFind);
    void CopyCssTree(CSemanticTree& target, const std::function<bool(const SSemanticTreeNode&)>& Qualifies);
    // Replaces target's nodes by a copy of a stored tree; false, and target untouched, when the
    // language has no entry.
    template <class TTree> bool CopyOut(const std::wstring& sLanguage, TTree& target);

    CKeeperLock m_lock;
    // The thread the keeper was made on (the document's).
    const std::thread::id m_home = std::this_thread::get_id();
    // The copies under way (CopyOut), and the signal that the last one ended: a tree stored while
    // one steps aside waits for it (see StoreCopy).
    int m_nCopying = 0;
    int m_nStoresWaiting = 0;
    std::condition_variable_any m_copyEnded;
    // Grows with every stored result and every entry made anew: a copy that stepped aside
    // tells by it whether the tree it copies is still the one it began with.
    std::uint64_t m_nStores = 0;
    std::map<std::wstring, SEntry> m_entries;
    // Changed under the lock; read without it where the change is told.
    std::atomic<TTextVersion> m_nVersion = 0;
    // The text version when OnTextChanged last came: the code areas move with each followed edit,
    // as the trees do, and with a change only when no edit was followed since.
    std::atomic<TTextVersion> m_nVersionHeard = 0;
    CDefRegions* m_pRegions;
    std::unique_ptr<SConnections> m_pConnections;
    // The lines whose area background changed, not yet taken (TakeAreaChangedLines); none while
    // the end is not past the first.
    int m_nAreaFirst = 0;
    int m_nAreaEnd = 0;
    // The pairs a lookup by line found, kept to spare an allocation per caret move.
    std::vector<CBracketTree::iterator> m_aNear;
};

} // namespace QM::SyntaxParser
