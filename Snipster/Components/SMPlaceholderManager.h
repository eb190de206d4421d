#pragma once
// Puts a snippet into the active edit view, for the completion entry the user chose
// (InsertSnippet) and for "Expand snippet" (ExpandAtCaret, the name typed before the caret): the
// range to replace, the text adapted to the editor's tab setting and to the column of the
// insertion, the "@" marks turned into placeholders, all in one undo step; then the caret after
// the text, or the placeholders to the view's tracker. Keeps one tracker per standard view.
//
// The text is inserted as plain text: nothing in it is interpreted but the marks ("@" and a
// run of word characters is a placeholder, "@@" is one "@").
//
// User-interface thread only.

#include "Lib/buffer/TextPoint.h"
#include "Snipster/Components/SMPlaceholder.h"
#include "Snipster/Components/SMTemplatesKeeper.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::Snipster
{

// The text to insert, its marks taken out: each mark's offset in characters of the text (a line
// break counts one) and its name.
struct SExpandedSnippet
{
    std::wstring text;
    std::vector<std::pair<int, std::wstring>> marks;

    bool operator==(const SExpandedSnippet&) const = default;
};

class CSMPlaceholderManager
{
public:
    CSMPlaceholderManager() = default;
    ~CSMPlaceholderManager();
    CSMPlaceholderManager(const CSMPlaceholderManager&) = delete;
    CSMPlaceholderManager& operator=(const CSMPlaceholderManager&) = delete;

    void Init(QM::SDK::IApplication* pApp, CSMTemplatesKeeper* pStore);

    // Replaces the selection, or the word around the caret, with the snippet's text. Errors end
    // it silently (no edit view, read-only text).
    void InsertSnippet(SSnippet snippet);
    // The name before the caret (or the selection) is looked up for the language there and
    // replaced by its snippet; nothing happens for a name no snippet has.
    void ExpandAtCaret();

    // The steps, for a tab size and the "indent with spaces" setting.
    static std::wstring ReplaceTabs(const std::wstring& sText, int nTabSize, bool bSpaces);
    // The indentation that lines up continuation lines with a snippet inserted after
    // sLineBefore (the characters before the insertion on its line).
    static std::wstring ComputeIndent(const std::wstring& sLineBefore, int nTabSize, bool bSpaces);
    static SExpandedSnippet BuildText(const std::wstring& sText, const std::wstring& sIndent);
    // The empty placeholders of the marks of a text inserted at pt.
    static TPlaceholders MarksToRanges(const QM::Base::CTextPoint& pt, const SExpandedSnippet& expanded);

    // Replaces the document range [from, to) of the view with the snippet text.
    void Replace(QM::Editor::IViewEdit* pView, QM::Base::CTextPoint from, QM::Base::CTextPoint to,
                 const std::wstring& sSnippetText);
    // The snippet types of the language at the position of the active document; empty when it
    // cannot be told.
    std::vector<std::wstring> GetTypesAt(const QM::Base::CTextPoint& pt) const;

    // Hands the placeholders to the tracker of the active view; a view without one ignores them.
    void StartPlaceholders(const TPlaceholders& aPlaceholders);
    // The tracker of a view; null for a view that has none.
    CSMPlaceholder* GetTracker(QM::SDK::IView* pView) const;

    void OnViewCreated(QM::SDK::IView* pView);
    void OnViewClosed(QM::SDK::IView* pView);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CSMTemplatesKeeper* m_pStore = nullptr;
    std::map<QM::SDK::IView*, std::unique_ptr<CSMPlaceholder>> m_trackers;
    std::map<QM::SDK::IView*, boost::signals2::scoped_connection> m_closing;
    boost::signals2::scoped_connection m_viewCreated;
};

} // namespace QM::Snipster
