#pragma once
// The parser documents a plug-in's document manager passed over because no site of its kind was
// open when they were made: a site opened later takes those of its own files, so that a template
// opened before its project is read as the site's. User-interface thread only.

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Win/Path.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace QM::PluginKit
{

class CPassedOverDocuments
{
public:
    void Add(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
    {
        Forget(nullptr);
        m_aDocuments.push_back(pDocument);
    }
    // The document is taken some other way (set up again while a site is open); null only
    // forgets the documents that went.
    void Forget(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
    {
        std::erase_if(m_aDocuments, [&](const std::weak_ptr<QM::SyntaxParser::ISynxDocument>& p)
                      { return p.expired() || (pDocument && p.lock() == pDocument); });
    }
    // Those whose files lie inside the folder, out of the list; the others stay.
    std::vector<std::shared_ptr<QM::SyntaxParser::ISynxDocument>> TakeInside(const std::wstring& sFolder)
    {
        const std::wstring sInside = Win::Path::Normalize(sFolder) + L"/";
        std::vector<std::shared_ptr<QM::SyntaxParser::ISynxDocument>> aTaken;
        std::erase_if(m_aDocuments,
                      [&](const std::weak_ptr<QM::SyntaxParser::ISynxDocument>& pWeak)
                      {
                          const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = pWeak.lock();
                          if (!pDocument)
                              return true;
                          if (Win::Path::Normalize(pDocument->GetPathName()).rfind(sInside, 0) != 0)
                              return false;
                          aTaken.push_back(pDocument);
                          return true;
                      });
        return aTaken;
    }

private:
    std::vector<std::weak_ptr<QM::SyntaxParser::ISynxDocument>> m_aDocuments;
};

} // namespace QM::PluginKit
