/*
 * Shows a small window during start-up and lets other code report status and progress to it
 * through free functions. ShowSplash creates and owns the window until FreeSplash; a second, plain
 * pointer follows the window's constructor and destructor, and SetSplash goes through it, so a
 * report without a window does nothing. The start-up code holds the thread, so ShowSplash and
 * SetStatus run pending events themselves to get the window painted. The gradient and the notice
 * on glass are painted for child widgets in eventFilter.
 */
#include "fSplash.h"
#include "ui_fSplash.h"

#include "qelVistaFuncs.h"
#include "widgets/ImageManifest.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QPaintEvent>

namespace korv {
namespace {

// Does not own the window. It points to the one constructed last, whether or not ShowSplash made
// it.
TSplashForm *g_splash = nullptr;

std::unique_ptr<TSplashForm> &SplashOwner()
{
    static std::unique_ptr<TSplashForm> owner;
    return owner;
}

// The product's picture in the shared image lists.
constexpr int ProductImageIndex = 34;

void SetPointSize(QWidget *widget, int points)
{
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

} // namespace

TSplashForm *SplashForm()
{
    return g_splash;
}

TSplashForm *ShowSplash()
{
    std::unique_ptr<TSplashForm> &owner = SplashOwner();
    // A later call shows the same window again, with its status and progress kept.
    if (!owner) {
        owner = std::make_unique<TSplashForm>();
        // A tool window without the window manager's frame. Not the splash
        // window type, which some window managers keep above every other
        // window: the login dialog and messages show while it is up.
        owner->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        // The size must be settled before the window is centred by it. On a 1920 x 1040 area a 400
        // x 182 window goes to (959 - 199, 519 - 90) = (760, 429).
        owner->adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            owner->move(screen->availableGeometry().center() - owner->rect().center());
    }
    owner->show();
    // Painted before the main window's creation keeps the loop busy.
    QCoreApplication::processEvents();
    return owner.get();
}

void FreeSplash()
{
    // The destructor clears the plain pointer as well. A second call finds no owner and does
    // nothing.
    SplashOwner().reset();
}

void SetSplash(const QString &status, int progress)
{
    if (TSplashForm *splash = SplashForm()) {
        if (!status.isEmpty())
            splash->SetStatus(status);
        splash->SetProgress(progress);
    }
}

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::TSplashForm>())
{
    g_splash = this;
    m_ui->setupUi(this);
    setFixedHeight(182);
    m_ui->ProductImage->setPixmap(Images48().Pixmap(ProductImageIndex));
    m_ui->BottomPanel->hide();
    m_ui->GradientImage->installEventFilter(this);
    m_ui->PaintBox->installEventFilter(this);

    if (IsWindowsVista()) {
        m_composition = IsCompositionEnabled();
        if (m_composition) {
            // On glass the notice is drawn into the bottom panel instead.
            m_ui->NoticeLabel->hide();
            QPalette palette = m_ui->BottomPanel->palette();
            palette.setColor(QPalette::Window, Qt::black);
            m_ui->BottomPanel->setPalette(palette);
            m_ui->BottomPanel->setAutoFillBackground(true);
            m_ui->BottomPanel->show();
        }
        // The form's fonts are set first, so that the sizes given to single labels afterwards
        // last.
        SetVistaFonts(this);
        SetPointSize(m_ui->StatusLabel, 8);
    }
    m_ui->NoticeLabel->setText(GetNoticeText());
    m_ui->NameLabel->setText(QStringLiteral("Loading KORV"));
    // 18 points is the upper limit; FitNameLabel at the end of the constructor only makes it
    // smaller.
    SetPointSize(m_ui->NameLabel, 18);
    SetStatus(QStringLiteral("Loading application..."));
    SetProgress(10);
    FitNameLabel();
}

TSplashForm::~TSplashForm()
{
    // If a newer window has registered itself meanwhile, its pointer stays.
    if (g_splash == this)
        g_splash = nullptr;
}

void TSplashForm::SetStatus(const QString &text)
{
    m_ui->StatusLabel->setText(text);
    // Handlers of other pending events can run inside this call too, not just the repaint.
    QCoreApplication::processEvents();
}

QString TSplashForm::Status() const
{
    return m_ui->StatusLabel->text();
}

void TSplashForm::SetProgress(int percent)
{
    // With the bar at 40, a report of 25 is ignored, so steps may report out of order.
    if (percent > m_ui->ProgressBar->value())
        m_ui->ProgressBar->setValue(percent);
}

int TSplashForm::Progress() const
{
    return m_ui->ProgressBar->value();
}

QString TSplashForm::GetNoticeText()
{
    return QStringLiteral("Copyright \u00A9 %1 %2 All rights reserved.")
        .arg(QDate::currentDate().year())
        .arg(QStringLiteral("Quellton, Inc."));
}

void TSplashForm::FitNameLabel()
{
    // Measured at the width the layout gives the label.
    layout()->activate();
    // The outer layout has to run first: it gives GradientImage the size that this inner layout
    // divides among the labels.
    m_ui->GradientImage->layout()->activate();
    QLabel *label = m_ui->NameLabel;
    const int room = label->maximumHeight() - 30;
    QFont font = label->font();
    // Before the label has a real width its size hint stands in, and at least 1 keeps the
    // rectangle valid.
    const int width = qMax(1, label->width() > 1 ? label->width() : label->sizeHint().width());
    // The height of 10000 leaves wrapping to the width alone. A label 80 pixels high at most has
    // room for 50. The loop ends at 1 point even if the text is still too high.
    while (font.pointSize() > 1) {
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, label->text());
        if (needed.height() <= room)
            break;
        font.setPointSize(font.pointSize() - 1);
    }
    label->setFont(font);
}

bool TSplashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_ui->GradientImage) {
        QPainter painter(m_ui->GradientImage);
        const QRect area = m_ui->GradientImage->rect();
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, palette().color(QPalette::Base));
        gradient.setColorAt(1, palette().color(QPalette::Window));
        painter.fillRect(area, gradient);
        // False lets the widget go on to paint itself over the gradient. For PaintBox the notice
        // is the whole picture, so true ends the event there.
        return false;
    }
    if (event->type() == QEvent::Paint && watched == m_ui->PaintBox && m_composition) {
        QPainter painter(m_ui->PaintBox);
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(QRect(0, 6, m_ui->PaintBox->width(), 200), Qt::AlignLeft | Qt::AlignTop, GetNoticeText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korv
