#pragma once
// The one maker of completion list entries, held by the parser component: a handler passes the
// text it offers with the region that classifies it ("PHP:Var Name" of the variable group, say),
// and the factory picks the entry class and, as a rule, the region's icon. Plug-ins make entries
// of the built-in kinds through it alone. A region an operation does not know raises
// CWorkError "Could not create AC Item".

#include <memory>
#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::Editor
{
class IACItem;
}

namespace QM::SyntaxParser
{

class ISynRegion;

class IACItemFactory
{
public:
    using TItem = std::shared_ptr<QM::Editor::IACItem>;

    virtual TItem CreatePhpItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    virtual TItem CreateJSItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    // A plain PHP entry whose icon the region chooses.
    virtual TItem CreatePhpPlainItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    // An array key as written, quotes included; the region is not used.
    virtual TItem CreatePhpArrayItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    // pRegion may be null (a plain word with hIcon); bNonClosing writes a tag as an empty element.
    virtual TItem CreateMarkupItem(ISynRegion* pRegion, const std::wstring& sText, Win::HICON hIcon,
                                   bool bNonClosing) = 0;
    // An entity name and the character it stands for (below 1: none).
    virtual TItem CreateEntityItem(const std::wstring& sText, int nCharCode) = 0;
    virtual TItem CreateCSSItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    // A value and the property it is the value of.
    virtual TItem CreateCSSValueItem(const std::wstring& sText, const std::wstring& sProperty) = 0;
    virtual TItem CreateCSSFileBrowseItem(const std::wstring& sText, const std::wstring& sUnused) = 0;
    virtual TItem CreateItem(const std::wstring& sText, Win::HICON hIcon) = 0;
    virtual TItem CreateColorPickItem(const std::wstring& sText, const std::wstring& sUnused) = 0;
    virtual TItem CreateSCSSItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    virtual TItem CreateLESSItem(ISynRegion* pRegion, const std::wstring& sText) = 0;
    virtual TItem CreateFileBrowseItem(const std::wstring& sText, const std::wstring& sUnused) = 0;
    // A name inside a path: a folder replaces one segment, a file the rest of the path.
    virtual TItem CreateFileSystemItem(const std::wstring& sText, bool bFolder) = 0;

protected:
    // Only the parser component deletes the factory.
    virtual ~IACItemFactory() = default;
};

// The list a query appends its completion entries to: nothing is taken out, sorted or merged
// on the way (the completion manager orders the final list and drops its repeats).
using CACItemList = std::vector<IACItemFactory::TItem>;

} // namespace QM::SyntaxParser
