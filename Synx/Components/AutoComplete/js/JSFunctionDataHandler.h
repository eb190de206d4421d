#pragma once
// Function help of JavaScript (a script, or the script islands of a page): which call encloses a
// position (as the JavaScript semantic parser stored the document's calls), which class owns the
// called function (after "self::", "static::" or "parent::", or "this." in a constructor whose
// prototype is typed), and the signature the code model knows for it, the argument at the
// position in bold. The text is markup: every text it is made of is escaped first.

#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <memory>
#include <optional>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::SyntaxParser
{

class CBackSimpleReader;
class CDefRegions;
class ICodeStructure;
class ISynxDocument;

class CJSFunctionDataHandler : public IFunctionToolTipHandler
{
public:
    // The parser document owns the handler (through its function-help manager): it outlives it.
    CJSFunctionDataHandler(QM::SDK::IApplication* pApplication, CDefRegions* pRegions, ICodeStructure* pCodeStructure,
                           ISynxDocument* pDocument);
    ~CJSFunctionDataHandler() override;
    CJSFunctionDataHandler(const CJSFunctionDataHandler&) = delete;
    CJSFunctionDataHandler& operator=(const CJSFunctionDataHandler&) = delete;

    int GetPriority() override { return 0; }
    // True when (x, y) lies in the arguments of a JavaScript call, or (not bStrict) on its name,
    // and the tooltip's anchor could be placed in the document's view; the tooltip and the call
    // start are then ready. Without a view to anchor in there is no tooltip: false.
    bool IsInCall(int x, int y, bool bStrict) override;
    std::wstring GetOwnerClass(int x, int y) override;
    std::wstring GetToolTip() override { return m_sToolTip; }
    // Only after IsInCall answered true; CCriticalError otherwise.
    QM::Editor::CTextIterator GetCallStart() override;

    int m_nValid = 10;

private:
    std::wstring BuildToolTip(const QM::Base::CTextPoint& pt);
    // The buffer of the document's view, else the application's active one; null when neither.
    QM::Editor::IDocBuffer* Buffer() const;

    QM::SDK::IApplication* m_pApplication;
    CDefRegions* m_pRegions;
    ICodeStructure* m_pCodeStructure;
    ISynxDocument* m_pDocument;
    std::wstring m_sToolTip;
    SFunctionCall m_call;
    std::optional<QM::Editor::CTextIterator> m_callStart;
    std::shared_ptr<CBackSimpleReader> m_pReader;
};

} // namespace QM::SyntaxParser
