#pragma once
// One entry of the completion list: made by whoever answered a completion
// request (the parser's handlers, snippets, plug-ins) and shared between that
// answerer, the completion manager and the edit view's list box. The list box
// shows the text and the icon, matches what the user types against the key
// text, and lets the chosen entry apply itself.

#include <memory>
#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
struct HFONT__;
using HFONT = HFONT__*;
} // namespace Win

namespace QM::SDK
{
class ICustomToolTipDrawer;
}

namespace QM::Editor
{

class IACItem
{
public:
    virtual ~IACItem() = default;

    // The 16 x 16 icon before the text; not owned by the caller, null for none.
    virtual Win::HICON GetImage() = 0;
    // The text shown in the list.
    virtual std::wstring GetText() = 0;
    // What the typed prefix is matched against, already in lower case.
    virtual const std::wstring& GetKeyText() = 0;
    // The item's language or kind ("PHP", "Snippet"); the list does not show them.
    virtual std::wstring GetTypeText() = 0;
    virtual std::wstring GetTypeText2() = 0;
    // Performs the completion in the active edit view.
    virtual void Apply() = 0;
    // Shown in a tooltip beside the selected entry; empty for none.
    virtual std::wstring GetDescription() = 0;
    // Extra content for that tooltip; null for most items.
    virtual QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() = 0;
    // The same entry (usually: same icon and same text).
    virtual bool IsEqual(std::shared_ptr<IACItem> pOther) = 0;
    // Stays in the list whatever is typed (colour and file pickers).
    virtual bool IsAlwaysShown() = 0;
    // The entry's font; null for the list's own.
    virtual Win::HFONT GetItemFont() = 0;
    // Higher first when the completion manager orders the items; 10 for pickers
    // and closing tags, 0 for ordinary items.
    virtual int GetSortPriority() = 0;
};

} // namespace QM::Editor
