#pragma once

#include "PrintStyle.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace korv {

class TOutputProgress;
class TOutputProgressWindow;
class TReportLink;

// How the preview window presents itself: with the ribbon of the main
// window's look, or with the classic menus and toolbars.
enum class TPreviewWindowStyle { Ribbon, Advanced };

// The print engine: options shared by every output, kept in its own
// registry key once it has one (the preview window's size).
class TPrintEngine {
public:
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    TPreviewWindowStyle PreviewWindowStyle() const { return m_previewStyle; }
    void SetPreviewWindowStyle(TPreviewWindowStyle style) { m_previewStyle = style; }

    // A path from the root of HKEY_CURRENT_USER; empty stores nothing.
    QString RegistryPath() const { return m_registryPath; }
    void SetRegistryPath(const QString &path) { m_registryPath = path; }
    // An invalid size when none is stored (or the stored one is unusable).
    QSize PreviewWindowSize() const;
    void StorePreviewWindowSize(const QSize &size);

private:
    bool m_active = true;
    TPreviewWindowStyle m_previewStyle = TPreviewWindowStyle::Ribbon;
    QString m_registryPath;
};

// The report explorer's options: the folder below which saved reports lie.
class TReportExplorer {
public:
    QString RootFolder() const { return m_rootFolder; }
    void SetRootFolder(const QString &folder) { m_rootFolder = folder; }

    // A missing key or value keeps the option; a value of the wrong type
    // raises EPrintingError and changes nothing.
    void SaveToRegistry(const QString &keyPath) const;
    void LoadFromRegistry(const QString &keyPath);

private:
    QString m_rootFolder;
};

// Sends reports to their output: the modal preview window, a printer after
// the print dialog, or a PDF file. Remembers the printer last chosen, the
// orientation and the number of copies.
class TComponentPrinter {
public:
    TPrintEngine *Engine() const { return m_engine; }
    void SetEngine(TPrintEngine *engine) { m_engine = engine; }

    // The printer the next print goes to; empty for the system's default.
    QString CurrentPrinter() const { return m_currentPrinter; }
    // Takes the printer when it is installed; answers whether it was.
    bool SelectPrinter(const QString &name);
    TPrintOrientation Orientation() const { return m_orientation; }
    int Copies() const { return m_copies; }

    // A missing key or value keeps the option; a value of the wrong type
    // raises EPrintingError and changes nothing.
    void SaveToRegistry(const QString &keyPath) const;
    void LoadFromRegistry(const QString &keyPath);

    // The preview window, modal; the user may print from it. With a
    // progress window of the work before it (a search), the preview is
    // prepared under that window, and a Cancel there shows no preview.
    void Preview(TReportLink &link, QWidget *parent = nullptr, TOutputProgressWindow *progress = nullptr);
    // Prints, after the print dialog when asked; false when the user
    // cancelled the dialog or the printing. An orientation chosen in the dialog becomes the link's
    // (its current style's when it has one).
    bool Print(TReportLink &link, bool showDialog, QWidget *parent = nullptr);
    // Writes the report to a PDF file; returns the number of pages.
    int ExportToPdf(TReportLink &link, const QString &fileName);

    // The printers of the system.
    static QStringList InstalledPrinters();
    static QString DefaultPrinter();

private:
    void PreparePrinter(QPrinter &printer, const TReportLink &link) const;
    // Print on a printer already prepared (the preview's, say).
    bool PrintOn(QPrinter &printer, TReportLink &link, bool showDialog, QWidget *parent);
    // Lays out and paints every page; 0 when the progress was cancelled. A
    // job (not a preview) is then given up where the printer can, and a PDF
    // file is written whole or not at all.
    int Render(TReportLink &link, QPrinter &printer, TOutputProgress *progress = nullptr, bool job = true);

    TPrintEngine *m_engine = nullptr;
    QString m_currentPrinter;
    TPrintOrientation m_orientation = TPrintOrientation::Portrait;
    int m_copies = 1;
};

// Stand-ins for the windows and the system's printers, for tests. An empty
// member leaves the real behaviour.
struct TPrintingSeams {
    // Instead of opening the preview window.
    std::function<void(TReportLink &link, TPreviewWindowStyle style)> Preview;
    // Answers the print dialog: true prints on the printer as the answer
    // leaves it (for example with a PDF output file set), false cancels.
    std::function<bool(QPrinter &printer)> PrintDialog;
    std::function<QStringList()> InstalledPrinters;
    std::function<QString()> DefaultPrinter;
};
TPrintingSeams &PrintingSeams();

} // namespace korv
