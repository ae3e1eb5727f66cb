#include "PrintingSystem.h"

#include "OutputProgress.h"
#include "Registry.h"
#include "ReportLink.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolBar>

#include <algorithm>
#include <exception>
#include <functional>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace korv {
namespace {

constexpr int MaxCopies = 999;

// QDialog::exec() misses a close handled before its loop starts (by events
// processed while the dialog shows) and then waits on a hidden window for
// ever; this loop ends whenever the dialog finishes, before or after.
void RunModal(QDialog &dialog)
{
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    if (!finished)
        loop.exec(QEventLoop::DialogExec);
}

// Reads the values through read() into copies of the options, so that a
// failure changes nothing; answers false when the key does not exist.
template <class Read>
bool ReadKey(const QString &keyPath, const QString &what, Read read)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(keyPath))
        return false;
    try {
        read(reg);
    } catch (const Exception &e) {
        throw EPrintingError(QStringLiteral("The %1 cannot be read from the registry: %2").arg(what, e.Message()));
    }
    return true;
}

void OpenForWrite(TRegistry &reg, const QString &keyPath, const QString &what)
{
    if (!reg.OpenKey(keyPath, true))
        throw EPrintingError(QStringLiteral("The %1 cannot be saved to the registry.").arg(what));
}

// Runs an action when an object receives an event of a type (before the
// object handles it).
class TEventHook : public QObject {
public:
    TEventHook(QObject *watched, QEvent::Type type, std::function<void()> action)
        : m_type(type), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_action();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

// A long report's page count widens the preview's tool bar, and a tool bar
// too wide for its window hides its last buttons, Print among them, behind
// an arrow: the window grows, within the screen, to show it whole.
void ShowToolBarWhole(QDialog &dialog)
{
    auto *bar = dialog.findChild<QToolBar *>();
    if (!bar || !dialog.layout())
        return;
    const QMargins margins = dialog.layout()->contentsMargins();
    int width = bar->sizeHint().width() + margins.left() + margins.right();
    if (const QScreen *screen = dialog.screen())
        width = qMin(width, screen->availableGeometry().width() - (dialog.frameGeometry().width() - dialog.width()));
    if (width > dialog.width())
        dialog.resize(width, dialog.height());
}

} // namespace

TPrintingSeams &PrintingSeams()
{
    static TPrintingSeams seams;
    return seams;
}

