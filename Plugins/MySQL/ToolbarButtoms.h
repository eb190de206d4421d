#pragma once
// The commands on the toolbars and context menus of the table views and on the frame toolbar of
// table documents (the class names end in "Buttom"; stored hot-key settings and plug-ins know
// them by these names). Each implements QM::SDK::ICommand itself: a caption, a bitmap of the
// plug-in, what Execute does and when UpdateUI enables or checks it. They answer empty command
// names and categories, and their owner frame is the child frame they were made for, so the
// host withdraws them with it.
//
// Three targets, given when a command is made: the host's data grid, the document (a table
// document or a query document, seen as ISQLDocument) or the query window's controller.
// A command whose target is missing does nothing; UpdateUI never lets an exception out.

#include "Interface/SDK/ICommand.h"
#include "Win/Gui/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IDocument;
class IGridControl;
} // namespace QM::SDK

namespace DbDesk
{

class ISQLDocument;
class ISQLResultPaging;
class CSQLTableDocument;
class CSQLTableView;

// The query window's controller pages its result as the documents do (ISQLResultPaging).
using ISQLQueryController = ISQLResultPaging;

// The bitmaps of the commands, resources of the plug-in (16 x 16 on the mask colour below).
namespace ButtomBitmap
{
inline constexpr int kNone = -1, kNewField = 1004, kCompile = 1005, kRemove = 1015, kFirstRecord = 1020,
                     kPriorPage = 1021, kPriorRecord = 1022, kLastRecord = 1023, kNextRecord = 1024,
                     kNextPage = 1025, kInsertRecord = 1026, kDeleteRecord = 1027, kEditRecord = 1028,
                     kPostEdit = 1029, kCancelEdit = 1030, kExecute = 1032, kStop = 1033, kFields = 1041,
                     kData = 1042, kStartLimit = 1049, kPriorLimit = 1050, kNextLimit = 1051,
                     kEndLimit = 1052, kCopy = 1054, kRefresh = 11050;
} // namespace ButtomBitmap
// RGB(200, 208, 212): the colour the bitmaps are drawn transparent in.
inline constexpr int kButtomMaskColor = 0x00D4D0C8;

class CToolbarButtom : public QM::SDK::ICommand
{
public:
    CToolbarButtom(QM::SDK::IApplication* pApplication, QM::SDK::IChildFrame* pChildFrame,
                   QM::SDK::IDocument* pDocument, const std::wstring& sCaption);

    void Release() override { delete this; }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aDefaultHotKeys; }
    std::wstring GetCaption() override { return m_sCaption; }
    Win::HICON GetImageResourceId() override { return nullptr; }
    Win::CBitmap* GetIcon() override { return nullptr; }
    void Execute(int) override {}
    void UpdateUI(Win::CCmdUI*) override {}
    std::wstring GetCommandName() override { return {}; }
    std::wstring GetCategory() override { return {}; }
    std::intptr_t GetOwnerFrame() override { return reinterpret_cast<std::intptr_t>(m_pChildFrame); }
    int GetExtraData() override { return -1; }
    int SetId(int nId) override { return m_nCommandId = nId; }
    int GetId() override { return m_nCommandId; }

protected:
    // The document as a table document, or as any document of the plug-in; null otherwise.
    CSQLTableDocument* TableDocument() const;
    ISQLDocument* SqlDocument() const;
    // The table document's structure view while it is the shown face; null otherwise.
    CSQLTableView* StructureView() const;

    std::wstring m_sCaption;
    int m_nCommandId = 0;
    QM::SDK::IDocument* m_pDocument;
    QM::SDK::IApplication* m_pApplication;
    QM::SDK::IChildFrame* m_pChildFrame;
    std::vector<QM::SDK::SHotKey> m_aDefaultHotKeys;
};

// A command with a bitmap of the plug-in; kNone for none. Without a subclass: "New Field...".
class CBitmapImplButtom : public CToolbarButtom
{
public:
    CBitmapImplButtom(QM::SDK::IApplication* pApplication, QM::SDK::IChildFrame* pChildFrame,
                      QM::SDK::IDocument* pDocument, const std::wstring& sCaption, int nBitmapId);

    // Loaded at the first request; null for kNone or a bitmap the plug-in lacks.
    Win::CBitmap* GetIcon() override;
    int GetExtraData() override { return kButtomMaskColor; }
    // The table document's NewField; always enabled.
    void Execute(int) override;

protected:
    int m_nBitmapId;
    std::unique_ptr<Win::CBitmap> m_pBitmap;
    bool m_bBitmapTried = false;
};

