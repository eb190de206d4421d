// The export wizards' sheet and pages.
#include "Plugins/MySQL/ExportWizard.h"

#include "Interface/Base/Exception.h"
#include "Kit/ListCtrl.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Win/File.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>

namespace DbDesk
{

namespace
{

constexpr int kPageWidth = 500, kPageHeight = 250;
constexpr Win::UINT kEnabledImages = 1003, kDisabledImages = 11046, kBannerBitmap = 1039;
constexpr int kListTableImage = 0, kListFieldImage = 1;

const wchar_t kDatabaseTitle[] = L"Extract Database Wizard";
const wchar_t kDataTitle[] = L"Export Data Wizard";
// "Seleсt" with the Cyrillic es (U+0441), as the resource texts have it.
#define QM_SELECT L"Sele\u0441t"

Win::RECT Rc(int x, int y, int cx, int cy)
{
    return Win::RECT{x, y, x + cx, y + cy};
}

// A setting of three values as a group of radio buttons, one under the other.
struct SChoice
{
    Win::UINT nID;
    const wchar_t* pszText;
};
using Choices = SChoice[3];

void AddChoices(Win::CDialog& page, const Choices& aChoices, int nValue)
{
    for (int i = 0; i < 3; ++i)
        page.AddButton(aChoices[i].nID, aChoices[i].pszText, Rc(24, 20 + 32 * i, 440, 24),
                       Win::BS_AUTORADIOBUTTON | (i == 0 ? Win::WS_GROUP : 0));
    page.CheckDlgButton(aChoices[std::clamp(nValue, 0, 2)].nID, 1);
}

int CheckedChoice(const Win::CDialog& page, const Choices& aChoices)
{
    for (int i = 0; i < 3; ++i)
        if (page.IsDlgButtonChecked(aChoices[i].nID))
            return i;
    return 0;
}

std::vector<std::wstring> TableNames(const CSQLDatabase& database)
{
    std::vector<std::wstring> a;
    for (const CSQLTable* pTable : database.GetTables())
        a.push_back(pTable->GetName());
    return a;
}

} // namespace

std::wstring ExportLabel(const CSQLConnection& connection)
{
    return connection.m_info.GetDisplayName() + L":" + connection.m_info.Database;
}

// CBaseExportPage ---------------------------------------------------------------------------------

CBaseExportPage::CBaseExportPage(Win::UINT nResource, const std::wstring& sTitle, const std::wstring& sHeader,
                                 CExportMng* pSettings)
    : Win::CPropertyPage(sTitle, kPageWidth, kPageHeight), m_pSettings(pSettings), m_nResource(nResource)
{
    SetHeaderSubTitle(sHeader);
}

CExportSheet* CBaseExportPage::Sheet() const
{
    return static_cast<CExportSheet*>(GetSheet());
}

bool CBaseExportPage::OnSetActive()
{
    if (m_bLastPage || RunsExport())
        GetSheet()->SetWizardButtons(Win::PSWIZB_BACK | Win::PSWIZB_FINISH);
    else if (GetSheet()->GetPageIndex(this) == 0)
        GetSheet()->SetWizardButtons(Win::PSWIZB_NEXT);
    else
        GetSheet()->SetWizardButtons(Win::PSWIZB_BACK | Win::PSWIZB_NEXT);
    return true;
}

bool CBaseExportPage::OnKillActive()
{
    Store();
    Sheet()->OnPageLeft(this);
    GetSheet()->SetWizardButtons(Win::PSWIZB_BACK | Win::PSWIZB_NEXT);
    return true;
}

bool CBaseExportPage::OnWizardFinish()
{
    Store();
    if (!RunsExport())
        return false;
    bool bCloseWizard = true;
    m_pSettings->Start(bCloseWizard);
    return bCloseWizard;
}

// CBaseMovingExportPage ------------------------------------------------------------------------

CBaseMovingExportPage::CBaseMovingExportPage(Win::UINT nResource, const std::wstring& sTitle,
                                             const std::wstring& sHeader, const std::wstring& sAllText,
                                             CExportMng* pSettings, int CSQLScriptCreator::*pAll,
                                             std::vector<std::wstring> CSQLScriptCreator::*pSelected)
    : CBaseExportPage(nResource, sTitle, sHeader, pSettings), m_sAllText(sAllText), m_pAllSetting(pAll),
      m_pSelectedSetting(pSelected)
{
}

CBaseMovingExportPage::~CBaseMovingExportPage() = default;

bool CBaseMovingExportPage::OnInitDialog()
{
    AddButton(kAll, m_sAllText, Rc(12, 8, 400, 22), Win::BS_AUTOCHECKBOX);
    CheckDlgButton(kAll, GetAllCheck() ? 1 : 0);
    // The images are loaded once for the page, whenever its window is made again.
    if (!m_enabledImages.IsCreated() && m_enabledImages.Create(16, 16, Win::ILC_COLORDDB | Win::ILC_MASK, 7, 1))
    {
        Win::CBitmap strip;
        if (strip.LoadBitmap(kEnabledImages, L"MySQL"))
            m_enabledImages.Add(&strip, Win::COLORREF(0));
    }
    if (!m_disabledImages.IsCreated() && m_disabledImages.Create(16, 16, Win::ILC_COLORDDB | Win::ILC_MASK, 7, 1))
    {
        Win::CBitmap strip;
        if (strip.LoadBitmap(kDisabledImages, L"MySQL"))
            m_disabledImages.Add(&strip, Win::COLORREF(0));
    }
    auto makeList = [this](Win::UINT nID, const Win::RECT& rc, const wchar_t* pszCaption)
    {
        auto pList = std::make_unique<Kit::CListCtrl>();
        if (!pList->CreateList(this, nID, rc,
                              Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Kit::LVS_REPORT | Kit::LVS_SHOWSELALWAYS))
            return static_cast<Kit::CListCtrl*>(nullptr);
        pList->InsertColumn(0, pszCaption, 200);
        // Sized to the header: the whole width of the list.
        pList->SetColumnWidth(0, rc.right - rc.left - 4);
        return static_cast<Kit::CListCtrl*>(KeepControl(std::move(pList)));
    };
    m_pAvailable = makeList(kAvailable, Rc(12, 34, 200, 206), L"Available");
    m_pSelected = makeList(kSelected, Rc(288, 34, 200, 206), L"Selected");
    AddButton(kMoveRight, L">", Rc(226, 60, 48, 26));
    AddButton(kMoveLeft, L"<", Rc(226, 92, 48, 26));
    AddButton(kMoveAllRight, L">>", Rc(226, 140, 48, 26));
    AddButton(kMoveAllLeft, L"<<", Rc(226, 172, 48, 26));
    FillLists();
    UpdateControls();
    return true;
}

void CBaseMovingExportPage::FirstShow()
{
    m_aAvailable.clear();
    m_aSelected.clear();
    bool bFailed = false;
    CSQLDatabase* pDatabase = Sheet()->FindSourceDatabase(bFailed);
    m_bNoSource = pDatabase == nullptr;
    if (!pDatabase)
        return;
    if (m_pSettings->m_sTable.empty())
    {
        m_aAvailable = TableNames(*pDatabase);
        m_nImage = kListTableImage;
        return;
    }
    m_nImage = kListFieldImage;
    CSQLTable* pTable = pDatabase->FindTable(m_pSettings->m_sTable);
    try
    {
        if (pTable && pTable->FetchColumns())
            for (int i = 0; i < pTable->GetStructureCount(); ++i)
                m_aAvailable.push_back(pTable->GetStructureColumn(i)->m_sName);
    }
    catch (const QM::Base::CException& e)
    {
        Win::MessageBox(this, e.GetMessage(), L"SQL Error", Win::MB_OK | Win::MB_ICONERROR);
    }
    m_bNoSource = pTable == nullptr;
}

bool CBaseMovingExportPage::OnSetActive()
{
    if (!m_bShown)
    {
        m_bShown = true;
        FirstShow();
        CheckDlgButton(kAll, GetAllCheck() ? 1 : 0);
        FillLists();
    }
    UpdateControls();
    return true;
}

bool CBaseMovingExportPage::OnKillActive()
{
    return CBaseExportPage::OnKillActive();
}

void CBaseMovingExportPage::Store()
{
    SetAllCheck(IsDlgButtonChecked(kAll) ? 1 : 0);
    m_pSettings->*m_pSelectedSetting = m_aSelected;
}

void CBaseMovingExportPage::FillLists()
{
    Win::CImageList* pImages = GetAllCheck() ? &m_disabledImages : &m_enabledImages;
    for (auto [pList, pItems] : {std::pair{m_pAvailable, &m_aAvailable}, std::pair{m_pSelected, &m_aSelected}})
    {
        if (!pList)
            continue;
        pList->SetRedraw(false);
        pList->DeleteAllItems();
        pList->SetImageList(pImages);
        for (const std::wstring& s : *pItems)
            pList->InsertItem(pList->GetItemCount(), s, m_nImage);
        pList->SetRedraw(true);
    }
}

void CBaseMovingExportPage::UpdateControls()
{
    const bool bAll = GetAllCheck() != 0;
    for (Win::UINT nID : {kAvailable, kSelected, kMoveRight, kMoveLeft})
        if (Win::CWnd* p = GetDlgItem(nID))
            p->EnableWindow(!bAll);
    if (Win::CWnd* p = GetDlgItem(kMoveAllLeft))
        p->EnableWindow(!bAll && !m_aSelected.empty());
    if (Win::CWnd* p = GetDlgItem(kMoveAllRight))
        p->EnableWindow(!bAll && !m_aAvailable.empty());
    Win::CImageList* pImages = bAll ? &m_disabledImages : &m_enabledImages;
    for (Kit::CListCtrl* pList : {m_pAvailable, m_pSelected})
        if (pList)
        {
            pList->SetImageList(pImages);
            pList->Invalidate();
        }
    UpdateButtons();
}

void CBaseMovingExportPage::UpdateButtons()
{
    if (!GetSheet() || GetSheet()->GetActivePage() != this)
        return;
    const bool bGoOn = !m_bNoSource && (GetAllCheck() != 0 || !m_aSelected.empty());
    Win::DWORD dw = Win::PSWIZB_BACK;
    if (bGoOn)
        dw |= m_bLastPage ? Win::PSWIZB_FINISH : Win::PSWIZB_NEXT;
    GetSheet()->SetWizardButtons(dw);
}

void CBaseMovingExportPage::Move(bool bToSelected, bool bAll)
{
    Kit::CListCtrl* pFrom = bToSelected ? m_pAvailable : m_pSelected;
    std::vector<std::wstring>& from = bToSelected ? m_aAvailable : m_aSelected;
    std::vector<std::wstring>& to = bToSelected ? m_aSelected : m_aAvailable;
    std::vector<int> aItems;
    if (bAll)
        for (int i = 0; i < int(from.size()); ++i)
            aItems.push_back(i);
    else if (pFrom)
        aItems = pFrom->GetSelectedItems();
    if (aItems.empty())
        return;
    std::vector<std::wstring> aKept;
    std::vector<bool> abMoved(from.size(), false);
    for (int i : aItems)
        if (i >= 0 && i < int(from.size()))
            abMoved[std::size_t(i)] = true;
    for (std::size_t i = 0; i < from.size(); ++i)
        (abMoved[i] ? to : aKept).push_back(from[i]);
    from = std::move(aKept);
    FillLists();
    UpdateControls();
}

bool CBaseMovingExportPage::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED)
        switch (Win::LOWORD(wParam))
        {
        case kAll:
            SetAllCheck(IsDlgButtonChecked(kAll) ? 1 : 0);
            UpdateControls();
            return true;
        case kMoveRight:
            Move(true, false);
            return true;
        case kMoveLeft:
            Move(false, false);
            return true;
        case kMoveAllRight:
            Move(true, true);
            return true;
        case kMoveAllLeft:
            Move(false, true);
            return true;
        default:
            break;
        }
    return CBaseExportPage::OnCommand(wParam, lParam);
}

