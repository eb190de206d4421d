#pragma once
// Answers the code model's question, asked for every cached file of a project parse, whether the
// file must be parsed again anyway: in a project of the legacy layout (a "strata" entry in the
// project folder) the task classes, the actions files and the PHP files under "web/" are read
// afresh at every parse, so that their parsers see their content. The layout is looked at when
// each project parse starts (on the code model's project-parse thread) and read by the questions
// that follow (on its library-parse thread).

#include "Lib/xml/XmlSaxParser.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

class CStrataCSLoader : public QM::XML::IXmlElementHandler
{
public:
    CStrataCSLoader() = default;
    ~CStrataCSLoader() override;
    CStrataCSLoader(const CStrataCSLoader&) = delete;
    CStrataCSLoader& operator=(const CStrataCSLoader&) = delete;

    // Connects to the code structure's four signals (the storage's error without the parser).
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect();
    bool IsConnected() const;

    // The loader reads no element: it is a handler of the code model's cache reading only by kind.
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement&) override { return this; }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    // A member of the document wiring, never handed over to be released.
    void Release() override {}

    virtual void OnProjectParseStarted();
    virtual void OnProjectTreesCleared() {}
    virtual void OnProjectParseStopped() {}
    // 1 to have the file parsed although its cache entry is current, 0 otherwise.
    virtual int MustReparse(const std::wstring& sPath);

    int IsLegacyLayout() const { return m_nLegacy.load(); }

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    // Set on the project-parse thread, read on the library-parse thread.
    std::atomic<int> m_nLegacy{0};
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};
