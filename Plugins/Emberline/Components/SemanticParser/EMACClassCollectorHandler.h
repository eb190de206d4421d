#pragma once
// Adds the properties the class table knows of a class to member completion: whenever the code
// model lists the members of a class, its learned properties follow, drawn as PHP variables.
// Hooked to the members getter once the main frame exists (the parser component's code model is
// complete then). User-interface thread.

#include "Interface/SyntaxParser/IACItemFactory.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
} // namespace QM::SDK

class CEMClassPropertiesTable;

class EMACClassCollectorHandler
{
public:
    // Keeps both and waits for the main frame (raises the host's error without one).
    void Init(QM::SDK::IApplication* pApp, std::shared_ptr<CEMClassPropertiesTable> pClasses);
    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    void OnCollectClassMembers(QM::SyntaxParser::CACItemList& aItems, const std::wstring& sClass);
    // Ends both hooks.
    void Disconnect();
    bool IsListening() const { return m_members.connected(); }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::shared_ptr<CEMClassPropertiesTable> m_pClasses;
    boost::signals2::scoped_connection m_frameCreated;
    boost::signals2::scoped_connection m_members;
};
