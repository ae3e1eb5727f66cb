/*
 * Lays out the panel for choosing a search kind and reports the choice as a signal. The
 * constructor takes the widgets from the form, hides the options that cannot be used, closes the
 * gaps and shrinks the panel to fit. A click on an option or on Close hides the panel first and
 * then emits, so listeners run with the panel already gone.
 */
#include "fScheduleSearchOptions.h"
#include "ui_fScheduleSearchOptions.h"

#include "dmScheduling.h"
#include "fMain.h"
#include "fScheduleCustomerSearch.h"
#include "widgets/ImageManifest.h"
#include "uApplicationWindow.h"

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
    Ui::TScheduleSearchOptionsFrame ui;
    // The struct is local, but the widgets it creates are children of this frame, so the pointers
    // copied below outlive it.
    ui.setupUi(this);
    m_buttons[CustomerOption] = ui.CustomerRadioButton;
    m_buttons[WorkOrderOption] = ui.WorkOrderRadioButton;
    m_buttons[VINNumberOption] = ui.VINNumberRadioButton;
    m_buttons[TextOption] = ui.TextRadioButton;
    m_labels[CustomerOption] = ui.CustomerLabel;
    m_labels[WorkOrderOption] = ui.WorkOrderLabel;
    m_labels[VINNumberOption] = ui.VINNumberLabel;
    m_labels[TextOption] = ui.TextLabel;
    m_close = ui.CloseButton;
    m_help = ui.HelpButton;

    for (int i = 0; i < OptionCount; ++i) {
        // Three lines of explanation fit between two options.
        QFont small = m_labels[i]->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_labels[i]->setFont(small);
        connect(m_buttons[i], &QRadioButton::clicked, this, [this, i] { CustomerRadioButtonClick(i); });
    }
    m_help->setIcon(Images16().Icon(HelpImage));
    const QAction *help = MainHelpAction();
    // Read once here; if the main help action is shown or hidden later, this button does not
    // follow.
    m_help->setVisible(help && help->isVisible());
    connect(m_close, &QPushButton::clicked, this, &TScheduleSearchOptionsFrame::CloseButtonClick);
    connect(m_help, &QToolButton::clicked, this, &TScheduleSearchOptionsFrame::HelpButtonClick);

    // What cannot be searched is not offered; the rest move up.
    TSchedulingData *data = SchedulingData();
    const bool quickBooks = data && data->IsQuickBooksConfigured();
    // The order must match TOption, since the loop uses one index for both. Without scheduling
    // data quickBooks is false, which leaves VIN and text.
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
    // With all four options the tops are 16, 80, 144 and 208 and the height is 300. With two
    // hidden the tops are 16 and 80 and the height is 300 - 2 * 64 = 172; the last label then ends
    // at 142, just above the footer at 143.
    const int height = DesignHeight - hidden * OptionSpacing;
    resize(DesignWidth, height);
    ui.FooterPanel->setGeometry(1, height - FooterHeight - 1, DesignWidth - 2, FooterHeight);
    m_close->setGeometry(6, 3, 75, FooterHeight - 6);
    m_help->setGeometry(DesignWidth - 2 - 6 - 25, 3, 25, FooterHeight - 6);
}

bool TScheduleSearchOptionsFrame::IsOptionOffered(int option) const
{
    // isHidden looks at the button's own flag. isVisible would be false for each button while the
    // panel itself is closed.
    return !m_buttons[option]->isHidden();
}

void TScheduleSearchOptionsFrame::CheckOption(int option)
{
    // Checking a button emits toggled, which the blocker holds back; clicked comes from user
    // clicks and not from setChecked.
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
    // The number is the TOption value, which agrees with Kind() of the search frames: 1 work
    // order, 2 VIN, 3 text.
    emit OptionClicked(option);
}

void TScheduleSearchOptionsFrame::HelpButtonClick()
{
    constexpr int ScheduleSearchOptionsHelpContext = 55;
    ShowHelp(ScheduleSearchOptionsHelpContext);
}

} // namespace korv
