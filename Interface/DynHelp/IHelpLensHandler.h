#pragma once
// The contract between the help library and a help provider, built in or a
// plug-in's: which topics match the word at the caret, where each topic's page
// is, and the provider's whole topic table for the index bar.

#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::DynHelp
{

// One topic of a help index.
struct SHelpTopic
{
    // As the user sees it: 'strlen (string $string): int', 'Exception class'.
    std::wstring m_sDisplay;
    // Help source's link name to the topic's location there; the empty name
    // holds the topic's own location.
    std::map<std::wstring, std::wstring> m_links;
};

// The lower-cased topic name to its topics; equal keys keep the order they
// were read in (std::multimap inserts at the end of an equal range). The index
// bar walks exactly this type, for plug-ins' providers too.
using THelpTopics = std::multimap<std::wstring, SHelpTopic>;

// One search result: what the pane lists and what it opens.
struct SHelpPage
{
    std::wstring m_sCaption;
    std::wstring m_sAddress;
};

// A provider. Held by shared pointers made from the concrete type, so nobody
// deletes one through this face; its destructor comes after the six slots.
class IHelpLensHandler
{
public:
    // Appends (never clears) the pages of the topics matching the word, which
    // the caller lower-cases, in the call context (the class or object before
    // the word; may be empty).
    virtual void FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages,
                            const std::wstring& sContext) = 0;
    // The address of the topic named by the word whose display text begins the
    // caption (an index-bar entry: display text and title); empty when none.
    virtual std::wstring GetTopicUrl(std::wstring sWord, std::wstring sCaption) = 0;
    // Once, on the loader thread, before anything else: registers the
    // provider's settings and reads its index.
    virtual void Init(QM::SDK::IApplication* pApp) = 0;
    // The provider's own table; read only after Init has returned, and left as it is from
    // then on (the index bar's rows point into it).
    virtual const THelpTopics* GetIndex() = 0;
    // ' : ' and the language or library name; callers strip the first three.
    virtual std::wstring GetTitle() = 0;
    // Whether the text at the caret of the active document is the provider's.
    virtual bool IsCurrentLanguage() = 0;

protected:
    virtual ~IHelpLensHandler() = default;
};

// A provider's help-source settings.
class IHelpLensSettings
{
public:
    // Registers the provider's help settings with the preference manager.
    virtual void AddPreferences(QM::SDK::IApplication* pApp) = 0;

protected:
    virtual ~IHelpLensSettings() = default;
};

} // namespace QM::DynHelp
