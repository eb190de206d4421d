#pragma once
// The export wizards of the database tree: "Extract Database" (an SQL script with the
// structure and/or the data of one database) and "Export Data" (the rows of one table as a
// text file, a CSV file or an SQL script). One sheet serves both; its pages only edit the
// settings of the CExportMng they are given, and the Finish button runs that export (the
// wizard stays open for another run unless "Close &Wizard" was left checked). Pages come and
// go as the user leaves the pages that decide them (the source, the mode and the format).
//
// The page texts are the program's own resource texts and are not translated; every header
// but the records page's begins with "Seleсt", whose fifth letter is the Cyrillic es (U+0441).

#include "Plugins/MySQL/ExportRun.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/PropertySheet.h"

#include <string>
#include <vector>

namespace Kit
{
class CListCtrl;
}

namespace DbDesk
{

class CDbDeskViewCtrl;
class CExportSheet;
class CSQLDatabase;

class CBaseExportPage : public Win::CPropertyPage
{
public:
    CBaseExportPage(Win::UINT nResource, const std::wstring& sTitle, const std::wstring& sHeader,
                    CExportMng* pSettings);
    Win::UINT GetResource() const { return m_nResource; }
    const std::wstring& GetHeaderText() const { return GetHeaderSubTitle(); }

    // The page that runs the export with Finish.
    int m_bLastPage = 0;

protected:
    CExportSheet* Sheet() const;
    // Back and Next (Next only on the first page; Back and Finish on the last).
    bool OnSetActive() override;
    // Stores the controls, has the sheet adjust the pages after this one; Back and Next.
    bool OnKillActive() override;
    // Stores the controls and, on a page that runs the export, runs it; the wizard closes
    // only when the progress window's "Close &Wizard" was checked.
    bool OnWizardFinish() override;
    virtual bool RunsExport() const { return m_bLastPage != 0; }
    // The controls into the settings.
    virtual void Store() {}

    CExportMng* m_pSettings;

private:
    Win::UINT m_nResource;
};

// A page with the lists Available (1017) and Selected (1018), the moves between them and the
// check that takes every item (1015).
class CBaseMovingExportPage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kAll = 1015,
        kAvailable = 1017,
        kSelected = 1018,
        kMoveRight = 1040,    // ">"
        kMoveLeft = 1041,     // "<"
        kMoveAllRight = 1042, // ">>"
        kMoveAllLeft = 1043   // "<<"
    };
    // pAll: the setting behind the all check; pSelected: the list the Selected list fills.
    CBaseMovingExportPage(Win::UINT nResource, const std::wstring& sTitle, const std::wstring& sHeader,
                          const std::wstring& sAllText, CExportMng* pSettings, int CSQLScriptCreator::*pAll,
                          std::vector<std::wstring> CSQLScriptCreator::*pSelected);
    ~CBaseMovingExportPage() override;

    const std::vector<std::wstring>& GetAvailable() const { return m_aAvailable; }
    const std::vector<std::wstring>& GetSelected() const { return m_aSelected; }
    Kit::CListCtrl* GetAvailableList() const { return m_pAvailable; }
    Kit::CListCtrl* GetSelectedList() const { return m_pSelected; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void Store() override;

    int GetAllCheck() const { return m_pSettings->*m_pAllSetting; }
    void SetAllCheck(int n) { m_pSettings->*m_pAllSetting = n; }
    // The first show: the source database's tables (or the exported table's columns) into
    // Available; false when there is no source.
    virtual void FirstShow();
    void UpdateControls();
    void UpdateButtons();
    void FillLists();
    void Move(bool bToSelected, bool bAll);

    std::vector<std::wstring> m_aAvailable, m_aSelected;
    bool m_bShown = false;
    bool m_bNoSource = false;
    int m_nImage = 0;

private:
    std::wstring m_sAllText;
    int CSQLScriptCreator::*m_pAllSetting;
    std::vector<std::wstring> CSQLScriptCreator::*m_pSelectedSetting;
    Kit::CListCtrl* m_pAvailable = nullptr;
    Kit::CListCtrl* m_pSelected = nullptr;
    Win::CImageList m_enabledImages, m_disabledImages;
};

