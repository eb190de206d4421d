#pragma once
// The "Errors" bar's window: a report list docked at the bottom of the main frame, one row
// per finding ("Type", "File" with the line, "Description"), mirroring the errors manager
// through its two signals. It is also the user-interface thread's end of the analyzer's
// messages: the check threads post their findings to this window, and it hands them to the
// manager. A double click opens the file at the finding; a header click sorts the rows.

#include "Interface/Inspecta/ICAComponent.h"
#include "Interface/SDK/IBarWnd.h"
#include "Kit/ListCtrl.h"

#include <boost/signals2/trackable.hpp>

#include <string>
#include <vector>

namespace QM::Inspecta
{

class CCAComponent;
class CCAErrorsManager;

// One row's own copy of its finding, the row's item data.
struct SCAErrorRow
{
    int nKind = 0;
    int nCode = 0;
    std::wstring sFile;
    // The path as UTF-16 big-endian bytes: compared as bytes they order as UTF-16 code units do.
    std::string sFileKey;
    int nStartColumn = 0;
    int nStartLine = 0;
    int nEndColumn = 0;
    int nEndLine = 0;
};

class CCAErrorsBar : public Kit::CListCtrl, public QM::SDK::IBarWnd, public boost::signals2::trackable
{
public:
    CCAErrorsBar(QM::SDK::IApplication* pApp, CCAComponent* pComponent, CCAErrorsManager* pManager);
    ~CCAErrorsBar() override;
    CCAErrorsBar(const CCAErrorsBar&) = delete;
    CCAErrorsBar& operator=(const CCAErrorsBar&) = delete;

    // IBarWnd. Release destroys the window only: the component owns the object.
    void Release() override;
    using Kit::CListCtrl::Create;
    Win::BOOL Create(Win::CWnd* pParent) override;
    // Column 0 becomes 50 pixels wide and the others half the new width each.
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // The manager's signals.
    void OnErrorsAdded(const std::wstring& sFile, const std::vector<SCAError>& aErrors);
    void OnErrorsRemoved(const std::wstring& sFile);
    // Opens the first selected row's file with the caret at the finding.
    void GoToError();
    // 0 "Type", 1 "File", 2 "Description": each click on one flips between its ascending and
    // descending order.
    void OnHeaderClick(int nColumn);

    // 0-5: kind, kind descending, file, file descending, code, code descending.
    int GetSortMode() const { return m_nSortMode; }
    // The ends of project checks the window has been told of.
    int GetProjectChecksEnded() const { return m_nProjectChecks; }
    const SCAErrorRow* GetRow(int nItem) const;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    void Sort(int nColumn, bool bAscending, bool bAdd) override;

protected:
    void OnItemAreaDoubleClick(Win::POINT pt) override;
    void OnDestroy() override;

private:
    void ReadColumnWidths();
    // All rows, or the rows from nFirstNew merged into the ordered ones before them.
    void SortRows(int nFirstNew = 0);
    void FreeRow(int nItem);
    int FirstSelected() const;

    std::vector<int> m_aColumnWidths;
    CCAErrorsManager* m_pManager;
    QM::SDK::IApplication* m_pApp;
    CCAComponent* m_pComponent;
    std::wstring m_sRememberedFile;
    int m_nRememberedRow = -1;
    int m_nSortMode = 0;
    int m_nProjectChecks = 0;
    std::wstring m_sErrorText;
    std::wstring m_sWarningText;
};

} // namespace QM::Inspecta