// The list pages -------------------------------------------------------------------------------

CTablesExportPage::CTablesExportPage(CExportMng* pSettings)
    : CBaseMovingExportPage(1037, kDatabaseTitle, QM_SELECT L" database objects to extract their structure!",
                            L"&Extract all database tables", pSettings, &CSQLScriptCreator::m_bAllTablesStructure,
                            &CSQLScriptCreator::m_aStructureTables)
{
}

CDataExportPage::CDataExportPage(CExportMng* pSettings)
    : CBaseMovingExportPage(1038, kDatabaseTitle, QM_SELECT L" database objects to extract their data!",
                            L"&Extract data of all database tables", pSettings, &CSQLScriptCreator::m_bAllTablesData,
                            &CSQLScriptCreator::m_aDataTables)
{
}

void CDataExportPage::FirstShow()
{
    CBaseMovingExportPage::FirstShow();
    m_pSettings->m_bAllTablesData = m_pSettings->m_bAllTablesStructure;
    if (m_pSettings->m_bAllTablesStructure)
        return;
    std::vector<std::wstring> aAll = std::move(m_aAvailable);
    m_aAvailable.clear();
    m_aSelected.clear();
    const std::vector<std::wstring>& aChosen = m_pSettings->m_aStructureTables;
    for (std::wstring& s : aAll)
        (std::find(aChosen.begin(), aChosen.end(), s) != aChosen.end() ? m_aSelected : m_aAvailable)
            .push_back(std::move(s));
}

