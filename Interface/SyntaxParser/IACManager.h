#pragma once
// Completion of one parser document: the handlers of its languages, of the snippets and of the
// plug-ins offer list entries; the document's manager ("IACManager") asks them by priority and
// merges what they offer into one sorted list without duplicates. Whoever wants a list asks the
// manager, never a handler.

#include "Interface/SDK/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{
class IACItem;
}

namespace QM::SyntaxParser
{

class ISynxDocument;

using TACItem = std::shared_ptr<QM::Editor::IACItem>;
using TACItems = std::vector<TACItem>;

// What counts as part of a word for completion: everything but ASCII punctuation other than
// the underscore, blanks, tabs, line breaks and the placeholder character 1. Characters above
// the ASCII range are word characters.
inline bool IsWordChar(wchar_t ch)
{
    if (ch == 1 || ch == L'\t' || ch == L'\n' || ch == L'\r')
        return false;
    return !((ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x5E) ||
             ch == 0x60 || (ch >= 0x7B && ch <= 0x7E));
}

// One source of list entries. Handlers append to the list they are given and never clear or sort
// it. They are held by shared pointers and live as long as the last holder.
class IACHandler
{
public:
    // Typing this non-word character opens the list in the handler's contexts.
    virtual bool IsTriggerChar(wchar_t& ch) = 0;
    // The handler continues completion after the entry was applied.
    virtual bool AcceptsItem(TACItem pItem) = 0;
    // Higher priorities are asked first and hide lower ones where they are in context.
    virtual int GetPriority() = 0;
    // The document position (column x, line y) lies in a context the handler completes.
    virtual bool IsInContext(int x, int y) = 0;
    virtual void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch) = 0;
    virtual void CollectItems(TACItems& aOut, int x, int y) = 0;
    virtual void CollectItemsAfterItem(TACItems& aOut, int x, int y, TACItem pItem) = 0;
    // The name FindHandler looks for.
    virtual std::wstring GetName() = 0;
    virtual ~IACHandler() = default;
};

class IACManager : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    std::wstring GetComponentName() override { return L"IACManager"; }

    // Appends the handler and keeps the list ordered by descending priority, equal priorities in
    // the order they were added.
    virtual void AddHandler(std::shared_ptr<IACHandler> pHandler) = 0;
    // Removes every entry holding that handler; one that is not there is ignored.
    virtual void RemoveHandler(std::shared_ptr<IACHandler> pHandler) = 0;
    // A copy of the list, in the order the handlers are asked.
    virtual std::vector<std::shared_ptr<IACHandler>> GetHandlers() = 0;

    // The three list queries share one result list: a reference stays good until the next
    // query on the same manager. Entries come sorted (higher weight first, then by key text)
    // and without neighbouring duplicates.
    virtual TACItems& GetItems(const QM::Base::CTextPoint& pos) = 0;
    virtual TACItems& GetItemsOnChar(wchar_t& ch, const QM::Base::CTextPoint& pos) = 0;
    virtual TACItems& GetItemsAfterItem(TACItem pItem, const QM::Base::CTextPoint& pos) = 0;

    // Asked of every handler, whatever its priority and context.
    virtual bool IsTriggerChar(wchar_t& ch) = 0;
    virtual bool AcceptsItem(TACItem pItem) = 0;
    // The first handler of exactly that name; empty when none has it.
    virtual std::shared_ptr<IACHandler> FindHandler(const std::wstring& sName) = 0;
    // Kept free; answers 0.
    virtual int Reserved(void* pUnused) = 0;
};

} // namespace QM::SyntaxParser
