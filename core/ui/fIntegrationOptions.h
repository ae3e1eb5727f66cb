#pragma once

#include "ShellFolders.h"
#include "fOptionsBase.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;

namespace Ui {
class TIntegrationOptionsFrame;
}

namespace korv {

// The integration page: shortcuts to the program on the desktop, in the
// programs menu, in Quick Launch and among the programs started at log-in.
// A shortcut is a desktop entry file named after the program title. Only the
// user's own folders are changed; a shortcut in an all-users folder counts
// as present but is never created or deleted.
class TIntegrationOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TIntegrationOptionsFrame(QWidget *parent = nullptr);
    ~TIntegrationOptionsFrame() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 2; }

    // Creates or deletes the user's shortcuts as the boxes say.
    void ApplyShortcuts();

    // The shortcut to the running program.
    static QByteArray FillShellLink();
    // A desktop entry that starts the program in the folder.
    static QByteArray DesktopEntry(const QString &program, const QString &folder, const QString &description);

    // Where a shortcut kind lives: "" when there is no such folder here.
    static QString ShortcutFolder(ShellFolderKind kind);
    static QString ShortcutFileName(ShellFolderKind kind);

private:
    // One check box and the folders it stands for.
    struct TShortcutPlace {
        QCheckBox *box;
        ShellFolderKind userFolder;
        std::optional<ShellFolderKind> commonFolder;
    };

    std::vector<TShortcutPlace> Places() const;
    // What loading shows for a place now.
    static bool ShortcutPresent(const TShortcutPlace &place);
    void ApplyShortcut(const TShortcutPlace &place);

    std::unique_ptr<Ui::TIntegrationOptionsFrame> m_ui;
};

} // namespace korv
