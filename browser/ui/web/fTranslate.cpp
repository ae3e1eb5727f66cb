#include "fTranslate.h"

#include "CrashReporter.h"
#include "MachineSettings.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uTranslation.h"
#include "widgets/ImageManifest.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {
namespace {

constexpr int TranslateImageIndex = 19;
constexpr int DisclaimerImageIndex = 43;
constexpr int TopPanelExpanded = 142;
constexpr int TopPanelCollapsed = 70;
constexpr int LanguagePanelExpanded = 96;
constexpr int LanguagePanelCollapsed = 24;

const QString TranslationsSetting = QStringLiteral("Translations");
const QString TranslateFromSetting = QStringLiteral("TranslateFrom");
const QString TranslateToSetting = QStringLiteral("TranslateTo");

QLabel *NewLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

TLanguage *ChosenLanguage(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? static_cast<TLanguage *>(box->currentData().value<void *>()) : nullptr;
}

} // namespace

TTranslateFrame::TTranslateFrame(QWidget *owner)
    : QFrame(owner), m_languages(std::make_unique<TLanguageList>()), m_serviceHost(GetContentHost())
{
    setObjectName(QStringLiteral("TranslateFrame"));
    BuildControls();
    BuildLanguages(*m_languages);
    FillSourceLanguages();
    LanguageExpandButtonExpand(false);
    DisclaimerExpandButtonExpand(false);
    TranslateActionUpdate();
}

TTranslateFrame::~TTranslateFrame() = default;

void TTranslateFrame::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *top = new QVBoxLayout(m_topPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(NewLabel(QStringLiteral("cxLabel1"), QStringLiteral("Translate a word or sentence:"), m_topPanel));
    auto *phraseRow = new QHBoxLayout;
    m_textComboBox = new QComboBox(m_topPanel);
    m_textComboBox->setObjectName(QStringLiteral("TextComboBox"));
    m_textComboBox->setEditable(true);
    m_textComboBox->setInsertPolicy(QComboBox::NoInsert);
    m_textComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    phraseRow->addWidget(m_textComboBox);
    m_translateAction = new QAction(QStringLiteral("Translate"), this);
    m_translateAction->setObjectName(QStringLiteral("TranslateAction"));
    m_translateAction->setToolTip(QStringLiteral("Translate"));
    m_translateAction->setIcon(Images16().Icon(TranslateImageIndex));
    m_translateButton = new QToolButton(m_topPanel);
    m_translateButton->setObjectName(QStringLiteral("TranslateButton"));
    m_translateButton->setDefaultAction(m_translateAction);
    phraseRow->addWidget(m_translateButton);
    top->addLayout(phraseRow);

    m_languagePanel = new QWidget(m_topPanel);
    m_languagePanel->setObjectName(QStringLiteral("LanguagePanel"));
    auto *languages = new QVBoxLayout(m_languagePanel);
    languages->setContentsMargins(0, 0, 0, 0);
    languages->setSpacing(2);
    auto *headRow = new QHBoxLayout;
    m_languageExpandButton = new QToolButton(m_languagePanel);
    m_languageExpandButton->setObjectName(QStringLiteral("LanguageExpandButton"));
    m_languageExpandButton->setCheckable(true);
    m_languageExpandButton->setAutoRaise(true);
    headRow->addWidget(m_languageExpandButton);
    m_fromLabel = NewLabel(QStringLiteral("FromLabel"), QStringLiteral("From:"), m_languagePanel);
    headRow->addWidget(m_fromLabel, 1);
    languages->addLayout(headRow);
    m_languageRow = new QWidget(m_languagePanel);
    auto *choices = new QVBoxLayout(m_languageRow);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(2);
    m_fromComboBox = new QComboBox(m_languageRow);
    m_fromComboBox->setObjectName(QStringLiteral("FromComboBox"));
    choices->addWidget(m_fromComboBox);
    choices->addWidget(NewLabel(QStringLiteral("cxLabel2"), QStringLiteral("To:"), m_languageRow));
    m_toComboBox = new QComboBox(m_languageRow);
    m_toComboBox->setObjectName(QStringLiteral("ToComboBox"));
    choices->addWidget(m_toComboBox);
    languages->addWidget(m_languageRow);
    languages->addStretch();
    top->addWidget(m_languagePanel);
    layout->addWidget(m_topPanel);

    layout->addWidget(NewLabel(QStringLiteral("cxLabel3"), QStringLiteral("Translation"), this));
    m_resultMemo = new QPlainTextEdit(this);
    m_resultMemo->setObjectName(QStringLiteral("ResultMemo"));
    m_resultMemo->setReadOnly(true);
    m_resultMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_resultMemo, 1);

    m_disclaimerExpandPanel = new QWidget(this);
    m_disclaimerExpandPanel->setObjectName(QStringLiteral("DisclaimerExpandPanel"));
    auto *disclaimerRow = new QHBoxLayout(m_disclaimerExpandPanel);
    disclaimerRow->setContentsMargins(0, 0, 0, 0);
    m_disclaimerExpandButton = new QToolButton(m_disclaimerExpandPanel);
    m_disclaimerExpandButton->setObjectName(QStringLiteral("DisclaimerExpandButton"));
    m_disclaimerExpandButton->setCheckable(true);
    m_disclaimerExpandButton->setAutoRaise(true);
    disclaimerRow->addWidget(m_disclaimerExpandButton);
    m_disclaimerLabel = NewLabel(QStringLiteral("DisclaimerLabel"), QStringLiteral("Disclaimer"), m_disclaimerExpandPanel);
    QFont bold = m_disclaimerLabel->font();
    bold.setBold(true);
    m_disclaimerLabel->setFont(bold);
    disclaimerRow->addWidget(m_disclaimerLabel, 1);
    layout->addWidget(m_disclaimerExpandPanel);
    m_disclaimerPanel = NewLabel(QStringLiteral("DisclaimerPanel"),
                                 QStringLiteral("The above translation is provided by a third party and, as such, %1 "
                                                "cannot be held liable for its accuracy.")
                                     .arg(QStringLiteral("Quellton")),
                                 this);
    m_disclaimerPanel->setWordWrap(true);
    layout->addWidget(m_disclaimerPanel);
    for (QWidget *widget : {static_cast<QWidget *>(m_disclaimerExpandPanel), static_cast<QWidget *>(m_disclaimerLabel),
                            static_cast<QWidget *>(m_disclaimerPanel)})
        widget->installEventFilter(this);

    connect(m_translateAction, &QAction::triggered, this, [this] {
        try {
            TranslateActionExecute();
        } catch (...) {
            CrashReporter::Instance().HandleException(std::current_exception());
        }
    });
    connect(m_textComboBox, &QComboBox::editTextChanged, this, &TTranslateFrame::TranslateActionUpdate);
    connect(m_textComboBox->lineEdit(), &QLineEdit::returnPressed, m_translateAction, &QAction::trigger);
    connect(m_fromComboBox, &QComboBox::currentIndexChanged, this, [this] {
        FromComboBoxPropertiesChange();
        TranslateActionUpdate();
    });
    connect(m_toComboBox, &QComboBox::currentIndexChanged, this, &TTranslateFrame::TranslateActionUpdate);
    connect(m_languageExpandButton, &QToolButton::toggled, this, &TTranslateFrame::LanguageExpandButtonExpand);
    connect(m_disclaimerExpandButton, &QToolButton::toggled, this, &TTranslateFrame::DisclaimerExpandButtonExpand);
}

