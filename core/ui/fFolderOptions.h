#pragma once

#include "fOptionsBase.h"

#include <QString>

#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class TFolderOptionsFrame;
}

namespace korv {

// The folders page: the shared documents folder and the custom-installs
// folder, each typed or chosen in the folder browser.
class TFolderOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TFolderOptionsFrame(QWidget *parent = nullptr);
    ~TFolderOptionsFrame() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 3; }

    void CommonBrowseButtonClick();
    void InstallsBrowseButtonClick();

    // Stands in for the folder browser (tests): answers the chosen folder,
    // or "" when the user cancels.
    using TFolderBrowser = std::function<QString(QWidget *parent, const QString &title, const QString &startFolder)>;
    static TFolderBrowser SetFolderBrowser(TFolderBrowser browser);

private:
    void BrowseForFolder(QLineEdit *edit);

    std::unique_ptr<Ui::TFolderOptionsFrame> m_ui;
};

} // namespace korv