QSize TPrintEngine::PreviewWindowSize() const
{
    if (m_registryPath.isEmpty())
        return QSize();
    QSize size;
    try {
        ReadKey(m_registryPath, QStringLiteral("preview window's size"), [&](TRegistry &reg) {
            if (reg.ValueExists(QStringLiteral("PreviewWidth")) && reg.ValueExists(QStringLiteral("PreviewHeight")))
                size = QSize(reg.ReadInteger(QStringLiteral("PreviewWidth")),
                             reg.ReadInteger(QStringLiteral("PreviewHeight")));
        });
    } catch (const EPrintingError &e) {
        // Only a window size: the preview opens at its own size.
        qWarning("korv: %s", e.what());
        return QSize();
    }
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

void TPrintEngine::StorePreviewWindowSize(const QSize &size)
{
    if (m_registryPath.isEmpty() || !size.isValid())
        return;
    RegistryBatch batch(HKEY_CURRENT_USER);
    TRegistry reg;
    OpenForWrite(reg, m_registryPath, QStringLiteral("preview window's size"));
    reg.WriteInteger(QStringLiteral("PreviewWidth"), size.width());
    reg.WriteInteger(QStringLiteral("PreviewHeight"), size.height());
    batch.Commit();
}

void TReportExplorer::SaveToRegistry(const QString &keyPath) const
{
    RegistryBatch batch(HKEY_CURRENT_USER);
    TRegistry reg;
    OpenForWrite(reg, keyPath, QStringLiteral("report explorer's options"));
    reg.WriteString(QStringLiteral("RootFolder"), m_rootFolder);
    batch.Commit();
}

void TReportExplorer::LoadFromRegistry(const QString &keyPath)
{
    QString root = m_rootFolder;
    ReadKey(keyPath, QStringLiteral("report explorer's options"), [&](TRegistry &reg) {
        if (reg.ValueExists(QStringLiteral("RootFolder")))
            root = reg.ReadString(QStringLiteral("RootFolder"));
    });
    if (!root.isEmpty())
        m_rootFolder = root;
}

bool TComponentPrinter::SelectPrinter(const QString &name)
{
    if (name.isEmpty() || !InstalledPrinters().contains(name))
        return false;
    m_currentPrinter = name;
    return true;
}

void TComponentPrinter::SaveToRegistry(const QString &keyPath) const
{
    RegistryBatch batch(HKEY_CURRENT_USER);
    TRegistry reg;
    OpenForWrite(reg, keyPath, QStringLiteral("printer options"));
    reg.WriteString(QStringLiteral("PrinterName"), m_currentPrinter);
    reg.WriteInteger(QStringLiteral("Orientation"), m_orientation == TPrintOrientation::Landscape ? 1 : 0);
    reg.WriteInteger(QStringLiteral("Copies"), m_copies);
    batch.Commit();
}

void TComponentPrinter::LoadFromRegistry(const QString &keyPath)
{
    QString printer = m_currentPrinter;
    TPrintOrientation orientation = m_orientation;
    int copies = m_copies;
    ReadKey(keyPath, QStringLiteral("printer options"), [&](TRegistry &reg) {
        if (reg.ValueExists(QStringLiteral("PrinterName")))
            printer = reg.ReadString(QStringLiteral("PrinterName"));
        if (reg.ValueExists(QStringLiteral("Orientation"))) {
            const int value = reg.ReadInteger(QStringLiteral("Orientation"));
            if (value != 0 && value != 1)
                throw EPrintingError(QStringLiteral("unknown orientation %1").arg(value));
            orientation = value == 1 ? TPrintOrientation::Landscape : TPrintOrientation::Portrait;
        }
        if (reg.ValueExists(QStringLiteral("Copies"))) {
            copies = reg.ReadInteger(QStringLiteral("Copies"));
            if (copies < 1 || copies > MaxCopies)
                throw EPrintingError(QStringLiteral("%1 copies").arg(copies));
        }
    });
    m_currentPrinter = printer;
    m_orientation = orientation;
    m_copies = copies;
}

void TComponentPrinter::PreparePrinter(QPrinter &printer, const TReportLink &link) const
{
    const TPrinterPage &page = link.EffectivePage();
    if (!m_currentPrinter.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(m_currentPrinter);
    // The report paints the whole sheet itself, margins included.
    printer.setFullPage(true);
    const QPageSize size(QSizeF(page.PageWidth / 1000.0, page.PageHeight / 1000.0), QPageSize::Inch, page.PaperName,
                         QPageSize::FuzzyMatch);
    printer.setPageLayout(QPageLayout(size,
                                      page.Orientation == TPrintOrientation::Landscape ? QPageLayout::Landscape
                                                                                       : QPageLayout::Portrait,
                                      QMarginsF(), QPageLayout::Inch));
    printer.setCopyCount(m_copies);
    QString document = link.DocumentCaption();
    if (document.isEmpty())
        document = link.ReportTitle().isEmpty() ? link.Name() : link.ReportTitle();
    printer.setDocName(document);
}

int TComponentPrinter::Render(TReportLink &link, QPrinter &printer, TOutputProgress *progress, bool job)
{
    // Laying out and painting take about as long as each other.
    TOutputProgressPart layout(progress, 0, 0.5);
    const int count = link.PrepareOutput(&printer, progress ? &layout : nullptr);
    if (count == 0)
        return 0;
    // A PDF file takes the printed pages only once all are painted: they go
    // to a file beside it first, so a cancelled job leaves an old file as it
    // was. A preview's pages are the preview's own.
    const QString target = job && printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    std::optional<QTemporaryFile> pages;
    if (!target.isEmpty()) {
        pages.emplace(target + QStringLiteral(".XXXXXX"));
        if (!pages->open())
            throw EPrintingError(QStringLiteral("The report \"%1\" could not be written to \"%2\": %3")
                                     .arg(link.Name(), target, pages->errorString()));
        pages->close();
        pages->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        printer.setOutputFileName(pages->fileName());
    }
    const auto restoreTarget = qScopeGuard([&] {
        if (!target.isEmpty())
            printer.setOutputFileName(target);
    });
    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrintingError(QStringLiteral("The report \"%1\" could not be sent to the printer.").arg(link.Name()));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (int page = 0; page < count; ++page) {
        if (!OutputGoesOn(progress, 0.5 + 0.5 * page / count)) {
            // No part of a cancelled job is printed: the printer gives it
            // up where it can, and the pages of a PDF go with the file
            // beside it.
            if (job)
                printer.abort();
            painter.end();
            return 0;
        }
        if (page > 0)
            printer.newPage();
        link.PaintPage(painter, page);
    }
    if (!painter.end())
        throw EPrintingError(QStringLiteral("The report \"%1\" could not be finished.").arg(link.Name()));
    if (pages) {
        std::error_code error;
        std::filesystem::rename(pages->fileName().toStdU16String(), target.toStdU16String(), error);
        if (error)
            throw EPrintingError(QStringLiteral("The report \"%1\" could not be written to \"%2\": %3")
                                     .arg(link.Name(), target, QString::fromStdString(error.message())));
        pages->setAutoRemove(false);
    }
    return count;
}

void TComponentPrinter::Preview(TReportLink &link, QWidget *parent, TOutputProgressWindow *progress)
{
    const TPreviewWindowStyle style = m_engine ? m_engine->PreviewWindowStyle() : TPreviewWindowStyle::Advanced;
    if (const auto &seam = PrintingSeams().Preview) {
        if (progress && !progress->Finish())
            return;
        seam(link, style);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, link);
    QPrintPreviewDialog dialog(&printer, parent);
    if (m_engine && m_engine->PreviewWindowSize().isValid())
        dialog.resize(m_engine->PreviewWindowSize());
    // The pages, and so their count, are there once the dialog shows.
    const TEventHook fitted(&dialog, QEvent::Show, [&dialog] { ShowToolBarWhole(dialog); });
    // The dialog asks for pages as it opens and from its own event loop; an
    // error there is kept and raised once the window is closed. A cancelled
    // or failed preview closes without showing.
    std::exception_ptr error;
    const auto close = [&dialog] {
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
    };
    // The first pages are prepared under the window of the work before,
    // when there is one. It stays until the preview is painted on screen
    // (the dialog lays its pages out after they are painted, then shows),
    // and a Cancel up to its showing shows none.
    TOutputProgressWindow *carried = progress;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        try {
            std::optional<TOutputProgressWindow> own;
            TOutputProgressWindow *window = std::exchange(progress, nullptr);
            if (window)
                window->SetInstruction(QStringLiteral("Preparing the print preview"));
            else
                window = &own.emplace(QStringLiteral("Preparing the print preview"), parent);
            if (Render(link, *target, window, false) == 0 || (own && !own->Finish()))
                close();
        } catch (...) {
            error = std::current_exception();
            close();
        }
    });
    TEventHook shown(&dialog, QEvent::Show, [&] {
        if (carried && !carried->TakeInput()) {
            std::exchange(carried, nullptr)->Finish();
            close();
        }
    });
    TEventHook painted(&dialog, QEvent::Paint, [&] {
        if (carried && !std::exchange(carried, nullptr)->Finish())
            close();
    });
    // Print in the preview prints the report as Print does: a job, which
    // Cancel gives up.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : dialog.findChildren<QAction *>()) {
        if (action->text() != print)
            continue;
        QObject::disconnect(action, &QAction::triggered, &dialog, nullptr);
        QObject::connect(action, &QAction::triggered, &dialog, [&] {
            try {
                if (PrintOn(printer, link, true, &dialog))
                    dialog.accept();
            } catch (...) {
                error = std::current_exception();
                dialog.reject();
            }
        });
    }
    RunModal(dialog);
    // Closed before it was painted: the window of the work before goes too.
    if (carried)
        std::exchange(carried, nullptr)->Finish();
    if (m_engine)
        m_engine->StorePreviewWindowSize(dialog.size());
    if (error)
        std::rethrow_exception(error);
}

