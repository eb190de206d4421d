#pragma once
// What the markup completion knows of HTML itself: the tags, what each tag may hold, the
// attributes of each tag and of every tag, the event attributes and the fixed values of
// attributes. One set of tables, read once, serves every HTML document; its entries live as
// long as the tables, and the lists handed out point into them.

#include "Interface/Base/IBase.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"

#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SyntaxParser
{

// One entry of the tables: a tag, an attribute or an attribute's value.
class IHtmlACItem : public QM::Base::IBase
{
public:
    virtual std::wstring GetName() = 0;
    // "TagName", "TagAttrName" or "TagAttrValue".
    virtual std::wstring GetKind() = 0;
    // The event attributes' icon; null for every other entry.
    virtual Win::HICON GetIcon() = 0;
};

using CHtmlItemList = std::vector<IHtmlACItem*>;

class IHtmlACItemsKeeper
{
public:
    // The tags that may follow inside the tag of that name (found ignoring case), then the
    // members of its groups; the root list for an empty or unknown name.
    virtual CHtmlItemList GetChildTags(const std::wstring& sName) = 0;
    // The tags allowed inside the last element of the path (outermost first): its own, then its
    // groups', where "transparent" stands for what the element around it allows; the members of
    // "flow" for an empty path or an unknown element.
    virtual CHtmlItemList GetAllowedTags(const CScopePath& aPath) = 0;
    // The global attributes, the tag's own and the event attributes; none for an unknown tag.
    virtual CHtmlItemList GetAttributes(const std::wstring& sTag) = 0;
    // The fixed values of the attribute (of the tag's own, else of the global ones, names
    // ignoring case); of an unknown tag, those of the attribute of exactly that name anywhere.
    virtual const CHtmlItemList& GetAttributeValues(const std::wstring& sTag, const std::wstring& sAttribute) = 0;

    virtual ~IHtmlACItemsKeeper() = default;
};

} // namespace QM::SyntaxParser
