/*
 * Builds the dialog that picks a date span and starts the installer report for it. The constructor
 * has FormCreate lay out the controls and connect them, and it leaves last month chosen. A radio
 * button's handler passes its index and span to m_span, which owns the span's buttons, labels and
 * date edits. Report, Chart and Export all end in RunReport, which reads the dates back from the
 * edits and hands them to a temporary TInstallerReportFrame. SetResources has to be called before
 * a run for the frame to receive the bay resources.
 */
#include "fInstallerReportSettings.h"

#include "FormFitter.h"
#include "widgets/GizmoHeader.h"
#include "fInstallerReport.h"
#include "fMain.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uInstallerReport.h"
#include "uReportOutput.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korv {

// Returns null when there is no main window, so callers test the pointer before using the action.
QAction *ReportHelpAction()
{
    TMainForm *form = MainForm();
    return form ? form->Action(QStringLiteral("HelpAction")) : nullptr;
}

TInstallerReportSettingsForm::TInstallerReportSettingsForm(QWidget *parent, const QDate &today)
    : QDialog(parent), m_today(today)
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    FormCreate();
}

// Defined here rather than in the header, where TReportSpanChoices is only forward declared: the
// unique_ptr needs the complete type to delete it.
TInstallerReportSettingsForm::~TInstallerReportSettingsForm() = default;