bool TComponentPrinter::Print(TReportLink &link, bool showDialog, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, link);
    return PrintOn(printer, link, showDialog, parent);
}

bool TComponentPrinter::PrintOn(QPrinter &printer, TReportLink &link, bool showDialog, QWidget *parent)
{
    if (showDialog) {
        bool accepted;
        if (const auto &seam = PrintingSeams().PrintDialog) {
            accepted = seam(printer);
        } else {
            QPrintDialog dialog(&printer, parent);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
        // The orientation chosen in the dialog is the report's from now on.
        const TPrintOrientation chosen = printer.pageLayout().orientation() == QPageLayout::Landscape
                                             ? TPrintOrientation::Landscape
                                             : TPrintOrientation::Portrait;
        if (TPrintStyle *style = link.CurrentPrintStyle())
            style->Page().Orientation = chosen;
        link.PrinterPage().Orientation = chosen;
        m_orientation = chosen;
        m_copies = std::clamp(printer.copyCount(), 1, MaxCopies);
        if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
            m_currentPrinter = printer.printerName();
    }
    TOutputProgressWindow progress(QStringLiteral("Printing"), parent);
    return Render(link, printer, &progress, true) > 0;
}

int TComponentPrinter::ExportToPdf(TReportLink &link, const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    PreparePrinter(printer, link);
    return Render(link, printer);
}

QStringList TComponentPrinter::InstalledPrinters()
{
    if (const auto &seam = PrintingSeams().InstalledPrinters)
        return seam();
    return QPrinterInfo::availablePrinterNames();
}

QString TComponentPrinter::DefaultPrinter()
{
    if (const auto &seam = PrintingSeams().DefaultPrinter)
        return seam();
    return QPrinterInfo::defaultPrinterName();
}

} // namespace korv
