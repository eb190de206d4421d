#pragma once
// A CMS template shown in the preview: the page a plug-in's preview builder makes of the template,
// written to a private file the preview navigates to, parsed as HTML for the inspector, and the
// inspector's handler that maps between the page and the template's source through the builder's
// map. The Vellum and Blogstead plug-ins each make their own instance (their builder, the
// stylesheet of the wrapper, the name stem of the page file and the error text).
//
// The page file lies in the user's data folder ("Plugins/<plug-in>/preview/", the folders private
// to the user, the file too), never beside the template: the site folder and its version control
// see nothing of it. Its first line is a <base> naming the template's own folder, so that the
// page's relative links and images resolve as if it lay beside the template.

#include "Interface/PagePeek/IHTMLManager.h"
#include "Lib/pluginkit/PreviewMap.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CSimpleReader;
class ISemanticParserBase;
class ISynxDocument;
class ISynxDocumentManager;
struct SSemanticTreeNode;
template <class T> class tree;
template <class T> struct tree_node_;
} // namespace QM::SyntaxParser

namespace QM::PluginKit
{

// What the page asks of a plug-in's preview builder.
class ICmsPreviewBuilder
{
public:
    // The page of the template at sPath; the map entries of that build follow.
    virtual void Build(std::wstring& sOut, const std::wstring& sPath) = 0;
    virtual std::vector<SPreviewMapEntry> GetMapEntries() const = 0;
    // The template folder's address, without a trailing "/".
    virtual std::wstring GetTemplateUrl() const = 0;
    virtual ~ICmsPreviewBuilder() = default;
};

// What one plug-in's pages are called and carry.
struct SCmsPreviewStyle
{
    // The plug-in's folder name in the user's data folder ("Vellum").
    std::wstring sPlugin;
    // Appended to the template folder's address in the wrapper's stylesheet link ("/css/tempalte.css").
    std::wstring sStylesheet;
    // Put after the template's name without its extension ("_qmveltetmp").
    std::wstring sStem;
    // Logged when the page has no HTML parser ("VellumTheme Synx Error!").
    std::wstring sError;
};

class CCmsPreviewPage
{
public:
    // The page of the template sDocumentPath; its file is made empty at once and written by each
    // rendering. pDocuments makes the page's HTML parser document (none: the page has no tree).
    // The page keeps the builder: the preview keeps pages as long as their documents stay open.
    CCmsPreviewPage(std::shared_ptr<ICmsPreviewBuilder> pBuilder, QM::SyntaxParser::ISynxDocumentManager* pDocuments,
                    std::wstring sDocumentPath, SCmsPreviewStyle style);
    // Removes the page file.
    ~CCmsPreviewPage();
    CCmsPreviewPage(const CCmsPreviewPage&) = delete;
    CCmsPreviewPage& operator=(const CCmsPreviewPage&) = delete;

    // Builds the template, wraps the page when it has no html element, shifts the map copy by
    // the lines put in front and writes the page file. The page text is the result; a file that
    // cannot be written leaves the reason in GetWriteError().
    std::wstring Render();
    // Renders, puts the page into the page's reader and parses it whole; the address to show:
    // the page file's, or, when it could not be written, an error page naming it and the reason.
    std::wstring GetPreviewUrl();
    // The first HTML semantic parser of the page's document; CCriticalError with the style's
    // error text when there is none.
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> GetHtmlSemanticParser();

    // How many times the page was put into its document (GetPreviewUrl).
    int GetParseCount() const { return m_nParses; }
    const std::wstring& GetTempPath() const { return m_sTempPath; }
    const std::wstring& GetDocumentPath() const { return m_sDocumentPath; }
    const std::wstring& GetWriteError() const { return m_sWriteError; }
    const SCmsPreviewStyle& GetStyle() const { return m_style; }
    const std::shared_ptr<QM::SyntaxParser::CSimpleReader>& GetReader() const { return m_pReader; }
    // The map of the last rendering, its page lines as the page file has them.
    const CPreviewMap& GetMap() const { return m_map; }
    // The entry whose page range holds the position strictly inside; a zero entry when none.
    SPreviewMapEntry FindEntryByPreviewPos(const TPreviewPoint& pt) const;
    // The first entry (page order) holding the source position: a copied one with both ends
    // counted, any strictly inside; a zero entry when none.
    SPreviewMapEntry FindEntryBySourcePos(const TPreviewPoint& pt) const;