bool TTranslateFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        m_disclaimerExpandButton->toggle();
    return QFrame::eventFilter(watched, event);
}

QWidget *TTranslateFrame::PhraseBox()
{
    return m_textComboBox;
}

void TTranslateFrame::SetServiceHost(const QString &host)
{
    m_serviceHost = host;
    m_client.reset();
}

QStringList TTranslateFrame::History() const
{
    QStringList history;
    for (int i = 0; i < m_textComboBox->count(); ++i)
        history << m_textComboBox->itemText(i);
    return history;
}

void TTranslateFrame::SetHistory(const QStringList &history)
{
    const QString text = m_textComboBox->currentText();
    const QSignalBlocker block(m_textComboBox);
    m_textComboBox->clear();
    m_textComboBox->addItems(history);
    m_textComboBox->setEditText(text);
}

QString TTranslateFrame::FromToText() const
{
    return QStringLiteral("From %1 to %2:").arg(m_fromComboBox->currentText(), m_toComboBox->currentText());
}

void TTranslateFrame::FillSourceLanguages()
{
    {
        const QSignalBlocker block(m_fromComboBox);
        m_fromComboBox->clear();
        for (int i = 0; i < m_languages->GetCount(); ++i) {
            TLanguage *language = m_languages->GetItem(i);
            m_fromComboBox->addItem(language->Name(), QVariant::fromValue(static_cast<void *>(language)));
            if (language->Code() == QLatin1String("en"))
                m_fromComboBox->setCurrentIndex(i);
        }
        if (m_fromComboBox->currentIndex() < 0 && m_fromComboBox->count() > 0)
            m_fromComboBox->setCurrentIndex(0);
    }
    FromComboBoxPropertiesChange();
}

