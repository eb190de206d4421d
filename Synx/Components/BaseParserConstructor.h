#pragma once
// The base parser constructor the parser component hands to lexer plug-ins: the
// reader and parser objects the library builds for its own languages, around a
// states system of the plug-in's own.

#include "Interface/SyntaxParser/IParser.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CBaseParserConstructor : public IBaseParserConstructor
{
public:
    CBaseParserConstructor() = default;
    ~CBaseParserConstructor() override = default;

    // The parser component gives it the application when it initialises.
    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }

    // A new reader over the document's text buffer; each call makes an independent one.
    std::shared_ptr<IReader> CreateReader(QM::SDK::IStandartDocument* pDocument) override;
    // A parser without a background thread that owns pSystem (CAccessViolation
    // when it is not alive).
    SCreatedParser CreateParser(std::shared_ptr<IReader> pReader, CStatesSystemBase* pSystem) override;
    SCreatedParser CreateDocumentParser(std::shared_ptr<IReader> pReader, CStatesSystemBase* pSystem,
                                        std::shared_ptr<ISynxDocument> pDocument) override;
    std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>
    CreateColorizer(std::shared_ptr<IParser> pParser, QM::SDK::IStandartDocument* pHost) override;

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
};

} // namespace QM::SyntaxParser
