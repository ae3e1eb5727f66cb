/*
 * Lets the user choose a month or a date span and runs the technicians' report for it. The two
 * date edits hold the span whichever radio button is chosen: the month buttons write their dates
 * into them, and RunReport reads nothing else to find the period. Report, Chart and Export differ
 * only in the two flags they hand to RunReport. The dialog stays open after a run, so several
 * reports can be made in a row, and Cancel closes it.
 */
#include "fInstallerReportSettings.h"

#include "widgets/GizmoHeader.h"
#include "fInstallerReport.h"
#include "fMain.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "uInstallerReport.h"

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

// Null when there is no main form, so callers must check the result before they use it.
QAction *ReportHelpAction()
{
    TMainForm *form = MainForm();
    return form ? form->Action(QStringLiteral("HelpAction")) : nullptr;
}

// The date comes from the caller and is kept, so captions and month spans agree with each other
// even if the dialog stays open past midnight.
TInstallerReportSettingsForm::TInstallerReportSettingsForm(QWidget *parent, const QDate &today)
    : QDialog(parent), m_today(today)
{
    FormCreate();
}

TInstallerReportSettingsForm::~TInstallerReportSettingsForm() = default;

void TInstallerReportSettingsForm::FormCreate()
{
    setObjectName(QStringLiteral("InstallerReportSettingsForm"));
    // The size hint marks the dialog as fixed in size, and the mask takes the context help button
    // out of the title bar, as the dialog has its own "?" button.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    const QString noun = SingularOf(QStringLiteral("Technicians"));
    const QString plural = QStringLiteral("Technicians").toLower();
    const QLocale locale = QLocale::system();
    // Stepping back a month stays inside the previous month even when that one is shorter: from 31
    // March it gives the last day of February, not a day in early March.
    const QDate lastMonth = m_today.addMonths(-1);
    const auto monthYear = [&](const QDate &day) { return locale.toString(day, QStringLiteral("MMMM yyyy")); };
    const auto month = [&](const QDate &day) { return locale.toString(day, QStringLiteral("MMMM")); };
    // Both places are filled by one arg call with two arguments, so a percent sign in the first
    // text could not be taken for the second place.
    const QString sentence = QStringLiteral("Print a report of %1 and their associated appointments during the month of %2.");

    setWindowTitle(noun + QStringLiteral(" Reporting"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    m_title = new GizmoHeader(QStringLiteral("Configure %1 reporting").arg(noun.toLower()), this);
    m_title->setObjectName(QStringLiteral("TitlePanel"));
    m_title->setMinimumHeight(48);
    layout->addWidget(m_title);

    auto *body = new QGridLayout;
    body->setContentsMargins(16, 8, 16, 8);
    body->setColumnMinimumWidth(0, 20);
    const auto labelled = [&](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1StringView(name));
        label->setWordWrap(true);
        return label;
    };
    m_lastMonth = new QRadioButton(QStringLiteral("Last month (%1)").arg(monthYear(lastMonth)), this);
    m_lastMonth->setObjectName(QStringLiteral("LastMonthRadioButton"));
    m_lastMonthLabel = labelled("LastMonthLabel", sentence.arg(plural, month(lastMonth)));
    m_thisMonth = new QRadioButton(QStringLiteral("This month (%1)").arg(monthYear(m_today)), this);
    m_thisMonth->setObjectName(QStringLiteral("ThisMonthRadioButton"));
    m_thisMonthLabel = labelled("ThisMonthLabel", sentence.arg(plural, month(m_today)));
    m_custom = new QRadioButton(QStringLiteral("Custom date span"), this);
    m_custom->setObjectName(QStringLiteral("CustomRadioButton"));
    m_customLabel = labelled(
        "CustomLabel",
        QStringLiteral("Print a report of %1 and their associated appointments during a date span specified by you.")
            .arg(plural));
    m_fromLabel = labelled("FromLabel", QStringLiteral("From:"));
    m_toLabel = labelled("ToLabel", QStringLiteral("To:"));
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("FromEdit"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("ToEdit"));
    m_to->setCalendarPopup(true);
    // These dates are only a start, since the call at the end of this method replaces them with
    // last month's span.
    m_from->setDate(m_today);
    m_to->setDate(m_today);

    // A radio button spans both columns while its explanation sits in the second, so the first
    // column's minimum width of 20 serves as the indent.
    body->addWidget(m_lastMonth, 0, 0, 1, 2);
    body->addWidget(m_lastMonthLabel, 1, 1);
    body->addWidget(m_thisMonth, 2, 0, 1, 2);
    body->addWidget(m_thisMonthLabel, 3, 1);
    body->addWidget(m_custom, 4, 0, 1, 2);
    body->addWidget(m_customLabel, 5, 1);
    auto *span = new QHBoxLayout;
    span->addWidget(m_fromLabel);
    span->addWidget(m_from, 1);
    span->addSpacing(12);
    span->addWidget(m_toLabel);
    span->addWidget(m_to, 1);
    body->addLayout(span, 6, 1);
    layout->addLayout(body);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    m_help = new QPushButton(this);
    m_help->setObjectName(QStringLiteral("HelpButton"));
    m_help->setToolTip(QStringLiteral("Display context sensitive help"));
    m_help->setText(QStringLiteral("?"));
    m_help->setFixedWidth(25);
    const QAction *help = ReportHelpAction();
    // Decided once, when the dialog is built: without a help action, or with a hidden one, the
    // button is not shown.
    m_help->setVisible(help && help->isVisible());
    const auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        return b;
    };
    // The numbers in the object names do not follow the order on screen: Cancel is number 2 but
    // stands last. The click handlers carry the same numbers, so match them by number and not by
    // position.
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

    // The clicked signal is sent for the user's clicks but not for setChecked, which is why the
    // initial choice below needs its handler called by hand.
    connect(m_lastMonth, &QRadioButton::clicked, this, &TInstallerReportSettingsForm::LastMonthRadioButtonClick);
    connect(m_thisMonth, &QRadioButton::clicked, this, &TInstallerReportSettingsForm::ThisMonthRadioButtonClick);
    connect(m_custom, &QRadioButton::clicked, this, &TInstallerReportSettingsForm::CustomRadioButtonClick);
    connect(m_report, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn2Click);
    connect(m_chart, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn3Click);
    connect(m_export, &QPushButton::clicked, this, &TInstallerReportSettingsForm::PngBitBtn4Click);
    connect(m_help, &QPushButton::clicked, this, &TInstallerReportSettingsForm::HelpButtonClick);

    SetVistaFonts(this);
    resize(440, 360);
    m_lastMonth->setChecked(true);
    // Without this call the button would be checked while the edits still held today's date and
    // the labels and edits were all enabled.
    LastMonthRadioButtonClick();
}

