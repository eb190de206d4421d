#pragma once
// The reader of the engine's stop reports: the frames at once, a frame's variables into a tree
// of records when they are needed (the innermost frame and the globals frame with the report,
// the others when the user selects them), with the engine's references filled in. It also keeps
// the variables of the frame the windows show, for the windows to look references up in.

#include "Stepper/Components/VarsParser/PhpVariable.h"

#include "Lib/xml/XmlSaxParser.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

// A file name as a report's attribute gives it (Lib/dbgchannel's EscapeFileName undone): the
// name's bytes, those that are not UTF-8 as the layer keeps them.
std::wstring FileNameFromReport(const std::wstring& sAttribute);

// The number a text begins with, as _wtoi reads it: blanks, a sign, digits; 0 without digits.
int ReadLeadingInt(std::wstring_view sText);

class CVariablesSaxParser : public QM::XML::IXmlElementHandler
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;

    CVariablesSaxParser() = default;
    ~CVariablesSaxParser() override { m_nValid = kReleased; }
    CVariablesSaxParser(const CVariablesSaxParser&) = delete;
    CVariablesSaxParser& operator=(const CVariablesSaxParser&) = delete;

    // The debugger component owns the parser.
    void Release() override {}

    // The application's encodings decode array keys and strings; without it (null) they are
    // read as UTF-8.
    void Initialize(QM::SDK::IApplication* pApp) { m_pApp = pApp; }

    // Fills the report from the engine's text (session thread). QM::XML::CXmlError "debug xml
    // error" on any failure; the report is then not to be shown.
    void ParseStopReport(const std::wstring& sText, SStopReport& report);
    // Builds the tree of one frame, once; "debug xml error" when its block cannot be read (the
    // frame stays unparsed).
    void ParseFrameVariables(int nIndex, SStopReport& report);
    // The variables the windows show now become a copy of the tree.
    void SetCurrentVariables(const CVariableTree& variables);
    // The first record of the shown variables, in pre-order, whose identifier is the one the
    // reference refers to: a tree holding that record with its members; nothing without one.
    std::optional<CVariableTree> FindVariableById(const CPhpVariable& reference) const;
    // A copy of the shown variables.
    CVariableTree GetCurrentVariables() const;
    // The globals frame of the last report (its last frame when none is marked).
    int GetGlobalsFrame() const { return m_nGlobalsFrame; }

    IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;

    int m_nValid = kValid;

private:
    using iterator = CVariableTree::iterator;
    // Where the next record of a level goes: among the children of `parent` (the top level
    // for the end iterator), before `before` (at the end for the end iterator).
    struct SPosition
    {
        iterator parent;
        iterator before;
    };

    std::wstring DecodeDetected(const std::string& sBytes) const;
    void ResolveReferences(CVariableTree& variables);
    // Whether container is one of node's ancestors.
    static bool IsInside(iterator node, iterator container);
    [[noreturn]] void Fail(int nLine) const;

    QM::SDK::IApplication* m_pApp = nullptr;
    // While one block is read.
    CVariableTree* m_pBuilding = nullptr;
    std::vector<SPosition> m_aStack;
    // Its size goes to the log when a block cannot be read.
    std::size_t m_nLastReportSize = 0;
    mutable std::mutex m_mutex; // guards m_current
    CVariableTree m_current;
    int m_nGlobalsFrame = -1;
};

} // namespace QM::Stepper