void TInstallerReportSettingsForm::FormCreate()
{
    setObjectName(QStringLiteral("InstallerReportSettingsForm"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    const QString noun = SingularOf(QStringLiteral("Technicians"));
    const QString plural = QStringLiteral("Technicians").toLower();
    const QLocale locale = QLocale::system();
    // addMonths clamps to the last day of a shorter month, so the month name stays right at a
    // month's end: 31 March 2024 gives 29 February 2024 and the caption reads February, not March.
    const QDate lastMonth = m_today.addMonths(-1);
    const auto monthYear = [&](const QDate &day) { return locale.toString(day, QStringLiteral("MMMM yyyy")); };
    const auto month = [&](const QDate &day) { return locale.toString(day, QStringLiteral("MMMM")); };
    const QString sentence = QStringLiteral("Print a report of %1 and their associated appointments during the month of %2.");

    setWindowTitle(noun + QStringLiteral(" Reporting"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    m_title = new GizmoHeader(QStringLiteral("Configure %1 reporting").arg(noun.toLower()), this);
    m_title->setObjectName(QStringLiteral("TitlePanel"));
    m_title->setMinimumHeight(48);
    layout->addWidget(m_title);

    // Has to exist before the first use of the accessors below, since they go through m_span. The
    // position of a name in these arrays is the index that Button(), Label() and Choose() take: 0
    // last month, 1 this month, 2 custom.
    m_span = std::make_unique<TReportSpanChoices>(
        this, std::array{"LastMonthRadioButton", "ThisMonthRadioButton", "CustomRadioButton"},
        std::array{"LastMonthLabel", "ThisMonthLabel", "CustomLabel"});
    LastMonthRadioButton()->setText(QStringLiteral("Last month (%1)").arg(monthYear(lastMonth)));
    LastMonthLabel()->setText(sentence.arg(plural, month(lastMonth)));
    ThisMonthRadioButton()->setText(QStringLiteral("This month (%1)").arg(monthYear(m_today)));
    ThisMonthLabel()->setText(sentence.arg(plural, month(m_today)));
    CustomLabel()->setText(
        QStringLiteral("Print a report of %1 and their associated appointments during a date span specified by you.")
            .arg(plural));
    FromEdit()->setDate(m_today);
    ToEdit()->setDate(m_today);
    m_span->Layout()->setContentsMargins(16, 8, 16, 8);
    layout->addLayout(m_span->Layout());
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    m_help = new QPushButton(this);
    m_help->setObjectName(QStringLiteral("HelpButton"));
    m_help->setToolTip(QStringLiteral("Display context sensitive help"));
    m_help->setText(QStringLiteral("?"));
    m_help->setFixedWidth(25);
    const QAction *help = ReportHelpAction();
    // The null test comes first because there may be no help action. The state is read once, while
    // the form is built, so a later change to the action doesn't reach this button.
    m_help->setVisible(help && help->isVisible());
    const auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        return b;
    };
    m_report = button("PngBitBtn1", QStringLiteral("Report"));
    m_chart = button("PngBitBtn3", QStringLiteral("Chart"));
    m_export = button("PngBitBtn4", QStringLiteral("Export"));
    m_cancel = button("PngBitBtn2", QStringLiteral("Cancel"));
    m_report->setDefault(true);
    buttons->addWidget(m_help);
    buttons->addStretch();
    for (QPushButton *b : {m_report, m_chart, m_export, m_cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The handlers hang on clicked, which Qt emits for the user's clicks and not for setChecked().
    // Code that checks a button itself must also call the handler.
    connect(LastMonthRadioButton(), &QRadioButton::clicked, this,
            &TInstallerReportSettingsForm::LastMonthRadioButtonClick);
    connect(ThisMonthRadioButton(), &QRadioButton::clicked, this,
            &TInstallerReportSettingsForm::ThisMonthRadioButtonClick);
    connect(CustomRadioButton(), &QRadioButton::clicked, this, &TInstallerReportSettingsForm::CustomRadioButtonClick);
    connect(m_report, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn2Click);
    connect(m_chart, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn3Click);
    connect(m_export, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn4Click);
    connect(m_help, &QPushButton::clicked, this, &TInstallerReportSettingsForm::HelpButtonClick);

    SetVistaFonts(this);
    resize(440, 360);
    LastMonthRadioButton()->setChecked(true);
    // setChecked() above emits no clicked signal, so the handler is called by hand. Without this
    // the button would look chosen while its span had not been passed to m_span.
    LastMonthRadioButtonClick();
}

QDateEdit *TInstallerReportSettingsForm::FromEdit() const { return m_span->FromEdit(); }
QDateEdit *TInstallerReportSettingsForm::ToEdit() const { return m_span->ToEdit(); }
QRadioButton *TInstallerReportSettingsForm::LastMonthRadioButton() const { return m_span->Button(0); }
QRadioButton *TInstallerReportSettingsForm::ThisMonthRadioButton() const { return m_span->Button(1); }
QRadioButton *TInstallerReportSettingsForm::CustomRadioButton() const { return m_span->Button(2); }
QLabel *TInstallerReportSettingsForm::LastMonthLabel() const { return m_span->Label(0); }
QLabel *TInstallerReportSettingsForm::ThisMonthLabel() const { return m_span->Label(1); }
QLabel *TInstallerReportSettingsForm::CustomLabel() const { return m_span->Label(2); }
QLabel *TInstallerReportSettingsForm::FromLabel() const { return m_span->FromLabel(); }
QLabel *TInstallerReportSettingsForm::ToLabel() const { return m_span->ToLabel(); }

// The span is worked out from m_today, the day given to the constructor, so the caption and the
// dates agree even if the dialog stays open past midnight.
void TInstallerReportSettingsForm::LastMonthRadioButtonClick()
{
    m_span->Choose(0, LastMonthSpan(m_today));
}

void TInstallerReportSettingsForm::ThisMonthRadioButtonClick()
{
    m_span->Choose(1, ThisMonthSpan(m_today));
}

// Passes no span, as the dates are the user's to enter.
void TInstallerReportSettingsForm::CustomRadioButtonClick()
{
    m_span->Choose(2, std::nullopt);
}

// Runs one report from start to end while the dialog stays open, so the user can run another with
// different dates. It does nothing when TakeTypedDates() refuses what was typed, and that call has
// to come before the edits are read.
void TInstallerReportSettingsForm::RunReport(bool chart, bool exportToFile)
{
    if (!m_span->TakeTypedDates())
        return;
    // Lives on the stack and is destroyed on return, which also takes it out of this dialog's
    // children. Nothing may keep a pointer to it after the run.
    TInstallerReportFrame frame(this);
    frame.hide();
    frame.SetResources(m_resources);
    // The dates come from the edits whichever radio button is chosen, so the edits decide what is
    // reported.
    frame.RunReport(chart, exportToFile, FromEdit()->date(), ToEdit()->date());
}

void TInstallerReportSettingsForm::PngBitBtn1Click()
{
    RunReport(false, false);
}

void TInstallerReportSettingsForm::PngBitBtn2Click()
{
    reject();
}

void TInstallerReportSettingsForm::PngBitBtn3Click()
{
    RunReport(true, false);
}

// Exports with chart false, so the output is the table; the chart has no export from this dialog.
void TInstallerReportSettingsForm::PngBitBtn4Click()
{
    RunReport(false, true);
}

void TInstallerReportSettingsForm::HelpButtonClick()
{
    constexpr int InstallerReportHelpContext = 48;
    ShowHelp(InstallerReportHelpContext);
}

} // namespace korv