CFieldsExportPage::CFieldsExportPage(CExportMng* pSettings)
    : CBaseMovingExportPage(9004, kDataTitle, QM_SELECT L" fields for exporting!", L"&Exporting all fields",
                            pSettings, &CSQLScriptCreator::m_bAllColumns, &CSQLScriptCreator::m_aExportColumns)
{
}

// The source page ------------------------------------------------------------------------------

CSourceDatabaseExportPage::CSourceDatabaseExportPage(CExportMng* pSettings)
    : CBaseExportPage(1033, kDatabaseTitle, QM_SELECT L" the source database", pSettings)
{
}

bool CSourceDatabaseExportPage::OnInitDialog()
{
    AddStatic(L"&Source Database:", Rc(12, 16, 150, 22), Win::SS_LEFT | Win::SS_CENTERIMAGE);
    Win::CComboBox* pCombo = AddComboBox(kSource, Rc(160, 14, 320, 26), Win::CBS_DROPDOWNLIST);
    if (pCombo && Sheet()->GetBar())
    {
        const std::vector<CSQLConnection*> aConnections = Sheet()->GetBar()->GetConnections();
        for (std::size_t i = 0; i < aConnections.size(); ++i)
        {
            const int n = pCombo->AddString(ExportLabel(*aConnections[i]));
            pCombo->SetItemData(n, Win::UINT_PTR(i));
        }
        pCombo->SetCurSel(pCombo->FindStringExact(-1, m_pSettings->m_sConnection));
    }
    return true;
}

