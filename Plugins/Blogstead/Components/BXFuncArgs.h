#pragma once
// Completion of the string argument of the CMS's template functions in a site's PHP documents:
// inside wp_list_pages('sort_column=menu_order&title_li=') the function's option names (chosen with
// "=" after them) and, after "name=", that option's values; inside bloginfo('name') the words the
// function takes. The functions, options and words come from the completion table (wpac.xml).
//
// CBXFuncArgsParser hears the document's background passes (on the parse worker) through the
// plug-in's region dispatcher and records each call of a table function whose first argument is
// a quoted string: the string's range and each name=value argument's ranges. A complete pass
// replaces what the last one recorded, under a lock; readers on the user-interface thread get
// copies, so they never see part of a pass.
//
// CBXFuncArgsACHandler, in the document's completion manager, decides from the caret and the
// recorded calls what to offer; the entries replace the word at the caret as one undo step.

#include "Interface/Editor/IACItem.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/pluginkit/RegionDispatcher.h"
#include "Plugins/Blogstead/Components/BXACDataLoader.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class CDefRegions;
class IReader;
class ISynRegion;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Blogstead
{

class CBXDocManager;

using TArgPoint = QM::Base::CTextPoint;

// One name=value argument of a query string: the name's range (its end at the "=") and the
// value's range (empty just after the "=" until something is typed).
struct SQueryArg
{
    std::wstring name;
    TArgPoint nameStart, nameEnd, valueStart, valueEnd;

    bool operator==(const SQueryArg&) const = default;
};

// A recorded call: the function's name in lower case, its string from just after the opening
// quote to the closing one (or to the end of the text read, while it is unclosed).
struct STemplateCall
{
    std::wstring name;
    TArgPoint start, end;
    std::vector<SQueryArg> args;

    bool operator==(const STemplateCall&) const = default;
};

// The characters that split a query string into words (each one a word of its own).
bool IsQueryDelimiter(wchar_t ch);

// Cuts a query string into its name=value arguments. Text comes in pieces (the lexer may hand a
// string over in several regions); Read continues where the last piece left off. Positions of
// text after a line feed are measured from column 0 of its line, as the editor's columns are.
class CQueryArgsReader
{
public:
    void Reset();
    void Read(const std::wstring& sText, TArgPoint origin);
    // The options read so far; a name still waiting for its "=" is none (the text may end there).
    std::vector<SQueryArg> Args() const
    {
        return m_nState == 1 ? std::vector<SQueryArg>(m_args.begin(), m_args.end() - 1) : m_args;
    }
    // 2 inside the last argument's value (after its "=", no "&" since), else 0 or 1.
    int State() const { return m_nState; }

private:
    void OnToken(const std::wstring& sToken, TArgPoint start, TArgPoint end);

    int m_nState = 0;
    std::vector<SQueryArg> m_args;
};

class CBXFuncArgsParser final : public QM::SyntaxParser::IStateRegionHandler,
                                public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // aFunctions: the table's function names (lower case), the only calls recorded.
    CBXFuncArgsParser(const QM::SyntaxParser::CDefRegions* pRegions, const std::vector<std::wstring>& aFunctions);
    ~CBXFuncArgsParser() override;
    CBXFuncArgsParser(const CBXFuncArgsParser&) = delete;
    CBXFuncArgsParser& operator=(const CBXFuncArgsParser&) = delete;

    // Joins the dispatcher's passes and keeps the reader.
    void Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher, std::shared_ptr<QM::SyntaxParser::IReader> pReader);

    // IComponent1: keeps the document's reader.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CBXFuncArgsParser"; }

    // IStateRegionHandler: every background pass hands over the whole document's regions, so
    // each one records the calls afresh.
    std::wstring GetHandlerName() override { return L"CBXFuncArgsParser"; }
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    void OnParseEnd() override {}
    // The pass is complete: its calls replace the recorded ones.
    void OnParseDone() override;
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;

    // A copy of the calls the last complete pass recorded, in text order.
    std::vector<STemplateCall> GetCalls() const;
    // (function, option) at the position: the first recorded call whose string holds it (its
    // ends included) and the first of its arguments whose value range holds it; empty strings
    // for none.
    std::pair<std::wstring, std::wstring> FindCallAt(const TArgPoint& pt) const;
    // The same for the text as it is now, read through the reader: typing runs ahead of the
    // passes, so the string of the last recorded call that starts before the position is read
    // again up to it. The call still counts while its opening quote stands just before its start
    // and its string has not closed before the position; the text up to the position, read as a
    // query string, tells whether the position is in an option's value.
    std::pair<std::wstring, std::wstring> FindCallIn(QM::SyntaxParser::IReader& reader, const TArgPoint& pt) const;

