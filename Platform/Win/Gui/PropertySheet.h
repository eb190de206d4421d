#pragma once
// A property sheet in wizard mode: pages shown one at a time under a banner, with the buttons
// "< Back", "Next >", "Finish" and "Cancel". Each page is a dialog of its own, made as a child
// of the sheet the first time it is shown and destroyed when it is removed; the sheet keeps
// the list of pages in order, and a page may add or remove later pages while it is left (the
// page after it is looked up once it has been left).
//
// Going forward: the active page's OnWizardNext, then its OnKillActive, then the page after it
// in the list gets OnSetActive (a page that answers false is passed over). Back goes the other
// way. Finish calls the active page's OnWizardFinish; true ends the sheet with ID_WIZFINISH.
// Cancel (the button, Escape) ends it with IDCANCEL. The buttons a page offers are set with
// SetWizardButtons, usually from OnSetActive.
//
// The banner shows the sheet's banner title in bold with the active page's subtitle below it
// and the sheet's banner picture at its right; the window title is the active page's title.

#include "Win/Gui/Dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace Win
{

class CBitmap;
class CPropertySheet;

// SetWizardButtons
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;         // Finish in place of Next
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8; // Finish shown, disabled
// PressButton
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_CANCEL = 5;
// The buttons' identifiers, and DoModal's result after Finish.
constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;
constexpr UINT ID_WIZFINISH = 0x3025;

class CPropertyPage : public CDialog
{
public:
    // sTitle: the sheet's window title while the page is active; cx, cy: the page's size.
    CPropertyPage(const std::wstring& sTitle, int cx, int cy);
    ~CPropertyPage() override;

    CPropertySheet* GetSheet() const { return m_pSheet; }
    const std::wstring& GetTitle() const { return m_sTitle; }
    void SetTitle(const std::wstring& sTitle);
    // The banner's line under the sheet's banner title while the page is active.
    const std::wstring& GetHeaderSubTitle() const { return m_sHeaderSubTitle; }
    void SetHeaderSubTitle(const std::wstring& sText);

    // The page is about to show; false passes it over.
    virtual bool OnSetActive() { return true; }
    // The page is being left (Next or Back); false keeps it.
    virtual bool OnKillActive() { return true; }
    // 0 goes on, -1 stays.
    virtual LRESULT OnWizardNext() { return 0; }
    virtual LRESULT OnWizardBack() { return 0; }
    // True ends the sheet.
    virtual bool OnWizardFinish() { return true; }

protected:
    // Enter and Escape inside the page are the sheet's: Enter presses Finish or Next, Escape
    // Cancel.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    std::wstring m_sTitle;
    std::wstring m_sHeaderSubTitle;
};

class CPropertySheet : public CDialog
{
public:
    // cx, cy: the whole window's size; the pages are laid out under the banner.
    CPropertySheet(const std::wstring& sBannerTitle, int cx, int cy, CWnd* pParent = nullptr);
    ~CPropertySheet() override;

    // The list of pages (not owned). Pages may be added and removed while the sheet runs;
    // the active page cannot be removed (false).
    void AddPage(CPropertyPage* pPage);
    bool RemovePage(CPropertyPage* pPage);
    bool RemovePage(int nPage);
    int GetPageCount() const { return int(m_aPages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(const CPropertyPage* pPage) const; // -1 when not in the list
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    // Shows that page at once, without asking the pages (as the program's own choice).
    bool SetActivePage(int nPage);
    bool SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

    void SetWizardButtons(DWORD dwFlags);
    DWORD GetWizardButtons() const { return m_dwButtons; }
    // As a user's click on the button; false when it is disabled or hidden.
    bool PressButton(int nButton);

    const std::wstring& GetBannerTitle() const { return m_sBannerTitle; }
    void SetBannerTitle(const std::wstring& sTitle);
    // The picture at the banner's right (not owned; null: none).
    void SetBannerBitmap(CBitmap* pBitmap);
    // What the banner shows now: its title and its subtitle line.
    std::wstring GetShownBannerTitle() const;
    std::wstring GetShownBannerSubTitle() const;
    // The font of the banner and the buttons (by family and pixel height).
    void SetSheetFont(const std::wstring& sFamily, int nPixelHeight);

protected:
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { PressButton(m_dwButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH) ? PSBTN_FINISH : PSBTN_NEXT); }
    void OnCancel() override { EndDialog(IDCANCEL); }
    void OnDestroy() override;

private:
    friend class CPropertyPage;
    struct SPrivate;
    // Shows the page at nPage (its window made the first time), going from the active page in
    // the direction nStep (+1 forward, -1 back) past pages that refuse to show.
    bool Activate(int nPage, int nStep, bool bAsk);
    bool Go(int nStep);
    void ApplyButtons();
    void ForgetPageWindow(CPropertyPage* pPage);

    std::vector<CPropertyPage*> m_aPages;
    int m_nActive = -1;
    DWORD m_dwButtons = PSWIZB_BACK | PSWIZB_NEXT;
    std::wstring m_sBannerTitle;
    CBitmap* m_pBannerBitmap = nullptr;
    std::wstring m_sFontFamily;
    int m_nFontHeight = 0;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Win