    // The folder the plug-in's pages of this run go to (made private when missing); the pages
    // of runs that ended (a crash leaves them) are removed the first time it is asked.
    static std::wstring PageFolder(const std::wstring& sPlugin);

private:
    void Write(const std::wstring& sPage);

    const std::shared_ptr<ICmsPreviewBuilder> m_pBuilder;
    const std::wstring m_sDocumentPath;
    const SCmsPreviewStyle m_style;
    std::wstring m_sTempPath;
    std::wstring m_sWriteError;
    std::shared_ptr<QM::SyntaxParser::CSimpleReader> m_pReader;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
    CPreviewMap m_map;
    int m_nParses = 0;
};

// Gives the preview the page's address, rendered afresh each time the preview mode is shown.
class CCmsPreviewHandler final : public QM::PagePeek::IHTMLPreviewHandlerWraper
{
public:
    explicit CCmsPreviewHandler(std::shared_ptr<CCmsPreviewPage> pPage) : m_pPage(std::move(pPage)) {}
    void GetPreviewUrl(std::wstring& sUrl) override;

private:
    std::shared_ptr<CCmsPreviewPage> m_pPage;
};

// The inspector's view of the page: its text and its element tree (a copy, with the closing
// nodes the inspector expects at the element ends), and the two position maps.
class CCmsInspectorHandler final : public QM::PagePeek::IHTMLInspectorHandlerWraper
{
public:
    using TTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;
    using TNode = QM::SyntaxParser::tree_node_<QM::SyntaxParser::SSemanticTreeNode>;
    // Takes the tree the page has (empty before its first rendering); throws what
    // GetHtmlSemanticParser throws.
    explicit CCmsInspectorHandler(std::shared_ptr<CCmsPreviewPage> pPage);
    ~CCmsInspectorHandler() override;

    bool IsEnabled() override { return true; }
    std::wstring GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to) override;
    std::wstring GetAllText() override;
    // The tree of the page as last shown: a rendering of the preview since the copy was taken
    // (the preview mode shown again) gives a new copy.
    TTree* GetTextSource() override;
    // (x, y): the start of a page element whose name is the node's at that place; position: the
    // template source place it comes from ((0, 0) outside every entry).
    void MapToSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) override;
    // (x, y): a template source place; position: the place one column into the page element that
    // shows it (on its name), where the inspector finds that element.
    void MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) override;
    void OnTextChanged(int nReason, std::shared_ptr<QM::PagePeek::IContentNode> pRoot) override;
    // After OnTextChanged: renders the page again and takes the new tree.
    void ApplyChanges() override;

    // The page element node for a source place (the tree's end, null, when none).
    TNode* ElementForSource(const TPreviewPoint& pt);
    // The source place for a page element node.
    TPreviewPoint SourceForElement(const QM::SyntaxParser::SSemanticTreeNode& node) const;
    bool IsChanged() const { return m_bChanged; }

private:
    void TakeTree();

    std::shared_ptr<CCmsPreviewPage> m_pPage;
    std::unique_ptr<TTree> m_pTree;
    // The page's parse the copy was taken from.
    int m_nTreeOf = -1;
    bool m_bChanged = false;
};

// The copy of an HTML semantic tree the inspector reads: children in order of their region's
// identifier, then their start; every element (kind 1) closed (kind 3, with a last child "/name"
// of kind 34 at its end); of the top nodes' children only "html" kept.
std::unique_ptr<CCmsInspectorHandler::TTree> NormalisedPageTree(const CCmsInspectorHandler::TTree& source);

} // namespace QM::PluginKit
