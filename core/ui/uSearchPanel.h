#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QToolButton;

namespace korv {

// The search bar of the browse pages: an edit that shows the grey prompt
// "Enter Text to Search" while it is empty and not focused, and a button
// for SearchAction that reads "Search", or "Cancel" while the results of the
// unchanged text are shown. Enter searches and Escape cancels; after a search
// the text turns red when nothing was found and blue otherwise. The page
// supplies the search and what a cancel shows again.
class TSearchPanel : public QFrame {
    Q_OBJECT

public:
    explicit TSearchPanel(QWidget *parent = nullptr);

    static constexpr char16_t PromptText[] = u"Enter Text to Search";
    static constexpr int SearchImage = 74;
    static constexpr int CancelImage = 64;

    QLineEdit *SearchEdit() const { return m_edit; }
    QToolButton *SearchButton() const { return m_button; }
    QAction *SearchAction() const { return m_action; }

    // Runs the search for the trimmed text and answers whether anything was
    // found (the grid has rows).
    std::function<bool(const QString &text)> OnSearch;
    // Shows the rows again after a cancel (the page's refresh).
    std::function<void()> OnCancel;
    // Whether search results are shown; unset: from a search until the
    // next reset or cancel.
    std::function<bool()> ResultsShown;

    // The trimmed text of the search shown; empty when none.
    QString SearchText() const { return m_searchText; }
    bool IsShowingResults() const;
    // Set by typing a text, cleared by a search, a reset and a cancel.
    bool IsTyped() const { return m_typed; }
    bool IsShowingPrompt() const { return m_prompt; }
    QColor TextColor() const;

    void RunSearch();
    void CancelSearch();
    // Forgets the search: an empty edit while focused, else the prompt.
    void ResetSearchEdit();
    // The page's Search command: the focus goes to the edit.
    void FocusSearch();
    void UpdateAction();
    // The panel's height follows the edit's.
    void UpdateAppearance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ExecuteAction();
    void TextChanged();
    void ShowPrompt();
    void SetEditText(const QString &text);

    QLineEdit *m_edit;
    QToolButton *m_button;
    QAction *m_action;
    QString m_searchText;
    bool m_typed = false;
    bool m_prompt = false;
    bool m_resultsShown = false;
    bool m_settingText = false;
};

} // namespace korv
