#include "fSystemInfo.h"
#include "uDataFolders.h"


#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korv {

TSystemInfoForm::TSystemInfoForm(const TSystemInformationSources &sources, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemInfoForm"));
    setWindowTitle(QStringLiteral("System Information"));
    resize(560, 320);
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("SystemInfoList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const auto &[caption, value] : CollectSystemInformation(sources))
        new QTreeWidgetItem(m_list, {caption, value});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TSystemInformationSources TSystemInfoForm::ProgramSources()
{
    TSystemInformationSources sources = DefaultSystemInformationSources();
    sources.ScreenText = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return QString();
        return QStringLiteral("%1 x %2, %3 dpi")
            .arg(screen->size().width())
            .arg(screen->size().height())
            .arg(qRound(screen->logicalDotsPerInch()));
    };
    sources.DataFolder = DataFolder();
    return sources;
}

std::function<void(QWidget *parent)> &TSystemInfoForm::Show()
{
    static std::function<void(QWidget *parent)> show = [](QWidget *parent) {
        auto *form = new TSystemInfoForm(ProgramSources(), parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    };
    return show;
}

} // namespace korv
