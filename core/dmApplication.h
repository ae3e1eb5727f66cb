#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

namespace korv {

class TkxMessageDispatcher;
class TPromptOverrideList;
class TqelHistory;
class TqelSettings;

// The look-and-feel kinds of the program's controls.
enum class TLookAndFeelKind { lfStandard, lfUltraFlat, lfOffice11 };

// The program key below HKEY_CURRENT_USER.
inline constexpr char16_t ProgramKey[] = u"Software\\Quellton, Inc.\\KORV\\";

// The central data module: one instance, created by the main window during
// its own creation and owned by it, reachable through ApplicationData().
// It owns the program's settings, message dispatcher, navigation history
// and prompt overrides, each created on first use, and frees them in a
// fixed order when it goes (the settings write themselves back then).
class TApplicationData : public QObject {
    Q_OBJECT

public:
    TApplicationData();
    ~TApplicationData() override;
    TApplicationData(const TApplicationData &) = delete;
    TApplicationData &operator=(const TApplicationData &) = delete;

    TqelSettings *GetSettings();
    TqelSettings *GetRankSettings();
    TPromptOverrideList *GetPromptOverrides();
    TqelHistory *GetHistory();
    TkxMessageDispatcher *GetMessageDispatcher();

    // The program title "KORV": it names the data folder and appears in
    // captions and messages. The menu forms double every "&".
    static QString GetTitle();
    static QString GetShortTitle();
    static QString GetTitleForMenu();
    static QString GetShortTitleForMenu();

    // "Quellton, Inc./KORV/" in the local application data folder, else in
    // the roaming one, else the program folder itself; created when missing.
    // With a trailing "/".
    static QString GetDataFolder();

    // The colour of headers and highlights in the views.
    QColor GetAccentColor() const;
    // The rule behind it: the Office 2003 blue when the Office 2003 look is
    // in use with no skin (or an Office 2007 skin) and the themes and
    // colour scheme allow it, else the painter's colour.
    static QColor AccentColorFor(bool themesActive, TLookAndFeelKind kind, bool office2003Scheme,
                                 const QString &skinName, const QColor &painterColor);

    // True when this run starts with the default toolbar, grid and printing
    // layouts.
    bool RestoreDefaults() const { return m_restoreDefaults; }

    // A new first row of the main window's remote call log.
    void LogRemoteCall(const QString &method, qint64 bytes, qint64 duration);

    bool IsDestroying() const { return m_destroying; }

private:
    bool m_restoreDefaults = false;
    bool m_destroying = false;
    std::unique_ptr<TqelSettings> m_settings;
    std::unique_ptr<TqelSettings> m_rankSettings;
    std::unique_ptr<TqelHistory> m_history;
    std::unique_ptr<TkxMessageDispatcher> m_messageDispatcher;
    std::unique_ptr<TPromptOverrideList> m_promptOverrides;
};

// The data module while it exists: set as the first step of its creation,
// cleared when it is destroyed.
TApplicationData *ApplicationData();

} // namespace korv
