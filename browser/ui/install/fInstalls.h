#pragma once

#include "fBase.h"

#include <QString>

class QStackedWidget;
class QStandardItemModel;

namespace korv {

class DataGrid;
class TInstallsBase;

// "Custom Installs": the vehicle folders of a model year (or those named by
// no year) in a grid, and the embedded installs frame for one vehicle
// folder or project. The custom-install category frame opens it.
class TInstallsPage : public TBasePage {
    Q_OBJECT

public:
    enum Column { NameColumn, UpdatedColumn, FolderColumn };
    static constexpr int WatermarkPicture = 14;

    Q_INVOKABLE explicit TInstallsPage(QWidget *owner);
    ~TInstallsPage() override;

    void ShowYear(int year);
    void ShowOtherFolders();
    void ShowVehicleFolder(const QString &vehicleFolder);
    void ShowProject(const QString &projectFolder);

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void SaveLayout() override;

    QStackedWidget *PageControl() const { return m_pageControl; }
    QWidget *FoldersPage() const { return m_foldersPage; }
    QWidget *ViewPage() const { return m_viewPage; }
    DataGrid *InstallsView() const { return m_grid; }
    QStandardItemModel *InstallsModel() const { return m_model; }
    TInstallsBase *InstallFrame() const { return m_installFrame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowRows(int year);
    void UpdateWatermark();

    QStackedWidget *m_pageControl;
    QWidget *m_foldersPage;
    QWidget *m_viewPage;
    DataGrid *m_grid;
    QStandardItemModel *m_model;
    TInstallsBase *m_installFrame;
};

} // namespace korv