void TTranslateFrame::FromComboBoxPropertiesChange()
{
    const int index = m_fromComboBox->findText(m_fromComboBox->currentText(), Qt::MatchFixedString);
    if (index < 0)
        return;
    const TLanguage *source = static_cast<TLanguage *>(m_fromComboBox->itemData(index).value<void *>());
    const QSignalBlocker block(m_toComboBox);
    m_toComboBox->clear();
    const QString preferred = source->Code() == QLatin1String("en") ? QStringLiteral("es") : QStringLiteral("en");
    for (int i = 0; i < source->Targets().GetCount(); ++i) {
        TLanguage *target = source->Targets().GetItem(i);
        m_toComboBox->addItem(target->Name(), QVariant::fromValue(static_cast<void *>(target)));
        if (target->Code() == preferred)
            m_toComboBox->setCurrentIndex(i);
    }
    if (m_toComboBox->currentIndex() < 0 && m_toComboBox->count() > 0)
        m_toComboBox->setCurrentIndex(0);
    if (!m_languageExpandButton->isChecked())
        m_fromLabel->setText(FromToText());
    TranslateActionUpdate();
}

void TTranslateFrame::LoadSettings()
{
    TqelSettings *settings = ApplicationServices()->GetSettings();
    const QString history = settings->GetString(TranslationsSetting, QString());
    SetHistory(history.isEmpty() ? QStringList() : history.split(u'\n'));
    const int from = m_fromComboBox->findText(settings->GetString(TranslateFromSetting, QStringLiteral("English")),
                                              Qt::MatchFixedString);
    if (from >= 0) {
        const QSignalBlocker block(m_fromComboBox);
        m_fromComboBox->setCurrentIndex(from);
        FromComboBoxPropertiesChange();
    }
    const int to = m_toComboBox->findText(settings->GetString(TranslateToSetting, QStringLiteral("Spanish")),
                                          Qt::MatchFixedString);
    if (to >= 0)
        m_toComboBox->setCurrentIndex(to);
    m_fromLabel->setText(m_languageExpandButton->isChecked() ? QStringLiteral("From:") : FromToText());
}

void TTranslateFrame::SaveSettings()
{
    TqelSettings *settings = ApplicationServices()->GetSettings();
    settings->SetString(TranslationsSetting, History().join(u'\n'));
    settings->SetString(TranslateFromSetting, m_fromComboBox->currentText());
    settings->SetString(TranslateToSetting, m_toComboBox->currentText());
}

void TTranslateFrame::TranslateText(const QString &text)
{
    m_textComboBox->setEditText(text);
    TranslateActionUpdate();
    if (m_translateAction->isEnabled())
        m_translateAction->trigger();
}

void TTranslateFrame::TranslateActionUpdate()
{
    m_translateAction->setEnabled(!m_textComboBox->currentText().trimmed().isEmpty()
                                  && m_fromComboBox->currentIndex() >= 0 && m_toComboBox->currentIndex() >= 0);
}

void TTranslateFrame::TranslateActionExecute()
{
    const TLanguage *from = ChosenLanguage(m_fromComboBox);
    const TLanguage *to = ChosenLanguage(m_toComboBox);
    if (!from || !to)
        return;
    QString answer;
    QString phrase;
    {
        BusyCursorScope busy;
        const QString typed = m_textComboBox->currentText();
        phrase = PrepareTranslationPhrase(typed);
        if (!m_client)
            m_client = std::make_unique<TTranslationClient>(m_serviceHost);
        answer = CloseUpTypedPunctuation(
            CleanTranslationAnswer(m_client->Translate(from->Code() + u'_' + to->Code(), phrase)), typed);
    }
    m_resultMemo->setPlainText(answer);
    SetHistory(AddToTranslationHistory(History(), phrase));
}

void TTranslateFrame::LanguageExpandButtonExpand(bool expanded)
{
    m_languagePanel->setFixedHeight(expanded ? LanguagePanelExpanded : LanguagePanelCollapsed);
    m_topPanel->setFixedHeight(expanded ? TopPanelExpanded : TopPanelCollapsed);
    m_languageRow->setVisible(expanded);
    m_languageExpandButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_fromLabel->setText(expanded ? QStringLiteral("From:") : FromToText());
}

void TTranslateFrame::DisclaimerExpandButtonExpand(bool expanded)
{
    m_disclaimerPanel->setVisible(expanded);
    m_disclaimerExpandButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_disclaimerExpandButton->setIcon(expanded ? QIcon() : Images16().Icon(DisclaimerImageIndex));
    m_disclaimerExpandPanel->setFixedHeight(expanded ? 19 : 28);
}

} // namespace korv
