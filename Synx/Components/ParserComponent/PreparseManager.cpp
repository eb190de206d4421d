#include "Synx/Components/ParserComponent/PreparseManager.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent/PreparsedDataLoader.h"

namespace QM::SyntaxParser
{

void CPreparseManager::AddLibrary(const std::wstring& sName, const std::wstring& sPath)
{
    if (m_registry.insert_or_assign(sName, sPath).second)
        m_aNames.push_back(sName);
}

void CPreparseManager::AttachLibrary(const std::wstring& sName)
{
    const CTree* pLibrary = GetCachedLibrary(sName);
    std::unique_ptr<CTree> pRead;
    if (!pLibrary)
    {
        const auto itPath = m_registry.find(sName);
        if (itPath == m_registry.end())
            return;
        pRead = std::make_unique<CTree>();
        pLibrary = pRead.get();
        const CPreparsedDataLoader loader(itPath->second, m_pApplication, pRead.get());
        if (loader.Succeeded())
            m_cache.emplace(sName, std::move(pRead));
        else
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"The preparsed library \"" + sName +
                                        L"\" could not be read whole; it is attached with what was read, and read "
                                        L"again at its next attach: " +
                                        loader.GetError());
    }
    if (ICodeStructure* pModel = GetCodeStructure())
        pModel->LoadPreparsed(*pLibrary, sName);
}

void CPreparseManager::DetachLibrary(const std::wstring& sName)
{
    if (ICodeStructure* pModel = GetCodeStructure())
        pModel->UnloadPreparsed(sName);
}

const CPreparseManager::CTree* CPreparseManager::GetCachedLibrary(const std::wstring& sName) const
{
    const auto it = m_cache.find(sName);
    return it == m_cache.end() ? nullptr : it->second.get();
}

ICodeStructure* CPreparseManager::GetCodeStructure() const
{
    // The lookup raises its own error when there is no parser component.
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetCodeStructure() : nullptr;
}

} // namespace QM::SyntaxParser