bool CSourceDatabaseExportPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(Win::PSWIZB_NEXT);
    return true;
}

void CSourceDatabaseExportPage::Store()
{
    if (auto* pCombo = GetControl<Win::CComboBox>(kSource); pCombo && pCombo->GetCurSel() >= 0)
        m_pSettings->m_sConnection = pCombo->GetLBText(pCombo->GetCurSel());
}

// The mode page --------------------------------------------------------------------------------

CSelectModeExportPage::CSelectModeExportPage(CExportMng* pSettings)
    : CBaseExportPage(1035, kDatabaseTitle, QM_SELECT L" database components to extract!", pSettings)
{
}

const SChoice kModes[] = {{CSelectModeExportPage::kBoth, L"Extract &both of structure and data"},
                          {CSelectModeExportPage::kStructure, L"Extract &structure only"},
                          {CSelectModeExportPage::kData, L"Extract &data only"}};

bool CSelectModeExportPage::OnInitDialog()
{
    AddChoices(*this, kModes, m_pSettings->m_nMode);
    return true;
}

void CSelectModeExportPage::Store()
{
    m_pSettings->m_nMode = CheckedChoice(*this, kModes);
}

// The options page -----------------------------------------------------------------------------

COptionsExportPage::COptionsExportPage(CExportMng* pSettings)
    : CBaseExportPage(1036, kDatabaseTitle,
                      QM_SELECT L" additional options for destination script and click the Finish button!", pSettings)
{
}

