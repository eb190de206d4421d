#pragma once
// The "File" docking bar: the outline of the active document. It knows no language: each
// parser document carries one file-browser handler per language ("IFileBrowserCtrlHandler"),
// which inserts its heading and groups and says where each record of its language's tree goes.
// Entries are made only where they can be seen: the entries below a group or a record's entry
// are made when it is first opened (until then it holds one empty stand-in, so that it shows
// it can open), so that the outline of a file of any size costs what its open parts show.
// After every parse each opened entry's children are brought in step with a fresh copy of the
// records by merging sibling lists, so that the entries of unchanged records stay (with their
// expanded state); the copy is let go once the entries are in step. Where the handler can say
// which records it shows away from their parents, the copy holds only what the entries need:
// the records of the opened entries' levels, read from the keeper's own tree under its lock,
// and one record for each closed place that has any, so that a large file's update costs what
// its open parts show. The bar remembers per document which entries were open when the user
// left it.
//
// Entries know their records by a handle, never by the record's address: each entry keeps its
// own copy of its record under its handle, and a handle that is gone is a dead entry that does
// nothing.

#include "Interface/SDK/IBarWnd.h"
#include "Interface/SyntaxParser/IFileBrowserCtrl.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IContextMenu;
class IContextMenuManager;
class IDocument;
class IMainFrame;
class IView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CDefRegions;
class CFileBrowserCtrl;
class CParserComponent;
class ISynxDocument;

// One entry of the bar: a heading, a group or a record's entry.
struct SBrowserItem
{
    std::wstring sText;
    int nImage = 0;
    // The handle of the record the entry shows; 0 for headings, groups and stand-ins.
    std::uint64_t nRecord = 0;
    // The entries below it are made (it was opened once, or is a heading).
    bool bFilled = false;

    // The tree control's own insertions (which the bar never asks for) go by text.
    bool operator<(const SBrowserItem& b) const { return sText < b.sText; }
};

class CFileBrowserAdapter : public BaseAdapter<SBrowserItem>
{
public:
    void Bind(CFileBrowserCtrl* pBar) { m_pBar = pBar; }

    std::vector<std::wstring> GetColumnTexts(const SBrowserItem& value) override { return {value.sText}; }
    SBrowserItem MakeItem(std::vector<std::wstring>) override { return {}; }
    Win::HICON GetIcon(bool bExpanded, const SBrowserItem& value) override;
    void OnDblClick(const SBrowserItem& value, int nColumn) override;
    void OnContextMenu(const SBrowserItem& value, int nColumn, int x, int y) override;
    bool OnKey(iterator node, unsigned nKey) override;

private:
    CFileBrowserCtrl* m_pBar = nullptr;
};

// The one order of records, for sorting entries and for merging the copies: region identifier,
// position for records kept in text order or else the name (the same on every machine), the
// region's key, then position, end, kind and name, so that only equal records tie (a record
// whose name differs only by line breaks counts as equal). -1, 0 or 1; a missing record first.
int CompareRecords(const SSemanticTreeNode* a, const SSemanticTreeNode* b);
// Equal in name, region, start, end and kind (and kept in the same order among its siblings):
// the record the bar shows has not changed.
bool SameRecord(const SSemanticTreeNode& a, const SSemanticTreeNode& b);

