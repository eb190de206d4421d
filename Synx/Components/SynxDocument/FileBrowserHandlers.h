#pragma once
// The file-browser handlers of the CSS, HTML, JavaScript and PHP parts of a document:
// the heading and group items of their language in the bar, and where each node of
// the language's tree goes. A document factory keeps one prototype each, whose icons
// are added to the bar once, and gives every document a clone bound to its semantic
// parser.

#include "Interface/SyntaxParser/IFileBrowserCtrl.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class ILinkedStyleSheets;

class CFileBrowserHandler : public IFileBrowserCtrlHandler
{
public:
    explicit CFileBrowserHandler(CDefRegions* pRegions) : m_pRegions(pRegions) {}

    void InitComponent(ISynxDocument*) override {}
    std::shared_ptr<ISemanticParserBase> GetSemanticParser() override { return m_pParser; }

    // Adds the handler's pictures to the bar's images: the heading's, the includes group's and
    // those of the regions its nodes show with.
    void InitIcons(IFileBrowserCtrl* pCtrl);
    // The same at the first clone: a program that opens no document decodes none of the pictures.
    void InitIconsOnFirstClone(IFileBrowserCtrl* pCtrl) { m_pIconsPending = pCtrl; }
    // A handler of the same language with the same pictures, over that semantic parser.
    virtual std::shared_ptr<CFileBrowserHandler> Clone(std::shared_ptr<ISemanticParserBase> pParser) = 0;

    // The bar's image of the region's nodes; 0 when the handler has none.
    int IconOf(const ISynRegion* pRegion) const;
    TTreeItem GetIncludesItem() const { return m_hIncludes; }

protected:
    struct SIcons
    {
        // The heading's picture in the first strip.
        int nRootImage = 0;
        bool bIncludes = false;
        // Each region with the region whose icon it shows.
        std::vector<std::pair<const ISynRegion*, ISynRegion*>> aRegions;
    };
    virtual SIcons IconsToLoad() = 0;
    void LoadPendingIcons()
    {
        if (IFileBrowserCtrl* pCtrl = std::exchange(m_pIconsPending, nullptr))
            InitIcons(pCtrl);
    }

    static TTreeItem Insert(IFileBrowserCtrl* pCtrl, TTreeItem hParent, const std::wstring& sText,
                            int nImage);
    // Shows the node with the image of its region under hParent.
    void Show(STreeInsert& item, const SSemanticTreeNode& node, TTreeItem hParent) const;
    // JavaScript and PHP: a node right under the root goes to the group of its region, a
    // nested one under its parent's item; others are not shown.
    void ShowGroupedOrNested(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                             TTreeItem hParent) const;

    CDefRegions* m_pRegions;
    std::map<const ISynRegion*, int> m_icons;
    int m_nRootIcon = 0;
    int m_nIncludesIcon = 0;
    TTreeItem m_hIncludes = 0;
    std::map<const ISynRegion*, TTreeItem> m_groups;
    std::shared_ptr<ISemanticParserBase> m_pParser;
    IFileBrowserCtrl* m_pIconsPending = nullptr;
};

// Clones as the language's own handler: the same pictures, another semantic parser.
template <class TSelf> class CFileBrowserHandlerOf : public CFileBrowserHandler
{
public:
    using CFileBrowserHandler::CFileBrowserHandler;

    std::shared_ptr<CFileBrowserHandler> Clone(std::shared_ptr<ISemanticParserBase> pParser) override
    {
        LoadPendingIcons();
        auto pClone = std::make_shared<TSelf>(static_cast<const TSelf&>(*this));
        pClone->m_pParser = std::move(pParser);
        return pClone;
    }
};

class CCSSFileBrowserHandler : public CFileBrowserHandlerOf<CCSSFileBrowserHandler>
{
public:
    using CFileBrowserHandlerOf::CFileBrowserHandlerOf;

    // Imports under "Includes", selectors (on one line) under "Selectors".
    void FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                          TTreeItem hParent) override;
    TTreeItem AddHeading(IFileBrowserCtrl* pCtrl) override;
    void AddLinkKinds(std::vector<ISynRegion*>& aKinds) override;

protected:
    SIcons IconsToLoad() override;
};

class CHtmlFileBrowserHandler : public CFileBrowserHandlerOf<CHtmlFileBrowserHandler>
{
public:
    // pStyleSheets learns every style sheet a page links (may be null).
    CHtmlFileBrowserHandler(CDefRegions* pRegions, ILinkedStyleSheets* pStyleSheets)
        : CFileBrowserHandlerOf(pRegions), m_pStyleSheets(pStyleSheets)
    {
    }

    void InitComponent(ISynxDocument* pDocument) override { m_pDocument = pDocument; }
    // Links under "Includes"; each is registered as linked from the page whenever it is shown.
    void FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                          TTreeItem hParent) override;
    TTreeItem AddHeading(IFileBrowserCtrl* pCtrl) override;
    void AddLinkKinds(std::vector<ISynRegion*>& aKinds) override;

protected:
    SIcons IconsToLoad() override;

private:
    ISynxDocument* m_pDocument = nullptr;
    ILinkedStyleSheets* m_pStyleSheets;
};

class CJSFileBrowserHandler : public CFileBrowserHandlerOf<CJSFileBrowserHandler>
{
public:
    using CFileBrowserHandlerOf::CFileBrowserHandlerOf;

    void FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                          TTreeItem hParent) override;
    TTreeItem AddHeading(IFileBrowserCtrl* pCtrl) override;
    void AddLinkKinds(std::vector<ISynRegion*>&) override {}
    // None: a nested node shows under its parent's item or not at all.
    bool GetAnyDepthKinds(std::vector<std::pair<const ISynRegion*, TTreeItem>>&) override { return true; }

protected:
    SIcons IconsToLoad() override;
};

class CPhpFileBrowserHandler : public CFileBrowserHandlerOf<CPhpFileBrowserHandler>
{
public:
    using CFileBrowserHandlerOf::CFileBrowserHandlerOf;

    // Includes under "Includes" wherever they stand; the rest as the JavaScript handler.
    void FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                          TTreeItem hParent) override;
    TTreeItem AddHeading(IFileBrowserCtrl* pCtrl) override;
    void AddLinkKinds(std::vector<ISynRegion*>& aKinds) override;
    // The includes, under "Includes".
    bool GetAnyDepthKinds(std::vector<std::pair<const ISynRegion*, TTreeItem>>& aKinds) override;

protected:
    SIcons IconsToLoad() override;
};

} // namespace QM::SyntaxParser
