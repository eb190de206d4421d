#pragma once
// The completion words of a template language: the keywords, filters and functions of the
// plug-in's table file ("<root>" with "keyword", "filter" and "function" elements, each naming
// one word in its "name" attribute), read once per run at the first use and then shared
// read-only by every document's completion handler; and the context test that tells a caret
// right after a filter bar ("{{ name|") from one where statements and expressions go.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
class IACItemFactory;
}

namespace QM::PluginKit
{

struct STemplateWords
{
    // Each in document order, duplicates kept.
    std::vector<std::wstring> aKeywords;
    std::vector<std::wstring> aFilters;
    std::vector<std::wstring> aFunctions;
};

class CTemplateWordsProvider
{
public:
    explicit CTemplateWordsProvider(std::wstring sPath);
    CTemplateWordsProvider(const CTemplateWordsProvider&) = delete;
    CTemplateWordsProvider& operator=(const CTemplateWordsProvider&) = delete;

    // The words, read at the first call. A file that is missing or not well-formed is logged
    // once, naming the file; the lists read before the fault keep their words.
    const STemplateWords& GetWords() const;

    // Whether the text of the caret's line before the caret ends in a filter context: scanned
    // back from its last character to its second (the first is never looked at), the first word
    // delimiter or placeholder character met is a vertical bar. A text of fewer than two
    // characters is no filter context.
    static bool IsFilterContext(std::wstring_view sLineBeforeCaret);

    // Appends one item per word with the icon: the filters in a filter context, else the
    // keywords and then the functions. Nothing typed narrows the list; a word in two lists is
    // offered twice.
    void CollectItems(std::vector<std::shared_ptr<QM::Editor::IACItem>>& aOut,
                      QM::SyntaxParser::IACItemFactory& factory, Win::HICON hIcon, bool bFilterContext) const;

    const std::wstring& GetPath() const { return m_sPath; }
    // How often the file has been read (once at most).
    int GetReadCount() const { return m_nReads.load(); }

private:
    void Read() const;

    std::wstring m_sPath;
    mutable std::once_flag m_once;
    mutable STemplateWords m_words;
    mutable std::atomic<int> m_nReads{0};
};

} // namespace QM::PluginKit
