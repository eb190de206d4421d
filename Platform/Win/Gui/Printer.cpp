#include "Win/Gui/Printer.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Gui/QtConvert.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace Win
{

struct CPrinterDC::SPrivate
{
    enum class EState
    {
        Idle,
        InDoc,
        InPage
    };

    std::unique_ptr<QPrinter> pPrinter;
    std::unique_ptr<QPainter> pPainter; // while a job runs
    bool bPdf = false;
    QString sPdfTarget;
    QString sTempPath; // what the PDF engine writes, renamed over the target at the end
    EState eState = EState::Idle;
    // A job printing into the file its DOCINFOW names: the set-up to go back to afterwards.
    bool bOverride = false;
    std::unique_ptr<QPrinter> pSavedPrinter;
    bool bSavedPdf = false;
    QString sSavedTarget;
    int nPagesEnded = 0;
    int nNextJob = 1;
    std::wstring sError;

    void RemoveTemp()
    {
        if (!sTempPath.isEmpty())
            QFile::remove(sTempPath);
        sTempPath.clear();
    }
};

CPrinterDC::CPrinterDC() : m_pp(std::make_unique<SPrivate>())
{
    SetPrinting(true);
}

CPrinterDC::~CPrinterDC()
{
    // The context must let go of the painter before it goes.
    if (m_pp->eState != SPrivate::EState::Idle)
        AbortDoc();
    Detach();
}

std::vector<std::wstring> CPrinterDC::GetPrinterNames()
{
    std::vector<std::wstring> aNames;
    for (const QString& sName : QPrinterInfo::availablePrinterNames())
        aNames.push_back(FromQString(sName));
    return aNames;
}

std::wstring CPrinterDC::GetDefaultPrinterName()
{
    return FromQString(QPrinterInfo::defaultPrinterName());
}

void CPrinterDC::RefreshPhysical()
{
    if (!m_pp->pPrinter)
        return;
    const QRect rcPaper = m_pp->pPrinter->paperRect(QPrinter::DevicePixel).toRect();
    const QRect rcPage = m_pp->pPrinter->pageRect(QPrinter::DevicePixel).toRect();
    SetPhysicalPage(SIZE{rcPaper.width(), rcPaper.height()},
                    POINT{rcPage.left() - rcPaper.left(), rcPage.top() - rcPaper.top()});
}

bool CPrinterDC::CreatePrinter(const std::wstring& sPrinterName)
{
    m_pp->sError.clear();
    if (m_pp->eState != SPrivate::EState::Idle)
    {
        m_pp->sError = L"A print job is running";
        return false;
    }
    const QPrinterInfo info = sPrinterName.empty() ? QPrinterInfo::defaultPrinter()
                                                   : QPrinterInfo::printerInfo(ToQString(sPrinterName));
    if (info.isNull())
    {
        m_pp->sError = sPrinterName.empty() ? std::wstring(L"There is no default printer")
                                            : L"There is no printer named \"" + sPrinterName + L"\"";
        return false;
    }
    m_pp->pPrinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_pp->bPdf = false;
    m_pp->sPdfTarget.clear();
    SetMeasureDevice(m_pp->pPrinter.get());
    RefreshPhysical();
    return true;
}

bool CPrinterDC::CreatePdf(const std::wstring& sPath)
{
    m_pp->sError.clear();
    if (m_pp->eState != SPrivate::EState::Idle)
    {
        m_pp->sError = L"A print job is running";
        return false;
    }
    if (sPath.empty())
    {
        m_pp->sError = L"No file was named to print into";
        return false;
    }
    m_pp->pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_pp->pPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_pp->bPdf = true;
    m_pp->sPdfTarget = ToQString(sPath);
    SetMeasureDevice(m_pp->pPrinter.get());
    RefreshPhysical();
    return true;
}

bool CPrinterDC::IsCreated() const
{
    return m_pp->pPrinter != nullptr;
}

bool CPrinterDC::SetResolution(int nDpi)
{
    if (!m_pp->pPrinter || m_pp->eState != SPrivate::EState::Idle || nDpi <= 0)
        return false;
    m_pp->pPrinter->setResolution(nDpi);
    RefreshPhysical();
    return m_pp->pPrinter->resolution() == nDpi;
}

bool CPrinterDC::SetOrientation(short nOrientation)
{
    if (!m_pp->pPrinter || m_pp->eState != SPrivate::EState::Idle)
        return false;
    if (nOrientation != DMORIENT_PORTRAIT && nOrientation != DMORIENT_LANDSCAPE)
        return false;
    const bool bOk = m_pp->pPrinter->setPageOrientation(
        nOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    RefreshPhysical();
    return bOk;
}

bool CPrinterDC::SetPaper(short nPaper)
{
    if (!m_pp->pPrinter || m_pp->eState != SPrivate::EState::Idle)
        return false;
    QPageSize::PageSizeId eId;
    switch (nPaper)
    {
    case DMPAPER_LETTER:
        eId = QPageSize::Letter;
        break;
    case DMPAPER_LEGAL:
        eId = QPageSize::Legal;
        break;
    case DMPAPER_A3:
        eId = QPageSize::A3;
        break;
    case DMPAPER_A4:
        eId = QPageSize::A4;
        break;
    case DMPAPER_A5:
        eId = QPageSize::A5;
        break;
    case DMPAPER_B5:
        eId = QPageSize::JisB5;
        break;
    default:
        return false;
    }
    const bool bOk = m_pp->pPrinter->setPageSize(QPageSize(eId));
    RefreshPhysical();
    return bOk;
}

bool CPrinterDC::SetPaperSizeMM(double dWidth, double dHeight)
{
    if (!m_pp->pPrinter || m_pp->eState != SPrivate::EState::Idle || !(dWidth > 0) || !(dHeight > 0))
        return false;
    const bool bOk = m_pp->pPrinter->setPageSize(QPageSize(QSizeF(dWidth, dHeight), QPageSize::Millimeter));
    RefreshPhysical();
    return bOk;
}

bool CPrinterDC::SetMarginsMM(double dLeft, double dTop, double dRight, double dBottom)
{
    if (!m_pp->pPrinter || m_pp->eState != SPrivate::EState::Idle)
        return false;
    if (dLeft < 0 || dTop < 0 || dRight < 0 || dBottom < 0)
        return false;
    const bool bOk =
        m_pp->pPrinter->setPageMargins(QMarginsF(dLeft, dTop, dRight, dBottom), QPageLayout::Millimeter);
    RefreshPhysical();
    return bOk;
}

bool CPrinterDC::SetCopies(int nCopies)
{
    if (!m_pp->pPrinter || m_pp->eState != SPrivate::EState::Idle || nCopies < 1)
        return false;
    m_pp->pPrinter->setCopyCount(nCopies);
    return true;
}

void CPrinterDC::GetPaperSizeMM(double* pWidth, double* pHeight) const
{
    QSizeF size;
    if (m_pp->pPrinter)
        size = m_pp->pPrinter->pageLayout().fullRect(QPageLayout::Millimeter).size();
    if (pWidth)
        *pWidth = size.width();
    if (pHeight)
        *pHeight = size.height();
}

RECT CPrinterDC::GetPrintableAreaPixels() const
{
    if (!m_pp->pPrinter)
        return RECT{};
    const QRect rcPaper = m_pp->pPrinter->paperRect(QPrinter::DevicePixel).toRect();
    const QRect rc = m_pp->pPrinter->pageRect(QPrinter::DevicePixel).toRect().translated(-rcPaper.topLeft());
    return RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

int CPrinterDC::GetResolution() const
{
    return m_pp->pPrinter ? m_pp->pPrinter->resolution() : 0;
}

int CPrinterDC::StartDoc(const DOCINFOW* pDocInfo)
{
    SPrivate& d = *m_pp;
    d.sError.clear();
    if (d.eState != SPrivate::EState::Idle)
    {
        d.sError = L"A print job is already running";
        return SP_ERROR;
    }
    if (pDocInfo && pDocInfo->lpszOutput && *pDocInfo->lpszOutput)
    {
        // Printing to a file: the file is a PDF of the same pages.
        auto pPdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (d.pPrinter)
        {
            pPdf->setPageLayout(d.pPrinter->pageLayout());
            pPdf->setResolution(d.pPrinter->resolution());
        }
        pPdf->setOutputFormat(QPrinter::PdfFormat);
        d.bOverride = true;
        d.pSavedPrinter = std::exchange(d.pPrinter, std::move(pPdf));
        d.bSavedPdf = std::exchange(d.bPdf, true);
        d.sSavedTarget = std::exchange(d.sPdfTarget, ToQString(pDocInfo->lpszOutput));
        SetMeasureDevice(d.pPrinter.get());
    }
    if (!d.pPrinter)
    {
        d.sError = L"No printer was chosen";
        RestoreSetUp();
        return SP_ERROR;
    }
    QPrinter& printer = *d.pPrinter;
    printer.setDocName(pDocInfo && pDocInfo->lpszDocName ? ToQString(pDocInfo->lpszDocName) : QString());
    if (d.bPdf)
    {
        const QFileInfo target(d.sPdfTarget);
        QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        temp.setAutoRemove(false);
        if (!temp.open())
        {
            d.sError = L"Cannot create a file in \"" + FromQString(target.absolutePath()) + L"\": " +
                       FromQString(temp.errorString());
            RestoreSetUp();
            return SP_ERROR;
        }
        d.sTempPath = temp.fileName();
        temp.close();
        printer.setOutputFileName(d.sTempPath);
    }
    auto pPainter = std::make_unique<QPainter>();
    if (!pPainter->begin(&printer))
    {
        d.sError = d.bPdf ? L"Cannot write the file \"" + FromQString(d.sPdfTarget) + L"\""
                          : std::wstring(L"The printer cannot start a job");
        d.RemoveTemp();
        RestoreSetUp();
        return SP_ERROR;
    }
    d.pPainter = std::move(pPainter);
    d.eState = SPrivate::EState::InDoc;
    d.nPagesEnded = 0;
    RefreshPhysical();
    return d.nNextJob++;
}

int CPrinterDC::StartPage()
{
    SPrivate& d = *m_pp;
    d.sError.clear();
    if (d.eState != SPrivate::EState::InDoc)
    {
        d.sError = L"StartPage outside a print job or inside a page";
        return SP_ERROR;
    }
    // The toolkit opens the first page with the job; later ones are asked for.
    if (d.nPagesEnded > 0 && !d.pPrinter->newPage())
    {
        d.sError = L"The printer cannot start a new page";
        return SP_ERROR;
    }
    if (!Attach(d.pPainter.get()))
    {
        d.sError = L"The printer cannot draw";
        return SP_ERROR;
    }
    d.eState = SPrivate::EState::InPage;
    return 1;
}

int CPrinterDC::EndPage()
{
    SPrivate& d = *m_pp;
    d.sError.clear();
    if (d.eState != SPrivate::EState::InPage)
    {
        d.sError = L"EndPage without StartPage";
        return SP_ERROR;
    }
    Detach();
    ++d.nPagesEnded;
    d.eState = SPrivate::EState::InDoc;
    return 1;
}

int CPrinterDC::EndDoc()
{
    SPrivate& d = *m_pp;
    d.sError.clear();
    if (d.eState == SPrivate::EState::Idle)
    {
        d.sError = L"EndDoc without StartDoc";
        return SP_ERROR;
    }
    if (d.eState == SPrivate::EState::InPage)
        EndPage();
    const bool bEnded = d.pPainter->end();
    d.pPainter.reset();
    d.eState = SPrivate::EState::Idle;
    if (!bEnded || d.pPrinter->printerState() == QPrinter::Error)
    {
        d.sError = d.bPdf ? L"Cannot write the file \"" + FromQString(d.sPdfTarget) + L"\""
                          : std::wstring(L"The printer reported an error");
        d.RemoveTemp();
        RestoreSetUp();
        return SP_ERROR;
    }
    if (d.bPdf)
    {
        const QByteArray from = QFile::encodeName(d.sTempPath);
        const QByteArray to = QFile::encodeName(d.sPdfTarget);
        if (std::rename(from.constData(), to.constData()) != 0)
        {
            const int nErr = errno;
            d.sError =
                L"Cannot write the file \"" + FromQString(d.sPdfTarget) + L"\": " + FromUtf8(ErrnoText(nErr));
            d.RemoveTemp();
            RestoreSetUp();
            return SP_ERROR;
        }
        d.sTempPath.clear();
    }
    RestoreSetUp();
    return 1;
}

int CPrinterDC::AbortDoc()
{
    SPrivate& d = *m_pp;
    d.sError.clear();
    if (d.eState == SPrivate::EState::Idle)
    {
        d.sError = L"AbortDoc without StartDoc";
        return SP_ERROR;
    }
    Detach();
    d.pPrinter->abort();
    if (d.pPainter && d.pPainter->isActive())
        d.pPainter->end();
    d.pPainter.reset();
    d.RemoveTemp();
    d.eState = SPrivate::EState::Idle;
    RestoreSetUp();
    return 1;
}

void CPrinterDC::RestoreSetUp()
{
    SPrivate& d = *m_pp;
    if (!d.bOverride)
        return;
    d.bOverride = false;
    d.pPrinter = std::move(d.pSavedPrinter);
    d.bPdf = d.bSavedPdf;
    d.sPdfTarget = d.sSavedTarget;
    SetMeasureDevice(d.pPrinter.get());
    RefreshPhysical();
}

int CPrinterDC::GetPageCount() const
{
    return m_pp->nPagesEnded;
}

std::wstring CPrinterDC::GetLastError() const
{
    return m_pp->sError;
}

QPrinter* CPrinterDC::GetQPrinter() const
{
    return m_pp->pPrinter.get();
}

} // namespace Win
