#pragma once
// The table of the Blogstead template functions whose string argument the argument completion
// knows, read from "BlogsteadData/wpac.xml": each func element starts a function (in lower
// case), nonquery="true" making it a function whose argument is one word of a list (its params)
// and anything else one whose argument is a query string of name=value pairs (its params the
// names, their values the values). Only the order of the func, param and value elements counts,
// not their nesting.
//
// The table is read once, at the plug-in's first use of its tables, whichever thread asks first;
// afterwards it is only read, by the parse threads and the user-interface thread, without a lock.

#include "Lib/xml/XmlSaxParser.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Blogstead
{

struct SBXFuncParam
{
    std::wstring name;
    std::vector<std::wstring> values;

    bool operator==(const SBXFuncParam&) const = default;
};

using TBXFunctions = std::map<std::wstring, std::vector<SBXFuncParam>>;

class CBXACDataLoader : public QM::XML::IXmlElementHandler
{
public:
    CBXACDataLoader() = default;
    ~CBXACDataLoader() override;
    CBXACDataLoader(const CBXACDataLoader&) = delete;
    CBXACDataLoader& operator=(const CBXACDataLoader&) = delete;

    // Reads "wpac.xml" of the application's plug-in folder, once; later calls do nothing.
    void Load(QM::SDK::IApplication* pApp);
    // Reads the file, once (the first Load or LoadFile wins). A missing or malformed file leaves
    // what was read before the fault (possibly nothing), without a message: the table only helps
    // completion. A param before any func, or a value before any param of the current function,
    // has nothing to belong to: it is skipped, and the file gets one line in the log.
    void LoadFile(const std::wstring& sPath);
    bool IsLoaded() const { return m_bLoaded.load(std::memory_order_acquire); }

    // A copy of the params of the plain function of exactly that name; empty for none.
    std::vector<SBXFuncParam> FindPlainFunction(const std::wstring& sName) const;

    // Every func name in file order, a repeated one as often as it stands there.
    const std::vector<std::wstring>& GetFunctionNames() const { return m_FunctionNames; }
    const TBXFunctions& GetQueryFunctions() const { return m_QueryFunctions; }
    const TBXFunctions& GetPlainFunctions() const { return m_PlainFunctions; }

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}

private:
    // 10 while alive, 100 once destroyed: a pointer held past the table's end shows it.
    int m_nValid = 10;
    std::vector<std::wstring> m_FunctionNames;
    TBXFunctions m_QueryFunctions;
    std::vector<SBXFuncParam>* m_pCurrent = nullptr;
    TBXFunctions m_PlainFunctions;
    // Elements skipped in the file being read, for its one log line.
    int m_nOrphans = 0;
    std::once_flag m_once;
    std::atomic<bool> m_bLoaded{false};
};

} // namespace Blogstead