bool COptionsExportPage::OnInitDialog()
{
    AddButton(kCreateDatabase, L"&Create database", Rc(24, 16, 440, 24), Win::BS_AUTOCHECKBOX);
    AddButton(kDropDatabase, L"D&rop database if exists", Rc(44, 44, 420, 24), Win::BS_AUTOCHECKBOX);
    AddButton(kDropObjects, L"Drop &objects if exist", Rc(24, 72, 440, 24), Win::BS_AUTOCHECKBOX);
    AddButton(kNoForeignKeyChecks, L"Disable &foreign key checks", Rc(24, 100, 440, 24), Win::BS_AUTOCHECKBOX);
    CheckDlgButton(kCreateDatabase, m_pSettings->m_bCreateDatabase);
    CheckDlgButton(kDropDatabase, m_pSettings->m_bDropDatabase);
    CheckDlgButton(kDropObjects, m_pSettings->m_bDropTables);
    CheckDlgButton(kNoForeignKeyChecks, m_pSettings->m_bNoForeignKeyChecks);
    return true;
}

bool COptionsExportPage::OnSetActive()
{
    if (Win::CWnd* p = GetDlgItem(kDropDatabase))
        p->EnableWindow(IsDlgButtonChecked(kCreateDatabase) != 0);
    return CBaseExportPage::OnSetActive();
}

bool COptionsExportPage::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED && Win::LOWORD(wParam) == kCreateDatabase)
    {
        if (Win::CWnd* p = GetDlgItem(kDropDatabase))
            p->EnableWindow(IsDlgButtonChecked(kCreateDatabase) != 0);
        return true;
    }
    return CBaseExportPage::OnCommand(wParam, lParam);
}

void COptionsExportPage::Store()
{
    m_pSettings->m_bCreateDatabase = IsDlgButtonChecked(kCreateDatabase);
    // Dropping without creating again would leave no database to use.
    m_pSettings->m_bDropDatabase = m_pSettings->m_bCreateDatabase ? IsDlgButtonChecked(kDropDatabase) : 0;
    m_pSettings->m_bDropTables = IsDlgButtonChecked(kDropObjects);
    m_pSettings->m_bNoForeignKeyChecks = IsDlgButtonChecked(kNoForeignKeyChecks);
}

// The output page ------------------------------------------------------------------------------

COutputFilePage::COutputFilePage(Win::UINT nResource, CExportMng* pSettings)
    : CBaseExportPage(nResource, kDatabaseTitle, QM_SELECT L" the destination file name!", pSettings)
{
}

bool COutputFilePage::OnInitDialog()
{
    AddStatic(L"You can select file to save script, or load script into Quillmere Editor.", Rc(12, 10, 476, 22));
    AddButton(kEditor, L"&Automatically load to Quillmere Editor.", Rc(24, 40, 440, 24),
              Win::BS_AUTORADIOBUTTON | Win::WS_GROUP);
    AddButton(kFile, L"Save to &file", Rc(24, 70, 440, 24), Win::BS_AUTORADIOBUTTON);
    AddStatic(L"File &Name:", Rc(44, 104, 90, 24), Win::SS_LEFT | Win::SS_CENTERIMAGE);
    AddEdit(kFileName, Rc(134, 102, 300, 26), Win::ES_AUTOHSCROLL, m_pSettings->m_sFileName);
    AddButton(kBrowse, L"...", Rc(440, 102, 40, 26));
    CheckDlgButton(m_pSettings->m_nOutput == 1 ? kFile : kEditor, 1);
    UpdateControls();
    return true;
}

bool COutputFilePage::OnSetActive()
{
    if (!m_bShown)
    {
        m_bShown = true;
        if (!m_pSettings->m_sTable.empty())
            SetTitle(kDataTitle);
    }
    UpdateControls();
    return CBaseExportPage::OnSetActive();
}

Win::LRESULT COutputFilePage::OnWizardNext()
{
    if (IsDlgButtonChecked(kFile) && GetDlgItemText(kFileName).empty())
    {
        Win::MessageBox(this, L"Choose the file to save to.", GetTitle(), Win::MB_OK | Win::MB_ICONWARNING);
        return -1;
    }
    return 0;
}

void COutputFilePage::UpdateControls()
{
    const bool bFile = IsDlgButtonChecked(kFile) != 0;
    for (Win::UINT nID : {Win::UINT(kFileName), Win::UINT(kBrowse)})
        if (Win::CWnd* p = GetDlgItem(nID))
            p->EnableWindow(bFile);
}

