#pragma once
// Pair highlighting of one parser document: the handlers of its languages say which
// ranges belong together with the construct at the caret (a bracket and its
// partner, a start tag and its end tag); the document's manager
// ("IHighlightManager") keeps the innermost answer and hands it to the view.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynxDocument;

// From (x1, y1) up to, not including, (x2, y2).
struct SHighlightRange
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const SHighlightRange&) const = default;
};

class IHighlightHandler
{
public:
    virtual ~IHighlightHandler() = default;

    // The ranges that belong together with the construct at the caret; empty when none.
    virtual std::vector<SHighlightRange> GetPairs(const QM::Base::CTextPoint& ptCaret) = 0;
    virtual QM::SDK::SPrefColor GetHighlightColors() = 0;
    // The font style the pairs are drawn in.
    virtual int GetHighlightFont() = 0;
};

class IHighlightManager : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    std::wstring GetComponentName() override { return L"IHighlightManager"; }

    virtual void AddHandler(std::shared_ptr<IHighlightHandler> pHandler) = 0;
    // Removes every entry of that handler.
    virtual void RemoveHandler(const std::shared_ptr<IHighlightHandler>& pHandler) = 0;
};

} // namespace QM::SyntaxParser
