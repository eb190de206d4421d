#pragma once
// The engine's reader of the IDE's command messages: a strict reader of its own (the engine runs
// inside PHP, whose libxml2 keeps process-wide handlers the engine must not touch). It reads
// one root element with attributes and its children, the five predefined entities and numeric
// character references, and answers the path expressions the engine asks: "/root/@command"
// (an attribute of the root element) and "/root/bp" (the root's children of a name). Any other
// expression raises CXmlError. Texts are UTF-8 bytes.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Exceptions.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::DbgChannel
{
struct SXmlElement;
}

class CXmlDocument
{
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Reads the file named by sText (bFile) or the text itself. Text that is not one well-formed
    // document leaves an empty document, and the next query raises CXmlError with the reason.
    void Load(const std::string& sText, bool bFile);
    // The first node the expression selects: its text (bText) or its markup as it stood in the
    // message; the empty string when nothing matches.
    std::string GetNodeString(const std::string& sXPath, bool bText);
    std::string GetNodeText(const std::string& sXPath);
    // Every node the expression selects, in document order.
    std::vector<std::string> GetNodeStrings(const std::string& sXPath, bool bText);

private:
    const QM::DbgChannel::SXmlElement& Root() const;

    std::string m_sSource;
    std::unique_ptr<QM::DbgChannel::SXmlElement> m_pRoot; // none when the last load failed
    std::string m_sLoadError;
};