void COutputFilePage::Browse()
{
    Win::SFileDialogOptions options;
    options.pOwner = this;
    options.sCaption = L"Save Media File";
    options.sFilter = L"SQL files(*.sql)|*.sql;|All files(*.*)|*.*||";
    options.sDefaultExt = L"sql";
    options.bOverwritePrompt = true;
    const std::wstring sCurrent = GetDlgItemText(kFileName);
    if (!sCurrent.empty() && Win::FileExists(sCurrent))
        options.sInitialFile = sCurrent;
    if (std::optional<std::wstring> sPath = Win::PickSaveFile(options))
    {
        m_pSettings->m_sFileName = *sPath;
        SetDlgItemText(kFileName, *sPath);
    }
}

bool COutputFilePage::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED)
        switch (Win::LOWORD(wParam))
        {
        case kEditor:
        case kFile:
            UpdateControls();
            return true;
        case kBrowse:
            Browse();
            return true;
        default:
            break;
        }
    return CBaseExportPage::OnCommand(wParam, lParam);
}

void COutputFilePage::Store()
{
    m_pSettings->m_nOutput = IsDlgButtonChecked(kFile) ? 1 : 0;
    m_pSettings->m_sFileName = GetDlgItemText(kFileName);
}

// The format page ------------------------------------------------------------------------------

CExportDataTypePage::CExportDataTypePage(CExportMng* pSettings)
    : CBaseExportPage(1047, kDataTitle, QM_SELECT L" the format for exporting your data!", pSettings)
{
}

const SChoice kFormats[] = {{CExportDataTypePage::kText, L"&Text file"},
                            {CExportDataTypePage::kCSV, L"CSV &file"},
                            {CExportDataTypePage::kSQL, L"&SQL script"}};

bool CExportDataTypePage::OnInitDialog()
{
    AddChoices(*this, kFormats, m_pSettings->m_nFormat);
    return true;
}

void CExportDataTypePage::Store()
{
    m_pSettings->m_nFormat = CheckedChoice(*this, kFormats);
}

// The records page -----------------------------------------------------------------------------

CExportDataOptionsPage::CExportDataOptionsPage(CExportMng* pSettings)
    : CBaseExportPage(1048, kDataTitle, L"Set addition options to export data!", pSettings)
{
}

bool CExportDataOptionsPage::OnInitDialog()
{
    AddButton(kAllRecords, L"&All ", Rc(24, 20, 200, 24), Win::BS_AUTORADIOBUTTON | Win::WS_GROUP);
    AddButton(kOnly, L"O&nly", Rc(24, 52, 80, 24), Win::BS_AUTORADIOBUTTON);
    AddEdit(kNumber, Rc(110, 50, 100, 26), Win::ES_NUMBER, std::to_wstring(m_pSettings->m_nRowLimit));
    AddStatic(L"&Skip:", Rc(24, 92, 80, 24), Win::SS_LEFT | Win::SS_CENTERIMAGE);
    AddEdit(kSkip, Rc(110, 90, 100, 26), Win::ES_NUMBER, std::to_wstring(m_pSettings->m_nSkipRows));
    CheckDlgButton(m_pSettings->m_nRowsMode == 1 ? kOnly : kAllRecords, 1);
    UpdateControls();
    return true;
}

void CExportDataOptionsPage::UpdateControls()
{
    if (Win::CWnd* p = GetDlgItem(kNumber))
        p->EnableWindow(IsDlgButtonChecked(kOnly) != 0);
}

bool CExportDataOptionsPage::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED && (Win::LOWORD(wParam) == kAllRecords || Win::LOWORD(wParam) == kOnly))
    {
        UpdateControls();
        return true;
    }
    return CBaseExportPage::OnCommand(wParam, lParam);
}

void CExportDataOptionsPage::Store()
{
    m_pSettings->m_nRowsMode = IsDlgButtonChecked(kOnly) ? 1 : 0;
    bool bNumber = false, bSkip = false;
    const int nLimit = GetDlgItemInt(kNumber, &bNumber, false), nSkip = GetDlgItemInt(kSkip, &bSkip, false);
    if (bNumber)
        m_pSettings->m_nRowLimit = nLimit;
    if (bSkip)
        m_pSettings->m_nSkipRows = nSkip;
}

// The sheet ------------------------------------------------------------------------------------

