#pragma once
// The help component as other libraries find it, under "IHelpLensComponent": plug-ins take its
// help manager and add their help providers while they initialise; the help pane lists the
// pages of the symbol at the caret.

#include "Interface/DynHelp/IHelpLensHandler.h"
#include "Interface/SDK/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Win
{
struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
} // namespace Win

namespace QM::SDK
{
class IApplication;
}

namespace QM::DynHelp
{

class IHelpLensManager
{
public:
    // Appends a provider; one added before the frame has loaded is read with the built-in ones,
    // a later one by a second pass of the loader. Searched once its index has been read.
    virtual void AddHandler(std::shared_ptr<IHelpLensHandler> pHandler) = 0;

protected:
    virtual ~IHelpLensManager() = default;
};

// The help pane's tree: a group item ("Help") over one item per page.
class IHelpLensCtrl
{
public:
    virtual void Release() = 0;
    // An item with the topic images; the data is set only when it is not 0.
    virtual Win::HTREEITEM InsertTopicItem(const std::wstring& sText, Win::HTREEITEM hParent, Win::HTREEITEM hAfter,
                                           std::uintptr_t nData) = 0;
    // An expanded, empty group showing the open image.
    virtual Win::HTREEITEM InsertGroupItem(const std::wstring& sText, Win::HTREEITEM hParent, Win::HTREEITEM hAfter) = 0;
    virtual void DeleteItem(Win::HTREEITEM hItem) = 0;
    virtual void DeleteChildren(Win::HTREEITEM hItem) = 0;

protected:
    virtual ~IHelpLensCtrl() = default;
};

class IHelpLensComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    // Null before InitComponent.
    virtual IHelpLensManager* GetHelpLensManager() = 0;
    virtual IHelpLensCtrl* GetHelpLensCtrl() = 0;
};

} // namespace QM::DynHelp