// Enables the explanation of the chosen option and greys the other two, so the argument must be
// one of the three labels. The From and To controls can be edited only for a custom span.
void TInstallerReportSettingsForm::EnableSpan(QLabel *chosen, bool custom)
{
    for (QLabel *label : {m_lastMonthLabel, m_thisMonthLabel, m_customLabel})
        label->setEnabled(label == chosen);
    // The element type is spelled out because labels and date edits share only a base class, from
    // which a plain braced list could not deduce a type.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_fromLabel, m_toLabel, m_from, m_to})
        widget->setEnabled(custom);
}

void TInstallerReportSettingsForm::LastMonthRadioButtonClick()
{
    // The dates are set although the edits are about to be disabled, because RunReport takes its
    // period from them.
    const auto [from, to] = LastMonthSpan(m_today);
    m_from->setDate(from);
    m_to->setDate(to);
    EnableSpan(m_lastMonthLabel, false);
}

void TInstallerReportSettingsForm::ThisMonthRadioButtonClick()
{
    const auto [from, to] = ThisMonthSpan(m_today);
    m_from->setDate(from);
    m_to->setDate(to);
    EnableSpan(m_thisMonthLabel, false);
}

void TInstallerReportSettingsForm::CustomRadioButtonClick()
{
    // The dates are left alone, so a custom span starts from the month that was chosen before.
    EnableSpan(m_customLabel, true);
}

void TInstallerReportSettingsForm::RunReport(bool chart, bool exportToFile)
{
    // The frame lives on the stack and is destroyed when this method returns, so the run must be
    // finished with it by then. It is a child of the dialog but is kept hidden, and leaving the
    // scope takes it out of the dialog's children before the dialog could delete it.
    TInstallerReportFrame frame(this);
    frame.hide();
    frame.SetResources(m_resources);
    frame.RunReport(chart, exportToFile, m_from->date(), m_to->date());
}

void TInstallerReportSettingsForm::PngBitBtn1Click()
{
    // The first flag asks for a chart and the second for a file; the plain report needs neither.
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

void TInstallerReportSettingsForm::PngBitBtn4Click()
{
    RunReport(false, true);
}

// The action is looked up again on each click, so nothing happens if the main form has gone since
// the dialog was built.
void TInstallerReportSettingsForm::HelpButtonClick()
{
    // The help file opens at its start: it cannot be opened at a context here.
    if (QAction *help = ReportHelpAction())
        help->trigger();
}

} // namespace korv
