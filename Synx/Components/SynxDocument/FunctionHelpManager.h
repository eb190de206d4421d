#pragma once
// The function-help manager of a parser document: its handlers ordered by priority,
// asked in that order for the call at a position.

#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"

#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CFunctionDataHandlersManager : public IFunctionHelpTTManager
{
public:
    explicit CFunctionDataHandlersManager(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    ~CFunctionDataHandlersManager() override { m_nValid = 100; }

    void InitComponent(ISynxDocument*) override {}

    void AddHandler(std::shared_ptr<IFunctionToolTipHandler> pHandler) override;
    void RemoveHandler(const std::shared_ptr<IFunctionToolTipHandler>& pHandler) override;
    SFunctionHelp GetFunctionHelp(int x, int y, const std::wstring& sTitle, bool bStrict) override;
    std::wstring GetFunctionName(int x, int y) override;

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<IFunctionToolTipHandler>> m_aHandlers;
};

} // namespace QM::SyntaxParser