class CSourceDatabaseExportPage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kSource = 1014
    };
    explicit CSourceDatabaseExportPage(CExportMng* pSettings);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void Store() override;
};

class CSelectModeExportPage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kBoth = 1017,
        kStructure = 1016,
        kData = 1018
    };
    explicit CSelectModeExportPage(CExportMng* pSettings);

protected:
    bool OnInitDialog() override;
    void Store() override;
};

class CTablesExportPage : public CBaseMovingExportPage
{
public:
    explicit CTablesExportPage(CExportMng* pSettings);
};

class CDataExportPage : public CBaseMovingExportPage
{
public:
    explicit CDataExportPage(CExportMng* pSettings);

protected:
    // Takes the structure page's choice.
    void FirstShow() override;
};

class CFieldsExportPage : public CBaseMovingExportPage
{
public:
    explicit CFieldsExportPage(CExportMng* pSettings);
};

class COptionsExportPage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kCreateDatabase = 1015,
        kDropDatabase = 1016,
        kDropObjects = 1017,
        kNoForeignKeyChecks = 1019
    };
    explicit COptionsExportPage(CExportMng* pSettings);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    bool RunsExport() const override { return true; }
    void Store() override;
};

class COutputFilePage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kEditor = 1022,
        kFile = 1023,
        kFileName = 1024,
        kBrowse = 1025
    };
    // nResource: 1043 in Extract Database, 9003 in Export Data.
    COutputFilePage(Win::UINT nResource, CExportMng* pSettings);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    Win::LRESULT OnWizardNext() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void Store() override;

private:
    void UpdateControls();
    void Browse();
    bool m_bShown = false;
};

// The format of a table's export.
class CExportDataTypePage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kText = 1027,
        kCSV = 1028,
        kSQL = 1029
    };
    explicit CExportDataTypePage(CExportMng* pSettings);

protected:
    bool OnInitDialog() override;
    void Store() override;
};

class CExportDataOptionsPage : public CBaseExportPage
{
public:
    enum : Win::UINT
    {
        kAllRecords = 1030,
        kOnly = 1031,
        kNumber = 1032,
        kSkip = 1033
    };
    explicit CExportDataOptionsPage(CExportMng* pSettings);

protected:
    bool OnInitDialog() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void Store() override;

private:
    void UpdateControls();
};

class CExportSheet : public Win::CPropertySheet
{
public:
    // bExportData: the wizard of one table's rows (the settings name the table).
    CExportSheet(CExportMng* pSettings, CDbDeskViewCtrl* pBar, bool bExportData);
    ~CExportSheet() override;

    // The pages adjusted after the page was left.
    void OnPageLeft(CBaseExportPage* pPage);
    // The source database of the settings' label, connected and its tables read; null when no
    // connection has the label or (bFailed) when it could not be opened.
    CSQLDatabase* FindSourceDatabase(bool& bFailed);
    CDbDeskViewCtrl* GetBar() const { return m_pBar; }
    bool IsExportData() const { return m_bExportData; }

    // Alt+C ends the wizard at once.
    bool PreTranslateMessage(Win::MSG* pMsg) override;

    CSourceDatabaseExportPage m_sourcePage;
    CSelectModeExportPage m_modePage;
    CTablesExportPage m_tablesPage;
    CDataExportPage m_dataPage;
    COptionsExportPage m_optionsPage;
    COutputFilePage m_outputPage;
    CExportDataTypePage m_formatPage;
    CFieldsExportPage m_fieldsPage;
    CExportDataOptionsPage m_recordsPage;

private:
    void Append(CBaseExportPage* pPage);

    CExportMng* m_pSettings;
    CDbDeskViewCtrl* m_pBar;
    bool m_bExportData;
    Win::CBitmap m_banner;
};

// A connection's label in the wizard: its display name, ":" and its database.
std::wstring ExportLabel(const CSQLConnection& connection);

} // namespace DbDesk
