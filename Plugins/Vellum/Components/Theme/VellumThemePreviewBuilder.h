#pragma once
// Turns one file of a site template (a template's index.php, an override below its "html"
// folder, a component view's "tmpl" file) into an HTML page a browser can show: plain HTML is
// copied, every PHP block and `<jdoc:include>` statement is replaced by the converters' sample
// output or a placeholder, and every stretch of the page is recorded with the source stretch it
// came from, so that the preview and the editor can follow each other. The files the template
// pulls in (the component's view, sub-templates) are rendered from disk, recursively, and left
// behind as the include tree of the build.
//
// Builds run on the user-interface thread only. The keepers are locked only while one document's
// records are copied.

#include "Lib/pluginkit/CmsPreviewPage.h"
#include "Lib/pluginkit/PreviewMap.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class ISynxDocument;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser
namespace QM::Editor
{
class IDocBuffer;
}
namespace QM::PluginKit
{
class CPreviewSourceText;
}

namespace Vellum
{

class CVellumEchoMemberConvertor;
class CVellumEchoMethodConvertor;
class CVellumJDocConvertor;
class CVellumJDocKeeper;
class CVellumPhpBlocksKeeper;

using QM::PluginKit::SPreviewMapEntry;

// A file a build rendered: its name and its whole path; the root has both empty and holds the
// top-level rendered files. A file's children are the files rendered inside it, in page order.
struct SPreviewFileNode
{
    std::wstring m_sName;
    std::wstring m_sPath;
    std::vector<SPreviewFileNode> m_aChildren;

    bool operator==(const SPreviewFileNode&) const = default;
};

// What chooses the page layout of a document's preview ("frontpage", "article", ...): the
// preview's toolbar. An empty answer means none was chosen.
class IVellumLayoutSource
{
public:
    virtual std::wstring GetLayoutOf(QM::SDK::IDocument* pDocument) = 0;

protected:
    ~IVellumLayoutSource() = default;
};

// One record of a template, a PHP block or a statement, in source order.
struct SPreviewRecord
{
    const SPhpBlock* pBlock = nullptr;
    const SJDocStatement* pStatement = nullptr;
    const TPoint& Start() const { return pBlock ? pBlock->m_start : pStatement->m_start; }
    const TPoint& End() const { return pBlock ? pBlock->m_end : pStatement->m_end; }
};

// The blocks and statements in source order; on equal starts the statement first.
std::vector<SPreviewRecord> MergeBlocksAndStatements(const std::vector<SPhpBlock>& aBlocks,
                                                     const std::vector<SJDocStatement>& aStatements);

class CVellumThemePreviewBuilder final : public QM::PluginKit::ICmsPreviewBuilder
{
public:
    // Raises the storage's "Can't find component" without the parser component.
    CVellumThemePreviewBuilder(QM::SDK::IApplication* pApp, std::shared_ptr<CVellumPhpBlocksKeeper> pBlocks,
                               std::shared_ptr<CVellumJDocKeeper> pStatements);
    ~CVellumThemePreviewBuilder() override;
    CVellumThemePreviewBuilder(const CVellumThemePreviewBuilder&) = delete;
    CVellumThemePreviewBuilder& operator=(const CVellumThemePreviewBuilder&) = delete;

    void SetLayoutSource(IVellumLayoutSource* pSource) { m_pLayoutSource = pSource; }

    // The page of the file open in the editor under that path, from the editor's text (unsaved
    // changes included). Replaces the map, the include tree, the template's folder, address and
    // name and the layout; fires sigBuilt. A path no open parser document has gives an empty
    // page, an empty map and tree and no template.
    void Build(std::wstring& sOut, const std::wstring& sPath) override;
    // A file of the site, without map entries, its node added to the include tree: the text of
    // its open document (unsaved changes included), else of the file on disk, parsed then when
    // the template consumers have not read it. Nothing for a file being rendered already, one
    // outside the project folder, one that cannot be read or one without blocks and statements.
    void RenderFile(std::wstring& sOut, const std::wstring& sPath);

    // The template's folder ("/site/templates/t1"), or the whole path when it lies in none.
    std::wstring GetTemplateFolder() const { return m_sTemplateFolder; }
    // The folder's file address.
    std::wstring GetTemplateUrl() const override { return m_sTemplateUrl; }
    std::wstring GetTemplateName() const { return m_sTemplateName; }
    std::wstring GetLayout() const { return m_sLayout; }
    // The project folder's file address, without a slash at its end.
    std::wstring GetBaseUrl() const;
    // The file being rendered, the built file after a build; empty before the first.
    std::wstring GetCurrentFile() const { return m_aFileStack.empty() ? std::wstring() : m_aFileStack.back(); }
    std::vector<SPreviewMapEntry> GetMapEntries() const override { return m_aMapEntries; }
    SPreviewFileNode GetIncludeTree() const { return m_tree; }
    // The open project's folder; empty without a project.
    std::wstring GetProjectFolder() const;

    boost::signals2::signal<void()> sigBuilt;

private:
    // The records of the path, copied out of the keepers and put in source order.
    struct SRecords
    {
        std::vector<SPhpBlock> aBlocks;
        std::vector<SJDocStatement> aStatements;
        std::vector<SPreviewRecord> aOrder;
    };
    SRecords RecordsOf(const std::wstring& sPath) const;
    // Copies the text around the records and renders each; with pPosition the stretches are
    // recorded as the page is written.
    void RenderText(std::wstring& sOut, const QM::PluginKit::CPreviewSourceText& text, const std::vector<SPreviewRecord>& aRecords,
                    TPoint* pPosition);
    void RenderRecord(std::wstring& sOut, const SPreviewRecord& record, TPoint* pPosition);
    void Append(std::wstring& sOut, TPoint* pPosition, const std::wstring& sText, int nKind, const TPoint& sourceStart,
                const TPoint& sourceEnd, const TPoint& anchor);
    void SetTemplateOf(const std::wstring& sPath);
    std::wstring LayoutOf(QM::SDK::IDocument* pDocument) const;
    // The editor's buffer of the file's open document (its host through ppHost); null for none.
    QM::Editor::IDocBuffer* OpenBufferOf(const std::wstring& sPath, QM::SDK::IDocument** ppHost) const;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParseFromDisk(const std::wstring& sPath);
    void ClearBuild();

    QM::SDK::IApplication* m_pApp;
    QM::SyntaxParser::ISynxDocumentManager* m_pDocuments;
    IVellumLayoutSource* m_pLayoutSource = nullptr;
    std::shared_ptr<CVellumPhpBlocksKeeper> m_pBlocks;
    std::shared_ptr<CVellumJDocKeeper> m_pStatements;
    std::unique_ptr<CVellumJDocConvertor> m_pJDocConvertor;
    std::unique_ptr<CVellumEchoMemberConvertor> m_pMemberConvertor;
    std::unique_ptr<CVellumEchoMethodConvertor> m_pMethodConvertor;
    std::wstring m_sTemplateFolder;
    std::wstring m_sTemplateUrl;
    std::wstring m_sTemplateName;
    std::wstring m_sLayout;
    std::vector<SPreviewMapEntry> m_aMapEntries;
    std::vector<std::wstring> m_aFileStack;
    SPreviewFileNode m_tree;
    std::vector<SPreviewFileNode*> m_aNodeStack;
};

} // namespace Vellum
