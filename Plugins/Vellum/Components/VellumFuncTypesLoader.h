#pragma once
// The classes Vellum's factory methods return ("DAvozadu::getUser" gives "JUser"), read from the
// func rows of "VellumData/vellum_ac.xml" so that completion knows the class of a variable
// assigned from such a call. The table is read once: at the plug-in's first use of its tables,
// or by the first lookup that finds it unread, whichever thread that is (a document's parser
// asks on its parse thread); afterwards it only is read, without a lock.

#include "Lib/xml/XmlSaxParser.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace Vellum
{

class CVellumFuncTypesLoader : public QM::XML::IXmlElementHandler
{
public:
    // The file the table is read from; nothing is read yet.
    void SetSource(std::wstring sPath) { m_sPath = std::move(sPath); }
    // Reads the file once; a second call does nothing. A missing or broken file leaves the rows
    // before the fault (possibly none), silently.
    void LoadFuncTypes();
    bool IsLoaded() const { return m_bLoaded.load(std::memory_order_acquire); }
    // The return class of the first row of exactly that class and function, in file order; empty
    // for none (or a row without "ret"). Reads the table first when it is unread. (Asked of views:
    // a template's parse asks at every assignment from a static call.)
    std::wstring GetReturnType(std::wstring_view sClass, std::wstring_view sFunction);

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}

private:
    std::wstring m_sPath;
    // Class -> (function, return class); equal classes keep the file's order.
    std::multimap<std::wstring, std::pair<std::wstring, std::wstring>, std::less<>> m_types;
    std::once_flag m_once;
    std::atomic<bool> m_bLoaded{false};
};

} // namespace Vellum
