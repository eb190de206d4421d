#pragma once
// The template files popup: a frameless tool window above the preview's "Temlate Files" button
// that lists the files the shown template pulled in at its last rendering; a double-click opens
// one in the editor, the pointer resting on one shows its whole path, and the popup hides when it
// loses the activation.

#include "Plugins/Vellum/Components/Theme/VellumWebBrowserHandlers.h"
#include "Win/Gui/TreeCtrl.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Vellum
{

class CVellumThemeFilesWndCtr;

class CVellumThemeFilesWnd final : public Win::CTreeCtrl
{
public:
    CVellumThemeFilesWnd(CVellumThemeFilesWndCtr& popup, QM::SDK::IApplication* pApp) : m_popup(popup), m_pApp(pApp) {}
    // Every line as an item under the one a depth above it, expanded, its tip the file's path.
    void Fill(const std::vector<CVellumThemeFilesKeeper::SRow>& aRows);
    std::wstring PathOf(Win::HTREEITEM hItem) const;
    // Opens the item's file in the editor and hides the popup; nothing for a line without a file.
    void OpenItem(Win::HTREEITEM hItem);

protected:
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;

private:
    CVellumThemeFilesWndCtr& m_popup;
    QM::SDK::IApplication* m_pApp;
    std::vector<std::wstring> m_aPaths;
};

class CVellumThemeFilesWndCtr final : public Win::CWnd
{
public:
    static constexpr int kWidth = 200;
    explicit CVellumThemeFilesWndCtr(QM::SDK::IApplication* pApp) : m_tree(*this, pApp) {}
    ~CVellumThemeFilesWndCtr() override;
    // Made once, owned by the program's main window.
    bool CreatePopup();
    // Fills the list and shows the popup with its bottom-left corner at the screen point, moved
    // left so as not to pass the main window's right edge.
    void ShowAt(const std::vector<CVellumThemeFilesKeeper::SRow>& aRows, int x, int y);
    void Hide();
    CVellumThemeFilesWnd& Tree() { return m_tree; }

protected:
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnActivate(Win::UINT nState, Win::CWnd* pOther, bool bMinimized) override;

private:
    CVellumThemeFilesWnd m_tree;
};

} // namespace Vellum
