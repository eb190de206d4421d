#include "Quillmere/FileDialogs/OpenFileDlg.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Quillmere/FileDialogs/Preview.h"
#include "Quillmere/Recent/RecentAccess.h"
#include "Win/File.h"
#include "Win/Gui/FileDialog.h"

int EncodingIndex(QM::Encoding::IEncoding* pEncodings, QM::Encoding::IEnc* pEnc)
{
    if (!pEncodings || !pEnc)
        return -1;
    const std::vector<QM::Encoding::IEnc*>& aList = pEncodings->GetEncodings();
    const std::wstring sName = pEnc->GetName();
    for (std::size_t i = 0; i < aList.size(); ++i)
        if (aList[i]->GetName() == sName)
            return int(i);
    return -1;
}

std::vector<std::wstring> EncodingNames(QM::Encoding::IEncoding* pEncodings)
{
    std::vector<std::wstring> aNames;
    if (pEncodings)
        for (QM::Encoding::IEnc* pEnc : pEncodings->GetEncodings())
            aNames.push_back(pEnc->GetName());
    return aNames;
}

COpenFileDlg::COpenFileDlg(QM::SDK::IApplication* pApp, const std::wstring& sDefaultExt,
                           const std::wstring& sFileName, const std::wstring& sFilter)
    : m_pApp(pApp), m_sDefaultExt(sDefaultExt), m_sFileName(sFileName), m_sFilter(sFilter)
{
    QM_CHECK_ALIVE(pApp);
    m_pEncodings = pApp->GetEncoding();
    // The dialog starts on the last encoding the user picked.
    if (m_pEncodings)
    {
        QM::SDK::IRecentFilesManager* pRecent = Recent();
        m_pChosen = pRecent ? m_pEncodings->GetEncoding(pRecent->GetLastEncoding()) : m_pEncodings->GetDefaultEncoding();
    }
    m_extras.SetChoices(L"Encoding: ", EncodingNames(m_pEncodings), EncodingIndex(m_pEncodings, m_pChosen));
    m_extras.ShowPreview(true);
    m_extras.fnFileSelected = [this](const std::wstring& sPath) { OnFileSelected(sPath); };
    m_extras.fnChoiceChanged = [this] { OnEncodingPicked(); };
}

COpenFileDlg::~COpenFileDlg()
{
    try
    {
        if (m_pChosen)
            if (QM::SDK::IRecentFilesManager* pRecent = Recent())
                pRecent->SetLastEncoding(m_pChosen->GetCodePage());
    }
    catch (const std::exception&)
    {
        // Remembering the pick is a convenience; a failure here must not escape a destructor.
    }
}

QM::SDK::IRecentFilesManager* COpenFileDlg::Recent() const
{
    return QM::SDK::RecentFilesOf(m_pApp);
}

QM::Encoding::IEnc* COpenFileDlg::SelectedEncoding() const
{
    const int nIndex = m_extras.GetChoice();
    if (!m_pEncodings || nIndex < 0 || nIndex >= int(m_pEncodings->GetEncodings().size()))
        return nullptr;
    return m_pEncodings->GetEncodings()[std::size_t(nIndex)];
}

void COpenFileDlg::ShowEncoding(QM::Encoding::IEnc* pEnc)
{
    m_pShown = pEnc;
    m_extras.SetChoice(EncodingIndex(m_pEncodings, pEnc));
}

void COpenFileDlg::LoadPreview()
{
    m_extras.SetPreviewText(m_pShown ? CPreview::Load(m_sCurrent, m_pShown->GetCodePage(), m_extras.GetPreviewLineBudget())
                                     : std::wstring());
}

QM::Encoding::IEnc* COpenFileDlg::EncodingOfFile(const std::wstring& sPath, QM::Encoding::IEnc* pOtherwise)
{
    if (!m_pEncodings || !Win::IsFile(sPath))
        return pOtherwise;
    QM::SDK::IRecentFilesManager* pRecent = Recent();
    const QM::SDK::SRecentFileInfo info = pRecent ? pRecent->GetRecentFileInfo(sPath) : QM::SDK::SRecentFileInfo{};
    if (!info.fileName.empty())
        return m_pEncodings->GetEncoding(info.encoding);
    try
    {
        const QM::Encoding::IEnc::StringBuffer bytes(Win::ReadWholeFile(sPath));
        return m_pEncodings->DetectEncoding(bytes);
    }
    catch (const std::exception&)
    {
        return pOtherwise; // unreadable: the user's pick stays shown
    }
}

void COpenFileDlg::OnFileSelected(const std::wstring& sPath)
{
    m_sCurrent = sPath;
    m_bPicked = false;
    ShowEncoding(EncodingOfFile(sPath, m_pChosen));
    LoadPreview();
}

void COpenFileDlg::OnEncodingPicked()
{
    const int nScroll = m_extras.GetPreviewScroll();
    m_pShown = m_pChosen = SelectedEncoding();
    m_bPicked = true;
    if (m_pShown)
        LoadPreview();
    m_extras.SetPreviewScroll(nScroll);
}

bool COpenFileDlg::DoModal()
{
    Win::SFileDialogOptions options;
    options.sFilter = m_sFilter;
    options.sDefaultExt = m_sDefaultExt;
    options.sInitialFile = m_sFileName;
    options.bMultiSelect = true;
    options.pExtras = &m_extras;
    const std::optional<std::vector<std::wstring>> aChosen = Win::PickOpenFiles(options);
    if (!aChosen)
        return false;
    m_aPaths = *aChosen;
    // Open pressed: what the list shows now is the encoding to open with.
    if (QM::Encoding::IEnc* pSelected = SelectedEncoding())
        m_pShown = pSelected;
    if (m_pShown)
        if (QM::SDK::IRecentFilesManager* pRecent = Recent())
            pRecent->SetLastEncoding(m_pChosen ? m_pChosen->GetCodePage() : m_pShown->GetCodePage());
    return true;
}

void COpenFileDlg::GetFileNames(std::vector<std::wstring>& aPaths) const
{
    aPaths.insert(aPaths.end(), m_aPaths.begin(), m_aPaths.end());
}

QM::Encoding::IEnc* COpenFileDlg::GetEncoding() const
{
    return m_pShown;
}

QM::Encoding::IEnc* COpenFileDlg::GetEncodingFor(const std::wstring& sPath)
{
    if (m_bPicked || m_aPaths.size() < 2 || sPath == m_sCurrent)
        return m_pShown;
    return EncodingOfFile(sPath, m_pShown);
}
