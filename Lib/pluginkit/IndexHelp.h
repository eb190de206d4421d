#pragma once
// A framework plug-in's help provider over a topic index of its data folder: the index is read
// by the shared index reader (topics with a name, a caption and a page; optional class and
// interface elements that put their name in front of the topics after them), every page lies
// below the plug-in's API documentation site, and the provider answers in code of one language.
//
// A page's path comes from a data file, so it must stay a path on that site: one with a scheme,
// a "//", a ".." step, a backslash or a control character is refused, and its topic offers no
// page. The pane asks on the user-interface thread; only Init runs on the help loader's thread.

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Lib/helpindex/SimpleHelpLens.h"
#include "Lib/pluginkit/HostSetting.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace QM::DynHelp
{
class IHelpLensManager;
}

namespace QM::PluginKit
{

struct SIndexHelpDescription
{
    // " : " and the name of the framework's preparsed library (" : Drupal7").
    std::wstring sTitle;
    // The index below the program's plug-in folder ("DrupalData/dpl7.xml").
    std::wstring sIndexFile;
    // The host setting of the documentation site: its section, name and https default.
    std::wstring sSettingsSection;
    std::wstring sSiteSetting;
    std::wstring sSiteDefault;
    // The path on that host below which the index's page paths lie ("/en/latest/api/"), with a
    // "/" at both ends.
    std::wstring sSitePath = L"/";
    std::wstring sPluginName;
    // The language the caret must be in.
    std::wstring sLanguage = L"PHP";
    // Whether the index knows classes: without, class and interface elements are skipped and a
    // word qualified by a class finds nothing.
    bool bClasses = true;
    // Whether the word is lowered before it is looked up (the keys are lowered names); a class's
    // filter then still compares the word as it was given.
    bool bLowerCaseWord = false;
};

// The program's dynamic-help manager; null in a program without its help library (the file is
// optional), which then has no pane to give providers to.
QM::DynHelp::IHelpLensManager* FindHelpManager(QM::SDK::IApplication* pApp);

// Gives the program's help manager a new provider of that class; a program without dynamic help
// gets none.
template <class TProvider> void AddHelpProvider(QM::SDK::IApplication* pApp);

// Whether an index's page path may follow the documentation site's address.
inline bool IsRelativeHelpPath(std::wstring_view sPath)
{
    return IsRelativeSitePath(sPath);
}

class CIndexHelpProvider : public QM::DynHelp::CSimpleHelpLens
{
public:
    // Reads the documentation site's setting (user-interface thread).
    CIndexHelpProvider(QM::SDK::IApplication* pApp, SIndexHelpDescription description);

    // Without a context: every topic of the word, then the first topic of ExtraTopicName's
    // name. With one: only the class's own topics of the word (caption "Class::word" or
    // "Class::word ..."), none in an index without classes.
    void FindTopics(const std::wstring& sWord, std::vector<QM::DynHelp::SHelpPage>& pages,
                    const std::wstring& sContext) override;
    std::wstring GetTitle() override { return m_description.sTitle; }
    // Raises what the host raises without an active edit view or parser document.
    bool IsCurrentLanguage() override;
    std::wstring GetIndexFile() override;
    QM::DynHelp::IHelpLensSettings* GetSettings() override { return nullptr; }
    // The site's address and the topic's path; empty for a refused path.
    std::wstring MakeTopicUrl(const std::wstring& sWord, const QM::DynHelp::SHelpTopic& topic) override;
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;

protected:
    // One more topic name the word leads to (a hook a function implements); empty for none.
    virtual std::wstring ExtraTopicName(const std::wstring& sWord);
    // "Class::name caption": these indexes give a member's kind as its caption.
    std::wstring ClassTopicDisplay(const std::wstring& sClass, std::string_view sNameUtf8,
                                   std::string_view sDispNameUtf8) override;
    void AddPage(const QM::DynHelp::SHelpTopic& topic, std::vector<QM::DynHelp::SHelpPage>& pages);

private:
    SIndexHelpDescription m_description;
    std::wstring m_sRoot;
};

// A provider that reads its index once and answers the language test with false where the host
// has no active edit view or parser document to ask, so that the pane goes on to its other
// providers. Its index is published when the reading is over: until then (the loader's thread
// still filling it) every lookup finds nothing and the index is empty.
class CQuietIndexHelpProvider : public CIndexHelpProvider
{
public:
    using CIndexHelpProvider::CIndexHelpProvider;