private:
    using R = const QM::SyntaxParser::ISynRegion*;
    // Whether only blanks stand between the last region read and this one: a comment or any
    // other code between the name, its bracket and its string means another call.
    bool FollowsDirectly(const QM::SyntaxParser::SStateRegion& region) const;
    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const;

    R m_pCall = nullptr, m_pOpenBracket = nullptr, m_pStringBegin = nullptr, m_pString = nullptr, m_pStringEnd = nullptr;
    const std::set<std::wstring> m_known;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;

    // What one pass builds (the worker's alone).
    struct SPass
    {
        int nMode = 0;
        std::wstring sName;
        TArgPoint lastEnd{-1, -1};
        CQueryArgsReader reader;
        std::vector<STemplateCall> calls;
    } m_pass;

    mutable std::mutex m_lock;
    std::vector<STemplateCall> m_calls;

    QM::PluginKit::CRegionDispatcherLink m_dispatcher;
};

class CBXFuncArgsACHandler final : public QM::SyntaxParser::IACHandler
{
public:
    CBXFuncArgsACHandler(const CBXACDataLoader* pTable, std::shared_ptr<CBXFuncArgsParser> pParser,
                         QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument);

    // "&" starts the next option: the names are offered at once.
    bool IsTriggerChar(wchar_t& ch) override { return ch == L'&'; }
    // After a name (and its "=") is chosen, its values follow.
    bool AcceptsItem(QM::SyntaxParser::TACItem pItem) override;
    // Above the PHP handlers (0, PHPDoc 5): inside a template function's string its list is the
    // function's options or words alone, not the PHP names that would bury them.
    int GetPriority() override { return 10; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y, QM::SyntaxParser::TACItem) override
    {
        CollectItems(aOut, x, y);
    }
    std::wstring GetName() override { return L"CBXFuncArgsACHandler"; }

private:
    int m_nValid = 10;
    QM::SDK::IApplication* m_pApplication;
    QM::SyntaxParser::ISynxDocument* m_pDocument;
    const CBXACDataLoader* m_pTable;
    std::shared_ptr<CBXFuncArgsParser> m_pParser;
    std::vector<SBXFuncParam> m_PlainParams;
    std::wstring m_FuncName;
    std::wstring m_ParamName;
    Win::HICON m_hIcon;
};

// A word of a one-word function; the base of the option entries.
class CBXACItemBase : public QM::Editor::IACItem
{
public:
    CBXACItemBase(std::wstring sText, Win::HICON hImage, QM::SDK::IApplication* pApp);

    Win::HICON GetImage() override { return m_hImage; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"BX"; }
    std::wstring GetTypeText2() override { return L"Base"; }
    // Replaces the word around the selection of the active edit view (hyphens belong to it) by
    // the insert text as one undo step, the caret after it. Where the editor refuses, the text
    // stays as it was.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    // The same picture and exactly the same text.
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

protected:
    CBXACItemBase(std::wstring sText, std::wstring sInsert, Win::HICON hImage, QM::SDK::IApplication* pApp);

private:
    int m_nValid = 10;
    QM::SDK::IApplication* m_pApplication;
    std::wstring m_sText;
    std::wstring m_sKey;
    std::wstring m_sInsert;
    Win::HICON m_hImage;
};

// An option name of a query-string function: inserts "name=".
class CBXFuncParamName final : public CBXACItemBase
{
public:
    CBXFuncParamName(std::wstring sText, Win::HICON hImage, QM::SDK::IApplication* pApp);
    std::wstring GetTypeText2() override { return L"ParamName"; }
};

// A value of an option.
class CBXFuncParamValue final : public CBXACItemBase
{
public:
    using CBXACItemBase::CBXACItemBase;
    std::wstring GetTypeText2() override { return L"ParamValue"; }
};

// Makes the document's argument parser, joined to the plug-in's region dispatcher of the
// document; the caller adds it to the document's components. Raises "Can't find component" for
// a document without "IParser" or "IReader".
std::shared_ptr<CBXFuncArgsParser> MakeFuncArgsParser(QM::SyntaxParser::ISynxDocument& document,
                                                      const QM::SyntaxParser::CDefRegions* pRegions,
                                                      const CBXACDataLoader& table);

// The document manager's argument slots: the parser over the manager's completion table, and
// its completion in the document's "IACManager".
void InstallArgumentSlots(CBXDocManager& manager);

} // namespace Blogstead
