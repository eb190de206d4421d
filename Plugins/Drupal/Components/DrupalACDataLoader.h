#pragma once
// The hook table: the hooks of Drupal 5, 6, 7 and 8 with their signatures and descriptions, read
// once from "Plugins/DrupalData/drupalhooks_ac.xml" for hook completion. Its lists are filled
// once and never changed afterwards, so readers on any thread need no lock.
//
// The file: an element "drupal5" ... "drupal8" (exact names) makes that version's list the one
// the hooks after it go to, up to the next such element, whatever the nesting; each "hook"
// element adds (name, description, signature) from its attributes; hooks before any version
// element are Drupal 8's. Everything else, text inside a hook included, is passed over.

#include "Lib/xml/XmlSaxParser.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

struct SDrupalHook
{
    std::wstring sName;
    std::wstring sDescription;
    std::wstring sSignature;
};

class CDrupalACDataLoader final : public QM::XML::IXmlElementHandler
{
public:
    // Reads the shipped table below the program folder; every call after the first does
    // nothing. A file that is missing or broken is reported once in a message box and leaves
    // the hooks read before the fault.
    void Load(QM::SDK::IApplication* pApp);
    // The same for the table at that path.
    void LoadFile(const std::wstring& sPath);
    bool IsLoaded() const { return m_bLoaded; }

    // The list of version 5, 6 or 7, and Drupal 8's for any other value.
    const std::vector<SDrupalHook>& GetHooks(int nVersion) const;

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    // Embedded in its owner: nothing to free.
    void Release() override {}

private:
    std::vector<SDrupalHook> m_aHooks5;
    std::vector<SDrupalHook> m_aHooks6;
    std::vector<SDrupalHook> m_aHooks7;
    std::vector<SDrupalHook> m_aHooks8;
    std::vector<SDrupalHook>* m_pCurrent = &m_aHooks8;
    bool m_bLoaded = false;
};

} // namespace Drupal
