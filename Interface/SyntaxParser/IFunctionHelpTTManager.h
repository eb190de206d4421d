#pragma once
// Function help of one parser document: the handlers of its languages (and of
// plug-ins) say which call encloses a position and what its tooltip is; the
// document's manager ("IFunctionHelpTTManager") asks them by priority.

#include "Interface/SDK/Component.h"
#include "Lib/buffer/DocText.h"

#include <memory>
#include <string>

namespace QM::SyntaxParser
{

class ISynxDocument;

class IFunctionToolTipHandler
{
public:
    virtual ~IFunctionToolTipHandler() = default;

    // Handlers of a higher priority are asked first.
    virtual int GetPriority() = 0;
    // True when (x, y) lies in a call the handler can describe; the handler then prepares
    // the tooltip and the call start. bStrict: asked while typing (inside the arguments only).
    virtual bool IsInCall(int x, int y, bool bStrict) = 0;
    // The class that owns the function called at the position; empty when none.
    virtual std::wstring GetOwnerClass(int x, int y) = 0;
    // What the last IsInCall that answered true prepared.
    virtual std::wstring GetToolTip() = 0;
    virtual QM::Editor::CTextIterator GetCallStart() = 0;
};

// The tooltip of the call at a position (empty text when there is none) and where it is
// anchored.
struct SFunctionHelp
{
    std::wstring m_sText;
    QM::Editor::CTextIterator m_callStart;
};

class IFunctionHelpTTManager : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    std::wstring GetComponentName() override { return L"IFunctionHelpTTManager"; }

    // Keeps the handlers ordered by priority, highest first; equal ones in the order added.
    virtual void AddHandler(std::shared_ptr<IFunctionToolTipHandler> pHandler) = 0;
    // Removes every entry of that handler.
    virtual void RemoveHandler(const std::shared_ptr<IFunctionToolTipHandler>& pHandler) = 0;
    // The first handler whose IsInCall answers true supplies the answer; without one the text
    // is empty and the call start is the start of the active edit view's text. sTitle is not
    // used. Raises the application's error when there is no active edit view.
    virtual SFunctionHelp GetFunctionHelp(int x, int y, const std::wstring& sTitle, bool bStrict) = 0;
    // The first owner class a handler knows at (x, y); empty when none, or on any error.
    virtual std::wstring GetFunctionName(int x, int y) = 0;
};

} // namespace QM::SyntaxParser
