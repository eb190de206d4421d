#pragma once
// The picture a plug-in's project type shows in the "New Project" dialog, read from the plug-in's
// resources when the dialog first asks for it. Decoded, each takes some 80 KB of the heap (and
// its reading the picture's pages and the PNG decoder's): a start, which shows no such dialog,
// held one per plug-in.

#include "Win/Gui/Image.h"

#include <string>

namespace QM::PluginKit
{

class CProjectTypePicture
{
public:
    // Which picture of which plug-in's resources; reads nothing.
    void Name(Win::UINT nId, std::wstring sModule)
    {
        m_nId = nId;
        m_sModule = std::move(sModule);
    }

    // The picture, read at the first call (empty when the resources lack it, as before).
    Win::CBitmap* Get()
    {
        if (!m_bRead && m_nId != 0)
        {
            m_bRead = true;
            m_picture.LoadBitmap(m_nId, m_sModule);
        }
        return &m_picture;
    }

private:
    Win::UINT m_nId = 0;
    std::wstring m_sModule;
    bool m_bRead = false;
    Win::CBitmap m_picture;
};

} // namespace QM::PluginKit