    // Reads the index the first time; later calls leave it as it is (a second reading would list
    // every topic twice). A broken index raises the reader's error once, the topics before the
    // fault kept.
    void Init(QM::SDK::IApplication* pApp) override;
    // False, not an error, without an active edit view or its parser document.
    bool IsCurrentLanguage() override;
    void FindTopics(const std::wstring& sWord, std::vector<QM::DynHelp::SHelpPage>& pages,
                    const std::wstring& sContext) override;
    std::wstring GetTopicUrl(std::wstring sWord, std::wstring sCaption) override;
    const QM::DynHelp::THelpTopics* GetIndex() override;

private:
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bPublished{false};
};

// An index of "class" and "topic" elements alone, their names as written and at any depth (every
// other element is passed over): a class's entry is its name and " class", and it heads the topics
// after it; a topic's entry is the class last read, "::", its name, a blank and its "dispname" (a
// topic before any class begins with "::"), except a kind IsFunctionKind names, which stands alone.
// Where ReadsInterfaces says so, an "interface" element is read as a class is, its entry its name
// and " interface".
template <class TProvider> class CClassTopicIndex : public TProvider
{
public:
    using TProvider::TProvider;

    // Each reading starts without a class; the last one's does not outlive it.
    void Init(QM::SDK::IApplication* pApp) override
    {
        struct SForget
        {
            std::wstring& s;
            ~SForget() { s.clear(); }
        } forget{m_sCurrentClass};
        m_sCurrentClass.clear();
        TProvider::Init(pApp);
    }
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        using namespace std::string_view_literals;
        const bool bInterface = element.m_sName == L"interface"sv && ReadsInterfaces();
        if (element.m_sName == L"class"sv || bInterface)
        {
            const std::string_view sName = element.GetUtf8Attribute(L"name"sv);
            m_sCurrentClass.clear();
            QM::XML::AppendAttributeValue(sName, m_sCurrentClass);
            this->AddTopic(sName, m_sCurrentClass + (bInterface ? L" interface" : L" class"),
                           element.GetUtf8Attribute(L"location"sv));
        }
        else if (element.m_sName == L"topic"sv)
        {
            const std::string_view sName = element.GetUtf8Attribute(L"name"sv);
            const std::string_view sKind = element.GetUtf8Attribute(L"dispname"sv);
            // Made as large as it gets at once (no byte gives more than one character).
            std::wstring sDisplay;
            sDisplay.reserve(m_sCurrentClass.size() + 3 + sName.size() + sKind.size());
            if (!IsFunctionKind(sKind))
            {
                sDisplay += m_sCurrentClass;
                sDisplay += L"::";
            }
            QM::XML::AppendAttributeValue(sName, sDisplay);
            sDisplay += L' ';
            QM::XML::AppendAttributeValue(sKind, sDisplay);
            this->AddTopic(sName, std::move(sDisplay), element.GetUtf8Attribute(L"location"sv));
        }
        return this;
    }

protected:
    void ForgetReading() override
    {
        m_sCurrentClass.clear();
        TProvider::ForgetReading();
    }
    // Whether a topic of this kind is a function of its own, no member of the class before it.
    virtual bool IsFunctionKind(std::string_view) const { return false; }
    // Whether the index's "interface" elements are read (as classes are).
    virtual bool ReadsInterfaces() const { return false; }

private:
    std::wstring m_sCurrentClass;
};

template <class TProvider> void AddHelpProvider(QM::SDK::IApplication* pApp)
{
    if (QM::DynHelp::IHelpLensManager* pManager = FindHelpManager(pApp))
        pManager->AddHandler(std::make_shared<TProvider>(pApp));
}

} // namespace QM::PluginKit
