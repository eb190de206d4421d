#pragma once
// A Vellum site's templates in the web-browser preview: for a template file of the open site the
// preview shows the page the template preview builder makes of it, and its inspector maps the
// page's elements to the template's source and back (the kit's CMS page and handlers over the
// plug-in's builder). Registered with the preview's inspector manager when the plug-in starts.

#include "Interface/PagePeek/IHTMLManager.h"
#include "Lib/pluginkit/CmsPreviewManager.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::IBCG
{
class IBCGComboBoxHL;
}

namespace QM::PagePeek
{
class IFrameStorage;
class IFrameToolBar;
class IUIManager;
} // namespace QM::PagePeek

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace Vellum
{

// The files each previewed template pulled in at its last rendering, for the template files
// popup: the builder's include tree kept per template path.
class CVellumThemeFilesWndCtr;

class CVellumThemeFilesKeeper
{
public:
    // One line of the popup: its text, the file it opens (empty: none) and its depth from 0.
    struct SRow
    {
        std::wstring sCaption;
        std::wstring sPath;
        int nDepth = 0;
        bool operator==(const SRow&) const = default;
    };

    CVellumThemeFilesKeeper(CVellumThemePreviewBuilder& builder, QM::SDK::IApplication* pApp);
    ~CVellumThemeFilesKeeper();
    // Shows the popup for the active document with its bottom-left corner at the screen point.
    void ShowFiles(int x, int y);
    // Null before the first ShowFiles.
    CVellumThemeFilesWndCtr* GetPopup() const { return m_pPopup.get(); }
    // The builder rendered its current file: its tree replaces the one kept for that path.
    void OnFilesChanged();
    // The tree kept for the path; the root alone when none.
    SPreviewFileNode TreeOf(const std::wstring& sPath) const;
    // The lines the popup shows for the path: the tree's nodes in order, a node skipped (with
    // what it pulled in) where an earlier one of the same level names the same file, and "There
    // is no files" under the root when the template pulled in nothing.
    std::vector<SRow> RowsOf(const std::wstring& sPath) const;

private:
    CVellumThemePreviewBuilder& m_builder;
    QM::SDK::IApplication* m_pApp;
    std::map<std::wstring, SPreviewFileNode> m_files;
    std::unique_ptr<CVellumThemeFilesWndCtr> m_pPopup;
    boost::signals2::scoped_connection m_built;
};

// What the Vellum pages are called and carry.
QM::PluginKit::SCmsPreviewStyle VellumPreviewStyle();

// The "Preview" box of a template's preview frame: the CMS view the template's content area
// shows, chosen per document; a new box starts at the layout chosen last.
class CVellumWBButtonManager final : public IVellumLayoutSource
{
public:
    static constexpr int kComboId = 29998;
    CVellumWBButtonManager();
    // Releases the boxes.
    ~CVellumWBButtonManager();
    CVellumWBButtonManager(const CVellumWBButtonManager&) = delete;
    CVellumWBButtonManager& operator=(const CVellumWBButtonManager&) = delete;

    // The keeper the frames' "Temlate Files" buttons show.
    void SetFilesKeeper(std::weak_ptr<CVellumThemeFilesKeeper> pFiles) { m_pFiles = std::move(pFiles); }
    // The frame of a template document: its mode toolbar gets the box when it is made.
    void OnFrameStorage(QM::PagePeek::IFrameStorage* pStorage, QM::SDK::IDocument* pDocument);
    void OnToolBar(QM::PagePeek::IFrameToolBar* pBar, QM::SDK::IDocument* pDocument);
    void OnDocumentClosing(QM::SDK::IDocument* pDocument);
    // A confirmed choice (kComboSelEndOk) in the document's box: the layout chosen last becomes
    // that; sigLayoutChanged fires for every notification.
    void OnComboNotify(int nCode, QM::SDK::IDocument* pDocument);
    // The text of the document's box; empty when it has none.
    std::wstring GetLayoutOf(QM::SDK::IDocument* pDocument) override;
    const std::wstring& GetLayout() const { return m_sLayout; }
    QM::IBCG::IBCGComboBoxHL* ComboOf(QM::SDK::IDocument* pDocument) const;

    boost::signals2::signal<void()> sigLayoutChanged;

private:
    struct SFilesPicture;
    struct SFrame
    {
        QM::IBCG::IBCGComboBoxHL* pCombo = nullptr;
        std::vector<boost::signals2::scoped_connection> aConnections;
    };
    std::wstring m_sLayout = L"frontpage";
    std::map<QM::SDK::IDocument*, SFrame> m_frames;
    std::weak_ptr<CVellumThemeFilesKeeper> m_pFiles;
    std::shared_ptr<SFilesPicture> m_pPicture;
};

class CVellumThemeWBManager final : public QM::PluginKit::CCmsPreviewManager
{
public:
    // pUI: the preview's frames, whose template frames get the layout box (none: no box).
    CVellumThemeWBManager(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocumentManager* pDocuments,
                          CVellumThemePreviewBuilder& builder, QM::PagePeek::IUIManager* pUI = nullptr);
    ~CVellumThemeWBManager() override;

    // True, with a new page for it, for a template file of the open Vellum site; its frame gets
    // the layout box.
    bool AttachDocument(QM::SDK::IDocument* pDocument) override;

    // The project folder holds "configuration.php" with a line naming " VEzoder".
    bool IsVellumSite() const;
    // A PHP file (".php" its only and last such part) below the site's templates, administrator
    // templates or components folder.
    bool IsTemplateFile(const std::wstring& sPath) const override;
    CVellumWBButtonManager& GetButtons() { return *m_pButtons; }
    // Null once detached.
    CVellumThemeFilesKeeper* GetFilesKeeper() { return m_pFiles.get(); }
    // A layout was chosen: the current frame's preview, when shown, is rendered anew, and so is
    // the page of its inspector when that is started.
    void OnLayoutChanged();
    // The plug-in stops: the builder goes, nothing is attached any more.
    void Detach();

private:
    std::wstring ProjectFolder() const;

    QM::SDK::IApplication* m_pApp;
    CVellumThemePreviewBuilder* m_pVellumBuilder;
    QM::PagePeek::IUIManager* m_pUI;
    std::unique_ptr<CVellumWBButtonManager> m_pButtons;
    std::shared_ptr<CVellumThemeFilesKeeper> m_pFiles;
    // The template document of the frame being announced, until its frame storage comes.
    QM::SDK::IDocument* m_pAnnounced = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace Vellum
