#pragma once
// The eight built-in help providers (PHP, HTML, MySQL, JavaScript, Node.js, the
// browser's JavaScript objects, CSS, SCSS) over the indexes under the program's
// Data/ContextHelp/, and the help-source settings five of them register.
//
// Linux has neither HTML Help nor a locally installed MSDN library: the sources
// of a local help file (code 1) and of the local library (code 2) are offered by
// none of the settings, and a stored choice of one gives an empty address, which
// the opener reports as "Cannot get help link". The online library (code 4) is a
// web address and keeps its rules; our indexes carry no links under its names,
// so it yields the fixed pages or the library's root.

#include "Lib/buffer/TextPoint.h"
#include "Lib/helpindex/SimpleHelpLens.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IHelpSettings;
}

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::DynHelp
{

// Web sites and source names as the committed indexes declare them (the
// dispname of their root elements).
inline constexpr wchar_t kPhpWebSite[] = L"https://www.php.net";
inline constexpr wchar_t kPhpWebSource[] = L"www.php.net";
inline constexpr wchar_t kMdnWebSite[] = L"https://developer.mozilla.org";
inline constexpr wchar_t kMdnWebSource[] = L"developer.mozilla.org";
inline constexpr wchar_t kMariaDbWebSite[] = L"https://mariadb.com";
inline constexpr wchar_t kMariaDbWebSource[] = L"mariadb.com";
inline constexpr wchar_t kMsdnLibrary[] = L"https://msdn.microsoft.com/en-us/library/";

// One provider's entry on the "Context Help/Settings" page. The chosen source
// is read anew for every address, so a change on the page holds for the next
// search.
class CHelpLensSettings : public IHelpLensSettings
{
public:
    CHelpLensSettings(std::wstring sTitle, int nSources, std::wstring sWebAddress);
    // Without a preference manager (an index read outside the program) the
    // default source holds. A second call does nothing.
    void AddPreferences(QM::SDK::IApplication* pApp) override;

    // The user's choice; before registration the manager's default (the web
    // site when offered, else the online library).
    int GetSource() const;
    const std::wstring& GetTitle() const { return m_sTitle; }
    int GetSources() const { return m_nSources; }
    QM::SDK::IHelpSettings* GetHelpSettings() const { return m_pSettings; }

private:
    std::wstring m_sTitle;
    int m_nSources;
    std::wstring m_sWebAddress;
    QM::SDK::IHelpSettings* m_pSettings = nullptr;
};

// What the built-in providers share: the title, the index file under the
// program folder, the language test at the caret and the lookups by one term.
class CBuiltInHelpLens : public CSimpleHelpLens
{
public:
    CBuiltInHelpLens(QM::SDK::IApplication* pApp, std::wstring sTitle, std::wstring sIndexName,
                     std::initializer_list<const wchar_t*> aLanguages);

    std::wstring GetTitle() override { return m_sTitle; }
    std::wstring GetIndexFile() override;
    IHelpLensSettings* GetSettings() override { return nullptr; }
    // False without an active text document with an edit view; false also on
    // any fault while its parser document is read.
    bool IsCurrentLanguage() override;
    // The topic's own location (its link under the empty name).
    std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) override;

protected:
    // The parser document of the active text document and the caret's place in
    // it; null when there is no active text document with an edit view.
    struct SCaret
    {
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
        QM::Base::CTextPoint pt;
    };
    // Raises what the parser documents raise (no parser document, no semantic
    // parser at the place).
    std::optional<SCaret> FindCaret();
    // The language of the semantic parser at the caret; empty without a caret.
    std::wstring LanguageAtCaret();
    bool IsOwnLanguage(const std::wstring& sLanguage) const;
    // The topic's location under a source's display name; empty when the index
    // declares no such source or the topic has no link there.
    std::wstring LocationIn(const std::wstring& sSourceName, const SHelpTopic& topic) const;
    // The address on MDN (the web site's source) or in the online library (its source named
    // as the provider's index names it; the page given when the topic has no link there); empty
    // for any other source.
    std::wstring MdnOrLibraryUrl(int nSource, const SHelpTopic& topic, const wchar_t* pszLibrarySource,
                                 const wchar_t* pszLibraryPage) const;
    // A page for every topic keyed by the term, the context not used.
    void AddTopicsOf(const std::wstring& sTerm, std::vector<SHelpPage>& pages);

private:
    std::wstring m_sTitle;
    std::wstring m_sIndexName;
    std::vector<std::wstring> m_aLanguages;
};

class CPhpHelpLens : public CBuiltInHelpLens
{
public:
    explicit CPhpHelpLens(QM::SDK::IApplication* pApp);
    IHelpLensSettings* GetSettings() override { return &m_settings; }
    std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) override;

private:
    CHelpLensSettings m_settings;
};

class CHtmlHelpLens : public CBuiltInHelpLens
{
public:
    explicit CHtmlHelpLens(QM::SDK::IApplication* pApp);
    IHelpLensSettings* GetSettings() override { return &m_settings; }
    std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) override;
    // The page of the element whose tag the caret is in (start or end tag),
    // else of the word; only in HTML areas.
    void FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages,
                    const std::wstring& sContext) override;

private:
    CHelpLensSettings m_settings;
};

class CMySQLHelpLens : public CBuiltInHelpLens
{
public:
    explicit CMySQLHelpLens(QM::SDK::IApplication* pApp);
    IHelpLensSettings* GetSettings() override { return &m_settings; }
    std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) override;
    // Anywhere in an SQL document; in other documents inside PHP code, where
    // queries are written as strings.
    bool IsCurrentLanguage() override;

private:
    CHelpLensSettings m_settings;
};

class CJSHelpLens : public CBuiltInHelpLens
{
public:
    explicit CJSHelpLens(QM::SDK::IApplication* pApp);
    IHelpLensSettings* GetSettings() override { return &m_settings; }
    std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) override;

private:
    CHelpLensSettings m_settings;
};

class CNodeJSHelpLens : public CBuiltInHelpLens
{
public:
    explicit CNodeJSHelpLens(QM::SDK::IApplication* pApp);
};

class CJSCanvasHelpLens : public CBuiltInHelpLens
{
public:
    explicit CJSCanvasHelpLens(QM::SDK::IApplication* pApp);
};

class CCSSHelpLens : public CBuiltInHelpLens
{
public:
    explicit CCSSHelpLens(QM::SDK::IApplication* pApp);
    IHelpLensSettings* GetSettings() override { return &m_settings; }
    std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) override;
    // In a property's value the page is the property's.
    void FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages,
                    const std::wstring& sContext) override;
    // False only without an active edit view: a fault of the parser document
    // reaches the caller, which skips the provider.
    bool IsCurrentLanguage() override;

private:
    CHelpLensSettings m_settings;
};

class CSCSSHelpLens : public CBuiltInHelpLens
{
public:
    explicit CSCSSHelpLens(QM::SDK::IApplication* pApp);
    // As CSS's: faults of the parser document reach the caller.
    bool IsCurrentLanguage() override;
};

} // namespace QM::DynHelp