class CFileBrowserCtrl : public Win::CWnd,
                         public QM::SDK::IBarWnd,
                         public IFileBrowserCtrl,
                         public boost::signals2::trackable
{
public:
    using TItems = sigtree<SBrowserItem>;
    using TControl = CscTreeCtrl<SBrowserItem, CFileBrowserAdapter>;
    using TRecords = tree<SSemanticTreeNode>;
    using TRecord = TRecords::node;

    // The regions are only remembered: they are made after the bar.
    explicit CFileBrowserCtrl(CDefRegions* pDefRegions);
    ~CFileBrowserCtrl() override;
    CFileBrowserCtrl(const CFileBrowserCtrl&) = delete;
    CFileBrowserCtrl& operator=(const CFileBrowserCtrl&) = delete;

    using Win::CWnd::Create;

    // IBarWnd. Release destroys the window only: the component owns the object.
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // IFileBrowserCtrl, for the handlers. A parent that is no live entry of the bar inserts
    // nothing (0).
    TTreeItem InsertItem(STreeInsert item) override;
    int AddImage(Win::HICON hIcon) override;

    // Follows the application's views and the parser documents from here on.
    virtual void Init(QM::SDK::IApplication* pApplication, CParserComponent* pComponent);
    // A record's entry: its text selected in the document; a heading or group opens or closes.
    virtual void GoToItem(TTreeItem hItem);
    // "Goto Include": the file the selected link entry names, opened through the navigator.
    void GoToSelectedInclude();

    // The whole outline made again for the active document.
    void Rebuild();
    // The outline brought in step with the shown document's records.
    void Update();

    // Makes the bar's context menu with its "Goto Include".
    void OnFillContextMenus(QM::SDK::IContextMenuManager* pManager);
    // A right click on the entry (the control has selected it): the menu for a link entry.
    void OnItemContextMenu(TTreeItem hItem, int x, int y);

    bool PreTranslateMessage(Win::MSG* pMsg) override;

    TItems& Items() { return m_items; }
    TControl& Control() { return m_control; }
    const std::wstring& GetDocumentPath() const { return m_sDocumentPath; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }
    // The record an entry shows; null for headings, groups and dead entries.
    const SSemanticTreeNode* RecordOf(TTreeItem hItem) const;
    // Whether the entry shows a record of one of the link kinds.
    bool IsLinkItem(TTreeItem hItem) const;
    // The entry of the record with that handle, or 0.
    TTreeItem ItemOfRecord(std::uint64_t nHandle) const;
    // The selected entry, or 0.
    TTreeItem GetSelectedItem() const;
    Win::HICON GetImage(int nImage) const;
    // The records the bar keeps (one per entry made for a record).
    std::size_t GetRecordCount() const { return m_rows.size(); }
    // The entries made, stand-ins included.
    std::size_t GetEntryCount() const { return m_live.size(); }
    // An empty entry that stands for the children of a closed entry not made yet.
    static bool IsStandIn(const SBrowserItem& item) { return !item.nRecord && item.sText.empty(); }

    static TTreeItem HandleOf(TItems::iterator it) { return reinterpret_cast<TTreeItem>(it.node); }

protected:
    void OnSetFocus(Win::CWnd* pOldWnd) override;
    // Shown again after a time unseen: the outline is made for the document in front.
    void OnShowWindow(bool bShow, Win::UINT nStatus) override;

private:
    struct SSavedState
    {
        // (name, kind) of each open record entry.
        std::set<std::pair<std::wstring, const ISynRegion*>> records;
        // (group text, heading text) of each open group.
        std::vector<std::pair<std::wstring, std::wstring>> groups;
    };
    // An entry made for a record, with the bar's copy of the record.
    struct SRow
    {
        TTreeItem hItem = 0;
        SSemanticTreeNode record;
    };
    // A fresh copy of one language's records and where each record goes: under an entry of the
    // bar (a group) or under another record (its Placed handle).
    struct SPlaced
    {
        TRecord* pNode = nullptr;
        std::wstring sText;
        int nImage = 0;
    };
    struct SPass
    {
        std::unique_ptr<TRecords> pTree;
        std::vector<SPlaced> aPlaced;
        // Place -> the records placed there, in record order.
        std::unordered_map<TTreeItem, std::vector<std::size_t>> below;
    };
    using THandlers = std::vector<std::shared_ptr<IFileBrowserCtrlHandler>>;
    using TAnyDepth = std::vector<std::pair<const ISynRegion*, TTreeItem>>;
    // The walk over the keeper's tree that makes a pass of the needed records only.
    struct SNarrowPass;

    // The document the bar is to show and its handlers; false (nothing changed) when there is
    // none or it cannot be found.
    bool FindActive(QM::SDK::IDocument*& pDocument, std::shared_ptr<ISynxDocument>& pSynx);
    // The active parser document when it is the one the bar shows; null otherwise.
    std::shared_ptr<ISynxDocument> ShownDocument();
    static THandlers HandlersOf(ISynxDocument& document);
    // The copy of one language's records by its handler's rule, every level in record order.
    std::unique_ptr<TRecords> BuildTree(IFileBrowserCtrlHandler& handler, ISynxDocument& document);
    // The handler's records, each with its place; false when the copy has fewer than two.
    bool MakePass(IFileBrowserCtrlHandler& handler, ISynxDocument& document, SPass& pass);
    // The same with only the records the entries need: those placed below opened entries, the
    // first of each closed place, and those the handler shows at any depth while their group
    // needs them.
    bool MakeNarrowPass(IFileBrowserCtrlHandler& handler, ISynxDocument& document, const TAnyDepth& aAnyDepth,
                        SPass& pass);
    static void SortPlaced(SPass& pass);
    // The place that stands for a fresh record as a parent, for the handlers.
    static TTreeItem Placed(const TRecord* pNode) { return reinterpret_cast<TTreeItem>(pNode) | 1; }
    // Brings the entries below an opened entry in line with the records of the place; a closed
    // entry not opened yet only shows whether it has any.
    void Reconcile(TItems::iterator row, TTreeItem hPlace, SPass& pass);
    TItems::iterator MakeRow(TItems::iterator parent, const SPlaced& placed);
    void SetStandIn(TItems::iterator row, bool bNeeded);
    // An entry about to open for the first time: the entries of its children are made.
    void OnExpanding(TItems::iterator row, int nColumn, int nMode);
    void Fill(TItems::iterator row);
    // The handler whose heading the entry is under, or -1.
    int HandlerOf(TItems::iterator row) const;
    void DeleteItem(TItems::iterator it);
    void DeleteAllItems();
    // The entries with new records among their children, put in record order.
    void SortTouched();
    // False when they were in order already.
    bool SortChildren(TItems::iterator parent);
    void SortRecords(TRecords& records);
    void SaveState();
    void Clear();
    // The keeper's record of the edits the handler's language has still to read (a clear one
    // without a keeper or parser), with the version of the last that erased its records.
    static SPendingChanges PendingOf(IFileBrowserCtrlHandler& handler, ISynxDocument& document);
    // True, with the outline let go, while nobody can see the bar.
    bool Dormant();
    void Repaint();
    TItems::iterator It(TTreeItem h) const;
    bool IsLive(TTreeItem h) const { return h && m_live.count(h) != 0; }
    const SSemanticTreeNode* RecordOfHandle(std::uint64_t nHandle) const;

    void OnViewCreated(QM::SDK::IView* pView);
    void OnFrameActivated(QM::SDK::IChildFrame* pFrame);
    void OnDocumentCreated(std::shared_ptr<ISynxDocument> pDocument);
    void OnDocumentParsed(ISynxDocument* pDocument);
    void OnDocumentClosing(QM::SDK::IDocument* pHost);
    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);

    TItems m_items;
    TControl m_control;
    std::vector<Win::HICON> m_aImages;
    CDefRegions* m_pDefRegions;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CParserComponent* m_pComponent = nullptr;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    std::wstring m_sDocumentPath;
    // The number of handlers whose outline is shown (0 for none).
    std::size_t m_nShown = 0;
    std::vector<ISynRegion*> m_aLinkKinds;
    std::vector<TTreeItem> m_aHeadings;
    // The handler of each heading.
    std::vector<std::size_t> m_aHeadingHandlers;
    // For each heading, the version of the last erasure of records its entries have followed.
    std::vector<TTextVersion> m_aHeadingErasures;
    std::map<std::wstring, SSavedState> m_mapSavedStates;
    // While a rebuild makes entries: the records to open again, and the entries to open.
    std::set<std::pair<std::wstring, const ISynRegion*>> m_openAgain;
    std::vector<TTreeItem> m_aToOpen;
    // Handle -> the entry and its record.
    std::unordered_map<std::uint64_t, SRow> m_rows;
    std::uint64_t m_nLastHandle = 0;
    // Every entry of the bar, so that a handle from outside is checked before it is used.
    std::unordered_set<TTreeItem> m_live;
    // Entries whose children gained records since the last sort.
    std::unordered_set<TTreeItem> m_touched;
    // The outline was let go unseen and is to be made when the bar shows.
    bool m_bStale = true;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace QM::SyntaxParser