CExportSheet::CExportSheet(CExportMng* pSettings, CDbDeskViewCtrl* pBar, bool bExportData)
    : Win::CPropertySheet(bExportData ? L"Export Data" : L"Extract Database", 540, 440),
      m_sourcePage(pSettings), m_modePage(pSettings), m_tablesPage(pSettings), m_dataPage(pSettings),
      m_optionsPage(pSettings), m_outputPage(bExportData ? 9003 : 1043, pSettings), m_formatPage(pSettings),
      m_fieldsPage(pSettings), m_recordsPage(pSettings), m_pSettings(pSettings), m_pBar(pBar),
      m_bExportData(bExportData)
{
    SetSheetFont(L"Liberation Sans", 11);
    if (m_banner.LoadBitmap(kBannerBitmap, L"MySQL"))
        SetBannerBitmap(&m_banner);
    if (bExportData)
    {
        m_recordsPage.m_bLastPage = 1;
        AddPage(&m_formatPage);
    }
    else
    {
        AddPage(&m_sourcePage);
        AddPage(&m_outputPage);
    }
}

CExportSheet::~CExportSheet()
{
    // The pages go before the sheet's window would be destroyed with them in it.
    if (IsWindow())
        DestroyWindow();
}

void CExportSheet::Append(CBaseExportPage* pPage)
{
    if (GetPageIndex(pPage) < 0)
        AddPage(pPage);
}

void CExportSheet::OnPageLeft(CBaseExportPage* pPage)
{
    if (pPage == &m_sourcePage)
    {
        RemovePage(&m_optionsPage);
        Append(&m_modePage);
    }
    else if (pPage == &m_modePage)
    {
        for (CBaseExportPage* p : {static_cast<CBaseExportPage*>(&m_tablesPage), static_cast<CBaseExportPage*>(&m_dataPage),
                                   static_cast<CBaseExportPage*>(&m_optionsPage)})
            RemovePage(p);
        if (m_pSettings->m_nMode != 2)
            Append(&m_tablesPage);
        if (m_pSettings->m_nMode != 1)
            Append(&m_dataPage);
        Append(&m_optionsPage);
    }
    else if (pPage == &m_formatPage)
    {
        for (CBaseExportPage* p : {static_cast<CBaseExportPage*>(&m_outputPage), static_cast<CBaseExportPage*>(&m_fieldsPage),
                                   static_cast<CBaseExportPage*>(&m_recordsPage)})
            RemovePage(p);
        Append(&m_outputPage);
        if (m_pSettings->m_nFormat != 2)
            Append(&m_fieldsPage);
        Append(&m_recordsPage);
    }
}

CSQLDatabase* CExportSheet::FindSourceDatabase(bool& bFailed)
{
    bFailed = false;
    if (!m_pBar)
        return nullptr;
    for (CSQLConnection* pConnection : m_pBar->GetConnections())
    {
        if (ExportLabel(*pConnection) != m_pSettings->m_sConnection)
            continue;
        if (!pConnection->m_bConnected || !pConnection->GetHandle())
        {
            // A failed open has shown the server's error; the page then offers Back only.
            CSQLConnectionStore* pStore = m_pBar->GetStore();
            if (!pStore || !pStore->Connect(pConnection))
            {
                bFailed = true;
                return nullptr;
            }
            pStore->m_sigChanged(pConnection);
        }
        // The export reads through a connection of its own, made from the same record.
        m_pSettings->m_source = pConnection->m_info;
        m_pSettings->m_tls = pConnection->m_tls;
        try
        {
            pConnection->FetchDatabases();
            CSQLDatabase* pDatabase = pConnection->FindDatabase(pConnection->m_info.Database);
            if (pDatabase)
                pDatabase->FetchTables();
            return pDatabase;
        }
        catch (const QM::Base::CException& e)
        {
            Win::MessageBox(this, e.GetMessage(), L"SQL Error", Win::MB_OK | Win::MB_ICONERROR);
            bFailed = true;
            return nullptr;
        }
    }
    return nullptr;
}

bool CExportSheet::PreTranslateMessage(Win::MSG* pMsg)
{
    const bool bKey = pMsg->message == Win::WM_SYSKEYDOWN ||
                      (pMsg->message == Win::WM_KEYDOWN && Win::GetKeyState(Win::VK_MENU) < 0);
    if (bKey && pMsg->wParam == 'C' && IsWindow())
    {
        EndDialog(Win::IDOK);
        return true;
    }
    return Win::CPropertySheet::PreTranslateMessage(pMsg);
}

} // namespace DbDesk
