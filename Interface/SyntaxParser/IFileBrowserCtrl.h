#pragma once
// The file-browser bar shows the structure of the active document as a tree. It
// knows no language: every parser document carries one handler per language
// ("IFileBrowserCtrlHandler") that makes the heading and group items and says where
// each node of its language's tree goes.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Win/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SyntaxParser
{

class ISemanticParserBase;
class ISynRegion;
class ISynxDocument;
template <class T> struct tree_node_;

// An item of the bar's tree; 0 is none.
using TTreeItem = std::uintptr_t;
// As parent: the top level. As the item to insert after: the end of the list.
inline constexpr TTreeItem kTreeRoot = static_cast<TTreeItem>(-0x10000);
inline constexpr TTreeItem kTreeLast = static_cast<TTreeItem>(-0xFFFE);
// The item has a text, an image and a selected image.
inline constexpr unsigned kTreeTextAndImages = 0x23;

// How to insert one item; the bar inserts none for an empty text.
struct STreeInsert
{
    TTreeItem hParent = 0;
    TTreeItem hInsertAfter = kTreeLast;
    unsigned nMask = kTreeTextAndImages;
    std::wstring sText;
    int nImage = 0;
    int nSelectedImage = 0;
};

class IFileBrowserCtrl
{
public:
    virtual TTreeItem InsertItem(STreeInsert item) = 0;
    // Appends the icon to the bar's images; answers its index.
    virtual int AddImage(Win::HICON hIcon) = 0;

protected:
    virtual ~IFileBrowserCtrl() = default;
};

class IFileBrowserCtrlHandler : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    std::wstring GetComponentName() override { return L"IFileBrowserCtrlHandler"; }

    // How to show one node of the handler's tree: hParent is the bar's item of the node's
    // parent (kTreeRoot when that is the tree's root, 0 when it has no item). The node may be
    // renamed for the bar.
    virtual void FillInsertStruct(STreeInsert& item, tree_node_<SSemanticTreeNode>* pNode,
                                  TTreeItem hParent) = 0;
    // Inserts the handler's heading and its groups; answers the heading.
    virtual TTreeItem AddHeading(IFileBrowserCtrl* pCtrl) = 0;
    virtual std::shared_ptr<ISemanticParserBase> GetSemanticParser() = 0;
    // Appends the regions of the nodes that name another file.
    virtual void AddLinkKinds(std::vector<ISynRegion*>& aKinds) = 0;
    // The regions of the nodes it shows in a group wherever they stand in the tree, and not
    // only right under the root or under their parent's item, each with its group (valid after
    // AddHeading); false when it cannot tell, and any node may go anywhere. Knowing them, the
    // bar asks about a node below the root's children only when its parent's item is open or
    // when it is of one of these regions, and about those only while their group needs them.
    virtual bool GetAnyDepthKinds(std::vector<std::pair<const ISynRegion*, TTreeItem>>& aKinds)
    {
        (void)aKinds;
        return false;
    }
};

} // namespace QM::SyntaxParser
