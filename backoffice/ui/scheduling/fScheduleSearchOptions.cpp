#include "fScheduleSearchOptions.h"

#include "dmScheduling.h"
#include "fMain.h"
#include "fScheduleCustomerSearch.h"
#include "widgets/ImageManifest.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace korv {

namespace {

constexpr int OptionTop = 16;
constexpr int OptionSpacing = 64;
constexpr int DesignWidth = 340;
constexpr int DesignHeight = 300;
constexpr int FooterHeight = 28;
constexpr int LabelHeight = 42;
constexpr int HelpImage = 28;

QAction *MainHelpAction()
{
    TMainForm *form = MainForm();
    return form ? form->Action(QStringLiteral("HelpAction")) : nullptr;
}

} // namespace

TScheduleSearchOptionsFrame::TScheduleSearchOptionsFrame(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("SearchOptionsFrame"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFocusPolicy(Qt::StrongFocus);

    const char *names[OptionCount][2] = {{"CustomerRadioButton", "CustomerLabel"},
                                         {"WorkOrderRadioButton", "WorkOrderLabel"},
                                         {"VINNumberRadioButton", "VINNumberLabel"},
                                         {"TextRadioButton", "TextLabel"}};
    const char *captions[OptionCount][2] = {
        {"Search by QuickBooks customer",
         "Use this option to search for scheduled appointments by the QuickBooks customer found on the "
         "appointments' associated Work Orders."},
        {"Search by associated Work Order number",
         "This option allows you to search for scheduled appointments by the Work Order number of the "
         "appointment's associated Work Order."},
        {"Search by VIN number",
         "Use this option to search for appointments by specifying the VIN number of the vehicle associated with "
         "the appointments on the Install Details page."},
        {"Search by appointment text",
         "Use this option to search for appointments with matching text in the subject, description, or notes."}};
    for (int i = 0; i < OptionCount; ++i) {
        m_buttons[i] = new QRadioButton(QString::fromLatin1(captions[i][0]), this);
        m_buttons[i]->setObjectName(QString::fromLatin1(names[i][0]));
        QFont bold = m_buttons[i]->font();
        bold.setBold(true);
        m_buttons[i]->setFont(bold);
        m_labels[i] = new QLabel(QString::fromLatin1(captions[i][1]), this);
        m_labels[i]->setObjectName(QString::fromLatin1(names[i][1]));
        m_labels[i]->setWordWrap(true);
        // Three lines of explanation fit between two options.
        QFont small = m_labels[i]->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_labels[i]->setFont(small);
        m_labels[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        connect(m_buttons[i], &QRadioButton::clicked, this, [this, i] { CustomerRadioButtonClick(i); });
    }
    m_buttons[CustomerOption]->setChecked(true);

    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("FooterPanel"));
    footer->setFrameShape(QFrame::StyledPanel);
    footer->setAutoFillBackground(true);
    footer->setPalette(QPalette());
    m_close = new QPushButton(QStringLiteral("Close"), footer);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_help = new QToolButton(footer);
    m_help->setObjectName(QStringLiteral("HelpButton"));
    m_help->setIcon(Images16().Icon(HelpImage));
    m_help->setToolTip(QStringLiteral("Display context sensitive help"));
    const QAction *help = MainHelpAction();
    m_help->setVisible(help && help->isVisible());
    connect(m_close, &QPushButton::clicked, this, &TScheduleSearchOptionsFrame::CloseButtonClick);
    connect(m_help, &QToolButton::clicked, this, &TScheduleSearchOptionsFrame::HelpButtonClick);

    // What cannot be searched is not offered; the rest move up.
    TSchedulingData *data = SchedulingData();
    const bool quickBooks = data && data->IsQuickBooksConfigured();
    const bool offered[OptionCount] = {quickBooks && HasScheduleCustomerPicker(), quickBooks, true, true};
    int top = OptionTop;
    int hidden = 0;
    for (int i = 0; i < OptionCount; ++i) {
        m_buttons[i]->setVisible(offered[i]);
        m_labels[i]->setVisible(offered[i]);
        if (!offered[i]) {
            ++hidden;
            continue;
        }
        m_buttons[i]->setGeometry(16, top, DesignWidth - 32, 20);
        m_labels[i]->setGeometry(34, top + 20, DesignWidth - 44, LabelHeight);
        top += OptionSpacing;
    }
    const int height = DesignHeight - hidden * OptionSpacing;
    resize(DesignWidth, height);
    footer->setGeometry(1, height - FooterHeight - 1, DesignWidth - 2, FooterHeight);
    m_close->setGeometry(6, 3, 75, FooterHeight - 6);
    m_help->setGeometry(DesignWidth - 2 - 6 - 25, 3, 25, FooterHeight - 6);
}

bool TScheduleSearchOptionsFrame::IsOptionOffered(int option) const
{
    return !m_buttons[option]->isHidden();
}

void TScheduleSearchOptionsFrame::CheckOption(int option)
{
    const QSignalBlocker blocker(m_buttons[option]);
    m_buttons[option]->setChecked(true);
}

void TScheduleSearchOptionsFrame::CloseButtonClick()
{
    hide();
    emit CloseClicked();
}

void TScheduleSearchOptionsFrame::CustomerRadioButtonClick(int option)
{
    hide();
    emit OptionClicked(option);
}

void TScheduleSearchOptionsFrame::HelpButtonClick()
{
    // The help opens at its start: it takes no context here.
    if (QAction *help = MainHelpAction())
        help->trigger();
}

} // namespace korv