// Refresh: the tree bar refreshes its selected node. Enabled for a table document without
// uncompiled structure changes.
class CRefreshButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

// The commands over the data grid (and, in the query window, its controller).
class CGridButtomBase : public CBitmapImplButtom
{
public:
    CGridButtomBase(QM::SDK::IApplication* pApplication, QM::SDK::IGridControl* pGrid,
                    QM::SDK::IChildFrame* pChildFrame, QM::SDK::IDocument* pDocument, const std::wstring& sCaption,
                    int nBitmapId);
    CGridButtomBase(QM::SDK::IApplication* pApplication, ISQLQueryController* pSqlController,
                    QM::SDK::IGridControl* pGrid, QM::SDK::IChildFrame* pChildFrame, QM::SDK::IDocument* pDocument,
                    const std::wstring& sCaption, int nBitmapId);

    // The grid's state the enable rules read; the grid's own failure leaves the command as it
    // was.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

protected:
    struct SGridState
    {
        int nRow = -1;
        int nRows = 0;
        bool bEditing = false;
    };
    // Whether the command is enabled in that state of the grid; true unless a class says.
    virtual bool IsEnabled(const SGridState&) { return true; }
    // What the limit commands page: the document when it is a plug-in document, else the
    // controller; null without either.
    ISQLResultPaging* LimitTarget() const;
    // The limit state of the controller, else of the document (all 0 without either).
    void LimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal) const;
    // The page is not the first; rows follow it, or their number is not known yet.
    bool CanPageBack() const;
    bool CanPageOn() const;

    QM::SDK::IGridControl* m_pGrid;
    ISQLQueryController* m_pSqlController = nullptr;
};

#define QM_GRID_BUTTOM(Name)                                                                                 \
    class Name : public CGridButtomBase                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        using CGridButtomBase::CGridButtomBase;                                                              \
        void Execute(int) override;                                                                          \
                                                                                                             \
    protected:                                                                                               \
        bool IsEnabled(const SGridState& state) override;                                                    \
    }
// Record moves: back while the current row is past the first, on while a row follows it.
QM_GRID_BUTTOM(CFirstRecordButtom);
QM_GRID_BUTTOM(CPriorPageButtom);
QM_GRID_BUTTOM(CPriorRecordButtom);
QM_GRID_BUTTOM(CNextRecordButtom);
QM_GRID_BUTTOM(CNextPageButtom);
QM_GRID_BUTTOM(CLastRecordButtom);
// Row edits: insert always; delete with a current row; edit while none is open, post and
// cancel while one is.
QM_GRID_BUTTOM(CAddRecordButtom);
QM_GRID_BUTTOM(CDeleteRecordButtom);
QM_GRID_BUTTOM(CEditRecordButtom);
QM_GRID_BUTTOM(CPostEditButtom);
QM_GRID_BUTTOM(CCancelEditButtom);
// The grid's selected cells to the clipboard, while cells are selected.
QM_GRID_BUTTOM(CCopyDataButtom);
// The limit moves: back while the page is not the first, on while rows follow it or their
// number is not known yet.
QM_GRID_BUTTOM(CStartLimitButtom);
QM_GRID_BUTTOM(CPrevLimitButtom);
QM_GRID_BUTTOM(CNextLimitButtom);
QM_GRID_BUTTOM(CEndLimitButtom);
#undef QM_GRID_BUTTOM

// Runs the query window's text (the controller's, else the document's); Alt+F9.
class CExecuteButtom : public CGridButtomBase
{
public:
    template <class... TArgs> explicit CExecuteButtom(TArgs&&... args) : CGridButtomBase(std::forward<TArgs>(args)...)
    {
        m_aDefaultHotKeys = {{0x78 /* VK_F9 */, QM::SDK::kHotKeyAlt}};
    }
    void Execute(int) override;
};

// Edit...: the table document's focused field, while it can edit one.
class CEditFieldButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

// Compile: creates a table made in the client on the server, while it has not been.
class CCompeteButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

// Remove: the selected fields of the structure view, from the last one up, after one question.
class CRemoveButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

// Copy: the selected rows of the structure view as text.
class CCopyFieldButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

// The "Fields" and "Data" switches of the "SQL Table Toolbar": checked while their face shows.
class CFieldToolbarButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

class CDataToolbarButtom : public CBitmapImplButtom
{
public:
    using CBitmapImplButtom::CBitmapImplButtom;
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

} // namespace DbDesk
