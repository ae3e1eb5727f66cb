/*
 * Shows the program's title, version, website, support address and physical memory, with buttons
 * for support and system information. The constructor builds the widgets, connects the buttons,
 * turns two plain labels into links through an event filter and finally calls FillTexts, which
 * needs the labels to exist. The link texts come from the settings, and a click on the website
 * label reads its address back from the label.
 */
#include "fAbout.h"

#include "fMain.h"
#include "uUnopenedLink.h"
#include "fSystemInfo.h"
#include "qelMiscFuncs.h"
#include "qelVistaFuncs.h"
#include "uApplicationServices.h"
#include "uProgramTitle.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"

#include <QAction>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korv {
namespace {

constexpr int BannerImageIndex = 34;

QLabel *NewLink(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    // The texts come from settings, so they are shown literally; markup in them is not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A click on a label runs `action`.
class TClickFilter : public QObject {
public:
    // The label does not own the filter. Its parent does, here the dialog, so the action's
    // captured pointer to the dialog is not used after the dialog is gone.
    TClickFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Reacts to the release of any mouse button, and returning true keeps that event from the
        // label itself.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

TAboutForm::TAboutForm(QWidget *popupParent) : QDialog(popupParent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setFixedSize(527, 461);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QHBoxLayout(this);
    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("VehicleBanner"));
    banner->setPixmap(Images48().Icon(BannerImageIndex).pixmap(96, 96));
    banner->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    banner->setFixedWidth(120);
    layout->addWidget(banner);

    auto *right = new QVBoxLayout;
    m_productLabel = new QLabel(this);
    m_productLabel->setObjectName(QStringLiteral("ProductLabel"));
    QFont title = m_productLabel->font();
    // Scales the label's own font instead of fixing a size: 9 points become 14.4.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    m_productLabel->setFont(title);
    right->addWidget(m_productLabel);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("VersionLabel"));
    right->addWidget(m_versionLabel);
    right->addSpacing(16);
    m_websiteLabel = NewLink(QStringLiteral("WebsiteLabel"), this);
    m_emailLabel = NewLink(QStringLiteral("EmailLabel"), this);
    right->addWidget(m_websiteLabel);
    right->addWidget(m_emailLabel);
    right->addStretch();
    m_memoryLabel = new QLabel(this);
    m_memoryLabel->setObjectName(QStringLiteral("MemoryLabel"));
    right->addWidget(m_memoryLabel);
    auto *buttons = new QHBoxLayout;
    m_techSupportButton = new QPushButton(QStringLiteral("&Tech Support..."), this);
    m_techSupportButton->setObjectName(QStringLiteral("cxButton3"));
    m_systemInfoButton = new QPushButton(QStringLiteral("&System Info..."), this);
    m_systemInfoButton->setObjectName(QStringLiteral("cxButton2"));
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    // Makes Enter close the box unless another button has the focus.
    m_okButton->setDefault(true);
    buttons->addWidget(m_techSupportButton);
    buttons->addWidget(m_systemInfoButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_systemInfoButton, &QPushButton::clicked, this, &TAboutForm::cxButton2Click);
    connect(m_techSupportButton, &QPushButton::clicked, this, &TAboutForm::cxButton3Click);
    m_emailLabel->installEventFilter(new TClickFilter(this, [this] { cxButton3Click(); }));
    m_websiteLabel->installEventFilter(new TClickFilter(this, [this] { WebsiteLabelClick(); }));

    SetVistaFonts(this);
    // Without application services the links keep the default text colour, and FillTexts leaves
    // them empty.
    if (IApplicationServices *data = ApplicationServices()) {
        QPalette palette = m_websiteLabel->palette();
        palette.setColor(QPalette::WindowText, data->GetAccentColor());
        m_websiteLabel->setPalette(palette);
        m_emailLabel->setPalette(palette);
    }
    // Lasts until the constructor returns, so the busy cursor covers the reading of settings, file
    // version and memory size.
    BusyCursorScope busy;
    FillTexts();
}

// The title and product name come from ProgramTitle, the two addresses from the settings, and the
// version from the running program's own file.
void TAboutForm::FillTexts()
{
    setWindowTitle(QStringLiteral("About ") + ProgramTitle());
    m_productLabel->setText(MenuText(ProgramTitle()));
    IApplicationServices *data = ApplicationServices();
    if (data) {
        m_websiteLabel->setText(WebsiteAddressSetting.Get(*data->GetSettings()));
        m_emailLabel->setText(SoftwareSupportAddressSetting.Get(*data->GetSettings()));
    }
    m_versionLabel->setText(QStringLiteral("Version ") + GetFileVersionText(GetAppFileName()));
    m_memoryLabel->setText(QStringLiteral("Physical memory available to Windows: ") + GetPhysicalMemoryText());
}

// Passes on the box's parent rather than the box, because accept closes the box right afterwards.
void TAboutForm::cxButton2Click()
{
    // Linux has no system information program of its own: korv's window,
    // which outlives the box.
    TSystemInfoForm::Show()(parentWidget());
    accept();
}

// Shared by the support button and the email label, so both lead to the main window's support
// action. The box stays open, unlike after the system information button.
void TAboutForm::cxButton3Click()
{
    if (TMainForm *form = MainForm())
        form->Action(QStringLiteral("ApplicationSupportAction"))->trigger();
}

// Takes the address from the label, so what opens is what the user sees, apart from surrounding
// blanks. Text without a scheme, an empty label included, matches neither http nor https, and the
// click does nothing.
void TAboutForm::WebsiteLabelClick()
{
    // Only web addresses: the setting could name anything.
    const QUrl url(m_websiteLabel->text().trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        OpenLinkOrShowAddress(url, this);
}

} // namespace korv
