/*
 * Lets the user choose the logo picture for printed forms and previews it. The path in the edit is
 * the single working value: typing, browsing and the stored setting all go through it, and its
 * textChanged signal refreshes the preview. Nothing reaches the settings until ApplyChanges, and
 * IsModified compares the edit with the setting afresh on each call.
 */
#include "fPrintOutOptions.h"

#include "fSchedulingOptions.h"
#include "widgets/FlowPanel.h"
#include "dmScheduling.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace korv {
namespace {

// Holds the replacement dialog for the whole process. It is handed out by reference so that
// SetPictureDialog can swap it in place; it starts empty, which means the standard file dialog is
// used.
TPrintOutOptions::TPictureDialog &PictureDialog()
{
    static TPrintOutOptions::TPictureDialog dialog;
    return dialog;
}

QString RunPictureDialog(QWidget *parent, const QString &folder, const QString &file)
{
    if (const auto &dialog = PictureDialog())
        return dialog(parent, folder, file);
    // Builds the filter from the formats the image reader supports at run time, so png and jpg
    // give "*.png *.jpg". Image format plugins therefore decide what can be picked.
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    QFileDialog dialog(parent, QStringLiteral("Choose company logo"), folder,
                       QStringLiteral("Pictures (%1)").arg(patterns.join(u' ')));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!file.isEmpty())
        dialog.selectFile(file);
    // An empty string stands for a cancelled dialog, which Browse1ButtonClick takes as leaving the
    // edit alone.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace

TPrintOutOptions::TPictureDialog TPrintOutOptions::SetPictureDialog(TPictureDialog dialog)
{
    // Gives back the previous dialog, so a caller can restore it later by passing it in again.
    return std::exchange(PictureDialog(), std::move(dialog));
}

TPrintOutOptions::TPrintOutOptions(QWidget *parent) : TOptionsBaseFrame(parent)
{
    setObjectName(QStringLiteral("PrintOutOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddOptionsFrameHeader(
        this, QStringLiteral("Print Out Options"),
        QStringLiteral("Customize settings concerning forms and reports printed from the software."), 96));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Company Logo:"), this));
    m_logo = new QLineEdit(this);
    m_logo->setObjectName(QStringLiteral("LogoEdit"));
    row->addWidget(m_logo, 1);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("Browse1Button"));
    m_browse->setIcon(Images16().Icon(40));
    m_browse->setToolTip(QStringLiteral("Browse for Folder"));
    row->addWidget(m_browse);
    layout->addLayout(row);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("LogoImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumHeight(120);
    m_image->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_image, 1);
    layout->addWidget(new QLabel(QStringLiteral("The company logo will be resized and scaled to 348x98."), this));
    connect(m_browse, &QToolButton::clicked, this, &TPrintOutOptions::Browse1ButtonClick);
    // A path typed or chosen shows its picture at once.
    connect(m_logo, &QLineEdit::textChanged, this, &TPrintOutOptions::ShowPicture);

    // Set after the connections, so that a stored path fires textChanged and its picture is shown
    // when the frame opens. An empty setting fires nothing, and the preview is already empty.
    m_logo->setText(LogoFileNameSetting.Get(*SchedulingData()->GetSettings()));
}

void TPrintOutOptions::ShowPicture()
{
    const QString file = m_logo->text();
    QImage picture;
    // The text is checked on each keystroke, so half-typed paths are normal here. They leave the
    // image null, as does a file that cannot be read as a picture, and the preview is cleared.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        picture.load(file);
    if (picture.isNull()) {
        m_image->clear();
        return;
    }
    // Raising the label's size to at least 348x98 and then capping it there makes the target
    // 348x98 even before the label is laid out. The aspect ratio is kept: a 1000x500 picture is
    // scaled by 0.196 to 196x98, and smaller pictures are enlarged.
    const QSize area = m_image->contentsRect().size().expandedTo(QSize(348, 98));
    m_image->setPixmap(QPixmap::fromImage(picture.scaled(area.boundedTo(QSize(348, 98)), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation)));
}

void TPrintOutOptions::Browse1ButtonClick()
{
    const QFileInfo current(m_logo->text());
    // The empty text is tested first because an empty path would resolve to the current directory,
    // which exists. If the folder exists but the file does not, the dialog opens in that folder
    // with nothing selected.
    const QString folder = !m_logo->text().isEmpty() && current.dir().exists() ? current.absolutePath() : QString();
    const QString file = !folder.isEmpty() && current.isFile() ? current.fileName() : QString();
    const QString chosen = RunPictureDialog(this, folder, file);
    if (chosen.isEmpty())
        return;
    m_logo->setText(chosen);
}

bool TPrintOutOptions::IsModified() const
{
    // Compares plain text, so the same file written with other separators or letter case counts as
    // a change.
    return m_logo->text() != LogoFileNameSetting.Get(*SchedulingData()->GetSettings());
}

bool TPrintOutOptions::ApplyChanges()
{
    LogoFileNameSetting.Set(*SchedulingData()->GetSettings(), m_logo->text());
    return true;
}

} // namespace korv
