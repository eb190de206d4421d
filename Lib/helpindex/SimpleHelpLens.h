#pragma once
// The base of the index help providers: reads a help index (XML elements
// root, class, interface, topic and link) into a topic table and answers the
// lookups; a derived provider adds its title, language test, index file,
// settings and address rule. The framework plug-ins' index providers read the
// same format, which is why it lives here and not in the help library.

#include "Interface/DynHelp/IHelpLensHandler.h"
#include "Lib/xml/XmlSaxParser.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::DynHelp
{

class CSimpleHelpLens : public IHelpLensHandler, public QM::XML::IXmlElementHandler
{
public:
    explicit CSimpleHelpLens(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    CSimpleHelpLens(const CSimpleHelpLens&) = delete;
    CSimpleHelpLens& operator=(const CSimpleHelpLens&) = delete;

    void FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages,
                    const std::wstring& sContext) override;
    std::wstring GetTopicUrl(std::wstring sWord, std::wstring sCaption) override;
    // Registers the settings, then reads the index. A missing or malformed
    // index throws the reader's QM::XML::CXmlError to the caller, which shows
    // it on the user-interface thread; the topics read before the fault stay.
    void Init(QM::SDK::IApplication* pApp) override;
    const THelpTopics* GetIndex() override { return &m_topics; }

    // The topic's address under the provider's current help source.
    virtual std::wstring MakeTopicUrl(const std::wstring& sWord, const SHelpTopic& topic) = 0;
    // Full path of the index file.
    virtual std::wstring GetIndexFile() = 0;
    // Null for a provider without help-source settings.
    virtual IHelpLensSettings* GetSettings() = 0;

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    // Values are decoded once, straight into the topics that keep them.
    bool TakesUtf8Values() const override { return true; }
    // Owned by the derived provider, never released through this face.
    void Release() override {}

protected:
    // Parses the index file into the tables (CXmlError as Init).
    void LoadIndex();
    // The display text of a topic read after a class or interface element: the built-in
    // indexes write a member's whole caption in its dispname, so it is the class, "::" and that.
    virtual std::wstring ClassTopicDisplay(const std::wstring& sClass, std::string_view sNameUtf8,
                                           std::string_view sDispNameUtf8);
    // Drops all a reading has heard so far, when the text turns out to be no index of the form
    // our generators write and libxml2 reads it again from its start: the topics are kept apart
    // until the reading ends, and the sources and the current class are put back as they were.
    // A provider that keeps reading state of its own (its current class) forgets it here too.
    virtual void ForgetReading();
    // A help source's display name to its link name in the index.
    const std::map<std::wstring, std::wstring>& GetSources() const { return m_sources; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    // One entry under the name lowered; the location becomes its page (none when empty).
    void AddTopic(std::string_view sName, std::wstring sDisplay, std::string_view sLocation);

private:
    // The topics of the index being read go to the table when the reading ends, in key order:
    // an index lists its names in no order a table can use (a class's members after all the
    // functions, a framework's methods class by class), and inserting each where it belongs
    // searched the table at every topic.
    void MoveReadTopicsToTable();
    // The topic a link belongs to: the last one read; null before any.
    SHelpTopic* CurrentTopic();

    std::wstring m_sCurrentClass;
    QM::SDK::IApplication* m_pApp;
    THelpTopics m_topics;
    std::map<std::wstring, std::wstring> m_sources;
    // While an index is read: its topics in file order, the last one the current.
    std::vector<SHelpTopic> m_aRead;
    // Their keys (lowered names) in UTF-8, one after another, and where each ends: a key's wide
    // string is made as its topic goes to the table, beside the table's node.
    std::string m_sReadKeys;
    std::vector<std::uint32_t> m_aReadKeyEnds;
    bool m_bReading = false;
    // The sources and the current class as they were when the reading began.
    std::map<std::wstring, std::wstring> m_sourcesBefore;
    std::wstring m_sClassBefore;
    THelpTopics::iterator m_current = m_topics.end();
    bool m_bHasCurrent = false;
};

} // namespace QM::DynHelp
