#pragma once

#include "fBase.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QListWidget;
class QListWidgetItem;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace korv {

class FlowPanel;
class IInstallCategories;
class TkxMessageReceiver;
struct TInstallChange;

// The selected picture, centred and proportionally fitted, with the hand
// cursor; a click asks for the preview.
class TInstallImage : public QLabel {
    Q_OBJECT

public:
    explicit TInstallImage(QWidget *parent = nullptr);
    void SetPicture(const QImage &image);
    const QImage &Picture() const { return m_image; }

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdatePixmap();
    QImage m_image;
};

// The custom installs of one vehicle folder (sheet Manage: its projects, a
// link that creates one) and of one project (sheet View: its pictures with
// titles and descriptions). Every change is announced to the other views
// (codes 120 to 170), and the frame follows theirs.
class TInstallsBase : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TInstallsBase(QWidget *owner);
    ~TInstallsBase() override;

    static constexpr QSize ThumbnailSize{96, 72};
    // Room for the file list's name, size, type and date columns.
    static constexpr QSize OpenDialogSize{760, 460};

    // Lists the projects of a vehicle folder on the Manage sheet.
    void ShowProjects(const QString &vehicleFolder);
    // Shows a project on the View sheet.
    void ShowProject(const QString &projectFolder);
    // The category frame whose node of a shown project gets selected.
    void SetCategoriesFrame(IInstallCategories *frame);

    // The vehicle folder listed, or the project folder shown (trailing "/").
    QString CurrentFolder() const { return m_currentFolder; }
    bool IsViewing() const;
    QStackedWidget *PageControl() const { return m_pageControl; }
    QWidget *ManageSheet() const { return m_manageSheet; }
    QWidget *ViewSheet() const { return m_viewSheet; }
    FlowPanel *CreateProjectLink() const { return m_createProjectLink; }
    QList<FlowPanel *> ProjectPanels() const { return m_projectPanels; }
    FlowPanel *VehicleNamePanel() const { return m_vehicleNamePanel; }
    FlowPanel *ProjectNamePanel() const { return m_projectNamePanel; }
    FlowPanel *ImageNamePanel() const { return m_imageNamePanel; }
    FlowPanel *AddImagePanel() const { return m_addImagePanel; }
    FlowPanel *RemoveImagePanel() const { return m_removeImagePanel; }
    FlowPanel *DeleteInstallPanel() const { return m_deleteInstallPanel; }
    TInstallImage *FullImage() const { return m_fullImage; }
    QListWidget *ThumbnailStrip() const { return m_thumbnailStrip; }
    // The picture files of the thumbnails, in strip order.
    QStringList ThumbnailFiles() const;
    QString SelectedPicture() const;
    TkxMessageReceiver *Receiver() const { return m_receiver.get(); }

    void CreateProjectLinkClick();
    void ProjectNamePanelClick();
    void ImageNamePanelClick();
    void AddImagePanelClick();
    void RemoveImagePanelClick();
    void DeleteInstallPanelClick();
    void ThumbnailStripImageClick();
    void FullImageClick();

    void HandleMessage(int code, const TInstallChange &change);

    // Stand-ins for tests: the open dialog (start folder and filter to the
    // chosen file, "" for Cancel) and the preview of a picture.
    using TOpenDialog = std::function<QString(const QString &startFolder, const QString &filter)>;
    static TOpenDialog &OpenDialog();
    static std::function<void(const QString &file)> &PreviewOpener();
    // The open dialog's filters, in Qt's form, and the dialog itself.
    static QString ImageFilter();
    static QFileDialog *CreateOpenDialog(QWidget *parent, const QString &startFolder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ListProjects();
    void FitPanels();
    void FitThumbnailStrip();
    // The shown project under its new name: the thumbnails point into it.
    void MoveToFolder(const QString &projectFolder);
    void RefreshView();
    void SelectCategoryNode();
    void Dispatch(int code, const QString &path, const QString &name, const QString &description);
    // Adds a picture's thumbnail in name order; false when the file is no picture.
    bool AddThumbnail(const QString &file);
    void RemoveThumbnail(const QString &file);
    void SelectThumbnail(const QString &file);
    // The thumbnails follow the project folder: gone files go, new pictures come.
    void SyncThumbnails(const QString &preferred);
    int ThumbnailRow(const QString &file) const;
    void ShowError(const QString &text);
    QString ChooseImageFile();

    QString m_currentFolder;
    QStackedWidget *m_pageControl;
    QWidget *m_manageSheet;
    QScrollArea *m_manageScroll;
    QWidget *m_projectHolder;
    QVBoxLayout *m_projectLayout;
    FlowPanel *m_createProjectLink;
    QList<FlowPanel *> m_projectPanels;
    QWidget *m_viewSheet;
    QWidget *m_panelHolder = nullptr;
    FlowPanel *m_vehicleNamePanel;
    FlowPanel *m_projectNamePanel;
    FlowPanel *m_imageNamePanel;
    FlowPanel *m_addImagePanel;
    FlowPanel *m_removeImagePanel;
    FlowPanel *m_deleteInstallPanel;
    TInstallImage *m_fullImage;
    QListWidget *m_thumbnailStrip;
    std::unique_ptr<TkxMessageReceiver> m_receiver;
    IInstallCategories *m_categories = nullptr;
    QPointer<QObject> m_categoriesObject;
};

} // namespace korv
