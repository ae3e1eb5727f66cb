/*
 * Puts the custom-install frames under test with the installs path pointing at a temporary folder
 * and scripted replies in place of the user. A test queues a description answer and sets the file
 * to be chosen, then calls a frame's click handler, which meets those replies where a dialog would
 * open. The replies also record what was asked, where the file dialog started and which picture
 * was previewed. Replies have to be queued before the click that uses them.
 */
#pragma once

// The custom-install frames in the main window, in a temporary installs
// folder, with the dialogs answered through their seams.

#include "VehiclePagesFixture.h"

#include "fDescriptionBase.h"
#include "fInstallCategories.h"
#include "fInstalls.h"
#include "fInstallsBase.h"
#include "fInstallsInfo.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uBrowserFrames.h"
#include "fCategoriesBase.h"
#include "qelSettings.h"
#include "uBrowserState.h"
#include "uCustomInstalls.h"
#include "widgets/DataGrid.h"
#include "widgets/FlowPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <deque>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString VehicleTitle = u"2004 Ford F-150 Pickup XLT"_s;

// Makes the folder as needed. The format is not taken from the path, so a .png path needs "PNG"
// passed too. A failed save ends this helper alone, not the calling test.
inline void WritePicture(const QString &path, const QColor &color, const char *format = "JPG")
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(20, 20, 60, 40, color.darker(180));
    painter.end();
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

class CustomInstallsFramesTest : public VehiclePagesFixture {
protected:
    CustomInstallsFramesTest()
        : m_questions([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              // The answer is read when the question comes, so a test can change m_answer between
              // two clicks.
              m_dialogs << dialog.Content();
              return TaskDialogResult{m_answer};
          })
    {
        TRegistry registry;
        registry.OpenKey(QString::fromUtf16(ProgramKey), true);
        registry.WriteString("InstallsPath", Installs());
        TDescriptionBaseForm::SetAnswerer([this](TDescriptionBaseForm &form) {
            // With nothing queued the test fails but the dialog counts as cancelled, so the click
            // still returns.
            if (m_answers.empty()) {
                ADD_FAILURE() << "an unexpected description dialog";
                return int(QDialog::Rejected);
            }
            // Moved out and popped before it runs, so a dialog opened from within it would get the
            // next answer.
            auto answer = std::move(m_answers.front());
            m_answers.pop_front();
            return answer(form);
        });
        TInstallsBase::OpenDialog() = [this](const QString &start, const QString &) {
            m_openedIn << start;
            return m_chosenFile;
        };
        TInstallsBase::PreviewOpener() = [this](const QString &file) { m_previewed << file; };
    }
    ~CustomInstallsFramesTest() override
    {
        // These hooks are static and their lambdas hold this fixture's pointer, so they must be
        // emptied before it goes.
        TDescriptionBaseForm::SetAnswerer({});
        TInstallsBase::OpenDialog() = {};
        TInstallsBase::PreviewOpener() = {};
    }

    QString Installs() const { return m_installs.path() + u'/'; }
    QString Vehicle() const { return Installs() + VehicleTitle + u'/'; }
    // Stands beside the installs folder, not in it, so it cannot be listed as a vehicle's folder.
    QString Camera() const { return m_installs.path() + u"-camera/"_s; }

    // The next description dialog gets this name and description and OK.
    void Answer(const QString &name, const QString &description = {})
    {
        m_answers.push_back([name, description](TDescriptionBaseForm &form) {
            form.NameEdit()->setText(name);
            form.DescriptionMemo()->setPlainText(description);
            form.OkButtonClick();
            return form.result();
        });
    }
    void AddPicture(TInstallsBase &frame, const QString &file, const QString &name, const QString &description = {})
    {
        m_chosenFile = file;
        Answer(name, description);
        frame.AddImagePanelClick();
    }

    QTemporaryDir m_installs;
    ScopedTaskDialogAnswerer m_questions;
    int m_answer = mrYes;
    std::deque<std::function<int(TDescriptionBaseForm &)>> m_answers;
    QString m_chosenFile;
    QStringList m_openedIn;
    QStringList m_previewed;
};

} // namespace
} // namespace korv::test
