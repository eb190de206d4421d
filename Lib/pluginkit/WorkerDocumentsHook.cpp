#include "Lib/pluginkit/WorkerDocumentsHook.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Win/Gui/Wnd.h"

namespace QM::PluginKit
{

void CWorkerDocumentsHook::OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                                                const std::wstring&, std::shared_ptr<QM::SyntaxParser::IReader>)
{
    if (!m_bOn || !pDocument || !m_fnStep || Win::IsUIThread())
        return;
    try
    {
        m_fnStep(*pDocument);
    }
    catch (...)
    {
    }
}

} // namespace QM::PluginKit
