#pragma once
// The field table: the keys of Drupal's field, storage, instance, widget and display arrays,
// read once from "Plugins/DrupalData/drupal_field_ac.xml" ("field", "storage", "instance",
// "widget" and "default" elements, each with its "name"). The fields parser tells field and
// instance arrays apart by the first two sets; the lists are filled once and only read after.

#include "Lib/xml/XmlSaxParser.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

class CDrupalFieldItemsLoader final : public QM::XML::IXmlElementHandler
{
public:
    // Reads the shipped table below the program folder; every call after the first does
    // nothing. A file that is missing or broken is reported once and leaves what came before.
    void Load(QM::SDK::IApplication* pApp);
    void LoadFile(const std::wstring& sPath);

    const std::vector<std::wstring>& GetFieldKeys() const { return m_aField; }
    const std::vector<std::wstring>& GetStorageKeys() const { return m_aStorage; }
    const std::vector<std::wstring>& GetInstanceKeys() const { return m_aInstance; }
    const std::vector<std::wstring>& GetWidgetKeys() const { return m_aWidget; }
    const std::vector<std::wstring>& GetDisplayKeys() const { return m_aDisplay; }
    // The field and instance keys as sets, made once the table is read and shared by every
    // fields parser (a project's run may make one for each of thousands of files).
    using TKeySet = std::shared_ptr<const std::set<std::wstring>>;
    const TKeySet& FieldKeySet() const { return m_pFieldSet; }
    const TKeySet& InstanceKeySet() const { return m_pInstanceSet; }

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}

private:
    std::vector<std::wstring> m_aField;
    std::vector<std::wstring> m_aStorage;
    std::vector<std::wstring> m_aInstance;
    std::vector<std::wstring> m_aWidget;
    std::vector<std::wstring> m_aDisplay;
    TKeySet m_pFieldSet = std::make_shared<const std::set<std::wstring>>();
    TKeySet m_pInstanceSet = std::make_shared<const std::set<std::wstring>>();
    bool m_bLoaded = false;
};

} // namespace Drupal
