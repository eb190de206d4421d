#pragma once
// The parser component, found in the application's component storage under
// "IParserComponent": the way into the syntax-parser library.

#include "Interface/SDK/Component.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class ICodeStructure;
class ISynxDocumentManager;

class IParserComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    int m_nValid = 10;

    virtual ICodeStructure* GetCodeStructure() = 0;
    virtual ISynxDocumentManager* GetSynxDocManager() = 0;

    ~IParserComponent() override { m_nValid = 100; }
};

} // namespace QM::SyntaxParser
